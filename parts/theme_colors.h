// Theme colours of the document as the body import asks for them. Until the theme part is
// read, no reference resolves: every call answers "unset" and the caller keeps its own colour.
#pragma once

#include <cstdint>

namespace kw {

class CImport;

inline constexpr uint32_t kThemeColorIndexNone = 14;
inline constexpr uint32_t kThemeValueUnset = 0xFFFFFFFF;

// A w:themeColor reference with its shade and tint (0..255, 0xFFFFFFFF not given).
struct ThemeColorRef {
  uint32_t index = kThemeColorIndexNone;
  uint32_t shade = kThemeValueUnset;
  uint32_t tint = kThemeValueUnset;
  bool operator==(const ThemeColorRef&) const = default;
};

// 0x00BBGGRR of the referenced theme colour with its tint or shade, or 0xFF000000 when the
// reference names no theme colour or the theme does not define it.
uint32_t ResolveThemeColor(const CImport& import, const ThemeColorRef& ref);

// Makes theme colour slot `target` (0..16) a copy of slot `source`: the settings' colour
// scheme mapping, applied after the theme was read.
void CopyThemeColorSlot(CImport& import, uint32_t target, uint32_t source);

}  // namespace kw
