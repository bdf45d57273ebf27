// Find-or-add of fixed-size host records compared byte for byte: table cell formats (80
// bytes), paragraph formats (94) and character formats with their font (130). A record's
// number is its 1-based position. Records are zero-filled before their fields are set so
// that padding compares equal.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kw {

template <size_t N>
using HostRecord = std::array<uint8_t, N>;

using CellFormatRecord = HostRecord<80>;
using ParagraphFormatRecord = HostRecord<94>;
using CharacterFormatRecord = HostRecord<130>;

// The number of the first equal record; when none: 0 with findOnly, else the record is
// appended and the new count returned.
template <size_t N>
uint32_t FindOrAddRecord(std::vector<HostRecord<N>>& records, const HostRecord<N>& record, bool findOnly) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (std::memcmp(records[i].data(), record.data(), N) == 0) return static_cast<uint32_t>(i + 1);
  }
  if (findOnly) return 0;
  records.push_back(record);
  return static_cast<uint32_t>(records.size());
}

inline uint32_t FindOrAddRecord80(std::vector<CellFormatRecord>& records, const CellFormatRecord& record,
                                  bool findOnly) {
  return FindOrAddRecord(records, record, findOnly);
}
inline uint32_t FindOrAddRecord94(std::vector<ParagraphFormatRecord>& records,
                                  const ParagraphFormatRecord& record, bool findOnly) {
  return FindOrAddRecord(records, record, findOnly);
}
inline uint32_t FindOrAddRecord130(std::vector<CharacterFormatRecord>& records,
                                   const CharacterFormatRecord& record, bool findOnly) {
  return FindOrAddRecord(records, record, findOnly);
}

}  // namespace kw
