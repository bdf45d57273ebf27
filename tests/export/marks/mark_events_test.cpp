// The order of bookmark and editable-range events against a plain walk over a list (the
// way the ranges are placed one by one), on many small random inputs and on large hostile
// ones.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "export/marks/mark_events.h"

namespace kw {
namespace {

struct PlainEvent {
  uint32_t position;
  uint32_t range;
  bool end;
};

std::vector<MarkEventRef> Refs(const std::vector<PlainEvent>& list) {
  std::vector<MarkEventRef> out;
  for (const PlainEvent& e : list) out.push_back({e.range, e.end});
  return out;
}

// Bookmarks placed one by one into a vector, searching it from the front; the ranges that
// find no place are inserted afterwards by position.
std::vector<MarkEventRef> PlainBookmarkWalk(const std::vector<MarkRange>& ranges) {
  std::vector<PlainEvent> list;
  uint32_t tailEnd = 0, lastStart = 0, lastEnd = 0;
  size_t lastStartAt = 0, lastEndAt = 0;
  std::vector<uint32_t> unplaced;
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    const uint32_t s = ranges[i].start, e = ranges[i].end;
    const PlainEvent start{s, i, false}, end{e, i, true};
    size_t at;
    if (list.empty() || s >= tailEnd) {
      at = list.size();
      tailEnd = e;
    } else if (s >= lastStart && e <= lastEnd) {
      at = lastStartAt + 1;
    } else if (e <= list.front().position) {
      at = 0;
    } else {
      at = SIZE_MAX;
      for (size_t k = s < lastEnd ? 0 : lastEndAt; k + 1 < list.size(); ++k) {
        if (list[k].position <= s && list[k + 1].position >= e) {
          at = k + 1;
          break;
        }
      }
      if (at == SIZE_MAX) {
        unplaced.push_back(i);
        continue;
      }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), {start, end});
    lastStart = s;
    lastEnd = e;
    lastStartAt = at;
    lastEndAt = at + 1;
  }
  for (uint32_t i : unplaced) {
    for (const PlainEvent& ev : {PlainEvent{ranges[i].start, i, false}, PlainEvent{ranges[i].end, i, true}}) {
      size_t at = 0;
      while (at < list.size() && list[at].position <= ev.position) ++at;
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), ev);
    }
  }
  return Refs(list);
}

// Editable ranges placed one by one into a vector.
std::vector<MarkEventRef> PlainPermissionWalk(const std::vector<MarkRange>& ranges) {
  struct Event {
    PlainEvent e;
    MarkRange r;
  };
  std::vector<Event> list;
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    const MarkRange r = ranges[i];
    const Event start{{r.start, i, false}, r}, end{{r.end, i, true}, r};
    if (list.empty() || r.start >= list.back().e.position) {
      list.push_back(start);
      list.push_back(end);
      continue;
    }
    if (r.end <= list.front().e.position) {
      list.insert(list.begin(), end);
      list.insert(list.begin(), start);
      continue;
    }
    size_t k = 0;
    while (k < list.size() && list[k].e.position < r.start) ++k;
    while (k < list.size() && list[k].e.position == r.start && (list[k].e.end || list[k].r.end > r.end)) ++k;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(k), start);
    size_t j = k + 1;
    while (j < list.size() && list[j].e.position < r.end) ++j;
    while (j < list.size() && list[j].e.position == r.end && list[j].e.end && list[j].r.start > r.start) ++j;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), end);
  }
  std::vector<MarkEventRef> out;
  for (const Event& e : list) out.push_back({e.e.range, e.e.end});
  return out;
}

// Every range once with its start before its end, and the events in position order.
void ExpectSound(const std::vector<MarkRange>& ranges, const std::vector<MarkEventRef>& order) {
  ASSERT_EQ(order.size(), 2 * ranges.size());
  std::vector<int> seen(ranges.size(), 0);
  uint32_t last = 0;
  for (const MarkEventRef& e : order) {
    const uint32_t p = e.end ? ranges[e.range].end : ranges[e.range].start;
    ASSERT_GE(p, last);
    last = p;
    ASSERT_EQ(seen[e.range], e.end ? 1 : 0);
    ++seen[e.range];
  }
}

std::vector<MarkRange> RandomRanges(std::mt19937& rng, size_t count, uint32_t positions) {
  std::uniform_int_distribution<uint32_t> pos(0, positions);
  std::vector<MarkRange> out(count);
  for (MarkRange& r : out) {
    r.start = pos(rng);
    r.end = pos(rng);
    if (r.end < r.start) std::swap(r.start, r.end);
  }
  return out;
}

TEST(MarkEvents, BookmarkOrderIsThePlainWalksOnRandomRanges) {
  std::mt19937 rng(1234);
  for (int trial = 0; trial < 20000; ++trial) {
    const auto ranges = RandomRanges(rng, rng() % 10, 1 + rng() % 8);
    const auto fast = OrderBookmarkEvents(ranges);
    ASSERT_EQ(fast, PlainBookmarkWalk(ranges)) << "trial " << trial;
    ExpectSound(ranges, fast);
  }
  // Lists long enough to be held in several pieces.
  for (int trial = 0; trial < 100; ++trial) {
    const auto ranges = RandomRanges(rng, 300 + rng() % 500, 1 + rng() % 400);
    ASSERT_EQ(OrderBookmarkEvents(ranges), PlainBookmarkWalk(ranges)) << "long trial " << trial;
  }
}

TEST(MarkEvents, PermissionOrderIsThePlainWalksOnRandomRanges) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 20000; ++trial) {
    const auto ranges = RandomRanges(rng, rng() % 10, 1 + rng() % 8);
    const auto fast = OrderPermissionEvents(ranges);
    ASSERT_EQ(fast, PlainPermissionWalk(ranges)) << "trial " << trial;
    ExpectSound(ranges, fast);
  }
  // Lists long enough to be held in several pieces.
  for (int trial = 0; trial < 100; ++trial) {
    const auto ranges = RandomRanges(rng, 300 + rng() % 500, 1 + rng() % 400);
    ASSERT_EQ(OrderPermissionEvents(ranges), PlainPermissionWalk(ranges)) << "long trial " << trial;
  }
}

TEST(MarkEvents, BookmarksNestAndOverlappingOnesAreInsertedByPosition) {
  using R = MarkRange;
  struct Case {
    std::vector<R> ranges;
    std::vector<MarkEventRef> order;
  };
  const Case cases[] = {
      // Nested in table order: the inner one after the outer start.
      {{{0, 10}, {2, 5}}, {{0, false}, {1, false}, {1, true}, {0, true}}},
      // A third range overlapping the second is no longer left out.
      {{{0, 10}, {2, 5}, {5, 15}}, {{0, false}, {1, false}, {1, true}, {2, false}, {0, true}, {2, true}}},
      // One that follows another, and one before the first.
      {{{5, 9}, {9, 12}, {1, 3}}, {{2, false}, {2, true}, {0, false}, {0, true}, {1, false}, {1, true}}},
      // Equal starts, the longer first.
      {{{0, 10}, {0, 5}}, {{0, false}, {1, false}, {1, true}, {0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ranges.size()));
    EXPECT_EQ(OrderBookmarkEvents(c.ranges), c.order);
  }
}

TEST(MarkEvents, PermissionsThatStartOrEndTogetherOpenLongerFirstAndCloseInReverse) {
  // [2,9] and [2,5] start together: the longer opens first; [4,9] and [2,9] end together:
  // the one opened later closes first.
  const std::vector<MarkRange> ranges = {{2, 5}, {2, 9}, {4, 9}};
  const std::vector<MarkEventRef> want = {{1, false}, {0, false}, {2, false}, {0, true}, {2, true}, {1, true}};
  EXPECT_EQ(OrderPermissionEvents(ranges), want);
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(MarkEvents, SixtyFiveThousandNestedOrOverlappingRangesOrderInBoundedTime) {
  constexpr uint32_t n = 65535;
  std::vector<std::pair<const char*, std::vector<MarkRange>>> shapes;
  std::vector<MarkRange> nested, overlapping, sameStart, reversed, equal;
  for (uint32_t i = 0; i < n; ++i) {
    nested.push_back({i, 2 * n - i});
    overlapping.push_back({i, i + 100});
    sameStart.push_back({5, 5 + n - i});  // each shorter than the one before
    reversed.push_back({n - i, n - i + 50});
    equal.push_back({7, 9});
  }
  shapes.emplace_back("nested", nested);
  shapes.emplace_back("overlapping", overlapping);
  shapes.emplace_back("same start", sameStart);
  shapes.emplace_back("reversed", reversed);
  shapes.emplace_back("equal", equal);
  for (const auto& [name, ranges] : shapes) {
    SCOPED_TRACE(name);
    std::vector<MarkEventRef> b, p;
    const double tb = Seconds([&] { b = OrderBookmarkEvents(ranges); });
    const double tp = Seconds([&] { p = OrderPermissionEvents(ranges); });
    ExpectSound(ranges, b);
    ExpectSound(ranges, p);
    RecordProperty(std::string(name) + " bookmarks", std::to_string(tb));
    RecordProperty(std::string(name) + " permissions", std::to_string(tp));
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(tb, 1.0);
    EXPECT_LT(tp, 1.0);
#endif
  }
}

}  // namespace
}  // namespace kw
