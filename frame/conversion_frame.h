// The common frame of the two conversion exports: runs the work, turns every failure
// into the 16-bit result the host sees. Nothing escapes it.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "frame/error.h"

namespace kw {

// Runs `work` (which builds the conversion object, runs it and destroys it) and maps
// what it raises: kw::exception -> its code, std::bad_alloc -> 3, anything else -> 9.
// A processor fault is not caught on Linux: every read of host and package data is
// bounds-checked instead, so that malformed input never reaches one.
template <class Work>
uint16_t RunConversionFrame(Work&& work) noexcept {
  uint32_t result = err::kSuccess;
  try {
    std::forward<Work>(work)();
  } catch (const kw::exception& e) {
    result = e.code;
  } catch (const std::bad_alloc&) {
    result = err::kOutOfMemory;
  } catch (...) {
    result = err::kInternal;
  }
  return static_cast<uint16_t>(result & 0xFFFFu);
}

}  // namespace kw
