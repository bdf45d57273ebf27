// w:sym: a character given by its code in a named font.
#pragma once

namespace kw {

class CImport;

// Reads w:font and w:char (four hexadecimal digits) of the current w:sym and inserts the
// character in that font; nothing for a character 0 or a missing font name.
void ReadSymbolElement(CImport& import);

}  // namespace kw
