#include "parts/theme_colors.h"

namespace kw {

// The theme part is not imported yet, so there is no colour to give.
uint32_t ResolveThemeColor(const CImport& /*import*/, const ThemeColorRef& /*ref*/) { return 0xFF000000u; }

}  // namespace kw
