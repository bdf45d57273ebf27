// Packed DIBs for the tests: a 40-byte header, a colour table of known colours and rows
// of a known pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/le_bytes.h"

namespace kw::platform::test {

struct DibSpec {
  int32_t width = 1;
  int32_t height = 1;  // negative: top-down
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t used = 0;  // biClrUsed
};

inline std::vector<uint8_t> MakeDib(const DibSpec& s) {
  uint32_t colors = s.used;
  // At 8 bits or fewer, a count of 0 means a full table: 4 bits give 16 colours. At higher depths
  // 0 means no table.
  if (s.bits <= 8 && colors == 0) colors = 1u << s.bits;
  const uint32_t table = (s.compression == 3 ? 12 : 0) + 4 * colors;
  // Widened before the sign changes, so even the lowest 32-bit height has a positive counterpart.
  const int64_t rows = s.height < 0 ? -int64_t{s.height} : s.height;
  // Rows are padded to 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8.
  const uint64_t stride = (uint64_t(s.width) * s.bits + 31) / 32 * 4;
  std::vector<uint8_t> d(40 + table + stride * rows);
  uint8_t* h = d.data();
  PutLE32(h, 40);
  PutLE32(h + 4, static_cast<uint32_t>(s.width));
  PutLE32(h + 8, static_cast<uint32_t>(s.height));
  PutLE16(h + 12, 1);
  PutLE16(h + 14, s.bits);
  PutLE32(h + 16, s.compression);
  PutLE32(h + 32, s.used);
  uint8_t* t = h + 40;
  if (s.compression == 3) {
    const uint32_t masks16[] = {0xF800, 0x07E0, 0x001F};
    const uint32_t masks32[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) PutLE32(t + 4 * i, s.bits == 16 ? masks16[i] : masks32[i]);
    t += 12;
  }
  for (uint32_t i = 0; i < colors; ++i) {
    t[4 * i] = static_cast<uint8_t>(i * 37);       // blue
    t[4 * i + 1] = static_cast<uint8_t>(i * 11);   // green
    t[4 * i + 2] = static_cast<uint8_t>(255 - i);  // red
  }
  // The value depends on the byte's offset, and the slow i / 13 part breaks up the 256-byte cycle
  // of i * 7, which helps misplaced rows to show up.
  for (size_t i = 40 + table; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 7 + i / 13);
  return d;
}

}  // namespace kw::platform::test
