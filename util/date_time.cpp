/*
 * Converts between FILETIME ticks, calendar fields and W3CDTF text, using day counts as the common
 * ground. Local time goes through the platform layer in Unix seconds, which carry no milliseconds,
 * so those are passed round it separately. DateTime holds the same UTC moment both as fields and
 * as ticks. Its setters clear the object first, work in local variables and store the result only
 * at the end, so a failed call leaves it empty, with precision 0.
 */
#include "util/date_time.h"

#include <array>
#include <cstdio>

#include "platform/local_time.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) noexcept {
  // The year is taken to start in March, which puts the leap day at its end, where it cannot shift
  // the months before it.
  y -= m <= 2;
  // Rounds down for negative years too, so that yoe stays in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 gives the days before a month: April is 155 / 5 =
  // 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. For z = 0 the era is 4, doe 135080, yoe 369, doy 306 and mp 10,
// which gives 1970-01-01.
constexpr void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) noexcept {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term keeps the final day of an era,
  // 146096, in year 399 instead of year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

static_assert(DaysFromCivil(1601, 1, 1) == -kUnixEpochDays);

// The day of the week is not checked, since it is derived from the date. A leap second, 60, is
// refused.
bool ValidFields(const SystemTime& t) noexcept {
  return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.month, t.year) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
         t.milliseconds < 1000;
}

// Drops the part below a second and is negative before 1970.
int64_t UnixSecondsOf(uint64_t fileTime) noexcept {
  return static_cast<int64_t>(fileTime / kTicksPerSecond) - kUnixEpochDays * kSecondsPerDay;
}

bool FromUnixSeconds(int64_t seconds, uint16_t ms, SystemTime& out) noexcept {
  const int64_t sinceEpoch = seconds + kUnixEpochDays * kSecondsPerDay;
  // A moment before 1601 has no FILETIME; the unsigned cast below would turn it into a huge one.
  if (sinceEpoch < 0) return false;
  const auto ft = static_cast<uint64_t>(sinceEpoch) * kTicksPerSecond + ms * kTicksPerMs;
  return FileTimeToSystemTime(ft, out);
}

std::u16string Widen(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// Reads exactly n decimal digits at pos.
bool Digits(std::u16string_view s, size_t& pos, size_t n, uint32_t& value) noexcept {
  // Needs pos to be no greater than the size, or the unsigned subtraction wraps. On failure both
  // pos and value stay as they were.
  if (s.size() - pos < n) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[pos + i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  pos += n;
  value = v;
  return true;
}

bool At(std::u16string_view s, size_t pos, char16_t c) noexcept { return pos < s.size() && s[pos] == c; }

}  // namespace

bool FileTimeToSystemTime(uint64_t fileTime, SystemTime& time) noexcept {
  // The largest value accepted falls in the year 30828, one beyond what ValidFields allows, so a
  // successful result here can still be refused by SystemTimeToFileTime.
  if (fileTime > kMaxFileTime) return false;
  const uint64_t totalSeconds = fileTime / kTicksPerSecond;
  const auto days = static_cast<int64_t>(totalSeconds / kSecondsPerDay);
  const auto secs = static_cast<int64_t>(totalSeconds % kSecondsPerDay);
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days - kUnixEpochDays, y, m, d);
  time.year = static_cast<uint16_t>(y);
  time.month = static_cast<uint16_t>(m);
  time.day = static_cast<uint16_t>(d);
  time.dayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  time.hour = static_cast<uint16_t>(secs / 3600);
  time.minute = static_cast<uint16_t>(secs / 60 % 60);
  time.second = static_cast<uint16_t>(secs % 60);
  // Ticks below a whole millisecond are dropped.
  time.milliseconds = static_cast<uint16_t>(fileTime % kTicksPerSecond / kTicksPerMs);
  return true;
}

bool SystemTimeToFileTime(const SystemTime& t, uint64_t& fileTime) noexcept {
  if (!ValidFields(t)) return false;
  // 1601-01-01 gives 0, and ValidFields has already ruled out earlier dates, so the unsigned cast
  // below is sound.
  const int64_t days = DaysFromCivil(t.year, t.month, t.day) + kUnixEpochDays;
  const int64_t seconds = days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
  fileTime = static_cast<uint64_t>(seconds) * kTicksPerSecond + t.milliseconds * kTicksPerMs;
  return true;
}

bool SystemTimeToLocalTime(const SystemTime& utc, SystemTime& local) noexcept {
  uint64_t ft = 0;
  if (!SystemTimeToFileTime(utc, ft)) return false;
  platform::CivilTime c;
  if (!platform::UtcSecondsToLocal(UnixSecondsOf(ft), c)) return false;
  SystemTime r;
  r.year = static_cast<uint16_t>(c.year);
  r.month = static_cast<uint16_t>(c.month);
  r.day = static_cast<uint16_t>(c.day);
  r.hour = static_cast<uint16_t>(c.hour);
  r.minute = static_cast<uint16_t>(c.minute);
  r.second = static_cast<uint16_t>(c.second);
  r.milliseconds = utc.milliseconds;
  // Tests the year as the platform gave it, because the copy in r was narrowed to 16 bits and a
  // wrapped year could look valid.
  if (c.year < 1601 || c.year > 30827 || !SystemTimeToFileTime(r, ft)) return false;
  return FileTimeToSystemTime(ft, local);  // also sets the day of the week
}

bool LocalTimeToSystemTime(const SystemTime& local, SystemTime& utc) noexcept {
  if (!ValidFields(local)) return false;
  platform::CivilTime c{local.year, local.month, local.day, local.hour, local.minute, local.second};
  int64_t seconds = 0;
  if (!platform::LocalToUtcSeconds(c, seconds)) return false;
  SystemTime r;
  // The zone shift can carry a time at either end of the range out of it, so the result is checked
  // again before utc is written.
  if (!FromUnixSeconds(seconds, local.milliseconds, r) || !ValidFields(r)) return false;
  utc = r;
  return true;
}

uint32_t DaysInMonth(uint32_t month, uint32_t year) noexcept {
  constexpr std::array<uint8_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year != 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// The result of SetFileTime is not reported; a caller finds a failure through IsEmpty.
DateTime::DateTime(uint64_t fileTime, uint32_t flags, int32_t precision) noexcept {
  Clear();
  SetFileTime(fileTime, flags, precision);
}

// Year 0 is outside the valid range, so these fields are not a usable date. Precision 0 is what
// marks the object as empty.
void DateTime::Clear() noexcept {
  m_time = SystemTime{};
  m_time.month = 1;
  m_time.day = 1;
  m_fileTime = 0;
  m_precision = 0;
  m_zone = 0;
}

bool DateTime::SetFileTime(uint64_t fileTime, uint32_t flags, int32_t precision) noexcept {
  // Zero is kept as zero and not treated as a local time; east of UTC the conversion would land
  // before 1601 and fail.
  if (fileTime == 0) flags &= ~kInputIsLocal;
  Clear();
  SystemTime t;
  if (!FileTimeToSystemTime(fileTime, t)) return false;
  if (flags & kInputIsLocal) {
    SystemTime utc;
    if (!LocalTimeToSystemTime(t, utc)) return false;
    t = utc;
  }
  uint64_t ft = 0;
  // Rebuilding the ticks from the fields keeps both forms equal: 12345 ticks are stored as 10000.
  // It also refuses the year 30828.
  if (!SystemTimeToFileTime(t, ft)) return false;
  m_time = t;
  m_fileTime = ft;
  m_precision = (precision >= 1 && precision <= 6) ? static_cast<uint32_t>(precision) : 6;
  // Whole seconds are then written without ".000", even when the caller asked for precision 6.
  if (m_precision == 6 && t.milliseconds == 0) m_precision = 5;
  return true;
}

bool DateTime::GetFileTime(uint64_t& fileTime, uint32_t flags) const noexcept {
  if (IsEmpty()) return false;
  if (!(flags & kOutputLocal)) {
    fileTime = m_fileTime;
    return true;
  }
  // Mirrors SetFileTime: zero is handed back unshifted.
  if (m_fileTime == 0) {
    fileTime = 0;
    return true;
  }
  SystemTime local;
  uint64_t ft = 0;
  if (!SystemTimeToLocalTime(m_time, local) || !SystemTimeToFileTime(local, ft)) return false;
  fileTime = ft;
  return true;
}

bool DateTime::FormatW3CDTF(std::u16string& text, uint32_t flags) const {
  text.clear();
  if (IsEmpty()) return false;
  SystemTime t = m_time;
  if (flags & kOutputLocal) {
    if (!SystemTimeToLocalTime(m_time, t)) return false;
  }
  const unsigned y = t.year, mo = t.month, d = t.day, h = t.hour, mi = t.minute, s = t.second,
                 ms = t.milliseconds;
  char buf[64];
  // kNoZone overrides the precision, so a value known only to the year is still written in full,
  // with its default month, day and time.
  if (flags & kNoZone) {
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", y, mo, d, h, mi, s);
  } else {
    switch (m_precision) {
      case 1: std::snprintf(buf, sizeof buf, "%04u", y); break;
      case 2: std::snprintf(buf, sizeof buf, "%04u-%02u", y, mo); break;
      case 3: std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, mo, d); break;
      case 4: std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02uZ", y, mo, d, h, mi); break;
      case 5: std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", y, mo, d, h, mi, s); break;
      // Only precision 6 gets here, as an empty value has already returned.
      default: std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", y, mo, d, h, mi, s, ms); break;
    }
  }
  text = Widen(buf);
  return true;
}

bool DateTime::ParseW3CDTF(std::u16string_view input, uint32_t flags) {
  Clear();
  std::u16string copy(input);
  if (TrimSpaces(copy) == 0) return false;
  // s points into copy, so copy must not change from here on.
  const std::u16string_view s = copy;
  size_t pos = 0;
  SystemTime t;
  t.month = 1;
  t.day = 1;
  uint32_t v = 0;
  uint32_t precision = 0;
  int64_t offsetMinutes = 0;  // east of UTC
  bool zoned = false;
  bool numericOffset = false;  // +hh:mm or -hh:mm

  if (!Digits(s, pos, 4, v) || v < 1601 || v > 30827) return false;
  t.year = static_cast<uint16_t>(v);
  precision = 1;
  // The text may end after the year, the month or the day, and the parts left out keep their first
  // value: "2024" becomes 2024-01-01T00:00:00 with precision 1.
  if (pos < s.size()) {
    if (!At(s, pos, u'-')) return false;
    ++pos;
    if (!Digits(s, pos, 2, v) || v < 1 || v > 12) return false;
    t.month = static_cast<uint16_t>(v);
    precision = 2;
  }
  if (pos < s.size()) {
    if (!At(s, pos, u'-')) return false;
    ++pos;
    // Relies on the year and month already being in t: "2023-02-29" is refused, "2024-02-29" is
    // not.
    if (!Digits(s, pos, 2, v) || v < 1 || v > DaysInMonth(t.month, t.year)) return false;
    t.day = static_cast<uint16_t>(v);
    precision = 3;
  }
  if (pos < s.size()) {
    if (!At(s, pos, u'T')) return false;
    ++pos;
    if (!Digits(s, pos, 2, v) || v > 23) return false;
    t.hour = static_cast<uint16_t>(v);
    if (!At(s, pos, u':')) return false;
    ++pos;
    if (!Digits(s, pos, 2, v) || v > 59) return false;
    t.minute = static_cast<uint16_t>(v);
    precision = 4;
    if (At(s, pos, u':')) {
      ++pos;
      if (!Digits(s, pos, 2, v) || v > 59) return false;
      t.second = static_cast<uint16_t>(v);
      precision = 5;
      if (At(s, pos, u'.')) {
        ++pos;
        uint32_t frac = 0, scale = 1, digits = 0;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
          // Digits after the sixth are read past but not used.
          if (digits < 6) {
            frac = frac * 10 + (s[pos] - u'0');
            scale *= 10;
          }
          ++digits;
          ++pos;
        }
        if (digits == 0) return false;
        // Cuts off instead of rounding, so the result stays below 1000: ".5" gives 5 * 1000 / 10 =
        // 500 and ".1239" gives 123.
        t.milliseconds = static_cast<uint16_t>(uint64_t{frac} * 1000 / scale);
        precision = 6;
      }
    }
    if (pos == s.size()) {
      if (!(flags & kZoneOptional)) return false;
    } else if (s[pos] == u'Z') {
      ++pos;
    } else if (s[pos] == u'+' || s[pos] == u'-') {
      const bool east = s[pos] == u'+';
      ++pos;
      uint32_t h = 0, m = 0;
      if (!Digits(s, pos, 2, h) || h > 23 || !At(s, pos, u':')) return false;
      ++pos;
      if (!Digits(s, pos, 2, m) || m > 59) return false;
      offsetMinutes = (east ? 1 : -1) * static_cast<int64_t>(60 * h + m);
      numericOffset = true;
    } else {
      return false;
    }
    // Reached only when the text has a time. A bare date is therefore not converted under
    // kInputIsLocal and keeps its day.
    zoned = true;
  }

  // A local value is converted by the zone, unless its own offset says where it stands:
  // then that offset alone makes it UTC.
  if (zoned && (flags & kInputIsLocal) && !numericOffset) {
    SystemTime utc;
    if (!LocalTimeToSystemTime(t, utc)) return false;
    t = utc;
  }
  uint64_t ft = 0;
  if (!SystemTimeToFileTime(t, ft)) return false;
  // One minute is 600000000 ticks. The size of the offset is taken apart from its sign because ft
  // is unsigned.
  const uint64_t shift = static_cast<uint64_t>(offsetMinutes < 0 ? -offsetMinutes : offsetMinutes) * 600000000ull;
  // A zone east of UTC is ahead of it, so its offset is subtracted: 12:00+02:00 is 10:00 UTC. The
  // test below stops the subtraction from wrapping before 1601.
  if (offsetMinutes > 0) {
    if (shift > ft) return false;
    ft -= shift;
  } else {
    ft += shift;
  }
  SystemTime result;
  // Recomputes the fields, as the offset may cross a day or a year: 2024-01-01T00:30+01:00 becomes
  // 2023-12-31T23:30. This also fills in the day of the week.
  if (!FileTimeToSystemTime(ft, result) || !ValidFields(result)) return false;
  m_time = result;
  m_fileTime = ft;
  // Kept as written, unlike in SetFileTime: a fraction of ".000" stays at precision 6.
  m_precision = precision;
  m_zone = zoned ? u'Z' : 0;
  return true;
}

}  // namespace kw
