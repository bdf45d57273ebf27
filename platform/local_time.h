// Local time of the current zone (TZ, through the C library), for the conversions
// between UTC and local wall-clock time.
#pragma once

#include <cstdint>

namespace kw::platform {

struct CivilTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Seconds since 1970-01-01 UTC to the local wall-clock time; false when the C library
// cannot represent the result.
bool UtcSecondsToLocal(int64_t unixSeconds, CivilTime& local) noexcept;
// Local wall-clock time to seconds since 1970-01-01 UTC (a time that falls in a gap or
// an overlap of the zone is resolved by the C library); false when it cannot be converted.
bool LocalToUtcSeconds(const CivilTime& local, int64_t& unixSeconds) noexcept;

}  // namespace kw::platform
