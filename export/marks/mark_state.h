// The pending marks of the story being written: collapsed bookmarks of the current block,
// the story's bookmark start and end events and its editable-range events, each a list in
// position order with a cursor at the next one due; and the root's name and editor tables
// that keep bookmark names and editors unique across the whole document.
#pragma once

#include <cstdint>
#include <vector>

#include "util/unique_string_table.h"

namespace kw {

// The position of "no mark left".
inline constexpr uint32_t kNoMarkPosition = 0xFFFFFFFF;
// Bookmark names are written with at most this many UTF-16 units (the schema's limit).
inline constexpr size_t kBookmarkNameUnits = 40;

// A collapsed bookmark: one position (the mark stands before character position + 1).
struct BookmarkMark {
  uint32_t position = 0;   // absolute in the story
  uint32_t nameIndex = 0;  // in the root's bookmark-name table
  uint32_t id = 0;
};

enum class MarkKind : uint8_t { kStart = 0, kEnd = 1 };

// The start or the end of a bookmark range.
struct BookmarkEvent {
  uint32_t position = 0;
  uint32_t nameIndex = 0;
  uint32_t id = 0;
  uint32_t depth = 0;  // on the end: the table depth its start was written at
  MarkKind kind = MarkKind::kStart;
  uint32_t partner = 0;  // index of the other event of the range
};

// The start or the end of an editable range.
struct PermissionRange {
  uint32_t position = 0;  // the start for a start event, the end for an end event
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t id = 0;
  uint32_t editor = 0;  // in the root's editor table; 0 the group "everyone"
  int32_t row = -1;     // in a table: the cell's row and logical column
  int32_t column = -1;
  uint32_t reserved = 0;
  MarkKind kind = MarkKind::kStart;
  uint32_t partner = 0;    // index of the other event of the range
  bool refused = false;    // an end whose start was not written
  bool moved = false;      // split into pairs over table cells, which the table writes
};

// A position-ordered list with the index of the next entry due.
template <class T>
struct PendingMarks {
  std::vector<T> items;
  size_t cursor = 0;
  bool Done() const noexcept { return cursor >= items.size(); }
  uint32_t NextPosition() const noexcept { return Done() ? kNoMarkPosition : items[cursor].position; }
  void Clear() noexcept {
    items.clear();
    cursor = 0;
  }
};

struct ExportBookmarkState {
  // On the root: every bookmark name written, and the counter of decorated names.
  UniqueStringTable names;
  uint32_t nameCounter = 0;
  PendingMarks<BookmarkMark> marks;    // of the current block
  PendingMarks<BookmarkEvent> events;  // of the story
};

struct ExportPermissionState {
  // On the root: the editors' names (1-based; 0 stands for the group "everyone").
  UniqueStringTable editors;
  PendingMarks<PermissionRange> events;  // of the story, outside tables
};

}  // namespace kw
