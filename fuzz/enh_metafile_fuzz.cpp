// Reads the input as an enhanced metafile and as a packed DIB, the two kinds of picture
// data that reach the metafile writer from documents. A header that checks out must wrap
// into a Windows metafile whose records add up and whose comment chunks give back the
// EMF; a DIB that parses must draw into one that holds all its rows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/metafile/dib_metafile.h"
#include "platform/metafile/enh_metafile.h"

using namespace kw::platform;

namespace {

// Walks the records; returns the comment data joined, aborts on a broken layout.
std::vector<uint8_t> CheckWmf(const std::vector<uint8_t>& wmf) {
  if (wmf.size() < 18 || GetLE32(wmf.data() + 6) * size_t{2} != wmf.size()) std::abort();
  std::vector<uint8_t> joined;
  uint32_t largest = 0;
  size_t at = 18;
  uint16_t function = 0xFFFF;
  while (at < wmf.size()) {
    if (at + 6 > wmf.size()) std::abort();
    const uint32_t words = GetLE32(wmf.data() + at);
    function = GetLE16(wmf.data() + at + 4);
    if (words < 3 || at + size_t{words} * 2 > wmf.size()) std::abort();
    largest = std::max(largest, words);
    if (function == 0x0626 && GetLE16(wmf.data() + at + 6) == 0x000F) {
      const uint8_t* c = wmf.data() + at + 10;
      const uint32_t chunk = GetLE32(c + 22);
      joined.insert(joined.end(), c + 34, c + 34 + chunk);
    }
    at += size_t{words} * 2;
  }
  if (function != 0 || largest != GetLE32(wmf.data() + 12)) std::abort();
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  EnhMetafileHeader header;
  const DataStatus read = ReadEnhMetafileHeader(input, header);
  if (read == DataStatus::kOk && !IsEnhMetafile(input)) std::abort();
  std::vector<uint8_t> wmf;
  PictureGeometry geometry;
  if (ConvertEnhMetafile(input, wmf, geometry) == DataStatus::kOk) {
    if (read != DataStatus::kOk) std::abort();
    const std::vector<uint8_t> joined = CheckWmf(wmf);
    if (joined.size() != header.fileBytes || !std::equal(joined.begin(), joined.end(), data)) std::abort();
    if (geometry.right <= geometry.left || geometry.bottom <= geometry.top) std::abort();
  } else if (!wmf.empty()) {
    std::abort();
  }

  DibLayout layout;
  if (ParseDib(input, layout) == DataStatus::kOk) {
    for (DibPalette palette : {DibPalette::kNone, DibPalette::kSelect}) {
      std::vector<uint8_t> drawn;
      if (DrawDibToMetafile(input, palette, drawn) != DataStatus::kOk) std::abort();
      CheckWmf(drawn);
      if (drawn.size() < layout.imageBytes) std::abort();
    }
  }
  return 0;
}
