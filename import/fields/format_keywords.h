// The format keywords of a field's "\*" switch (number formats and text formats, with the
// German, French, Portuguese and Spanish spellings Word accepts), the number format a
// page field takes from them, and the document's number separators in formula texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/fields/field_state.h"

namespace kw {

inline constexpr uint8_t kTextFormatCode = 255;  // a case or character format, no number format

// The index of the keyword among the format keywords, the keyword replaced by that row's
// spelling; -1 (keyword unchanged) when it is none. `initial` makes "INITIAL" "FirstCap".
int32_t NormalizeFormatKeyword(std::u16string& keyword, bool initial);
// The number-format code of keyword row `index`.
uint8_t FormatKeywordCode(int32_t index);
// The code of the first "\*" switch of the instruction that names a number format; the
// default when there is none, or when an unknown keyword stops the search.
uint32_t ParseFieldSwitches(std::u16string_view instruction, uint32_t defaultCode);
// The host's page-number format of a code: 3 Arabic, 6 upper Roman, 7 lower Roman,
// 5 upper letters, 4 lower letters.
uint32_t PageNumberFormatFromCode(uint32_t code);
// The document's separators in a formula text become ".", "," and "," (only when they
// differ from those).
void NormalizeNumberSeparators(std::u16string& text, const NumberSeparators& separators);

}  // namespace kw
