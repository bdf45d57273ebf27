#include "parts/password_entry.h"

namespace kw {

// Document protection is not built yet: no block, no match.
QxHandle EncryptPasswordEntry(const char16_t*) noexcept { return 0; }
uint32_t VerifyPasswordEntry(const char16_t*, const char16_t*) noexcept { return 0; }

}  // namespace kw
