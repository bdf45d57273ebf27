// Cryptographically strong random bytes from the kernel.
#pragma once

#include <cstddef>

namespace kw {

// Fills the buffer; 0 on success, else the errno value of the failure (never 0).
int FillRandomBytes(void* buffer, size_t count) noexcept;

}  // namespace kw
