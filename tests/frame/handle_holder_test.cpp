/*
 * Logs each Destroy call in a shared vector, which the test clears first and compares, order
 * included, once the inner scope has ended.
 */
#include "frame/handle_holder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

std::vector<int> g_destroyed;

struct FakeTraits {
  using Handle = int;
  static constexpr Handle kNull = 0;
  static void Destroy(Handle h) noexcept { g_destroyed.push_back(h); }
};
using FakeHolder = HandleHolder<FakeTraits>;

TEST(HandleHolder, DestroysEachHandleOnceAndNeverTheNullOne) {
  g_destroyed.clear();
  {
    FakeHolder empty;
    FakeHolder a(1);
    FakeHolder b(2);
    FakeHolder moved(std::move(a));
    EXPECT_FALSE(a);
    b = std::move(moved);  // 2 goes, b holds 1
    EXPECT_EQ(b.Get(), 1);
    FakeHolder c(3);
    EXPECT_EQ(c.Release(), 3);  // given up, not destroyed
    c.Reset(4);
  }
  // c was declared after b and so goes first: 4 before 1. The emptied holders add nothing.
  EXPECT_EQ(g_destroyed, (std::vector<int>{2, 4, 1}));
}

}  // namespace
}  // namespace kw
