// Names of the host format's codes and flag bits, for the dump and the checker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// Translates numeric codes and single flag bits into short names through constant tables that
// CodeName searches by halving. The search relies on ascending values, which CodesSorted checks at
// compile time for the tables named in the static_assert. A lookup matches one exact value, so a
// caller must split a combined flag word into its bits and look them up one by one. For example,
// 0x0003 finds nothing in kBlockFlagNames, while 0x0001 and 0x0002 do.
struct HostCodeName {
  uint32_t value;
  // The view points at a string literal, so a returned name stays valid for the whole program.
  std::string_view name;
};

// The comparison is strict, so a duplicate value fails as well as a wrong order. Starting at 1
// keeps a[i - 1] in range, and tables of zero or one entry pass.
template <size_t N>
constexpr bool CodesSorted(const std::array<HostCodeName, N>& a) {
  for (size_t i = 1; i < N; ++i)
    if (!(a[i - 1].value < a[i].value)) return false;
  return true;
}

// The array size must match the entries. One too many does not compile; one too few leaves a
// trailing zero value, which breaks the ascending order that the assertion below demands.
inline constexpr std::array<HostCodeName, 16> kBlockFlagNames = {{
    {0x0001, "fontExtensions"}, {0x0002, "codePage"}, {0x0004, "paragraphFormatExtensions"},
    {0x0008, "runExtensions"}, {0x0010, "paragraphExtensions"}, {0x0020, "furtherTables"},
    {0x0040, "positionedObjects"}, {0x0080, "sectionRanges"}, {0x0100, "names"},
    {0x0200, "inlineObjectEntries"}, {0x0400, "cellFormatExtensions"}, {0x0800, "tables"},
    {0x1000, "bookmarks"}, {0x2000, "editableRanges"}, {0x4000, "trackedChanges"}, {0x8000, "secondFlagWord"},
}};
inline constexpr std::array<HostCodeName, 3> kSecondFlagNames = {{
    {0x0001, "cellExtras"}, {0x0002, "extraData"}, {0x0004, "marks"},
}};
// A story's text and its object list have separate bits: the default header uses 0x0001 for text
// and 0x0100 for objects. Bit 0x0040 has no entry, so it yields an empty name.
inline constexpr std::array<HostCodeName, 15> kStoryFlagNames = {{
    {0x0001, "defaultHeader"}, {0x0002, "firstHeader"}, {0x0004, "defaultFooter"}, {0x0008, "firstFooter"},
    {0x0010, "evenHeaderObjects"}, {0x0020, "evenFooterObjects"}, {0x0080, "evenHeader"},
    {0x0100, "defaultHeaderObjects"}, {0x0200, "firstHeaderObjects"}, {0x0400, "defaultFooterObjects"},
    {0x0800, "firstFooterObjects"}, {0x1000, "columnWidths"}, {0x2000, "columnSpacings"},
    {0x4000, "pageBorder"}, {0x8000, "evenFooter"},
}};
// The six taken-over bits together make up 0x003F0000. Portrait uses the top bit and sorts last
// only because the values are unsigned.
inline constexpr std::array<HostCodeName, 13> kSectionFlagNames = {{
    {0x00000020, "equalColumns"}, {0x00000100, "continuous"}, {0x00000200, "newPage"},
    {0x00000400, "pageNumberRestart"}, {0x00000800, "pageNumberContinue"},
    {0x00010000, "defaultHeaderTakenOver"}, {0x00020000, "firstHeaderTakenOver"},
    {0x00040000, "defaultFooterTakenOver"}, {0x00080000, "firstFooterTakenOver"},
    {0x00100000, "evenHeaderTakenOver"}, {0x00200000, "evenFooterTakenOver"}, {0x40000000, "landscape"},
    {0x80000000, "portrait"},
}};
// These are plain numbers, not bits: 3 is a kind of its own, not 1 and 2 combined. Gaps such as 5
// and 6 yield an empty name.
inline constexpr std::array<HostCodeName, 11> kFieldKindNames = {{
    {1, "linkExternal"}, {2, "linkBookmark"}, {3, "pageNumber"}, {4, "bookmark"}, {7, "typed"},
    {8, "instruction"}, {9, "pageCount"}, {14, "checkBox"}, {15, "dropDown"}, {16, "textFormField"}, {17, "dateFormField"},
}};
inline constexpr std::array<HostCodeName, 4> kFieldFlagNames = {{
    {0x01, "noDelete"}, {0x02, "noEdit"}, {0x10, "formField"}, {0x80, "hasFieldData"},
}};
inline constexpr std::array<HostCodeName, 6> kParagraphFlagNames = {{
    {0x0001, "keepLines"}, {0x0002, "lineSpacingExact"}, {0x0008, "keepWithNext"}, {0x0010, "pageBreakBefore"},
    {0x0020, "widowControl"}, {0x0100, "rightToLeft"},
}};
// Zero is a named code here, so "none" can be told apart from the empty result for an unlisted
// value such as 3.
inline constexpr std::array<HostCodeName, 4> kUnderlineNames = {{
    {0, "none"}, {1, "single"}, {2, "double"}, {5, "words"},
}};
inline constexpr std::array<HostCodeName, 7> kListKindNames = {{
    {1, "none"}, {2, "bullet"}, {3, "decimal"}, {4, "lowerLetter"}, {5, "upperLetter"}, {6, "upperRoman"},
    {7, "lowerRoman"},
}};
inline constexpr std::array<HostCodeName, 4> kListFlagNames = {{
    {0x1, "restarts"}, {0x2, "continues"}, {0x4, "withoutHigherLevels"}, {0x8, "withHigherLevels"},
}};
inline constexpr std::array<HostCodeName, 5> kTabKindNames = {{
    {1, "left"}, {2, "right"}, {3, "centre"}, {4, "decimal"}, {5, "rightEdge"},
}};
inline constexpr std::array<HostCodeName, 7> kObjectTypeNames = {{
    {0x8000, "picture"}, {0x8001, "ole"}, {0x8007, "textFrame"}, {0x8008, "pageTextFrame"}, {0x8009, "chart"},
    {0x8010, "barcode"}, {0x8011, "drawing"},
}};
// The flag word of an object record head.
inline constexpr std::array<HostCodeName, 7> kObjectFlagNames = {{
    {0x0002, "alignLeft"}, {0x0004, "alignRight"}, {0x0008, "alignCentre"}, {0x0020, "behindText"},
    {0x0100, "noMove"}, {0x0200, "noResize"}, {0x1000, "absolutePosition"},
}};
inline constexpr std::array<HostCodeName, 3> kWrapCodeNames = {{
    {1, "none"}, {2, "topAndBottom"}, {3, "around"},
}};
// The values follow HostStoryKind, so a kind converted to its number finds its name.
inline constexpr std::array<HostCodeName, 6> kStoryKindNames = {{
    {0, "evenHeader"}, {1, "defaultHeader"}, {2, "evenFooter"}, {3, "defaultFooter"}, {4, "firstHeader"},
    {5, "firstFooter"},
}};
// Stops the build when a listed table is out of order; otherwise the halving search could silently
// miss existing entries.
static_assert(CodesSorted(kBlockFlagNames) && CodesSorted(kSecondFlagNames) && CodesSorted(kStoryFlagNames) &&
              CodesSorted(kSectionFlagNames) && CodesSorted(kFieldKindNames) && CodesSorted(kFieldFlagNames) &&
              CodesSorted(kParagraphFlagNames) && CodesSorted(kUnderlineNames) && CodesSorted(kListKindNames) &&
              CodesSorted(kTabKindNames) && CodesSorted(kObjectTypeNames) && CodesSorted(kStoryKindNames) &&
              CodesSorted(kObjectFlagNames) && CodesSorted(kWrapCodeNames));

// The name of a code, or "" when the table has none.
template <size_t N>
constexpr std::string_view CodeName(const std::array<HostCodeName, N>& table, uint32_t value) {
  // Entries before lo are smaller than the value, and entries from hi onwards are not.
  size_t lo = 0, hi = N;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    // Searching kWrapCodeNames for 3: mid 1 holds 2, so lo becomes 2; mid 2 holds 3, so hi becomes
    // 2 and the loop ends on "around".
    if (table[mid].value < value) lo = mid + 1;
    else hi = mid;
  }
  // The range test must come first, because lo equals N when the value exceeds the last entry, as
  // 4 does in kWrapCodeNames.
  return lo < N && table[lo].value == value ? table[lo].name : std::string_view();
}

}  // namespace kw
