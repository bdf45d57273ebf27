// Table styles: their w:tblPr, w:trPr and w:tcPr recorded as property lists while the
// styles part is read, and applied to a table's formats when the table names the style
// and when a row or a cell gets conditional-format bits.
#include <algorithm>

#include "import/import.h"
#include "import/recorded_groups.h"
#include "import/tables/table_lists.h"
#include "import/tables/table_model.h"
#include "parts/styles_import.h"
#include "util/measures.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// Recorded in place of an index when a name is not in its table. On replay it equals no valid
// index: a height rule falls back to 1, a layout reads as not fixed, and a merge value raises no
// flag.
constexpr uint32_t kUnchecked = 0xFFFFFFFF;

// Appends a property with a single value. The appliers read the key first and take the next word
// as its value, so the two must stay adjacent and in this order.
void Pair(PropertyList& list, uint32_t key, uint32_t value) {
  list.push_back(key);
  list.push_back(value);
}

template <class Table>
uint32_t IndexUnchecked(std::u16string_view name, const Table& table) {
  // The position in the name table is what gets recorded, so the appliers' comparisons with 0 and
  // 1 depend on the order of the names in that table.
  const int32_t i = FindSortedName(name, table);
  return i < 0 ? kUnchecked : static_cast<uint32_t>(i);
}

// A key holds the namespace id in its upper 16 bits and the element or attribute id in its lower
// 16. For example, 0x00030012 is id 0x12 in namespace 3.
int32_t ElementOf(uint32_t key) { return static_cast<int32_t>(key & 0xFFFF); }
bool WordKey(uint32_t key) { return IsWordNamespaceId(static_cast<int32_t>(key >> 16)); }

// The table-justification index of the current element's w:val (in a w namespace).
bool RecordJustification(SaxEngine& r, PropertyList& list, uint32_t key) {
  if (!r.FindAttribute(At::val) || !IsWordNamespaceId(r.Cursor().nsId)) return false;
  const int32_t i = FindSortedName(std::u16string_view(r.Cursor().value), kTableJustification);
  // An unknown justification leaves no pair at all, unlike the names that go through
  // IndexUnchecked, so on replay the format keeps the alignment it already had.
  if (i >= 0) Pair(list, key, static_cast<uint32_t>(i));
  return true;
}

// The margin slot of a recorded margin side key (left and start, right and end alike).
int32_t MarginSlotOfKey(uint32_t key) {
  if (!WordKey(key)) return -1;
  const int32_t el = ElementOf(key);
  if (el == Id(El::top)) return kMarginTop;
  if (el == Id(El::bottom)) return kMarginBottom;
  if (el == Id(El::left) || el == Id(El::start)) return kMarginLeft;
  if (el == Id(El::right) || el == Id(El::end)) return kMarginRight;
  return -1;
}

// Replays of the groups that the three appliers share; each moves `c` past its group and
// reports false when the list cannot be read on.
bool ReplayMargins(CellMargins& margins, const uint32_t*& c, const uint32_t* end) {
  while (c < end) {
    const uint32_t side = *c++;
    // The end mark has to be tested before the key is looked up as a side, because a word that
    // maps to no slot counts as damage.
    if (side == kRecordedGroupEnd) return true;
    const int32_t slot = MarginSlotOfKey(side);
    if (slot < 0) return false;
    WidthValue w;
    if (!ApplyWidthList(w, c, end)) return false;
    // Only a dxa width is kept as a margin. A side given in another unit sets the slot to 0 rather
    // than leaving the earlier margin in place.
    margins[static_cast<size_t>(slot)] = w.kind == WidthValue::kDxa ? static_cast<uint32_t>(w.value) : 0;
  }
  // The words ran out before the end mark. Sides read up to here stay applied, but the caller
  // stops reading the list.
  return false;
}

bool ReplayBorders(BorderSet& borders, const uint32_t*& c, const uint32_t* end, bool& lineSet) {
  while (c < end) {
    const uint32_t side = *c++;
    if (side == kRecordedGroupEnd) return true;
    const int32_t slot = BorderSideSlot(static_cast<int32_t>(side >> 16), ElementOf(side));
    if (slot < 0) return false;
    BorderLine line;
    if (!ApplyBorderLineList(line, c, end)) return false;
    // A line that is not set has still been read past, but it leaves the slot as an earlier list
    // filled it. lineSet is raised here and not lowered anywhere in this function, so one flag can
    // gather the result of several groups.
    if (LineSet(line)) {
      borders.lines[static_cast<size_t>(slot)] = line;
      lineSet = true;
    }
  }
  return false;
}

// Conditions in the order rows and cells apply them (indexes of kTableConditionMasks).
constexpr std::array<size_t, 12> kConditionOrder{0, 2, 1, 3, 4, 6, 5, 7, 9, 8, 11, 10};

// What a table's or a cell's list gives at element `el` for the box both have: the borders
// (under their own element), the margins (likewise) and the shading. kOther when `el` is
// none of these, kBroken when its recorded group is damaged.
enum class BoxReplay { kOther, kDone, kBroken };
// For kOther, `c` has not moved, so the caller can go on to read the same property's value itself.
// After kBroken the position of `c` means nothing and the caller must stop.
BoxReplay ReplayBoxProperty(int32_t el, El bordersElement, El marginsElement, BorderSet& borders,
                            CellMargins& margins, Shading& shading, const uint32_t*& c, const uint32_t* end,
                            bool& lineSet) {
  bool ok = false;
  if (el == Id(bordersElement)) ok = ReplayBorders(borders, c, end, lineSet);
  else if (el == Id(marginsElement)) ok = ReplayMargins(margins, c, end);
  else if (el == Id(El::shd)) ok = ApplyShadingList(shading, c, end);
  else return BoxReplay::kOther;
  return ok ? BoxReplay::kDone : BoxReplay::kBroken;
}

}  // namespace

// ---- Recording ----------------------------------------------------------------------------

RecordedChildren RecordTableElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  // kNotRecorded tells the caller that the element was not handled, while kNone means that it was
  // and has no children to record. An element with a bad value can add nothing to the list and
  // still return kNone.
  if (!IsWordNamespaceId(f.nsId)) return RecordedChildren::kNotRecorded;
  const int32_t el = f.elementId;
  const uint32_t key = f.Key();
  if (el == Id(El::bidiVisual)) {
    Pair(list, key, reader.ReadValOnOff() ? 1 : 0);
  } else if (el == Id(El::jc)) {
    RecordJustification(reader, list, key);
  } else if (el == Id(El::tblLayout)) {
    // The type attribute must be in the element's own namespace, not just in one of the w
    // namespaces. ApplyTablePropertyList reads index 1 as fixed layout and any other value as not
    // fixed.
    while (reader.NextAttribute())
      if (reader.Cursor().id == Id(At::type) && reader.Cursor().nsId == f.nsId)
        Pair(list, key, IndexUnchecked(reader.Cursor().value, kTableLayoutTypes));
  } else if (el == Id(El::tblLook)) {
    Pair(list, key, reader.ReadTblLook());
  } else if (el == Id(El::tblStyleColBandSize) || el == Id(El::tblStyleRowBandSize)) {
    // A band size below 1 is dropped here, so the format keeps its earlier size. Sizes that are
    // recorded still pass through ClampBandSize on replay.
    if (reader.ReadValInteger(1) && reader.ValInteger() >= 1) Pair(list, key, static_cast<uint32_t>(reader.ValInteger()));
  } else if (el == Id(El::tblInd) || el == Id(El::tblW)) {
    list.push_back(key);
    RecordWidthGroup(reader, list);
  } else if (el == Id(El::shd)) {
    // No key is pushed here, unlike for the widths above. The appliers read a key before they call
    // ApplyShadingList, so RecordShadingElement has to put it in the list itself.
    RecordShadingElement(reader, list);
  } else if (el == Id(El::tblBorders)) {
    // Only the key is written now. The sides follow from the child handler that kBorderSides asks
    // for, and the group is closed when the element ends; ReplayBorders rejects a group without
    // its end mark.
    list.push_back(key);
    return RecordedChildren::kBorderSides;
  } else if (el == Id(El::tblCellMar)) {
    BeginRecordedMargins(reader, list);
    return RecordedChildren::kMarginSides;
  } else {
    return RecordedChildren::kNotRecorded;
  }
  return RecordedChildren::kNone;
}

RecordedChildren RecordRowElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId)) return RecordedChildren::kNotRecorded;
  const int32_t el = f.elementId;
  const uint32_t key = f.Key();
  if (el == Id(El::cantSplit) || el == Id(El::tblHeader)) {
    Pair(list, key, reader.ReadValOnOff() ? 1 : 0);
  } else if (el == Id(El::jc)) {
    RecordJustification(reader, list, key);
  } else if (el == Id(El::trHeight)) {
    // The height is a group because its attributes are optional and come in any order. A w:val of
    // 400 alongside a w:hRule gives the key, then a pair for each attribute as met, then the end
    // mark, six words in all.
    list.push_back(key);
    while (reader.NextAttribute()) {
      const AttributeCursor& c = reader.Cursor();
      if (!IsWordNamespaceId(c.nsId)) continue;
      if (c.id == Id(At::hRule)) {
        Pair(list, c.Key(), IndexUnchecked(c.value, kHeightRules));
      } else if (c.id == Id(At::val)) {
        uint32_t v = 0;
        // A height that cannot be parsed adds no pair, and the applier then uses its starting
        // value of 0.
        if (ParseTwipsMeasure(c.value, v)) Pair(list, c.Key(), v);
      }
    }
    // The end mark is written even when no attribute was recorded. Without it ApplyRowPropertyList
    // would take the next property's key for an attribute of this group.
    EndRecordedGroup(list);
  } else if (el == Id(El::wAfter) || el == Id(El::wBefore)) {
    list.push_back(key);
    RecordWidthGroup(reader, list);
  } else if (el == Id(El::gridAfter) || el == Id(El::gridBefore)) {
    // A negative count is recorded as it is, in unsigned form; ApplyRowPropertyList turns it into
    // 0.
    if (reader.ReadValInteger(0)) Pair(list, key, static_cast<uint32_t>(reader.ValInteger()));
  } else {
    return RecordedChildren::kNotRecorded;  // w:ins and w:del are not recorded
  }
  return RecordedChildren::kNone;
}

RecordedChildren RecordCellElement(SaxEngine& reader, PropertyList& list) {
  const ElementFrame& f = reader.CurrentFrame();
  if (!IsWordNamespaceId(f.nsId)) return RecordedChildren::kNotRecorded;
  const int32_t el = f.elementId;
  const uint32_t key = f.Key();
  if (el == Id(El::tcW)) {
    list.push_back(key);
    RecordWidthGroup(reader, list);
  } else if (el == Id(El::tcMar)) {
    BeginRecordedMargins(reader, list);
    return RecordedChildren::kMarginSides;
  } else if (el == Id(El::gridSpan)) {
    // The span is recorded without a range check, since ApplyCellPropertyList passes it through
    // ClampGridSpan.
    if (reader.ReadValInteger(1)) Pair(list, key, static_cast<uint32_t>(reader.ValInteger()));
  } else if (el == Id(El::hMerge) || el == Id(El::vMerge)) {
    if (reader.FindAttribute(At::val)) Pair(list, key, IndexUnchecked(reader.Cursor().value, kMergeValues));
  } else if (el == Id(El::vAlign)) {
    if (reader.FindAttribute(At::val)) Pair(list, key, IndexUnchecked(reader.Cursor().value, kCellVerticalAlignment));
  } else if (el == Id(El::shd)) {
    RecordShadingElement(reader, list);
  } else if (el == Id(El::tcBorders)) {
    list.push_back(key);
    return RecordedChildren::kBorderSides;
  } else {
    return RecordedChildren::kNotRecorded;
  }
  return RecordedChildren::kNone;
}

// The import's recording handlers, installed by the styles import.
namespace {
// For kNone neither branch applies and no child handler is installed.
void InstallRecordedChildren(CImport& import, RecordedChildren children) {
  if (children == RecordedChildren::kBorderSides)
    import.InstallChildHandler(SaxEngine::Handler(&CImport::RecordBorderSide), SaxEngine::Handler(&CImport::EndRecordedGroup));
  else if (children == RecordedChildren::kMarginSides)
    import.InstallChildHandler(SaxEngine::Handler(&CImport::RecordMarginSide), SaxEngine::Handler(&CImport::EndRecordedGroup));
}
}  // namespace

void CImport::RecordTableProperty() {
  const RecordedChildren children = RecordTableElement(*this, m_pendingList);
  // The return must come before Take(), so that an element the recorder did not handle is not
  // taken.
  if (children == RecordedChildren::kNotRecorded) return;
  Take();
  InstallRecordedChildren(*this, children);
}

void CImport::RecordRowProperty() {
  // RecordRowElement returns either kNone or kNotRecorded, because the height group is written
  // whole from attributes. Rows therefore need no child handlers. A row property with nested sides
  // would need the form used for tables and cells.
  if (RecordRowElement(*this, m_pendingList) != RecordedChildren::kNotRecorded) Take();
}

void CImport::RecordCellProperty() {
  const RecordedChildren children = RecordCellElement(*this, m_pendingList);
  if (children == RecordedChildren::kNotRecorded) return;
  Take();
  InstallRecordedChildren(*this, children);
}

void CImport::RecordMarginSide() {
  // Growth of the list is the test for whether the side was recorded, so a side that added nothing
  // is not taken.
  const size_t before = m_pendingList.size();
  RecordMarginSideElement(*this, m_pendingList);
  if (m_pendingList.size() != before) Take();
}

// ---- Appliers -----------------------------------------------------------------------------

bool CTbl::ApplyTablePropertyList(const std::vector<uint32_t>& list, BorderSet& borders) {
  TableFormat& tf = m_tableFormat;
  // Becomes the result: whether a border line was stored in `borders`. The callers use it to
  // decide whether to raise the condition's bit in the border mask.
  bool lineSet = false;
  const uint32_t* c = list.data();
  const uint32_t* end = c + list.size();
  while (c < end) {
    const uint32_t key = *c++;
    // The list carries no lengths, so there is no way to step over a key that is not understood.
    // Reading ends there, and the properties already applied stay.
    if (!WordKey(key)) break;
    const int32_t el = ElementOf(key);
    const BoxReplay box =
        ReplayBoxProperty(el, El::tblBorders, El::tblCellMar, borders, tf.margins, tf.shading, c, end, lineSet);
    if (box == BoxReplay::kBroken) break;
    if (box == BoxReplay::kDone) continue;
    if (el == Id(El::tblW) || el == Id(El::tblInd)) {
      WidthValue w;
      if (!ApplyWidthList(w, c, end)) break;
      // The table width goes through SetTableWidth with its unit, whereas the indent keeps a dxa
      // value and becomes 0 for any other unit.
      if (el == Id(El::tblW)) SetTableWidth(w);
      else tf.indent = w.kind == WidthValue::kDxa ? static_cast<uint32_t>(w.value) : 0;
      continue;
    }
    // Every property left at this point has exactly one value word. A key at the very end of the
    // list has none and is ignored.
    if (c == end) break;
    const uint32_t v = *c++;
    if (el == Id(El::bidiVisual)) tf.rightToLeft = v != 0;
    else if (el == Id(El::jc)) tf.alignment = v < kTableJustification.size() ? v : tf.alignment;
    else if (el == Id(El::tblLayout)) tf.fixedLayout = v == 1;
    else if (el == Id(El::tblLook)) tf.look = v;
    else if (el == Id(El::tblStyleColBandSize)) tf.columnBandSize = ClampBandSize(static_cast<int32_t>(v));
    else if (el == Id(El::tblStyleRowBandSize)) tf.rowBandSize = ClampBandSize(static_cast<int32_t>(v));
    else break;
  }
  return lineSet;
}

void CTbl::ApplyRowPropertyList(const std::vector<uint32_t>& list) {
  RowFormat& rf = m_rowFormat;
  const uint32_t* c = list.data();
  const uint32_t* end = c + list.size();
  while (c < end) {
    const uint32_t key = *c++;
    if (!WordKey(key)) break;
    const int32_t el = ElementOf(key);
    if (el == Id(El::trHeight)) {
      // Rule and value are collected first and combined after the end mark, because either
      // attribute may have been recorded first or be absent.
      int32_t rule = 0;
      uint32_t value = 0;
      bool ok = false;
      while (c < end) {
        const uint32_t a = *c++;
        if (a == kRecordedGroupEnd) {
          ok = true;
          break;
        }
        // An attribute key needs a value word after it. This test also follows the end-mark test
        // on purpose, as the end mark stands alone.
        if (c == end || !WordKey(a)) break;
        const uint32_t v = *c++;
        if (ElementOf(a) == Id(At::hRule)) rule = v < kHeightRules.size() ? static_cast<int32_t>(v) : 1;
        else if (ElementOf(a) == Id(At::val)) value = v;
        else break;
      }
      // With a damaged group the row keeps its earlier height, and the rest of the list is dropped
      // because its next key cannot be found.
      if (!ok) break;
      rf.height = HeightFromRule(rule, value);
      continue;
    }
    if (el == Id(El::wBefore) || el == Id(El::wAfter)) {
      WidthValue w;
      if (!ApplyWidthList(w, c, end)) break;
      (el == Id(El::wBefore) ? rf.spaceBefore : rf.spaceAfter) = w;
      continue;
    }
    if (c == end) break;
    const uint32_t v = *c++;
    // The signed view reveals negative grid counts: a recorded -1 is 0xFFFFFFFF as a word and
    // gives 0 columns instead of a huge count.
    const int32_t signedValue = static_cast<int32_t>(v);
    if (el == Id(El::cantSplit)) rf.cannotSplit = v != 0;
    else if (el == Id(El::tblHeader)) rf.header = v != 0;
    else if (el == Id(El::gridBefore)) rf.gridBefore = signedValue < 0 ? 0 : v;
    else if (el == Id(El::gridAfter)) rf.gridAfter = signedValue < 0 ? 0 : v;
    else if (el == Id(El::jc)) { if (v < kTableJustification.size()) rf.alignment = signedValue; }
    else if (el == Id(El::cnfStyle)) continue;
    else break;
  }
}

bool CTbl::ApplyCellPropertyList(const std::vector<uint32_t>& list, BorderSet& borders) {
  CellFormat& cf = m_cellFormat;
  bool lineSet = false;
  const uint32_t* c = list.data();
  const uint32_t* end = c + list.size();
  while (c < end) {
    const uint32_t key = *c++;
    if (!WordKey(key)) break;
    const int32_t el = ElementOf(key);
    const BoxReplay box =
        ReplayBoxProperty(el, El::tcBorders, El::tcMar, borders, cf.margins, cf.shading, c, end, lineSet);
    if (box == BoxReplay::kBroken) break;
    if (box == BoxReplay::kDone) continue;
    if (el == Id(El::tcW)) {
      WidthValue w;
      if (!ApplyWidthList(w, c, end)) break;
      // Unlike the row's widths before and after, which are stored as read, a cell width passes
      // through ValidatedWidth.
      cf.width = ValidatedWidth(w);
      continue;
    }
    if (c == end) break;
    const uint32_t v = *c++;
    // Merge flags are added with |=, where 1 means start and 0 means continue. A later list can
    // add a flag but cannot clear one that an earlier list raised.
    if (el == Id(El::gridSpan)) cf.gridSpan = ClampGridSpan(static_cast<int32_t>(v));
    else if (el == Id(El::hMerge)) cf.mergeFlags |= v == 1 ? cmerge::kHorizontalStart : v == 0 ? cmerge::kHorizontalContinue : 0;
    else if (el == Id(El::vMerge)) cf.mergeFlags |= v == 1 ? cmerge::kVerticalStart : v == 0 ? cmerge::kVerticalContinue : 0;
    else if (el == Id(El::vAlign)) cf.verticalAlignment = static_cast<int32_t>(v);
    else if (el == Id(El::cnfStyle)) continue;
    else break;
  }
  return lineSet;
}

// ---- The style and its conditions ---------------------------------------------------------

const StyleRecord* CTbl::Style() const {
  // Index 0 stands for no style, so callers must be ready for a null result.
  return m_tableFormat.style != 0 ? m_owner->Styles().At(m_tableFormat.style) : nullptr;
}

void CTbl::SetTableStyle(uint32_t index) {
  TableFormat& tf = m_tableFormat;
  tf.style = index;
  if (index == 0) return;
  StyleRecord* style = m_owner->Styles().At(index);
  // An index that finds no style, or one of another type, is put back to 0, so that Style() does
  // not later hand out a record that is not a table style.
  if (!style || style->type != styletype::kTable) {
    tf.style = 0;
    return;
  }
  const TableStyleConditions* conditions = style->conditions.get();
  const TableStyleConditions::Lists* whole = conditions ? &conditions->lists[kWholeTableCondition] : nullptr;
  ParagraphFormat& pf = m_owner->CurrentParagraphFormat();
  CharacterFormat& cf = m_owner->CurrentCharacterFormat();
  // The import's current paragraph and character formats are replaced as a whole, not merged.
  // Anything set in them before this call is lost, so direct properties have to be applied
  // afterwards.
  pf = style->paragraphFormat;
  cf = style->characterFormat;
  if (whole && !whole->paragraph.empty()) ApplyParagraphPropertyList(pf, whole->paragraph);
  if (whole && !whole->run.empty()) ApplyCharacterPropertyList(cf, whole->run, 0);
  // Style borders go to the whole-table slot of the condition borders. The style's own list is
  // applied first and its whole-table condition second, so the condition wins where both set a
  // property.
  BorderSet& tableWhole = tf.conditionBorders[kWholeTableCondition];
  bool set = ApplyTablePropertyList(style->tableProperties, tableWhole);
  // The call stands to the left of || so that it runs even when `set` is already true. With the
  // operands swapped, the condition's list would be skipped whenever the style had set a line.
  if (whole && !whole->table.empty()) set = ApplyTablePropertyList(whole->table, tableWhole) || set;
  if (set) tf.conditionBorderMask |= 0x1000;
  ApplyRowPropertyList(style->rowProperties);
  if (whole && !whole->row.empty()) ApplyRowPropertyList(whole->row);
  BorderSet& cellWhole = m_cellFormat.conditionBorders[kWholeTableCondition];
  set = ApplyCellPropertyList(style->cellProperties, cellWhole);
  if (whole && !whole->cell.empty()) set = ApplyCellPropertyList(whole->cell, cellWhole) || set;
  if (set) m_cellFormat.conditionBorderMask |= 0x1000;
}

void CTbl::ApplyRowConditions() {
  const StyleRecord* style = Style();
  if (!style || !style->conditions) return;
  const TableStyleConditions& c = *style->conditions;
  const uint32_t bits = m_rowFormat.conditionalBits;
  // Leaves early when the style has neither table nor row lists for the conditions this row has.
  if ((bits & (c.tblMask | c.rowMask)) == 0) return;
  // Later conditions overwrite earlier ones, so the order decides conflicts. It visits index 2
  // before index 1, for example, so where both set the row height, the one from index 1 stays.
  for (size_t k : kConditionOrder) {
    const uint32_t bit = kTableConditionMasks[k];
    if ((bits & bit) == 0) continue;
    if (c.tblMask & bit) {
      // Borders of each condition go to a slot of their own and do not overwrite one another.
      // Other table properties in the list are written straight into the table's format, although
      // a row triggered them.
      if (ApplyTablePropertyList(c.lists[k].table, m_tableFormat.conditionBorders[k])) m_tableFormat.conditionBorderMask |= bit;
    }
    if (c.rowMask & bit) ApplyRowPropertyList(c.lists[k].row);
  }
}

void CTbl::ApplyCellConditions() {
  const StyleRecord* style = Style();
  if (!style || !style->conditions) return;
  const TableStyleConditions& c = *style->conditions;
  const uint32_t bits = m_cellFormat.conditionalBits;
  if (bits & c.cellMask) {
    for (size_t k : kConditionOrder) {
      const uint32_t bit = kTableConditionMasks[k];
      // Both tests are needed: the cell must have the condition, and the style must have a cell
      // list for it.
      if ((bits & bit) == 0 || (c.cellMask & bit) == 0) continue;
      if (ApplyCellPropertyList(c.lists[k].cell, m_cellFormat.conditionBorders[k])) m_cellFormat.conditionBorderMask |= bit;
    }
  }
  // The paragraph and run properties of the conditions the cell has.
  const uint32_t paragraphBits = bits | m_cellParagraphBits;
  // The flags are stored before the early return below, so the paragraph carries its condition
  // bits even when the style has no paragraph or run list for them.
  m_owner->CurrentParagraphFormat().conditionalFlags = paragraphBits;
  if ((paragraphBits & (c.paragraphMask | c.runMask)) == 0) return;
  for (size_t k : kConditionOrder) {
    const uint32_t bit = kTableConditionMasks[k];
    if ((paragraphBits & bit) == 0) continue;
    // These lists are applied on top of what the current formats hold, so properties that a
    // condition does not mention keep their values.
    if (c.paragraphMask & bit) ApplyParagraphPropertyList(m_owner->CurrentParagraphFormat(), c.lists[k].paragraph);
    if (c.runMask & bit) ApplyCharacterPropertyList(m_owner->CurrentCharacterFormat(), c.lists[k].run, 0);
  }
}

}  // namespace kw
