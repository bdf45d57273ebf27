// getrandom(2), looped over EINTR and short counts; /dev/urandom when the kernel has no
// getrandom (ENOSYS).
#include "platform/random.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace kw {
namespace {

// FillRandomBytes keeps the bytes getrandom has already delivered and hands just the missing tail
// to FromUrandom, whose result it returns as its own. Both advance a count until the buffer is
// full and turn a failure into a nonzero errno value.
int FromUrandom(unsigned char* p, size_t count) noexcept {
  int fd;
  do {
    fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno ? errno : EIO;
  size_t got = 0;
  int result = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, p + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read of zero bytes sets no errno, so it becomes EIO rather than a 0 that would mean
      // success.
      result = n < 0 && errno ? errno : EIO;
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return result;
}

}  // namespace

int FillRandomBytes(void* buffer, size_t count) noexcept {
  if (count == 0) return 0;
  if (!buffer) return EINVAL;
  auto* p = static_cast<unsigned char*>(buffer);
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::getrandom(p + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSYS) return FromUrandom(p + got, count - got);
    if (n <= 0) return n < 0 && errno ? errno : EIO;
    got += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace kw
