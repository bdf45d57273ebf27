// The reader of w:framePr: the attributes of a text frame that a paragraph carries.
#pragma once

#include "import/format_records.h"
#include "xml/sax_engine.h"

namespace kw {

// Writes only the fields whose attributes are present (the record is not reset first);
// names outside their lists take the list's fallback.
void ReadFrameProperties(SaxEngine& reader, FrameProperties& frame);

}  // namespace kw
