/*
 * Turns attribute text into integers, bit masks and booleans, and scales integers with rounding.
 * The signed and range-limited readers go through ParseStrict, which builds a 63-bit magnitude,
 * and ParseStrictIn, which applies the limits of the target type before narrowing. The boolean
 * readers look the text up in kOnOffValues and decide by its index alone. Strict readers collect
 * the result in a local and write the output last, so a caller may store a default first and
 * ignore the return value.
 */
#include "util/value_parsers.h"

#include <algorithm>
#include <limits>

#include "frame/utf16.h"
#include "util/sorted_table.h"

namespace kw {

namespace {

static_assert(IsSortedOrdinal(kOnOffValues));

// These are positions in kOnOffValues, so the two must change together; in sorted order "off" (3)
// comes before "on" (4).
enum OnOff : int32_t { kZero = 0, kOne = 1, kFalse = 2, kOff = 3, kOn = 4, kTrue = 5 };

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Sign, digits, nothing else; the magnitude must fit in 63 bits. Gives the signed value.
bool ParseStrict(std::u16string_view text, int64_t& result) noexcept {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    const uint64_t d = text[i] - u'0';
    // Tested before the multiplication, so the magnitude cannot pass 2^63 - 1 and the negation
    // below cannot overflow. After 922337203685477580 the digit 7 is still taken, since (max - 7)
    // / 10 equals that number, while 8 lowers the bound by one and is refused.
    if (magnitude > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  result = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

template <class T>
bool ParseStrictIn(std::u16string_view text, T& value, int64_t lo, int64_t hi) noexcept {
  int64_t v = 0;
  if (!ParseStrict(text, v) || v < lo || v > hi) return false;
  value = static_cast<T>(v);
  return true;
}

// Line styles among the 199 sorted ST_Border names.
constexpr std::array<int32_t, 25> kLineBorderStyles{
    51, 52, 53, 58, 59, 60, 61, 64, 96, 111, 143, 156, 157, 158,
    159, 160, 161, 162, 163, 164, 165, 166, 167, 183, 187};
static_assert(std::is_sorted(kLineBorderStyles.begin(), kLineBorderStyles.end()));

}  // namespace

int32_t ParseDecimalInt(const char16_t* text, bool clamp) noexcept {
  if (!text) return 0;
  return ParseDecimalInt(std::u16string_view(text), clamp);
}

int32_t ParseDecimalInt(std::u16string_view text, bool clamp) noexcept {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i == text.size()) return 0;
  bool negative = false;
  if (text[i] == u'-') {
    negative = true;
    ++i;
  } else if (text[i] == u'+') {
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const uint32_t d = text[i] - u'0';
    // 4294967295 is 429496729 * 10 + 5, so this stops the digit that would wrap the unsigned
    // value. DecodeCharacterReference relies on the -1 to treat such a number as out of range.
    if (value > 429496729u || (value == 429496729u && d > 5)) {
      if (!clamp) return -1;
      return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    value = value * 10 + d;
  }
  if (clamp) {
    // Here the value fits 32 unsigned bits but perhaps not the signed type: "2147483648" becomes
    // 2147483647, while "-2147483648" is exactly 0x80000000 and passes. Without clamp,
    // "4294967295" wraps to -1.
    if (!negative && value >= 0x80000000u) return std::numeric_limits<int32_t>::max();
    if (negative && value > 0x80000000u) return std::numeric_limits<int32_t>::min();
  }
  // Two's-complement, as the C library does.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

bool TryParseInteger(const char16_t* text, int32_t& value) noexcept {
  if (!text) return false;
  return TryParseInteger(std::u16string_view(text), value);
}

// Only the first unit is checked, so " 5" is refused although ParseDecimalInt would skip the
// space, and "12pt" gives 12.
bool TryParseInteger(std::u16string_view text, int32_t& value) noexcept {
  if (text.empty()) return false;
  const char16_t c = text[0];
  if (c != u'+' && c != u'-' && !IsDigit(c)) return false;
  value = ParseDecimalInt(text, true);
  return true;
}

bool ParseInt8(std::u16string_view text, int8_t& value) noexcept {
  return ParseStrictIn(text, value, -128, 127);
}
bool ParseInt32(std::u16string_view text, int32_t& value) noexcept {
  return ParseStrictIn(text, value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
bool ParseInt64(std::u16string_view text, int64_t& value) noexcept {
  return ParseStrictIn(text, value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}
bool ParseUInt8(std::u16string_view text, uint8_t& value) noexcept {
  return ParseStrictIn(text, value, 0, 255);
}
bool ParseUInt32(std::u16string_view text, uint32_t& value) noexcept {
  return ParseStrictIn(text, value, 0, 0xFFFFFFFFll);
}

bool ParseUnsignedDecimal(std::u16string_view text, uint32_t& value) noexcept {
  size_t i = 0;
  if (i < text.size() && text[i] == u'+') ++i;
  if (i == text.size()) return false;
  uint32_t v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    // Unsigned arithmetic wraps by definition: "4294967297" gives 1.
    v = v * 10u + static_cast<uint32_t>(text[i] - u'0');
  }
  value = v;
  return true;
}

bool ParseHex(std::u16string_view text, uint32_t& value, uint32_t n) noexcept {
  if (n == 0) return false;
  if (text.size() < n) {
    // A short text has no n digits to read; "0" is let through as zero, so ReadValColor takes it
    // as black.
    if (text != u"0") return false;
    value = 0;
    return true;
  }
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int h = HexDigitValue(text[i]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  value = v;
  return true;
}

// The limit of 32 keeps the first digit from being shifted out. With n = 12, "100000000000" gives
// 0x800.
bool ParseBinaryDigits(std::u16string_view text, uint32_t& value, uint32_t n) noexcept {
  if (n < 1 || n > 32 || text.size() < n) return false;
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (text[i] != u'0' && text[i] != u'1') return false;
    v = (v << 1) | static_cast<uint32_t>(text[i] - u'0');
  }
  value = v;
  return true;
}

bool IsXsdBoolean(std::u16string_view text) noexcept {
  const int32_t i = FindSortedName(text, kOnOffValues);
  return i == kZero || i == kOne || i == kFalse || i == kTrue;
}

bool IsXsdDouble(std::u16string_view t) noexcept {
  if (t == u"INF" || t == u"-INF" || t == u"NaN") return true;
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  const auto digits = [&t, &i] {
    const size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    return i - start;
  };
  size_t mantissa = digits();
  if (i < t.size() && t[i] == u'.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and an
  // empty text fail.
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

bool ParseXsdBoolean(std::u16string_view text, bool& value) noexcept {
  switch (FindSortedName(text, kOnOffValues)) {
    case kZero: case kFalse: value = false; return true;
    case kOne: case kTrue: value = true; return true;
    default: return false;
  }
}

bool ParseStOnOff(std::u16string_view text, bool& value) noexcept {
  switch (FindSortedName(text, kOnOffValues)) {
    case kZero: case kFalse: case kOff: value = false; return true;
    case kOne: case kTrue: case kOn: value = true; return true;
    default: return false;
  }
}

bool NormalizeOnOff(std::u16string& text) {
  const int32_t i = FindSortedName(text, kOnOffValues);
  if (i < 0) return false;
  if (i == kOn) text = u"true";
  else if (i == kOff) text = u"false";
  return true;
}

// Half of |c| is added to the product away from zero and the division then truncates: 7 x 1 / 2
// becomes (7 + 1) / 2 = 4, and -7 x 1 / 2 gives -4.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) noexcept {
  if (a == 0 || b == 0 || c == 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Negating as unsigned is defined even for the lowest int64_t, whose magnitude 2^63 has no
  // signed form.
  const uint64_t absC = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
  const auto h = static_cast<int64_t>(absC / 2);
  const __int128 p = static_cast<__int128>(a) * b;
  if (p >= 0 && p <= kMax) {
    const auto pp = static_cast<int64_t>(p);
    // The addend is cut to the room left below kMax, so the sum cannot overflow.
    return (pp + std::min(h, kMax - pp)) / c;
  }
  if (p < 0 && p >= kMin) {
    const auto pp = static_cast<int64_t>(p);
    const int64_t q = pp - std::min(h, static_cast<int64_t>(p - kMin));
    if (q == kMin && c == -1) return kMax;  // the one quotient that does not fit
    return q / c;
  }
  double r = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
  r += r < 0 ? -0.5 : 0.5;
  // Both limits are tested before the cast, because converting a double outside the int64_t range
  // is undefined. The bound is written as 2^63, since kMax itself has no exact double.
  if (!(r < 9223372036854775808.0)) return kMax;
  if (!(r >= -9223372036854775808.0)) return kMin;
  return static_cast<int64_t>(r);
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t absC = c < 0 ? -static_cast<int64_t>(c) : c;
  const int64_t absP = p < 0 ? -p : p;
  // Rounds on magnitudes and restores the sign afterwards: 5 x 1 / -2 gives (5 + 1) / 2 = 3, then
  // -3.
  int64_t q = (absP + absC / 2) / absC;
  if ((p < 0) != (c < 0)) q = -q;
  if (q < std::numeric_limits<int32_t>::min() || q > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<int32_t>(q);
}

bool IsLineBorderStyle(int32_t index) noexcept {
  return std::binary_search(kLineBorderStyles.begin(), kLineBorderStyles.end(), index);
}

}  // namespace kw
