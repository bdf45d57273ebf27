// The host window as the filter sees it: an opaque token and the callbacks the host
// registered with HostRegisterWindowCallbacks. Every message and window call of the
// filter goes through these functions.
#pragma once

#include <cstdint>

#include "docxfilter.h"

namespace kw {

// True when the token is non-zero and the host has registered callbacks.
bool IsHostWindow(QxWindow window) noexcept;

// Sends a message and returns the host's reply; 0 when there is no window, no callback
// or no send function.
intptr_t SendHostMessage(QxWindow window, uint32_t message, uint64_t wparam,
                         intptr_t lparam) noexcept;

// Window rectangles and sizing; false when the host has no such callback or refuses.
bool GetHostWindowRect(QxWindow window, QxRect& rect) noexcept;
bool GetHostClientRect(QxWindow window, QxRect& rect) noexcept;
bool SetHostWindowPos(QxWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t flags) noexcept;

}  // namespace kw
