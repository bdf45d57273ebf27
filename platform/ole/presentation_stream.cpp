/*
 * Parses and builds single presentation streams, and finds, lists or replaces them in the root of
 * a compound file. Both lookups walk the root's matching streams in number order, read each into
 * one reused buffer and parse it there, so whatever must outlive the next read is copied out
 * first. Replacing goes through a builder loaded from the opened file: a stream 000 worth keeping
 * is renamed before the new one is put under its name, and the whole file is then written again.
 * Memory failures inside the noexcept functions are caught and returned as a status.
 */
#include "platform/ole/presentation_stream.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/le_bytes.h"
#include "platform/ole/compound_file_builder.h"

namespace kw::platform {

namespace {

// An octal escape ends after three digits, so \002 is one unit and the prefix has eight. With its
// number a full name has eleven.
constexpr std::u16string_view kPrefix = u"\002OlePres";
constexpr uint32_t kFormatMarker = 0xFFFFFFFF;
constexpr uint32_t kFormatMarkerAlt = 0xFFFFFFFE;
constexpr uint32_t kNoTargetDevice = 4;  // the size field counts itself

// The root's presentation streams as (number, entry), in number order.
std::vector<std::pair<int, uint32_t>> PresentationStreams(const CompoundFile& file) {
  std::vector<std::pair<int, uint32_t>> found;
  for (uint32_t child : file.Root().children) {
    const CfbEntry& e = file.Entries()[child];
    if (e.type != CfbEntryType::kStream) continue;
    const int number = PresentationStreamNumber(e.name);
    if (number >= 0) found.emplace_back(number, child);
  }
  // Directory order need not be number order. Should two entries give the same number, they stay
  // in the root's child order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return found;
}

}  // namespace

DataStatus ParsePresentationStream(std::span<const uint8_t> stream, OlePresentation& out) noexcept {
  out = {};
  LeCursor c(stream);
  const uint32_t marker = c.U32();
  // Either marker is followed by a four-byte standard format. Any other nonzero value is the byte
  // length of a format name, and 0 means that nothing follows.
  if (marker == kFormatMarker || marker == kFormatMarkerAlt) {
    out.standardFormat = true;
    out.format = c.U32();
  } else if (marker != 0) {
    c.Skip(marker);  // a registered format's name
  }
  const uint32_t deviceSize = c.U32();
  // Checked before the subtraction, which is unsigned: a size of 3 would wrap to 0xFFFFFFFF
  // instead of giving a device size.
  if (!c.Ok() || deviceSize < kNoTargetDevice) return DataStatus::kMalformed;
  out.targetDeviceSize = deviceSize - kNoTargetDevice;
  c.Skip(out.targetDeviceSize);
  out.aspect = c.U32();
  out.lindex = c.U32();
  out.advf = c.U32();
  c.U32();  // reserved
  out.width = c.U32();
  out.height = c.U32();
  const uint32_t size = c.U32();
  // A view, not a copy: it is valid only while the caller keeps the stream's bytes unchanged.
  out.data = c.Bytes(size);
  if (!c.Ok()) {
    out = {};
    return DataStatus::kMalformed;
  }
  return DataStatus::kOk;
}

DataStatus BuildMetafilePresentation(uint32_t width, uint32_t height, std::span<const uint8_t> metafile,
                                     std::vector<uint8_t>& out) noexcept {
  out.clear();
  // Leaves room for the 40 bytes of fields in front, so that both the length field and the whole
  // stream's size fit in 32 bits.
  if (metafile.size() > 0xFFFFFFFFu - 64) return DataStatus::kTooLarge;
  try {
    // Ten four-byte fields come before the metafile. Their order must match the reads in
    // ParsePresentationStream.
    out.reserve(40 + metafile.size());
    LeWriter w(out);
    w.U32(kFormatMarker);
    w.U32(kCfMetafilePict);
    w.U32(kNoTargetDevice);
    w.U32(kAspectContent);
    w.U32(kAllIndexes);
    w.U32(kAdvfPrimeFirst);
    w.U32(0);
    w.U32(width);
    w.U32(height);
    w.U32(static_cast<uint32_t>(metafile.size()));
    w.Bytes(metafile);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
  return DataStatus::kOk;
}

int PresentationStreamNumber(std::u16string_view name) noexcept {
  // The length is tested first, so exactly three units remain for the digits and the result cannot
  // pass 999.
  if (name.size() != kPrefix.size() + 3 || CompareCfbNames(name.substr(0, kPrefix.size()), kPrefix) != 0) return -1;
  int number = 0;
  // Leading zeros are required by the fixed length: the digits 042 give 0, then 4, then 42.
  for (char16_t c : name.substr(kPrefix.size())) {
    if (c < u'0' || c > u'9') return -1;
    number = number * 10 + (c - u'0');
  }
  return number;
}

// Expects 0 to 999, and pads with zeros: 7 becomes 007. Higher digits are dropped, so 1000 would
// give the name of 000.
std::u16string PresentationStreamName(int number) {
  std::u16string name(kPrefix);
  name += static_cast<char16_t>(u'0' + number / 100 % 10);
  name += static_cast<char16_t>(u'0' + number / 10 % 10);
  name += static_cast<char16_t>(u'0' + number % 10);
  return name;
}

DataStatus PutContentPresentation(std::span<const uint8_t> storage, std::span<const uint8_t> presentation,
                                  std::vector<uint8_t>& out, const CfbLimits& limits) noexcept {
  out.clear();
  CompoundFile file;
  DataStatus status = file.Open(storage, limits);
  if (status != DataStatus::kOk) return status;
  try {
    // The builder takes stream bytes from the file until Write is done, so the file is declared
    // first and destroyed last.
    CompoundFileBuilder builder;
    status = builder.Load(file);
    if (status != DataStatus::kOk) return status;
    const std::u16string first = PresentationStreamName(0);
    const uint32_t existing = builder.FindChild(0, first);
    if (existing != kNoEntry) {
      // A storage under this name cannot be overwritten by a stream, so it is moved aside too.
      bool keep = builder.Nodes()[existing].type != CfbEntryType::kStream;
      if (!keep) {
        std::vector<uint8_t> bytes;
        // Load gives each node the number of its entry, which is why a builder index can be used
        // to read from the file.
        status = file.ReadStream(existing, bytes);
        if (status != DataStatus::kOk) return status;
        OlePresentation old;
        // A stream that does not parse is not kept; its bytes are replaced like those of a content
        // presentation.
        keep = ParsePresentationStream(bytes, old) == DataStatus::kOk && old.aspect != kAspectContent;
      }
      if (keep) {
        std::vector<uint8_t> taken(1000, 0);
        // Storages count as well as streams, since Rename refuses a name that any other member
        // has.
        for (uint32_t child : builder.Nodes()[0].children) {
          const int number = PresentationStreamNumber(builder.Nodes()[child].name);
          if (number >= 0) taken[number] = 1;
        }
        // The search starts at 1 because 0 is the name being freed. With 000, 001 and 003 present,
        // the old stream becomes 002.
        const auto free = std::find(taken.begin() + 1, taken.end(), 0);
        if (free == taken.end()) return DataStatus::kTooLarge;
        status = builder.Rename(existing, PresentationStreamName(static_cast<int>(free - taken.begin())));
        if (status != DataStatus::kOk) return status;
      }
    }
    // After a rename this adds a new stream; otherwise it replaces the bytes of the existing 000,
    // or creates it if there was none.
    status = builder.PutStream(0, first, presentation);
    if (status != DataStatus::kOk) return status;
    return builder.Write(out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

DataStatus FindCachedPicture(const CompoundFile& file, CachedPicture& out) noexcept {
  out = {};
  if (!file.IsOpen()) return DataStatus::kNotFound;
  try {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> bitmap;
    uint32_t bitmapWidth = 0, bitmapHeight = 0;
    // A flag and not a test for empty data, so that a first bitmap with no bytes still counts as
    // the first.
    bool haveBitmap = false;
    for (const auto& [number, entry] : PresentationStreams(file)) {
      (void)number;
      const DataStatus status = file.ReadStream(entry, bytes);
      if (status != DataStatus::kOk) return status;
      OlePresentation p;
      if (ParsePresentationStream(bytes, p) != DataStatus::kOk || !p.standardFormat) continue;
      // A content metafile ends the search at once, even when a bitmap with a lower number has
      // already been noted.
      if (p.format == kCfMetafilePict && p.aspect == kAspectContent) {
        out.kind = CachedPicture::Kind::kMetafile;
        out.data.assign(p.data.begin(), p.data.end());
        out.width = p.width;
        out.height = p.height;
        return DataStatus::kOk;
      }
      if (p.format == kCfDib && !haveBitmap) {
        haveBitmap = true;
        // Copied because p.data points into the buffer that the next round reads into.
        bitmap.assign(p.data.begin(), p.data.end());
        bitmapWidth = p.width;
        bitmapHeight = p.height;
      }
    }
    if (!haveBitmap) return DataStatus::kNotFound;
    out.kind = CachedPicture::Kind::kBitmap;
    out.data = std::move(bitmap);
    out.width = bitmapWidth;
    out.height = bitmapHeight;
    return DataStatus::kOk;
  } catch (const std::bad_alloc&) {
    out = {};
    return DataStatus::kOutOfMemory;
  }
}

DataStatus ListPresentations(const CompoundFile& file, std::vector<PresentationInfo>& out) noexcept {
  out.clear();
  if (!file.IsOpen()) return DataStatus::kNotFound;
  try {
    std::vector<uint8_t> bytes;
    for (const auto& [number, entry] : PresentationStreams(file)) {
      (void)number;
      const DataStatus status = file.ReadStream(entry, bytes);
      if (status != DataStatus::kOk) return status;
      PresentationInfo info;
      info.name = file.Entries()[entry].name;
      info.parsed = ParsePresentationStream(bytes, info.fields) == DataStatus::kOk;
      // The length is taken before the view is dropped; the view would otherwise point into a
      // buffer that is reused and then destroyed.
      info.dataSize = static_cast<uint32_t>(info.fields.data.size());
      info.fields.data = {};
      out.push_back(std::move(info));
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
  return DataStatus::kOk;
}

}  // namespace kw::platform
