// Widths with a unit type (w:tblW, w:tcW, the cell margins and the other elements that
// carry w:w and w:type): the reader, the dxa-only variant and the replay of a recorded group.
#pragma once

#include <cstdint>

#include "xml/sax_engine.h"

namespace kw {

struct WidthValue {
  enum Kind : uint32_t { kAuto, kDxa, kNil, kPct };
  uint32_t kind = kDxa;
  // Twips for dxa; for pct fiftieths of a percent (5000 = 100 %), whether the document wrote
  // a plain number or a value with "%".
  int32_t value = 0;
  bool operator==(const WidthValue&) const = default;
};

// What the attributes of the current element say: the width and whether w:type was given
// (with its index, or 1 when the name is not a width type).
struct WidthReading {
  WidthValue width;
  bool typeGiven = false;
  uint32_t typeIndex = 1;
};

WidthReading ReadWidthAttributes(SaxEngine& reader);
// w:type and w:w of the current element.
void ReadWidth(SaxEngine& reader, WidthValue& width);
// The width in twips when the element gives a dxa width, else 0.
int32_t ReadDxaWidth(SaxEngine& reader);
// Replays a recorded width group (type, w); see ApplyBorderLineList for the cursor.
bool ApplyWidthList(WidthValue& width, const uint32_t*& cursor, const uint32_t* end);

}  // namespace kw
