/*
 * Holds one host memory block through its handle, a cached data pointer and ownership flags. A
 * non-null pointer means the holder has the block locked, so repeated Lock calls take one host
 * lock that a single Unlock releases. Allocation, attaching a different handle, move assignment
 * and detaching go through Free, which resets all three.
 */
#include "frame/global_block.h"

#include <new>
#include <utility>

#include "frame/byte_cursor.h"

namespace kw {

GlobalBlock::GlobalBlock(GlobalBlock&& other) noexcept
    : m_handle(std::exchange(other.m_handle, 0)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_flags(std::exchange(other.m_flags, 0)) {}

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& other) noexcept {
  if (this != &other) {
    Free();
    m_handle = std::exchange(other.m_handle, 0);
    m_data = std::exchange(other.m_data, nullptr);
    m_flags = std::exchange(other.m_flags, 0);
  }
  return *this;
}

void GlobalBlock::Allocate(size_t size, uint32_t allocationFlags) {
  Free();
  if (size == 0) return;
  const QxHandle h = HostGlobalAlloc(allocationFlags | kGhnd, size);
  if (!h) throw std::bad_alloc();
  m_handle = h;
}

void* GlobalBlock::Lock() {
  if (m_handle && !m_data) {
    void* p = HostGlobalLock(m_handle);
    if (!p) throw std::bad_alloc();
    m_data = p;
  }
  return m_data;
}

void GlobalBlock::Unlock() noexcept {
  if (m_data) {
    HostGlobalUnlock(m_handle);
    m_data = nullptr;
  }
}

void GlobalBlock::Free() noexcept {
  // Unlocking comes first because it needs the handle that is cleared below.
  Unlock();
  if (m_handle && !(m_flags & kNotOwned)) HostGlobalFree(m_handle);
  m_handle = 0;
  m_flags = 0;
}

void GlobalBlock::Attach(QxHandle handle, uint32_t flags) noexcept {
  // Without this test, Free could release the very block about to be held.
  if (handle == m_handle) return;
  Free();
  if (handle) {
    m_handle = handle;
    m_flags = flags;
  }
}

QxHandle GlobalBlock::Detach() noexcept {
  const QxHandle h = m_handle;
  // Marking first lets Free unlock and empty the holder but skip the host free, so the returned
  // handle still names a live block.
  m_flags |= kNotOwned;
  Free();
  return h;
}

size_t GlobalBlock::Size() const noexcept { return GetGlobalSize(m_handle); }

void* LockGlobalHandle(QxHandle handle) noexcept { return HostGlobalLock(handle); }
void UnlockGlobalHandle(QxHandle handle) noexcept { HostGlobalUnlock(handle); }
size_t GetGlobalSize(QxHandle handle) noexcept {
  return handle ? static_cast<size_t>(HostGlobalSize(handle)) : 0;
}

QxHandle StringToGlobalBlock(std::u16string_view text, bool allowEmpty) {
  if (text.empty() && !allowEmpty) return 0;
  // The holder frees the block if locking or writing raises. The text "ab" takes 6 bytes: two
  // units and the NUL.
  GlobalBlock block;
  block.Allocate(2 * text.size() + 2, kGhnd);
  ByteWriter w(static_cast<uint8_t*>(block.Lock()), block.Size());
  w.U16String(text);  // the NUL is already there: blocks are zero-filled
  return block.Detach();
}

}  // namespace kw
