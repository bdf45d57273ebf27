// The holder of one global memory block, the blocks that host and filter hand each other
// (see HostGlobalAlloc in docxfilter.h), and the plain block calls for handles that no
// holder owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "docxfilter.h"

namespace kw {

// Allocation flags as the callers pass them; every block is movable and zero-filled.
inline constexpr uint32_t kGmemMoveable = QX_GMEM_MOVEABLE;
inline constexpr uint32_t kGmemZeroInit = QX_GMEM_ZEROINIT;
inline constexpr uint32_t kGmemShare = QX_GMEM_SHARE;
inline constexpr uint32_t kGhnd = kGmemMoveable | kGmemZeroInit;

class GlobalBlock {
 public:
  // Flag bits of the holder.
  static constexpr uint32_t kNotOwned = 1;  // never freed by this holder
  // A block allocated without GMEM_MOVEABLE. Our blocks are always movable and always
  // locked for access, so this bit is never set here; it is kept for callers that test it.
  static constexpr uint32_t kFixed = 2;

  GlobalBlock() noexcept = default;
  // Holds `handle` as Attach does.
  GlobalBlock(QxHandle handle, uint32_t flags) noexcept { Attach(handle, flags); }
  ~GlobalBlock() { Free(); }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  GlobalBlock(GlobalBlock&& other) noexcept;
  GlobalBlock& operator=(GlobalBlock&& other) noexcept;

  // Frees the held block, then allocates `size` zero-filled bytes (0 leaves the holder
  // empty). Raises std::bad_alloc when the block cannot be had.
  void Allocate(size_t size, uint32_t allocationFlags = kGhnd);
  // Locks once and returns the data (null for an empty holder); std::bad_alloc when the
  // lock fails (a handle that names no live block).
  void* Lock();
  void Unlock() noexcept;
  // Unlocks, frees the block unless it is not owned, and empties the holder.
  void Free() noexcept;
  // Holds `handle` with `flags`, after releasing a different held block as Free does.
  // Attaching the handle already held changes nothing; 0 leaves the holder empty.
  void Attach(QxHandle handle, uint32_t flags) noexcept;
  // Hands the block over: marks it not owned, unlocks and empties the holder, and
  // returns the handle, which the receiver now owns.
  QxHandle Detach() noexcept;

  QxHandle Handle() const noexcept { return m_handle; }
  void* Data() const noexcept { return m_data; }
  uint32_t Flags() const noexcept { return m_flags; }
  void SetFlags(uint32_t flags) noexcept { m_flags = flags; }
  bool Empty() const noexcept { return m_handle == 0; }
  // The block's size (exactly as allocated); 0 for an empty holder or a dead handle.
  size_t Size() const noexcept;

 private:
  QxHandle m_handle = 0;
  void* m_data = nullptr;
  uint32_t m_flags = 0;
};

// Plain lock, unlock and size of a handle that no holder owns.
void* LockGlobalHandle(QxHandle handle) noexcept;
void UnlockGlobalHandle(QxHandle handle) noexcept;
size_t GetGlobalSize(QxHandle handle) noexcept;

// A new unlocked block holding the text and its terminating NUL (2 * length + 2 bytes,
// UTF-16LE). An empty text gives a 2-byte block when `allowEmpty`, else 0. The caller
// owns the block. Raises std::bad_alloc when it cannot be had.
QxHandle StringToGlobalBlock(std::u16string_view text, bool allowEmpty);

}  // namespace kw
