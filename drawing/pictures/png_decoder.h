// PNG pictures decoded by libpng into a device-independent bitmap, and drawn into a
// Windows metafile for the presentation of an OLE object. The bitmap is what metafile
// readers take best: a 40-byte header with a positive height (rows bottom-up), a colour
// table for grey and palette images (1, 4 or 8 bits per pixel), 24-bit BGR otherwise;
// transparent pixels are composited on white. Sizes come from the document, so they are
// limited: at most 32767 pixels a side (metafile coordinates are 16-bit) and 256 MiB of
// rows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "drawing/drawing_objects.h"

namespace kw {

enum class PngStatus : uint8_t {
  kOk,
  kNotPng,       // shorter than the signature or another signature
  kMalformed,    // libpng refused the data (truncated, bad CRC, bad chunk, ...)
  kTooLarge,     // a side over 32767 pixels, or rows over the memory cap
  kOutOfMemory,
};

inline constexpr uint32_t kPngMaxSide = 32767;
inline constexpr uint64_t kPngMaxRowBytes = uint64_t{256} << 20;
inline constexpr uint32_t kDefaultPixelsPerMetre = 3780;  // 96 per inch
inline constexpr uint32_t kDefaultUnitsPer10Inches = 960;

// Bytes from the C heap, zeroed as the system hands them out: a large picture whose data
// ends early costs only the pages its rows reached.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit ZeroedBytes(size_t size);
  uint8_t* data() noexcept { return m_data.get(); }
  const uint8_t* data() const noexcept { return m_data.get(); }
  size_t size() const noexcept { return m_size; }
  bool empty() const noexcept { return m_size == 0; }
  uint8_t& operator[](size_t i) noexcept { return m_data.get()[i]; }
  uint8_t operator[](size_t i) const noexcept { return m_data.get()[i]; }
  operator std::span<const uint8_t>() const noexcept { return {m_data.get(), m_size}; }
  bool operator==(const ZeroedBytes& o) const noexcept;

 private:
  struct Free {
    void operator()(uint8_t* p) const noexcept;
  };
  std::unique_ptr<uint8_t, Free> m_data;
  size_t m_size = 0;
};

struct DecodedPng {
  ZeroedBytes dib;  // header, colour table, rows bottom-up
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bitCount = 0;     // 1, 4, 8 or 24
  uint32_t colorCount = 0;   // entries of the colour table
  uint32_t pixelsPerMetreX = kDefaultPixelsPerMetre, pixelsPerMetreY = kDefaultPixelsPerMetre;
  uint32_t unitsPer10InchesX = kDefaultUnitsPer10Inches, unitsPer10InchesY = kDefaultUnitsPer10Inches;
};

// Decodes the PNG; `out` is emptied on any failure. Never raises.
PngStatus DecodePng(std::span<const uint8_t> bytes, DecodedPng& out) noexcept;

// The PNG as a Windows metafile whose window is the image (the bitmap stretched over it
// with a palette selected); the geometry becomes 0, 0, width, height with the units per
// 10 inches of the image's resolution (960 without one). False, with `wmf` empty and the
// geometry unchanged, when the picture cannot be decoded or drawn.
bool RenderPngToMetafile(std::span<const uint8_t> bytes, std::vector<uint8_t>& wmf, PictureBox& geometry) noexcept;

}  // namespace kw
