/*
 * Exercises a table that gives each distinct UTF-16 text a number, counting from 1 in insertion
 * order, with 0 for empty text and for a failed lookup. A second view, the sorted index, lists
 * zero-based positions in text order, so a position needs 1 added before it goes to At. The flat
 * form stores the texts in number order, each with a terminating NUL, and its byte size is known
 * before copying.
 */
#include "util/unique_string_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kw {
namespace {

using ::testing::ElementsAre;

TEST(UniqueStringTable, NumbersFollowInsertionOrder) {
  UniqueStringTable t;
  EXPECT_EQ(t.FindOrAdd(u"b"), 1u);
  EXPECT_EQ(t.FindOrAdd(u"a"), 2u);
  EXPECT_EQ(t.FindOrAdd(u"b"), 1u);
  EXPECT_EQ(t.Count(), 2u);
  // Ranks are indexed by number, and slot 0 belongs to the empty text. Here "b" is number 1 with
  // rank 2, and "a" is number 2 with rank 1.
  std::vector<uint32_t> ranks;
  t.GetSortedRanks(ranks);
  EXPECT_THAT(ranks, ElementsAre(0u, 2u, 1u));
  EXPECT_EQ(t.At(1), u"b");
  EXPECT_EQ(t.Find(u"a"), 2u);
  EXPECT_EQ(t.Find(u"c"), 0u);
}

TEST(UniqueStringTable, EmptyTextIsNumberZeroAndNeverAdded) {
  UniqueStringTable t;
  t.FindOrAdd(u"x");
  const uint64_t size = t.FlatSize();
  bool isNew = true;
  EXPECT_EQ(t.Add(u"", isNew), 0u);
  EXPECT_FALSE(isNew);
  EXPECT_EQ(t.FlatSize(), size);
  EXPECT_EQ(t.Count(), 1u);
  EXPECT_EQ(t.FindOrAddChars(nullptr, 10), 0u);
  EXPECT_EQ(t.FindOrAddChars(u"abc", 0), 0u);
}

TEST(UniqueStringTable, SortsPrefixesAndUpperCaseFirst) {
  UniqueStringTable t;
  for (const char16_t* s : {u"ab", u"a", u"b", u"B", u"\u00e9", u"abc"}) t.FindOrAdd(s);
  std::vector<std::u16string> sorted;
  for (uint32_t pos : t.SortedIndex()) sorted.push_back(t.At(pos + 1));
  EXPECT_THAT(sorted, ElementsAre(u"B", u"a", u"ab", u"abc", u"b", u"\u00e9"));
}

TEST(UniqueStringTable, RandomInsertionsKeepIndexSortedAndNumbersStable) {
  std::mt19937 rng(7);
  UniqueStringTable t;
  std::vector<std::u16string> inserted;
  for (int i = 0; i < 2000; ++i) {
    // Lengths of 1 to 3 over four letters allow just 84 different texts, so most of the 2000 draws
    // repeat an earlier one.
    std::u16string s(1 + rng() % 3, u'a');
    for (auto& c : s) c = static_cast<char16_t>(u'a' + rng() % 4);
    const uint32_t n = t.FindOrAdd(s);
    auto it = std::find(inserted.begin(), inserted.end(), s);
    if (it == inserted.end()) {
      inserted.push_back(s);
      ASSERT_EQ(n, inserted.size());
    } else {
      ASSERT_EQ(n, static_cast<uint32_t>(it - inserted.begin()) + 1);
    }
  }
  const auto& index = t.SortedIndex();
  ASSERT_EQ(index.size(), t.Count());
  // Strictly less also rules out duplicates in the index.
  for (size_t i = 1; i < index.size(); ++i) EXPECT_LT(t.At(index[i - 1] + 1), t.At(index[i] + 1));
}

TEST(UniqueStringTable, FlatCopyMatchesFlatSize) {
  UniqueStringTable t;
  t.FindOrAdd(u"ab");
  t.FindOrAdd(u"\u20ac");
  // Two letters and a NUL take 6 bytes, one unit and a NUL take 4.
  EXPECT_EQ(t.FlatSize(), 6u + 4u);
  std::vector<uint8_t> out;
  ByteSink sink(out);
  t.CopyFlat(sink);
  EXPECT_THAT(out, ElementsAre('a', 0, 'b', 0, 0, 0, 0xAC, 0x20, 0, 0));
  std::vector<uint8_t> fixed(t.FlatSize());
  ByteWriter w(fixed);
  t.CopyFlat(w);
  EXPECT_EQ(fixed, out);
  std::vector<uint8_t> tooSmall(t.FlatSize() - 1);
  ByteWriter small(tooSmall);
  EXPECT_THROW(t.CopyFlat(small), kw::exception);
}

TEST(UniqueStringTable, ResetWithDotLeavesOnlyTheDot) {
  UniqueStringTable t;
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) t.FindOrAdd(s);
  t.ResetWithDot();
  EXPECT_EQ(t.Count(), 1u);
  EXPECT_EQ(t.At(1), u".");
  EXPECT_EQ(t.FlatSize(), 4u);
  // The dot holds number 1, so a text known before the reset is numbered afresh.
  EXPECT_EQ(t.FindOrAdd(u"a"), 2u);
  t.Clear();
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.FlatSize(), 0u);
}

TEST(UniqueStringTable, CountedCharsStopAtNulOrMaximum) {
  UniqueStringTable t;
  EXPECT_EQ(t.FindOrAddChars(u"name\0tail", 20), 1u);
  EXPECT_EQ(t.At(1), u"name");
  // Cut to four units this is "name" again, while five units give the new text "names".
  EXPECT_EQ(t.FindOrAddChars(u"namespace", 4), 1u);
  EXPECT_EQ(t.FindOrAddChars(u"namespace", 5), 2u);
}

}  // namespace
}  // namespace kw
