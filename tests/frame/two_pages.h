// Two adjacent pages of fresh read-write memory, unmapped at the end: tests protect one of
// them to put read-only or unreadable memory right at the end of a buffer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace kw {

class TwoPages {
 public:
  TwoPages() : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) m_base = static_cast<uint8_t*>(p);
  }
  ~TwoPages() {
    if (m_base) munmap(m_base, 2 * m_page);
  }
  TwoPages(const TwoPages&) = delete;
  TwoPages& operator=(const TwoPages&) = delete;

  uint8_t* Base() const { return m_base; }  // null when the mapping failed
  size_t Page() const { return m_page; }
  // Sets the access of page 0 or 1; true on success.
  bool Protect(size_t index, int prot) const { return mprotect(m_base + index * m_page, m_page, prot) == 0; }

 private:
  size_t m_page;
  uint8_t* m_base = nullptr;
};

}  // namespace kw
