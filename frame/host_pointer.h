// Checks of pointers that come from the host, made before the filter touches them.
#pragma once

#include <cstddef>

namespace kw {

// True when [address, address + size) cannot be read: a null address (with size > 0),
// memory that is not mapped, or mapped without read access (guard and no-access pages).
// A size of 0 is never bad.
bool IsBadReadBlock(const void* address, size_t size) noexcept;

// True when the range cannot be written: as IsBadReadBlock, and read-only memory too.
bool IsBadWriteBlock(void* address, size_t size) noexcept;

// Bytes from `address` to the end of the readable region that holds it; 0 when the
// address is null or not readable.
size_t GetReadableLength(const void* address) noexcept;

}  // namespace kw
