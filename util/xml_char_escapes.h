// XML entity and character references of the host's form-field attribute text, and the
// "_xHHHH_" escapes with which ECMA-376 stores characters that XML cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// The text between "&" and ";": "#" and decimal digits give that unit ("X" outside
// 32..65535); a name of the entity table (amp, apos, gt, lt, nbsp, quot) its unit; 0 otherwise.
char16_t DecodeCharacterReference(std::u16string_view reference);

// Each "_x" + four hexadecimal digits + "_" becomes that unit ("_x005f_" is "_"); an
// escape of a unit below `keepBelow` stays as it is written.
void DecodeXmlCharEscapes(std::u16string& text, char16_t keepBelow = 0);
// Characters XML cannot carry become "_x%04x_" (TAB and LF too with escapeTabAndLineFeed),
// lone surrogates are removed, and an existing escape-like sequence is protected so that
// decoding gives it back. U+0000 is escaped like the other controls.
void EncodeXmlCharEscapes(std::u16string& text, bool escapeTabAndLineFeed);

// Appends `value` to `out` as the value of a quoted attribute in the host's form-field
// items: '&', '"', '<' and '>' become "&amp;", "&quot;", "&lt;" and "&gt;", which
// DecodeCharacterReference turns back; every other unit stays as it is.
void AppendCharacterReferences(std::u16string& out, std::u16string_view value);

}  // namespace kw
