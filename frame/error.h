// The filter's one exception type and the codes it carries to the host.
#pragma once

#include <cstdint>
#include <exception>

namespace kw {

// Error codes returned to the host (u32 inside, the low 16 bits at the host).
namespace err {
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kBadArgument = 1;      // bad argument or unusable input
inline constexpr uint32_t kInconsistentData = 2; // host data that does not add up; fatal XML error
inline constexpr uint32_t kOutOfMemory = 3;      // also an empty package at save
inline constexpr uint32_t kRead = 4;             // read error or missing input
inline constexpr uint32_t kWrite = 5;            // write error or missing output target
inline constexpr uint32_t kInternal = 9;         // any unexpected state
inline constexpr uint32_t kVersion = 10;         // unsupported host format version
}  // namespace err

// Carries no message: nothing reads what(); the code is all.
class exception : public std::exception {
 public:
  explicit exception(uint32_t errorCode) noexcept : code(errorCode) {}
  uint32_t code;
};

[[noreturn]] void ThrowError(uint32_t code);

// Maps a COM or storage result: out of memory (E_OUTOFMEMORY, STG_E_INSUFFICIENTMEMORY)
// to 3, STG_E_FILEALREADYEXISTS to 1, anything else to the code the caller names.
[[noreturn]] void ThrowForHResult(int32_t hr, uint32_t code);

}  // namespace kw
