#include "platform/mul_div.h"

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

}  // namespace kw
