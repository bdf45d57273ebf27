// Binary search over the program's constant vocabularies: sorted tables of UTF-16 names,
// of records whose first field is a name, and of names listed through a sorted permutation.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <span>
#include <string_view>

namespace kw {

// Unit-by-unit comparison as unsigned numbers; a prefix sorts before the longer name.
constexpr int CompareNamesOrdinal(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The same with A-Z folded to a-z on both sides.
constexpr int CompareNamesFolded(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace detail {

constexpr std::u16string_view AsName(std::u16string_view s) noexcept { return s; }
constexpr std::u16string_view AsName(const char16_t* s) noexcept {
  return s ? std::u16string_view(s) : std::u16string_view();
}

template <class R>
concept NamedRecord = requires(const R& r) { detail::AsName(r.name); };

// lo = -1, hi = count; the probe at mid comes before the loop test, so a table is
// probed at least once. `entryAt(i)` yields the name of sorted position i.
template <class EntryAt, class Compare>
constexpr int32_t SortedSearch(std::u16string_view key, int32_t count, EntryAt entryAt,
                               Compare compare) noexcept {
  if (count <= 0) return -1;  // nothing to probe
  int32_t lo = -1, hi = count;
  do {
    const int32_t mid = (lo + hi) / 2;
    const int c = compare(key, entryAt(mid));
    if (c == 0) return mid;
    if (c > 0) lo = mid;
    else hi = mid;
  } while (hi - lo > 1);
  return -1;
}

}  // namespace detail

// Name tables: any random-access range of std::u16string_view or const char16_t*.
template <std::ranges::random_access_range Table>
constexpr int32_t FindSortedName(std::u16string_view key, const Table& table) noexcept {
  return detail::SortedSearch(
      key, static_cast<int32_t>(std::ranges::size(table)),
      [&](int32_t i) { return detail::AsName(std::ranges::begin(table)[i]); },
      CompareNamesOrdinal);
}

// Key given as pointer and length (a text being parsed); the key's end counts as a NUL.
template <std::ranges::random_access_range Table>
constexpr int32_t FindSortedNameN(const char16_t* text, size_t length, const Table& table) noexcept {
  return FindSortedName(std::u16string_view(text, text ? length : 0), table);
}

// The names are not sorted themselves; `order` lists their positions in sorted order.
// Returns the index into `names`, not the position in `order`.
template <std::ranges::random_access_range Table>
constexpr int32_t FindSortedNameIndexed(std::u16string_view key, const Table& names,
                                        std::span<const uint32_t> order) noexcept {
  const int32_t pos = detail::SortedSearch(
      key, static_cast<int32_t>(order.size()),
      [&](int32_t i) { return detail::AsName(std::ranges::begin(names)[order[static_cast<size_t>(i)]]); },
      CompareNamesOrdinal);
  return pos < 0 ? -1 : static_cast<int32_t>(order[static_cast<size_t>(pos)]);
}

// Record tables: records with a `name` member (std::u16string_view or const char16_t*),
// sorted by it; the other fields are the caller's.
template <std::ranges::random_access_range Table>
  requires detail::NamedRecord<std::ranges::range_value_t<Table>>
constexpr int32_t FindSortedRecord(std::u16string_view key, const Table& records) noexcept {
  return detail::SortedSearch(
      key, static_cast<int32_t>(std::ranges::size(records)),
      [&](int32_t i) { return detail::AsName(std::ranges::begin(records)[i].name); },
      CompareNamesOrdinal);
}

template <std::ranges::random_access_range Table>
  requires detail::NamedRecord<std::ranges::range_value_t<Table>>
constexpr int32_t FindSortedRecordN(const char16_t* text, size_t length, const Table& records) noexcept {
  return FindSortedRecord(std::u16string_view(text, text ? length : 0), records);
}

// Folded variants: the table must be sorted in the folded order.
template <std::ranges::random_access_range Table>
constexpr int32_t FindSortedNameNoCase(std::u16string_view key, const Table& table) noexcept {
  return detail::SortedSearch(
      key, static_cast<int32_t>(std::ranges::size(table)),
      [&](int32_t i) { return detail::AsName(std::ranges::begin(table)[i]); },
      CompareNamesFolded);
}

template <std::ranges::random_access_range Table>
constexpr int32_t FindSortedNameNoCaseIndexed(std::u16string_view key, const Table& names,
                                              std::span<const uint32_t> order) noexcept {
  const int32_t pos = detail::SortedSearch(
      key, static_cast<int32_t>(order.size()),
      [&](int32_t i) { return detail::AsName(std::ranges::begin(names)[order[static_cast<size_t>(i)]]); },
      CompareNamesFolded);
  return pos < 0 ? -1 : static_cast<int32_t>(order[static_cast<size_t>(pos)]);
}

// For static_assert on constant tables: strictly increasing (so also free of duplicates).
template <std::ranges::random_access_range Table>
constexpr bool IsSortedOrdinal(const Table& table) noexcept {
  const auto n = std::ranges::size(table);
  auto it = std::ranges::begin(table);
  for (size_t i = 1; i < n; ++i) {
    if (CompareNamesOrdinal(detail::AsName(it[i - 1]), detail::AsName(it[i])) >= 0) return false;
  }
  return true;
}

template <std::ranges::random_access_range Table>
constexpr bool IsSortedFolded(const Table& table) noexcept {
  const auto n = std::ranges::size(table);
  auto it = std::ranges::begin(table);
  for (size_t i = 1; i < n; ++i) {
    if (CompareNamesFolded(detail::AsName(it[i - 1]), detail::AsName(it[i])) >= 0) return false;
  }
  return true;
}

template <std::ranges::random_access_range Table>
  requires detail::NamedRecord<std::ranges::range_value_t<Table>>
constexpr bool IsSortedRecords(const Table& records) noexcept {
  const auto n = std::ranges::size(records);
  auto it = std::ranges::begin(records);
  for (size_t i = 1; i < n; ++i) {
    if (CompareNamesOrdinal(detail::AsName(it[i - 1].name), detail::AsName(it[i].name)) >= 0) return false;
  }
  return true;
}

// Maps a content-type index that is an alias of a picture type ("image/bmp",
// "image/wmf", ...) onto the index of its preferred name; other indexes pass unchanged.
int32_t NormalizeContentTypeId(int32_t id) noexcept;

}  // namespace kw
