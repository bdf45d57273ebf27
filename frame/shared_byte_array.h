// A fixed-size, zero-filled byte array whose copies share one reference-counted storage.
#pragma once

#include <cstdint>
#include <memory>

namespace kw {

class SharedByteArray {
 public:
  // A new zero-filled array of `size` bytes replaces the old one (whose reference is
  // dropped); 0 releases the array and returns null. std::bad_alloc when it fails.
  uint8_t* Allocate(uint32_t size);

  uint8_t* Data() const noexcept { return m_storage.get(); }
  uint32_t Size() const noexcept { return m_size; }
  bool Empty() const noexcept { return !m_storage; }

 private:
  std::shared_ptr<uint8_t[]> m_storage;
  uint32_t m_size = 0;
};

}  // namespace kw
