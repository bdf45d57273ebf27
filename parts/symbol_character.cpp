#include "parts/symbol_character.h"

#include "import/import.h"
#include "parts/font_list.h"
#include "util/code_pages.h"

namespace kw {

namespace {

constexpr uint8_t kSymbolCharset = 2;

// A symbol font's character as the host keeps it: its low byte read as Windows-1252.
char16_t SymbolByte(char16_t c) {
  const char16_t mapped = kWindows1252Table[c & 0xFF];
  return mapped != 0 ? mapped : static_cast<char16_t>(c & 0xFF);
}

}  // namespace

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
  const bool privateUse = c >= 0xF020 && c <= 0xF0FF;
  if (font != 0 && font <= import.Fonts().entries.size()) {
    format.ResetFonts();
    format.fonts.fill(font - 1);
    if (privateUse || (import.Fonts().entries[font - 1].charset == kSymbolCharset && c <= 0xFF)) c = SymbolByte(c);
  } else if (privateUse) {
    c = SymbolByte(c);
  }
  if (halfPoints != 0) format.size = format.complexSize = halfPoints;
  import.AppendText(&c, 1);  // closes the run behind the character
  import.FlushCharacterFormat(0);
  format = saved;
}

}  // namespace kw
