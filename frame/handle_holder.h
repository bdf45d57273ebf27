// An owning holder of one handle of some resource kind (a metafile, a font, a recording
// context ...): the handle is destroyed when the holder ends. A null handle is fine.
// A kind is described by traits:
//   struct MetaFileTraits {
//     using Handle = MetaFile*;
//     static constexpr Handle kNull = nullptr;
//     static void Destroy(Handle h) noexcept;   // never called with kNull
//   };
//   using MetaFileHandle = HandleHolder<MetaFileTraits>;
#pragma once

#include <utility>

namespace kw {

template <class Traits>
class HandleHolder {
 public:
  using Handle = typename Traits::Handle;

  HandleHolder() noexcept = default;
  explicit HandleHolder(Handle h) noexcept : m_handle(h) {}
  ~HandleHolder() { Reset(); }
  HandleHolder(const HandleHolder&) = delete;
  HandleHolder& operator=(const HandleHolder&) = delete;
  HandleHolder(HandleHolder&& other) noexcept : m_handle(other.Release()) {}
  HandleHolder& operator=(HandleHolder&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return m_handle != Traits::kNull; }
  // Gives the handle up without destroying it.
  Handle Release() noexcept { return std::exchange(m_handle, Traits::kNull); }
  // Destroys the held handle and holds `h`.
  void Reset(Handle h = Traits::kNull) noexcept {
    Handle old = std::exchange(m_handle, h);
    if (old != Traits::kNull) Traits::Destroy(old);
  }

 private:
  Handle m_handle = Traits::kNull;
};

}  // namespace kw
