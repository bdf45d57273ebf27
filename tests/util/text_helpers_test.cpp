/*
 * Checks the low-level text helpers: length functions that survive null and unreadable memory,
 * ASCII case handling, and edits made in place. The length tests use two adjacent pages, the
 * second of which cannot be read, and place text right at the border so that one step too far
 * would fault. The case tests keep ASCII folding apart from UpperCaseChar, which also maps letters
 * beyond ASCII.
 */
#include "util/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/two_pages.h"

namespace kw {
namespace {

TEST(SafeLengths, NullAndBounds) {
  EXPECT_EQ(SafeStrLen(nullptr), -1);
  EXPECT_EQ(SafeStrLen(""), 0);
  EXPECT_EQ(SafeStrLen("abc"), 3);
  EXPECT_EQ(SafeWcsLen(nullptr), -1);
  EXPECT_EQ(SafeWcsLen(u"ab"), 2);
  // A bound of 0 needs no read, so even null gives 0. With a larger bound null gives 0xFFFFFFFF,
  // the unsigned counterpart of -1.
  EXPECT_EQ(SafeWcsNLen(nullptr, 0), 0u);
  EXPECT_EQ(SafeWcsNLen(nullptr, 5), 0xFFFFFFFFu);
  EXPECT_EQ(SafeWcsNLen(u"abcdef", 4), 4u);
  EXPECT_EQ(SafeWcsNLen(u"ab", 4), 2u);
}

// Two pages: a readable one followed by one that cannot be read.
class GuardedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running on a null base or an unprotected
    // page.
    ASSERT_NE(m_base, nullptr);
    ASSERT_TRUE(m_pages.Protect(1, PROT_NONE));
  }
  // Must stay the first member: m_page and m_base are initialised from it, and members are
  // initialised in declaration order.
  TwoPages m_pages;
  const size_t m_page = m_pages.Page();
  uint8_t* const m_base = m_pages.Base();
};

TEST_F(GuardedPages, TextRunningIntoUnreadableMemoryCountsAsUnreadable) {
  std::memset(m_base, 'a', m_page);  // no NUL before the guard page
  // The last four readable bytes hold four narrow characters or two char16_t units, none of them
  // NUL, so an unbounded scan reaches the guard page.
  EXPECT_EQ(SafeStrLen(reinterpret_cast<const char*>(m_base + m_page - 4)), -1);
  EXPECT_EQ(SafeWcsLen(reinterpret_cast<const char16_t*>(m_base + m_page - 4)), -1);
  EXPECT_EQ(SafeWcsNLen(reinterpret_cast<const char16_t*>(m_base + m_page - 4), 100), 0xFFFFFFFFu);
  // The bound is met after exactly the two readable units, so the guard page is not read.
  EXPECT_EQ(SafeWcsNLen(reinterpret_cast<const char16_t*>(m_base + m_page - 4), 2), 2u);
  EXPECT_EQ(SafeStrLen(reinterpret_cast<const char*>(m_base + m_page)), -1);
  // Two zero bytes are needed to form one char16_t NUL. The same four bytes now read as "aa" for
  // char and as a single unit for char16_t.
  m_base[m_page - 1] = 0;
  m_base[m_page - 2] = 0;
  EXPECT_EQ(SafeStrLen(reinterpret_cast<const char*>(m_base + m_page - 4)), 2);
  EXPECT_EQ(SafeWcsLen(reinterpret_cast<const char16_t*>(m_base + m_page - 4)), 1);
}

TEST(AsciiCase, EqualsIgnoreCase) {
  EXPECT_TRUE(EqualsIgnoreCaseAscii(u"UnKnOwN", u"unknown"));
  EXPECT_FALSE(EqualsIgnoreCaseAscii(u"abc", u"abcd"));
  // Only ASCII letters fold.
  EXPECT_FALSE(EqualsIgnoreCaseAscii(u"\u00e9", u"\u00c9"));
  // These two differ by 0x20, just as upper and lower case letters do, so a fold by that bit alone
  // would equate them.
  EXPECT_FALSE(EqualsIgnoreCaseAscii(u"[", u"{"));
  // A NUL both texts have ends the comparison.
  EXPECT_TRUE(EqualsIgnoreCaseAscii(std::u16string_view(u"a\0x", 3), std::u16string_view(u"A\0y", 3)));
  EXPECT_FALSE(EqualsIgnoreCaseAscii(std::u16string_view(u"a\0x", 3), std::u16string_view(u"ayx", 3)));

  EXPECT_TRUE(EqualsIgnoreCaseAsciiN(u" ce", u" CE", 3));
  EXPECT_TRUE(EqualsIgnoreCaseAsciiN(u"ab", u"AB", 10));   // common NUL
  EXPECT_FALSE(EqualsIgnoreCaseAsciiN(u"ab", u"ABC", 10));  // NUL on one side
  // The third characters differ, but the count of 2 ends the comparison before them.
  EXPECT_TRUE(EqualsIgnoreCaseAsciiN(u"abX", u"ABY", 2));
  EXPECT_TRUE(EqualsIgnoreCaseAsciiN(u"x", u"y", 0));
}

TEST(AsciiCase, MakeLowerAndUpper) {
  std::u16string s = u"Ab\u00c9z";
  // The result tells whether anything changed, so a second call on the same text gives false.
  EXPECT_TRUE(MakeLowerAscii(s));
  EXPECT_EQ(s, u"ab\u00c9z");
  EXPECT_FALSE(MakeLowerAscii(s));
  EXPECT_TRUE(MakeUpperAscii(s));
  EXPECT_EQ(s, u"AB\u00c9Z");
  EXPECT_FALSE(MakeUpperAscii(s));
}

TEST(AsciiCase, UpperCaseChar) {
  // Characters without a single-unit upper case come back unchanged, such as U+00DF and a lone
  // surrogate. U+00FF maps to U+0178, outside Latin-1, so subtracting 0x20 would not do.
  const std::pair<char16_t, char16_t> cases[] = {
      {u'a', u'A'},       {u'z', u'Z'},           {u'A', u'A'},      {u'1', u'1'}, {u'{', u'{'},
      {u'\u00e9', u'\u00c9'}, {u'\u00ff', u'\u0178'}, {u'\u03b1', u'\u0391'}, {u'\u0436', u'\u0416'},
      {u'\u00df', u'\u00df'}, {0xD83D, 0xD83D}, {u'\u4e00', u'\u4e00'},
  };
  for (auto [in, out] : cases) EXPECT_EQ(UpperCaseChar(in), out) << static_cast<int>(in);
}

TEST(InPlaceEdits, TrimReplaceAndSeparators) {
  const std::pair<std::u16string_view, std::u16string_view> trims[] = {
      {u"  a b  ", u"a b"}, {u"   ", u""}, {u"", u""}, {u"\ta\t", u"\ta\t"}, {u"x", u"x"}};
  for (auto [in, out] : trims) {
    std::u16string s(in);
    // The return value is the length after trimming. Only U+0020 is trimmed: the text with tabs at
    // both ends stays whole.
    EXPECT_EQ(TrimSpaces(s), out.size());
    EXPECT_EQ(s, out);
  }
  std::u16string k = u"a\tb\tc";
  TabsToCommas(k);
  EXPECT_EQ(k, u"a,b,c");
  // This restores the text because it had no commas of its own; those would become tabs as well.
  CommasToTabs(k);
  EXPECT_EQ(k, u"a\tb\tc");
  ReplaceChar(k, u'\t', u' ');
  EXPECT_EQ(k, u"a b c");
}

}  // namespace
}  // namespace kw
