// The capability record reported to the host by GetFilterInfo.
#pragma once

#include <array>
#include <cstdint>

namespace kw {

inline constexpr uint32_t kFilterInfoSize = 56;

// The record with `size` in its first field and the fixed values after it.
std::array<uint8_t, kFilterInfoSize> BuildFilterInfo(uint32_t size) noexcept;

// Copies the record into a host buffer whose first u32 gives its size: the first
// min(size, 56) bytes, the first field saying how many. An unreadable or unwritable
// buffer, or one that announces fewer than 4 bytes, is left untouched.
void FillFilterInfo(void* record) noexcept;

}  // namespace kw
