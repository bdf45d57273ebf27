/*
 * Checks the colour parsers, the system colour entries and the conversion between RGB and HSL.
 * Colours are held as 0x00BBGGRR, so the text "FF0000" reads as 0x0000FF. The parser tables go
 * through Read, which turns a refusal into nullopt and lets one comparison cover success and
 * value. The HSL tests check known points in each direction before the round trip.
 */
#include "util/colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "util/parse_check.h"

namespace kw {
namespace {

template <class F>
std::optional<uint32_t> Read(F f, std::u16string_view text) {
  return ParseOrNone<uint32_t>(f, text, 0x12345678u);
}

TEST(HexColours, AutoHexAndShortForms) {
  // Three to five digits use the first three, doubled: "12345" reads as 11 22 33, stored as
  // 0x332211. Six or more use the first six, so "11223344" gives the same colour. "auto" is
  // case-sensitive and sets the top byte, which keeps it apart from black.
  const struct {
    std::u16string_view text;
    std::optional<uint32_t> colour;
  } cases[] = {
      {u"auto", 0xFF000000}, {u"Auto", std::nullopt}, {u"FF0000", 0x0000FF}, {u"#0080FF", 0xFF8000},
      {u"abc", 0xCCBBAA},    {u"#abc", 0xCCBBAA},    {u"#ab", std::nullopt}, {u"#", std::nullopt},
      {u"", std::nullopt},   {u"a", std::nullopt},   {u"11223344", 0x332211}, {u"12345", 0x332211},
      {u"#FFF", 0xFFFFFF},   {u"GG0000", std::nullopt}, {u"ab", std::nullopt}, {u"0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(ParseHexColourOrAuto, c.text), c.colour) << N(c.text);
  }
  EXPECT_EQ(Read(ParseHexColour, u"auto"), std::nullopt);
}

TEST(NamedColours, VmlColourValues) {
  // A bracketed index after the colour is ignored, but cannot stand alone. Names are
  // case-sensitive, and a leading space is refused.
  const struct {
    std::u16string_view text;
    std::optional<uint32_t> colour;
  } cases[] = {
      {u"red [10]", 0x0000FF},  {u"red", 0x0000FF},     {u"Red", std::nullopt},    {u"buttonFace", std::nullopt},
      {u"window", 0xFFFFFF},    {u"windowText", 0x000000}, {u"#00ff00 [3]", 0x00FF00}, {u"[3]", std::nullopt},
      {u"  [3]", std::nullopt}, {u"teal", 0x808000},    {u"fuchsia", 0xFF00FF},    {u" red", std::nullopt},
      {u"highlight", 0xD77800}, {u"3dDkShadow", 0x696969}, {u"", std::nullopt},   {u"#12", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(ParseColourValue, c.text), c.colour) << N(c.text);
  EXPECT_EQ(Read(ParseSysColourName, u"menuBar"), 0xF0F0F0u);
  EXPECT_EQ(Read(ParseSysColourName, u"red"), std::nullopt);
}

TEST(NamedColours, SystemColourEntries) {
  EXPECT_EQ(SystemColourIndex(0), 21);
  // Maps an entry of the name list to a system colour index, so 0 here is a valid index and -1
  // means no entry.
  EXPECT_EQ(SystemColourIndex(26), 0);
  EXPECT_EQ(SystemColourIndex(29), 8);
  EXPECT_EQ(SystemColourIndex(30), -1);
  for (uint32_t entry = 0; entry < 30; ++entry) {
    uint32_t c = 0;
    EXPECT_TRUE(GetSystemColour(entry, c)) << entry;  // black ones included: they have a brush
  }
  uint32_t c = 7;
  EXPECT_FALSE(GetSystemColour(30, c));
  EXPECT_EQ(c, 7u);
}

TEST(Hsl, ToRgb) {
  EXPECT_EQ(HslToRgb(0, 1, 0.5), 0x0000FFu);
  // Half of 255 is 127.5, cut to 0x7F rather than rounded up.
  EXPECT_EQ(HslToRgb(0.42, 0, 0.5), 0x7F7F7Fu);
  EXPECT_EQ(HslToRgb(1.0 / 3, 1, 0.5), 0x00FF00u);
  EXPECT_EQ(HslToRgb(2.0 / 3, 1, 0.5), 0xFF0000u);
  EXPECT_EQ(HslToRgb(0, 0, 1), 0xFFFFFFu);
  EXPECT_EQ(HslToRgb(0, 0, 0), 0u);
  // The channels run from 0.5 to 1 at this lightness, so red is 0xFF and the others 0x7F.
  EXPECT_EQ(HslToRgb(0, 1, 0.75), 0x7F7FFFu);
  // Values outside 0..1 or not finite never make undefined conversions.
  (void)HslToRgb(std::nan(""), 1, 0.5);
  (void)HslToRgb(0, 1e300, 1e300);
}

TEST(Hsl, FromRgbAndBack) {
  double h = 0, s = 0, l = 0;
  RgbToHsl(0x0000FF, h, s, l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
  RgbToHsl(0xFF0000, h, s, l);
  EXPECT_DOUBLE_EQ(h, 2.0 / 3);
  // Grey has no hue; h must be reset to 0 and not keep the 2/3 left by blue.
  RgbToHsl(0x808080, h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  RgbToHsl(0xFF00FF, h, s, l);  // magenta: red is the maximum, green - blue < 0
  // The raw hue is (0 - 1) / 6 = -1/6; adding a full turn gives 5/6.
  EXPECT_DOUBLE_EQ(h, 5.0 / 6);
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, 0u}) {
    RgbToHsl(c, h, s, l);
    EXPECT_EQ(HslToRgb(h, s, l), c) << std::hex << c;
  }
}

}  // namespace
}  // namespace kw
