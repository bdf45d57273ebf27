/*
 * Allocate swaps in fresh storage: earlier copies keep the old bytes, and a bad_alloc leaves this
 * array unchanged.
 */
#include "frame/shared_byte_array.h"

namespace kw {

uint8_t* SharedByteArray::Allocate(uint32_t size) {
  if (size == 0) {
    m_storage.reset();
    m_size = 0;
    return nullptr;
  }
  m_storage = std::make_shared<uint8_t[]>(size);  // value-initialised: zero-filled
  m_size = size;
  return m_storage.get();
}

}  // namespace kw
