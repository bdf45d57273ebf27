// The table of global memory blocks shared by host and filter. The C functions
// HostGlobalAlloc ... HostGlobalCount of docxfilter.h are its interface for both sides;
// this header only adds the limits the filter's own code needs to know.
#pragma once

#include <cstdint>

#include "docxfilter.h"

namespace kw {

// Largest block the table hands out; larger requests fail like an exhausted heap.
inline constexpr uint64_t kMaxHostBlockSize = uint64_t{1} << 40;

}  // namespace kw
