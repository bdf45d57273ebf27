/*
 * Turns outcomes into exit statuses with a message on stderr, and copies whole files into and out
 * of host memory blocks. The error helpers end in Fail, which returns the code it printed, so a
 * caller reports and leaves in one statement. The two file functions hold a block locked only
 * while bytes move. A block that was read belongs to the caller, while one being written stays the
 * caller's throughout.
 */
#include "driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace docxtool {

const char* ResultMeaning(uint32_t code) {
  switch (code) {
    case 0: return "success";
    case 1: return "bad argument or unusable input";
    case 2: return "inconsistent data";
    case 3: return "out of memory";
    case 4: return "read error or missing input";
    case 5: return "write error or missing output target";
    case 9: return "internal error";
    case 10: return "unsupported host format version";
    default: return "unknown result code";
  }
}

int Fail(int code, const std::string& meaning) {
  if (code != 0) std::fprintf(stderr, "docxfilter: error %d: %s\n", code, meaning.c_str());
  return code;
}

int FailResult(uint16_t code, const std::string& what) {
  std::string meaning = ResultMeaning(code);
  if (!what.empty()) meaning = what + ": " + meaning;
  return Fail(code, meaning);
}

int UsageError(const std::string& message, const char* usage) {
  std::string text = message;
  if (usage && *usage) text += std::string(" (usage: docxfilter ") + usage + ")";
  return Fail(kExitUsage, text);
}

bool IsHelp(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0;
}

namespace {

// The reason is taken from errno as it stands when this is called.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

QxHandle ReadFileToBlock(const std::string& path, int& exitCode) {
  exitCode = kExitOk;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    exitCode = Fail(kExitCannotRead, SystemError("cannot read input", path));
    return 0;
  }
  struct stat st;
  // The block is sized from st_size, which tells the length of a regular file but not of a pipe or
  // device.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    exitCode = Fail(kExitCannotRead, "cannot read input " + path + ": not a regular file");
    ::close(fd);
    return 0;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  // An empty file asks for a block of size 0; the read loop is then skipped and the empty block is
  // returned.
  const QxHandle block = HostGlobalAlloc(QX_GHND, size);
  if (!block) {
    exitCode = Fail(3, "cannot hold input " + path + ": out of memory");
    ::close(fd);
    return 0;
  }
  auto* p = static_cast<uint8_t*>(HostGlobalLock(block));
  uint64_t got = 0;
  while (p && got < size) {
    const ssize_t n = ::read(fd, p + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 before `size` bytes means the file became shorter after fstat; the count check
    // below reports it.
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  if (p) HostGlobalUnlock(block);
  ::close(fd);
  if (!p || got != size) {
    // The caller only sees 0 on failure and could not free the block itself.
    HostGlobalFree(block);
    exitCode = Fail(kExitCannotRead, "cannot read input " + path + ": short read");
    return 0;
  }
  return block;
}

int WriteBlockToFile(QxHandle block, const std::string& path) {
  const uint64_t size = HostGlobalSize(block);
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(block));
  // Locking comes before opening, so a block that can't be read leaves an existing output file
  // untruncated.
  if (!p) return Fail(kExitCannotRead, "the result block cannot be locked");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    HostGlobalUnlock(block);
    return Fail(kExitCannotWrite, SystemError("cannot write output", path));
  }
  uint64_t put = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from `put`; an interrupted call
  // is repeated from the same place.
  while (put < size) {
    const ssize_t n = ::write(fd, p + put, size - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    put += static_cast<uint64_t>(n);
  }
  HostGlobalUnlock(block);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) ok = false;
  if (!ok) return Fail(kExitCannotWrite, SystemError("cannot write output", path));
  return kExitOk;
}

}  // namespace docxtool
