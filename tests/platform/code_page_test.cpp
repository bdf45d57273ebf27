/*
 * Checks conversion between bytes and UTF-16 for a set of numbered code pages, in both directions.
 * Decoding cases go through Decode, which also expects the call to succeed, so the tables only
 * compare text; a refused page is checked on MultiByteToWide directly. Malformed input does not
 * fail a decode but becomes U+FFFD. When encoding, the last argument decides: true makes an
 * unmappable character fail the call, false writes a substitute.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::platform {
namespace {

// The output starts as junk so that a conversion which appends, or leaves it untouched, shows up
// in the caller's comparison.
std::u16string Decode(uint32_t cp, std::vector<uint8_t> bytes) {
  std::u16string out = u"junk";
  EXPECT_TRUE(MultiByteToWide(cp, bytes, out)) << cp;
  return out;
}

TEST(CodePage, InstalledPages) {
  for (uint32_t cp : {42u, 874u, 932u, 936u, 949u, 950u, 1200u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u,
                      1256u, 1257u, 1258u, 1361u, 10000u, 65001u}) {
    EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  }
  // Page 0 is not valid by this check, yet it converts: KnownCharacters decodes 0x80 with it to
  // the euro sign, as page 1252 does.
  for (uint32_t cp : {0u, 437u, 850u, 1249u, 1259u, 20127u, 28591u, 65000u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
  // Non-empty beforehand, so the check below proves that a refused page clears the output.
  std::u16string out = u"x";
  EXPECT_FALSE(MultiByteToWide(437, std::vector<uint8_t>{0x41}, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(GetAnsiCodePage(), 1252u);
}

TEST(CodePage, SingleBytePagesGiveOneUnitPerByteWithoutComposing) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  for (uint32_t cp : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 10000u}) {
    EXPECT_EQ(Decode(cp, all).size(), 256u) << cp;
  }
  // Hebrew alef + qamats and Vietnamese "A" + combining grave stay two units.
  EXPECT_EQ(Decode(1255, {0xE0, 0xC8}), u"\u05D0\u05B8");
  // Composing would give the single unit U+00C0 and break the one-unit-per-byte rule.
  EXPECT_EQ(Decode(1258, {0x41, 0xCC}), u"A\u0300");
  // Bytes that the system tables map and glibc rejects.
  EXPECT_EQ(Decode(874, {0xDB}).size(), 1u);
  EXPECT_NE(Decode(1253, {0xAA}), u"\uFFFD");
}

TEST(CodePage, KnownCharacters) {
  // The page 1200 row has five bytes: 41 00 and AC 20 are little-endian units, and the odd 7F at
  // the end is dropped without a replacement. Page 42 moves 0x41 to U+F041 but keeps the control
  // byte 0x05.
  const struct {
    uint32_t cp;
    std::vector<uint8_t> bytes;
    std::u16string_view text;
  } cases[] = {
      {1251, {0xC0, 0xFF}, u"\u0410\u044F"}, {1253, {0xC1}, u"\u0391"},  {874, {0xA1}, u"\u0E01"},
      {10000, {0x80, 0xA5}, u"\u00C4\u2022"}, {1250, {0x8A}, u"\u0160"}, {1252, {0x80, 0x81}, u"\u20AC\u0081"},
      {932, {0x82, 0xA0, 0xB1}, u"\u3042\uFF71"}, {936, {0xC4, 0xE3}, u"\u4F60"}, {949, {0xB0, 0xA1}, u"\uAC00"},
      {950, {0xA4, 0xA4}, u"\u4E2D"}, {1361, {0x88, 0x61, 0x41}, u"\uAC00A"}, {1200, {0x41, 0x00, 0xAC, 0x20, 0x7F}, u"A\u20AC"},
      {42, {0x41, 0x05}, u"\uF041\u0005"}, {0, {0x80}, u"\u20AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.cp, c.bytes), c.text) << c.cp;
}

TEST(CodePage, BadBytesGiveReplacementAndConversionGoesOn) {
  EXPECT_EQ(Decode(932, {0x41, 0x82}), u"A\uFFFD");  // lead byte cut off at the end
  // Only the bad byte is consumed, so the 0x41 after it still decodes.
  EXPECT_EQ(Decode(932, {0xFF, 0x41}), u"\uFFFDA");
  EXPECT_EQ(Decode(1361, {0xFF, 0x41}), u"\uFFFDA");
  EXPECT_EQ(Decode(1361, {0x41, 0x88}), u"A\uFFFD");
}

TEST(CodePage, Utf8DecodingReplacesEachBadByte) {
  // Each byte of a bad sequence counts by itself: ED A0 80 would encode a surrogate and gives
  // three replacements, not one. In E2 82 41 the two cut-off bytes are replaced and 41 is read
  // afresh.
  const struct {
    std::vector<uint8_t> bytes;
    std::u16string_view text;
  } cases[] = {
      {{0xC3, 0xA9}, u"\u00E9"},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
      {{0x41, 0xC3}, u"A\uFFFD"},
      {{0xE2, 0x82, 0x41}, u"\uFFFD\uFFFDA"},
      {{0xC0, 0x80}, u"\uFFFD\uFFFD"},
      {{0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD\uFFFD"},
      {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {{0xF5}, u"\uFFFD"},
      {{0x80, 0x41}, u"\uFFFDA"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(65001, c.bytes), c.text);
}

TEST(CodePage, Encoding) {
  std::string out;
  EXPECT_TRUE(WideToMultiByte(65001, u"\u00E9\U0001F600", out, true));
  EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
  // The literal is split because the b would otherwise be read as another hex digit of the escape.
  EXPECT_TRUE(WideToMultiByte(65001, u"a\xD800" u"b", out, false));
  EXPECT_EQ(out, "a\xEF\xBF\xBD" "b");
  EXPECT_FALSE(WideToMultiByte(65001, u"a\xDC00", out, true));
  EXPECT_TRUE(WideToMultiByte(1252, u"\u20AC\u00E9", out, true));
  EXPECT_EQ(out, "\x80\xE9");
  EXPECT_FALSE(WideToMultiByte(1251, u"\u00E9", out, true));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(WideToMultiByte(1251, u"\u00E9\u0416", out, false));
  EXPECT_EQ(out, "?\xC6");
  EXPECT_TRUE(WideToMultiByte(932, u"\u3042", out, true));
  EXPECT_EQ(out, "\x82\xA0");
  EXPECT_TRUE(WideToMultiByte(1361, u"\uAC00A", out, true));
  EXPECT_EQ(out, "\x88\x61" "A");
  EXPECT_FALSE(WideToMultiByte(1361, u"\u0E01", out, true));
  // The emoji is a surrogate pair, two units, but gives one question mark.
  EXPECT_TRUE(WideToMultiByte(1361, u"\U0001F600A", out, false));
  EXPECT_EQ(out, "?A");
  EXPECT_TRUE(WideToMultiByte(42, u"\uF041\u0001", out, true));
  EXPECT_EQ(out, "A\x01");
  // Even with substitution permitted, an unknown page fails.
  EXPECT_FALSE(WideToMultiByte(437, u"A", out, false));
}

}  // namespace
}  // namespace kw::platform
