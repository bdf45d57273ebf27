/*
 * Checks how repeated names are made unique with a numbered prefix, how that prefix is recognised
 * and removed, and how names and format records are interned. The names live in a
 * UniqueStringTable whose indexes start at 1, which leaves 0 free to mean no entry. Making a name
 * unique also advances a counter owned by the caller, so the expected texts depend on the order of
 * calls within a test. Stripping works on a string or, through the table, on an index.
 */
#include "util/name_decoration.h"

#include <gtest/gtest.h>

#include "util/record_interning.h"

namespace kw {
namespace {

TEST(BookmarkNames, SecondUseOfANameIsDecoratedWhenUniqueIsRequired) {
  UniqueStringTable t;
  uint32_t counter = 0;
  // A free name is stored as it is and leaves the counter at 0.
  EXPECT_EQ(MakeUniqueBookmarkName(u"Intro", t, counter, true), 1u);
  const uint32_t second = MakeUniqueBookmarkName(u"Intro", t, counter, true);
  EXPECT_EQ(t.At(second), u"qxbm_1_Intro");
  EXPECT_EQ(counter, 1u);
  // Without the uniqueness demand, a repeat returns the existing entry and uses no number.
  EXPECT_EQ(MakeUniqueBookmarkName(u"Intro", t, counter, false), 1u);
  // The counter keeps going until a free name is found.
  t.FindOrAdd(u"qxbm_2_Intro");
  // The counter stands at 1, so 2 is tried first. That name was just planted in the table, and the
  // search moves on to 3.
  EXPECT_EQ(t.At(MakeUniqueBookmarkName(u"Intro", t, counter, true)), u"qxbm_3_Intro");
}

TEST(BookmarkNames, EmptyAndDecoratedNamesAlwaysGetADecoration) {
  UniqueStringTable t;
  uint32_t counter = 0;
  EXPECT_EQ(t.At(MakeUniqueBookmarkName(u"", t, counter, false)), u"qxbm_1_");
  // A name that already looks decorated gets a second prefix even though uniqueness is not
  // demanded. Stripping one layer later then gives back the original, not "x".
  EXPECT_EQ(t.At(MakeUniqueBookmarkName(u"qxbm_7_x", t, counter, false)), u"qxbm_2_qxbm_7_x");
  // No digit before the "_": not a decoration, so the name is kept.
  EXPECT_EQ(t.At(MakeUniqueBookmarkName(u"qxbm__x", t, counter, true)), u"qxbm__x");
  // Two decorations were made; the name kept as it was used no number.
  EXPECT_EQ(counter, 2u);
}

TEST(BookmarkNames, StripRemovesExactlyOneDecoration) {
  // A decoration needs the exact lower-case prefix, at least one digit and a closing "_". When
  // nothing is stripped the string must stay unchanged. "qxbm_1_" counts as decorated and leaves
  // an empty name.
  struct Case {
    std::u16string_view in, out;
    bool stripped;
  } cases[] = {
      {u"qxbm_12_name", u"name", true},   {u"qxbm_1_qxbm_2_x", u"qxbm_2_x", true},
      {u"qxbm_1_", u"", true},            {u"qxbm__name", u"qxbm__name", false},
      {u"qxbm_12name", u"qxbm_12name", false}, {u"qxbm_12", u"qxbm_12", false},
      {u"QXBM_1_x", u"QXBM_1_x", false},  {u"qxbm", u"qxbm", false},
  };
  for (const auto& c : cases) {
    std::u16string s(c.in);
    EXPECT_EQ(StripBookmarkPrefix(s), c.stripped) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(s, c.out);
  }
}

TEST(ObjectIds, NewNamesAreKeptAndRepeatsDecorated) {
  UniqueStringTable t;
  // One counter serves all names, so the numbers run on across different names: 1 for the repeat,
  // 2 for the empty name, then 3 and 4 for names that already carry a marker or prefix.
  uint32_t counter = 0;
  EXPECT_EQ(t.At(MakeUniqueObjectId(u"Shape1", t, counter)), u"Shape1");
  EXPECT_EQ(t.At(MakeUniqueObjectId(u"Shape1", t, counter)), u"_qx_id_1_Shape1");
  EXPECT_EQ(t.At(MakeUniqueObjectId(u"", t, counter)), u"_qx_id_2_");
  EXPECT_EQ(t.At(MakeUniqueObjectId(u"_qx_ignoreX", t, counter)), u"_qx_id_3__qx_ignoreX");
  EXPECT_EQ(t.At(MakeUniqueObjectId(u"_qx_id_9_y", t, counter)), u"_qx_id_4__qx_id_9_y");
}

TEST(ObjectIds, PrefixRecognition) {
  // The prefix length covers the closing "_": "_qx_id_" is 7 characters, so one digit gives 9 and
  // three give 11. Without a digit or the closing "_" it is 0.
  struct Case {
    std::u16string_view name;
    uint32_t prefix;
    bool ignore;
  } cases[] = {
      {u"_qx_id_1_a", 9, false}, {u"_qx_id_123_", 11, false}, {u"_qx_id__a", 0, false},
      {u"_qx_id_1", 0, false},   {u"_qx_id", 0, false},       {u"_qx_ignore", 0, true},
      {u"_qx_ignoreShape", 0, true}, {u"_qx_ignor", 0, false}, {u"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(GetObjectIdPrefixLength(c.name), c.prefix);
    EXPECT_EQ(IsIgnoreMarker(c.name), c.ignore);
    EXPECT_EQ(IsDecoratedObjectName(c.name), c.ignore || c.prefix != 0);
  }
  std::u16string s = u"Pic";
  SetIgnoreMarker(s);
  EXPECT_EQ(s, u"_qx_ignorePic");
  s = u"_qx_id_5_Pic";
  EXPECT_TRUE(StripObjectIdPrefix(s));
  EXPECT_EQ(s, u"Pic");
  // The name is bare by now, so there is nothing left to strip.
  EXPECT_FALSE(StripObjectIdPrefix(s));
}

TEST(ObjectIds, StripObjectIdNameRenumbersThroughTheTable) {
  UniqueStringTable names;
  names.FindOrAdd(u"Pic");
  const uint32_t decorated = names.FindOrAdd(u"_qx_id_2_Pic");
  const uint32_t bare = names.FindOrAdd(u"_qx_id_3_");
  uint32_t n = decorated;
  // The stripped text is looked up in the same table, so the index moves to the existing "Pic". A
  // name that is empty after stripping becomes index 0.
  EXPECT_TRUE(StripObjectIdName(names, n));
  EXPECT_EQ(n, 1u);
  n = bare;
  EXPECT_TRUE(StripObjectIdName(names, n));
  EXPECT_EQ(n, 0u);
  // No name, an undecorated name and an index past the end: each fails and keeps the index.
  for (uint32_t bad : {0u, 1u, 99u}) {
    n = bad;
    EXPECT_FALSE(StripObjectIdName(names, n));
    EXPECT_EQ(n, bad);
  }
}

TEST(HostNames, InternByIndexSkipsUnknownAndOutOfRange) {
  // Positions in this list count from 1, so 0 and 5 are out of range. The placeholder "unknown" is
  // skipped in any ASCII case.
  const std::u16string list[] = {u"Ann", u"unknown", u"Bob", u"UnKnOwN"};
  UniqueStringTable t;
  EXPECT_EQ(InternHostNameByIndex(t, list, 0), 0u);
  EXPECT_EQ(InternHostNameByIndex(t, list, 5), 0u);
  EXPECT_EQ(InternHostNameByIndex(t, list, 2), 0u);
  EXPECT_EQ(InternHostNameByIndex(t, list, 4), 0u);
  // The result is the table's index, not the list position: "Bob" is interned first and gets 1.
  EXPECT_EQ(InternHostNameByIndex(t, list, 3), 1u);
  EXPECT_EQ(InternHostNameByIndex(t, list, 1), 2u);
  EXPECT_EQ(InternHostNameByIndex(t, list, 3), 1u);
  const std::u16string_view views[] = {u"Cy"};
  EXPECT_EQ(InternHostNameByIndex(t, views, 1), 3u);
  EXPECT_EQ(t.Count(), 3u);
}

TEST(RecordInterning, FindsByteEqualRecordsAndAppendsOthers) {
  std::vector<ParagraphFormatRecord> records;
  ParagraphFormatRecord a{}, b{};
  // A difference in byte 93 alone must make a new record, so the comparison has to reach that far.
  b[93] = 1;
  // With the last argument true the call is a pure lookup: a miss gives 0 and appends nothing.
  EXPECT_EQ(FindOrAddRecord94(records, a, true), 0u);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(FindOrAddRecord94(records, a, false), 1u);
  EXPECT_EQ(FindOrAddRecord94(records, b, false), 2u);
  EXPECT_EQ(FindOrAddRecord94(records, a, false), 1u);
  EXPECT_EQ(FindOrAddRecord94(records, b, true), 2u);
  std::vector<CellFormatRecord> cells;
  EXPECT_EQ(FindOrAddRecord80(cells, CellFormatRecord{}, false), 1u);
  std::vector<CharacterFormatRecord> chars;
  CharacterFormatRecord c{};
  c[0] = 9;
  EXPECT_EQ(FindOrAddRecord130(chars, c, false), 1u);
  EXPECT_EQ(FindOrAddRecord130(chars, CharacterFormatRecord{}, true), 0u);
}

}  // namespace
}  // namespace kw
