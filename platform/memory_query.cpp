// /proc/self/maps is read with plain read() into a stack buffer and parsed line by line,
// so the checks allocate nothing and can run in any state of the heap.
#include "platform/memory_query.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kw {
namespace {

struct Mapping {
  uintptr_t start;
  uintptr_t end;
  bool read;
  bool write;
};

// Parses "start-end perms ..." at the start of a line; false for anything else.
bool ParseMapping(const char* p, const char* lineEnd, Mapping& m) {
  auto hex = [&](uintptr_t& v) {
    v = 0;
    const char* s = p;
    while (p < lineEnd) {
      const char c = *p;
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else break;
      v = (v << 4) | d;
      ++p;
    }
    return p != s;
  };
  if (!hex(m.start) || p >= lineEnd || *p++ != '-' || !hex(m.end)) return false;
  if (lineEnd - p < 3 || *p++ != ' ') return false;
  m.read = p[0] == 'r';
  m.write = p[1] == 'w';
  return m.end > m.start;
}

enum class MapRead {
  kDone,
  kNoMap,   // there is no /proc to read: the checks cannot be made at all
  kFailed,  // the map exists but could not be opened now (no descriptor left ...)
};

// Calls visit(mapping) for each mapping in address order until it returns false.
template <class Visit>
MapRead ForEachMapping(Visit&& visit) {
  int fd;
  do {
    fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR || errno == EACCES ? MapRead::kNoMap
                                                                  : MapRead::kFailed;
  char buf[8192];
  size_t have = 0;
  bool eof = false, skipping = false;
  auto line = [&](const char* begin, const char* end) {
    Mapping m;
    return !ParseMapping(begin, end, m) || visit(m);
  };
  for (;;) {
    if (!eof) {
      // One byte stays free for the newline that closes an unterminated last line.
      const ssize_t n = ::read(fd, buf + have, sizeof buf - 1 - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) eof = true;
      else have += static_cast<size_t>(n);
    }
    if (eof && have > 0 && buf[have - 1] != '\n') buf[have++] = '\n';
    size_t begin = 0;
    while (const void* nl = std::memchr(buf + begin, '\n', have - begin)) {
      const char* end = static_cast<const char*>(nl);
      if (!skipping && !line(buf + begin, end)) {
        ::close(fd);
        return MapRead::kDone;
      }
      skipping = false;
      begin = static_cast<size_t>(end - buf) + 1;
    }
    if (begin == 0 && have == sizeof buf - 1) {
      // A line longer than the buffer (a very long path): its head holds all we read.
      if (!skipping && !line(buf, buf + have)) break;
      skipping = true;
      have = 0;
      continue;
    }
    std::memmove(buf, buf + begin, have - begin);
    have -= begin;
    if (eof) break;
  }
  ::close(fd);
  return MapRead::kDone;
}

}  // namespace

bool IsRangeAccessible(const void* address, size_t size, MemoryAccess access) noexcept {
  if (size == 0) return true;
  if (!address) return false;
  uintptr_t cur = reinterpret_cast<uintptr_t>(address);
  if (size - 1 > UINTPTR_MAX - cur) return false;  // the range wraps around
  const uintptr_t last = cur + (size - 1);
  bool good = false;
  const MapRead read = ForEachMapping([&](const Mapping& m) {
    if (m.end <= cur) return true;   // below the range still to cover
    if (m.start > cur) return false; // a hole
    const bool ok = access == MemoryAccess::kRead ? m.read : (m.read && m.write);
    if (!ok) return false;
    if (m.end - 1 >= last) {
      good = true;
      return false;
    }
    cur = m.end;
    return true;
  });
  // Without /proc a non-null address has to be trusted; a map that exists but cannot be
  // read right now makes the range bad, so the caller fails cleanly instead of faulting.
  return read == MapRead::kNoMap ? true : read == MapRead::kDone && good;
}

size_t ReadableBytesInMapping(const void* address) noexcept {
  if (!address) return 0;
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  size_t result = 0;
  ForEachMapping([&](const Mapping& m) {
    if (m.end <= a) return true;
    if (m.start <= a && m.read) result = m.end - a;
    return false;
  });
  return result;
}

}  // namespace kw
