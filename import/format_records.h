// The import's working formats: the paragraph and character formatting that applies at the
// current point of a part, as the property readers fill them and the flush reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parts/theme_colors.h"

namespace kw {

inline constexpr uint32_t kNoColour = 0xFF000000;  // no colour given ("auto" reads the same)

// One border side (w:top, w:left, ...).
struct BorderLine {
  uint32_t style = 109;  // ST_Border index; 109 "none"
  uint32_t width = 0;    // w:sz, eighths of a point
  uint32_t space = 0;    // twips
  uint32_t flags = 0;    // bit 0 w:shadow, bit 1 w:frame
  uint32_t colour = kNoColour;
  ThemeColorRef theme;
  bool operator==(const BorderLine&) const = default;
};

// Six sides; in paragraph and character formats: top, left, bottom, right, between, bar.
struct BorderSet {
  enum Side : size_t { kTop, kLeft, kBottom, kRight, kBetween, kBar };
  static constexpr uint32_t kKeepMarker = 0xFFFFFFFE;  // a line MergeGiven does not copy
  std::array<BorderLine, 6> lines{};

  BorderSet() = default;
  explicit BorderSet(uint32_t style) { Init(style); }
  void Init(uint32_t style) {
    for (auto& l : lines) {
      l = BorderLine{};
      l.style = style;
    }
  }
  // Copies every line of the source whose style is not the keep marker.
  void MergeGiven(const BorderSet& source) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (source.lines[i].style != kKeepMarker) lines[i] = source.lines[i];
  }
  bool operator==(const BorderSet&) const = default;
};

// w:shd.
struct Shading {
  uint32_t pattern = 5;  // ST_Shd index; 5 "nil"; 0xFFFFFFFF a name not in the list
  uint32_t colour = kNoColour;
  ThemeColorRef colourTheme;
  uint32_t fill = kNoColour;
  ThemeColorRef fillTheme;

  Shading() = default;
  Shading(uint32_t p, uint32_t c, uint32_t f) : pattern(p), colour(c), fill(f) {}
  bool operator==(const Shading&) const = default;
};

// w:framePr.
struct FrameProperties {
  uint32_t dropCap = 2;
  int32_t lines = 1;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t verticalSpace = 0;
  uint32_t horizontalSpace = 0;
  uint32_t wrap = 0;
  uint32_t horizontalAnchor = 2;
  uint32_t verticalAnchor = 2;
  int32_t x = 0;
  int32_t horizontalAlignment = -1;
  int32_t y = 0;
  int32_t verticalAlignment = -1;
  uint32_t heightRule = 0;
  uint8_t anchorLock = 0;
  bool operator==(const FrameProperties&) const = default;
};

struct TabStop {
  uint32_t kind = 0;  // ST_TabJc index 1..8
  int32_t position = 0;
  bool operator==(const TabStop&) const = default;
};

namespace pflag {
inline constexpr uint32_t kKeepNext = 0x1;
inline constexpr uint32_t kKeepLines = 0x2;
inline constexpr uint32_t kPageBreakBefore = 0x4;
inline constexpr uint32_t kWidowControl = 0x8;
inline constexpr uint32_t kSuppressLineNumbers = 0x10;
inline constexpr uint32_t kSuppressAutoHyphens = 0x20;
inline constexpr uint32_t kKinsoku = 0x40;
inline constexpr uint32_t kWordWrap = 0x80;
inline constexpr uint32_t kOverflowPunct = 0x100;
inline constexpr uint32_t kTopLinePunct = 0x200;
inline constexpr uint32_t kAutoSpaceDE = 0x400;
inline constexpr uint32_t kAutoSpaceDN = 0x800;
inline constexpr uint32_t kBidi = 0x1000;
inline constexpr uint32_t kAdjustRightInd = 0x2000;
inline constexpr uint32_t kSnapToGrid = 0x4000;
inline constexpr uint32_t kContextualSpacing = 0x8000;
inline constexpr uint32_t kMirrorIndents = 0x10000;
inline constexpr uint32_t kSuppressOverlap = 0x20000;
inline constexpr uint32_t kBeforeAutospacing = 0x40000;
inline constexpr uint32_t kAfterAutospacing = 0x80000;
// Paragraph flags (the second word).
inline constexpr uint32_t kInTableCell = 0x1;
inline constexpr uint32_t kFramed = 0x2;
}  // namespace pflag

class ParagraphFormat {
 public:
  // Every field to its default; the tab stops are left as they are.
  void Reset();
  void Assign(const ParagraphFormat& source) {
    if (this != &source) *this = source;
  }
  // Keeps the stops sorted by position with at most one stop per position.
  void AddTabStop(uint32_t kind, int64_t position);

  void SetJc(std::u16string_view name);
  void SetLineRule(std::u16string_view name);
  void SetTextAlignment(std::u16string_view name);
  void SetTextDirection(std::u16string_view name);
  void SetTextboxTightWrap(std::u16string_view name);

  uint32_t style = 0;
  FrameProperties frame;
  uint32_t list = 0;
  uint32_t listLevel = 0;
  BorderSet borders{109};
  Shading shading;
  std::vector<TabStop> tabStops;
  uint32_t spaceBefore = 0;
  int32_t linesBefore = 0;
  uint32_t spaceAfter = 0;
  int32_t linesAfter = 0;
  int32_t line = 240;
  uint32_t lineRule = 1;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  uint32_t hanging = 0;
  uint32_t firstLine = 0;
  int32_t leftChars = 0;
  int32_t rightChars = 0;
  int32_t hangingChars = 0;
  int32_t firstLineChars = 0;
  uint32_t alignment = 5;
  int32_t textDirection = -1;
  uint32_t textAlignment = 1;
  uint32_t textboxTightWrap = 4;
  uint32_t outlineLevel = 9;
  uint32_t divId = 0;
  uint32_t conditionalFlags = 0;
  uint32_t flags = pflag::kWidowControl;
  uint32_t paragraphFlags = 0;
};

namespace cflag {
inline constexpr uint32_t kBold = 0x1;
inline constexpr uint32_t kBoldCs = 0x2;
inline constexpr uint32_t kItalic = 0x4;
inline constexpr uint32_t kItalicCs = 0x8;
inline constexpr uint32_t kCaps = 0x10;
inline constexpr uint32_t kStrike = 0x40;
inline constexpr uint32_t kDoubleStrike = 0x80;
inline constexpr uint32_t kNoProof = 0x1000;
// A symbol inserted in its font counts as unproofed text too.
inline constexpr uint32_t kSymbol = kNoProof;
inline constexpr uint32_t kVanish = 0x4000;
inline constexpr uint32_t kRtl = 0x10000;
inline constexpr uint32_t kCs = 0x20000;
inline constexpr uint32_t kSpecVanish = 0x40000;
// The next character is a check box: its font must draw the check-box glyphs.
inline constexpr uint32_t kCheckBoxRequest = 0x100000;
}  // namespace cflag

class CharacterFormat {
 public:
  enum FontSlot : size_t { kAscii, kEastAsia, kHAnsi, kComplex };

  void ResetFonts();
  void Assign(const CharacterFormat& source) {
    if (this != &source) *this = source;
  }
  void SetHint(std::u16string_view name);
  void SetThemeColor(std::u16string_view name);
  void SetAsciiTheme(std::u16string_view name) { SetTheme(kAscii, name); }
  void SetEastAsiaTheme(std::u16string_view name) { SetTheme(kEastAsia, name); }
  void SetHAnsiTheme(std::u16string_view name) { SetTheme(kHAnsi, name); }
  void SetCsTheme(std::u16string_view name) { SetTheme(kComplex, name); }
  void SetVertAlign(std::u16string_view name);
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }

  uint32_t style = 0;
  uint32_t hint = 1;
  std::array<uint32_t, 4> fonts{};            // ascii, eastAsia, hAnsi, cs: 0-based font list positions
  std::array<int32_t, 4> themeFonts{-1, -1, -1, -1};
  uint32_t colour = kNoColour;
  ThemeColorRef colourTheme;
  int32_t position = 0;
  uint32_t size = 20;
  uint32_t complexSize = 20;
  uint32_t highlight = kNoColour;
  uint32_t underline = 11;
  BorderSet borders{109};
  Shading shading;
  uint32_t verticalAlignment = 0;
  uint32_t language = 1024;
  uint32_t eastAsianLanguage = 1024;
  uint32_t complexLanguage = 1024;
  uint32_t flags = 0;

 private:
  void SetTheme(size_t slot, std::u16string_view name);
};

}  // namespace kw
