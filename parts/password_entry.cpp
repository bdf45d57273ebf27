// The two password exports: the host's texts are measured with the guarded length (memory
// that cannot be read counts as no text), copied into wiping strings, and every failure
// answers 0.
#include "parts/password_entry.h"

#include "frame/error.h"
#include "host/host_settings.h"
#include "parts/protection_password.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

// The host's text into `out` (wiped when it ends): empty for none, unreadable memory or
// (with a limit) a text without NUL within `maxUnits`. False only for that last case.
bool CopyHostText(const char16_t* text, SecretU16String& out, size_t maxUnits = 0) {
  out.Clear();
  size_t n = 0;
  if (maxUnits == 0) {
    const int64_t length = SafeWcsLen(text);
    if (length < 1) return true;
    n = static_cast<size_t>(length);
  } else {
    const uint32_t length = SafeWcsNLen(text, static_cast<uint32_t>(maxUnits + 1));
    if (length == 0xFFFFFFFFu || length == 0) return true;
    if (length > maxUnits) return false;
    n = length;
  }
  out.Value().reserve(n);  // exactly sized: no regrowth leaves a copy behind
  for (size_t i = 0; i < n; ++i) out.Value().push_back(text[i]);
  return true;
}

}  // namespace

QxHandle EncryptPasswordEntry(const char16_t* password) noexcept {
  try {
    SecretU16String copy;
    CopyHostText(password, copy);
    DocProtection protection;
    QxHandle block = 0;
    if (PasswordToProtectionText(protection, copy.View(), block) != hr::kOk) return 0;
    return block;
  } catch (...) {
    return 0;
  }
}

uint32_t VerifyPasswordEntry(const char16_t* password, const char16_t* protectionText) noexcept {
  try {
    SecretU16String pass;
    SecretU16String text;
    CopyHostText(password, pass);
    // The text holds the legacy hash, a password equivalent: it is wiped as well.
    if (!CopyHostText(protectionText, text, settings::kMaxProtectionUnits)) return 0;
    if (text.Empty()) return pass.Empty() ? 1 : 0;
    if (pass.Empty()) return 0;
    DocProtection protection;
    if (ParseProtectionText(protection, text.View()) != hr::kOk) return 0;
    return CheckProtectionPassword(protection, pass.View()) == hr::kOk ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace kw
