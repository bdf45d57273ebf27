// The value lists of table, row and cell properties and the recording of a table style's
// w:tblPr, w:trPr and w:tcPr as property lists.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "import/property_list.h"
#include "util/sorted_table.h"

namespace kw {

using namespace std::string_view_literals;

inline constexpr std::array kTableJustification{u"center"sv, u"end"sv, u"left"sv, u"right"sv, u"start"sv};
inline constexpr std::array kCellVerticalAlignment{u"both"sv, u"bottom"sv, u"center"sv, u"top"sv};
inline constexpr std::array kMergeValues{u"continue"sv, u"restart"sv};
inline constexpr std::array kTableLayoutTypes{u"autofit"sv, u"fixed"sv};
inline constexpr std::array kHeightRules{u"atLeast"sv, u"auto"sv, u"exact"sv};
static_assert(IsSortedOrdinal(kTableJustification) && IsSortedOrdinal(kCellVerticalAlignment));
static_assert(IsSortedOrdinal(kMergeValues) && IsSortedOrdinal(kTableLayoutTypes) && IsSortedOrdinal(kHeightRules));

// Row height from w:hRule ("atLeast" 0, "auto" 1, "exact" 2) and w:val: at least as a
// positive height, exact as a negative one, automatic 0.
inline int32_t HeightFromRule(int32_t rule, uint32_t value) {
  const int32_t v = static_cast<int32_t>(value > 0x7FFFFFFFu ? 0x7FFFFFFFu : value);
  return rule == 0 ? v : rule == 2 ? -v : 0;
}

// One child of a table style's w:tblPr, w:trPr or w:tcPr (the current element of
// `reader`), appended to `list`.
RecordedChildren RecordTableElement(SaxEngine& reader, PropertyList& list);
RecordedChildren RecordRowElement(SaxEngine& reader, PropertyList& list);
RecordedChildren RecordCellElement(SaxEngine& reader, PropertyList& list);

}  // namespace kw
