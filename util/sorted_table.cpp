#include "util/sorted_table.h"

#include <array>
#include <utility>

namespace kw {

namespace {
// Indexes into the package's content-type table: alias -> preferred picture type.
constexpr std::array<std::pair<int32_t, int32_t>, 6> kPictureTypeAliases{{
    {40, 47},  // image/.png -> image/png
    {41, 56},  // image/bmp -> image/x-bmp
    {44, 46},  // image/pct -> image/pict
    {50, 51},  // image/tif -> image/tiff
    {55, 60},  // image/wmf -> image/x-wmf
    {59, 56},  // image/x-ms-bmp -> image/x-bmp
}};
}  // namespace

int32_t NormalizeContentTypeId(int32_t id) noexcept {
  for (const auto& [from, to] : kPictureTypeAliases) {
    if (from == id) return to;
  }
  return id;
}

}  // namespace kw
