// Theme colour references resolved through the theme's colour slots.
#include "parts/theme_colors.h"

#include "import/import.h"
#include "util/colors.h"

namespace kw {

DrawingColor& ThemeData::MutableColour(size_t slot) {
  m_cache.at(slot) = CacheEntry{};
  return m_colours.at(slot);
}

uint32_t ResolveThemeColor(const ThemeData& theme, const ThemeColorRef& ref) {
  if (ref.index >= kThemeColorSlotCount || ref.index == kThemeColorIndexNone) return kNoDrawingColour;
  ThemeData::CacheEntry& cache = theme.Cache(ref.index);
  if (cache.tint == ref.tint && cache.shade == ref.shade) return cache.rgb;
  const DrawingColor& slot = theme.Colour(ref.index);
  uint32_t result = kNoDrawingColour;
  if (slot.Defined()) {
    if (ref.shade == kThemeValueUnset && ref.tint == kThemeValueUnset) {
      result = slot.Packed();
    } else {
      double l = slot.l;
      if (ref.tint != kThemeValueUnset) {
        const double t = static_cast<double>(ref.tint) / 255.0;
        l = l * t + (1 - t);
      } else {
        l = l * static_cast<double>(ref.shade) / 255.0;
      }
      l = l < 0 ? 0 : (l > 1 ? 1 : l);
      // Black is a result like any other here.
      result = HslToRgb(slot.h, slot.s, l) & 0x00FFFFFFu;
    }
  }
  // Whatever the branch, the answer is kept with its key: a later look-up with the same
  // shade and tint must not find the cache's initial "no colour".
  cache.rgb = result;
  cache.shade = ref.shade;
  cache.tint = ref.tint;
  return result;
}

uint32_t ResolveThemeColor(const CImport& import, const ThemeColorRef& ref) {
  return ResolveThemeColor(import.Theme(), ref);
}

void CopyThemeColorSlot(ThemeData& theme, uint32_t target, uint32_t source) {
  if (target == source || target >= kThemeColorSlotCount || source >= kThemeColorSlotCount) return;
  const DrawingColor copy = theme.Colour(source);
  theme.SetColour(target, copy);
}

void CopyThemeColorSlot(CImport& import, uint32_t target, uint32_t source) {
  CopyThemeColorSlot(import.Theme(), target, source);
}

}  // namespace kw
