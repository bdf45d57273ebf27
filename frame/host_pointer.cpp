/*
 * Turns the platform's range and mapping queries into pointer checks, negating the access test so
 * that true means unusable.
 */
#include "frame/host_pointer.h"

#include "platform/memory_query.h"

namespace kw {

bool IsBadReadBlock(const void* address, size_t size) noexcept {
  return !IsRangeAccessible(address, size, MemoryAccess::kRead);
}

bool IsBadWriteBlock(void* address, size_t size) noexcept {
  return !IsRangeAccessible(address, size, MemoryAccess::kWrite);
}

size_t GetReadableLength(const void* address) noexcept { return ReadableBytesInMapping(address); }

}  // namespace kw
