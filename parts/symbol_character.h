// Characters inserted in a font of their own (w:sym, the SYMBOL field, legacy check boxes):
// one character as its own run, the current run format unchanged afterwards. A symbol
// font's private-use character (U+F020..U+F0FF) is kept as its low byte read as
// Windows-1252, which the host draws in the named font.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CImport;

// 1-based position of the face in the import's font list (its first `length` units, the
// whole face for 0). An entry of the same face (or of its other name) whose character set
// is the symbol set or the one the face normalises to is taken first, else one with the
// default set, else the first of that face; a new entry gets the defaults.
uint32_t FindOrAddFont(CImport& import, std::u16string_view face, size_t length = 0);
// Appends `c` as a run of its own in font `font` (1-based; 0 keeps the run's font) and,
// when `halfPoints` is not 0, in that size. `checkBox` asks for the check-box font when
// the run's font cannot draw `c` (the ticked and unticked boxes).
void InsertSymbolCharacter(CImport& import, char16_t c, uint32_t font, uint32_t halfPoints, bool checkBox);

}  // namespace kw
