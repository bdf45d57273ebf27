#include "frame/wipe.h"

#include <string.h>

namespace kw {

void WipeMemory(void* p, size_t n) noexcept {
  if (p && n) ::explicit_bzero(p, n);
}

void WipeString(std::u16string& s) noexcept {
  // capacity() + 1: the terminating unit is part of the allocation as well.
  WipeMemory(s.data(), (s.capacity() + 1) * sizeof(char16_t));
  s.clear();
}

}  // namespace kw
