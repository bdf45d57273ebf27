// The order in which the starts and ends of a story's bookmark ranges and editable ranges
// are written: pure functions of the ranges, so that they can be checked against a plain
// walk over a list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kw {

// A range of absolute story positions: its start stands before character start + 1, its
// end after character end. Callers give end >= start.
struct MarkRange {
  uint32_t start = 0;
  uint32_t end = 0;
};

// One event of the order: the range's index in the input and whether it is its end.
struct MarkEventRef {
  uint32_t range = 0;
  bool end = false;
  bool operator==(const MarkEventRef&) const = default;
};

// Bookmarks, taken in table order. A range that starts at or after the end of the range
// appended last goes to the end; one inside the range placed last goes right after that
// range's start; one that ends at or before the first event goes to the front; any other
// goes into the first gap between neighbouring events that holds it, searched from the
// start of the list when it starts before the end of the range placed last, else from
// that range's end. Ranges that find no gap (they overlap others without nesting) are
// inserted afterwards, in table order, each start after the events at or before its
// position and each end after those at or before its own.
std::vector<MarkEventRef> OrderBookmarkEvents(std::span<const MarkRange> ranges);

// Editable ranges, taken in order. A range that starts at or after the last event goes to
// the end, one that ends at or before the first event to the front; otherwise its start
// goes after the events of smaller positions and, at its own position, after end events
// and starts of ranges that end later; its end, searched from the start's place, after the
// events of smaller positions and, at its position, after the ends of ranges that started
// later.
std::vector<MarkEventRef> OrderPermissionEvents(std::span<const MarkRange> ranges);

}  // namespace kw
