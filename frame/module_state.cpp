#include "frame/module_state.h"

#include <cstdlib>
#include <new>

#include "docxfilter_version.h"
#include "platform/random.h"

namespace kw {

void ThrowBadAlloc() { throw std::bad_alloc(); }

void* HeapAllocate(size_t size) noexcept { return std::calloc(size ? size : 1, 1); }
void HeapFree(void* p) noexcept { std::free(p); }

uint32_t GetRandomBytes(uint8_t* buffer, uint32_t count) noexcept {
  return static_cast<uint32_t>(FillRandomBytes(buffer, count));
}

ScreenDpi GetScreenDpi(QxWindow) noexcept { return {96, 96}; }

bool GetModuleFileVersion(uint32_t version[4]) noexcept {
  version[0] = DOCXFILTER_VERSION_MAJOR;
  version[1] = DOCXFILTER_VERSION_MINOR;
  version[2] = DOCXFILTER_VERSION_PATCH;
  version[3] = DOCXFILTER_VERSION_TWEAK + 0;
  return true;
}

}  // namespace kw
