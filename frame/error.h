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

// Result values of the COM-shaped layers (storage, DOM) that ThrowForHResult maps.
namespace hr {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFalse = 1;
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);           // E_OUTOFMEMORY
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);                  // E_FAIL
inline constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);            // E_INVALIDARG
inline constexpr int32_t kStgInsufficientMemory = static_cast<int32_t>(0x80030008u);
inline constexpr int32_t kStgFileAlreadyExists = static_cast<int32_t>(0x80030050u);
}  // namespace hr

// The error object of a COM-shaped layer that failed with a result value. The conversion
// frame maps it to 3 when it holds E_OUTOFMEMORY, else 9; layers that know what the
// failure means raise kw::exception through ThrowForHResult instead.
class com_error : public std::exception {
 public:
  explicit com_error(int32_t result) noexcept : hr(result) {}
  int32_t hr;
};

[[noreturn]] void ThrowError(uint32_t code);

// Maps a COM or storage result: out of memory (E_OUTOFMEMORY, STG_E_INSUFFICIENTMEMORY)
// to 3, STG_E_FILEALREADYEXISTS to 1, anything else to the code the caller names.
[[noreturn]] void ThrowForHResult(int32_t result, uint32_t code);

}  // namespace kw
