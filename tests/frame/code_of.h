// The error code a call raises, for tests of code that reports faults through ThrowError.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/error.h"

namespace kw {

// The code of the kw::exception `f` raises, 0 when it returns.
inline uint32_t CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

}  // namespace kw
