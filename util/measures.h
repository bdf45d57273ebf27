// Readers of lengths, percentages and angles: plain integers in an attribute's own unit,
// ECMA-376 universal measures ("2.5cm", "12pt"), percentages ("50%"), VML fractions and
// CSS lengths of VML style attributes. Each ECMA-376 simple type has its own reader; all
// accept exactly their notation, fail on overflow, and leave the output unchanged on failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

inline constexpr uint32_t kEmuPerTwip = 635;
inline constexpr int64_t kCoordinateMin = -27273042329600;  // ST_Coordinate
inline constexpr int64_t kCoordinateMax = 27273042316900;

// CSS unit numbers; the last two are only passed as defaults.
enum class CssUnit : int32_t {
  kNone = -1,
  kPercent = 0, kCm = 1, kEm = 2, kEx = 3, kIn = 4, kMm = 5, kPc = 6, kPt = 7, kPx = 8,
  kPlain = 10,  // the number as it stands, whatever unit follows
  kEmu = 11,
};

// A non-negative number with an optional unit (cm, in, mm, pc, pi, pt), in EMU; without a
// unit the number counts in defaultUnitEmu (0: a unit is required).
bool ParseUniversalMeasure(std::u16string_view text, uint64_t& emu, uint32_t defaultUnitEmu) noexcept;
// An optional "-", then a universal measure; (EMU + 317) / 635 truncated toward zero.
bool ParseMeasureToTwips(std::u16string_view text, int32_t& twips, uint32_t defaultUnitEmu) noexcept;
// Thousandths of a percent: without requirePercent a plain integer first; else (or when
// that fails) an optional "-", digits, an optional fraction, and "%".
bool ParsePercentage(std::u16string_view text, int32_t& value, bool requirePercent) noexcept;
// An integer (its low 32 bits, kind 0) or a percentage with "%" (kind 2).
bool ParseNumberOrPercent(std::u16string_view text, uint32_t& value, uint32_t& kind) noexcept;

bool ParseTwipsMeasure(std::u16string_view text, uint32_t& twips) noexcept;        // ST_TwipsMeasure
bool ParseTwipsMeasure10(std::u16string_view text, uint32_t& halfPoints) noexcept; // ST_HpsMeasure
bool ParseInt64OrTwipsMeasure(std::u16string_view text, int32_t& twips) noexcept;  // ST_SignedTwipsMeasure
bool ParseInt64OrMeasureDiv10(std::u16string_view text, int32_t& halfPoints) noexcept;  // ST_SignedHpsMeasure
// Kind 0 number, 1 twips, 2 thousandths of a percent (ST_MeasurementOrPercent).
bool ParsePairOrTwipsMeasure(std::u16string_view text, uint32_t& value, uint32_t& kind) noexcept;
bool ParseInt32OrMeasure(std::u16string_view text, int32_t& emu) noexcept;     // ST_Coordinate32
bool ParseInt64OrMeasure(std::u16string_view text, int64_t& emu) noexcept;     // ST_Coordinate
bool ParseMeasureInt32(std::u16string_view text, int32_t& emu) noexcept;       // ST_PositiveCoordinate32
bool ParseCoordinateMeasure(std::u16string_view text, int32_t& emu) noexcept;  // ST_LineWidth
bool ParseUInt64Bounded(std::u16string_view text, int64_t& emu) noexcept;      // ST_PositiveCoordinate
bool ParseAngle(std::u16string_view text, uint32_t& angle) noexcept;           // ST_PositiveFixedAngle
bool ParseFixedPercentage(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept;
bool ParsePositiveFixedPercentage(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept;
bool ParsePositivePercentage(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept;

// The names the drawing and theme code use for the percentage readers.
inline bool ParseSignedMeasure(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept {
  return ParsePercentage(text, value, requirePercent);
}
inline bool ParseSignedMeasureBounded(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept {
  return ParseFixedPercentage(text, value, requirePercent);
}
inline bool ParsePercentageBounded(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept {
  return ParsePositiveFixedPercentage(text, value, requirePercent);
}
inline bool ParseNonNegativeMeasure(std::u16string_view text, int32_t& value, bool requirePercent = false) noexcept {
  return ParsePositivePercentage(text, value, requirePercent);
}

// A VML fraction in 16.16 fixed point (0x10000 = 1): "nf" gives n (at most 0x10000), a
// decimal gives its value, any integer part of 1 or more counts as 1.
bool ParseVmlFraction(std::u16string_view text, uint32_t& fraction) noexcept;
// A CSS length in twips (or in the unit numbered by defaultUnit for a bare number); 0 when
// the text is not accepted or the value does not fit in 32 bits.
int32_t ParseCssLength(std::u16string_view text, uint32_t pixelsPerInch, uint32_t reference,
                       int32_t defaultUnit) noexcept;

}  // namespace kw
