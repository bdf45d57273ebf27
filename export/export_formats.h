// The formatting records the export's property writers work on: the current paragraph
// format (the host paragraph format with its list part and the colours the body writer
// adds) and the view of a style that properties are compared with.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_records.h"

namespace kw {

struct ExportParagraphFormat {
  HostParagraphFormat format;   // the host's 62 bytes
  HostParagraphFormatExt list;  // list part; list.listKind is the list flag
  uint32_t listInstance = 0;    // w:numId
  uint32_t listLevel = 0;       // w:ilvl
  uint32_t borderColour = kUnsetColour;
  uint32_t shadingColour = kUnsetColour;
};

// The default paragraph format of the export: line spacing 100, border word 0x0220,
// border width 15, list flag 1 with automatic colours, border and shading unset.
inline ExportParagraphFormat DefaultParagraphFormat() {
  ExportParagraphFormat f;
  f.format = HostParagraphFormat{};
  f.format.flags = 0;
  f.format.lineSpacing = 100;
  f.format.borderWord = 0x0220;
  f.format.borderWidth = 15;
  f.format.tabs.fill(kEmptyTabStop);  // no tab stops until the host's format is copied in
  f.list = HostParagraphFormatExt{};
  f.list.listKind = 1;
  f.list.borderColour = kAutoTextColour;
  f.list.shadingColour = kAutoBackground;
  return f;
}

// Character properties of the current run beyond its font.
struct ExportRunValues {
  int16_t baseline = 0;              // twips, positive raised
  uint32_t colour = kAutoTextColour;
  uint32_t shading = kAutoBackground;
  bool noProof = false;
  uint16_t lcid = 0;
};

// Character-property mask bits of a style.
namespace charmask {
inline constexpr uint32_t kFonts = 0x1;
inline constexpr uint32_t kSize = 0x2;
inline constexpr uint32_t kBold = 0x4;
inline constexpr uint32_t kItalic = 0x8;
inline constexpr uint32_t kUnderline = 0x10;
inline constexpr uint32_t kStrike = 0x20;
inline constexpr uint32_t kPosition = 0x40;
inline constexpr uint32_t kColour = 0x80;
inline constexpr uint32_t kShading = 0x100;
inline constexpr uint32_t kAll = 0x1FF;
}  // namespace charmask

// A host style as the property writers compare with it (made by the styles writer).
struct ExportStyleView {
  uint16_t type = 1;  // 1 paragraph, 2 character
  std::u16string name;        // the host's name, written as w:name
  std::u16string identifier;  // w:styleId, unique in the part; references name it
  ExportParagraphFormat paragraph;
  HostFontSpec font;
  ExportRunValues run;
  uint32_t mask = charmask::kAll;
  uint32_t fontIndex = 0;  // export font index of its face, 0 when none
  uint32_t listInstance = 0;  // the list of a numbered style (also in paragraph)
  uint32_t listLevel = 0;
};

}  // namespace kw
