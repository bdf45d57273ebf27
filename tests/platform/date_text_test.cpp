// Dates typed as text, read in the order of the locale's short date pattern.
#include <gtest/gtest.h>

#include "platform/date_text.h"

namespace {

constexpr uint64_t kDay = 864000000000ull;
constexpr uint64_t k20261226 = 155587ull * kDay;  // days from 1601-01-01

TEST(DateText, ByTheLocalesOrder) {
  struct Case {
    const char16_t* text;
    uint32_t lcid;
    uint64_t fileTime;
  } cases[] = {
      {u"12/26/2026", 0x0409, k20261226},   // en-US: month, day, year
      {u"12/26/2026", 0, k20261226},        // the user's default reads as en-US
      {u"12/26/2026", 2048, k20261226},
      {u"26.12.2026", 0x0407, k20261226},   // de-DE: day, month, year
      {u"2026/12/26", 0x0411, k20261226},   // ja-JP: year, month, day
      {u"12/26/26", 0x0409, k20261226},     // two-digit years lie in 1930..2029
      {u"1/1/30", 0x0409, 120164ull * kDay},
      {u"12/26/2026 10:30", 0x0409, k20261226},  // a time after the date is ignored
      {u"2/29/2025", 0x0409, 0},            // no such day
      {u"13/1/2026", 0x0409, 0},
      {u"12/26", 0x0409, 0},
      {u"soon", 0x0409, 0},
      {u"", 0x0409, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::u16string_view(c.text).size()));
    EXPECT_EQ(kw::platform::ParseDateText(c.text, c.lcid), c.fileTime);
  }
}

}  // namespace
