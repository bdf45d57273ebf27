#include "platform/mul_div.h"

#include <cmath>

namespace kw {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;  // cannot overflow: both fit in 32 bits
  // Work on magnitudes so that the half is rounded away from zero on both sides.
  const bool negative = (p < 0) != (c < 0);
  const uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
  const uint64_t uc = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c))
                            : static_cast<uint64_t>(c);
  const uint64_t q = (up + uc / 2) / uc;  // up < 2^62, no overflow
  // Windows refuses INT32_MIN as a result as well.
  if (q > INT32_MAX) return -1;
  return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

int64_t MulDiv64(int64_t a, int64_t b, int64_t c) noexcept {
  if (a == 0 || b == 0 || c == 0) return 0;
  __int128 p = static_cast<__int128>(a) * b;
  if (p <= INT64_MAX && p >= INT64_MIN) {
    const bool negative = (p < 0) != (c < 0);
    const unsigned __int128 up = p < 0 ? -static_cast<unsigned __int128>(p) : p;
    const unsigned __int128 uc =
        c < 0 ? -static_cast<unsigned __int128>(c) : static_cast<unsigned __int128>(c);
    const unsigned __int128 q = (up + uc / 2) / uc;
    // |q| <= |p| <= 2^63: only INT64_MIN / -1 leaves the range.
    if (negative) return static_cast<int64_t>(-static_cast<__int128>(q));
    return q > INT64_MAX ? INT64_MAX : static_cast<int64_t>(q);
  }
  double r = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
  r = r < 0 ? r - 0.5 : r + 0.5;
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

}  // namespace kw
