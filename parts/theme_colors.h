// The document's theme as the import keeps it: the 17 theme colour slots, the 8 theme
// fonts and the default drawing colour, and the resolution of a WordprocessingML theme
// colour reference (themeColor, themeShade, themeTint) to RGB.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/drawing_color.h"

namespace kw {

class CImport;
namespace ooxml {
struct EG_FillProperties;
struct CT_LineProperties;
}  // namespace ooxml

inline constexpr uint32_t kThemeColorIndexNone = 14;
inline constexpr uint32_t kThemeValueUnset = 0xFFFFFFFF;
inline constexpr size_t kThemeColorSlotCount = 17;
inline constexpr size_t kThemeFontCount = 8;

// Theme colour slots, in the sorted order of the ST_ThemeColor names.
namespace theme {
inline constexpr uint32_t kAccent1 = 0, kBackground1 = 6, kBackground2 = 7, kDark1 = 8, kDark2 = 9,
                          kFollowedHyperlink = 10, kHyperlink = 11, kLight1 = 12, kLight2 = 13,
                          kNone = 14, kText1 = 15, kText2 = 16;
// Theme fonts, in the sorted order of the ST_Theme names.
inline constexpr size_t kMajorAscii = 0, kMajorBidi = 1, kMajorEastAsia = 2, kMajorHAnsi = 3,
                        kMinorAscii = 4, kMinorBidi = 5, kMinorEastAsia = 6, kMinorHAnsi = 7;
}  // namespace theme

// One of the 17 theme colours.
using ThemeColorSlot = DrawingColor;

// A w:themeColor reference with its shade and tint (0..255, 0xFFFFFFFF not given).
struct ThemeColorRef {
  uint32_t index = kThemeColorIndexNone;
  uint32_t shade = kThemeValueUnset;
  uint32_t tint = kThemeValueUnset;
  bool operator==(const ThemeColorRef&) const = default;
};

class ThemeData {
 public:
  // One resolved reference per slot, keyed by its shade and tint.
  struct CacheEntry {
    uint32_t rgb = kNoDrawingColour;
    uint32_t shade = 0xFFFFFFFE;
    uint32_t tint = 0xFFFFFFFE;
  };

  const DrawingColor& Colour(size_t slot) const { return m_colours.at(slot); }
  // A slot to be changed; its resolution is forgotten, so a slot that changes after a
  // reference was resolved (the settings' colour-scheme mapping) resolves anew.
  DrawingColor& MutableColour(size_t slot);
  void SetColour(size_t slot, const DrawingColor& colour) { MutableColour(slot) = colour; }
  CacheEntry& Cache(size_t slot) const { return m_cache.at(slot); }

  // Positions in the import's font list (0-based), -1 unset.
  std::array<int32_t, kThemeFontCount> fonts{-1, -1, -1, -1, -1, -1, -1, -1};
  // What a solid fill or line without a colour is drawn in.
  uint32_t defaultDrawingColour = 0;
  // The formatting scheme's lists in document order: a:fillStyleLst (fillRef idx 1..999
  // names entry idx - 1), a:bgFillStyleLst (idx 1001 and above, entry idx - 1001) and
  // a:lnStyleLst (lnRef idx 1.., entry idx - 1).
  std::vector<std::shared_ptr<ooxml::EG_FillProperties>> fillStyles;
  std::vector<std::shared_ptr<ooxml::EG_FillProperties>> backgroundFillStyles;
  std::vector<std::shared_ptr<ooxml::CT_LineProperties>> lineStyles;
  // What shape styles may still take from the style lists in this import: every fillRef
  // and lnRef copies its entry (stops, dash stops) and applies the placeholder colour's
  // modifiers again, so a huge entry referenced by many shapes would cost their product.
  // Counted in copied stops and applied modifiers; once spent, references resolve no more.
  mutable uint64_t styleResolutionBudget = kStyleResolutionBudget;
  static constexpr uint64_t kStyleResolutionBudget = uint64_t{1} << 24;
  bool partRead = false;  // a theme part was parsed

 private:
  std::array<ThemeColorSlot, kThemeColorSlotCount> m_colours{};
  mutable std::array<CacheEntry, kThemeColorSlotCount> m_cache{};
};

// 0x00BBGGRR of the referenced theme colour with its tint or shade, or 0xFF000000 when the
// reference names no theme colour or the theme does not define it. A tint wins over a
// shade; the answer is kept per slot for the same shade and tint.
uint32_t ResolveThemeColor(const CImport& import, const ThemeColorRef& ref);
uint32_t ResolveThemeColor(const ThemeData& theme, const ThemeColorRef& ref);

// Makes theme colour slot `target` (0..16) a copy of slot `source` (nothing when they are
// the same): the theme's aliased slots, and the settings' colour scheme mapping applied
// after the theme was read. The slot's cached resolution goes with its old colour.
void CopyThemeColorSlot(ThemeData& theme, uint32_t target, uint32_t source);
void CopyThemeColorSlot(CImport& import, uint32_t target, uint32_t source);

}  // namespace kw
