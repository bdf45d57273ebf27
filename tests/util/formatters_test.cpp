/*
 * Pins the exact text of the number formatters: signed and unsigned decimal, zero-padded
 * upper-case hex, bytes as hex pairs, and lower-case digits in a chosen radix.
 */
#include "util/formatters.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace kw {
namespace {

TEST(Formatters, DecimalAndHex) {
  EXPECT_EQ(FormatInt(0), u"0");
  EXPECT_EQ(FormatInt(-42), u"-42");
  // The minimum has no positive counterpart in int32_t, so negating it before taking digits would
  // overflow.
  EXPECT_EQ(FormatInt(std::numeric_limits<int32_t>::min()), u"-2147483648");
  EXPECT_EQ(FormatUnsigned(4294967295u), u"4294967295");
  EXPECT_EQ(FormatHex8(0xABCu), u"00000ABC");
  EXPECT_EQ(FormatHex8(0xFFFFFFFFu), u"FFFFFFFF");
  EXPECT_EQ(FormatHex4(0x40Fu), u"040F");
  const std::array<uint8_t, 10> panose{0x02, 0x0B, 0x06, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0xFF};
  EXPECT_EQ(FormatPanose(panose), u"020B06040202020202FF");
}

TEST(Formatters, IntegerInRadix) {
  EXPECT_EQ(FormatInteger(255, 16), u"ff");
  // With the flag set, the bits are read as signed: 0xFFFFFFFB is 2^32 - 5, hence -5.
  EXPECT_EQ(FormatInteger(0xFFFFFFFBu, 10, true), u"-5");
  EXPECT_EQ(FormatInteger(0, 10), u"0");
  EXPECT_EQ(FormatInteger(35, 36), u"z");
  EXPECT_EQ(FormatInteger(5, 2), u"101");
  EXPECT_EQ(FormatInteger(0x80000000u, 10, true), u"-2147483648");
  EXPECT_EQ(FormatInteger(5, 1), u"");
  EXPECT_EQ(FormatInteger(5, 37), u"");
}

}  // namespace
}  // namespace kw
