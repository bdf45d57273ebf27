// The builder's bookmark ranges: the order they take and the ones refused, checked
// against the plain walk over the list that the order is defined by.
#include <gtest/gtest.h>

#include <random>

#include "import/paragraph_builder.h"

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

kw::HostBookmark Range(uint32_t first, uint32_t last) {
  kw::HostBookmark b;
  b.SetFirst(first);
  b.SetLast(last);
  return b;
}

std::vector<Pair> Order(kw::ParagraphBuilder& b) {
  std::vector<Pair> out;
  for (const auto& r : b.Bookmarks()) out.emplace_back(r.First(), r.Last());
  return out;
}

// The walk over the list: refused before an existing start, as a duplicate and on a
// partial overlap; placed before the first range it encloses with the same start, else
// behind the ranges that contain it and theirs, else at the end.
bool ReferenceInsert(std::vector<Pair>& list, Pair range) {
  const auto [s, e] = range;
  if (list.empty()) {
    list.push_back(range);
    return true;
  }
  size_t insertion = SIZE_MAX, enclosed = SIZE_MAX;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto [a, b] = list[i];
    if (s < a) return false;
    if (s == a && e == b) return false;
    if (s == a && e > b) {
      if (enclosed == SIZE_MAX) enclosed = i;
    } else if ((s == a && e < b) || (s > a && e <= b)) {
      size_t k = i + 1;
      while (k < list.size() && list[k].first >= a && list[k].second <= b) ++k;
      insertion = k;
    } else if (s > a && e > b && s < b) {
      return false;
    }
  }
  const size_t at = enclosed != SIZE_MAX ? enclosed : insertion != SIZE_MAX ? insertion : list.size();
  list.insert(list.begin() + static_cast<ptrdiff_t>(at), range);
  return true;
}

TEST(BookmarkRanges, OrderAndRefusals) {
  kw::ParagraphBuilder b;
  EXPECT_TRUE(b.InsertBookmarkRange(Range(1, 10)));
  EXPECT_TRUE(b.InsertBookmarkRange(Range(3, 5)));
  EXPECT_TRUE(b.InsertBookmarkRange(Range(3, 8)));
  EXPECT_EQ(Order(b), (std::vector<Pair>{{1, 10}, {3, 8}, {3, 5}}));
  EXPECT_FALSE(b.InsertBookmarkRange(Range(4, 12)));  // overlaps 1..10 in part
  EXPECT_FALSE(b.InsertBookmarkRange(Range(2, 4)));   // starts before 3..8
  EXPECT_FALSE(b.InsertBookmarkRange(Range(3, 8)));   // the same again
  EXPECT_TRUE(b.InsertBookmarkRange(Range(10, 12)));  // touches 1..10
  EXPECT_EQ(Order(b), (std::vector<Pair>{{1, 10}, {3, 8}, {3, 5}, {10, 12}}));
}

TEST(BookmarkRanges, AgreeWithTheWalkOverTheList) {
  std::mt19937 random(2024);
  for (int round = 0; round < 2000; ++round) {
    kw::ParagraphBuilder b;
    std::vector<Pair> reference;
    uint32_t start = 0;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) {
      // Ranges arrive in the order of their starts, as bookmarks do.
      start += random() % 3;
      const Pair range{start, start + 1 + random() % 12};
      const bool expected = ReferenceInsert(reference, range);
      ASSERT_EQ(b.InsertBookmarkRange(Range(range.first, range.second)), expected) << "round " << round << " range " << i;
    }
    ASSERT_EQ(Order(b), reference) << "round " << round;
  }
}

TEST(BookmarkRanges, DeepNestingInEitherOrderStaysFast) {
  // Sixty thousand ranges over one start: each enclosing the ones before it, or each
  // inside the ones before it.
  for (bool outerFirst : {true, false}) {
    kw::ParagraphBuilder b;
    for (uint32_t i = 0; i < 60000; ++i)
      ASSERT_TRUE(b.InsertBookmarkRange(Range(5, outerFirst ? 70000 - i : 6 + i)));
    const auto order = Order(b);
    ASSERT_EQ(order.size(), 60000u);
    EXPECT_EQ(order.front().second, outerFirst ? 70000u : 60005u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const Pair& x, const Pair& y) { return x.second > y.second; }));
  }
}

}  // namespace
