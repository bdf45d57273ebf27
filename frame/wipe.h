// Wiping of secret material (password text, hashes, salts) before its memory is given
// back, and containers that do it themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// Zeroes n bytes through a call the compiler may not remove.
void WipeMemory(void* p, size_t n) noexcept;

// Wipes the string's whole allocation, then makes it empty.
void WipeString(std::u16string& s) noexcept;

// An allocator that zeroes every allocation before giving it back, so a container that
// grows leaves no copy of its old contents behind.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept {
    WipeMemory(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// Secret bytes: a vector has no inline buffer, so the allocator wipes everything.
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

// A secret UTF-16 text. The string type alone is not enough (a short text lives in the
// object itself), so this wrapper also wipes the inline buffer when it ends or moves.
class SecretU16String {
 public:
  using String = std::basic_string<char16_t, std::char_traits<char16_t>, WipingAllocator<char16_t>>;

  SecretU16String() = default;
  explicit SecretU16String(std::u16string_view text) : m_value(text) {}
  SecretU16String(const SecretU16String& other) : m_value(other.m_value) {}
  SecretU16String(SecretU16String&& other) : m_value(other.m_value) { other.Clear(); }
  SecretU16String& operator=(const SecretU16String& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  SecretU16String& operator=(SecretU16String&& other) {
    if (this != &other) {
      Assign(other.View());
      other.Clear();
    }
    return *this;
  }
  ~SecretU16String() { Clear(); }

  // Replaces the text; the old one is wiped first.
  void Assign(std::u16string_view text) {
    Clear();
    m_value.assign(text);
  }
  // Wipes and empties.
  void Clear() noexcept {
    WipeMemory(m_value.data(), (m_value.capacity() + 1) * sizeof(char16_t));
    m_value.clear();
  }

  String& Value() noexcept { return m_value; }
  const String& Value() const noexcept { return m_value; }
  std::u16string_view View() const noexcept { return {m_value.data(), m_value.size()}; }
  const char16_t* CStr() const noexcept { return m_value.c_str(); }
  size_t Size() const noexcept { return m_value.size(); }
  bool Empty() const noexcept { return m_value.empty(); }

 private:
  String m_value;
};

}  // namespace kw
