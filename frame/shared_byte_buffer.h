// A growable byte buffer over reference-counted storage: copies share the storage, and a
// buffer copies it before a change while it is shared. A buffer marked wipe-on-release
// zeroes its storage before giving it up, whenever it is the storage's last user.
#pragma once

#include <cstdint>
#include <memory>

namespace kw {

class SharedByteBuffer {
 public:
  // Options of Resize.
  static constexpr uint32_t kKeepSpareZeroed = 1;  // bytes past the size stay zero
  static constexpr uint32_t kZeroContents = 2;     // the result is all zeros
  static constexpr uint32_t kShrinkToFit = 4;      // shrinking gives memory back
  static constexpr uint32_t kDiscardContents = 8;  // the caller overwrites everything
  // Flag bits.
  static constexpr uint32_t kWipeOnRelease = 1;

  SharedByteBuffer() noexcept = default;
  // A copy shares the storage; the first Resize of either side copies it.
  SharedByteBuffer(const SharedByteBuffer& other) noexcept;
  SharedByteBuffer& operator=(const SharedByteBuffer& other) noexcept;
  SharedByteBuffer(SharedByteBuffer&& other) noexcept { MoveFrom(other); }
  SharedByteBuffer& operator=(SharedByteBuffer&& other) noexcept {
    MoveFrom(other);
    return *this;
  }
  ~SharedByteBuffer() { Release(); }

  // Sets the size to n and returns the data, which this buffer alone then uses (n > 0).
  // Raises std::bad_alloc when storage cannot be had.
  uint8_t* Resize(uint32_t n, uint32_t options = 0);
  // Drops the storage (wiped first when wipe-on-release and last user); size, capacity
  // and flags become 0, the growth stays.
  void Release() noexcept;
  // Release, then growth and flags 0.
  void Reset() noexcept;
  // A copy of other's bytes in storage of this buffer's own, then other's growth and flags.
  void CopyFrom(const SharedByteBuffer& other);
  // Takes other's storage and settings; other is left empty.
  void MoveFrom(SharedByteBuffer& other) noexcept;
  bool IsUnique() const noexcept { return m_storage && m_storage.use_count() == 1; }

  const uint8_t* Data() const noexcept { return m_data; }
  // The data for writing: a shared storage is copied first.
  uint8_t* MutableData() { return IsUnique() || !m_data ? m_data : Resize(m_size); }
  uint32_t Size() const noexcept { return m_size; }
  uint32_t Capacity() const noexcept { return m_capacity; }
  uint32_t Growth() const noexcept { return m_growth; }
  void SetGrowth(uint32_t growth) noexcept { m_growth = growth; }
  uint32_t Flags() const noexcept { return m_flags; }
  void SetFlags(uint32_t flags) noexcept { m_flags = flags; }
  bool Empty() const noexcept { return m_size == 0; }

 private:
  // Gives up the storage, wiping it when this buffer wipes and is its last user; keeps
  // the flags, so that a wiping buffer still wipes what it holds next.
  void DropStorage() noexcept;
  void Adopt(std::shared_ptr<uint8_t[]> storage, uint32_t capacity) noexcept;

  std::shared_ptr<uint8_t[]> m_storage;
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  uint32_t m_growth = 0;
  uint32_t m_flags = 0;
};

}  // namespace kw
