// The measure readers: plain numbers, universal measures and percentages.
#include "import/detail/measures.h"

#include <gtest/gtest.h>

namespace kw::detail {
namespace {

// A bare number is scaled by defaultUnit (12 * 635 = 7620) and refused when that is 0. Unit names
// are case-sensitive, text after a complete unit is ignored, and a leading plus is accepted where
// a minus is not.
TEST(Measures, UniversalMeasure) {
  struct Case {
    const char16_t* text;
    uint32_t defaultUnit;
    bool ok;
    uint64_t emu;
  } cases[] = {
      {u"2.5cm", 0, true, 900000}, {u"1in", 0, true, 914400},  {u"12pt", 0, true, 152400},
      {u"0.5mm", 0, true, 18000},  {u"12.5pt", 0, true, 158750}, {u"12", 635, true, 7620},
      {u"12", 0, false, 0},        {u"12.", 635, false, 0},    {u"-1cm", 0, false, 0},
      {u"+1cm", 0, true, 360000},  {u"1cmx", 0, true, 360000}, {u"1CM", 0, false, 0},
      {u"", 635, false, 0},        {u".5in", 0, true, 457200}, {u"99999999999999999999999in", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    // No row expects 7, so finding it afterwards proves that a refused text leaves the output
    // untouched.
    uint64_t emu = 7;
    EXPECT_EQ(ParseUniversalMeasure(c.text, emu, c.defaultUnit), c.ok);
    EXPECT_EQ(emu, c.ok ? c.emu : 7u);
  }
}

TEST(Measures, TwipsAndHalfPoints) {
  int32_t t = 0;
  EXPECT_TRUE(ParseMeasureToTwips(u"1in", t, 0));
  // 914400 EMU + 317 = 914717, and 914717 / 635 truncates to 1440.
  EXPECT_EQ(t, 1440);
  EXPECT_TRUE(ParseMeasureToTwips(u"-1in", t, 0));
  EXPECT_EQ(t, -1439);  // 317 is added before the division, which truncates toward zero
  EXPECT_TRUE(ParseMeasureToTwips(u"12.5", t, 635));
  // 12.5 * 635 is 7937.5. Rounding that up to 7938 before adding 317 would give 8255 / 635 = 13.
  EXPECT_EQ(t, 12);
  uint32_t u = 0;
  EXPECT_TRUE(ParseTwipsMeasure(u"720", u));
  EXPECT_EQ(u, 720u);
  EXPECT_TRUE(ParseTwipsMeasure(u"0.5in", u));
  EXPECT_EQ(u, 720u);
  EXPECT_FALSE(ParseTwipsMeasure(u"-5", u));
  EXPECT_TRUE(ParseTwipsMeasure10(u"24", u));
  EXPECT_EQ(u, 24u);
  EXPECT_TRUE(ParseTwipsMeasure10(u"12pt", u));
  // A bare number is kept as it is, but one with a unit becomes tenths of its twips: 12pt is 240
  // twips, so 24.
  EXPECT_EQ(u, 24u);
  EXPECT_TRUE(ParseInt64OrTwipsMeasure(u"-200", t));
  EXPECT_EQ(t, -200);
  EXPECT_TRUE(ParseInt64OrMeasureDiv10(u"-15pt", t));
  EXPECT_EQ(t, -29);  // -299 twips (rounded toward zero), then tenths toward zero
}

TEST(Measures, PercentagesAndPairs) {
  int32_t v = 0;
  EXPECT_TRUE(ParsePercentage(u"50%", v, true));
  // Percentages are held in thousandths of a percent, so 50% is 50 * 1000.
  EXPECT_EQ(v, 50000);
  EXPECT_TRUE(ParsePercentage(u"12.5%", v, true));
  EXPECT_EQ(v, 12500);
  EXPECT_TRUE(ParsePercentage(u"-0.001%", v, true));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(ParsePercentage(u"50", v, false));
  // Without the sign the number is not scaled; passing true makes the sign mandatory.
  EXPECT_EQ(v, 50);
  EXPECT_FALSE(ParsePercentage(u"50", v, true));
  EXPECT_FALSE(ParsePercentage(u"%", v, true));
  EXPECT_FALSE(ParsePercentage(u"9999999999%", v, true));
  // 9 is none of the kinds expected below: 0 for a bare number, 1 for a measure with a unit, 2 for
  // a percentage.
  uint32_t kind = 9;
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"50%", v, kind));
  EXPECT_EQ(v, 50000);
  EXPECT_EQ(kind, 2u);
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"1440", v, kind));
  EXPECT_EQ(kind, 0u);
  EXPECT_TRUE(ParsePairOrTwipsMeasure(u"1in", v, kind));
  EXPECT_EQ(v, 1440);
  EXPECT_EQ(kind, 1u);
}

}  // namespace
}  // namespace kw::detail
