/*
 * Replaces the global operator new and delete so that each release passes through Inspect before
 * the memory goes back to malloc's heap. Watch sets the range and clears the earlier result;
 * Released and WasZero then report what the release found.
 */
#include "free_watch.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace freewatch {
namespace {
const unsigned char* g_begin = nullptr;
size_t g_length = 0;
bool g_released = false;
bool g_zero = false;

void Inspect(void* p, size_t n) noexcept {
  if (!g_begin || !p) return;
  const auto* b = static_cast<const unsigned char*>(p);
  // Releases of blocks that do not contain the whole watched range are ignored.
  if (g_begin < b || g_begin + g_length > b + n) return;
  g_zero = true;
  for (size_t i = 0; i < g_length; ++i) g_zero = g_zero && g_begin[i] == 0;
  g_released = true;
  // Ends the watch, so a later block at the same address cannot change the result.
  g_begin = nullptr;
}
}  // namespace

void Watch(const void* p, size_t n) {
  g_begin = static_cast<const unsigned char*>(p);
  g_length = n;
  g_released = false;
  g_zero = false;
}
bool Released() { return g_released; }
bool WasZero() { return g_zero; }

}  // namespace freewatch

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (p) freewatch::Inspect(p, malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
