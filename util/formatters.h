// Small number formatters producing UTF-16 text (ASCII digits widened).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kw {

std::u16string FormatInt(int32_t value);        // "%d"
std::u16string FormatUnsigned(uint32_t value);  // "%u"
std::u16string FormatHex8(uint32_t value);      // "%08X"
std::u16string FormatHex4(uint16_t value);      // "%04X"
// Ten bytes as 20 upper-case hexadecimal digits without separators.
std::u16string FormatPanose(std::span<const uint8_t, 10> panose);
// Digits 0-9 then a-z for radix 2..36 (empty text for another radix). With `negative`,
// "-" and the digits of the two's-complement negation of `value` (a signed value's bits).
std::u16string FormatInteger(uint32_t value, uint32_t radix, bool negative = false);

}  // namespace kw
