// The raising routines of the filter's one exception type.
#include "frame/error.h"

namespace kw {

void ThrowError(uint32_t code) { throw exception(code); }

void ThrowForHResult(int32_t result, uint32_t code) {
  if (result == hr::kStgInsufficientMemory || result == hr::kOutOfMemory) ThrowError(err::kOutOfMemory);
  if (result == hr::kStgFileAlreadyExists) ThrowError(err::kBadArgument);
  ThrowError(code);
}

}  // namespace kw
