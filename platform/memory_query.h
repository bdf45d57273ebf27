// What the process's own address space allows at an address, read from /proc/self/maps.
// Used to check pointers that come from the host before they are touched; this is a
// plausibility check at the boundary, not a security boundary (the map can change).
#pragma once

#include <cstddef>

namespace kw {

enum class MemoryAccess { kRead, kWrite };

// True when every byte of [address, address + size) lies in mappings, contiguous from
// the first, that allow the access ("r" for reading, "r" and "w" for writing). A size of
// 0 is always accessible; a null address with a non-zero size never is. Without /proc a
// non-null address counts as accessible; when the map exists but cannot be opened (no
// descriptor left), the range counts as inaccessible.
bool IsRangeAccessible(const void* address, size_t size, MemoryAccess access) noexcept;

// Bytes from `address` to the end of the readable mapping that contains it; 0 when the
// address is null or not in a readable mapping (or the map cannot be read).
size_t ReadableBytesInMapping(const void* address) noexcept;

}  // namespace kw
