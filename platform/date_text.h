// Reading a date typed as text the way a locale writes short dates (stands in for the
// system's locale-dependent date-from-text conversion): day, month and year as numbers in
// the order of the locale's short date pattern.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw::platform {

// The FILETIME (100 ns since 1601-01-01, no time zone) of the date in `text`: three
// numbers separated by anything else, in the order of the short date pattern of the
// locale `lcid` (0 and 2048, the user's and the system's default, read as en-US); a year
// of one or two digits lies in 1930..2029; what follows the third number (a time) is
// ignored. 0 when the text holds no such valid date.
uint64_t ParseDateText(std::u16string_view text, uint32_t lcid);

}  // namespace kw::platform
