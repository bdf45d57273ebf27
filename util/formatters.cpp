/*
 * Turns integers into UTF-16 text: the public formatters choose base, padding and letter case,
 * while ToChars produces the ASCII digits and widens them.
 */
#include "util/formatters.h"

#include <charconv>

namespace kw {

namespace {

template <class T>
std::u16string ToChars(T value, int base = 10, size_t minDigits = 0, bool upper = false) {
  // The longest text these callers ask for is 32 binary digits, so the buffer cannot run out and
  // the result code needs no check.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, base);
  const size_t n = static_cast<size_t>(res.ptr - buf);
  std::u16string out;
  if (n < minDigits) out.assign(minDigits - n, u'0');
  for (size_t i = 0; i < n; ++i) {
    char c = buf[i];
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

std::u16string FormatInt(int32_t value) { return ToChars(value); }
std::u16string FormatUnsigned(uint32_t value) { return ToChars(value); }
std::u16string FormatHex8(uint32_t value) { return ToChars(value, 16, 8, true); }
std::u16string FormatHex4(uint16_t value) { return ToChars(value, 16, 4, true); }

std::u16string FormatPanose(std::span<const uint8_t, 10> panose) {
  std::u16string out;
  out.reserve(20);
  for (uint8_t b : panose) out += ToChars(b, 16, 2, true);
  return out;
}

std::u16string FormatInteger(uint32_t value, uint32_t radix, bool negative) {
  if (radix < 2 || radix > 36) return {};
  if (!negative) return ToChars(value, static_cast<int>(radix));
  // Unsigned subtraction wraps, so in radix 10 the bits 0xFFFFFFFF give "-1" and 0x80000000 gives
  // "-2147483648" without signed overflow.
  return u"-" + ToChars(0u - value, static_cast<int>(radix));
}

}  // namespace kw
