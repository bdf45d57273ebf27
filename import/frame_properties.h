// The reader of w:framePr: the attributes of a text frame that a paragraph carries.
#pragma once

#include "import/format_records.h"
#include "xml/sax_engine.h"

namespace kw {

// FrameProperties::horizontalAlignment: the index of w:xAlign among its sorted values.
namespace xalign {
inline constexpr int32_t kCenter = 0;
inline constexpr int32_t kInside = 1;
inline constexpr int32_t kLeft = 2;
inline constexpr int32_t kOutside = 3;
inline constexpr int32_t kRight = 4;
}  // namespace xalign

// Writes only the fields whose attributes are present (the record is not reset first);
// names outside their lists take the list's fallback.
void ReadFrameProperties(SaxEngine& reader, FrameProperties& frame);

}  // namespace kw
