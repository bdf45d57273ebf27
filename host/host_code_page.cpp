// Code pages of one-byte host text.
//
// LOCAL SHIM: the code-page converters belong to util/ and had not landed when this was
// written; until they do, 1252 is converted here and every other page is refused as not
// available (so it falls back to the ANSI page). Replace the bodies by util's calls.
#include "host/host_code_page.h"

namespace kw {

namespace {
// 0x80..0x9F of Windows-1252; the five undefined bytes map to the C1 control of their value.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

uint32_t SystemAnsiCodePage() { return 1252; }

uint32_t ResolveBlockCodePage(uint32_t recorded) {
  if (recorded == 1252) return 1252;
  return SystemAnsiCodePage();
}

std::u16string Windows1252ToUtf16(std::span<const uint8_t> bytes) {
  std::u16string s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    s[i] = (b >= 0x80 && b < 0xA0) ? kHigh1252[b - 0x80] : static_cast<char16_t>(b);
  }
  return s;
}

std::u16string CodePageToUtf16(uint32_t codePage, std::span<const uint8_t> bytes) {
  (void)codePage;
  return Windows1252ToUtf16(bytes);
}

}  // namespace kw
