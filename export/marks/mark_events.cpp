#include "export/marks/mark_events.h"

#include "export/marks/event_sequence.h"

namespace kw {

namespace {

EventSequence::Item StartItem(uint32_t index, const MarkRange& r) {
  EventSequence::Item item;
  item.position = r.start;
  item.payload = index * 2;
  item.keys[0] = r.end;  // a start is passed over by starts of shorter ranges
  item.keys[1] = 0;      // and stops every search for an end's place
  return item;
}

EventSequence::Item EndItem(uint32_t index, const MarkRange& r) {
  EventSequence::Item item;
  item.position = r.end;
  item.payload = index * 2 + 1;
  item.keys[1] = r.start;  // an end is passed over by ends of ranges that started before it
  return item;
}

std::vector<MarkEventRef> ToRefs(const EventSequence& list) {
  std::vector<MarkEventRef> out;
  const std::vector<uint32_t> payloads = list.Payloads();
  out.reserve(payloads.size());
  for (uint32_t p : payloads) out.push_back({p / 2, (p & 1) != 0});
  return out;
}

}  // namespace

std::vector<MarkEventRef> OrderBookmarkEvents(std::span<const MarkRange> ranges) {
  // The list stays in position order: every placement below puts a start and an end
  // between events that bound them.
  EventSequence list;
  uint32_t tailEnd = 0;
  uint32_t lastStart = 0, lastEnd = 0;  // the pair placed last
  uint32_t lastStartNode = EventSequence::kNone, lastEndNode = EventSequence::kNone;
  std::vector<uint32_t> unplaced;
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    const MarkRange& r = ranges[i];
    const uint32_t s = r.start, e = r.end;
    uint32_t startNode = EventSequence::kNone;
    if (list.Empty() || s >= tailEnd) {
      startNode = list.PushBack(StartItem(i, r));
      tailEnd = e;
    } else if (s >= lastStart && e <= lastEnd) {
      startNode = list.InsertAfter(lastStartNode, StartItem(i, r));
    } else if (e <= list.Position(list.First())) {
      startNode = list.PushFront(StartItem(i, r));
    } else {
      // The first neighbours (e1, e2) from the search's start with e1 at or before s and e2
      // at or after e: in a list in position order e1 is the event before the first one at
      // or after e, unless the search starts later than that.
      const uint32_t from = s < lastEnd ? list.First() : lastEndNode;
      const uint32_t atEnd = list.LowerBound(e);
      if (atEnd == EventSequence::kNone) {
        unplaced.push_back(i);
        continue;
      }
      uint32_t e1 = list.Prev(atEnd);
      if (e1 == EventSequence::kNone || list.Before(e1, from)) e1 = from;
      if (list.Position(e1) > s || list.Next(e1) == EventSequence::kNone) {
        unplaced.push_back(i);
        continue;
      }
      startNode = list.InsertAfter(e1, StartItem(i, r));
    }
    const uint32_t endNode = list.InsertAfter(startNode, EndItem(i, r));
    lastStart = s;
    lastEnd = e;
    lastStartNode = startNode;
    lastEndNode = endNode;
  }
  // Overlapping ranges, each event after those at or before its position.
  for (uint32_t i : unplaced) {
    const MarkRange& r = ranges[i];
    list.InsertBefore(list.UpperBound(r.start), StartItem(i, r));
    list.InsertBefore(list.UpperBound(r.end), EndItem(i, r));
  }
  return ToRefs(list);
}

std::vector<MarkEventRef> OrderPermissionEvents(std::span<const MarkRange> ranges) {
  EventSequence list;
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    const MarkRange& r = ranges[i];
    const uint32_t s = r.start, e = r.end;
    if (list.Empty() || s >= list.Position(list.Last())) {
      list.PushBack(StartItem(i, r));
      list.PushBack(EndItem(i, r));
      continue;
    }
    if (e <= list.Position(list.First())) {
      list.PushFront(EndItem(i, r));
      list.PushFront(StartItem(i, r));
      continue;
    }
    // The start: past smaller positions, then past ends and starts of ranges ending later.
    const uint32_t startAt = list.FindKeyAtMost(list.LowerBound(s), 0, e, s);
    const uint32_t startNode = list.InsertBefore(startAt, StartItem(i, r));
    // The end: from the start's place past smaller positions, then past the ends of ranges
    // that started later.
    const uint32_t from = e == s ? list.Next(startNode) : list.LowerBound(e);
    list.InsertBefore(list.FindKeyAtMost(from, 1, s, e), EndItem(i, r));
  }
  return ToRefs(list);
}

}  // namespace kw
