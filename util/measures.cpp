/*
 * Reads lengths, percentages, angles and fractions from UTF-16 text into integers. Digits are
 * scanned by ReadInteger and ReadFraction; ParseUniversalMeasure turns them into EMU, and
 * SignedMeasure adds the sign for the readers that allow one. Most of the public readers try a
 * plain integer first, fall back to a measure with a unit, and then convert or limit the result.
 * ParseVmlFraction and ParseCssLength have their own grammar and share only the digit scanners.
 * Nothing is kept between calls.
 */
#include "util/measures.h"

#include <array>
#include <cmath>
#include <limits>

#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

struct UnitSize {
  std::u16string_view name;
  uint32_t emu;
};
// Must stay in name order because FindSortedRecord searches it; the assertion below stops the
// build otherwise. Two names, "pc" and "pi", stand for the same size of 12 points.
constexpr std::array<UnitSize, 6> kUniversalUnits{{
    {u"cm", 360000}, {u"in", 914400}, {u"mm", 36000}, {u"pc", 152400}, {u"pi", 152400}, {u"pt", 12700},
}};
static_assert(IsSortedRecords(kUniversalUnits));

// The position of a name here is also its CssUnit number ("%" is 0, "px" is 8), and ParseCssLength
// casts the index straight to that enum. A new unit therefore means renumbering the enum too.
constexpr std::array<std::u16string_view, 9> kCssUnits{u"%", u"cm", u"em", u"ex", u"in", u"mm", u"pc", u"pt", u"px"};
static_assert(IsSortedOrdinal(kCssUnits));

// Indexed by the digit count from ReadFraction, which runs from 0 to 9, hence ten entries.
constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
// Fraction digits beyond nine add nothing a 32-bit fraction can hold; they are skipped.
constexpr uint32_t kMaxFractionDigits = 9;

// Decimal digits at pos into a u64; false on overflow.
bool ReadInteger(std::u16string_view s, size_t& pos, uint64_t& value, size_t& digits) noexcept {
  value = 0;
  digits = 0;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos, ++digits) {
    const uint64_t d = s[pos] - u'0';
    // Tests before multiplying, since an unsigned overflow would wrap unnoticed. On failure pos
    // stays at the digit that did not fit, which ParseVmlFraction uses to skip the remaining
    // digits.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

// Digits of a fraction: at most nine count, the rest are skipped.
void ReadFraction(std::u16string_view s, size_t& pos, uint32_t& f, uint32_t& k) noexcept {
  // The fraction is f / 10^k, so ".25" gives f = 25 and k = 2, and ".05" gives f = 5 and k = 2.
  // Nine digits keep f below 10^9, which also fits a signed 32-bit integer.
  f = 0;
  k = 0;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
    if (k < kMaxFractionDigits) {
      f = f * 10 + static_cast<uint32_t>(s[pos] - u'0');
      ++k;
    }
  }
}

bool CheckedMul(uint64_t a, uint64_t b, uint64_t& r) noexcept { return !__builtin_mul_overflow(a, b, &r); }

// A finite, non-negative double below 2^64 to u64 with +0.5 rounding or truncation.
bool ToU64(double v, bool round, uint64_t& r) noexcept {
  if (round) v += 0.5;
  // Written as a negated range test so that NaN fails as well; converting a double outside the
  // range of the integer type would be undefined.
  if (!(v >= 0 && v < 18446744073709551616.0)) return false;
  r = static_cast<uint64_t>(v);
  return true;
}

bool TwipsFromEmu(uint64_t emu, uint32_t& twips) noexcept {
  // Keeps the rounding addition from wrapping. 317 is half of 635 rounded down, so 317 EMU give 0
  // twips and 318 give 1.
  if (emu > std::numeric_limits<uint64_t>::max() - 317) return false;
  const uint64_t t = (emu + 317) / kEmuPerTwip;
  if (t > 0xFFFFFFFFu) return false;
  twips = static_cast<uint32_t>(t);
  return true;
}

// An optional "-" then a universal measure, as a signed EMU value.
bool SignedMeasure(std::u16string_view text, int64_t& emu, uint32_t defaultUnitEmu) noexcept {
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.remove_prefix(1);
  uint64_t v = 0;
  if (!ParseUniversalMeasure(text, v, defaultUnitEmu)) return false;
  // Limits the magnitude to what int64_t holds before the cast, so that the negation below cannot
  // overflow.
  if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  emu = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

bool Int32OrMeasure(std::u16string_view text, int64_t& v) noexcept {
  int32_t i = 0;
  // A plain integer too large for 32 bits is not rescued by the fallback: the default unit of 0
  // makes SignedMeasure insist on a unit.
  if (ParseInt32(text, i)) {
    v = i;
    return true;
  }
  return SignedMeasure(text, v, 0);
}

// Narrows v to T only when it lies within lo and hi, both included. The caller must pass limits
// that T can hold. Because out is written only on success, readers ending here leave their output
// unchanged on failure.
template <class T>
bool InRange(int64_t v, int64_t lo, int64_t hi, T& out) noexcept {
  if (v < lo || v > hi) return false;
  out = static_cast<T>(v);
  return true;
}

}  // namespace

bool ParseUniversalMeasure(std::u16string_view s, uint64_t& emu, uint32_t defaultUnitEmu) noexcept {
  if (s.empty() || s[0] == u'-') return false;
  size_t pos = s[0] == u'+' ? 1 : 0;
  uint64_t integer = 0;
  size_t digits = 0;
  if (!ReadInteger(s, pos, integer, digits)) return false;
  uint64_t r = 0;
  // The text ended after the integer. The digit count rejects a lone "+", which would otherwise
  // read as zero.
  if (pos == s.size()) {
    if (digits == 0 || defaultUnitEmu == 0 || !CheckedMul(integer, defaultUnitEmu, r)) return false;
    emu = r;
    return true;
  }
  uint32_t f = 0, k = 0;
  // The integer part may be missing before a point, as in ".5cm", but text that has neither digits
  // nor a point is refused.
  if (s[pos] == u'.') {
    ++pos;
    if (pos == s.size()) return false;
    ReadFraction(s, pos, f, k);
  } else if (digits == 0) {
    return false;
  }
  const double value = static_cast<double>(integer) + static_cast<double>(f) / static_cast<double>(kPow10[k]);
  if (s.size() - pos < 2) {
    if (defaultUnitEmu == 0) return false;
    // For a bare number a fractional product is truncated, unlike the rounding used with a named
    // unit: "1.5" with a default unit of 635 is 952.5 and gives 952.
    if (f == 0) {
      if (!CheckedMul(integer, defaultUnitEmu, r)) return false;
    } else if (!ToU64(value * defaultUnitEmu, false, r)) {
      return false;
    }
    emu = r;
    return true;
  }
  const int32_t unit = FindSortedRecord(s.substr(pos, 2), kUniversalUnits);
  if (unit < 0) return false;
  const uint32_t size = kUniversalUnits[static_cast<size_t>(unit)].emu;
  // Whole numbers stay in integer arithmetic, which is exact and detects overflow. Only a real
  // fraction goes through double: "2.5cm" is 2.5 * 360000 = 900000 EMU.
  if (f == 0) {
    if (!CheckedMul(integer, size, r)) return false;
  } else if (!ToU64(value * size, true, r)) {
    return false;
  }
  emu = r;
  return true;
}

bool ParseMeasureToTwips(std::u16string_view text, int32_t& twips, uint32_t defaultUnitEmu) noexcept {
  int64_t v = 0;
  if (!SignedMeasure(text, v, defaultUnitEmu)) return false;
  // Only the upper end needs a guard, as adding 317 to a negative value cannot overflow. The same
  // offset serves both signs and the division truncates toward zero, so "1pt" gives 20 twips and
  // "-1pt" gives -19.
  if (v > std::numeric_limits<int64_t>::max() - 317) return false;
  return InRange((v + 317) / static_cast<int64_t>(kEmuPerTwip), std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max(), twips);
}

bool ParsePercentage(std::u16string_view s, int32_t& value, bool requirePercent) noexcept {
  // A plain integer is taken as thousandths of a percent already, so "50000" and "50%" give the
  // same value.
  if (!requirePercent && ParseInt32(s, value)) return true;
  size_t pos = 0;
  const bool negative = !s.empty() && s[0] == u'-';
  if (negative) ++pos;
  uint64_t integer = 0;
  size_t digits = 0;
  if (!ReadInteger(s, pos, integer, digits) || digits == 0 || pos == s.size()) return false;
  int64_t fraction = 0;
  if (s[pos] == u'.') {
    ++pos;
    // Digits stop counting once their value reaches 0xCCCCCCC; the rest are skipped.
    int64_t f = 0, scale = 1;
    size_t fractionDigits = 0;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos, ++fractionDigits) {
      if (f < 0xCCCCCCC) {
        f = f * 10 + (s[pos] - u'0');
        scale *= 10;
      }
    }
    if (fractionDigits == 0) return false;
    // Rounds to the nearest thousandth. The result can reach 1000 and then carries into the whole
    // percent: "0.9999%" gives (9999000 + 5000) / 10000 = 1000.
    fraction = (f * 1000 + scale / 2) / scale;
  }
  if (pos == s.size() || s[pos] != u'%') return false;
  // A coarse limit that keeps the multiplication small; InRange makes the exact decision after the
  // sign is applied, so that "-2147483.648%" still reaches the lowest 32-bit value.
  if (integer > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / 1000 + 1) return false;
  int64_t v = static_cast<int64_t>(integer) * 1000 + fraction;
  if (negative) v = -v;
  return InRange(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value);
}

bool ParseNumberOrPercent(std::u16string_view text, uint32_t& value, uint32_t& kind) noexcept {
  int64_t n = 0;
  if (ParseInt64(text, n)) {
    // Negative numbers are stored as their two's-complement bits, so "-1" becomes 0xFFFFFFFF; a
    // negative percentage is stored the same way below.
    value = static_cast<uint32_t>(n);
    kind = 0;
    return true;
  }
  int32_t p = 0;
  if (!ParsePercentage(text, p, true)) return false;
  value = static_cast<uint32_t>(p);
  kind = 2;
  return true;
}

bool ParseTwipsMeasure(std::u16string_view text, uint32_t& twips) noexcept {
  if (ParseUnsignedDecimal(text, twips)) return true;
  uint64_t emu = 0;
  // With the twip as default unit, a bare "1.5" that reaches this point becomes 952 EMU and then 1
  // twip.
  return ParseUniversalMeasure(text, emu, kEmuPerTwip) && TwipsFromEmu(emu, twips);
}

bool ParseTwipsMeasure10(std::u16string_view text, uint32_t& halfPoints) noexcept {
  if (ParseUnsignedDecimal(text, halfPoints)) return true;
  uint64_t emu = 0;
  uint32_t twips = 0;
  // A plain number was already taken as half-points, so a measure must name its unit here. "12pt"
  // is 152400 EMU, 240 twips and, at ten twips to the half-point, 24.
  if (!ParseUniversalMeasure(text, emu, 0) || !TwipsFromEmu(emu, twips)) return false;
  halfPoints = twips / 10;
  return true;
}

bool ParseInt64OrTwipsMeasure(std::u16string_view text, int32_t& twips) noexcept {
  int64_t n = 0;
  if (ParseInt64(text, n)) {
    // Keeps the low 32 bits instead of refusing large numbers: "4294967297" gives 1. Measures with
    // a unit are range-checked instead.
    twips = static_cast<int32_t>(static_cast<uint32_t>(n));
    return true;
  }
  return ParseMeasureToTwips(text, twips, kEmuPerTwip);
}

bool ParseInt64OrMeasureDiv10(std::u16string_view text, int32_t& halfPoints) noexcept {
  int64_t n = 0;
  if (ParseInt64(text, n)) {
    halfPoints = static_cast<int32_t>(static_cast<uint32_t>(n));
    return true;
  }
  int32_t twips = 0;
  if (!ParseMeasureToTwips(text, twips, 0)) return false;
  halfPoints = twips / 10;
  return true;
}

bool ParsePairOrTwipsMeasure(std::u16string_view text, uint32_t& value, uint32_t& kind) noexcept {
  // Order decides the kind: integers and percentages are claimed first, and only the rest is tried
  // as a length. A failed first attempt has not touched value or kind.
  if (ParseNumberOrPercent(text, value, kind)) return true;
  int32_t twips = 0;
  if (!ParseMeasureToTwips(text, twips, kEmuPerTwip)) return false;
  value = static_cast<uint32_t>(twips);
  kind = 1;
  return true;
}

bool ParseInt32OrMeasure(std::u16string_view text, int32_t& emu) noexcept {
  int64_t v = 0;
  return Int32OrMeasure(text, v) &&
         InRange(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), emu);
}

bool ParseInt64OrMeasure(std::u16string_view text, int64_t& emu) noexcept {
  int64_t v = 0;
  // An integer outside the coordinate limits fails at once and is not tried again as a measure.
  if (ParseInt64(text, v)) return InRange(v, kCoordinateMin, kCoordinateMax, emu);
  // A universal measure is outside the integer range of the type; it only has to fit.
  if (!SignedMeasure(text, v, 0)) return false;
  emu = v;
  return true;
}

bool ParseMeasureInt32(std::u16string_view text, int32_t& emu) noexcept {
  int64_t v = 0;
  // Negative input is parsed normally and refused only by the lower limit.
  return Int32OrMeasure(text, v) && InRange(v, 0, std::numeric_limits<int32_t>::max(), emu);
}

bool ParseCoordinateMeasure(std::u16string_view text, int32_t& emu) noexcept {
  int64_t v = 0;
  // The upper limit equals 1584 points of 12700 EMU each.
  return Int32OrMeasure(text, v) && InRange(v, 0, 20116800, emu);
}

bool ParseUInt64Bounded(std::u16string_view text, int64_t& emu) noexcept {
  int64_t v = 0;
  // Takes plain integers only; a text with a unit is refused.
  return ParseInt64(text, v) && InRange(v, 0, kCoordinateMax, emu);
}

bool ParseAngle(std::u16string_view text, uint32_t& angle) noexcept {
  int32_t v = 0;
  // Both ends are included, so 21600000 itself is accepted.
  return ParseInt32(text, v) && InRange(v, 0, 21600000, angle);
}

bool ParseFixedPercentage(std::u16string_view text, int32_t& value, bool requirePercent) noexcept {
  int32_t v = 0;
  // The limits are -100% and 100% in thousandths, so "150%" reads as 150000 and is refused.
  return ParsePercentage(text, v, requirePercent) && InRange(v, -100000, 100000, value);
}

bool ParsePositiveFixedPercentage(std::u16string_view text, int32_t& value, bool requirePercent) noexcept {
  int32_t v = 0;
  return ParsePercentage(text, v, requirePercent) && InRange(v, 0, 100000, value);
}

bool ParsePositivePercentage(std::u16string_view text, int32_t& value, bool requirePercent) noexcept {
  int32_t v = 0;
  // Unlike the fixed variant, values above 100% pass, up to the 32-bit limit.
  return ParsePercentage(text, v, requirePercent) && InRange(v, 0, std::numeric_limits<int32_t>::max(), value);
}

bool ParseVmlFraction(std::u16string_view s, uint32_t& fraction) noexcept {
  size_t pos = 0;
  while (pos < s.size() && s[pos] == u' ') ++pos;
  if (pos == s.size()) return false;
  if (IsDigit(s[pos])) {
    uint64_t n = 0;
    size_t digits = 0;
    const bool fits = ReadInteger(s, pos, n, digits);
    // An integer too large for 64 bits is treated as the largest one, so both branches below turn
    // it into 0x10000 rather than failing.
    if (!fits) n = std::numeric_limits<uint64_t>::max();
    while (pos < s.size() && IsDigit(s[pos])) ++pos;  // digits beyond 64 bits
    if (pos < s.size() && s[pos] == u'f') {
      fraction = static_cast<uint32_t>(n < 0x10000 ? n : 0x10000);
      return true;
    }
    if (n != 0) {
      fraction = 0x10000;
      return true;
    }
    // The integer part is zero here. Without a point the value is 0; with one, the fraction is
    // read below.
    if (pos == s.size() || s[pos] != u'.') {
      fraction = 0;
      return true;
    }
  }
  if (s[pos] != u'.') return false;
  ++pos;
  if (pos == s.size() || !IsDigit(s[pos])) return false;
  uint32_t f = 0, k = 0;
  ReadFraction(s, pos, f, k);
  // The decimal is scaled to 16.16: "0.5" has f = 5 and k = 1, giving 65536 * 5 / 10 = 32768.
  fraction = f == 0 ? 0 : static_cast<uint32_t>(MulDiv(0x10000, static_cast<int32_t>(f), static_cast<int32_t>(kPow10[k])));
  return true;
}

int32_t ParseCssLength(std::u16string_view s, uint32_t pixelsPerInch, uint32_t reference, int32_t defaultUnit) noexcept {
  if (s.empty()) return 0;
  size_t pos = 0;
  bool negative = false;
  if (s[0] == u'-') {
    negative = true;
    ++pos;
  } else if (s[0] == u'+') {
    ++pos;
  }
  uint64_t i = 0;
  size_t digits = 0;
  if (!ReadInteger(s, pos, i, digits)) return 0;
  uint32_t f = 0, k = 0;
  if (pos < s.size() && s[pos] == u'.') {
    ++pos;
    ReadFraction(s, pos, f, k);
  } else if (i == 0) {
    return 0;
  }
  // An exponent needs a digit after "e" (or after its sign): "em" and "ex" are units.
  int32_t exponent = 0;
  bool hasExponent = false;
  if (pos < s.size() && (s[pos] == u'e' || s[pos] == u'E')) {
    size_t p = pos + 1;
    bool minus = false;
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) minus = s[p++] == u'-';
    // pos moves only when a digit follows, so "2em" keeps "em" for the unit lookup while "1e3pt"
    // consumes "e3".
    if (p < s.size() && IsDigit(s[p])) {
      uint64_t n = 0;
      size_t nd = 0;
      if (!ReadInteger(s, p, n, nd) || n > 400) return 0;  // beyond any double
      exponent = static_cast<int32_t>(minus ? -static_cast<int64_t>(n) : static_cast<int64_t>(n));
      hasExponent = exponent != 0;
      pos = p;
    }
  }
  int32_t unit = defaultUnit;
  if (pos < s.size()) {
    // A unit in the text overrides the default, except with kPlain, where "12pt" simply gives 12.
    if (defaultUnit != static_cast<int32_t>(CssUnit::kPlain)) {
      unit = FindSortedName(s.substr(pos), kCssUnits);
      if (unit < 0) return 0;
    }
  } else if (defaultUnit == static_cast<int32_t>(CssUnit::kNone)) {
    return 0;
  }

  int64_t result = 0;
  const bool fractional = f != 0 || hasExponent;
  if (!fractional) {
    uint64_t r = 0;
    bool ok = true;
    // Computes (i * mul + add) / div and records overflow in ok. The addend is half the divisor,
    // rounded down, where a division can leave a remainder: "1cm" is (144000 + 127) / 254 = 567
    // twips.
    auto mulAdd = [&](uint64_t mul, uint64_t add, uint64_t div) {
      uint64_t t = 0;
      ok = ok && CheckedMul(i, mul, t) && t <= std::numeric_limits<uint64_t>::max() - add;
      r = ok ? (t + add) / div : 0;
    };
    switch (static_cast<CssUnit>(unit)) {
      case CssUnit::kPercent: case CssUnit::kEm: case CssUnit::kEx:
        if (reference == 0) return 0;
        mulAdd(reference, 50, 100);
        break;
      case CssUnit::kCm: mulAdd(144000, 127, 254); break;
      case CssUnit::kIn: mulAdd(1440, 0, 1); break;
      case CssUnit::kMm: mulAdd(14400, 127, 254); break;
      case CssUnit::kPc: mulAdd(240, 0, 1); break;
      case CssUnit::kPt: mulAdd(20, 0, 1); break;
      case CssUnit::kPx:
        if (pixelsPerInch == 0) return 0;
        mulAdd(1440, pixelsPerInch / 2, pixelsPerInch);
        break;
      case CssUnit::kPlain: r = i; break;
      case CssUnit::kEmu: mulAdd(1, 317, 635); break;
      default: return 0;
    }
    // 0x80000000 is let through because its negation is the lowest int32_t; without a minus sign
    // it is refused at the end.
    if (!ok || r > 0x80000000u) return 0;
    result = static_cast<int64_t>(r);
  } else {
    double x = static_cast<double>(i) + static_cast<double>(f) / static_cast<double>(kPow10[k]);
    if (hasExponent) x *= std::pow(10.0, exponent);
    double v = 0;
    // Mirrors the integer cases in double. Inches, picas and points get no 0.5, so they truncate:
    // "0.99pt" is 19.8 and gives 19.
    switch (static_cast<CssUnit>(unit)) {
      case CssUnit::kPercent: case CssUnit::kEm: case CssUnit::kEx: v = reference * x / 100 + 0.5; break;
      case CssUnit::kCm: v = x * 144000 / 254 + 0.5; break;
      case CssUnit::kIn: v = x * 1440; break;
      case CssUnit::kMm: v = x * 14400 / 254 + 0.5; break;
      case CssUnit::kPc: v = x * 240; break;
      case CssUnit::kPt: v = x * 20; break;
      case CssUnit::kPx:
        if (pixelsPerInch == 0) return 0;
        v = x * 1440 / pixelsPerInch + 0.5;
        break;
      case CssUnit::kPlain: v = x + 0.5; break;
      case CssUnit::kEmu: v = x / 635 + 0.5; break;
      default: return 0;
    }
    // The fraction is dropped before the limit test, so that a value just above 2147483648 still
    // counts as that number.
    v = std::trunc(v);
    if (!(v >= 0 && v <= 2147483648.0)) return 0;  // also NaN and infinities
    result = static_cast<int64_t>(v);
  }
  if (negative) result = -result;
  if (result > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(result);
}

}  // namespace kw
