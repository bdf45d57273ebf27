/*
 * Runs MulDiv over a table of rounding, sign, overflow and zero-divisor cases and compares each
 * result.
 */
#include "platform/mul_div.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    int32_t a, b, c, expected;
  };
  // A result of -1 is ambiguous: it marks a refusal, yet -1 * 1 / 2 = -0.5 also rounds to it.
  // INT_MIN is refused even where the quotient would fit, as with INT_MIN * 1 / 1.
  const Case cases[] = {
      {1, 1, 2, 1},      {-1, 1, 2, -1},    {1, -1, 2, -1},   {-1, -1, 2, 1},
      {1, 1, -2, -1},    {3, 1, 4, 1},      {-3, 1, 4, -1},   {1, 1, 3, 0},
      {5, 3, 2, 8},      {-5, 3, 2, -8},    {1440, 635, 1, 914400},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},                   // needs the 64-bit product
      {INT_MAX, 2, 2, INT_MAX},
      {INT_MAX, 2, 1, -1},                                    // overflow
      {INT_MIN, 1, 1, -1},                                    // INT_MIN is refused
      {INT_MIN, 1, -1, -1},
      {-INT_MAX, 1, 1, -INT_MAX},
      {7, 5, 0, -1},                                          // division by zero
      {0, 5, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(kw::MulDiv(c.a, c.b, c.c), c.expected);
  }
}

}  // namespace
