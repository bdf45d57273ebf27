#include "platform/local_time.h"

#include <ctime>
#include <limits>
#include <mutex>

namespace kw::platform {
namespace {

// mktime re-reads TZ and replaces the C library's zone state on every call; conversions
// on several threads at once take their turns here, so that no thread reads the zone
// while another one rebuilds it.
std::mutex g_zoneMutex;

}  // namespace

bool UtcSecondsToLocal(int64_t unixSeconds, CivilTime& local) noexcept {
  if (unixSeconds < std::numeric_limits<time_t>::min() || unixSeconds > std::numeric_limits<time_t>::max()) return false;
  const auto t = static_cast<time_t>(unixSeconds);
  std::tm tm{};
  {
    const std::lock_guard lock(g_zoneMutex);
    if (!localtime_r(&t, &tm)) return false;
  }
  local.year = tm.tm_year + 1900;
  local.month = tm.tm_mon + 1;
  local.day = tm.tm_mday;
  local.hour = tm.tm_hour;
  local.minute = tm.tm_min;
  local.second = tm.tm_sec;
  return true;
}

bool LocalToUtcSeconds(const CivilTime& local, int64_t& unixSeconds) noexcept {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;
  // mktime gives -1 both for an error and for 1969-12-31T23:59:59 UTC; tm_wday tells them apart.
  tm.tm_wday = -1;
  time_t t;
  {
    const std::lock_guard lock(g_zoneMutex);
    t = std::mktime(&tm);
  }
  if (t == static_cast<time_t>(-1) && tm.tm_wday == -1) return false;
  unixSeconds = static_cast<int64_t>(t);
  return true;
}

}  // namespace kw::platform
