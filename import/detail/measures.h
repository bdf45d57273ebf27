// Lengths and percentages in the notations WordprocessingML writes them: plain numbers in
// the attribute's own unit, universal measures with a unit ("2.5cm", "12pt") and
// percentages with "%". Each reader accepts exactly its notation and leaves its output
// unchanged when it refuses a text.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw::detail {

inline constexpr uint32_t kEmuPerTwip = 635;

// A non-negative number with an optional unit, in EMU; a bare number counts in
// `defaultUnitEmu` (refused when that is 0).
bool ParseUniversalMeasure(std::u16string_view text, uint64_t& emu, uint32_t defaultUnitEmu);
// An optional "-" and a universal measure, as twips ((emu + 317) / 635 toward zero).
bool ParseMeasureToTwips(std::u16string_view text, int32_t& twips, uint32_t defaultUnitEmu);
// Thousandths of a percent: a plain integer (unless `requirePercent`), or "12.5%".
bool ParsePercentage(std::u16string_view text, int32_t& value, bool requirePercent);

// ST_TwipsMeasure: unsigned number, or a universal measure.
bool ParseTwipsMeasure(std::u16string_view text, uint32_t& twips);
// ST_HpsMeasure: unsigned number of half-points, or a measure's twips divided by 10.
bool ParseTwipsMeasure10(std::u16string_view text, uint32_t& halfPoints);
// ST_SignedTwipsMeasure: a 64-bit integer's low 32 bits, or signed twips.
bool ParseInt64OrTwipsMeasure(std::u16string_view text, int32_t& twips);
// ST_SignedHpsMeasure: a 64-bit integer's low 32 bits, or signed twips / 10.
bool ParseInt64OrMeasureDiv10(std::u16string_view text, int32_t& halfPoints);
// ST_MeasurementOrPercent: kind 0 plain number, 1 twips from a measure, 2 thousandths of
// a percent written with "%".
bool ParsePairOrTwipsMeasure(std::u16string_view text, int32_t& value, uint32_t& kind);

}  // namespace kw::detail
