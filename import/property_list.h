// Recorded property lists: styles, numbering levels and table styles keep the children of
// their w:pPr and w:rPr as words of a PropertyList, which is replayed onto a paragraph or
// character format whenever the definition applies.
//
// Format: a simple property is (element key, value); a group is its element key, pairs of
// (attribute key, value) and the terminator 0xFFFFFFFF; w:pBdr and w:tabs nest groups of
// their sides and stops inside their own group. Keys are namespace id << 16 | name id and
// keep the w namespace (Transitional or Strict) they were read in.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "import/format_records.h"
#include "import/recorded_groups.h"
#include "xml/sax_engine.h"

namespace kw {

using PropertyList = std::vector<uint32_t>;

// What the recording handler must do with the children of the element just recorded.
enum class RecordedChildren {
  kNotRecorded,  // the element is not recorded: skip it
  kNone,         // recorded; no children to read
  kBorderSides,  // read each child with RecordBorderSideElement, then EndRecordedGroup
  kTabs,         // read each child with RecordTabElement, then EndRecordedGroup
  kNumPr,        // read each child with RecordNumPrElement; nothing at the end
  kMarginSides,  // read each child with RecordMarginSideElement, then EndRecordedGroup
};

// Presence marks of run properties while the document defaults are read: two words.
struct RunPropertyMarks {
  uint32_t first = 0;
  uint32_t second = 0;
};

struct RunRecording {
  // 0-based position of a face in the import's font list (added when absent).
  std::function<uint32_t(std::u16string_view)> findFont;
  RunPropertyMarks* marks = nullptr;  // set only while the document defaults are read
};

// One child of w:pPr (the current element of `reader`).
RecordedChildren RecordParagraphElement(SaxEngine& reader, PropertyList& list);
// One child of w:rPr.
RecordedChildren RecordRunElement(SaxEngine& reader, PropertyList& list, const RunRecording& run);
// A side of a recorded border container (w:pBdr, w:tblBorders, w:tcBorders).
void RecordBorderSideElement(SaxEngine& reader, PropertyList& list);
// A w:tab of a recorded w:tabs.
void RecordTabElement(SaxEngine& reader, PropertyList& list);
// w:ilvl or w:numId of a recorded w:numPr.
void RecordNumPrElement(SaxEngine& reader, PropertyList& list);
// w:shd: a group of the attributes that parse; nothing when none does.
void RecordShadingElement(SaxEngine& reader, PropertyList& list);
// Opens a cell-margin container (w:tcMar, w:tblCellMar): its key; the sides follow.
void BeginRecordedMargins(SaxEngine& reader, PropertyList& list);
// A side of a recorded margin container: its key and a width group.
void RecordMarginSideElement(SaxEngine& reader, PropertyList& list);
// The width group of the current element (w pair when it is usable, type pair when given).
void RecordWidthGroup(SaxEngine& reader, PropertyList& list);
inline void EndRecordedGroup(PropertyList& list) { list.push_back(kRecordedGroupEnd); }

// Replays. An unknown key stops the replay; what was applied before it stays.
void ApplyParagraphPropertyList(ParagraphFormat& format, const PropertyList& list);
namespace replay {
inline constexpr uint32_t kToggle = 0x1;    // b, i, caps and the other toggles invert
inline constexpr uint32_t kSizeRule = 0x2;  // a recorded 24 does not replace a size other than 20
}  // namespace replay
void ApplyCharacterPropertyList(CharacterFormat& format, const PropertyList& list, uint32_t options);

}  // namespace kw
