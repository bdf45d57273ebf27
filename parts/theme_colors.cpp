#include "parts/theme_colors.h"

namespace kw {

// The theme part is not imported yet, so there is no colour to give.
uint32_t ResolveThemeColor(const CImport& /*import*/, const ThemeColorRef& /*ref*/) { return 0xFF000000u; }

// Nor are there slot colours to copy.
void CopyThemeColorSlot(CImport& /*import*/, uint32_t /*target*/, uint32_t /*source*/) {}

}  // namespace kw
