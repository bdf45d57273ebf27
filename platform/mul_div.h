// Scaling by a ratio with the rounding of the Windows MulDiv, used wherever measures are
// converted between units.
#pragma once

#include <cstdint>

namespace kw {

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0 or the
// result's magnitude exceeds INT32_MAX (so INT32_MIN is never a result).
int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept;

}  // namespace kw
