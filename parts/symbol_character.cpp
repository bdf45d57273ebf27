/*
 * Looks up or registers a font by face, and appends a single character as a run of its own. The
 * insertion flushes the pending format, changes the current one in place, appends, flushes again
 * and only then restores the saved copy; that order keeps the temporary font, size and flags off
 * the neighbouring text.
 */
#include "parts/symbol_character.h"

#include "import/import.h"
#include "parts/font_list.h"
#include "util/code_pages.h"

namespace kw {

namespace {

constexpr uint8_t kSymbolCharset = 2;

// A symbol font's character as the host keeps it: its low byte read as Windows-1252.
char16_t SymbolByte(char16_t c) { return kWindows1252Table[c & 0xFF]; }

}  // namespace

uint32_t FindOrAddFont(CImport& import, std::u16string_view face, size_t length) {
  if (length != 0 && length < face.size()) face = face.substr(0, length);
  ImportFontEntry candidate;
  candidate.SetFace(face);
  NormalizeFontEntry(candidate);
  const uint32_t found = FindFontForCandidate(import, candidate);
  // The look-up gives a 0-based position, so one is added and 0 stays free for "no font".
  if (found != detail::FontNameIndex::kNone) return found + 1;
  return AddImportFont(import, candidate);
}

void InsertSymbolCharacter(CImport& import, char16_t c, uint32_t font, uint32_t halfPoints, bool checkBox) {
  import.FlushCharacterFormat(0);
  CharacterFormat& format = import.CurrentCharacterFormat();
  const CharacterFormat saved = format;
  const bool privateUse = c >= 0xF020 && c <= 0xF0FF;
  const auto& entries = import.Fonts().entries;
  if (font != 0 && font <= entries.size()) {
    // These positions are 0-based, and -1 takes the theme font references off the run.
    format.fonts.fill(font - 1);
    format.themeFonts.fill(-1);
    if (privateUse) {
      // U+F041, for example, is reduced to 0x41 and kept as "A".
      c = SymbolByte(c);
      format.flags |= cflag::kSymbol;
    } else if (entries[font - 1].charset == kSymbolCharset) {
      format.flags |= cflag::kSymbol;
      if (c <= 0xFF) c = SymbolByte(c);
    }
  } else {
    if (checkBox) format.flags |= cflag::kCheckBoxRequest;
    if (privateUse) {
      c = SymbolByte(c);
      format.flags |= cflag::kSymbol;
    }
  }
  if (halfPoints != 0) format.size = format.complexSize = halfPoints;
  import.AppendText(&c, 1);  // closes the run behind the character
  import.FlushCharacterFormat(0);
  format = saved;
}

}  // namespace kw
