// Upper-casing of one UTF-16 unit by the Unicode simple case mapping (stands in for
// the system's single-character upper-casing).
#pragma once

namespace kw::platform {

// The simple upper-case mapping of `c`; surrogates, and units whose upper case would
// lie outside the BMP, come back unchanged.
char16_t UpperCaseUnit(char16_t c) noexcept;

}  // namespace kw::platform
