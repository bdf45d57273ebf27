// Interned fixed-size host records (paragraph formats of 94 bytes, character formats of
// 130, cell formats of 80): find-or-add gives the 1-based number of the first equal record,
// through a hash index kept beside the records so that a story with many runs does not
// compare every record for every run.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw {

template <size_t N>
class FormatTable {
 public:
  using Record = std::array<uint8_t, N>;

  // Number of the first equal record; when there is none: 0 with findOnly, else the record
  // is appended and its number returned.
  uint32_t FindOrAdd(const Record& record, bool findOnly = false) {
    // Neighbouring runs and paragraphs mostly repeat the format just interned.
    if (m_last != 0 && m_last <= m_records.size() &&
        std::memcmp(m_records[m_last - 1].data(), record.data(), N) == 0)
      return m_last;
    const uint64_t h = Hash(record);
    auto [lo, hi] = m_index.equal_range(h);
    uint32_t best = 0;
    for (auto it = lo; it != hi; ++it) {
      const uint32_t n = it->second;
      if (std::memcmp(m_records[n - 1].data(), record.data(), N) == 0 && (best == 0 || n < best)) best = n;
    }
    if (best != 0 || findOnly) {
      if (best != 0) m_last = best;
      return best;
    }
    m_records.push_back(record);
    const uint32_t n = static_cast<uint32_t>(m_records.size());
    m_index.emplace(h, n);
    m_last = n;
    return n;
  }

  size_t Size() const noexcept { return m_records.size(); }
  bool Empty() const noexcept { return m_records.empty(); }
  const Record& At(uint32_t number) const { return m_records.at(number - 1); }
  const std::vector<Record>& Records() const noexcept { return m_records; }
  void Reserve(size_t n) { m_records.reserve(n); }
  void Clear() noexcept {
    m_records.clear();
    m_index.clear();
    m_last = 0;
  }
  // Keeps the records whose 1-based number has keep[number] set, in order (keep has
  // Size() + 1 entries); the index is rebuilt.
  template <class Keep>
  void Retain(const Keep& keep) {
    size_t out = 0;
    for (size_t i = 0; i < m_records.size(); ++i)
      if (keep[i + 1]) m_records[out++] = m_records[i];
    m_records.resize(out);
    Rebuild();
  }
  // Appends without interning (copies of formats that a piece of a story takes along).
  uint32_t Append(const Record& record) {
    m_records.push_back(record);
    const uint32_t n = static_cast<uint32_t>(m_records.size());
    m_index.emplace(Hash(record), n);
    return n;
  }

 private:
  static uint64_t Hash(const Record& r) noexcept {
    // Eight bytes at a time, multiplied and folded.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ N;
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
      uint64_t w;
      std::memcpy(&w, r.data() + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    for (; i < N; ++i) h = (h ^ r[i]) * 0x100000001B3ull;
    return h;
  }
  void Rebuild() {
    m_last = 0;
    m_index.clear();
    for (size_t i = 0; i < m_records.size(); ++i) m_index.emplace(Hash(m_records[i]), static_cast<uint32_t>(i + 1));
  }

  std::vector<Record> m_records;
  std::unordered_multimap<uint64_t, uint32_t> m_index;
  uint32_t m_last = 0;  // number of the record found or added last
};

using ParagraphFormatTable = FormatTable<94>;
using CharacterFormatTable = FormatTable<130>;
using CellFormatTable = FormatTable<80>;

}  // namespace kw
