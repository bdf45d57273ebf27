// The attribute value readers the body import uses, in one place: each accepts exactly
// the notation of its simple type and leaves its output unchanged when it refuses a text.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw::detail {

bool ReadTwipsMeasure(std::u16string_view text, uint32_t& twips);          // ST_TwipsMeasure
bool ReadSignedTwipsMeasure(std::u16string_view text, int32_t& twips);     // ST_SignedTwipsMeasure
bool ReadHpsMeasure(std::u16string_view text, uint32_t& halfPoints);       // ST_HpsMeasure
bool ReadSignedHpsMeasure(std::u16string_view text, int32_t& halfPoints);  // ST_SignedHpsMeasure
bool ReadHexColourOrAuto(std::u16string_view text, uint32_t& colour);      // ST_HexColor

}  // namespace kw::detail
