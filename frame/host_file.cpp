/*
 * Guards exact host-file reads and writes, turning a failure into either a raised code or false.
 */
#include "frame/host_file.h"

#include <cstring>

#include "frame/error.h"
#include "platform/host_file.h"

namespace kw {

bool ReadHostFile(QxFile file, void* buffer, uint32_t count, uint32_t errorCode,
                  uint32_t* bytesRead) {
  if (count == 0) {
    if (bytesRead) *bytesRead = 0;
    return true;
  }
  size_t moved = 0;
  // A bad handle or null buffer stops the chain before ReadExact, leaving moved at 0.
  const bool ok = IsValidFileHandle(file) && buffer && ReadExact(file, buffer, count, moved);
  // Stored before the throw below, so a caller that catches the error still gets the count.
  if (bytesRead) *bytesRead = static_cast<uint32_t>(moved);
  if (!ok && errorCode) ThrowError(errorCode);
  return ok;
}

bool WriteHostFile(QxFile file, const void* buffer, uint32_t count, uint32_t errorCode) {
  if (count == 0) return true;
  size_t moved = 0;
  const bool ok = IsValidFileHandle(file) && buffer && WriteExact(file, buffer, count, moved);
  if (!ok && errorCode) ThrowError(errorCode);
  return ok;
}

bool IsCompoundFile(const uint8_t* bytes, uint32_t size) noexcept {
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The size test keeps memcmp inside the input; exactly 512 bytes is refused.
  return bytes && size > 512 && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

}  // namespace kw
