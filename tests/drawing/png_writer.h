// PNGs written by libpng from known samples, for the decoder tests: every colour type and
// depth, palettes with transparency, a resolution chunk, interlacing.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace drawingtest {

// Describes one picture for WritePng; the defaults alone give a single 8-bit RGB pixel, for which
// three samples are still needed. The samples must number width * height * channels, because
// PackRows reads them by position.
struct PngSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  // One sample value (at the PNG's depth) per channel per pixel, row by row.
  std::vector<uint16_t> samples;
  std::vector<png_color> palette;
  // May be shorter than the palette: entries without a value here are opaque.
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  // The two densities below reach the file only when this is set, so a zero density can be written
  // and told apart from none.
  bool resolution = false;
  uint32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
  bool interlaced = false;
};

inline int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

namespace detail {
// Called by libpng for each piece of output. The pointer it fetches is the vector that Write
// registered with png_set_write_fn.
inline void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
inline void Flush(png_structp) {}

// The rows packed as the PNG stores them.
inline std::vector<std::vector<uint8_t>> PackRows(const PngSpec& s) {
  const int channels = Channels(s.colorType);
  std::vector<std::vector<uint8_t>> rows(s.height);
  for (uint32_t y = 0; y < s.height; ++y) {
    std::vector<uint8_t>& row = rows[y];
    // Rows are rounded up to whole bytes: three 4-bit grey pixels are 12 bits and take two bytes.
    const size_t bits = size_t{s.width} * channels * s.bitDepth;
    row.assign((bits + 7) / 8, 0);
    for (uint32_t x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = s.samples[(size_t{y} * s.width + x) * channels + c];
        const size_t i = size_t{x} * channels + c;
        if (s.bitDepth == 16) {
          // Samples of 16 bits go high byte first, as PNG stores them.
          row[2 * i] = static_cast<uint8_t>(v >> 8);
          row[2 * i + 1] = static_cast<uint8_t>(v);
        } else if (s.bitDepth == 8) {
          row[i] = static_cast<uint8_t>(v);
        } else {
          // Small samples fill a byte from its top bits. At depth 2 the second sample has bit = 2
          // and is shifted left by 8 - 2 - 2 = 4. The OR relies on the row starting at zero and on
          // values that fit the depth.
          const size_t bit = i * s.bitDepth;
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bitDepth - bit % 8));
        }
      }
    }
  }
  return rows;
}

// The vectors belong to the caller, so no local here has a destructor that a longjmp out of libpng
// could skip.
inline bool Write(const PngSpec& s, std::vector<uint8_t>& out, std::vector<std::vector<uint8_t>>& rows,
                  std::vector<png_bytep>& pointers) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports an error by jumping back here, where setjmp then
  // returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, Flush);
  // The header comes first, since the palette and transparency calls depend on its colour type and
  // depth.
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  if (s.resolution) png_set_pHYs(png, info, s.pixelsPerMetreX, s.pixelsPerMetreY, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Takes all rows at once, so libpng runs the interlace passes itself.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  (void)rows;
  return true;
}
}  // namespace detail

inline std::vector<uint8_t> WritePng(const PngSpec& s) {
  std::vector<uint8_t> out;
  std::vector<std::vector<uint8_t>> rows = detail::PackRows(s);
  std::vector<png_bytep> pointers;
  // The pointers refer into the rows, which must not change or go away until Write returns.
  for (auto& r : rows) pointers.push_back(r.data());
  // Drops whatever was written before an error, so an empty result means failure.
  if (!detail::Write(s, out, rows, pointers)) out.clear();
  return out;
}

// A w x h picture of one RGB colour.
inline std::vector<uint8_t> SolidPng(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  PngSpec s;
  s.width = w;
  s.height = h;
  for (uint32_t i = 0; i < w * h; ++i) s.samples.insert(s.samples.end(), {r, g, b});
  return WritePng(s);
}

}  // namespace drawingtest
