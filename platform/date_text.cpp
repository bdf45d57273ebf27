/*
 * Takes the first three digit runs of a text, gives them to day, month and year in the order of
 * the locale's ICU short date pattern, checks the result against the calendar and scales its day
 * count to 100 ns units. Whatever stands between the numbers is skipped unread. The locale is
 * looked up once three numbers are found, and if ICU fails there the order is month, day, year.
 */
#include "platform/date_text.h"

#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <array>
#include <memory>

namespace kw::platform {

namespace {

// The values index the seen array in PatternOrder, so they must stay 0 to 2.
enum class Part { kDay, kMonth, kYear };
using Order = std::array<Part, 3>;

constexpr Order kMonthDayYear{Part::kMonth, Part::kDay, Part::kYear};

// The order of day, month and year in the locale's short date pattern.
Order PatternOrder(uint32_t lcid) {
  if (lcid == 0 || lcid == 2048) lcid = 0x0409;
  char locale[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode e = U_ZERO_ERROR;
  uloc_getLocaleForLCID(lcid, locale, sizeof locale, &e);
  if (U_FAILURE(e) || locale[0] == 0) return kMonthDayYear;
  e = U_ZERO_ERROR;
  std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
      udat_open(UDAT_NONE, UDAT_SHORT, locale, nullptr, 0, nullptr, 0, &e), &udat_close);
  if (U_FAILURE(e) || !format) return kMonthDayYear;
  std::array<UChar, 128> pattern{};
  e = U_ZERO_ERROR;
  const int32_t n = udat_toPattern(format.get(), false, pattern.data(), static_cast<int32_t>(pattern.size()), &e);
  if (U_FAILURE(e) || n <= 0) return kMonthDayYear;
  Order order{};
  size_t found = 0;
  bool seen[3] = {false, false, false};
  bool quoted = false;
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(pattern.size()) && found < 3; ++i) {
    const UChar c = pattern[static_cast<size_t>(i)];
    // A doubled quote flips the flag twice and so leaves it as it was.
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    Part p;
    if (c == u'd') p = Part::kDay;
    else if (c == u'M' || c == u'L') p = Part::kMonth;
    else if (c == u'y' || c == u'Y' || c == u'u') p = Part::kYear;
    else continue;
    // The first letter of a run sets the place and its repeats are skipped: dd.MM.yy gives day,
    // month, year.
    if (seen[static_cast<size_t>(p)]) continue;
    seen[static_cast<size_t>(p)] = true;
    order[found++] = p;
  }
  return found == 3 ? order : kMonthDayYear;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t DaysIn(uint32_t month, int64_t year) {
  static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29u : kDays[month - 1];
}

// Days from 1601-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysSince1601(int64_t y, uint32_t m, uint32_t d) {
  // Days from civil, shifted so that March starts the year.
  y -= m <= 2 ? 1 : 0;
  // Works in eras of 400 years, 146097 days each. For 2024-03-01: era 5, yoe 24, mp 0, doy 0, doe
  // 8766, so days1970 is 19783 and the result 154557.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (m + 9) % 12;
  // Gives the days before the month, counted from March: April (mp 1) 31, May (mp 2) 61. February
  // comes last, so a leap day shifts no other month.
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days1970 = era * 146097 + doe - 719468;
  return days1970 + 134774;  // 1601-01-01 lies 134774 days before 1970-01-01
}

}  // namespace

uint64_t ParseDateText(std::u16string_view text, uint32_t lcid) {
  // The first three numbers; at most five digits each (nothing longer is a date part).
  std::array<uint32_t, 3> numbers{};
  std::array<uint32_t, 3> digits{};
  size_t count = 0;
  size_t i = 0;
  while (count < 3 && i < text.size()) {
    if (text[i] < u'0' || text[i] > u'9') {
      ++i;
      continue;
    }
    uint32_t v = 0, n = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      // One longer run rejects the whole text, so 20240131 gives 0; the limit also keeps v from
      // overflowing.
      if (++n > 5) return 0;
      v = v * 10 + (text[i] - u'0');
      ++i;
    }
    numbers[count] = v;
    digits[count] = n;
    ++count;
  }
  if (count < 3) return 0;
  const Order order = PatternOrder(lcid);
  int64_t year = 0;
  uint32_t month = 0, day = 0;
  for (size_t k = 0; k < 3; ++k) {
    switch (order[k]) {
      case Part::kDay: day = numbers[k]; break;
      case Part::kMonth: month = numbers[k]; break;
      case Part::kYear:
        year = numbers[k];
        // The number of digits typed decides, not the value: 29 becomes 2029 and 30 becomes 1930,
        // but 0029 stays 29 and fails the range check.
        if (digits[k] <= 2) year += year < 30 ? 2000 : 1900;
        break;
    }
  }
  // The month is tested before DaysIn, which uses it as an array index.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysIn(month, year)) return 0;
  return static_cast<uint64_t>(DaysSince1601(year, month, day)) * 864000000000ull;
}

}  // namespace kw::platform
