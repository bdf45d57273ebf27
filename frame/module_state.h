// The module's small platform services: zero-filled raw allocations, random bytes, the
// screen resolution and the module's own file version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "docxfilter.h"

namespace kw {

// Raises std::bad_alloc.
[[noreturn]] void ThrowBadAlloc();

// Raw zero-filled memory for C libraries' allocation callbacks (libpng and the like);
// null when it cannot be had. Freed with HeapFree. Everything else uses new and
// containers, value-initialised where zeros are expected.
void* HeapAllocate(size_t size) noexcept;
void HeapFree(void* p) noexcept;

// Fills `buffer` with `count` cryptographically random bytes; 0 on success, else a
// non-zero error value.
uint32_t GetRandomBytes(uint8_t* buffer, uint32_t count) noexcept;

struct ScreenDpi {
  uint32_t x;
  uint32_t y;
};
// The resolution lengths in pixels refer to: there is no screen here, so 96 x 96.
ScreenDpi GetScreenDpi(QxWindow window) noexcept;

// The four 16-bit parts of the module's file version (major, minor, build, revision): the
// build setting DOCXFILTER_MODULE_VERSION (24.0.310.0 unless configured), which is apart
// from the release number; always true.
bool GetModuleFileVersion(uint32_t version[4]) noexcept;

// Tests: GetModuleFileVersion reports these four numbers instead (null: the built ones
// again). Returns the previous override.
const uint32_t* OverrideModuleFileVersion(const uint32_t* version) noexcept;

}  // namespace kw
