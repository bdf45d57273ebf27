/*
 * Backs the small services with the C library and the platform's random source; the version
 * override is the only mutable state here.
 */
#include "frame/module_state.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "docxfilter_version.h"
#include "platform/random.h"

namespace kw {

void ThrowBadAlloc() { throw std::bad_alloc(); }

// calloc may answer a zero size with null, so one byte is asked for and null keeps meaning
// failure.
void* HeapAllocate(size_t size) noexcept { return std::calloc(size ? size : 1, 1); }
void HeapFree(void* p) noexcept { std::free(p); }

uint32_t GetRandomBytes(uint8_t* buffer, uint32_t count) noexcept {
  return static_cast<uint32_t>(FillRandomBytes(buffer, count));
}

ScreenDpi GetScreenDpi(QxWindow) noexcept { return {96, 96}; }

namespace {
std::atomic<const uint32_t*> g_versionOverride{nullptr};
}  // namespace

bool GetModuleFileVersion(uint32_t version[4]) noexcept {
  if (const uint32_t* v = g_versionOverride.load(std::memory_order_acquire)) {
    for (int i = 0; i < 4; ++i) version[i] = v[i];
    return true;
  }
  version[0] = DOCXFILTER_MODULE_VERSION_MAJOR;
  version[1] = DOCXFILTER_MODULE_VERSION_MINOR;
  version[2] = DOCXFILTER_MODULE_VERSION_BUILD;
  version[3] = DOCXFILTER_MODULE_VERSION_REVISION;
  return true;
}

// Only the pointer is kept, so the array must outlive the override; release pairs with the acquire
// load above to make its numbers visible.
const uint32_t* OverrideModuleFileVersion(const uint32_t* version) noexcept {
  return g_versionOverride.exchange(version, std::memory_order_acq_rel);
}

}  // namespace kw
