// A date written after a date picture of the host ("d.M.yyyy", "dddd, MMMM dd"), with
// the day and month names of a locale (stands in for the system's date formatting).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw::platform {

struct CalendarDate {
  uint32_t year = 1601;   // 1601..30827
  uint32_t month = 1;     // 1..12
  uint32_t day = 1;       // 1..31
  uint32_t dayOfWeek = 1; // 0 Sunday .. 6 Saturday
};

// The longest text a formatted date may have (the host's buffer holds 255 units and a NUL).
inline constexpr size_t kMaxDateText = 255;

// Writes `date` after `picture` in the locale `lcid` (0 and 2048, the user's and the
// system's default, are en-US): d and dd the day, ddd and dddd the abbreviated and full day
// name, M and MM the month, MMM and MMMM its abbreviated and full name, y the last digit of
// the year, yy two digits, yyy and longer the whole year; text in single quotes is literal
// ('' is one quote); every other unit is literal. An empty picture takes the locale's short
// date pattern. The result is cut at kMaxDateText units; false (output empty) for a date out
// of range. The picture is only interpreted, never handed to a formatting function.
bool FormatDatePicture(const CalendarDate& date, uint32_t lcid, std::u16string_view picture, std::u16string& out);

// The locale's short date pattern as a picture of FormatDatePicture ("M/d/yy" for en-US).
std::u16string ShortDatePicture(uint32_t lcid);

}  // namespace kw::platform
