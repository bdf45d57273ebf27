// Little-endian access to the packed binary formats that platform/ reads and writes
// (compound files, presentation streams, metafiles). The frame's cursors lie above this
// layer, so platform/ has its own: every read is bounds-checked and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kw::platform {

inline uint16_t GetLE16(const uint8_t* p) noexcept { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p) noexcept {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t GetLE64(const uint8_t* p) noexcept {
  return static_cast<uint64_t>(GetLE32(p)) | (static_cast<uint64_t>(GetLE32(p + 4)) << 32);
}
inline void PutLE16(uint8_t* p, uint16_t v) noexcept {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLE64(uint8_t* p, uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when [offset, offset + length) lies inside `size` bytes, without overflow.
constexpr bool FitsIn(uint64_t size, uint64_t offset, uint64_t length) noexcept {
  return offset <= size && length <= size - offset;
}

// A fixed record read by offset. A field that lies (even partly) outside the view reads
// as 0: records whose own size field is shorter than the full layout get zeros for the
// fields they leave out.
class LeView {
 public:
  LeView() noexcept = default;
  explicit LeView(std::span<const uint8_t> data) noexcept : m_data(data) {}

  size_t Size() const noexcept { return m_data.size(); }
  bool Has(size_t offset, size_t length) const noexcept { return FitsIn(m_data.size(), offset, length); }
  uint8_t U8(size_t offset) const noexcept { return Has(offset, 1) ? m_data[offset] : 0; }
  uint16_t U16(size_t offset) const noexcept { return Has(offset, 2) ? GetLE16(m_data.data() + offset) : 0; }
  uint32_t U32(size_t offset) const noexcept { return Has(offset, 4) ? GetLE32(m_data.data() + offset) : 0; }
  uint64_t U64(size_t offset) const noexcept { return Has(offset, 8) ? GetLE64(m_data.data() + offset) : 0; }
  int16_t I16(size_t offset) const noexcept { return static_cast<int16_t>(U16(offset)); }
  int32_t I32(size_t offset) const noexcept { return static_cast<int32_t>(U32(offset)); }
  std::span<const uint8_t> Bytes() const noexcept { return m_data; }
  // The bytes [offset, offset + length), empty when they do not all lie inside.
  std::span<const uint8_t> Sub(size_t offset, size_t length) const noexcept {
    return Has(offset, length) ? m_data.subspan(offset, length) : std::span<const uint8_t>();
  }

 private:
  std::span<const uint8_t> m_data;
};

// A sequential reader. A read past the end sets a sticky failure, returns 0 (or an empty
// span) and leaves the position where it was; check Ok() once after a group of reads.
class LeCursor {
 public:
  explicit LeCursor(std::span<const uint8_t> data) noexcept : m_data(data) {}

  bool Ok() const noexcept { return m_ok; }
  size_t Position() const noexcept { return m_pos; }
  size_t Remaining() const noexcept { return m_data.size() - m_pos; }

  uint16_t U16() noexcept { return Take(2) ? GetLE16(m_data.data() + m_pos - 2) : 0; }
  uint32_t U32() noexcept { return Take(4) ? GetLE32(m_data.data() + m_pos - 4) : 0; }
  std::span<const uint8_t> Bytes(uint64_t length) noexcept {
    if (!Take(length)) return {};
    return m_data.subspan(m_pos - static_cast<size_t>(length), static_cast<size_t>(length));
  }
  void Skip(uint64_t length) noexcept { Take(length); }

 private:
  bool Take(uint64_t length) noexcept {
    if (!m_ok || length > m_data.size() - m_pos) {
      m_ok = false;
      return false;
    }
    m_pos += static_cast<size_t>(length);
    return true;
  }

  std::span<const uint8_t> m_data;
  size_t m_pos = 0;
  bool m_ok = true;
};

// Appends little-endian fields to a byte vector (which may throw std::bad_alloc).
class LeWriter {
 public:
  explicit LeWriter(std::vector<uint8_t>& out) noexcept : m_out(out) {}

  size_t Position() const noexcept { return m_out.size(); }
  void U16(uint16_t v) {
    const size_t at = Grow(2);
    PutLE16(m_out.data() + at, v);
  }
  void U32(uint32_t v) {
    const size_t at = Grow(4);
    PutLE32(m_out.data() + at, v);
  }
  void Bytes(std::span<const uint8_t> bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
  void Zeros(size_t count) { m_out.resize(m_out.size() + count); }
  void PatchU16(size_t offset, uint16_t v) noexcept { PutLE16(m_out.data() + offset, v); }
  void PatchU32(size_t offset, uint32_t v) noexcept { PutLE32(m_out.data() + offset, v); }

 private:
  size_t Grow(size_t n) {
    const size_t at = m_out.size();
    m_out.resize(at + n);
    return at;
  }
  std::vector<uint8_t>& m_out;
};

}  // namespace kw::platform
