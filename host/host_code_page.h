// Code pages of one-byte host text, as the block reader needs them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kw {

// The system's ANSI code page (fixed here: 1252).
uint32_t SystemAnsiCodePage();
// The code page of a block's code-page record: 1252 stays; 0 or a page that is not
// available becomes the system's ANSI page.
uint32_t ResolveBlockCodePage(uint32_t recorded);
// Through the fixed Windows-1252 table (undefined bytes become U+0081 ... U+009D).
std::u16string Windows1252ToUtf16(std::span<const uint8_t> bytes);
// Through the code page's converter.
std::u16string CodePageToUtf16(uint32_t codePage, std::span<const uint8_t> bytes);

}  // namespace kw
