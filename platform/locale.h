// Windows locale identifiers (LCIDs) and language tags, through ICU's LCID tables
// (stands in for the system's locale-name functions).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw::platform {

// The LCID of a language tag such as "en-US"; 0 when the tag is unknown or malformed.
uint32_t LanguageTagToLcid(std::u16string_view tag);
// The language tag of an LCID in the system's spelling ("zh-TW", "sr-Latn-RS",
// "es-ES_tradnl"); false (output empty) when the LCID names no locale.
bool LcidToLanguageTag(uint32_t lcid, std::u16string& tag);

}  // namespace kw::platform
