// Conversions between 8-bit text in a Windows code page and UTF-16 (stands in for the
// system's multi-byte conversions): ICU's Windows tables, glibc iconv for Johab (1361),
// our own code for UTF-8 (65001), UTF-16LE (1200) and the symbol page (42).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw::platform {

// The system ANSI code page is fixed: no environment is read.
inline constexpr uint32_t kAnsiCodePage = 1252;
inline constexpr uint32_t kCodePageSymbol = 42;
inline constexpr uint32_t kCodePageUtf16 = 1200;
inline constexpr uint32_t kCodePageUtf8 = 65001;

constexpr uint32_t GetAnsiCodePage() noexcept { return kAnsiCodePage; }

// 42, 874, 932, 936, 949, 950, 1200, 1250-1258, 1361, 10000 and 65001.
bool IsValidCodePage(uint32_t codePage) noexcept;

// Bytes to UTF-16 as the system converts with flags 0: a byte or sequence that is not
// valid in the page gives one U+FFFD per byte, and the conversion goes on. 1200 takes
// little-endian units (an odd last byte is dropped). Code page 0 is the ANSI page.
// False (output empty) for a code page that is not installed.
bool MultiByteToWide(uint32_t codePage, std::span<const uint8_t> bytes, std::u16string& out);

// UTF-16 to bytes. With `exact` a character that the page cannot hold exactly fails the
// whole conversion (no default character, no best fit); without it such a character
// becomes "?" (UTF-8 writes U+FFFD for a lone surrogate). False (output empty) for a code
// page that is not installed.
bool WideToMultiByte(uint32_t codePage, std::u16string_view text, std::string& out, bool exact);

}  // namespace kw::platform
