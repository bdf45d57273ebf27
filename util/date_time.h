// Date-times kept as UTC SYSTEMTIME and FILETIME with the precision they were given in,
// read from and written as W3C date-time text (W3CDTF, as ECMA-376 uses it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

struct SystemTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
  bool operator==(const SystemTime&) const = default;
};

// FILETIME: 100-nanosecond units since 1601-01-01 UTC. Valid SYSTEMTIMEs have years
// 1601..30827; a FILETIME must stay below 2^63.
bool FileTimeToSystemTime(uint64_t fileTime, SystemTime& time) noexcept;
bool SystemTimeToFileTime(const SystemTime& time, uint64_t& fileTime) noexcept;
// Through the current zone of the C library.
bool SystemTimeToLocalTime(const SystemTime& utc, SystemTime& local) noexcept;
bool LocalTimeToSystemTime(const SystemTime& local, SystemTime& utc) noexcept;

// 31, 30, 28 or 29 for months 1..12, 0 otherwise; February has 29 days in a year that is
// not 0, divisible by 4 and not a century other than one divisible by 400.
uint32_t DaysInMonth(uint32_t month, uint32_t year) noexcept;

class DateTime {
 public:
  static constexpr uint32_t kInputIsLocal = 0x1;    // the value given is local time
  static constexpr uint32_t kZoneOptional = 0x2;    // a time without zone is taken as UTC
  static constexpr uint32_t kOutputLocal = 0x10000; // convert to local time for output
  static constexpr uint32_t kNoZone = 0x20000;      // write date and time to seconds, no zone

  // Precision: 0 empty, 1 year, 2 month, 3 date, 4 hours and minutes, 5 seconds, 6 milliseconds.
  DateTime() noexcept { Clear(); }
  DateTime(uint64_t fileTime, uint32_t flags, int32_t precision) noexcept;

  bool SetFileTime(uint64_t fileTime, uint32_t flags, int32_t precision) noexcept;
  bool GetFileTime(uint64_t& fileTime, uint32_t flags) const noexcept;
  // Written at the value's precision; with kOutputLocal the numbers are local time and the
  // "Z" is still written.
  bool FormatW3CDTF(std::u16string& text, uint32_t flags) const;
  bool ParseW3CDTF(std::u16string_view text, uint32_t flags);

  bool IsEmpty() const noexcept { return m_precision == 0; }
  const SystemTime& Time() const noexcept { return m_time; }
  uint64_t FileTime() const noexcept { return m_fileTime; }
  uint32_t Precision() const noexcept { return m_precision; }
  // "Z" once a time with a zone (or, where allowed, without one) was parsed; 0 otherwise.
  char16_t Zone() const noexcept { return m_zone; }

 private:
  void Clear() noexcept;

  SystemTime m_time;
  uint64_t m_fileTime = 0;
  uint32_t m_precision = 0;
  char16_t m_zone = 0;
};

}  // namespace kw
