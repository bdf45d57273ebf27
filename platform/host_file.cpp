/*
 * Wraps POSIX calls on the host's descriptors as functions that report success as a bool. Each
 * checks the handle before narrowing it to int, since a larger value could otherwise turn into a
 * different descriptor number. No state is kept here: reads and writes advance the descriptor's
 * own position, which GetFilePosition reports.
 */
#include "platform/host_file.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

bool IsValidFileHandle(QxFile file) noexcept { return file >= 0 && file <= INT_MAX; }

bool ReadExact(QxFile file, void* buffer, size_t count, size_t& moved) noexcept {
  moved = 0;
  // A zero-byte request succeeds even with a bad handle or a null buffer.
  if (!IsValidFileHandle(file) || !buffer) return count == 0;
  auto* p = static_cast<unsigned char*>(buffer);
  while (moved < count) {
    // POSIX leaves larger counts implementation-defined, and the result must fit in ssize_t.
    const size_t want = count - moved > SSIZE_MAX ? SSIZE_MAX : count - moved;
    const ssize_t n = ::read(static_cast<int>(file), p + moved, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the end of the file before the count
    moved += static_cast<size_t>(n);
  }
  return true;
}

bool WriteExact(QxFile file, const void* buffer, size_t count, size_t& moved) noexcept {
  moved = 0;
  if (!IsValidFileHandle(file) || !buffer) return count == 0;
  const auto* p = static_cast<const unsigned char*>(buffer);
  while (moved < count) {
    const size_t want = count - moved > SSIZE_MAX ? SSIZE_MAX : count - moved;
    const ssize_t n = ::write(static_cast<int>(file), p + moved, want);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as failure; retrying it could loop forever.
    if (n <= 0) return false;
    moved += static_cast<size_t>(n);
  }
  return true;
}

bool GetFileSizeOf(QxFile file, uint64_t& size) noexcept {
  struct stat st;
  if (!IsValidFileHandle(file) || ::fstat(static_cast<int>(file), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_size < 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool GetFilePosition(QxFile file, uint64_t& position) noexcept {
  if (!IsValidFileHandle(file)) return false;
  const off_t pos = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (pos < 0) return false;
  position = static_cast<uint64_t>(pos);
  return true;
}

bool TruncateFileAt(QxFile file, uint64_t position) noexcept {
  // The upper bound keeps the cast to a signed offset from going negative. A position beyond the
  // current end extends the file, and the descriptor's own position doesn't move.
  if (!IsValidFileHandle(file) || position > static_cast<uint64_t>(INT64_MAX)) return false;
  int rc;
  do {
    rc = ::ftruncate(static_cast<int>(file), static_cast<off_t>(position));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace kw
