#include "platform/local_time.h"

#include <gtest/gtest.h>

#include "platform/scoped_time_zone.h"

namespace kw::platform {
namespace {

class LocalTime : public ::testing::Test {
 private:
  ScopedTimeZone m_zone{"EST5EDT,M3.2.0,M11.1.0"};
};

TEST_F(LocalTime, BothDirectionsFollowTheZoneRules) {
  CivilTime local;
  ASSERT_TRUE(UtcSecondsToLocal(0, local));  // 1970-01-01T00:00Z is 19:00 the day before in New York
  EXPECT_EQ(local.year, 1969);
  EXPECT_EQ(local.day, 31);
  EXPECT_EQ(local.hour, 19);
  int64_t seconds = 1;
  ASSERT_TRUE(LocalToUtcSeconds({1969, 12, 31, 19, 0, 0}, seconds));
  EXPECT_EQ(seconds, 0);
  ASSERT_TRUE(LocalToUtcSeconds({1969, 12, 31, 18, 59, 59}, seconds));  // mktime's -1 is a real answer here
  EXPECT_EQ(seconds, -1);
  ASSERT_TRUE(LocalToUtcSeconds({2020, 7, 1, 12, 0, 0}, seconds));  // daylight time: UTC - 4
  EXPECT_EQ(seconds, 1593619200);
  ASSERT_TRUE(UtcSecondsToLocal(-11644473600, local));  // 1601-01-01T00:00Z
  EXPECT_EQ(local.year, 1600);
  ASSERT_TRUE(UtcSecondsToLocal(910692730085, local));  // 30828
  EXPECT_EQ(local.year, 30828);
}

}  // namespace
}  // namespace kw::platform
