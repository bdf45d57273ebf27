#include "parts/font_list.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "import/import.h"
#include "util/text_helpers.h"

namespace kw {

void ImportFontEntry::SetFace(std::u16string_view name) {
  face.fill(0);
  const size_t n = std::min<size_t>(name.size(), 31);
  std::copy_n(name.begin(), n, face.begin());
}

std::u16string_view ImportFontEntry::Face() const {
  size_t n = 0;
  while (n < face.size() && face[n] != 0) ++n;
  return {face.data(), n};
}

std::array<uint8_t, 130> ImportFontEntry::HostRecord() const {
  std::array<uint8_t, 130> r{};
  uint8_t* p = r.data();
  StoreLE16(p + 0, static_cast<uint16_t>(height));
  StoreLE16(p + 2, static_cast<uint16_t>(width));
  StoreLE16(p + 4, static_cast<uint16_t>(escapement));
  StoreLE16(p + 6, static_cast<uint16_t>(orientation));
  StoreLE16(p + 8, static_cast<uint16_t>(weight));
  p[10] = italic;
  p[11] = underline;
  p[12] = strikeOut;
  p[13] = charset;
  p[14] = outPrecision;
  p[15] = clipPrecision;
  p[16] = quality;
  p[17] = pitchAndFamily;
  // Bytes 18..65: the ANSI face area, zero; 66..129: the UTF-16 face.
  for (size_t i = 0; i < 32; ++i) StoreLE16(p + 66 + 2 * i, face[i]);
  return r;
}

void InitImportCodePage(CImport& import) {
  // Bit 0 of a font signature's code pages stands for 1252.
  import.SetImportCodePage(1252, 0x1);
}

void InitDefaultFont(CImport& import) {
  auto& fonts = import.Fonts();
  ImportFontEntry entry;
  entry.SetFace(u"Times New Roman");
  entry.pitchAndFamily = 18;
  fonts.entries.insert(fonts.entries.begin(), entry);
  fonts.defaultFont = 0;
}

uint32_t FindOrAddFontByName(CImport& import, std::u16string_view face) {
  auto& list = import.Fonts().entries;
  if (face.size() < 32) {
    for (size_t i = 0; i < list.size(); ++i)
      if (EqualsIgnoreCaseAscii(list[i].Face(), face)) return static_cast<uint32_t>(i);
  }
  ImportFontEntry entry;
  entry.SetFace(face);
  if (EqualsIgnoreCaseAscii(entry.Face(), u"Times New Roman")) entry.pitchAndFamily = 18;
  list.push_back(entry);
  return static_cast<uint32_t>(list.size() - 1);
}

char16_t SelectFontForCharacter(CImport& import, char16_t c) {
  const CharacterFormat& fmt = import.CurrentCharacterFormat();
  size_t slot = CharacterFormat::kHAnsi;
  uint32_t language = fmt.language;
  if (fmt.Has(cflag::kRtl) || fmt.Has(cflag::kCs)) {
    slot = CharacterFormat::kComplex;
    language = fmt.complexLanguage;
  } else if (c < 0x80) {
    slot = CharacterFormat::kAscii;
  }
  auto& fonts = import.Fonts();
  uint32_t font = fmt.fonts[slot];
  if (font >= fonts.entries.size()) font = fonts.defaultFont;
  const uint8_t charset = fonts.entries.empty() ? 0 : fonts.entries[font].charset;
  OutputFontState& out = fonts.output;
  if (!out.valid || out.font != font || out.language != language || out.charset != charset) {
    if (out.valid) import.FlushCharacterFormat(0);
    out.font = font;
    out.language = language;
    out.charset = charset;
    out.codePage = 1252;
    out.valid = true;
  }
  return c;
}

const ImportFontEntry& CurrentFontEntry(const CImport& import) {
  const auto& fonts = import.Fonts();
  static const ImportFontEntry kNone{};
  if (fonts.entries.empty()) return kNone;
  const uint32_t i = fonts.output.font < fonts.entries.size() ? fonts.output.font : fonts.defaultFont;
  return fonts.entries[i];
}

}  // namespace kw
