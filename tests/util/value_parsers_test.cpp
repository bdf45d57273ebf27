/*
 * Exercises the readers that turn attribute text into numbers and flags, and the scaled arithmetic
 * used beside them. The strict readers take the whole text or fail, the lenient one takes what it
 * can and has no failure result, and the digit readers look at a fixed number of leading digits.
 * Failure of a strict reader is compared as an empty optional, which keeps it apart from a parsed
 * zero.
 */
#include "util/value_parsers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "util/parse_check.h"

namespace kw {
namespace {

// Adapts a reader that returns success and writes through a reference, so that one comparison
// covers both. The marker 0x5A is 90 and fits even int8_t.
template <class T, class F>
std::optional<T> Parse(F f, std::u16string_view s) {
  return ParseOrNone<T>(f, s, static_cast<T>(0x5A));
}

TEST(StrictIntegers, Int32) {
  // One sign is allowed, but it needs a digit after it. Spaces, trailing letters and hex prefixes
  // fail the whole text, while leading zeros are accepted.
  const struct {
    std::u16string_view text;
    std::optional<int32_t> value;
  } cases[] = {
      {u"+12", 12},        {u"-2147483648", std::numeric_limits<int32_t>::min()},
      {u"2147483647", 2147483647}, {u"2147483648", std::nullopt}, {u"12 ", std::nullopt},
      {u" 12", std::nullopt}, {u"", std::nullopt}, {u"-", std::nullopt}, {u"+", std::nullopt},
      {u"1a", std::nullopt},  {u"0x10", std::nullopt}, {u"-0", 0}, {u"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse<int32_t>(ParseInt32, c.text), c.value) << N(c.text);
}

TEST(StrictIntegers, OtherWidths) {
  // A minus sign is not refused as such for unsigned types: "-0" is zero, and "-1" fails because
  // its value is out of range.
  EXPECT_EQ(Parse<uint8_t>(ParseUInt8, u"-0"), uint8_t{0});
  EXPECT_EQ(Parse<uint8_t>(ParseUInt8, u"-1"), std::nullopt);
  EXPECT_EQ(Parse<uint8_t>(ParseUInt8, u"256"), std::nullopt);
  EXPECT_EQ(Parse<uint8_t>(ParseUInt8, u"255"), uint8_t{255});
  EXPECT_EQ(Parse<int8_t>(ParseInt8, u"-128"), int8_t{-128});
  EXPECT_EQ(Parse<int8_t>(ParseInt8, u"128"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(ParseUInt32, u"4294967295"), 4294967295u);
  EXPECT_EQ(Parse<uint32_t>(ParseUInt32, u"4294967296"), std::nullopt);
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"9223372036854775807"), std::numeric_limits<int64_t>::max());
  // The magnitude must fit in 63 bits, so the i64 minimum itself is refused.
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"-9223372036854775808"), std::nullopt);
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"-9223372036854775807"), -std::numeric_limits<int64_t>::max());
  // Ten to the nineteenth still fits in 64 unsigned bits, so it has to be stopped by the 63-bit
  // limit and not by a wrap.
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"10000000000000000000"), std::nullopt);
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"99999999999999999999"), std::nullopt);
  EXPECT_EQ(Parse<int64_t>(ParseInt64, u"184467440737095516161"), std::nullopt);  // wraps in 64 bits
}

TEST(StrictIntegers, UnsignedDecimalWrapsModulo32Bits) {
  // The text is 2^32 + 1, which leaves 1. ParseUInt32 refuses such values, so the two readers are
  // not interchangeable.
  EXPECT_EQ(Parse<uint32_t>(ParseUnsignedDecimal, u"4294967297"), 1u);
  EXPECT_EQ(Parse<uint32_t>(ParseUnsignedDecimal, u"+5"), 5u);
  EXPECT_EQ(Parse<uint32_t>(ParseUnsignedDecimal, u"-5"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(ParseUnsignedDecimal, u"+"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(ParseUnsignedDecimal, u"5x"), std::nullopt);
}

TEST(LenientInteger, ParseDecimalInt) {
  // Without clamping, a magnitude that fits in 32 unsigned bits wraps into the signed range, so
  // 2147483648 gives the minimum; a larger one gives -1. With clamping both go to the nearest
  // limit. Leading blanks are skipped, reading stops at the first non-digit, and no digits means
  // 0.
  const struct {
    const char16_t* text;
    int32_t plain, clamped;
  } cases[] = {
      {u"  -42abc", -42, -42},    {u"99999999999", -1, 2147483647}, {u"-99999999999", -1, -2147483647 - 1},
      {u"-", 0, 0},               {u"", 0, 0},                      {u" \t ", 0, 0},
      {u"+7", 7, 7},              {u"4294967295", -1, 2147483647},  {u"4294967296", -1, 2147483647},
      {u"2147483648", -2147483647 - 1, 2147483647}, {u"-2147483648", -2147483647 - 1, -2147483647 - 1},
      {u"-2147483649", 2147483647, -2147483647 - 1}, {u"\t12 34", 12, 12}, {u"x5", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(c.text));
    EXPECT_EQ(ParseDecimalInt(c.text, false), c.plain);
    EXPECT_EQ(ParseDecimalInt(c.text, true), c.clamped);
  }
  EXPECT_EQ(ParseDecimalInt(static_cast<const char16_t*>(nullptr)), 0);
  // The view is four units long with a NUL inside, where reading stops. The literal is split so
  // that the 3 does not join the octal escape.
  EXPECT_EQ(ParseDecimalInt(std::u16string_view(u"12\0" u"3", 4)), 12);
}

TEST(DigitReaders, Hex) {
  // Binds the digit count, giving the two-argument form that Parse calls.
  auto hex = [](uint32_t n) {
    return [n](std::u16string_view s, uint32_t& v) { return ParseHex(s, v, n); };
  };
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"FF00AA"), 0xFF00AAu);
  // Six digits are read and the rest is ignored. Fewer than six fail, except for a single "0",
  // which counts as zero.
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"ff00aa12"), 0xFF00AAu);
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"0"), 0u);
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"abc"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"00"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(hex(6), u"FF00AG"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(hex(0), u"0"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(hex(4), u"0409"), 0x409u);
}

TEST(DigitReaders, Binary) {
  auto bin = [](uint32_t n) {
    return [n](std::u16string_view s, uint32_t& v) { return ParseBinaryDigits(s, v, n); };
  };
  EXPECT_EQ(Parse<uint32_t>(bin(4), u"1010"), 10u);
  // Three digits are read, 101, so the 2 behind them is not looked at. With four digits wanted, a
  // 2 among them fails the text.
  EXPECT_EQ(Parse<uint32_t>(bin(3), u"1012"), 5u);
  EXPECT_EQ(Parse<uint32_t>(bin(4), u"101"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(bin(4), u"1021"), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(bin(0), u"1"), std::nullopt);
  // More than 32 digits cannot fit the result, so a count of 33 is refused even though the text is
  // long enough.
  EXPECT_EQ(Parse<uint32_t>(bin(33), std::u16string(33, u'1')), std::nullopt);
  EXPECT_EQ(Parse<uint32_t>(bin(32), std::u16string(32, u'1')), 0xFFFFFFFFu);
}

TEST(Booleans, SpellingsPerSchemaType) {
  const struct {
    std::u16string_view text;
    std::optional<bool> xsd, onOff;
  } cases[] = {
      {u"0", false, false},  {u"1", true, true},  {u"false", false, false}, {u"true", true, true},
      {u"on", std::nullopt, true}, {u"off", std::nullopt, false}, {u"True", std::nullopt, std::nullopt},
      {u"", std::nullopt, std::nullopt}, {u"yes", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(c.text));
    // Starting from true means a false result must really have been written by the reader.
    bool v = true;
    EXPECT_EQ(ParseXsdBoolean(c.text, v) ? std::optional<bool>(v) : std::nullopt, c.xsd);
    v = true;
    EXPECT_EQ(ParseStOnOff(c.text, v) ? std::optional<bool>(v) : std::nullopt, c.onOff);
    EXPECT_EQ(IsXsdBoolean(c.text), c.xsd.has_value());
  }
  bool untouched = true;
  EXPECT_FALSE(ParseStOnOff(u"x", untouched));
  EXPECT_TRUE(untouched);
}

TEST(XsdDouble, LexicalForms) {
  // Digits on one side of the point are enough, but an exponent needs its own. The special names
  // are case-sensitive, and INF takes a minus sign but no plus.
  for (std::u16string_view ok : {u"0", u"-1", u"+1.5", u".5", u"5.", u"1e10", u"1.5E-3", u"INF", u"-INF", u"NaN", u"007"})
    EXPECT_TRUE(IsXsdDouble(ok)) << std::string(ok.begin(), ok.end());
  for (std::u16string_view bad : {u"", u"abc", u".", u"-", u"1,5", u"1e", u"e5", u" 1", u"1 ", u"+INF", u"nan", u"1.2.3",
                                  u"0x10", u"1e+"})
    EXPECT_FALSE(IsXsdDouble(bad)) << std::string(bad.begin(), bad.end());
}

TEST(Booleans, NormalizeOnOff) {
  // The words on and off are rewritten to true and false; other accepted spellings stay as they
  // are, and a refused text is left unchanged.
  const struct {
    std::u16string_view in, out;
    bool ok;
  } cases[] = {{u"on", u"true", true}, {u"off", u"false", true}, {u"0", u"0", true},
               {u"true", u"true", true}, {u"no", u"no", false}, {u"On", u"On", false}};
  for (const auto& c : cases) {
    std::u16string s(c.in);
    EXPECT_EQ(NormalizeOnOff(s), c.ok);
    EXPECT_EQ(s, c.out);
  }
}

TEST(MulDiv64, RoundsHalfAwayFromZero) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Halves move away from zero, so -5 / 2 gives -3. A zero divisor gives 0, and a result outside
  // 64 bits stops at the limit, as when the minimum is divided by -1. The product needs more than
  // 64 bits: 2^40 times 2^40 is 2^80, yet dividing by 2^30 brings it back to 2^50.
  const struct {
    int64_t a, b, c, r;
  } cases[] = {
      {5, 1, 2, 3},   {-5, 1, 2, -3}, {5, 1, -2, -3}, {-5, -1, -2, -3}, {4, 1, 3, 1},  {5, 1, 3, 2},
      {0, 9, 9, 0},   {9, 0, 9, 0},   {9, 9, 0, 0},   {1440, 635, 914400, 1},
      {kMax, 1, 1, kMax}, {kMin, 1, 1, kMin}, {kMin, 1, -1, kMax}, {kMax, 1, kMin, 0},
      {kMax, 2, 2, kMax}, {kMax, 4, 2, kMax}, {kMin, 4, 2, kMin},  {kMax, kMax, 1, kMax},
      {1LL << 40, 1LL << 40, 1LL << 30, 1LL << 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv64(c.a, c.b, c.c), c.r) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(MulDiv, SystemRoundingAndFailures) {
  EXPECT_EQ(MulDiv(5, 1000, 10), 500);
  EXPECT_EQ(MulDiv(1, 1, 2), 1);
  EXPECT_EQ(MulDiv(-1, 1, 2), -1);
  EXPECT_EQ(MulDiv(1, 1, -3), 0);
  EXPECT_EQ(MulDiv(65536, 25, 100), 16384);
  // Failure is reported as -1, which a caller can't tell from a true -1 such as the result of -1 *
  // 1 / 2 above.
  EXPECT_EQ(MulDiv(7, 3, 0), -1);
  EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
  // The quotient is 2^31, one more than the largest int, so this fails. The negative twin two
  // lines down is exactly the minimum and succeeds.
  EXPECT_EQ(MulDiv(0x40000000, 4, 2), -1);
  EXPECT_EQ(MulDiv(0x40000000, -2, 1), -2147483647 - 1);
}

TEST(BorderStyles, LineStylesAreExactlyTheListedIndexes) {
  int count = 0;
  // Counting over the range catches an index that is added or lost without being named in the two
  // lists below.
  for (int32_t i = -1; i < 200; ++i) count += IsLineBorderStyle(i);
  EXPECT_EQ(count, 25);
  for (int32_t i : {51, 53, 58, 61, 64, 96, 111, 143, 156, 167, 183, 187}) EXPECT_TRUE(IsLineBorderStyle(i)) << i;
  for (int32_t i : {0, 50, 54, 57, 62, 155, 168, 184, 198}) EXPECT_FALSE(IsLineBorderStyle(i)) << i;
}

}  // namespace
}  // namespace kw
