// Decodes the input as a PNG picture, as found and as it is with every chunk's CRC made
// right (so that the fuzzer reaches past the checksums). What decodes must be a bitmap
// within the limits whose parts add up, and must draw into a metafile whose records do.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drawing/pictures/png_decoder.h"
#include "platform/le_bytes.h"
#include "platform/metafile/dib_metafile.h"

using namespace kw;

namespace {

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The input with the CRC of every whole chunk after the signature recomputed.
std::vector<uint8_t> FixCrcs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(data, data + size);
  size_t at = 8;
  while (at + 12 <= out.size()) {
    const uint64_t length = Big32(out.data() + at);
    if (at + 12 + length > out.size()) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + at + 4, static_cast<uInt>(4 + length)));
    uint8_t* c = out.data() + at + 8 + length;
    c[0] = uint8_t(crc >> 24), c[1] = uint8_t(crc >> 16), c[2] = uint8_t(crc >> 8), c[3] = uint8_t(crc);
    at += 12 + length;
  }
  return out;
}

void Check(std::span<const uint8_t> bytes) {
  DecodedPng png;
  const PngStatus status = DecodePng(bytes, png);
  if (status != PngStatus::kOk) {
    if (!png.dib.empty()) std::abort();
    return;
  }
  platform::DibLayout layout;
  if (platform::ParseDib(png.dib, layout) != platform::DataStatus::kOk) std::abort();
  if (layout.topDown || layout.width != int32_t(png.width) || layout.height != int32_t(png.height)) std::abort();
  if (png.width > kPngMaxSide || png.height > kPngMaxSide || layout.imageBytes > kPngMaxRowBytes) std::abort();
  if (png.dib.size() != layout.pixelOffset + layout.imageBytes) std::abort();
  std::vector<uint8_t> wmf;
  PictureBox box;
  if (!RenderPngToMetafile(bytes, wmf, box)) std::abort();
  if (wmf.size() < 18 || platform::GetLE32(wmf.data() + 6) * size_t{2} != wmf.size()) std::abort();
  if (box.right != int32_t(png.width) || box.bottom != int32_t(png.height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::span<const uint8_t>(data, size));
  if (size > 8) Check(FixCrcs(data, size));
  return 0;
}
