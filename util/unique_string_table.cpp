/*
 * Keeps strings in insertion order in m_strings and, beside them, m_index, which lists their
 * positions in ordinal order. Lookups run a binary search through m_index and return the position
 * plus one, which leaves 0 for "none". Adding appends the string and inserts its position into
 * m_index, so numbers already handed out stay valid until Clear.
 */
#include "util/unique_string_table.h"

#include "frame/error.h"
#include "util/sorted_table.h"
#include "util/text_helpers.h"

namespace kw {

uint32_t UniqueStringTable::FindOrAdd(std::u16string_view text) {
  bool isNew = false;
  return Add(text, isNew);
}

uint32_t UniqueStringTable::Find(std::u16string_view text) const noexcept {
  if (text.empty() || m_index.empty()) return 0;
  const int32_t pos = FindSortedNameIndexed(text, m_strings, m_index);
  return pos < 0 ? 0 : static_cast<uint32_t>(pos) + 1;
}

uint32_t UniqueStringTable::Add(std::u16string_view text, bool& isNew) {
  isNew = false;
  if (text.empty()) return 0;
  const auto count = static_cast<int64_t>(m_strings.size());
  if (count >= 0xFFFFFFFE) ThrowError(err::kOutOfMemory);
  int64_t lo = -1, hi = count;
  int64_t lastProbe = -1;
  bool greaterThanLast = false;
  while (hi - lo >= 2) {
    const int64_t mid = (lo + hi) / 2;
    const uint32_t pos = m_index[static_cast<size_t>(mid)];
    const int c = CompareNamesOrdinal(text, m_strings[pos]);
    if (c == 0) return pos + 1;
    lastProbe = mid;
    greaterThanLast = c > 0;
    if (c < 0) hi = mid;
    else lo = mid;
  }
  // The new slot is the last probed one or the one after it. With "a" and "c" stored, "b" probes
  // slot 0 (greater), then slot 1 (smaller), and goes in at 1.
  const size_t insertAt = lastProbe < 0 ? 0 : static_cast<size_t>(lastProbe) + (greaterThanLast ? 1 : 0);
  m_strings.emplace_back(text);
  m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(insertAt), static_cast<uint32_t>(count));
  // Must stay in step with CopyFlat, which writes two bytes per unit and a two-byte NUL: "ab" adds
  // 6.
  m_flatSize += 2 * static_cast<uint64_t>(text.size()) + 2;
  isNew = true;
  return static_cast<uint32_t>(count) + 1;
}

uint32_t UniqueStringTable::FindOrAddChars(const char16_t* text, uint32_t maxLength) {
  const uint32_t n = SafeWcsNLen(text, maxLength);
  if (n == 0 || n == 0xFFFFFFFFu) return 0;
  return FindOrAdd(std::u16string_view(text, n));
}

void UniqueStringTable::GetSortedRanks(std::vector<uint32_t>& ranks) const {
  // Inverts m_index: after adding "b" and then "a" the index is {1, 0} and ranks becomes {0, 2,
  // 1}.
  ranks.assign(m_strings.size() + 1, 0);
  for (size_t rank = 0; rank < m_index.size(); ++rank) {
    ranks[m_index[rank] + 1] = static_cast<uint32_t>(rank) + 1;
  }
}

void UniqueStringTable::Clear() noexcept {
  m_strings.clear();
  m_index.clear();
  m_flatSize = 0;
}

void UniqueStringTable::ResetWithDot() {
  Clear();
  FindOrAdd(u".");
}

void UniqueStringTable::CopyFlat(ByteWriter& out) const {
  for (const auto& s : m_strings) {
    out.U16String(s);
    out.U16(0);
  }
}

void UniqueStringTable::CopyFlat(ByteSink& out) const {
  for (const auto& s : m_strings) {
    out.U16String(s);
    out.U16(0);
  }
}

}  // namespace kw
