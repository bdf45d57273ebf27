/*
 * Turns CFObj descriptions into host object records in two passes that must agree.
 * GetHostObjectRecordSize settles the stored type, taking the OLE storage or falling back to the
 * picture, and returns the byte count; WriteHostObjectRecord derives the layout again from the
 * same object and throws when its output differs from it. The passes communicate through the
 * object, so type, format, dataSize and linkedName must not be changed between them. The block
 * functions at the end apply this to a list with the inline head, and the names are remapped
 * before the entries are filled.
 */
#include "drawing/objects/object_records.h"

#include <algorithm>
#include <array>
#include <utility>

#include "drawing/objects/ole_object.h"
#include "drawing/pictures/picture_bytes.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/pictures/placeable_header.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "import/import.h"
#include "package/content_types.h"
#include "util/code_pages.h"
#include "util/unique_string_table.h"

namespace kw {

namespace {

constexpr int32_t kFormatWmf = Id(ContentType::ImageXWmf);
constexpr int32_t kFormatPng = Id(ContentType::ImagePng);
constexpr int32_t kFormatBmp = Id(ContentType::ImageXBmp);
constexpr uint16_t kNoMove = 0x100, kNoResize = 0x200, kOleFlags = 0x4000;

struct FormatExtension {
  int32_t format;
  std::string_view extension;
};
// Each extension has three characters, so the four bytes of WriteExtension end in a zero. The
// count 13 is part of the type and has to grow with the list.
constexpr std::array<FormatExtension, 13> kExtensions{{{42, "gif"},
                                                       {43, "jpg"},
                                                       {45, "pcx"},
                                                       {46, "pct"},
                                                       {47, "png"},
                                                       {49, "tga"},
                                                       {51, "tif"},
                                                       {53, "dds"},
                                                       {54, "wdp"},
                                                       {56, "bmp"},
                                                       {57, "emf"},
                                                       {58, "ico"},
                                                       {60, "wmf"}}};

// Sizing and writing share this test, so a refused type counts 0 bytes and also writes none.
bool IsStoredType(uint32_t type) {
  return type == hostobj::kPicture || type == hostobj::kOleObject || type == hostobj::kChart ||
         type == hostobj::kBarcode || type == hostobj::kDrawing;
}

bool IsMarkupType(uint32_t type) {
  return type == hostobj::kChart || type == hostobj::kBarcode || type == hostobj::kDrawing;
}

// How the picture record of an object is laid out: decided once, for sizing and writing.
struct PictureLayout {
  bool linked = false;
  std::string narrowName;  // linked: the name in the import's code page
  bool addPlaceable = false;
  uint64_t size = 0;  // the whole picture record
};

// A linked name that narrows to nothing is laid out as an embedded picture. WritePictureRecord
// puts 52 fixed bytes around the two spellings of a linked name, which kLinkedOverhead has to
// match: a name of 5 characters, 5 bytes when narrowed, gives 5 + 10 + 52 = 67.
PictureLayout LayoutPicture(const CImport& import, const CFObj& object) {
  PictureLayout p;
  if (!object.linkedName.empty()) {
    p.narrowName = NarrowString(object.linkedName, import.ImportCodePage());
    if (!p.narrowName.empty()) {
      p.linked = true;
      p.size = p.narrowName.size() + 2 * uint64_t{object.linkedName.size()} + picrec::kLinkedOverhead;
      return p;
    }
  }
  p.addPlaceable = object.format == kFormatWmf && !object.Has(CFObj::kPlaceableHeader);
  p.size = picrec::kEmbeddedData + uint64_t{object.dataSize} + (p.addPlaceable ? picrec::kPlaceableSize : 0);
  return p;
}

// The XML the head names, as far as the buffer holds it.
uint32_t XmlLength(const CFObj& object) { return std::min(object.xmlHeader.length, object.xmlDocument.Size()); }

uint64_t BodySize(const PictureLayout& picture, const CFObj& object) {
  uint64_t body = picture.size;
  if (IsMarkupType(object.type)) body += markupbody::kHeadSize + XmlLength(object);
  return body;
}

// Saturates instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
uint16_t Scale16(int32_t scale) { return static_cast<uint16_t>(std::clamp(scale, 0, 0xFFFF)); }

// An OLE object gets kOleFlags alone; its move and resize locks do not reach the record.
uint16_t LockFlags(const CFObj& object) {
  if (object.type == hostobj::kOleObject) return kOleFlags;
  uint16_t f = 0;
  if (object.Has(CFObj::kLockMove)) f |= kNoMove;
  if (object.Has(CFObj::kLockResize)) f |= kNoResize;
  return f;
}

// Pads with zeros: "png" is stored as p, n, g, 0, and a format without an extension as four zeros.
void WriteExtension(ByteWriter& out, int32_t format) {
  const std::string_view ext = PictureRecordExtension(format);
  for (size_t i = 0; i < 4; ++i) out.U8(i < ext.size() ? static_cast<uint8_t>(ext[i]) : 0);
}

// Fetches and checks the picture bytes before the first field is written, because the layout's
// size is already fixed. May change object.format, which is harmless to the size since the layout
// was taken earlier.
void WritePictureRecord(CImport& import, ByteWriter& out, CFObj& object, const PictureLayout& layout) {
  const size_t start = out.Position();
  std::span<const uint8_t> bytes;
  if (!layout.linked && object.dataSize != 0) {
    if (object.HoldsData()) {
      // Bytes made in memory are what they say they are.
      if (object.data.size() != object.dataSize) ThrowError(err::kInternal);
      bytes = object.data;
    } else {
      if (object.partName.empty()) ThrowError(err::kInternal);
      const std::vector<uint8_t>& read = ReadPictureBytes(import, object.partName);
      // The part is read again here, and dataSize has already gone into the reserved size, so
      // another length cannot be accepted.
      if (read.size() != object.dataSize) ThrowError(err::kInternal);
      bytes = read;
      // The bytes decide over the content type, unless a placeable header is added for
      // a metafile (the record's size is fixed by then).
      if (!layout.addPlaceable) {
        // Without an added header the size does not depend on the format, so the format can still
        // change: a part declared as jpg whose bytes are a PNG is recorded as png.
        if (IsPngSignature(bytes)) object.format = kFormatPng;
        else if (IsBitmapSignature(bytes)) object.format = kFormatBmp;
      }
    }
  }
  if (PictureRecordExtension(object.format).empty()) object.format = -1;
  out.U16(0);
  out.U16(picrec::kTagValue);
  out.U32(static_cast<uint32_t>(layout.size));
  out.U16(Scale16(object.scaleX));
  out.U16(Scale16(object.scaleY));
  out.U32(0);
  out.U16(static_cast<uint16_t>(layout.linked ? layout.narrowName.size() : 0));
  out.U16(0);
  WriteExtension(out, object.format);
  if (layout.linked) {
    out.Bytes(std::span(reinterpret_cast<const uint8_t*>(layout.narrowName.data()), layout.narrowName.size()));
    out.U16(0);
    out.U32(1);
    // Counts bytes including the 16-bit terminator: 5 characters give 12.
    out.U32(static_cast<uint32_t>(2 * object.linkedName.size() + 2));
    out.U32(0);
    out.U16String(object.linkedName);
    out.U16(0);
    out.Zeros(12);
  } else {
    out.U16(0);
    if (layout.addPlaceable) {
      // The header takes signed 16-bit coordinates, so larger sizes are capped at 32767. If either
      // side is 0, a 192 by 192 box with 96 as the last argument replaces the real size with 1440.
      const int32_t w = static_cast<int32_t>(std::min<uint32_t>(object.originalWidth, 32767));
      const int32_t h = static_cast<int32_t>(std::min<uint32_t>(object.originalHeight, 32767));
      PlaceableHeader header;
      if (w < 1 || h < 1) BuildPlaceableHeader(header, 0, 0, 192, 192, 96);
      else BuildPlaceableHeader(header, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 1440);
      out.Bytes(header);
    }
    out.Bytes(bytes);
  }
  // Must follow the copy above, because `bytes` may still point into the buffer that
  // ReadPictureBytes returned.
  ReleaseLargePictureBytes(import);
  if (out.Position() - start != layout.size) ThrowError(err::kInternal);
}

size_t HeadSize(HeadForm form) { return kHeadFormSize[static_cast<size_t>(form)]; }

}  // namespace

std::string_view PictureRecordExtension(int32_t format) noexcept {
  for (const auto& e : kExtensions)
    if (e.format == format) return e.extension;
  return {};
}

uint32_t GetHostObjectRecordSize(CImport& import, CFObj& object, bool& hasName, HeadForm form) {
  // Set before the type test: an object without a record still gets an entry, and that entry
  // carries its name.
  if (object.nameIndex != 0) hasName = true;
  if (!IsStoredType(object.type) || form == HeadForm::kInlineEntry) return 0;
  if (object.oleObject) {
    // The result is taken as the whole body, so it has to equal the dataSize + kOleBodyOverhead
    // that WriteHostObjectRecord computes.
    const uint32_t ole = LoadOleObject(import, object);
    if (ole != 0) {
      object.type = hostobj::kOleObject;
      const uint64_t total = uint64_t{ole} + HeadSize(form);
      if (total > 0xFFFFFFFFu) ThrowError(err::kInconsistentData);
      return static_cast<uint32_t>(total);
    }
  }
  // Without a storage the object is stored as its picture.
  if (object.type == hostobj::kOleObject) object.type = hostobj::kPicture;
  DropOverlongLinkedName(object, import.ImportCodePage());
  const uint64_t total = HeadSize(form) + BodySize(LayoutPicture(import, object), object);
  if (total > 0xFFFFFFFFu) ThrowError(err::kInconsistentData);
  return static_cast<uint32_t>(total);
}

// Needs GetHostObjectRecordSize to have run on the same object. That call settles the type and
// puts the storage in place; an OLE object without its storage throws here.
void WriteHostObjectRecord(CImport& import, ByteWriter& out, CFObj& object, HeadForm form) {
  if (!IsStoredType(object.type) || form == HeadForm::kInlineEntry) return;
  // Sizing decided between the OLE item (its storage on the object) and the picture.
  const bool ole = object.type == hostobj::kOleObject;
  if (ole && (!object.HoldsData() || object.data.size() != object.dataSize)) ThrowError(err::kInternal);
  PictureLayout layout;
  if (!ole) {
    // Repeats the step made in sizing, before the layout is taken, so that both passes choose
    // between linked and embedded alike.
    DropOverlongLinkedName(object, import.ImportCodePage());
    layout = LayoutPicture(import, object);
  }
  const uint64_t body = ole ? uint64_t{object.dataSize} + kOleBodyOverhead : BodySize(layout, object);
  const size_t head = out.Position();
  const size_t headSize = HeadSize(form);
  const std::span<uint8_t> headBytes = out.Window(headSize);
  if (form == HeadForm::kInline) {
    // The inline head is built from nothing, so fields not set below must read as zero. The other
    // forms already hold data that has to survive.
    std::fill(headBytes.begin(), headBytes.end(), 0);
    SetHeadField(headBytes, form, HeadField::kType, object.type);
    SetHeadField(headBytes, form, HeadField::kFlags, LockFlags(object));
    SetHeadField(headBytes, form, HeadField::kScaleX, object.scaleX);
    SetHeadField(headBytes, form, HeadField::kScaleY, object.scaleY);
    SetHeadField(headBytes, form, HeadField::kNaturalWidth, object.originalWidth);
    SetHeadField(headBytes, form, HeadField::kNaturalHeight, object.originalHeight);
    SetHeadField(headBytes, form, HeadField::kLength, static_cast<int64_t>(body));
    out.Seek(head + headSize);
  } else {
    SetHeadField(headBytes, form, HeadField::kType, object.type);
    if (form == HeadForm::kPositioned) {
      SetHeadField(headBytes, form, HeadField::kScaleX, object.scaleX);
      SetHeadField(headBytes, form, HeadField::kScaleY, object.scaleY);
    }
    // Combined with OR so that flag bits already in the head are kept.
    OrHeadField(headBytes, form, HeadField::kFlags, LockFlags(object));
    // The 36-byte head counts its extension (its size at 0, at least 44) in the length.
    uint64_t length = body;
    if (form == HeadForm::kList) {
      // A body of 1000 with an extension of 44 gives a length of 1044; with an extension of 40 it
      // stays 1000.
      const int64_t extension = GetHeadField(headBytes, form, HeadField::kExtensionSize).value_or(0);
      if (extension >= 44) length += static_cast<uint64_t>(extension);
    }
    // Sizing bounded head and body but not the extension, so the sum is capped at 32 bits rather
    // than wrapped.
    SetHeadField(headBytes, form, HeadField::kLength, static_cast<int64_t>(std::min<uint64_t>(length, 0xFFFFFFFFu)));
    out.Seek(head + headSize);
  }
  if (ole) {
    WriteOleBody(import, out, object);
    if (out.Position() - head != headSize + body) ThrowError(err::kInternal);
    return;
  }
  if (IsMarkupType(object.type)) {
    // These four 32-bit fields are the 16 bytes that BodySize counts as kHeadSize.
    out.U32(object.xmlHeader.version);
    out.U32(markupbody::kHeadSize);
    const uint32_t xml = XmlLength(object);
    out.U32(xml);
    out.U32(0);
    if (xml) out.Bytes(std::span(object.xmlDocument.Data(), xml));
  }
  WritePictureRecord(import, out, object, layout);
  if (out.Position() - head != headSize + body) ThrowError(err::kInternal);
}

uint32_t MeasureObjectRecords(CImport& import, std::span<const std::shared_ptr<CFObj>> objects, bool& hasName) {
  // Reset here, so the answer covers this list alone and does not add to an earlier one.
  hasName = false;
  uint64_t total = 0;
  for (const auto& o : objects) {
    if (!o) continue;
    total += GetHostObjectRecordSize(import, *o, hasName, HeadForm::kInline);
    if (total > 0xFFFFFFFFu) ThrowError(err::kInconsistentData);
  }
  return static_cast<uint32_t>(total);
}

// Indices are 1-based and 0 means no name. Run it once per block: afterwards nameIndex refers to
// blockNames, and a second run would look that number up in the document's names.
void RemapObjectNameIds(std::span<const std::shared_ptr<CFObj>> objects, const UniqueStringTable& names,
                        UniqueStringTable& blockNames) {
  for (const auto& o : objects) {
    if (!o || o->nameIndex == 0) continue;
    // Set before the range check, so an object whose index is beyond the table keeps the flag
    // although its index becomes 0.
    o->flags |= CFObj::kNamed;
    o->nameIndex = o->nameIndex <= names.Count() ? blockNames.FindOrAdd(names.At(o->nameIndex)) : 0;
    // The entry holds the number in 16 bits: a block cannot name more.
    if (o->nameIndex > 0xFFFF) ThrowError(err::kInconsistentData);
  }
}

void WriteObjectRecords(CImport& import, ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) {
  // Skips null slots just as MeasureObjectRecords does, in the same order, so the records fill the
  // measured space.
  for (const auto& o : objects)
    if (o) WriteHostObjectRecord(import, out, *o, HeadForm::kInline);
}

// Runs after RemapObjectNameIds, since it stores nameIndex as it finds it.
void FillObjectEntries(ByteWriter& entries, std::span<const std::shared_ptr<CFObj>> objects) {
  for (const auto& o : objects) {
    const size_t at = entries.Position();
    const std::span<uint8_t> entry = entries.Window(recsize::kInlineEntry);
    if (o) {
      SetHeadField(entry, HeadForm::kInlineEntry, HeadField::kNameId, o->nameIndex);
      SetHeadField(entry, HeadForm::kInlineEntry, HeadField::kNaturalWidth, o->originalWidth);
      SetHeadField(entry, HeadForm::kInlineEntry, HeadField::kNaturalHeight, o->originalHeight);
    }
    // Also steps over a null slot, so entry n keeps belonging to list slot n.
    entries.Seek(at + recsize::kInlineEntry);
  }
}

}  // namespace kw
