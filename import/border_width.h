// Width in twips of one border line, from its style and its w:sz.
#pragma once

#include <cstdint>

#include "import/format_records.h"

namespace kw {

// `artInPoints`: the w:sz of an art border counts points (page borders) rather than
// eighths of a point (tables).
uint32_t BorderWidth(const BorderLine& line, bool artInPoints);

}  // namespace kw
