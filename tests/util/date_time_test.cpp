/*
 * Checks conversion between FILETIME ticks and calendar fields, and the DateTime class that reads
 * and writes W3CDTF text. DateTime keeps a UTC time together with a precision, so that a bare year
 * is written back as a bare year. Flags decide whether input or output is shifted by the local
 * zone, and the fixture pins that zone so the expected shifts are fixed. Most expected times are
 * given as distances from kSample.
 */
#include "util/date_time.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/utf16.h"
#include "platform/scoped_time_zone.h"
#include "util/parse_check.h"

namespace kw {
namespace {

// Central European time written as a POSIX rule, so no zone database is needed.
class DateTimeTest : public ::testing::Test {
 private:
  // POSIX offsets count westwards, so CET-1 is UTC+1. Summer time, UTC+2, runs from the last
  // Sunday of March to the last Sunday of October. As a member, the zone is set before the test
  // body and restored after it.
  ScopedTimeZone m_zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

// A FILETIME tick is 100 ns.
constexpr uint64_t kTicksPerSecond = 10000000;
// 2020-07-27T10:30:00Z
constexpr uint64_t kSample = 132403194000000000ull;

TEST(FileTimes, RoundTripAndLimits) {
  SystemTime t;
  ASSERT_TRUE(FileTimeToSystemTime(0, t));
  // The fields run year, month, day of week, day, then the time; 1 January 1601 was a Monday.
  EXPECT_EQ(t, (SystemTime{1601, 1, 1, 1, 0, 0, 0, 0}));
  // 1234 ms makes one second and 234 ms. The extra 9999 ticks are below a millisecond and are
  // lost, so the way back gives kSample + 1234 * 10000.
  ASSERT_TRUE(FileTimeToSystemTime(kSample + 1234 * 10000 + 9999, t));
  EXPECT_EQ(t, (SystemTime{2020, 7, 1, 27, 10, 30, 1, 234}));
  uint64_t ft = 0;
  ASSERT_TRUE(SystemTimeToFileTime(t, ft));
  EXPECT_EQ(ft, kSample + 1234 * 10000);
  // The last accepted year is 30827. The day of week, here 0, is not checked.
  EXPECT_TRUE(SystemTimeToFileTime({30827, 12, 0, 31, 23, 59, 59, 999}, ft));
  EXPECT_FALSE(SystemTimeToFileTime({30828, 1, 0, 1, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(SystemTimeToFileTime({1600, 12, 0, 31, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(SystemTimeToFileTime({2021, 2, 0, 29, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(SystemTimeToFileTime({2020, 1, 0, 1, 24, 0, 0, 0}, ft));
  EXPECT_FALSE(SystemTimeToFileTime({2020, 1, 0, 1, 0, 0, 0, 1000}, ft));
  EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ull, t));
}

TEST(FileTimes, DaysInMonth) {
  EXPECT_EQ(DaysInMonth(2, 2020), 29u);
  EXPECT_EQ(DaysInMonth(2, 2021), 28u);
  EXPECT_EQ(DaysInMonth(2, 1900), 28u);
  EXPECT_EQ(DaysInMonth(2, 2000), 29u);
  // Year 0 counts as a common year, although 0 divides by 400. A month outside 1 to 12 gives 0
  // days.
  EXPECT_EQ(DaysInMonth(2, 0), 28u);
  EXPECT_EQ(DaysInMonth(4, 2020), 30u);
  EXPECT_EQ(DaysInMonth(12, 2020), 31u);
  EXPECT_EQ(DaysInMonth(0, 2020), 0u);
  EXPECT_EQ(DaysInMonth(13, 2020), 0u);
}

TEST_F(DateTimeTest, ParseAndFormatKeepThePrecision) {
  // Precision counts the parts given: 1 year, 2 month, 3 day, 4 minutes, 5 seconds, 6 fraction. A
  // fraction is cut or padded to three digits. An offset is subtracted to reach UTC, which can
  // change the date: 23:30-02:00 is 01:30 the next day. Text after a complete zone is ignored, but
  // a malformed offset is refused.
  const struct {
    std::u16string_view in;
    uint32_t flags;
    uint32_t precision;  // 0: refused
    std::u16string_view out;
  } cases[] = {
      {u"2020", 0, 1, u"2020"},
      {u"2020-07", 0, 2, u"2020-07"},
      {u" 2020-07-27  ", 0, 3, u"2020-07-27"},
      {u"2020-02-29", 0, 3, u"2020-02-29"},
      {u"2020-07-27T10:30Z", 0, 4, u"2020-07-27T10:30Z"},
      {u"2020-07-27T10:30:05Z", 0, 5, u"2020-07-27T10:30:05Z"},
      {u"2020-07-27T10:30:05.1234567Z", 0, 6, u"2020-07-27T10:30:05.123Z"},
      {u"2020-07-27T10:30:05.5Z", 0, 6, u"2020-07-27T10:30:05.500Z"},
      {u"2020-07-27T10:30:00+02:00", 0, 5, u"2020-07-27T08:30:00Z"},
      {u"2020-07-27T10:30:00-02:00", 0, 5, u"2020-07-27T12:30:00Z"},
      {u"2020-07-27T23:30:00-02:00", 0, 5, u"2020-07-28T01:30:00Z"},
      {u"2020-07-27T10:30Zjunk", 0, 4, u"2020-07-27T10:30Z"},
      {u"2020-07-27T10:30", DateTime::kZoneOptional, 4, u"2020-07-27T10:30Z"},
      {u"2020-07-27T10:30", 0, 0, u""},
      {u"2021-02-29", 0, 0, u""},
      {u"2020-13-01", 0, 0, u""},
      {u"1600-01-01", 0, 0, u""},
      {u"30828", 0, 0, u""},
      {u"2020-07-27T10:30.5Z", 0, 0, u""},
      {u"2020-07-27T10:30:00.Z", 0, 0, u""},
      {u"2020-07-27 T10:00Z", 0, 0, u""},
      {u"2020-7-27", 0, 0, u""},
      {u"2020-07-27T24:00Z", 0, 0, u""},
      {u"2020-07-27T10:30+2:00", 0, 0, u""},
      {u"2020-07-27T10:30+02", 0, 0, u""},
      {u"2020-07-27T10:30:60Z", 0, 0, u""},
      {u"20200", 0, 0, u""},
      {u"   ", 0, 0, u""},
      {u"1601-01-01T00:30+01:00", 0, 0, u""},  // before the first FILETIME
      {u"1601-01-01T00:30-01:00", 0, 4, u"1601-01-01T01:30Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(c.in));
    DateTime d;
    ASSERT_EQ(d.ParseW3CDTF(c.in, c.flags), c.precision != 0);
    EXPECT_EQ(d.Precision(), c.precision);
    std::u16string text = u"x";
    EXPECT_EQ(d.FormatW3CDTF(text, 0), c.precision != 0);
    EXPECT_EQ(text, c.out);
    // A refused text leaves an empty value with year 0, month 1 and day 1.
    if (c.precision == 0) {
      EXPECT_TRUE(d.IsEmpty());
      EXPECT_EQ(d.Time(), (SystemTime{0, 1, 0, 1, 0, 0, 0, 0}));
    }
  }
}

TEST_F(DateTimeTest, ParsedFieldsAndZone) {
  DateTime d;
  ASSERT_TRUE(d.ParseW3CDTF(u"2020", 0));
  // Missing parts default to 1 January at midnight, and the weekday is worked out: a Wednesday.
  EXPECT_EQ(d.Time(), (SystemTime{2020, 1, 3, 1, 0, 0, 0, 0}));
  EXPECT_EQ(d.Zone(), 0);
  ASSERT_TRUE(d.ParseW3CDTF(u"2020-07-27T10:30:00+02:00", 0));
  // The offset has been applied by now, so the zone is stored as plain Z.
  EXPECT_EQ(d.Zone(), u'Z');
  EXPECT_EQ(d.FileTime(), kSample - 2 * 3600 * kTicksPerSecond);
  EXPECT_EQ(d.Time().dayOfWeek, 1);  // a Monday
  std::u16string text;
  EXPECT_TRUE(d.FormatW3CDTF(text, DateTime::kNoZone));
  EXPECT_EQ(text, u"2020-07-27T08:30:00");
  ASSERT_TRUE(d.ParseW3CDTF(u"2020-07-27", 0));
  // kNoZone also writes the time in full, although the stored precision is just the day.
  EXPECT_TRUE(d.FormatW3CDTF(text, DateTime::kNoZone));
  EXPECT_EQ(text, u"2020-07-27T00:00:00");
}

TEST_F(DateTimeTest, LocalTimeInAndOut) {
  // Summer time: local is UTC + 2.
  DateTime d;
  ASSERT_TRUE(d.ParseW3CDTF(u"2020-07-27T12:30:00Z", DateTime::kInputIsLocal));
  EXPECT_EQ(d.FileTime(), kSample);
  std::u16string text;
  EXPECT_TRUE(d.FormatW3CDTF(text, DateTime::kOutputLocal));
  EXPECT_EQ(text, u"2020-07-27T12:30:00Z");  // local numbers, still "Z"
  uint64_t ft = 0;
  EXPECT_TRUE(d.GetFileTime(ft, DateTime::kOutputLocal));
  // The shift applies to the value handed out; the stored time stays UTC, as the next call shows.
  EXPECT_EQ(ft, kSample + 2 * 3600 * kTicksPerSecond);
  EXPECT_TRUE(d.GetFileTime(ft, 0));
  EXPECT_EQ(ft, kSample);
  // Winter time: UTC + 1.
  ASSERT_TRUE(d.SetFileTime(kSample - 180ull * 86400 * kTicksPerSecond, DateTime::kInputIsLocal, 5));
  // 180 days before 27 July 2020 is 29 January, so the zone in force on that date takes off one
  // hour, not two.
  EXPECT_EQ(d.FileTime(), kSample - 180ull * 86400 * kTicksPerSecond - 3600 * kTicksPerSecond);
}

TEST_F(DateTimeTest, LocalInputTakesAnOffsetByItselfAndMayOmitTheZone) {
  // Under UTC+2 (summer): "Z" and no zone read the clock as local time; a numeric offset
  // says where the clock stands, so the zone does not shift it again (10:30+02:00 is
  // 08:30 UTC, not 06:30). A date without a time stays UTC midnight.
  const struct {
    const char16_t* text;
    // kSample is 10:30 UTC, which is 12:30 on the local summer clock. The bare date is midnight
    // UTC, 10 hours and 30 minutes earlier.
    uint64_t fileTime;
  } cases[] = {
      {u"2020-07-27T12:30:00Z", kSample},
      {u"2020-07-27T12:30:00", kSample},
      {u"2020-07-27T10:30:00+02:00", kSample - 2 * 3600 * kTicksPerSecond},
      {u"2020-07-27T10:30:00-01:00", kSample + 3600 * kTicksPerSecond},
      {u"2020-07-27T10:30:00+00:00", kSample},
      {u"2020-07-27", kSample - (10 * 3600 + 1800) * kTicksPerSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NarrowAscii(c.text));
    DateTime d;
    ASSERT_TRUE(d.ParseW3CDTF(c.text, DateTime::kInputIsLocal | DateTime::kZoneOptional));
    EXPECT_EQ(d.FileTime(), c.fileTime);
  }
  // Without kZoneOptional a time needs its zone; the other callers read no local time.
  DateTime d;
  EXPECT_FALSE(d.ParseW3CDTF(u"2020-07-27T12:30:00", DateTime::kInputIsLocal));
  ASSERT_TRUE(d.ParseW3CDTF(u"2020-07-27T10:30:00+02:00", 0));
  EXPECT_EQ(d.FileTime(), kSample - 2 * 3600 * kTicksPerSecond);
}

TEST_F(DateTimeTest, SetFileTimePrecision) {
  // Precision 6 falls to 5 when there are no milliseconds to show. Values outside 1 to 6 are
  // replaced by 5 or 6 on the same test; 10000 ticks are 1 ms. Coarser precisions are kept.
  const struct {
    uint64_t ft;
    int32_t precision;
    uint32_t stored;
  } cases[] = {
      {kSample, 6, 5}, {kSample + 10000, 6, 6}, {kSample, 0, 5}, {kSample, 9, 5}, {kSample + 10000, -1, 6},
      {kSample, 3, 3}, {kSample, 1, 1},
  };
  for (const auto& c : cases) {
    DateTime d(c.ft, 0, c.precision);
    EXPECT_EQ(d.Precision(), c.stored) << c.precision;
  }
  DateTime zero(0, DateTime::kInputIsLocal, 5);  // a zero time is never shifted
  EXPECT_EQ(zero.FileTime(), 0u);
  // Zero is a real time here: emptiness does not follow from the tick count.
  EXPECT_FALSE(zero.IsEmpty());
  uint64_t ft = 99;
  EXPECT_TRUE(zero.GetFileTime(ft, DateTime::kOutputLocal));
  EXPECT_EQ(ft, 0u);
  DateTime tooLate(0x7FFFFFFFFFFFFFFFull, 0, 5);  // year 30828
  // A time that cannot be expressed as calendar fields leaves the value empty.
  EXPECT_TRUE(tooLate.IsEmpty());
  DateTime empty;
  EXPECT_FALSE(empty.GetFileTime(ft, 0));
  std::u16string text = u"x";
  EXPECT_FALSE(empty.FormatW3CDTF(text, 0));
  EXPECT_TRUE(text.empty());
  DateTime exported(kSample, 0, 5);
  EXPECT_TRUE(exported.FormatW3CDTF(text, 0));
  EXPECT_EQ(text, u"2020-07-27T10:30:00Z");
}

}  // namespace
}  // namespace kw
