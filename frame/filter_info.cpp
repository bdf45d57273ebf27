/*
 * Builds a fixed little-endian record and copies as much of it as the host's buffer announces room
 * for, so the buffer's first field is both input and output.
 */
#include "frame/filter_info.h"

#include <algorithm>
#include <cstring>

#include "frame/byte_cursor.h"
#include "frame/host_pointer.h"

namespace kw {

namespace {
constexpr uint32_t kHostFormatVersion = 1800;
}  // namespace

std::array<uint8_t, kFilterInfoSize> BuildFilterInfo(uint32_t size) noexcept {
  std::array<uint8_t, kFilterInfoSize> r{};
  StoreLE32(&r[0], size);
  StoreLE32(&r[4], kHostFormatVersion);
  StoreLE32(&r[8], kHostFormatVersion);
  StoreLE32(&r[12], 1);
  StoreLE32(&r[16], 4);
  StoreLE32(&r[20], 0x0020007Fu);
  StoreLE16(&r[24], 300);
  return r;  // bytes 26..55 stay zero
}

void FillFilterInfo(void* record) noexcept {
  if (IsBadReadBlock(record, 4)) return;
  uint8_t head[4];
  std::memcpy(head, record, 4);
  // A buffer announcing 20 gets the first 20 bytes, with 20 in the first field; one announcing 100
  // is cut to 56.
  const uint32_t n = std::min(LoadLE32(head), kFilterInfoSize);
  if (n < 4) return;
  if (IsBadWriteBlock(record, n)) return;
  const auto info = BuildFilterInfo(n);
  std::memcpy(record, info.data(), n);
}

}  // namespace kw
