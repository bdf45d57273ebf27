// Device-independent bitmaps drawn into a Windows metafile: a cached bitmap
// presentation of an OLE object, and a decoded PNG. The DIB is read by the standard
// rules (colour table of biClrUsed entries, or 2^bits at 8 bits per pixel or fewer, or
// three masks before it for BI_BITFIELDS; the rows after it), every size checked
// against the bytes; rows go into the metafile bottom-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/data_status.h"
#include "platform/metafile/metafile_writer.h"

namespace kw::platform {

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiBitfields = 3;

// Where the parts of a packed DIB lie.
struct DibLayout {
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorCount = 0;  // entries of the colour table
  size_t tableOffset = 0;   // the masks (BI_BITFIELDS), then the colour table
  size_t tableBytes = 0;
  size_t pixelOffset = 0;
  size_t stride = 0;        // bytes per row, a multiple of 4
  size_t imageBytes = 0;
};

// A 40-byte BITMAPINFOHEADER with BI_RGB (1, 4, 8, 16, 24, 32 bits) or BI_BITFIELDS
// (16, 32 bits), one plane, a positive width; kMalformed for anything else or for sizes
// beyond the bytes, kTooLarge for a side over 32767 pixels (metafile coordinates are
// 16-bit).
DataStatus ParseDib(std::span<const uint8_t> dib, DibLayout& out) noexcept;

enum class DibPalette : uint8_t {
  kNone,    // the bitmap alone (an OLE object's cached bitmap)
  kSelect,  // a logical palette selected and realised first (a decoded PNG)
};

// A metafile whose window is the bitmap's size and which stretches the bitmap over it.
// With kSelect the palette is the colour table when it has more than one entry, else
// 20 grey levels and the 6 x 6 x 6 colour cube (in 256 entries); the metafile then
// counts one object.
DataStatus DrawDibToMetafile(std::span<const uint8_t> dib, DibPalette palette, std::vector<uint8_t>& out) noexcept;

}  // namespace kw::platform
