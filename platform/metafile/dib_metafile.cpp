/*
 * Checks a packed DIB and rewrites it as a Windows metafile that stretches the bitmap over its own
 * window. ParseDib turns the header into offsets and sizes that are proven to lie within the
 * bytes, and DrawDibToMetafile relies on that layout for its copies without checking them again.
 * The drawing step feeds a MetafileWriter: window and stretch mode first, with an optional
 * palette, then one bitmap record filled in place, then Finish. Failures come back as a
 * DataStatus, with the output left empty.
 */
#include "platform/metafile/dib_metafile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/le_bytes.h"

namespace kw::platform {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kMaxSide = 32767;

// 20 grey levels and the colour cube, padded with black to 256 entries.
std::vector<ColorRef> DefaultPalette() {
  // Together with the 6 x 6 x 6 = 216 cube colours these make 236 entries, so the resize at the
  // end adds 20 black ones.
  static constexpr uint8_t kGreys[20] = {0,   13,  26,  40,  53,  67,  80,  93,  107, 120,
                                         134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
  std::vector<ColorRef> colors;
  colors.reserve(256);
  for (uint8_t g : kGreys) colors.push_back(g | (g << 8) | (g << 16));
  for (uint32_t r = 0; r < 6; ++r) {
    for (uint32_t g = 0; g < 6; ++g) {
      // Six levels in steps of 51 run from 0 to 255 exactly; red goes in the low byte and blue in
      // the third.
      for (uint32_t b = 0; b < 6; ++b) colors.push_back((r * 51) | ((g * 51) << 8) | ((b * 51) << 16));
    }
  }
  colors.resize(256, 0);
  return colors;
}

}  // namespace

DataStatus ParseDib(std::span<const uint8_t> dib, DibLayout& out) noexcept {
  out = {};
  const LeView v(dib);
  if (!v.Has(0, kInfoHeaderSize) || v.U32(0) != kInfoHeaderSize) return DataStatus::kMalformed;
  const int32_t width = v.I32(4);
  // Widened to 64 bits so that negating the most negative 32-bit height below cannot overflow.
  const int64_t height = v.I32(8);
  const uint16_t planes = v.U16(12);
  const uint16_t bits = v.U16(14);
  const uint32_t compression = v.U32(16);
  const uint32_t used = v.U32(32);
  if (width <= 0 || height == 0 || planes != 1) return DataStatus::kMalformed;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return DataStatus::kMalformed;
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) {
    return DataStatus::kMalformed;
  }
  const int64_t rows = height < 0 ? -height : height;
  uint64_t colors = used;
  // Up to 8 bits a count of 0 means a full table, and more entries than the pixels can index are
  // refused: at 4 bits, 0 becomes 16 and 17 is malformed. Above 8 bits the count is taken as
  // given, and 0 means no table.
  if (bits <= 8) {
    const uint64_t most = uint64_t{1} << bits;
    if (colors == 0) colors = most;
    if (colors > most) return DataStatus::kMalformed;
  }
  const uint64_t tableBytes = (compression == kBiBitfields ? 12 : 0) + 4 * colors;
  // Rows are rounded up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 units, so 16 bytes. The 64-bit product with the row count cannot overflow even at the
  // largest width, depth and height.
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
  const uint64_t image = stride * static_cast<uint64_t>(rows);
  // The table is checked before the pixels, whose offset is built from the table's size. An 8-bit
  // DIB with a full table has 1024 table bytes and its pixels at 1064.
  if (!FitsIn(dib.size(), kInfoHeaderSize, tableBytes) || !FitsIn(dib.size(), kInfoHeaderSize + tableBytes, image)) {
    return DataStatus::kMalformed;
  }
  // Comes after the size checks, so an oversized picture whose bytes are also missing reports
  // kMalformed, not kTooLarge.
  if (width > kMaxSide || rows > kMaxSide) return DataStatus::kTooLarge;
  out.width = width;
  out.height = static_cast<int32_t>(rows);
  out.topDown = height < 0;
  out.bitCount = bits;
  out.compression = compression;
  out.colorCount = static_cast<uint32_t>(colors);
  out.tableOffset = kInfoHeaderSize;
  out.tableBytes = static_cast<size_t>(tableBytes);
  out.pixelOffset = static_cast<size_t>(kInfoHeaderSize + tableBytes);
  out.stride = static_cast<size_t>(stride);
  out.imageBytes = static_cast<size_t>(image);
  return DataStatus::kOk;
}

DataStatus DrawDibToMetafile(std::span<const uint8_t> dib, DibPalette palette, std::vector<uint8_t>& out) noexcept {
  out.clear();
  DibLayout d;
  const DataStatus status = ParseDib(dib, d);
  if (status != DataStatus::kOk) return status;
  try {
    // The casts lose nothing, since ParseDib refuses sides over 32767.
    const int16_t w = static_cast<int16_t>(d.width), h = static_cast<int16_t>(d.height);
    const Rect16 area{0, 0, w, h};
    MetafileWriter m;
    if (palette == DibPalette::kSelect) {
      m.SetStretchBltMode(kStretchColorOnColor);
      std::vector<ColorRef> colors;
      if (d.colorCount > 1) {
        // Above 8 bits per pixel the colour count has no limit other than the data's size, so the
        // palette is cut to 256 entries.
        const size_t count = std::min<size_t>(d.colorCount, 256);
        const uint8_t* table = dib.data() + d.tableOffset + (d.compression == kBiBitfields ? 12 : 0);
        for (size_t i = 0; i < count; ++i) {
          // RGBQUAD: blue, green, red, reserved.
          const uint8_t* q = table + 4 * i;
          colors.push_back(q[2] | (q[1] << 8) | (q[0] << 16));
        }
      } else {
        colors = DefaultPalette();
      }
      // CreatePalette returns the object's index, which the select record must name; realising
      // acts on the selected palette, so this order matters.
      m.SelectPalette(m.CreatePalette(colors));
      m.RealizePalette();
      m.SetWindowOrg(0, 0);
      m.SetWindowExt(w, h);
    } else {
      m.SetWindowOrg(0, 0);
      m.SetWindowExt(w, h);
      m.SetStretchBltMode(kStretchColorOnColor);
    }
    // The bitmap as the metafile keeps it: the header with a positive height, the
    // table, and the rows bottom-up.
    const std::span<uint8_t> packed = m.StretchDibSpace(area, area, kRopSourceCopy, d.pixelOffset + d.imageBytes);
    // The requested size is never 0, so an empty span can only mean that the record was too large.
    // The span points into the writer's buffer and must be filled before another record is added.
    if (packed.empty()) return DataStatus::kTooLarge;
    std::memcpy(packed.data(), dib.data(), d.pixelOffset);
    // Offset 8 is the header's height, negative in a top-down source; it must turn positive
    // because the rows are stored bottom-up below.
    PutLE32(packed.data() + 8, static_cast<uint32_t>(d.height));
    // Offset 20 is the header's image size, which a BI_RGB bitmap may leave at 0. For BI_BITFIELDS
    // the source's value is kept.
    if (d.compression == kBiRgb) PutLE32(packed.data() + 20, static_cast<uint32_t>(d.imageBytes));
    const uint8_t* rows = dib.data() + d.pixelOffset;
    uint8_t* to = packed.data() + d.pixelOffset;
    if (d.topDown) {
      for (int32_t r = 0; r < d.height; ++r) {
        // Reverses the row order: with 3 rows, output row 0 takes source row 2 and output row 2
        // takes source row 0.
        std::memcpy(to + size_t(r) * d.stride, rows + size_t(d.height - 1 - r) * d.stride, d.stride);
      }
    } else {
      std::memcpy(to, rows, d.imageBytes);
    }
    return m.Finish(out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

}  // namespace kw::platform
