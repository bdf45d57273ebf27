/*
 * Turns measure and percentage texts into integers: twips, half points or thousandths of a
 * percent. ParseUniversalMeasure reads digits, fraction and unit into EMU, and the measure readers
 * scale that to their own unit, the signed ones through ParseMeasureToTwips, which handles the
 * minus. Several readers try a bare integer first and store it without conversion.
 */
#include "import/detail/measures.h"

#include <array>
#include <limits>

#include "util/value_parsers.h"

namespace kw::detail {

namespace {

struct MeasureUnit {
  char16_t a, b;
  uint32_t emu;
};
// EMU in one unit: a point is 12700, so a pica, written pc or pi, is 12 points or 152400. The
// match is exact, so capital letters are refused.
constexpr std::array<MeasureUnit, 6> kUnits{{
    {u'c', u'm', 360000}, {u'i', u'n', 914400}, {u'm', u'm', 36000},
    {u'p', u'c', 152400}, {u'p', u'i', 152400}, {u'p', u't', 12700},
}};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Integer digits into a u64; false when they do not fit.
bool AccumulateDigits(std::u16string_view text, size_t& i, uint64_t& value, size_t& count) {
  value = 0;
  count = 0;
  while (i < text.size() && IsDigit(text[i])) {
    const uint64_t d = static_cast<uint64_t>(text[i] - u'0');
    // Tested before multiplying, because a wrapped u64 could not be told from a valid number.
    // Finding no digits still succeeds with count 0, which the callers have to check.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
    value = value * 10 + d;
    ++i;
    ++count;
  }
  return true;
}

}  // namespace

bool ParseUniversalMeasure(std::u16string_view text, uint64_t& emu, uint32_t defaultUnitEmu) {
  if (text.empty() || text[0] == u'-') return false;
  size_t i = 0;
  if (text[0] == u'+') ++i;
  uint64_t whole = 0;
  size_t wholeDigits = 0;
  if (!AccumulateDigits(text, i, whole, wholeDigits)) return false;
  if (i == text.size()) {
    if (wholeDigits == 0 || defaultUnitEmu == 0) return false;
    if (whole > std::numeric_limits<uint64_t>::max() / defaultUnitEmu) return false;
    emu = whole * defaultUnitEmu;
    return true;
  }
  uint32_t fraction = 0;
  uint32_t scale = 1;
  if (text[i] == u'.') {
    ++i;
    if (i == text.size()) return false;
    // Nine digits fill 32 bits; later ones are read but no longer counted.
    while (i < text.size() && IsDigit(text[i])) {
      if (scale < 1000000000u) {
        fraction = fraction * 10 + static_cast<uint32_t>(text[i] - u'0');
        scale *= 10;
      }
      ++i;
    }
  } else if (wholeDigits == 0) {
    return false;
  }
  uint64_t unit = defaultUnitEmu;
  if (text.size() - i >= 2) {
    unit = 0;
    for (const MeasureUnit& u : kUnits)
      if (text[i] == u.a && text[i + 1] == u.b) unit = u.emu;
    if (unit == 0) return false;
  } else if (defaultUnitEmu == 0) {
    return false;
  }
  // unit cannot be zero here, as both branches above refuse that. Halving the limit leaves room
  // for the fraction, which adds less than one unit.
  if (whole > std::numeric_limits<uint64_t>::max() / unit / 2) return false;
  if (fraction == 0) {
    emu = whole * unit;
    return true;
  }
  const long double value = (static_cast<long double>(whole) + static_cast<long double>(fraction) / scale) * unit;
  const bool round = text.size() - i >= 2;  // a unit was written
  // A value in the default unit is cut off, not rounded: 1.5 with a default of 635 is 952.5 and
  // yields 952.
  emu = static_cast<uint64_t>(round ? value + 0.5L : value);
  return true;
}

bool ParseMeasureToTwips(std::u16string_view text, int32_t& twips, uint32_t defaultUnitEmu) {
  bool negative = false;
  if (!text.empty() && text[0] == u'-') {
    negative = true;
    text.remove_prefix(1);
  }
  uint64_t emu = 0;
  if (!ParseUniversalMeasure(text, emu, defaultUnitEmu)) return false;
  if (emu > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 2)) return false;
  const int64_t v = negative ? -static_cast<int64_t>(emu) : static_cast<int64_t>(emu);
  // 317 is just under half of the 635 EMU in a twip, so 1pt gives 13017 / 635 = 20. The int64
  // limit above leaves room for this addition.
  const int64_t t = (v + 317) / static_cast<int64_t>(kEmuPerTwip);
  if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) return false;
  twips = static_cast<int32_t>(t);
  return true;
}

// 12.5% yields 12 * 1000 + 500 = 12500. A bare integer, accepted unless requirePercent is set, is
// stored unmultiplied: 50 stays 50, while 50% becomes 50000.
bool ParsePercentage(std::u16string_view text, int32_t& value, bool requirePercent) {
  if (!requirePercent) {
    int32_t plain = 0;
    if (ParseInt32(text, plain)) {
      value = plain;
      return true;
    }
  }
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  uint64_t whole = 0;
  size_t digits = 0;
  if (!AccumulateDigits(text, i, whole, digits) || digits == 0 || i == text.size()) return false;
  int64_t thousandths = 0;
  if (text[i] == u'.') {
    ++i;
    uint64_t fraction = 0;
    uint64_t scale = 1;
    size_t fractionDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      if (fraction < 0xCCCCCCC) {
        fraction = fraction * 10 + static_cast<uint64_t>(text[i] - u'0');
        scale *= 10;
      }
      ++i;
      ++fractionDigits;
    }
    // Stricter than ParseUniversalMeasure: 12.% is refused, while 12.pt is read there as 12pt.
    if (fractionDigits == 0) return false;
    thousandths = MulDiv64(static_cast<int64_t>(fraction), 1000, static_cast<int64_t>(scale));
  }
  if (i == text.size() || text[i] != u'%') return false;
  if (whole > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / 1000) return false;
  int64_t v = static_cast<int64_t>(whole) * 1000 + thousandths;
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseTwipsMeasure(std::u16string_view text, uint32_t& twips) {
  if (ParseUnsignedDecimal(text, twips)) return true;
  uint64_t emu = 0;
  if (!ParseUniversalMeasure(text, emu, kEmuPerTwip)) return false;
  const uint64_t t = (emu + 317) / kEmuPerTwip;
  if (t > std::numeric_limits<uint32_t>::max()) return false;
  twips = static_cast<uint32_t>(t);
  return true;
}

// A bare number already counts half points; a measure goes through twips, ten to a half point:
// 12pt is 152400 EMU, 240 twips, 24 half points.
bool ParseTwipsMeasure10(std::u16string_view text, uint32_t& halfPoints) {
  if (ParseUnsignedDecimal(text, halfPoints)) return true;
  uint64_t emu = 0;
  if (!ParseUniversalMeasure(text, emu, 0)) return false;
  const uint64_t t = (emu + 317) / kEmuPerTwip;
  if (t > std::numeric_limits<uint32_t>::max()) return false;
  halfPoints = static_cast<uint32_t>(t / 10);
  return true;
}

bool ParseInt64OrTwipsMeasure(std::u16string_view text, int32_t& twips) {
  int64_t v = 0;
  if (ParseInt64(text, v)) {
    // Keeps the low 32 bits instead of refusing a large number: 4294967295 becomes -1.
    twips = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    return true;
  }
  return ParseMeasureToTwips(text, twips, kEmuPerTwip);
}

bool ParseInt64OrMeasureDiv10(std::u16string_view text, int32_t& halfPoints) {
  int64_t v = 0;
  if (ParseInt64(text, v)) {
    halfPoints = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    return true;
  }
  int32_t twips = 0;
  if (!ParseMeasureToTwips(text, twips, 0)) return false;
  // The division cuts toward zero: 25 twips give 2 and -25 give -2.
  halfPoints = twips / 10;
  return true;
}

bool ParsePairOrTwipsMeasure(std::u16string_view text, int32_t& value, uint32_t& kind) {
  int64_t v = 0;
  if (ParseInt64(text, v)) {
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    kind = 0;
    return true;
  }
  int32_t pct = 0;
  // Has to come before the measure: ParseUniversalMeasure would take 50% as 50 in the default
  // unit.
  if (ParsePercentage(text, pct, true)) {
    value = pct;
    kind = 2;
    return true;
  }
  int32_t twips = 0;
  if (!ParseMeasureToTwips(text, twips, kEmuPerTwip)) return false;
  value = twips;
  kind = 1;
  return true;
}

}  // namespace kw::detail
