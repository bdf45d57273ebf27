/*
 * Pins how measure texts become numbers: lengths to EMU or twips, percentages to thousandths,
 * fractions to 16.16 and CSS lengths to twips. Most parsers return success and write through an
 * output argument, so the cases go through Read, which also checks that a failure left the output
 * alone. ParseCssLength instead returns its value directly, with 0 for failure. The tables
 * concentrate on rounding direction, range ends and overflow, where a small change in the
 * arithmetic shows first.
 */
#include "util/measures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/parse_check.h"

namespace kw {
namespace {

// Adapts ParseOrNone to the tests here, with 77 as the sentinel since it fits every T in use. A
// failed parse becomes nullopt, so one EXPECT_EQ covers both outcomes.
template <class T, class F>
std::optional<T> Read(F f, std::u16string_view text) {
  return ParseOrNone<T>(f, text, static_cast<T>(77));
}

TEST(UniversalMeasure, UnitsFractionsAndDefaults) {
  // defaultUnit is the number of EMU per unit for a number without a known suffix, and 0 makes the
  // suffix mandatory. So "12" gives 12 * 635 = 7620 with 635 but fails with 0, and "12x" falls
  // back to 635 as well. The EMU result is truncated: "12.5" is 7937.5 and gives 7937. In the
  // overflow rows 10000000000000000000 itself fits 64 bits, but its product with 635 does not.
  const struct {
    std::u16string_view text;
    uint32_t defaultUnit;
    std::optional<uint64_t> emu;
  } cases[] = {
      {u"2.5cm", 0, 900000},   {u"1in", 0, 914400},     {u"12pt", 0, 152400},   {u"0.5mm", 0, 18000},
      {u"12.5pt", 0, 158750},  {u"1pc", 0, 152400},     {u"1pi", 0, 152400},    {u"12", 635, 7620},
      {u"12", 0, std::nullopt}, {u"12.", 635, std::nullopt}, {u"-1cm", 0, std::nullopt}, {u"+1cm", 0, 360000},
      {u"1cmx", 0, 360000},    {u"1CM", 0, std::nullopt}, {u"", 635, std::nullopt}, {u"+", 635, std::nullopt},
      {u".5cm", 0, 180000},    {u"1.cm", 0, 360000},    {u"12.5", 635, 7937},   {u"12x", 635, 7620},
      {u"cm", 0, std::nullopt}, {u".", 635, std::nullopt}, {u"1 cm", 0, std::nullopt},
      {u"1.0000000001cm", 0, 360000},
      // Overflow fails instead of wrapping.
      {u"18446744073709551615", 1, 18446744073709551615ull}, {u"18446744073709551616", 1, std::nullopt},
      {u"99999999999999999999in", 0, std::nullopt}, {u"20173636774215in", 0, std::nullopt},
      {u"20173636774215.5in", 0, std::nullopt}, {u"10000000000000000000", 635, std::nullopt},
  };
  for (const auto& c : cases) {
    uint64_t emu = 77;
    const bool ok = ParseUniversalMeasure(c.text, emu, c.defaultUnit);
    EXPECT_EQ(ok ? std::optional<uint64_t>(emu) : std::nullopt, c.emu) << N(c.text);
  }
}

TEST(UniversalMeasure, Twips) {
  // Binds the default unit so that the parser has the two-argument shape Read calls.
  auto twips = [](uint32_t unit) {
    return [unit](std::u16string_view t, int32_t& v) { return ParseMeasureToTwips(t, v, unit); };
  };
  EXPECT_EQ(Read<int32_t>(twips(0), u"1in"), 1440);
  EXPECT_EQ(Read<int32_t>(twips(0), u"-1in"), -1439);  // 317 is added before truncating toward zero
  // Truncation happens twice: 12.5 * 635 becomes 7937 EMU, then (7937 + 317) / 635 is 12.99 and
  // gives 12. Rounding the EMU up to 7938 would give 13.
  EXPECT_EQ(Read<int32_t>(twips(635), u"12.5"), 12);
  EXPECT_EQ(Read<int32_t>(twips(0), u"--1in"), std::nullopt);
  // The largest whole inch count that fits: 1491308 * 1440 = 2147483520, and one inch more passes
  // the int32_t maximum of 2147483647.
  EXPECT_EQ(Read<int32_t>(twips(0), u"1491308in"), 2147483520);
  EXPECT_EQ(Read<int32_t>(twips(0), u"1491309in"), std::nullopt);
  EXPECT_EQ(Read<int32_t>(twips(0), u"-1491309in"), std::nullopt);

  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure, u"720"), 720u);
  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure, u"0.5in"), 720u);
  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure, u"-720"), std::nullopt);
  // 5000000 * 1440 is 7200000000, more than 32 unsigned bits hold.
  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure, u"5000000in"), std::nullopt);
  // A bare number is taken as it stands, while a measure is converted to twips and divided by ten:
  // 12pt is 240 twips, so 24.
  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure10, u"24"), 24u);
  EXPECT_EQ(Read<uint32_t>(ParseTwipsMeasure10, u"12pt"), 24u);
  EXPECT_EQ(Read<int32_t>(ParseInt64OrTwipsMeasure, u"-5"), -5);
  EXPECT_EQ(Read<int32_t>(ParseInt64OrTwipsMeasure, u"4294967297"), 1);  // low 32 bits
  EXPECT_EQ(Read<int32_t>(ParseInt64OrTwipsMeasure, u"-1in"), -1439);
  // The truncation seen for -1in carries over: -12pt is -152400 EMU, which gives -239 twips, and a
  // tenth of that truncates to -23.
  EXPECT_EQ(Read<int32_t>(ParseInt64OrMeasureDiv10, u"-12pt"), -23);
  EXPECT_EQ(Read<int32_t>(ParseInt64OrMeasureDiv10, u"12"), 12);
}

TEST(Percentages, ThousandthsOfAPercent) {
  auto pct = [](bool require) {
    return [require](std::u16string_view t, int32_t& v) { return ParsePercentage(t, v, require); };
  };
  // The columns hold the result with the percent sign optional and required. Without the sign,
  // "50" is already in thousandths and stays 50. The fourth decimal rounds: 0.0005% is half a
  // thousandth and gives 1, 0.0004% gives 0. Unlike the universal measures, ".5%" is refused.
  // 2147483% still fits int32_t after the factor 1000, 2147484% does not.
  const struct {
    std::u16string_view text;
    std::optional<int32_t> plain, required;
  } cases[] = {
      {u"50%", 50000, 50000},       {u"12.5%", 12500, 12500},     {u"-0.001%", -1, -1},
      {u"50", 50, std::nullopt},    {u"%", std::nullopt, std::nullopt}, {u"0.0005%", 1, 1},
      {u"0.0004%", 0, 0},           {u"50%x", 50000, 50000},      {u"5.%", std::nullopt, std::nullopt},
      {u".5%", std::nullopt, std::nullopt}, {u"50 %", std::nullopt, std::nullopt},
      {u"2147483%", 2147483000, 2147483000}, {u"2147484%", std::nullopt, std::nullopt},
      {u"99999999999999999999%", std::nullopt, std::nullopt},
      {u"1.123456789123%", 1123, 1123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(c.text));
    EXPECT_EQ(Read<int32_t>(pct(false), c.text), c.plain);
    EXPECT_EQ(Read<int32_t>(pct(true), c.text), c.required);
  }
  // The fixed forms stop at 100%, which is 100000: 101% would be 101000 and fails.
  // ParsePositivePercentage has no such cap, as 250% shows.
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParseFixedPercentage(t, v); }, u"-100000"), -100000);
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParseFixedPercentage(t, v); }, u"101%"), std::nullopt);
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParsePositiveFixedPercentage(t, v); }, u"-1"), std::nullopt);
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParsePositiveFixedPercentage(t, v); }, u"100%"), 100000);
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParsePositivePercentage(t, v); }, u"250%"), 250000);
  EXPECT_EQ(Read<int32_t>([](auto t, int32_t& v) { return ParsePositivePercentage(t, v, true); }, u"250"), std::nullopt);
}

TEST(Percentages, NumberOrPercentAndPairs) {
  // The kind tells how value was written: 0 for a bare number, 1 for a measure with a unit, 2 for
  // a percentage. The preset 9 is none of these.
  uint32_t value = 0, kind = 9;
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"50%", value, kind));
  EXPECT_EQ(value, 50000u);
  EXPECT_EQ(kind, 2u);
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"1440", value, kind));
  EXPECT_EQ(value, 1440u);
  EXPECT_EQ(kind, 0u);
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"1in", value, kind));
  EXPECT_EQ(value, 1440u);
  EXPECT_EQ(kind, 1u);
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"-1in", value, kind));
  // A negative measure is stored as its two's complement bits in the unsigned output, so the
  // reader has to cast it back.
  EXPECT_EQ(static_cast<int32_t>(value), -1439);
  EXPECT_FALSE(ParsePairOrTwipsMeasure(u"auto", value, kind));
  // Still the value of the call before: a failure does not touch it, so this check depends on the
  // order of the calls.
  EXPECT_EQ(static_cast<int32_t>(value), -1439);
}

TEST(Coordinates, RangesOfTheSimpleTypes) {
  // Both range ends are inclusive and they are not symmetric: the lower one lies 12700 further
  // from zero.
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"27273042316900"), 27273042316900);
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"27273042316901"), std::nullopt);
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"-27273042329600"), -27273042329600);
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"-27273042329601"), std::nullopt);
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"-2.5cm"), -900000);
  // The product, about 1.83e19, still fits an unsigned 64-bit value but not a signed one, so the
  // check must come before the sign is applied.
  EXPECT_EQ(Read<int64_t>(ParseInt64OrMeasure, u"20000000000000in"), std::nullopt);  // beyond i64
  EXPECT_EQ(Read<int32_t>(ParseInt32OrMeasure, u"-1in"), -914400);
  // 2348 * 914400 = 2147011200 fits int32_t, and 2349 inches would be 2147925600.
  EXPECT_EQ(Read<int32_t>(ParseInt32OrMeasure, u"2348in"), 2147011200);
  EXPECT_EQ(Read<int32_t>(ParseInt32OrMeasure, u"2349in"), std::nullopt);
  EXPECT_EQ(Read<int32_t>(ParseInt32OrMeasure, u"12"), 12);
  EXPECT_EQ(Read<int32_t>(ParseMeasureInt32, u"-1"), std::nullopt);
  EXPECT_EQ(Read<int32_t>(ParseMeasureInt32, u"1cm"), 360000);
  EXPECT_EQ(Read<int32_t>(ParseCoordinateMeasure, u"20116800"), 20116800);
  EXPECT_EQ(Read<int32_t>(ParseCoordinateMeasure, u"20116801"), std::nullopt);
  EXPECT_EQ(Read<int32_t>(ParseCoordinateMeasure, u"12.7pt"), 161290);
  EXPECT_EQ(Read<int64_t>(ParseUInt64Bounded, u"27273042316900"), 27273042316900);
  EXPECT_EQ(Read<int64_t>(ParseUInt64Bounded, u"1in"), std::nullopt);
  EXPECT_EQ(Read<int64_t>(ParseUInt64Bounded, u"-1"), std::nullopt);
  EXPECT_EQ(Read<uint32_t>(ParseAngle, u"21600000"), 21600000u);
  EXPECT_EQ(Read<uint32_t>(ParseAngle, u"21600001"), std::nullopt);
  EXPECT_EQ(Read<uint32_t>(ParseAngle, u"-1"), std::nullopt);
}

TEST(VmlFractions, SixteenDotSixteen) {
  // A plain number is scaled by 65536, so ".5" gives 0x8000, while the suffix "f" marks a value
  // already in 65536ths. Results above one are clamped to 0x10000 and do not fail, even when the
  // digits overflow. The scaled value is truncated: 0.333... gives 21845.33 and so 21845. Leading
  // spaces are skipped, but a point needs a digit after it.
  const std::pair<std::u16string_view, std::optional<uint32_t>> cases[] = {
      {u"32768f", 32768},   {u"70000f", 0x10000}, {u".5", 0x8000},     {u"0.25", 0x4000}, {u"2", 0x10000},
      {u"0", 0},            {u"-0.5", std::nullopt}, {u"  .5", 0x8000}, {u"", std::nullopt}, {u"  ", std::nullopt},
      {u".", std::nullopt}, {u"0.", std::nullopt}, {u"1.5", 0x10000},   {u"0x", 0},          {u"x", std::nullopt},
      {u"99999999999999999999999f", 0x10000}, {u"0.33333333333333333", 21845},
  };
  for (auto [text, value] : cases) EXPECT_EQ(Read<uint32_t>(ParseVmlFraction, text), value) << N(text);
}

TEST(CssLengths, UnitsDefaultsAndRounding) {
  // defaultUnit is a code that applies when no known unit follows the number: 7 takes points, 10
  // takes twips, and -1 makes a bare number 0. Results round to nearest: 1cm is 566.9 twips and
  // gives 567. Pixels depend on ppi, so 96px at 96 is one inch, or 1440. An "e" is an exponent if
  // digits follow, so "1e2pt" is 100 points but "2em" is 2 with a unit.
  const struct {
    std::u16string_view text;
    uint32_t ppi, reference;
    int32_t defaultUnit;
    int32_t twips;
  } cases[] = {
      {u"12pt", 96, 100, -1, 240},  {u"1.5in", 96, 100, -1, 2160}, {u"96px", 96, 100, -1, 1440},
      {u"50%", 96, 100, 0, 50},     {u"1e2pt", 96, 100, -1, 2000}, {u"2em", 96, 100, -1, 2},
      {u"12pt ", 96, 100, -1, 0},   {u"12", 96, 100, 11, 0},       {u"12", 96, 100, 7, 240},
      {u"-12pt", 96, 100, -1, -240}, {u"1cm", 96, 100, -1, 567},   {u"1mm", 96, 100, -1, 57},
      {u"1pc", 96, 100, -1, 240},   {u"2.5cm", 96, 100, -1, 1417}, {u"12", 96, 100, -1, 0},
      {u"635", 96, 100, 11, 1},     {u"12xyz", 96, 100, 10, 12},   {u"12.6", 96, 100, 10, 13},
      {u"0pt", 96, 100, -1, 0},     {u"0.5pt", 96, 100, -1, 10},   {u"+3pt", 96, 100, -1, 60},
      {u"", 96, 100, -1, 0},        {u"pt", 96, 100, -1, 0},       {u"1e0pt", 96, 100, -1, 20},
      {u"1.5e-1in", 96, 100, -1, 216}, {u"3ex", 96, 0, -1, 0},     {u"2ea", 96, 100, -1, 0},
      // Overflow, huge exponents and a zero resolution give 0 instead of garbage.
      {u"1e400pt", 96, 100, -1, 0}, {u"1e99999999999999999999pt", 96, 100, -1, 0},
      {u"1e308in", 96, 100, -1, 0}, {u"1.5px", 0, 100, -1, 0},     {u"2px", 0, 100, -1, 0},
      {u"1491309in", 96, 100, -1, 0}, {u"99999999999999999999pt", 96, 100, -1, 0},
      {u"1491308in", 96, 100, -1, 2147483520}, {u"12", 96, 100, 9, 0},
  };
  for (const auto& c : cases) {
    // The return value has no failure flag, so a rejected text and a true zero such as "0pt" look
    // alike here. The default unit is traced because "12" occurs several times.
    EXPECT_EQ(ParseCssLength(c.text, c.ppi, c.reference, c.defaultUnit), c.twips) << N(c.text) << " " << c.defaultUnit;
  }
}

}  // namespace
}  // namespace kw
