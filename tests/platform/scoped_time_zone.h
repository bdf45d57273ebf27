// Sets TZ for the life of a test and puts the caller's value back after, so tests of
// local time run in a known zone written as a POSIX rule (no zone database needed).
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kw {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* saved = std::getenv("TZ")) m_saved = saved;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_saved) setenv("TZ", m_saved->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> m_saved;
};

}  // namespace kw
