// The process-wide registration of the host's window callbacks. The registration is
// copied under a lock and the callbacks are called outside it, so a callback may call
// back into the filter.
#include "platform/host_window.h"

#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// The first version of the struct ends after setWindowPos; a larger struct from a newer
// host is accepted and its known prefix used.
constexpr size_t kVersion1Size =
    offsetof(QxHostWindowCallbacks, setWindowPos) + sizeof(QxHostWindowCallbacks::setWindowPos);

struct Registry {
  std::mutex mutex;
  bool registered = false;
  QxHostWindowCallbacks callbacks{};
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // never destroyed: hosts may call late
  return *registry;
}

bool Snapshot(QxHostWindowCallbacks& out) noexcept {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  out = r.callbacks;
  return r.registered;
}

}  // namespace

extern "C" QX_API int HostRegisterWindowCallbacks(const QxHostWindowCallbacks* callbacks) {
  Registry& r = GetRegistry();
  if (callbacks && callbacks->structSize < kVersion1Size) return 0;
  std::lock_guard lock(r.mutex);
  r.callbacks = QxHostWindowCallbacks{};
  r.registered = callbacks != nullptr;
  if (callbacks) {
    std::memcpy(&r.callbacks, callbacks, kVersion1Size);
    r.callbacks.structSize = sizeof(QxHostWindowCallbacks);
  }
  return 1;
}

namespace kw {

bool IsHostWindow(QxWindow window) noexcept {
  QxHostWindowCallbacks cb;
  return window != 0 && Snapshot(cb);
}

intptr_t SendHostMessage(QxWindow window, uint32_t message, uint64_t wparam,
                         intptr_t lparam) noexcept {
  QxHostWindowCallbacks cb;
  if (window == 0 || !Snapshot(cb) || !cb.sendMessage) return 0;
  return cb.sendMessage(cb.user, window, message, wparam, lparam);
}

bool GetHostWindowRect(QxWindow window, QxRect& rect) noexcept {
  QxHostWindowCallbacks cb;
  if (window == 0 || !Snapshot(cb) || !cb.getWindowRect) return false;
  return cb.getWindowRect(cb.user, window, &rect) != 0;
}

bool GetHostClientRect(QxWindow window, QxRect& rect) noexcept {
  QxHostWindowCallbacks cb;
  if (window == 0 || !Snapshot(cb) || !cb.getClientRect) return false;
  return cb.getClientRect(cb.user, window, &rect) != 0;
}

bool SetHostWindowPos(QxWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t flags) noexcept {
  QxHostWindowCallbacks cb;
  if (window == 0 || !Snapshot(cb) || !cb.setWindowPos) return false;
  return cb.setWindowPos(cb.user, window, x, y, width, height, flags) != 0;
}

}  // namespace kw
