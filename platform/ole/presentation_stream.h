// The OLE presentation cache as it is stored: one "\002OlePresNNN" stream per cached
// picture of an object (clipboard format, target device, aspect, extent, data). The
// import puts the object's picture into the cache as a metafile; the export takes the
// picture back from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/data_status.h"
#include "platform/ole/compound_file.h"

namespace kw::platform {

// Standard clipboard formats, aspects and advise flags of the presentation streams.
inline constexpr uint32_t kCfMetafilePict = 3;
inline constexpr uint32_t kCfDib = 8;
inline constexpr uint32_t kAspectContent = 1;
inline constexpr uint32_t kAspectIcon = 4;
inline constexpr uint32_t kAdvfPrimeFirst = 2;
inline constexpr uint32_t kAllIndexes = 0xFFFFFFFF;  // lindex -1

// One presentation stream's fields. `data` points into the stream's bytes.
struct OlePresentation {
  bool standardFormat = false;  // false: no format, or one registered by name
  uint32_t format = 0;          // the standard clipboard format
  uint32_t targetDeviceSize = 0;  // bytes of the target device (0: none)
  uint32_t aspect = 0;
  uint32_t lindex = 0;
  uint32_t advf = 0;
  uint32_t width = 0;   // the extent; 0.01 mm for a metafile
  uint32_t height = 0;
  std::span<const uint8_t> data;
};

// kMalformed when a field is missing or a length reaches past the stream.
DataStatus ParsePresentationStream(std::span<const uint8_t> stream, OlePresentation& out) noexcept;

// A content presentation of a Windows metafile (without placeable header): format
// CF_METAFILEPICT, no target device, aspect content, lindex -1, ADVF_PRIMEFIRST, the
// extent in 0.01 mm, then the metafile.
DataStatus BuildMetafilePresentation(uint32_t width, uint32_t height, std::span<const uint8_t> metafile,
                                     std::vector<uint8_t>& out) noexcept;

// "\002OlePres" and three digits: 0..999, or -1 for any other name.
int PresentationStreamNumber(std::u16string_view name) noexcept;
std::u16string PresentationStreamName(int number);

// The storage in `storage` written anew with `presentation` as its "\002OlePres000".
// An existing 000 that is not a content presentation (an icon, say) first takes the
// lowest free number, so no aspect is lost; other streams stay as read. kTooLarge when
// the new file would reach 4 GB (or all numbers are taken), else the reader's status.
DataStatus PutContentPresentation(std::span<const uint8_t> storage, std::span<const uint8_t> presentation,
                                  std::vector<uint8_t>& out, const CfbLimits& limits = {}) noexcept;

// What the cache of an object offers for its picture, looked up in "\002OlePres000"
// to "\002OlePres999" of the root in number order: the first content metafile, else the
// first bitmap (CF_DIB); streams that do not parse are passed over.
struct CachedPicture {
  enum class Kind : uint8_t { kNone, kMetafile, kBitmap } kind = Kind::kNone;
  std::vector<uint8_t> data;  // the metafile (no placeable header) or the DIB
  uint32_t width = 0;
  uint32_t height = 0;
};
DataStatus FindCachedPicture(const CompoundFile& file, CachedPicture& out) noexcept;

// Every presentation stream of the root, in number order, for listings.
struct PresentationInfo {
  std::u16string name;
  bool parsed = false;
  OlePresentation fields;  // `data` is left empty; `dataSize` holds its length
  uint32_t dataSize = 0;
};
DataStatus ListPresentations(const CompoundFile& file, std::vector<PresentationInfo>& out) noexcept;

}  // namespace kw::platform
