// Large transient buffers (a part's inflated bytes, a recorded parse) taken straight from the
// system's pages. Freeing one gives its memory back to the system at once and leaves the
// heap's own tuning alone: the C heap raises its threshold for mapped blocks to the size of
// each large block it frees, after which the many mid-sized buffers of an import are kept in
// the heap, and a process's resident memory grows well past what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace kw {

// Blocks under this size come from the C heap as usual.
inline constexpr size_t kPageBlockThreshold = size_t{256} << 10;

// At least `bytes` bytes (any size); raises std::bad_alloc when the system has none.
void* AllocatePages(size_t bytes);
// `bytes` as given to AllocatePages.
void FreePages(void* block, size_t bytes) noexcept;

// An allocator for containers that may grow large: blocks from kPageBlockThreshold up are
// pages, smaller ones come from operator new.
template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() noexcept = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes >= kPageBlockThreshold) return static_cast<T*>(AllocatePages(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kPageBlockThreshold) {
      FreePages(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  // Elements made without a value are left as they are (pages come zeroed, and a buffer
  // that is filled next need not be cleared first).
  template <class U>
  void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kw
