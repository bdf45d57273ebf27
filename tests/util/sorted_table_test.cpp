/*
 * Checks the searches over name tables that are sorted at compile time, by exact code unit or with
 * ASCII case folded. Each search returns the index of the match or -1, and a table must be sorted
 * under the same comparison that its search uses. IsSortedOrdinal, IsSortedFolded and
 * IsSortedRecords state that precondition in static_asserts. Variants take a counted key, a
 * separate order array, or records with a name field.
 */
#include "util/sorted_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace kw {
namespace {

constexpr std::array<std::u16string_view, 6> kOnOff{u"0", u"1", u"false", u"off", u"on", u"true"};
constexpr std::array<const char16_t*, 3> kUnits{u"%", u"cm", u"em"};
static_assert(IsSortedOrdinal(kOnOff));
static_assert(IsSortedOrdinal(kUnits));
static_assert(!IsSortedOrdinal(std::array<std::u16string_view, 2>{u"b", u"a"}));
// Equal neighbours are refused too, so a table that passes has no duplicates and a hit has one
// possible index.
static_assert(!IsSortedOrdinal(std::array<std::u16string_view, 2>{u"a", u"a"}));
// "Z" < "a" ordinally, but folded "z" > "a".
static_assert(IsSortedOrdinal(std::array<std::u16string_view, 2>{u"Z", u"a"}));
static_assert(!IsSortedFolded(std::array<std::u16string_view, 2>{u"Z", u"a"}));

TEST(SortedTable, FindsEveryEntryOfTablesOfEachSize) {
  constexpr std::array<std::u16string_view, 9> names{u"a", u"ab", u"b", u"ba", u"c", u"d", u"e", u"f", u"g"};
  // Growing the table one entry at a time covers odd and even sizes, and the first and last entry
  // of each.
  for (size_t count = 1; count <= names.size(); ++count) {
    std::span<const std::u16string_view> t(names.data(), count);
    for (size_t i = 0; i < count; ++i) {
      // Packs both numbers into the trace: 503 is entry 3 of the table with 5 names.
      SCOPED_TRACE(count * 100 + i);
      EXPECT_EQ(FindSortedName(names[i], t), static_cast<int32_t>(i));
    }
    // The three misses fall before the first entry, after the last, and right behind "a".
    EXPECT_EQ(FindSortedName(u"", t), -1);
    EXPECT_EQ(FindSortedName(u"zz", t), -1);
    EXPECT_EQ(FindSortedName(u"aa", t), -1);
  }
}

TEST(SortedTable, OrdinalSearchIsExact) {
  EXPECT_EQ(FindSortedName(u"on", kOnOff), 4);
  EXPECT_EQ(FindSortedName(u"On", kOnOff), -1);
  EXPECT_EQ(FindSortedName(u"o", kOnOff), -1);    // prefix of entries
  EXPECT_EQ(FindSortedName(u"onn", kOnOff), -1);  // entry is a prefix of the key
  EXPECT_EQ(FindSortedName(u"c", kUnits), -1);
}

TEST(SortedTable, EmptyTableFindsNothing) {
  std::span<const std::u16string_view> empty;
  EXPECT_EQ(FindSortedName(u"a", empty), -1);
  EXPECT_EQ(FindSortedNameNoCase(u"a", empty), -1);
}

TEST(SortedTable, CountedKeyUsesOnlyItsLength) {
  const char16_t text[] = u"cmxyz";
  // The key is the first two characters, "cm". The text runs on, so a search that looked for a
  // terminator would miss.
  EXPECT_EQ(FindSortedNameN(text, 2, kUnits), 1);
  EXPECT_EQ(FindSortedNameN(text, 1, kUnits), -1);
  EXPECT_EQ(FindSortedNameN(text, 3, kUnits), -1);
  EXPECT_EQ(FindSortedNameN(nullptr, 0, kUnits), -1);
}

TEST(SortedTable, FoldedSearchIgnoresAsciiCase) {
  constexpr std::array<std::u16string_view, 4> folded{u"Alpha", u"beta", u"GAMMA", u"z_"};
  static_assert(IsSortedFolded(folded));
  EXPECT_EQ(FindSortedNameNoCase(u"ON", kOnOff), 4);
  EXPECT_EQ(FindSortedNameNoCase(u"gamma", folded), 2);
  EXPECT_EQ(FindSortedNameNoCase(u"ALPHA", folded), 0);
  // Setting bit 0x20 on every character would turn "_" into U+007F and make the next key match.
  EXPECT_EQ(FindSortedNameNoCase(u"Z_", folded), 3);
  // Only A-Z fold: "_" (0x5F) lies between the cases and is not touched.
  EXPECT_EQ(FindSortedNameNoCase(u"z\u007f", folded), -1);
}

TEST(SortedTable, IndexedSearchReturnsTheNameIndex) {
  constexpr std::array<std::u16string_view, 4> names{u"pt", u"cm", u"in", u"Mm"};
  // order lists positions in names by sorted name, and the result is the position in names: "pt"
  // sorts last but returns 0.
  constexpr std::array<uint32_t, 4> order{3, 1, 2, 0};  // "Mm" "cm" "in" "pt"
  EXPECT_EQ(FindSortedNameIndexed(u"pt", names, order), 0);
  EXPECT_EQ(FindSortedNameIndexed(u"Mm", names, order), 3);
  EXPECT_EQ(FindSortedNameIndexed(u"mm", names, order), -1);
  // Folding moves "Mm" from first to third place, so the folded search needs its own order array.
  constexpr std::array<uint32_t, 4> foldedOrder{1, 2, 3, 0};  // cm in Mm pt
  EXPECT_EQ(FindSortedNameNoCaseIndexed(u"MM", names, foldedOrder), 3);
  EXPECT_EQ(FindSortedNameNoCaseIndexed(u"In", names, foldedOrder), 2);
}

// A record with a payload beside its key; the search compares the name and leaves unit alone.
struct Entity {
  std::u16string_view name;
  char16_t unit;
};

TEST(SortedTable, RecordSearchComparesTheNameField) {
  constexpr std::array<Entity, 3> entities{{{u"amp", u'&'}, {u"gt", u'>'}, {u"lt", u'<'}}};
  static_assert(IsSortedRecords(entities));
  EXPECT_EQ(FindSortedRecord(u"gt", entities), 1);
  EXPECT_EQ(FindSortedRecord(u"GT", entities), -1);
  const char16_t text[] = u"ltx";
  EXPECT_EQ(FindSortedRecordN(text, 2, entities), 2);
}

TEST(SortedTable, PictureContentTypeAliases) {
  // Several ids can share one target, as 41 and 59 do with 56. The targets 47 and 56 map to
  // themselves, so a second pass changes nothing for them, and -1 passes through.
  const std::pair<int32_t, int32_t> cases[] = {{40, 47}, {41, 56}, {59, 56}, {44, 46}, {50, 51},
                                               {55, 60}, {47, 47}, {56, 56}, {0, 0},   {-1, -1}};
  for (auto [in, out] : cases) EXPECT_EQ(NormalizeContentTypeId(in), out) << in;
}

}  // namespace
}  // namespace kw
