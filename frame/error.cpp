#include "frame/error.h"

namespace kw {

namespace {
constexpr uint32_t kStgInsufficientMemory = 0x80030008u;
constexpr uint32_t kOutOfMemoryHr = 0x8007000Eu;
constexpr uint32_t kStgFileAlreadyExists = 0x80030050u;
}  // namespace

void ThrowError(uint32_t code) { throw exception(code); }

void ThrowForHResult(int32_t hr, uint32_t code) {
  const auto u = static_cast<uint32_t>(hr);
  if (u == kStgInsufficientMemory || u == kOutOfMemoryHr) ThrowError(err::kOutOfMemory);
  if (u == kStgFileAlreadyExists) ThrowError(err::kBadArgument);
  ThrowError(code);
}

}  // namespace kw
