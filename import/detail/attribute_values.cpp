/*
 * Forwards each attribute reader to a single parser without checks of its own, so accepted
 * notations, rounding and range limits are decided there, and a change to one of those parsers
 * changes what the import accepts.
 */
#include "import/detail/attribute_values.h"

#include "import/detail/measures.h"
#include "util/colors.h"

namespace kw::detail {

bool ReadTwipsMeasure(std::u16string_view text, uint32_t& twips) { return ParseTwipsMeasure(text, twips); }
bool ReadSignedTwipsMeasure(std::u16string_view text, int32_t& twips) { return ParseInt64OrTwipsMeasure(text, twips); }
bool ReadHpsMeasure(std::u16string_view text, uint32_t& halfPoints) { return ParseTwipsMeasure10(text, halfPoints); }
bool ReadSignedHpsMeasure(std::u16string_view text, int32_t& halfPoints) {
  return ParseInt64OrMeasureDiv10(text, halfPoints);
}
bool ReadHexColourOrAuto(std::u16string_view text, uint32_t& colour) { return ParseHexColourOrAuto(text, colour); }

}  // namespace kw::detail
