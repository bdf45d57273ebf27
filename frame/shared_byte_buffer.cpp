/*
 * Shares one block between copies and separates them when one is resized. Resize works in place
 * when this buffer is the block's last user and n fits; otherwise it builds a new block and hands
 * it to Adopt. Replaced blocks are let go through DropStorage, which is where the wipe happens, so
 * the flags must still be in place when it runs.
 */
#include "frame/shared_byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "frame/wipe.h"

namespace kw {

SharedByteBuffer::SharedByteBuffer(const SharedByteBuffer& other) noexcept
    : m_storage(other.m_storage),
      m_data(other.m_data),
      m_size(other.m_size),
      m_capacity(other.m_capacity),
      m_growth(other.m_growth),
      m_flags(other.m_flags) {}

SharedByteBuffer& SharedByteBuffer::operator=(const SharedByteBuffer& other) noexcept {
  if (this != &other) {
    // Runs while the old flags still stand, as they decide the wipe.
    Release();
    m_storage = other.m_storage;
    m_data = other.m_data;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    m_growth = other.m_growth;
    m_flags = other.m_flags;
  }
  return *this;
}

void SharedByteBuffer::DropStorage() noexcept {
  // The whole capacity is wiped, since a shrink can leave old bytes past the size.
  if ((m_flags & kWipeOnRelease) && IsUnique() && m_capacity) WipeMemory(m_data, m_capacity);
  m_storage.reset();
  m_data = nullptr;
  m_size = 0;
  m_capacity = 0;
}

void SharedByteBuffer::Adopt(std::shared_ptr<uint8_t[]> storage, uint32_t capacity) noexcept {
  DropStorage();
  m_storage = std::move(storage);
  m_data = m_storage.get();
  m_capacity = capacity;
}

void SharedByteBuffer::Release() noexcept {
  DropStorage();
  m_flags = 0;
}

void SharedByteBuffer::Reset() noexcept {
  Release();
  m_growth = 0;
}

uint8_t* SharedByteBuffer::Resize(uint32_t n, uint32_t options) {
  if (n <= m_capacity && (n == 0 || IsUnique())) {
    if (n == 0) {
      DropStorage();
    } else if (n < m_size) {
      if ((options & (kDiscardContents | kKeepSpareZeroed | kShrinkToFit)) ==
          (kDiscardContents | kKeepSpareZeroed))
        options |= kZeroContents;
      if ((options & kShrinkToFit) && (options & (kDiscardContents | kZeroContents))) {
        // The new block has only n bytes; Adopt sets m_size to 0, so the final memset covers n and
        // not the old size.
        Adopt(std::make_shared<uint8_t[]>(n), n);
      } else if (options & kShrinkToFit) {
        auto fresh = std::make_shared<uint8_t[]>(n);
        std::memcpy(fresh.get(), m_data, n);
        Adopt(std::move(fresh), n);
      } else if (options & (kKeepSpareZeroed | kZeroContents)) {
        std::memset(m_data + n, 0, m_size - n);
      }
    }
    // n >= size: nothing moves.
  } else {
    // Growth is added only when the capacity is exceeded: n 120 over capacity 100 with growth 50
    // gives 170, while unsharing at n 80 gives 80.
    const uint64_t want = n > m_capacity ? uint64_t{n} + m_growth : n;
    const uint32_t newCapacity = static_cast<uint32_t>(std::min<uint64_t>(want, UINT32_MAX));
    uint32_t keep = 0;
    // Unwanted contents go first, so a failed allocation leaves the buffer empty; otherwise the
    // old block stays until it is copied.
    if (options & (kDiscardContents | kZeroContents)) DropStorage();
    else keep = std::min(m_size, newCapacity);
    // Zero-filled, so the spare bytes past `keep` are zero whatever the options.
    auto fresh = std::make_shared<uint8_t[]>(newCapacity);
    if (keep) std::memcpy(fresh.get(), m_data, keep);
    Adopt(std::move(fresh), newCapacity);
    m_size = keep;
  }
  // All zeros, including bytes between the old size and n that an earlier shrink left.
  if ((options & kZeroContents) && m_data) std::memset(m_data, 0, std::max(m_size, n));
  m_size = n;
  return m_data;
}

void SharedByteBuffer::CopyFrom(const SharedByteBuffer& other) {
  if (this == &other) return;
  // A wiping buffer wipes what it held before other's flags replace its own.
  if (m_flags & kWipeOnRelease) Release();
  // Without growth, Resize allocates just n bytes when it needs new storage.
  m_growth = 0;
  const uint32_t n = other.m_size;
  uint8_t* p = Resize(n, kDiscardContents);
  if (n) std::memcpy(p, other.m_data, n);
  m_growth = other.m_growth;
  m_flags = other.m_flags;
}

void SharedByteBuffer::MoveFrom(SharedByteBuffer& other) noexcept {
  if (this == &other) return;
  Release();
  m_storage = std::move(other.m_storage);
  // Moving empties only the shared_ptr; the plain fields are cleared by hand so that other keeps
  // no stale pointer.
  m_data = std::exchange(other.m_data, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_capacity = std::exchange(other.m_capacity, 0);
  m_growth = std::exchange(other.m_growth, 0);
  m_flags = std::exchange(other.m_flags, 0);
}

}  // namespace kw
