// The styles part on import: every w:style becomes a StyleRecord with its identifiers and
// the recorded lists of its properties; at the end of the part basedOn chains are merged,
// a default paragraph style is made sure of, and each paragraph and character style
// becomes a host style record (with its list number and font) in the document record.
// The paragraph and run handlers then find styles by identifier and apply them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/format_records.h"
#include "import/property_list.h"

namespace kw {

class CImport;

// Type indexes of a style (w:type).
namespace styletype {
inline constexpr int32_t kOther = -1;
inline constexpr int32_t kCharacter = 0;
inline constexpr int32_t kNumbering = 1;
inline constexpr int32_t kParagraph = 2;
inline constexpr int32_t kTable = 3;
}  // namespace styletype

// Flags of a StyleRecord.
namespace styleflag {
inline constexpr uint32_t kCustom = 0x1;       // w:customStyle
inline constexpr uint32_t kDefault = 0x2;      // w:default
inline constexpr uint32_t kSettled = 0x4;      // basedOn settled
inline constexpr uint32_t kMerging = 0x8;      // basedOn merge in progress
inline constexpr uint32_t kKept = 0x10;        // becomes a host style
inline constexpr uint32_t kMerged = 0x20;      // basedOn merged
inline constexpr uint32_t kTableDefaults = 0x40;  // table defaults to apply (set by the table import)
}  // namespace styleflag

// A basedOn chain is merged over at most this many ancestors: the merged lists grow with
// the chain, and a deeper basedOn is dropped as a cycle's is.
inline constexpr uint32_t kMaxStyleAncestors = 64;

// The conditional formats of a table style (w:tblStylePr), by ST_TblStyleOverrideType in
// sorted order: band1Horz, band1Vert, band2Horz, band2Vert, firstCol, firstRow, lastCol,
// lastRow, neCell, nwCell, seCell, swCell, wholeTable.
inline constexpr size_t kTableConditionCount = 13;
inline constexpr std::array<uint32_t, kTableConditionCount> kTableConditionMasks{
    0x20, 0x80, 0x10, 0x40, 0x200, 0x800, 0x100, 0x400, 0x8, 0x4, 0x2, 0x1, 0x1000};

struct TableStyleConditions {
  struct Lists {
    PropertyList paragraph, run, table, row, cell;
  };
  std::array<Lists, kTableConditionCount> lists;
  // Per list kind, the mask bits of the conditions that have such a list; `tableMask`
  // combines the table, row and cell kinds.
  uint32_t paragraphMask = 0, runMask = 0, tblMask = 0, rowMask = 0, cellMask = 0, tableMask = 0;
};

struct StyleRecord {
  std::u16string styleId;
  int32_t builtinIndex = -1;
  int32_t type = styletype::kOther;
  uint32_t flags = 0;
  std::u16string name, basedOn, next, link;
  uint32_t basedOnIndex = 0;  // 1-based, 0 none
  ParagraphFormat paragraphFormat;
  CharacterFormat characterFormat;
  PropertyList paragraphProperties;
  PropertyList runProperties;
  RunPropertyMarks runMarks;  // the run properties the style sets (first word: the host's nine mask bits)
  uint32_t hostIndex = 0;     // 1-based among the kept styles
  PropertyList tableProperties, cellProperties, rowProperties;
  std::unique_ptr<TableStyleConditions> conditions;  // made for the first w:tblStylePr
  int32_t currentCondition = -1;
  uint32_t ancestors = 0;  // basedOn styles merged into this one

  TableStyleConditions& Conditions() {
    if (!conditions) conditions = std::make_unique<TableStyleConditions>();
    return *conditions;
  }
};

// Not noexcept, so that the table keeps each key's hash instead of hashing the keys of a
// bucket again on every look-up.
struct StyleIdHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};
struct StyleIdEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
};
// Keys are views of the records' own strings, which never move (the records live in a deque
// and the indexed strings are not changed once the record is indexed).
using StyleIndexMap = std::unordered_map<std::u16string_view, uint32_t, StyleIdHash, StyleIdEqual>;

struct StylesState {
  std::deque<StyleRecord> styles;  // in document order (a deque: records never move)
  StyleIndexMap byId;               // the first style of each w:styleId, 1-based
  StyleIndexMap byName;             // the first style of each w:name, 1-based
  uint32_t stylesRead = 0;
  uint32_t defaultParagraphStyle = 0;  // 1-based, 0 none
  uint32_t normalStyle = 0;
  uint32_t defaultCharacterStyle = 0;
  uint32_t defaultParagraphFont = 0;
  uint32_t hostCount = 0;
  int64_t current = -1;  // the w:style being read
  // The last face converted for a host style record.
  std::u16string face;
  uint32_t faceCodePage = 0;
  std::array<uint8_t, 32> faceBytes{};
  bool faceBytesValid = false;

  StyleRecord* At(uint32_t index) { return index != 0 && index <= styles.size() ? &styles[index - 1] : nullptr; }
  const StyleRecord* At(uint32_t index) const {
    return index != 0 && index <= styles.size() ? &styles[index - 1] : nullptr;
  }
  uint16_t HostIndex(uint32_t index) const {
    const StyleRecord* s = At(index);
    return s ? static_cast<uint16_t>(s->hostIndex) : 0;
  }
};

// 1-based index of the first style with this w:styleId (exact comparison), 0 when absent.
uint32_t FindStyle(const CImport& import, std::u16string_view styleId);
// 1-based index of the first style with this w:name, 0 when absent.
uint32_t FindStyleByName(const CImport& import, std::u16string_view name);
// Copies a paragraph or table style's formats into the current ones; false for 0, an index
// beyond the styles, or a style of another type.
bool ApplyParagraphStyle(CImport& import, uint32_t styleIndex);
// The conditional type index of a w:tblStylePr w:type, -1 when unknown.
int32_t ParseTableStyleOverrideType(std::u16string_view text);
// Every style record, the host style block and the style strings of the document record.
void ClearStyles(CImport& import);
// Resolves and merges basedOn (end of w:styles).
void ResolveBasedOn(StylesState& styles);
// The default paragraph style, the host style records and the document record's styles.
void FinishStyles(CImport& import);
// A style's face as its host record keeps it: in the code page, cut after the last whole
// character that fits in 31 bytes, zero-filled to 32.
std::array<uint8_t, 32> HostStyleFace(std::u16string_view face, uint32_t codePage);
// Appends the default paragraph style "Normal" (named "Normal1", "Normal2" ... when a style
// of that name exists); returns its index.
uint32_t AddDefaultStyle(CImport& import);

}  // namespace kw
