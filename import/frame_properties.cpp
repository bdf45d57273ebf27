/*
 * Copies the attributes of the element the reader stands on into a FrameProperties record. The
 * loop pulls one attribute at a time, drops those outside the Word namespaces, and picks the field
 * by attribute id. Keyword values are stored as their index in one of the sorted tables, while
 * measures and numbers go through the shared parsers straight into the field.
 */
#include "import/frame_properties.h"

#include <array>

#include "util/measures.h"
#include "import/recorded_groups.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// The position of a name in its table is the value stored in the record, so adding or removing a
// name renumbers those after it. In this table "margin" is stored as 1.
constexpr std::array kDropCap{u"drop"sv, u"margin"sv, u"none"sv};
constexpr std::array kFrameWrap{u"around"sv, u"auto"sv, u"none"sv, u"notBeside"sv, u"through"sv, u"tight"sv};
constexpr std::array kFrameAnchor{u"margin"sv, u"page"sv, u"text"sv};
constexpr std::array kFrameXAlign{u"center"sv, u"inside"sv, u"left"sv, u"outside"sv, u"right"sv};
constexpr std::array kFrameYAlign{u"bottom"sv, u"center"sv, u"inline"sv, u"inside"sv, u"outside"sv, u"top"sv};
constexpr std::array kHeightRule{u"atLeast"sv, u"auto"sv, u"exact"sv};
// FindSortedName depends on ordinal order; a name put in the wrong place stops the build here.
static_assert(IsSortedOrdinal(kDropCap) && IsSortedOrdinal(kFrameWrap) && IsSortedOrdinal(kFrameAnchor));
static_assert(IsSortedOrdinal(kFrameXAlign) && IsSortedOrdinal(kFrameYAlign) && IsSortedOrdinal(kHeightRule));

// A negative index means the name is not in the table, and the caller's fallback is stored
// instead.
template <class Table>
uint32_t IndexOr(std::u16string_view name, const Table& table, uint32_t missing) {
  const int32_t i = FindSortedName(name, table);
  return i < 0 ? missing : static_cast<uint32_t>(i);
}

}  // namespace

void ReadFrameProperties(SaxEngine& reader, FrameProperties& frame) {
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    const std::u16string_view v = c.value;
    const int32_t id = c.id;
    if (id == Id(At::anchorLock)) {
      bool on = true;  // a text that is no ST_OnOff spelling counts as on
      ParseStOnOff(v, on);
      frame.anchorLock = on ? 1 : 0;
    } else if (id == Id(At::dropCap)) {
      // Fallback 2 is the index of "none".
      frame.dropCap = IndexOr(v, kDropCap, 2);
    } else if (id == Id(At::h)) {
      ParseTwipsMeasure(v, frame.height);
    } else if (id == Id(At::hAnchor)) {
      frame.horizontalAnchor = IndexOr(v, kFrameAnchor, 2);
    } else if (id == Id(At::hRule)) {
      // Fallback 1 is "auto", the middle entry of the table.
      frame.heightRule = IndexOr(v, kHeightRule, 1);
    } else if (id == Id(At::hSpace)) {
      ParseTwipsMeasure(v, frame.horizontalSpace);
    } else if (id == Id(At::lines)) {
      ParseInt32(v, frame.lines);
    } else if (id == Id(At::vAnchor)) {
      frame.verticalAnchor = IndexOr(v, kFrameAnchor, 2);
    } else if (id == Id(At::vSpace)) {
      ParseTwipsMeasure(v, frame.verticalSpace);
    } else if (id == Id(At::w)) {
      ParseTwipsMeasure(v, frame.width);
    } else if (id == Id(At::wrap)) {
      frame.wrap = IndexOr(v, kFrameWrap, 2);
    } else if (id == Id(At::x)) {
      ParseInt64OrTwipsMeasure(v, frame.x);
    } else if (id == Id(At::xAlign)) {
      frame.horizontalAlignment = static_cast<int32_t>(IndexOr(v, kFrameXAlign, 0));
    } else if (id == Id(At::y)) {
      ParseInt64OrTwipsMeasure(v, frame.y);
    } else if (id == Id(At::yAlign)) {
      // "center" is the fallback here as for xAlign, but its index is 1 in this table and 0 in the
      // horizontal one.
      frame.verticalAlignment = static_cast<int32_t>(IndexOr(v, kFrameYAlign, 1));
    }
  }
}

}  // namespace kw
