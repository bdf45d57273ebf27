// Strict, allocation-free readers of attribute values (numbers, hexadecimal and binary
// digits, booleans), the lenient integer reader, 64-bit MulDiv and the line-border test.
// The strict readers leave their output unchanged when they refuse a text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// The ST_OnOff / xsd:boolean spellings, sorted.
inline constexpr std::array<std::u16string_view, 6> kOnOffValues{u"0", u"1", u"false", u"off", u"on", u"true"};

// Lenient, like a C library integer reader: leading spaces and TABs, a sign, digits up to
// the first other unit. Null or empty gives 0. Beyond 32 bits: with `clamp` the i32 limit
// of the sign, else -1. The text ends at its first NUL (or the view's end).
int32_t ParseDecimalInt(const char16_t* text, bool clamp = false) noexcept;
int32_t ParseDecimalInt(std::u16string_view text, bool clamp = false) noexcept;

// The reader of numbers in the host's form-field items: false for a null text and for a
// text whose first unit is not "+", "-" or a digit; otherwise ParseDecimalInt with clamping.
bool TryParseInteger(const char16_t* text, int32_t& value) noexcept;
bool TryParseInteger(std::u16string_view text, int32_t& value) noexcept;

// Strict: an optional "+" or "-", one or more digits and nothing else, within the type's
// range ("-0" is 0 and passes the unsigned readers).
bool ParseInt8(std::u16string_view text, int8_t& value) noexcept;
bool ParseInt32(std::u16string_view text, int32_t& value) noexcept;
bool ParseInt64(std::u16string_view text, int64_t& value) noexcept;
bool ParseUInt8(std::u16string_view text, uint8_t& value) noexcept;
bool ParseUInt32(std::u16string_view text, uint32_t& value) noexcept;

// An optional "+", then one or more digits and nothing else; modulo 2^32.
bool ParseUnsignedDecimal(std::u16string_view text, uint32_t& value) noexcept;
// The first n units as hexadecimal digits (later units are not examined); a text shorter
// than n passes only as exactly "0".
bool ParseHex(std::u16string_view text, uint32_t& value, uint32_t n) noexcept;
// The first n (1..32) units as "0"/"1", most significant first.
bool ParseBinaryDigits(std::u16string_view text, uint32_t& value, uint32_t n) noexcept;

// Exact, case-sensitive spellings.
bool IsXsdBoolean(std::u16string_view text) noexcept;                // "0" "1" "false" "true"
// The lexical form of xsd:double: an optional sign, digits with an optional "." and
// fraction (at least one digit), an optional exponent; or "INF", "-INF", "NaN". No spaces.
bool IsXsdDouble(std::u16string_view text) noexcept;
bool ParseXsdBoolean(std::u16string_view text, bool& value) noexcept;  // those four
bool ParseStOnOff(std::u16string_view text, bool& value) noexcept;     // also "on" "off"
// "on" -> "true", "off" -> "false"; the four xsd spellings stay; false (unchanged) otherwise.
bool NormalizeOnOff(std::u16string& text);

// a x b / c rounded half away from zero; 0 when any argument is 0. Products beyond 64 bits
// go through double arithmetic; a quotient beyond the i64 range saturates.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) noexcept;

// The system's 32-bit MulDiv: a x b / c rounded half away from zero; -1 when c is 0 or
// the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept;

// True for the indexes (in the sorted ST_Border table of 199 names) of the 25 styles drawn
// as lines, whose widths are in eighths of a point rather than art borders' points.
bool IsLineBorderStyle(int32_t index) noexcept;

}  // namespace kw
