// Bounds-checked little-endian access to packed records. Host and package bytes are
// only ever read and written through these, never by casting a struct over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "frame/error.h"

namespace kw {

inline uint16_t LoadLE16(const uint8_t* p) noexcept {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t* p) noexcept {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLE64(const uint8_t* p) noexcept {
  return static_cast<uint64_t>(LoadLE32(p)) | (static_cast<uint64_t>(LoadLE32(p + 4)) << 32);
}
inline void StoreLE16(uint8_t* p, uint16_t v) noexcept {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes (no overflow).
constexpr bool InRange(size_t size, size_t offset, size_t length) noexcept {
  return offset <= size && length <= size - offset;
}

// Reads a span from a position; every read past the end raises the reader's code
// (2, inconsistent data, unless the caller names another).
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data, uint32_t errorCode = err::kInconsistentData) noexcept
      : m_data(data), m_errorCode(errorCode) {}
  ByteReader(const uint8_t* data, size_t size, uint32_t errorCode = err::kInconsistentData) noexcept
      : m_data(data, size), m_errorCode(errorCode) {}

  size_t Size() const noexcept { return m_data.size(); }
  size_t Position() const noexcept { return m_pos; }
  size_t Remaining() const noexcept { return m_data.size() - m_pos; }
  bool AtEnd() const noexcept { return m_pos == m_data.size(); }
  std::span<const uint8_t> Data() const noexcept { return m_data; }

  void Seek(size_t pos) {
    if (pos > m_data.size()) Fail();
    m_pos = pos;
  }
  void Skip(size_t n) { Seek(Need(n)); }

  uint8_t U8() { return m_data[Take(1)]; }
  uint16_t U16() { return LoadLE16(m_data.data() + Take(2)); }
  uint32_t U32() { return LoadLE32(m_data.data() + Take(4)); }
  uint64_t U64() { return LoadLE64(m_data.data() + Take(8)); }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }

  // The next n bytes, as a view into the buffer.
  std::span<const uint8_t> Bytes(size_t n) { return m_data.subspan(Take(n), n); }
  // n UTF-16 units.
  std::u16string U16String(size_t units) {
    if (units > Remaining() / 2) Fail();
    std::u16string s(units, u'\0');
    const uint8_t* p = m_data.data() + Take(units * 2);
    for (size_t i = 0; i < units; ++i) s[i] = static_cast<char16_t>(LoadLE16(p + 2 * i));
    return s;
  }

  // Random access without moving the cursor.
  uint8_t U8At(size_t off) const { Check(off, 1); return m_data[off]; }
  uint16_t U16At(size_t off) const { Check(off, 2); return LoadLE16(m_data.data() + off); }
  uint32_t U32At(size_t off) const { Check(off, 4); return LoadLE32(m_data.data() + off); }
  int16_t I16At(size_t off) const { return static_cast<int16_t>(U16At(off)); }
  int32_t I32At(size_t off) const { return static_cast<int32_t>(U32At(off)); }
  std::span<const uint8_t> BytesAt(size_t off, size_t n) const { Check(off, n); return m_data.subspan(off, n); }

  [[noreturn]] void Fail() const { ThrowError(m_errorCode); }

 private:
  size_t Need(size_t n) const {
    if (n > Remaining()) Fail();
    return m_pos + n;
  }
  size_t Take(size_t n) {
    size_t at = m_pos;
    m_pos = Need(n);
    return at;
  }
  void Check(size_t off, size_t n) const {
    if (!InRange(m_data.size(), off, n)) Fail();
  }

  std::span<const uint8_t> m_data;
  size_t m_pos = 0;
  uint32_t m_errorCode;
};

// Writes into a fixed span; a write past the end is an internal error (9) unless the
// caller names another code: the writer's size was computed beforehand.
class ByteWriter {
 public:
  explicit ByteWriter(std::span<uint8_t> data, uint32_t errorCode = err::kInternal) noexcept
      : m_data(data), m_errorCode(errorCode) {}
  ByteWriter(uint8_t* data, size_t size, uint32_t errorCode = err::kInternal) noexcept
      : m_data(data, size), m_errorCode(errorCode) {}

  size_t Size() const noexcept { return m_data.size(); }
  size_t Position() const noexcept { return m_pos; }
  size_t Remaining() const noexcept { return m_data.size() - m_pos; }
  std::span<uint8_t> Data() const noexcept { return m_data; }
  // The n bytes from the position, checked, for a caller that fills fields in place.
  std::span<uint8_t> Window(size_t n) const {
    Check(m_pos, n);
    return m_data.subspan(m_pos, n);
  }
  void Seek(size_t pos) {
    if (pos > m_data.size()) ThrowError(m_errorCode);
    m_pos = pos;
  }
  void Skip(size_t n) { Take(n); }

  void U8(uint8_t v) { m_data[Take(1)] = v; }
  void U16(uint16_t v) { StoreLE16(m_data.data() + Take(2), v); }
  void U32(uint32_t v) { StoreLE32(m_data.data() + Take(4), v); }
  void U64(uint64_t v) { StoreLE64(m_data.data() + Take(8), v); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(std::span<const uint8_t> b) {
    size_t at = Take(b.size());
    if (!b.empty()) std::memcpy(m_data.data() + at, b.data(), b.size());
  }
  void Zeros(size_t n) {
    size_t at = Take(n);
    if (n) std::memset(m_data.data() + at, 0, n);
  }
  void U16String(std::u16string_view s) {
    size_t at = Take(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) StoreLE16(m_data.data() + at + 2 * i, s[i]);
  }

  void U16At(size_t off, uint16_t v) { Check(off, 2); StoreLE16(m_data.data() + off, v); }
  void U32At(size_t off, uint32_t v) { Check(off, 4); StoreLE32(m_data.data() + off, v); }

 private:
  size_t Take(size_t n) {
    if (n > Remaining()) ThrowError(m_errorCode);
    size_t at = m_pos;
    m_pos += n;
    return at;
  }
  void Check(size_t off, size_t n) const {
    if (!InRange(m_data.size(), off, n)) ThrowError(m_errorCode);
  }

  std::span<uint8_t> m_data;
  size_t m_pos = 0;
  uint32_t m_errorCode;
};

// Appends little-endian values to a growing byte vector.
class ByteSink {
 public:
  explicit ByteSink(std::vector<uint8_t>& out) noexcept : m_out(out) {}
  size_t Size() const noexcept { return m_out.size(); }
  void U8(uint8_t v) { m_out.push_back(v); }
  void U16(uint16_t v) { StoreLE16(Grow(2), v); }
  void U32(uint32_t v) { StoreLE32(Grow(4), v); }
  void U64(uint64_t v) { StoreLE64(Grow(8), v); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(std::span<const uint8_t> b) {
    if (!b.empty()) std::memcpy(Grow(b.size()), b.data(), b.size());
  }
  void Zeros(size_t n) { m_out.resize(m_out.size() + n); }
  void U16String(std::u16string_view s) {
    if (s.empty()) return;
    uint8_t* p = Grow(2 * s.size());
    for (size_t i = 0; i < s.size(); ++i) StoreLE16(p + 2 * i, s[i]);
  }
  // Patches a value written earlier.
  void U16At(size_t off, uint16_t v) { Check(off, 2); StoreLE16(m_out.data() + off, v); }
  void U32At(size_t off, uint32_t v) { Check(off, 4); StoreLE32(m_out.data() + off, v); }

 private:
  void Check(size_t off, size_t n) const {
    if (!InRange(m_out.size(), off, n)) ThrowError(err::kInternal);
  }
  // Appends n zero bytes and returns where they start.
  uint8_t* Grow(size_t n) {
    const size_t at = m_out.size();
    m_out.resize(at + n);
    return m_out.data() + at;
  }
  std::vector<uint8_t>& m_out;
};

}  // namespace kw
