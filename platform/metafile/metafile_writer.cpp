/*
 * Builds a Windows metafile in memory, one record after another in a single byte buffer. The
 * constructor reserves room for the file header, each record method appends through Begin and
 * fills in its parameters, and Finish adds the end record and writes the header from the totals
 * gathered on the way. Sizes in the format count 16-bit words, and parameters often stand in the
 * reverse of the argument order. Content that is too large only sets a flag, which Finish turns
 * into kTooLarge, so callers need not check every record.
 */
#include "platform/metafile/metafile_writer.h"

#include <algorithm>
#include <new>

#include "platform/le_bytes.h"

namespace kw::platform {

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kMemoryMetafile = 1;
constexpr uint16_t kVersion300 = 0x0300;

constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMetaRealizePalette = 0x0035;
constexpr uint16_t kMetaSetStretchBltMode = 0x0107;
constexpr uint16_t kMetaSetBkColor = 0x0201;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaSelectPalette = 0x0234;
constexpr uint16_t kMetaRectangle = 0x041B;
constexpr uint16_t kMetaEscape = 0x0626;
constexpr uint16_t kMetaExtTextOut = 0x0A32;
constexpr uint16_t kMetaCreatePalette = 0x00F7;
constexpr uint16_t kMetaStretchDib = 0x0F43;
constexpr uint16_t kPaletteVersion = 0x0300;

// The lower limit of 1 keeps a placeholder's window from being empty: 0 or a negative side becomes
// 1, and 40000 becomes 32767.
int16_t Clamp16(int32_t v) noexcept { return static_cast<int16_t>(std::clamp(v, 1, 32767)); }

}  // namespace

// With the header's room taken up front, record positions are already file offsets and never
// shift.
MetafileWriter::MetafileWriter() { m_bytes.resize(kHeaderBytes); }

// Appends a zero-filled record and returns the offset of its first parameter. `words` includes the
// 3-word head, so 5 words give 10 bytes with 4 left for parameters. Callers work with offsets
// because the resize may move the buffer.
size_t MetafileWriter::Begin(uint64_t words, uint16_t function) {
  if (words > 0xFFFFFFFFu) m_tooLarge = true;
  m_largest = std::max(m_largest, words);
  const size_t at = m_bytes.size();
  m_bytes.resize(at + static_cast<size_t>(words) * 2);
  PutLE32(m_bytes.data() + at, static_cast<uint32_t>(words));
  PutLE16(m_bytes.data() + at + 4, function);
  return at + 6;
}

void MetafileWriter::Put16(size_t& at, uint16_t v) noexcept {
  PutLE16(m_bytes.data() + at, v);
  at += 2;
}

void MetafileWriter::SetWindowOrg(int16_t x, int16_t y) {
  size_t p = Begin(5, kMetaSetWindowOrg);
  // The record stores y before x; SetWindowExt likewise stores the height before the width.
  Put16(p, static_cast<uint16_t>(y));
  Put16(p, static_cast<uint16_t>(x));
}

void MetafileWriter::SetWindowExt(int16_t width, int16_t height) {
  size_t p = Begin(5, kMetaSetWindowExt);
  Put16(p, static_cast<uint16_t>(height));
  Put16(p, static_cast<uint16_t>(width));
}

void MetafileWriter::SetStretchBltMode(uint16_t mode) {
  size_t p = Begin(4, kMetaSetStretchBltMode);
  Put16(p, mode);
}

void MetafileWriter::SetBkColor(ColorRef color) {
  size_t p = Begin(5, kMetaSetBkColor);
  PutLE32(m_bytes.data() + p, color);
}

void MetafileWriter::Rectangle(const Rect16& r) {
  size_t p = Begin(7, kMetaRectangle);
  // The corners go in reverse, from bottom to left, unlike the rectangle in ExtTextOut, which runs
  // from left to bottom.
  Put16(p, static_cast<uint16_t>(r.bottom));
  Put16(p, static_cast<uint16_t>(r.right));
  Put16(p, static_cast<uint16_t>(r.top));
  Put16(p, static_cast<uint16_t>(r.left));
}

void MetafileWriter::ExtTextOut(int16_t x, int16_t y, uint16_t options, const Rect16& r) {
  // 3 words of head, 4 for the position, length and options, and 4 for the rectangle.
  size_t p = Begin(11, kMetaExtTextOut);
  Put16(p, static_cast<uint16_t>(y));
  Put16(p, static_cast<uint16_t>(x));
  Put16(p, 0);  // no text
  Put16(p, options);
  Put16(p, static_cast<uint16_t>(r.left));
  Put16(p, static_cast<uint16_t>(r.top));
  Put16(p, static_cast<uint16_t>(r.right));
  Put16(p, static_cast<uint16_t>(r.bottom));
}

uint16_t MetafileWriter::CreatePalette(std::span<const ColorRef> colors) {
  if (colors.size() > 0xFFFF) m_tooLarge = true;
  // The count field has 16 bits, so a longer list is cut to keep the record consistent; the flag
  // set above still makes Finish fail.
  const size_t count = std::min<size_t>(colors.size(), 0xFFFF);
  // Head, version and count take 5 words and every entry 2 more: 256 colours make 517 words.
  size_t p = Begin(3 + 2 + 2 * uint64_t{count}, kMetaCreatePalette);
  Put16(p, kPaletteVersion);
  Put16(p, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // A palette entry is red, green, blue and a flag byte.
    m_bytes[p++] = static_cast<uint8_t>(colors[i]);
    m_bytes[p++] = static_cast<uint8_t>(colors[i] >> 8);
    m_bytes[p++] = static_cast<uint8_t>(colors[i] >> 16);
    m_bytes[p++] = 0;
  }
  // The index is the number of objects created before, so the first palette is 0. The same counter
  // becomes the object count in the file header.
  return m_objects++;
}

void MetafileWriter::SelectPalette(uint16_t object) {
  size_t p = Begin(4, kMetaSelectPalette);
  Put16(p, object);
}

// This record has no parameters, so the head written by Begin is all of it.
void MetafileWriter::RealizePalette() { Begin(3, kMetaRealizePalette); }

void MetafileWriter::StretchDib(const Rect16& dest, const Rect16& source, uint32_t rop,
                                std::span<const uint8_t> dib) {
  const std::span<uint8_t> space = StretchDibSpace(dest, source, rop, dib.size());
  if (!space.empty()) std::copy(dib.begin(), dib.end(), space.begin());
}

// Appends the bitmap record with its parameters and returns the room for the DIB, so that a caller
// can build it in place without a second copy. The span is valid only until the next record is
// added or Finish runs, since both can move the buffer.
std::span<uint8_t> MetafileWriter::StretchDibSpace(const Rect16& dest, const Rect16& source, uint32_t rop,
                                                   size_t dibBytes) {
  // 14 words of head and parameters, then the DIB rounded up to whole words: 101 bytes need 51,
  // making 65. An odd last byte is followed by a zero from Begin.
  const uint64_t words = 3 + 2 + 1 + 8 + (uint64_t{dibBytes} + 1) / 2;
  if (words > 0xFFFFFFFFu) {
    m_tooLarge = true;
    return {};
  }
  size_t p = Begin(words, kMetaStretchDib);
  PutLE32(m_bytes.data() + p, rop);
  p += 4;
  Put16(p, kDibRgbColors);
  // Rectangles are stored as extent and origin, vertical value first, with the source before the
  // destination.
  Put16(p, static_cast<uint16_t>(source.bottom - source.top));
  Put16(p, static_cast<uint16_t>(source.right - source.left));
  Put16(p, static_cast<uint16_t>(source.top));
  Put16(p, static_cast<uint16_t>(source.left));
  Put16(p, static_cast<uint16_t>(dest.bottom - dest.top));
  Put16(p, static_cast<uint16_t>(dest.right - dest.left));
  Put16(p, static_cast<uint16_t>(dest.top));
  Put16(p, static_cast<uint16_t>(dest.left));
  return std::span<uint8_t>(m_bytes.data() + p, dibBytes);
}

void MetafileWriter::Escape(uint16_t function, std::span<const uint8_t> data) {
  // Over the 16-bit byte count nothing is appended at all; the flag carries the failure to Finish.
  if (data.size() > 0xFFFF) {
    m_tooLarge = true;
    return;
  }
  const size_t count = data.size();
  size_t p = Begin(3 + 2 + (uint64_t{count} + 1) / 2, kMetaEscape);
  Put16(p, function);
  // The exact byte count is stored, so a reader can tell the padding byte of odd data from the
  // data itself.
  Put16(p, static_cast<uint16_t>(count));
  std::copy(data.begin(), data.end(), m_bytes.begin() + static_cast<ptrdiff_t>(p));
}

DataStatus MetafileWriter::Finish(std::vector<uint8_t>& out) {
  // The end record must come before the totals are taken, since it counts towards the file size
  // and the largest record. An otherwise empty metafile is 18 + 6 = 24 bytes, or 12 words.
  Begin(3, kMetaEof);
  const uint64_t words = m_bytes.size() / 2;
  if (m_tooLarge || words > 0xFFFFFFFFu) {
    m_bytes.clear();
    out.clear();
    return DataStatus::kTooLarge;
  }
  uint8_t* h = m_bytes.data();
  PutLE16(h + 0, kMemoryMetafile);
  PutLE16(h + 2, kHeaderWords);
  PutLE16(h + 4, kVersion300);
  PutLE32(h + 6, static_cast<uint32_t>(words));
  PutLE16(h + 10, m_objects);
  // The largest record's size is in words too, with its head included.
  PutLE32(h + 12, static_cast<uint32_t>(m_largest));
  PutLE16(h + 16, 0);
  // Ends the writer's use: the buffer no longer has the reserved header room, so another metafile
  // needs a new writer.
  out = std::move(m_bytes);
  m_bytes.clear();
  return DataStatus::kOk;
}

DataStatus MakeOutlinePlaceholder(int32_t width, int32_t height, std::vector<uint8_t>& out) noexcept {
  try {
    const int16_t w = Clamp16(width), h = Clamp16(height);
    MetafileWriter m;
    m.SetWindowOrg(0, 0);
    m.SetWindowExt(w, h);
    m.Rectangle({0, 0, w, h});
    return m.Finish(out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

DataStatus MakeColorPlaceholder(int32_t width, int32_t height, ColorRef color, std::vector<uint8_t>& out) noexcept {
  try {
    const int16_t w = Clamp16(width), h = Clamp16(height);
    MetafileWriter m;
    m.SetWindowOrg(0, 0);
    m.SetWindowExt(w, h);
    // The background colour has to be set first, because the opaque text record that follows has
    // no text and only fills its rectangle with that colour.
    m.SetBkColor(color);
    m.ExtTextOut(0, 0, kExtTextOpaque, {0, 0, w, h});
    return m.Finish(out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

}  // namespace kw::platform
