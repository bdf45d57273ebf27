// `docxfilter password encrypt` prints the protection text (EncryptPassword) of the password
// on standard input; `docxfilter password verify FILE` checks that password against the
// protection text in FILE (VerifyPassword): exit 0 when it verifies, 65 when not. The
// password is the first line of standard input (UTF-8), never an argument, never printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "frame/utf16.h"
#include "secret_input.h"

namespace docxtool {

namespace {

constexpr const char* kUsage = "password encrypt | password verify FILE   (the password: first line of stdin)";

// UTF-8 of UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::string Utf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (kw::IsHighSurrogate(s[i]) && i + 1 < s.size() && kw::IsLowSurrogate(s[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int Encrypt() {
  kw::SecretU16String password;
  int exitCode = kExitOk;
  if (!ReadPasswordLine(password, kUsage, exitCode)) return exitCode;
  const QxHandle block = EncryptPassword(password.CStr());
  password.Clear();
  if (!block) return Fail(9, "the password could not be made into a protection text");
  BlockGuard guard(block);
  const auto* text = static_cast<const QxChar*>(HostGlobalLock(block));
  if (!text) return Fail(9, "the protection text cannot be read");
  std::string line = Utf8(std::u16string_view(text)) + "\n";
  HostGlobalUnlock(block);
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
  kw::WipeMemory(line.data(), line.size());  // it holds the legacy hash
  if (!written) return Fail(kExitCannotWrite, "cannot write the protection text");
  return kExitOk;
}

int Verify(const char* path) {
  kw::SecretU16String text;
  bool valid = true;
  int exitCode = kExitOk;
  if (!ReadSecretTextFile(path, text, valid, exitCode)) return exitCode;
  kw::SecretU16String password;
  if (!ReadPasswordLine(password, kUsage, exitCode)) return exitCode;
  // A file that is no UTF-8 holds no protection text: nothing verifies against it.
  const bool verifies = valid && VerifyPassword(password.CStr(), text.CStr()) == 1;
  if (!verifies) return Fail(kExitPasswordMismatch, "the password does not verify against " + std::string(path));
  return kExitOk;
}

}  // namespace

int Cmd_password(Args args) {
  if (args.size() == 1 && IsHelp(args[0])) {
    std::printf("usage: docxfilter %s\n", kUsage);
    return kExitOk;
  }
  if (args.size() == 1 && std::strcmp(args[0], "encrypt") == 0) return Encrypt();
  if (args.size() == 2 && std::strcmp(args[0], "verify") == 0) return Verify(args[1]);
  return UsageError("password takes encrypt, or verify and a protection text file", kUsage);
}

}  // namespace docxtool
