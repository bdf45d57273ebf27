/*
 * Upper-cases one UTF-16 unit through ICU's simple mapping, which needs no locale, context or
 * string buffer.
 */
#include "platform/char_case.h"

#include <unicode/uchar.h>

namespace kw::platform {

char16_t UpperCaseUnit(char16_t c) noexcept {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 u = u_toupper(static_cast<UChar32>(c));
  return (u >= 0 && u <= 0xFFFF) ? static_cast<char16_t>(u) : c;
}

}  // namespace kw::platform
