// Characters inserted in a font of their own (w:sym, the SYMBOL field, legacy check boxes):
// one character as its own run, the current run format unchanged afterwards. A symbol
// font's private-use character (U+F020..U+F0FF) is kept as its low byte, which the host
// draws in the named font.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CImport;

// 1-based position of the font in the import's font list; a new entry takes `charset`.
uint32_t FindOrAddFont(CImport& import, std::u16string_view face, uint8_t charset);
// Appends `c` as a run of its own in font `font` (1-based; 0 keeps the current font) and,
// when `halfPoints` is not 0, in that size.
void InsertSymbolCharacter(CImport& import, char16_t c, uint32_t font, uint32_t halfPoints, bool checkBox);

}  // namespace kw
