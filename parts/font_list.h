// The import's font list and the choice of a run's font for each character. This is the
// least the body import needs until the font table is read: one default entry
// ("Times New Roman") that every run starts from, names added as runs name them, and a
// choice that follows the run's font slots by character range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class CImport;

// One font of the list, laid out so that its first 130 bytes are the host's joined font
// record (16-bit logical font, zero ANSI face area, UTF-16 face).
struct ImportFontEntry {
  int16_t height = -200;
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charset = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 2;
  uint8_t pitchAndFamily = 0;
  std::array<char16_t, 32> face{};
  std::array<char16_t, 32> alternateName{};

  void SetFace(std::u16string_view name);
  std::u16string_view Face() const;
  // The 130-byte host font record of this entry.
  std::array<uint8_t, 130> HostRecord() const;
};

// What the pending run uses: the font position, language and character set.
struct OutputFontState {
  uint32_t font = 0;
  uint32_t language = 0;
  uint32_t codePage = 1252;
  uint8_t charset = 0;
  bool valid = false;
};

struct ImportFontList {
  std::vector<ImportFontEntry> entries;
  OutputFontState output;
  uint32_t defaultFont = 0;  // 0-based
};

// Sets the import's default code page (1252) and its font-signature mask.
void InitImportCodePage(CImport& import);
// Puts the default font ("Times New Roman", pitch and family 18) at the head of the list.
void InitDefaultFont(CImport& import);
// 0-based position of the font with this face, added when absent.
uint32_t FindOrAddFontByName(CImport& import, std::u16string_view face);
// Makes the font of the run's slot for `c` current with the run's language; flushes the
// pending run when the font or the language changes. Returns c.
char16_t SelectFontForCharacter(CImport& import, char16_t c);
// The entry the host character format starts from.
const ImportFontEntry& CurrentFontEntry(const CImport& import);

}  // namespace kw
