// String helpers shared by both conversions: guarded lengths of host texts, ASCII case
// folding, and small in-place edits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// Lengths of texts that may come from the host: -1 for a null pointer or a text that runs
// into memory the process cannot read (checked against the process map, so each call
// costs a look at it). Callers treat a result below 1 as empty.
int64_t SafeStrLen(const char* text) noexcept;
int64_t SafeWcsLen(const char16_t* text) noexcept;
// 0 when max is 0; 0xFFFFFFFF for a null pointer; otherwise the units before the NUL, at most max.
uint32_t SafeWcsNLen(const char16_t* text, uint32_t max) noexcept;

// Only A-Z and a-z are folded. False when the lengths differ; a NUL that both have at the
// same place ends the comparison.
bool EqualsIgnoreCaseAscii(std::u16string_view a, std::u16string_view b) noexcept;
// At most n units of two NUL-terminated texts; true for n = 0 or a common NUL; a NUL on one
// side only gives false.
bool EqualsIgnoreCaseAsciiN(const char16_t* a, const char16_t* b, uint32_t n) noexcept;

// In place; true when a unit changed.
bool MakeLowerAscii(std::u16string& s) noexcept;
bool MakeUpperAscii(std::u16string& s) noexcept;

// a-z minus 32; units below "a" unchanged; units above "z" through the system's
// single-character upper-casing.
char16_t UpperCaseChar(char16_t c) noexcept;

// Removes leading and trailing U+0020 (only spaces); returns the new length.
size_t TrimSpaces(std::u16string& s);
void ReplaceChar(std::u16string& s, char16_t from, char16_t to) noexcept;
// The host separates keywords with TAB, the package with ",".
void TabsToCommas(std::u16string& s) noexcept;
void CommasToTabs(std::u16string& s) noexcept;

}  // namespace kw
