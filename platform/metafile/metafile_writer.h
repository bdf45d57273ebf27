// Writer of Windows metafiles (memory metafiles, version 0x300) record by record, for
// the pictures the filter makes itself: placeholders, bitmaps drawn into a metafile and
// enhanced metafiles wrapped for readers of the older format. Finish() writes the
// end-of-file record and fills the header's size, object count and largest record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/data_status.h"

namespace kw::platform {

inline constexpr uint16_t kStretchColorOnColor = 3;
inline constexpr uint32_t kRopSourceCopy = 0x00CC0020;
inline constexpr uint16_t kDibRgbColors = 0;
inline constexpr uint16_t kExtTextOpaque = 2;
inline constexpr uint16_t kEscapeComment = 0x000F;  // MFCOMMENT

// A colour as 0x00BBGGRR.
using ColorRef = uint32_t;

struct Rect16 {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};

class MetafileWriter {
 public:
  MetafileWriter();

  void SetWindowOrg(int16_t x, int16_t y);
  void SetWindowExt(int16_t width, int16_t height);
  void SetStretchBltMode(uint16_t mode);
  void SetBkColor(ColorRef color);
  void Rectangle(const Rect16& r);
  // ExtTextOut without text: with kExtTextOpaque, fills `r` with the background colour.
  void ExtTextOut(int16_t x, int16_t y, uint16_t options, const Rect16& r);
  // A logical palette; it becomes the next object of the metafile's object table and
  // its index is returned. At most 65535 entries (more makes Finish fail).
  uint16_t CreatePalette(std::span<const ColorRef> colors);
  void SelectPalette(uint16_t object);
  void RealizePalette();
  // StretchDIBits of a packed DIB (header, colour table, rows) with DIB_RGB_COLORS.
  void StretchDib(const Rect16& dest, const Rect16& source, uint32_t rop, std::span<const uint8_t> dib);
  // The same with the DIB's `dibBytes` bytes left for the caller to fill in place (valid
  // until the next record); empty when the record would be too large.
  std::span<uint8_t> StretchDibSpace(const Rect16& dest, const Rect16& source, uint32_t rop, size_t dibBytes);
  // At most 65535 bytes of data (more makes Finish fail).
  void Escape(uint16_t function, std::span<const uint8_t> data);

  // Offset of the next record in the bytes written so far.
  size_t Position() const noexcept { return m_bytes.size(); }
  std::span<const uint8_t> Bytes() const noexcept { return m_bytes; }

  // Ends the metafile and hands its bytes over. kTooLarge when the size exceeds what
  // the header can hold; the writer is then empty.
  DataStatus Finish(std::vector<uint8_t>& out);

 private:
  // Starts a record of `words` 16-bit words (its head included) and returns where its
  // parameters begin.
  size_t Begin(uint64_t words, uint16_t function);
  void Put16(size_t& at, uint16_t v) noexcept;

  std::vector<uint8_t> m_bytes;
  uint64_t m_largest = 0;
  uint16_t m_objects = 0;
  bool m_tooLarge = false;
};

// The two placeholder pictures: an outlined rectangle over (0, 0, w, h), and the same
// area filled with a colour. The extent is clamped to 1..32767.
DataStatus MakeOutlinePlaceholder(int32_t width, int32_t height, std::vector<uint8_t>& out) noexcept;
DataStatus MakeColorPlaceholder(int32_t width, int32_t height, ColorRef color, std::vector<uint8_t>& out) noexcept;

}  // namespace kw::platform
