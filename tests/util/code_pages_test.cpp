/*
 * Checks the charset table and the text conversions built around code pages. Table lookups tie
 * together a row index, a GDI charset, a code page, a font signature bit and a font name suffix.
 * The character tests map single code points to bytes or to the symbol private-use range, and the
 * conversion tests do whole strings. A failed lookup is told by -1, 0 or false depending on the
 * function, and several tests preset the outputs to see whether failure changes them.
 */
#include "util/code_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

TEST(CharsetTable, Lookups) {
  // The result is a row index, not a charset: 238 is in row 1, and -1 means no row.
  EXPECT_EQ(FindCharsetByGdiCharset(238), 1);
  EXPECT_EQ(FindCharsetByGdiCharset(1), 17);
  EXPECT_EQ(FindCharsetByGdiCharset(3), -1);
  EXPECT_EQ(FindCharsetBySignature(0), -1);
  // With two bits set the lower one wins: 0x4 gives row 2 although 0x20 is set too.
  EXPECT_EQ(FindCharsetBySignature(0x20 | 0x4), 2);
  EXPECT_EQ(FindCharsetBySignature(0x80000000), 16);
  EXPECT_EQ(FindCharsetBySignature(0x00400000), -1);
  uint32_t bit = 7, cp = 7, cs = 7;
  EXPECT_FALSE(GetCharsetForSignature(0x400, bit, cp, cs));
  EXPECT_EQ(bit, 7u);
  EXPECT_TRUE(GetCharsetForSignature(0x40000, bit, cp, cs));
  EXPECT_EQ(bit, 0x40000u);
  EXPECT_EQ(cp, 936u);
  EXPECT_EQ(cs, 134u);
  // Charset 1 has a row but no code page of its own, so its 0 looks the same as that of the
  // unknown charset 99.
  EXPECT_EQ(GdiCharsetToCodePage(1), 0u);
  EXPECT_EQ(GdiCharsetToCodePage(2), 42u);
  EXPECT_EQ(GdiCharsetToCodePage(130), 1361u);
  EXPECT_EQ(GdiCharsetToCodePage(99), 0u);
  EXPECT_EQ(CodePageToSignature(1252), 0x1u);
  EXPECT_EQ(CodePageToSignature(10000), 0x20000000u);
  for (uint32_t cp : {42u, 0u, 0xFFFFFFFFu, 437u}) EXPECT_EQ(CodePageToSignature(cp), 0u) << cp;
  // Bits 0 to 8, 16 to 21 and 29. The symbol bit, 31, is not among them.
  EXPECT_EQ(GetInstalledCodePageMask(), 0x203F01FFu);
}

TEST(CharsetTable, FontNameSuffixes) {
  const char16_t* start = nullptr;
  const std::u16string_view name = u"Arial ce";
  EXPECT_EQ(FindCharsetSuffixChars(name.data(), name.size(), &start), 1);
  // The start is the space before the suffix, so cutting the name there leaves "Arial".
  EXPECT_EQ(start, name.data() + 5);
  EXPECT_EQ(FindCharsetSuffix(u"Times New Roman CE"), 1);
  EXPECT_EQ(FindCharsetSuffix(u"Courier Cyr"), 2);
  EXPECT_EQ(FindCharsetSuffix(u"David (Hebrew)"), 5);
  // A suffix with no font name before it does not count.
  EXPECT_EQ(FindCharsetSuffix(u" CE"), -1);
  EXPECT_EQ(FindCharsetSuffix(u"Arial"), -1);
  EXPECT_EQ(FindCharsetSuffix(u""), -1);
  std::u16string s = u"x";
  EXPECT_TRUE(GetCharsetSuffix(9, s));
  EXPECT_EQ(s, u" (Thai)");
  // Row 10 has no suffix, and the old text is cleared.
  EXPECT_FALSE(GetCharsetSuffix(10, s));
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(GetCharsetSuffix(18, s));
}

TEST(Characters, RightToLeftCharsets) {
  // The values sit on the edges of the ranges: 0x077F is Arabic and 0x0780 is not, 0xFB4F is
  // Hebrew and 0xFB50 Arabic. 0xFEFF, the byte order mark, stays out.
  const std::pair<char16_t, uint8_t> cases[] = {
      {0x05D0, 177}, {0x058F, 0}, {0x0600, 178}, {0x0700, 178}, {0x077F, 178}, {0x0780, 0},  {0x08A0, 178},
      {0xFB1D, 177}, {0xFB4F, 177}, {0xFB50, 178}, {0xFDCF, 178}, {0xFDD0, 0},  {0xFDF0, 178}, {0xFE70, 178},
      {0xFEFE, 178}, {0xFEFF, 0},   {u'A', 0}};
  for (auto [c, cs] : cases) EXPECT_EQ(GetRtlCharset(c), cs) << std::hex << static_cast<int>(c);
}

TEST(Characters, Windows1252Bytes) {
  EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
  EXPECT_EQ(UnicodeToCp1252(0x0178), 0x9F);
  EXPECT_EQ(UnicodeToCp1252(0x2122), 0x99);
  EXPECT_EQ(UnicodeToCp1252(0x00E9), 0xE9);
  // Byte 0x81 has no character in Windows-1252 and maps to the same code point.
  EXPECT_EQ(UnicodeToCp1252(0x0081), 0x81);
  EXPECT_EQ(UnicodeToCp1252(0x0100), 0);
  int specials = 0;
  // The bound must stay below 0xFFFF: with <= the char16_t would wrap to 0 and the loop would not
  // end.
  for (char16_t c = 0x100; c < 0xFFFF; ++c) specials += UnicodeToCp1252(c) != 0;
  // Of the 32 bytes 0x80 to 0x9F, five are unassigned, which leaves 27 with characters above 0xFF.
  EXPECT_EQ(specials, 27);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(UnicodeToCp1252(kWindows1252Table[b]), b) << b;
}

TEST(Characters, ByteInCodePage) {
  // A byte of 0 means no mapping. Private-use 0xF041 yields its low byte 0x41, but 0xF141 lies
  // outside that block. Code page 932 gives 0 even for its own kana.
  const struct {
    char16_t c;
    uint32_t cp;
    uint16_t byte;
  } cases[] = {
      {u'A', 1251, 0x41},    {0x20AC, 1251, 0x80}, {0xF041, 1252, 0x41}, {0xF141, 1252, 0},
      {0x00E9, 0, 0xE9},     {0x0416, 1251, 0xC6}, {0xFF71, 932, 0}, {0x0391, 1253, 0xC1},  {0x3042, 932, 0},
      {0x0100, 1252, 0},     {0x0102, 1250, 0xC3}, {0x4E00, 1252, 0},    {0x0416, 437, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(UnicodeToCodePageByte(c.c, c.cp), c.byte) << std::hex << static_cast<int>(c.c) << " " << std::dec << c.cp;
}

TEST(Characters, SymbolPrivateUse) {
  EXPECT_EQ(UnicodeToSymbolPrivateUse(u'A', 1252), 0xF041);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0xF0B7, 1252), 0xF0B7);
  // A character with no byte becomes the symbol space 0xF020, while one that has a byte gets
  // 0xF000 plus it: the bullet is 0x95, hence 0xF095.
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0x4E00, 0), 0xF020);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0x0005, 0), 0x0005);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0x2022, 0), 0xF095);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(u' ', 1252), 0xF020);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0, 1252), 0xF020);
  EXPECT_EQ(UnicodeToSymbolPrivateUse(0x00FF, 1252), 0xF0FF);
}

TEST(TextConversion, MultiByteToWideString) {
  std::u16string out;
  const uint8_t euro[] = {0x80, 0x9D};
  EXPECT_TRUE(MultiByteToWideString(out, euro, 2, 1252));
  EXPECT_EQ(out, u"\u20AC\u009D");
  EXPECT_TRUE(MultiByteToWideString(out, euro, 1, 42));
  EXPECT_EQ(out, u"\u20AC");
  out = u"x";
  EXPECT_FALSE(MultiByteToWideString(out, euro, 1, 437));
  EXPECT_TRUE(out.empty());
  // An empty input succeeds even for page 437, which is refused when there is a byte to convert.
  EXPECT_TRUE(MultiByteToWideString(out, euro, 0, 437));
  EXPECT_TRUE(out.empty());
  const uint8_t cyr[] = {0xC0, 0xC1, 0};
  EXPECT_TRUE(MultiByteToWideString(out, cyr, -1, 1251));
  EXPECT_EQ(out, u"\u0410\u0411");
  // For page 1200 the length is in bytes. With -1 the text ends at the first zero unit, giving
  // "AB"; with 8 the zero is kept as one of four units.
  const uint8_t utf16[] = {0x41, 0, 0x42, 0, 0, 0, 0x43, 0};
  EXPECT_TRUE(MultiByteToWideString(out, utf16, -1, 1200));
  EXPECT_EQ(out, u"AB");
  EXPECT_TRUE(MultiByteToWideString(out, utf16, 8, 1200));
  EXPECT_EQ(out, std::u16string(u"AB\0C", 4));
  // A null source with length -1 fails for page 1252 but gives an empty string for 1200.
  EXPECT_FALSE(MultiByteToWideString(out, nullptr, -1, 1252));
  EXPECT_TRUE(MultiByteToWideString(out, nullptr, -1, 1200));
  EXPECT_TRUE(out.empty());
  const uint8_t utf8[] = {0x61, 0xC3, 0xA9};
  EXPECT_TRUE(MultiByteToWideString(out, utf8, 3, 65001));
  EXPECT_EQ(out, u"a\u00E9");
  EXPECT_TRUE(MultiByteToWideString(out, utf8, 3, 0));  // the ANSI page
  EXPECT_EQ(out, u"a\u00C3\u00A9");
}

TEST(TextConversion, NarrowString) {
  EXPECT_EQ(NarrowString(u"word/m\u00E9dia.png", 65001), "word/m\xC3\xA9" "dia.png");
  EXPECT_EQ(NarrowString(u"\u20AC", 1252), "\x80");
  EXPECT_EQ(NarrowString(u"\u4E00", 1252), "?");
  // An unsupported page gives an empty string, not a "?" per character.
  EXPECT_EQ(NarrowString(u"abc", 437), "");
}

TEST(CharsetNames, GdiCharsets) {
  // The year matters: 5601-1987 is charset 129 and 5601-1992 is 130. Some spellings are loose,
  // since stray zeros still match in the ksc5601 names, yet windows1251 needs its hyphen. The
  // Western names are not recognised.
  const struct {
    std::u16string_view name;
    int charset;  // -1: not recognised
  } cases[] = {
      {u"SHIFT_JIS", 128},     {u"Shift-JIS", 128},      {u"ksc5601-1987", 129},    {u"KS_C_5601-1987", 129},
      {u"ks c-5601-1992", 130}, {u"johab", 130},          {u"Big5", 136},            {u"big-5", 136},
      {u"GB2312", 134},        {u"windows-1251", 204},   {u"windows1251", -1},      {u"x-mac-ce", 88},
      {u"x-mac-turkish", 86},  {u"ibm437", 254},         {u"IBM-850", 255},         {u"ISO_8859-9", 162},
      {u"iso-8859-1", -1},     {u"ISO-8859-1", -1},      {u"windows-1252", -1},     {u"us-ascii", -1},
      {u"", -1},               {u"mac intosh", 77},      {u"ksc056011987", 129},    {u"k0sc56011987", 129},
  };
  for (const auto& c : cases) {
    uint32_t cs = 12345;
    const bool ok = CharsetNameToGdiCharset(c.name, cs);
    // Folds refusal into -1 so that one comparison covers both the result and the charset.
    EXPECT_EQ(ok ? static_cast<int>(cs) : -1, c.charset) << std::string(c.name.begin(), c.name.end());
    if (!ok) {
      EXPECT_EQ(cs, 12345u);
    }
  }
}

}  // namespace
}  // namespace kw
