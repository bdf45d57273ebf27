// Passwords from standard input and protection texts from files, kept in wiping storage.
#include "secret_input.h"

#include <errno.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "frame/utf16.h"

namespace docxtool {

namespace {

using SecretChars = std::vector<char, kw::WipingAllocator<char>>;

// Counts UTF-8 bytes before conversion, not UTF-16 units. A "\r" before the line end counts too,
// the "\n" does not.
constexpr size_t kMaxPasswordBytes = 64 * 1024;

void DropLineEnds(SecretChars& bytes) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
}

}  // namespace

bool ReadPasswordLine(kw::SecretU16String& password, const char* usage, int& exitCode) {
  password.Clear();
  SecretChars line;
  line.reserve(256);
  char c = 0;
  for (;;) {
    // Unbuffered single-byte reads take nothing beyond the "\n" from standard input and leave no
    // copy of the password in a stdio buffer.
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of input ends the line as "\n" does, so a last line without a line end is taken whole.
    if (n <= 0 || c == '\n') break;
    if (line.size() == kMaxPasswordBytes) {
      kw::WipeMemory(&c, 1);
      exitCode = UsageError("the password on standard input is longer than 64 KiB", usage);
      return false;
    }
    line.push_back(c);
  }
  kw::WipeMemory(&c, 1);
  // Drops one "\r" only: of "abc\r\r\n" the password is "abc\r".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // UTF-8 never gives more UTF-16 units than it has bytes (four bytes give at most two), so this
  // reserve is enough and the string need not regrow while it fills.
  password.Value().reserve(line.size());
  if (!kw::AppendUtf8(std::string_view(line.data(), line.size()), password.Value())) {
    password.Clear();
    exitCode = UsageError("the password on standard input is not UTF-8", usage);
    return false;
  }
  return true;
}

bool ReadSecretTextFile(const std::string& path, kw::SecretU16String& text, bool& valid, int& exitCode) {
  text.Clear();
  valid = true;
  BlockGuard block(ReadFileToBlock(path, exitCode));
  if (!block.Get()) return false;
  const size_t size = HostGlobalSize(block.Get());
  SecretChars bytes(size);
  if (size != 0) {
    const auto* p = static_cast<const char*>(HostGlobalLock(block.Get()));
    if (!p) {
      exitCode = Fail(kExitCannotRead, "cannot read input " + path);
      return false;
    }
    for (size_t i = 0; i < size; ++i) bytes[i] = p[i];
    // The block held the text too: wiped before it is freed.
    kw::WipeMemory(const_cast<char*>(p), size);
    HostGlobalUnlock(block.Get());
  }
  DropLineEnds(bytes);
  text.Value().reserve(bytes.size());
  if (!kw::AppendUtf8(std::string_view(bytes.data(), bytes.size()), text.Value())) {
    text.Clear();
    // Bad UTF-8 still returns true with `exitCode` untouched; the caller must test `valid` and
    // report the error itself, as LoadSettingsFile does.
    valid = false;
  }
  return true;
}

}  // namespace docxtool
