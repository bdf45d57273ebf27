#include "frame/filter_info.h"

namespace kw {

// Filled in with the pointer checks.
void FillFilterInfo(void*) noexcept {}

}  // namespace kw
