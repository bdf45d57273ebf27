// The two password exports' work: never raises, 0 on any failure.
#pragma once

#include <cstdint>

#include "docxfilter.h"

namespace kw {

QxHandle EncryptPasswordEntry(const char16_t* password) noexcept;
uint32_t VerifyPasswordEntry(const char16_t* password, const char16_t* protectionText) noexcept;

}  // namespace kw
