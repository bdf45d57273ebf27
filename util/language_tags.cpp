/*
 * Converts between language tags and LCIDs through the platform layer, and reads a language value
 * by trying hexadecimal, decimal and tag in turn.
 */
#include "util/language_tags.h"

#include "platform/locale.h"
#include "util/value_parsers.h"

namespace kw {

uint32_t LocaleNameToLcid(std::u16string_view tag) { return platform::LanguageTagToLcid(tag); }

bool LcidToLocaleName(uint16_t lcid, std::u16string& tag) { return platform::LcidToLanguageTag(lcid, tag); }

bool ParseLanguageCode(std::u16string_view text, int32_t& language) {
  uint32_t v = 0;
  // Hexadecimal goes first, so "1033" gives 0x1033 and not decimal 1033.
  if (ParseHex(text, v, 4)) {
    language = static_cast<int32_t>(v);
    return true;
  }
  if (ParseUInt32(text, v) && v != 0) {
    language = static_cast<int32_t>(v);
    return true;
  }
  const uint32_t lcid = LocaleNameToLcid(text) & 0xFFFF;
  if (lcid == 0) return false;
  language = static_cast<int32_t>(lcid);
  return true;
}

}  // namespace kw
