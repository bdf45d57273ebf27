// Dates written after a host date picture, with the locale's names.
#include <gtest/gtest.h>

#include "platform/date_format.h"

namespace {

using kw::platform::CalendarDate;
using kw::platform::FormatDatePicture;

// The fourth value is the day of the week, with 6 for Saturday.
constexpr CalendarDate k20261226{2026, 12, 26, 6};  // a Saturday
// Single-digit month and day and a year ending in 05 make padding visible: M gives 3 and MM gives
// 03.
constexpr CalendarDate k20050305{2005, 3, 5, 6};

// Keeps just the low byte of each unit, which is enough for the ASCII pictures it labels in
// traces.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(DateFormat, PictureFields) {
  // The length of a run of one letter picks the form. For 2005, y gives 5, yy gives 05, and three
  // or more give the full year. Letters are case-sensitive: M is the month, while the mm in h:mm
  // is copied as it stands. A quote left open runs to the end of the picture.
  struct Case {
    CalendarDate date;
    uint32_t lcid;
    const char16_t* picture;
    const char16_t* text;
  } cases[] = {
      {k20261226, 0x0409, u"M/d/yyyy", u"12/26/2026"},
      {k20050305, 0x0409, u"M/d/yyyy", u"3/5/2005"},
      {k20050305, 0x0409, u"MM/dd/yy", u"03/05/05"},
      {k20050305, 0x0409, u"y yy yyy yyyy yyyyy", u"5 05 2005 2005 2005"},
      {k20261226, 0x0409, u"dddd, MMMM dd, yyyy", u"Saturday, December 26, 2026"},
      {k20261226, 0x0409, u"ddd d MMM", u"Sat 26 Dec"},
      {k20261226, 2048, u"dddd", u"Saturday"},  // the system default is en-US
      {k20261226, 0, u"MMMM", u"December"},
      {k20261226, 0x0407, u"d. MMMM yyyy", u"26. Dezember 2026"},
      {k20261226, 0x040C, u"dddd d MMMM", u"samedi 26 d\u00E9cembre"},
      // Quoted text is literal, '' is a quote; other units are literal too.
      {k20261226, 0x0409, u"'day' d 'of' MMMM", u"day 26 of December"},
      {k20261226, 0x0409, u"d''M", u"26'12"},
      {k20261226, 0x0409, u"'it''s' d", u"it's 26"},
      {k20261226, 0x0409, u"%s %n {0} g gg h:mm", u"%s %n {0} g gg h:mm"},
      {k20261226, 0x0409, u"'unclosed d", u"unclosed d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.picture));
    std::u16string out;
    ASSERT_TRUE(FormatDatePicture(c.date, c.lcid, c.picture, out));
    EXPECT_EQ(out, c.text);
  }
}

// The year's width comes from the locale as well as the order: two digits for 0x0409 and 0x0407,
// four for 0x0411.
TEST(DateFormat, EmptyPictureTakesTheLocalesShortDate) {
  std::u16string out;
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x0409, u"", out));
  EXPECT_EQ(out, u"12/26/26");
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x0407, u"", out));
  EXPECT_EQ(out, u"26.12.26");
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x0411, u"", out));
  EXPECT_EQ(out, u"2026/12/26");
  // An LCID that names no locale reads as en-US.
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x7FFF, u"", out));
  EXPECT_EQ(out, u"12/26/26");
}

TEST(DateFormat, LongResultsAreCutAndBadDatesRefused) {
  std::u16string out;
  const std::u16string longPicture(400, u'x');
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x0409, longPicture, out));
  EXPECT_EQ(out.size(), kw::platform::kMaxDateText);
  // Here the text grows while formatting: 40 pictures of 5 units are 200 units, but "December "
  // makes them 360. The limit therefore has to hold for the result, and a cut result still counts
  // as success.
  std::u16string names;
  for (int i = 0; i < 40; ++i) names += u"MMMM ";
  ASSERT_TRUE(FormatDatePicture(k20261226, 0x0409, names, out));
  EXPECT_EQ(out.size(), kw::platform::kMaxDateText);
  // The output still holds the cut text from the call above, so the next check shows that a
  // refusal clears it.
  EXPECT_FALSE(FormatDatePicture({2026, 13, 1, 0}, 0x0409, u"d", out));
  EXPECT_TRUE(out.empty());
  // The first of January 1600 is a real day, so this refusal is about the range of years.
  EXPECT_FALSE(FormatDatePicture({1600, 1, 1, 0}, 0x0409, u"d", out));
}

}  // namespace
