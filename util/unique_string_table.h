// Sorted table of unique UTF-16 names kept in insertion order: a name's 1-based position
// is its number in the host document (bookmarks, fonts, styles, lists, authors, objects).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "frame/byte_cursor.h"

namespace kw {

class UniqueStringTable {
 public:
  // 0 for an empty text (never added); else the number of the equal string, appended when absent.
  uint32_t FindOrAdd(std::u16string_view text);
  // FindOrAdd, reporting whether the table grew.
  uint32_t Add(std::u16string_view text, bool& isNew);
  // The text's length is SafeWcsNLen(text, maxLength); empty, null or unreadable gives 0.
  uint32_t FindOrAddChars(const char16_t* text, uint32_t maxLength);
  // Number of an equal string, 0 when absent (nothing is added).
  uint32_t Find(std::u16string_view text) const noexcept;

  // ranks gets Count() + 1 entries: 0, then the 1-based sorted rank of each number.
  void GetSortedRanks(std::vector<uint32_t>& ranks) const;
  void Clear() noexcept;
  // Leaves "." as number 1 (for name lists whose first entry the host expects to be ".").
  void ResetWithDot();

  // Every string in insertion order, each followed by a NUL unit, little-endian;
  // FlatSize() bytes.
  void CopyFlat(ByteWriter& out) const;
  void CopyFlat(ByteSink& out) const;

  uint32_t Count() const noexcept { return static_cast<uint32_t>(m_strings.size()); }
  bool Empty() const noexcept { return m_strings.empty(); }
  uint64_t FlatSize() const noexcept { return m_flatSize; }
  // String of a 1-based number (1..Count()). Strings never move once added.
  const std::u16string& At(uint32_t number) const { return m_strings.at(number - 1); }
  // 0-based positions of the strings in sorted order.
  const std::vector<uint32_t>& SortedIndex() const noexcept { return m_index; }

 private:
  std::deque<std::u16string> m_strings;  // a deque keeps added strings in place
  std::vector<uint32_t> m_index;
  uint64_t m_flatSize = 0;
};

}  // namespace kw
