// Host object records for fixtures, laid out as the import lays them out.
#include "host/host_object_builder.h"

#include <zlib.h>

#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "util/code_pages.h"

namespace kw {

namespace {

// Builds byte vectors for host objects: picture records, markup bodies, OLE items, frame bodies
// and small PNG images. BuildObjectRecord then puts a head around a finished body, so the body has
// to be built first because its size goes into the head. The functions share no mutable state;
// each returns a new vector. Sizes that are known only at the end are written back into place
// after the bytes are appended. The host layouts are little-endian, while the PNG helpers write
// big-endian numbers.
constexpr uint32_t kFixtureCodePage = 1252;
// The 42 bytes before the storage. Three fields are patched per item: the total at 0, the item
// number at 24 and the storage length N at 38. The total leaves out its own four bytes: 38
// remaining template bytes, N storage bytes and a 16-byte trailer make N + 54.
constexpr uint8_t kQxobjTemplate[kQxobjStorageOffset] = {
    0, 0, 0, 0,                                       // N + 54
    0xFF, 0xFF, 0, 0, 10, 0,                          // new class, schema 0, name length 10
    'C', 'Q', 'x', 'o', 'b', 'j', 'I', 't', 'e', 'm',  // class name
    0, 1, 0, 0,                                       //
    0, 0, 0, 0,                                       // item number
    1, 0, 0, 0,                                       //
    0, 0, 1, 0,                                       // 0x00010000
    0, 0,                                             //
    0, 0, 0, 0,                                       // N
};

void PutU32BE(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, as PNG requires: 300 (0x12C) becomes 00 00 01 2C.
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32BE(out, static_cast<uint32_t>(data.size()));
  // The CRC starts here, at the type, because PNG leaves the length out of the checksum. The
  // length in turn counts the data alone, so an empty chunk is 12 bytes long with length 0.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32BE(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> BuildPictureRecord(const HostDescPicture& p) {
  std::vector<uint8_t> out;
  ByteSink s(out);
  const std::string narrow = p.linkedName.empty() ? std::string() : NarrowString(p.linkedName, kFixtureCodePage);
  // The narrowed name decides the layout, since a name length of 0 at offset 16 marks an embedded
  // picture.
  const bool linked = !narrow.empty();
  s.U16(0);
  s.U16(picrec::kTagValue);
  s.U32(0);  // L, set below
  s.U16(p.scaleX);
  s.U16(p.scaleY);
  s.U32(0);
  s.U16(static_cast<uint16_t>(linked ? narrow.size() : 0));
  s.U16(0);
  // Four bytes are written whatever the string's length, so the head stays 24 bytes: "png" gets a
  // 0 byte, and characters after the fourth are dropped.
  for (size_t i = 0; i < 4; ++i) s.U8(i < p.extension.size() ? static_cast<uint8_t>(p.extension[i]) : 0);
  if (linked) {
    s.Bytes(std::span(reinterpret_cast<const uint8_t*>(narrow.data()), narrow.size()));
    s.U16(0);
    s.U32(1);
    // Byte size of the UTF-16 copy with its terminator. For "a.png" it is 2 * 5 + 2 = 12, and the
    // whole record takes 5 + 10 + 52 = 67 bytes.
    s.U32(static_cast<uint32_t>(2 * p.linkedName.size() + 2));
    s.U32(0);
    s.U16String(p.linkedName);
    s.U16(0);
    s.Zeros(12);
  } else {
    // Two more bytes after the 24-byte head bring the picture data to offset 26.
    s.U16(0);
    s.Bytes(p.bytes);
  }
  // L counts the whole record, head included, so it can be set only after the last byte is
  // appended.
  s.U32At(picrec::kLength, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> BuildMarkupBody(std::string_view xml, const std::optional<HostDescPicture>& picture,
                                     uint32_t version) {
  std::vector<uint8_t> out;
  ByteSink s(out);
  s.U32(version);
  s.U32(markupbody::kHeadSize);
  s.U32(static_cast<uint32_t>(xml.size()));
  s.U32(0);
  s.Bytes(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
  // The record follows the XML without padding, so a reader finds it at 16 plus the XML length.
  if (picture) s.Bytes(BuildPictureRecord(*picture));
  return out;
}

std::vector<uint8_t> BuildOleItemBody(std::span<const uint8_t> storage, int32_t width, int32_t height,
                                      uint32_t itemNumber) {
  std::vector<uint8_t> out(std::begin(kQxobjTemplate), std::end(kQxobjTemplate));
  const uint32_t n = static_cast<uint32_t>(storage.size());
  // FindQxobjItem accepts a body only when this total plus 4 equals its size; a change to the
  // trailer must change the 54 as well.
  StoreLE32(out.data(), n + 54);
  StoreLE32(out.data() + 24, itemNumber);
  StoreLE32(out.data() + 38, n);
  ByteSink s(out);
  s.Bytes(storage);
  s.U32(0);
  s.U32(0);
  // Twips to pixels: 1440 twips per inch at 96 dpi is 15 twips per pixel, rounded down, so 1450
  // gives 96. A negative extent becomes 0.
  s.U32(static_cast<uint32_t>(std::max(width, 0) * 96 / 1440));
  s.U32(static_cast<uint32_t>(std::max(height, 0) * 96 / 1440));
  return out;
}

std::vector<uint8_t> BuildFrameBody(const HostDescDocument& frame) {
  HostDescDocument doc = frame;
  // The sections are cleared on a copy, so the caller's description keeps its own.
  doc.sections.clear();
  return BuildHostDocument(doc);
}

std::vector<uint8_t> BuildSolidPng(uint32_t width, uint32_t height, uint32_t rgb) {
  if (width == 0 || height == 0 || width > 4096 || height > 4096) ThrowError(err::kBadArgument);
  std::vector<uint8_t> raw;
  // Each row is one filter byte and three bytes per pixel: 2 x 3 pixels take 3 * (1 + 6) = 21
  // bytes.
  raw.reserve(size_t{height} * (1 + 3 * size_t{width}));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (uint32_t x = 0; x < width; ++x) {
      raw.push_back(static_cast<uint8_t>(rgb >> 16));
      raw.push_back(static_cast<uint8_t>(rgb >> 8));
      raw.push_back(static_cast<uint8_t>(rgb));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
    ThrowError(err::kOutOfMemory);
  // compress has replaced the upper bound with the real size; without the cut, IDAT would carry
  // unused zero bytes after the stream.
  packed.resize(packedSize);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutU32BE(ihdr, width);
  PutU32BE(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PngChunk(out, "IHDR", ihdr);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> BuildObjectRecord(HeadForm form, const HostDescObjectHead& h, std::span<const uint8_t> body,
                                       HostInlineEntry* entry) {
  const size_t headSize = kHeadFormSize[static_cast<size_t>(form)];
  std::vector<uint8_t> extension;
  if (form == HeadForm::kList && h.listExtension) {
    // 44 fixed bytes, the name and a 0 byte that the zero fill supplies. "Logo" gives 49 bytes,
    // with 5 stored at offset 8 because the terminator is counted.
    extension.assign(44 + h.listName.size() + 1, 0);
    StoreLE32(extension.data() + 8, static_cast<uint32_t>(h.listName.size() + 1));
    StoreLE32(extension.data() + 18, static_cast<uint32_t>(h.width));
    StoreLE32(extension.data() + 22, static_cast<uint32_t>(h.height));
    std::copy(h.listName.begin(), h.listName.end(), extension.begin() + 44);
  }
  std::vector<uint8_t> out(headSize, 0);
  const std::span<uint8_t> head(out);
  // SetHeadField ignores a field the form lacks, so one list of calls serves all the forms. Width
  // and height are passed twice for that reason: the 20-byte head has only the natural size, the
  // other two heads only the plain one.
  auto set = [&](HeadField f, int64_t v) { SetHeadField(head, form, f, v); };
  set(HeadField::kType, h.type);
  set(HeadField::kWrapCode, h.wrap);
  set(HeadField::kAnchorPosition, h.anchorPosition);
  set(HeadField::kX, h.x);
  set(HeadField::kY, h.y);
  set(HeadField::kWidth, h.width);
  set(HeadField::kHeight, h.height);
  set(HeadField::kScaleX, h.scaleX);
  set(HeadField::kScaleY, h.scaleY);
  set(HeadField::kFlags, h.flags);
  set(HeadField::kDistanceLeft, h.distances[0]);
  set(HeadField::kDistanceTop, h.distances[1]);
  set(HeadField::kDistanceRight, h.distances[2]);
  set(HeadField::kDistanceBottom, h.distances[3]);
  set(HeadField::kNameId, h.nameNumber);
  set(HeadField::kRelativeHeight, h.zOrder);
  set(HeadField::kTransparency, h.transparency);
  set(HeadField::kNaturalWidth, h.width);
  set(HeadField::kNaturalHeight, h.height);
  if (!extension.empty()) set(HeadField::kExtensionSize, static_cast<int64_t>(extension.size()));
  set(HeadField::kLength, static_cast<int64_t>(body.size() + extension.size()));
  // ToDrawingDescription finds the extension by counting back from the end of the body, so it has
  // to come last. A 100-byte body with a 49-byte extension has length 149.
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), extension.begin(), extension.end());
  // The 20-byte head has no place for the name number or transparency and limits sizes to 32767,
  // so the entry carries these values. It is reset first, so nothing from an earlier use remains.
  if (entry) {
    *entry = HostInlineEntry{};
    const std::span<uint8_t> e(entry->raw);
    SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNameId, h.nameNumber);
    SetHeadField(e, HeadForm::kInlineEntry, HeadField::kTransparency, h.transparency);
    SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNaturalWidth, h.width);
    SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNaturalHeight, h.height);
    SetHeadField(e, HeadForm::kInlineEntry, HeadField::kFrameFlags, h.frameFlags);
  }
  return out;
}

}  // namespace kw
