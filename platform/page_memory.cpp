// Page blocks through mmap and munmap.
#include "platform/page_memory.h"

#include <sys/mman.h>

namespace kw {

// Maps and unmaps private anonymous pages; zero bytes counts as one on both sides, since mmap
// refuses a length of zero.
void* AllocatePages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreePages(void* block, size_t bytes) noexcept {
  if (block) munmap(block, bytes == 0 ? 1 : bytes);
}

}  // namespace kw
