#include "parts/symbol_character.h"

#include "import/import.h"
#include "parts/font_list.h"

namespace kw {

uint32_t FindOrAddFont(CImport& import, std::u16string_view face, uint8_t charset) {
  auto& list = import.Fonts().entries;
  const size_t before = list.size();
  const uint32_t index = FindOrAddFontByName(import, face);
  if (list.size() != before) list[index].charset = charset;
  return index + 1;
}

void InsertSymbolCharacter(CImport& import, char16_t c, uint32_t font, uint32_t halfPoints, bool /*checkBox*/) {
  import.FlushCharacterFormat(0);
  CharacterFormat& format = import.CurrentCharacterFormat();
  const CharacterFormat saved = format;
  if (font != 0 && font <= import.Fonts().entries.size()) {
    format.ResetFonts();
    format.fonts.fill(font - 1);
  }
  if (halfPoints != 0) format.size = format.complexSize = halfPoints;
  import.AppendText(&c, 1);  // closes the run behind the character
  import.FlushCharacterFormat(0);
  format = saved;
}

}  // namespace kw
