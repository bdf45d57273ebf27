// Language identifiers: Windows LCIDs, language tags ("en-US") and the values of w:lang,
// which older documents write as hexadecimal or decimal identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// The LCID of a language tag; 0 when the tag is unknown.
uint32_t LocaleNameToLcid(std::u16string_view tag);
// The language tag of an LCID; false (output empty) when there is none.
bool LcidToLocaleName(uint16_t lcid, std::u16string& tag);
// A w:lang value: four hexadecimal digits (or "0"), else a non-zero decimal number, else
// the low 16 bits of a known tag's LCID; false (output unchanged) otherwise.
bool ParseLanguageCode(std::u16string_view text, int32_t& language);

}  // namespace kw
