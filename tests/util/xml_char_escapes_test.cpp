/*
 * Exercises two notations for characters in XML text: references such as "#65" or "amp", given
 * without ampersand and semicolon, and escapes of the form _xHHHH_. Encoding writes characters
 * that XML can't carry as escapes and protects text that already looks like one; decoding reverses
 * both in a single pass. Both change the string in place, and the long inputs check that the cost
 * grows with the length alone.
 */
#include "util/xml_char_escapes.h"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

// Makes texts printable in failure messages, with control characters and non-ASCII units shown as
// question marks.
std::string N(std::u16string_view s) {
  std::string r;
  for (char16_t c : s) r += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return r;
}

TEST(CharacterReferences, DecimalAndNamed) {
  // Zero means the reference was not understood. A well-formed number below 32 or above 65535
  // gives the letter X instead, and names are case-sensitive.
  const std::pair<std::u16string_view, char16_t> cases[] = {
      {u"#65", u'A'},  {u"#10", u'X'},  {u"#70000", u'X'}, {u"#65535", 0xFFFF}, {u"#32", u' '},
      {u"#31", u'X'},  {u"#99999999999", u'X'}, {u"#x41", 0}, {u"#", 0}, {u"#6 5", 0}, {u"#-65", 0},
      {u"amp", u'&'},  {u"AMP", 0},     {u"nbsp", 0x00A0}, {u"quot", u'"'},   {u"apos", u'\''},
      {u"lt", u'<'},   {u"gt", u'>'},   {u"", 0},          {u"foo", 0},
  };
  for (auto [ref, unit] : cases) EXPECT_EQ(DecodeCharacterReference(ref), unit) << N(ref);
}

TEST(XmlCharEscapes, Decode) {
  // Decoded output is not scanned again: _x005f_ yields an underscore, and the "x0041_" after it
  // stays literal.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"_x0041__x005f_x0041_", u"A_x0041_"},
      {u"a_x000d_b", u"a\rb"},
      {u"_x00E9_", u"\u00e9"},
      {u"_x004_", u"_x004_"},
      {u"_x00g1_", u"_x00g1_"},
      {u"_x0041", u"_x0041"},
      {u"__x0041_", u"_A"},
      {u"_x_x0041_", u"_xA"},
  };
  for (auto [in, out] : cases) {
    std::u16string s(in);
    DecodeXmlCharEscapes(s);
    EXPECT_EQ(s, out) << N(in);
  }
}

TEST(XmlCharEscapes, EscapesOfKeptUnitsStayAsWritten) {
  const std::u16string_view cases[][2] = {
      {u"_x0001_", u"_x0001_"},
      {u"a_x0000_b_x0002_", u"a_x0000_b\u0002"},
      // The kept escape is passed over whole, as a decoded one would be.
      {u"_x0001_x0041_", u"_x0001_x0041_"},
      {u"_x005f_x0001_", u"_x0001_"},
  };
  for (auto [in, out] : cases) {
    std::u16string s(in);
    // Escapes of units below 2 are kept, so 0000 and 0001 remain while 0002 is decoded. If the
    // closing underscore of a kept escape could open the next one, "_x0001_x0041_" would wrongly
    // end in A.
    DecodeXmlCharEscapes(s, 2);
    EXPECT_EQ(s, out) << N(in);
  }
}

// Each escape used to move the rest of the text: four megabytes of escapes took minutes.
TEST(XmlCharEscapes, DecodingManyEscapesIsLinear) {
  std::u16string s;
  for (int i = 0; i < 600000; ++i) s += u"_x0041_";
  DecodeXmlCharEscapes(s);
  EXPECT_EQ(s, std::u16string(600000, u'A'));
}

// Protecting an escape-like text inserted into the text in place, moving its tail each
// time: a custom property of a few megabytes of "_x0041_" took minutes.
TEST(XmlCharEscapes, ProtectingManyEscapesIsLinear) {
  std::u16string s;
  for (int i = 0; i < 600000; ++i) s += u"_x0041_";
  EncodeXmlCharEscapes(s, false);
  // Each escape has 7 units, and replacing its first underscore by _x005f_ adds 6.
  ASSERT_EQ(s.size(), 600000u * 13);
  EXPECT_EQ(s.substr(0, 26), u"_x005f_x0041__x005f_x0041_");
  DecodeXmlCharEscapes(s);
  EXPECT_EQ(s.substr(0, 14), u"_x0041__x0041_");
}

TEST(XmlCharEscapes, Encode) {
  // Lone surrogates are dropped and whole pairs kept, except pairs for the last two code points of
  // a plane, such as D83F DFFF for U+1FFFF, which become two escapes. Tab and line feed are
  // escaped on request, a carriage return even without it. In "__x0041_x0042_" one protection is
  // enough, because the two candidates share an underscore.
  const struct {
    std::u16string_view in;
    bool tabs;
    std::u16string_view out;
  } cases[] = {
      {u"a\u0001b", false, u"a_x0001_b"},
      {u"a\tb\nc\rd", false, u"a\tb\nc_x000d_d"},
      {u"a\tb\n", true, u"a_x0009_b_x000a_"},
      {u"\u007f\u009f\u00a0", false, u"_x007f__x009f_\u00a0"},
      {u"\ufdd0\ufdef\ufdf0\ufffe\uffff", false, u"_xfdd0__xfdef_\ufdf0_xfffe__xffff_"},
      {u"a\xDC00" u"b", false, u"ab"},
      {u"a\xD800", false, u"a"},
      {u"\xD800\xD800\xDC00", false, u"\xD800\xDC00"},
      {u"\U0001F600", false, u"\U0001F600"},
      {u"\xD83F\xDFFF", false, u"_xd83f__xdfff_"},
      {u"\xD83F\xDFFE", false, u"_xd83f__xdffe_"},
      {u"\xD83F\xDFFD", false, u"\xD83F\xDFFD"},
      {u"_x0041_", false, u"_x005f_x0041_"},
      {u"_x00zz_", false, u"_x00zz_"},
      {u"__x0041_x0042_", false, u"__x005f_x0041_x0042_"},
      {u"_x0041__x0042_\u0001", false, u"_x005f_x0041__x005f_x0042__x0001_"},
  };
  for (const auto& c : cases) {
    std::u16string s(c.in);
    EncodeXmlCharEscapes(s, c.tabs);
    EXPECT_EQ(s, c.out) << N(c.in);
  }
}

TEST(XmlCharEscapes, NulIsEscapedAndTheTailKept) {
  // The explicit length of 12 keeps the NUL and what follows it in the string.
  std::u16string s(u"before\0after", 12);
  EncodeXmlCharEscapes(s, false);
  EXPECT_EQ(s, u"before_x0000_after");
  DecodeXmlCharEscapes(s);
  EXPECT_EQ(s, std::u16string(u"before\0after", 12));
}

TEST(XmlCharEscapes, EncodeThenDecodeGivesTheTextBack) {
  // None of these holds a lone surrogate, which encoding drops and decoding could not bring back.
  const std::u16string_view texts[] = {
      u"plain", u"_x0041_ literal", u"tab\there", u"\u0001\u0002_x005f_", u"\u0085\U0001F600", u"_x_x0041__",
  };
  for (std::u16string_view t : texts) {
    std::u16string s(t);
    EncodeXmlCharEscapes(s, true);
    DecodeXmlCharEscapes(s);
    EXPECT_EQ(s, t) << N(t);
  }
}

}  // namespace
}  // namespace kw
