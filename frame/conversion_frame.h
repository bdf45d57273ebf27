// The common frame of the two conversion exports: runs the work, turns every failure
// into the 16-bit result the host sees. Nothing escapes it.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "frame/error.h"

namespace kw {

// There is no COM here. The guard keeps the frame's shape: initialisation always
// succeeds and the uninitialisation it owes is empty, so a later COM-shaped layer that
// needs per-call set-up has one place to put it.
inline bool InitializeCom() noexcept { return true; }
inline void UninitializeCom() noexcept {}

class ComInitGuard {
 public:
  ComInitGuard() noexcept : m_initialized(InitializeCom()) {}
  ~ComInitGuard() {
    if (m_initialized) UninitializeCom();
  }
  ComInitGuard(const ComInitGuard&) = delete;
  ComInitGuard& operator=(const ComInitGuard&) = delete;

 private:
  bool m_initialized;
};

// Runs `work` (which builds the conversion object, runs it and destroys it; the object
// must be gone when `work` returns or raises) and maps what it raises, in this order:
// kw::exception -> its code, std::bad_alloc -> 3, kw::com_error -> 3 for E_OUTOFMEMORY
// else 9, anything else -> 9. The result is the low 16 bits of the code.
//
// A processor fault is not caught on Linux (signals are process-wide and unwinding out
// of a handler is not safe): every read of host and package data is bounds-checked
// instead, so that malformed input ends in an error code, and recursion is bounded.
template <class Work>
uint16_t RunConversionFrame(Work&& work) noexcept {
  uint32_t result = err::kSuccess;
  ComInitGuard com;
  try {
    std::forward<Work>(work)();
  } catch (const kw::exception& e) {
    result = e.code;
  } catch (const std::bad_alloc&) {
    result = err::kOutOfMemory;
  } catch (const kw::com_error& e) {
    result = e.hr == hr::kOutOfMemory ? err::kOutOfMemory : err::kInternal;
  } catch (...) {
    result = err::kInternal;
  }
  return static_cast<uint16_t>(result & 0xFFFFu);
}

}  // namespace kw
