// Code pages of one-byte host text, over util's converters.
#include "host/host_code_page.h"

#include "platform/code_page.h"
#include "util/code_pages.h"

namespace kw {

uint32_t SystemAnsiCodePage() { return platform::GetAnsiCodePage(); }

uint32_t ResolveBlockCodePage(uint32_t recorded) {
  if (recorded == 1252) return 1252;
  if (recorded == 0 || !platform::IsValidCodePage(recorded)) return SystemAnsiCodePage();
  return recorded;
}

std::u16string Windows1252ToUtf16(std::span<const uint8_t> bytes) {
  std::u16string s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) s[i] = kWindows1252Table[bytes[i]];
  return s;
}

std::u16string CodePageToUtf16(uint32_t codePage, std::span<const uint8_t> bytes) {
  std::u16string out;
  if (bytes.empty()) return out;
  // A failed conversion leaves the text empty; the caller's count check refuses it.
  if (!MultiByteToWideString(out, bytes, codePage)) out.clear();
  return out;
}

}  // namespace kw
