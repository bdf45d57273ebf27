// Small helpers for UTF-16 text held as char16_t (wchar_t is 32 bits here and unused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

using u16string = std::u16string;
using u16string_view = std::u16string_view;

// Length of a NUL-terminated UTF-16 string (a null pointer has length 0).
inline size_t U16Length(const char16_t* s) noexcept {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Widens ASCII (or Latin-1) bytes to UTF-16.
inline std::u16string WidenAscii(std::string_view s) {
  std::u16string r(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

// Narrows UTF-16 to ASCII for diagnostics and ASCII-only tokens; other units become '?'.
inline std::string NarrowAscii(std::u16string_view s) {
  std::string r(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) r[i] = s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return r;
}

constexpr char16_t AsciiLower(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
constexpr char16_t AsciiUpper(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// Ordinal comparison of UTF-16 units: negative, 0 or positive.
inline int CompareOrdinal(std::u16string_view a, std::u16string_view b) noexcept {
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Comparison with ASCII letters folded to lower case.
inline int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
inline bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && CompareIgnoreAsciiCase(a, b) == 0;
}

constexpr bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// The value of a hexadecimal digit, -1 for any other character.
constexpr int HexDigitValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Appends a code point (at most U+10FFFF, not a surrogate) as one unit or a surrogate pair.
template <class String>
inline void AppendCodePoint(String& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Strict UTF-8 appended to `out` as UTF-16: false, with `out` as far as it got, at the
// first sequence that is cut off, overlong, a surrogate or beyond U+10FFFF.
template <class String>
bool AppendUtf8(std::string_view in, String& out) {
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (in.size() - i < n) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    AppendCodePoint(out, cp);
    i += n;
  }
  return true;
}

}  // namespace kw
