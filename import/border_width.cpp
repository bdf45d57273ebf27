/*
 * Gives the twips a border takes up, counting the lines of multiple styles, with 0 for no border
 * and a small default for a zero size.
 */
#include "import/border_width.h"

#include "import/value_lists.h"
#include "util/value_parsers.h"

namespace kw {

uint32_t BorderWidth(const BorderLine& line, bool artInPoints) {
  const uint32_t style = line.style;
  if (style == 0xFFFFFFFEu || style == 0xFFFFFFFFu || style == vals::kBorderNil || style == vals::kBorderNone)
    return 0;
  const uint64_t sz = line.width;
  uint64_t width;
  if (style == vals::kBorderDouble || style == vals::kBorderThick) {
    // Rounded from eighths of a point: a double line of size 4 gives (160 + 4) / 8 = 20, a single
    // one 10.
    width = sz == 0 ? (style == vals::kBorderDouble ? 10 : 5) : (sz * 40 + 4) / 8;
  } else if (style == vals::kBorderTriple) {
    width = sz == 0 ? 15 : (sz * 60 + 4) / 8;
  } else if (sz == 0) {
    width = 5;
  } else if (!artInPoints || style >= vals::kBorderStyleCount || IsLineBorderStyle(static_cast<int32_t>(style))) {
    width = (sz * 20 + 4) / 8;
  } else {
    width = sz * 20;
  }
  return width > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(width);
}

}  // namespace kw
