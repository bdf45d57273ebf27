// The styles part on import: its handlers, the look-ups by identifier and name, and the
// basedOn chains resolved and merged at the end of the part. The host style records are
// made in parts/style_host_records.cpp.
#include "parts/styles_import.h"

#include <algorithm>
#include <new>

#include "frame/error.h"
#include "import/import.h"
#include "parts/builtin_style_ids.h"
#include "parts/document_parts.h"
#include "parts/numbering_import.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// Turns the styles part into a vector of style records that the rest of the import looks up by
// identifier or name. ImportStylesPart drives it: document defaults are read straight into
// formats, while each style's properties are collected in m_pendingList and moved into the record
// when their element closes. StylesState::current names the style being read and ties the element
// handlers together. Closing the root calls ResolveBasedOn, which must run before FinishStyles
// because that works from the merged formats. A failure on the way discards the styles and
// restores the earlier defaults.
constexpr std::array kStyleTypes{u"character"sv, u"numbering"sv, u"paragraph"sv, u"table"sv};
constexpr std::array kTableStyleOverrideTypes{u"band1Horz"sv, u"band1Vert"sv, u"band2Horz"sv, u"band2Vert"sv,
                                              u"firstCol"sv,  u"firstRow"sv,  u"lastCol"sv,   u"lastRow"sv,
                                              u"neCell"sv,    u"nwCell"sv,    u"seCell"sv,    u"swCell"sv,
                                              u"wholeTable"sv};
// FindSortedName looks names up in these arrays, so a new name must go in at its sorted place.
// Positions carry meaning too: a style type's position is compared with the styletype constants,
// and an override type's position selects the entry in lists and kTableConditionMasks.
static_assert(IsSortedOrdinal(kStyleTypes) && IsSortedOrdinal(kTableStyleOverrideTypes));
static_assert(kTableStyleOverrideTypes.size() == kTableConditionCount);

// A basedOn fits when both styles are character, paragraph or table styles of one type.
bool TypesFit(int32_t child, int32_t parent) {
  // Numbering styles fail even against each other, so they never inherit through basedOn.
  return child == parent &&
         (child == styletype::kCharacter || child == styletype::kParagraph || child == styletype::kTable);
}

// The value of a w:val attribute in a w namespace, or null.
const std::u16string* WordVal(SaxEngine& reader) {
  // Consumes attributes up to the match, so attributes passed over cannot be read again. The
  // pointer refers to the reader's cursor and callers copy the value at once, before the next
  // attribute is read.
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (c.id == Id(At::val) && IsWordNamespaceId(c.nsId)) return &c.value;
  }
  return nullptr;
}

// Inherited entries go in front so that on replay the style's own entries come later and win. The
// two lists must be different objects, since a vector cannot insert a range of itself.
template <class List>
void Prepend(List& list, const List& front) {
  if (!front.empty()) list.insert(list.begin(), front.begin(), front.end());
}

}  // namespace

// Returns a position counted from 1, leaving 0 for "not found": the style in styles[4] is returned
// as 5. Subtract 1 before indexing the vector.
uint32_t FindStyle(const CImport& import, std::u16string_view styleId) {
  const StyleIndexMap& ids = import.Styles().byId;
  const auto it = ids.find(styleId);
  return it == ids.end() ? 0 : it->second;
}

// A style can be found here only after its element has closed, because w:name is a child element
// and the entry is made in EndStyleElement.
uint32_t FindStyleByName(const CImport& import, std::u16string_view name) {
  const StyleIndexMap& names = import.Styles().byName;
  const auto it = names.find(name);
  return it == names.end() ? 0 : it->second;
}

// Replaces both current formats as a whole with the style's merged ones, so anything set on them
// before is lost and direct formatting has to be applied afterwards. An unknown index or a
// character or numbering style returns false and changes nothing.
bool ApplyParagraphStyle(CImport& import, uint32_t styleIndex) {
  const StyleRecord* s = import.Styles().At(styleIndex);
  if (!s || (s->type != styletype::kParagraph && s->type != styletype::kTable)) return false;
  import.CurrentParagraphFormat().Assign(s->paragraphFormat);
  import.CurrentCharacterFormat().Assign(s->characterFormat);
  return true;
}

int32_t ParseTableStyleOverrideType(std::u16string_view text) { return FindSortedName(text, kTableStyleOverrideTypes); }

void ClearStyles(CImport& import) {
  StylesState& s = import.Styles();
  s = StylesState{};
  import.ClearDocumentStyles();
}

// Runs in two passes: the first links the parents that ReadStyleChildren could not find yet, the
// second merges formats and lists from the topmost ancestor down. No style is added meanwhile, so
// references into the vector stay valid throughout.
void ResolveBasedOn(StylesState& st) {
  auto& styles = st.styles;
  // Parents named before they were defined.
  for (size_t i = 0; i < styles.size(); ++i) {
    StyleRecord& s = styles[i];
    // Skips styles with nothing left to link: settled ones, those whose parent was already known
    // when basedOn was read, and those without a basedOn.
    if ((s.flags & styleflag::kSettled) || s.basedOnIndex != 0 || s.basedOn.empty()) continue;
    if (s.type == styletype::kNumbering) {
      s.basedOn.clear();
      continue;
    }
    const auto it = st.byId.find(s.basedOn);
    // The map holds positions counted from 1, hence i + 1 for the test against itself. A missing
    // parent, the style itself or a parent of another type all drop the basedOn, and the style
    // then builds on the document defaults alone.
    if (it != st.byId.end() && it->second != i + 1 && TypesFit(s.type, styles[it->second - 1].type)) {
      s.basedOnIndex = it->second;
      if (s.type == styletype::kCharacter || s.type == styletype::kParagraph) s.flags |= styleflag::kSettled;
    } else {
      s.basedOn.clear();
    }
  }
  // Each style's lists become its parents' lists followed by its own, the parent merged
  // first. The chain is walked with a stack of its own: a style met again on the way cuts
  // the cycle there (its basedOn is dropped and the style before it in the chain takes
  // nothing from it), and a style more than kMaxStyleAncestors deep loses its basedOn.
  std::vector<uint32_t> chain;
  // With style 0 based on 1 and 1 on 2, the walk up fills the chain with 0, 1, 2, and the
  // unwinding pops 2, 1, 0, so a parent is complete before its child copies from it. Styles merged
  // on the way are skipped when the outer loop reaches them.
  for (size_t i = 0; i < styles.size(); ++i) {
    if (styles[i].flags & styleflag::kMerged) continue;
    chain.clear();
    chain.push_back(static_cast<uint32_t>(i));
    styles[i].flags |= styleflag::kMerging;
    int64_t cut = -1;
    for (uint32_t cur = static_cast<uint32_t>(i);;) {
      const uint32_t p = styles[cur].basedOnIndex;
      if (p == 0 || (styles[p - 1].flags & styleflag::kMerged)) break;
      StyleRecord& parent = styles[p - 1];
      // Example: A is based on B, B on C, C on A. Starting from A, the walk meets A again while at
      // C, so A loses its basedOn and cut is C. C then merges without a parent, B takes from C,
      // and A keeps only its own properties.
      if (parent.flags & styleflag::kMerging) {
        parent.basedOnIndex = 0;
        parent.basedOn.clear();
        cut = cur;
        break;
      }
      parent.flags |= styleflag::kMerging;
      chain.push_back(p - 1);
      cur = p - 1;
    }
    while (!chain.empty()) {
      const uint32_t x = chain.back();
      chain.pop_back();
      StyleRecord& s = styles[x];
      s.flags &= ~styleflag::kMerging;
      const StyleRecord* parent = nullptr;
      // The cut style still has its basedOnIndex, so it needs this separate test. Without it, it
      // would copy from a parent that has not been merged yet.
      if (s.basedOnIndex != 0 && static_cast<int64_t>(x) != cut) {
        parent = &styles[s.basedOnIndex - 1];
        // The parent is already merged here, so its ancestor count is final. A style cut by this
        // limit starts a new chain, and its own children can still inherit from it.
        if (parent->ancestors + 1 > kMaxStyleAncestors) {
          s.basedOnIndex = 0;
          s.basedOn.clear();
          parent = nullptr;
        }
      }
      // The formats are the parent's (its merged lists replayed) with the style's own lists
      // replayed over them: the same as replaying the merged lists, in one pass per style.
      if (parent) {
        // Assigning the parent's format overwrites the defaults that ReadStyleElement put in the
        // record, but those are already contained in the parent's format. Character styles leave
        // their paragraph format alone.
        if (s.type != styletype::kCharacter) s.paragraphFormat = parent->paragraphFormat;
        s.characterFormat = parent->characterFormat;
      }
      // Must run before the Prepend calls below: at this point the lists hold only the style's own
      // entries. Afterwards they would also hold the parent's, which the copied format already
      // contains.
      if (s.type != styletype::kCharacter) ApplyParagraphPropertyList(s.paragraphFormat, s.paragraphProperties);
      ApplyCharacterPropertyList(s.characterFormat, s.runProperties, 0);
      if (parent) {
        Prepend(s.paragraphProperties, parent->paragraphProperties);
        Prepend(s.runProperties, parent->runProperties);
        // The marks become the union of the whole chain, so a property set by an ancestor counts
        // as set here too. AppendHostStyle takes a character style's property mask from them.
        s.runMarks.first |= parent->runMarks.first;
        s.runMarks.second |= parent->runMarks.second;
        s.ancestors = parent->ancestors + 1;
      }
      s.flags |= styleflag::kMerged;
    }
  }
}

// ---- The handlers -------------------------------------------------------------------------

void ImportStylesPart(CImport& import) { import.ImportStylesPart(); }

// A missing styles part and a part that fails end alike, with no styles, but the empty name
// returns before the formats are touched. Otherwise the part is parsed, finished into host
// records, and the state after the try block is reset on success and failure alike.
void CImport::ImportStylesPart() {
  constexpr uint32_t kStyleModes = mode::kStyleMode | mode::kStylesPart;
  const std::u16string& name = m_related[static_cast<size_t>(RelatedSlot::kStyles)].name;
  if (name.empty()) {
    ClearStyles(*this);
    return;
  }
  // A docDefaults element overwrites the defaults while the part is still being read, so copies
  // are needed to undo it when a later element fails.
  const ParagraphFormat defaultPara = m_defaultParaFormat;
  const CharacterFormat defaultChar = m_defaultCharFormat;
  bool failed = false;
  try {
    if (m_passCode != pass::kNone) ThrowError(err::kInternal);
    Part part;
    if (!ReadPartByName(name, part)) ThrowError(err::kRead);
    ClearStyles(*this);
    m_modeFlags |= kStyleModes;
    m_passCode = pass::kStyles;
    m_startHandler = Handler(&CImport::ReadStylesRoot);
    ParsePart(part);
    // A part that parses but holds no complete w:style, for example because its root is another
    // element, is treated as a failure.
    if (m_styles.stylesRead == 0) ThrowError(err::kInconsistentData);
    FinishStyles(*this);
  } catch (const kw::exception&) {
    // Only the import's own errors and failed allocations are absorbed here; an exception of
    // another type leaves the method and skips the cleanup below.
    failed = true;
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    // The document goes on without styles, as if it had no styles part.
    ResetParserFrames();
    ClearStyles(*this);
    m_defaultParaFormat = defaultPara;
    m_defaultCharFormat = defaultChar;
    // A style's list number may have been under way.
    ResetListCounters(*this);
    m_fonts.output = OutputFontState{};
    m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
    ResetParagraphExtension();
  }
  m_modeFlags &= ~kStyleModes;
  m_pendingList.clear();
  m_runMarks = nullptr;
  m_paragraphState = 0;
  // Has to come after the failure branch, so that the current formats start from the restored
  // defaults and not from those of the abandoned part.
  m_paraFormat.Assign(m_defaultParaFormat);
  m_charFormat.Assign(m_defaultCharFormat);
  m_runBaseFormat.Assign(m_charFormat);
}

// An exception can leave the parser at any depth with handlers still installed. Clearing the pass
// code matters as well, since ImportStylesPart refuses to start unless it is pass::kNone.
void CImport::ResetParserFrames() {
  std::fill(m_handlerStack.begin(), m_handlerStack.end(), HandlerPair{});
  m_startHandler = nullptr;
  m_depth = 0;
  m_skipDepth = 0;
  m_charHandler = nullptr;
  m_textTarget = nullptr;
  m_passCode = pass::kNone;
}

void CImport::ReadStylesRoot() {
  if (!IsWordElement(El::styles)) return;
  InstallChildHandler(Handler(&CImport::ReadStyleElement), Handler(&CImport::EndStyles));
}

// Starts a record with its attributes only; the children fill it in later and EndStyleElement
// completes it.
void CImport::ReadStyleElement() {
  const int32_t el = WordElement();
  if (el == Id(El::docDefaults)) {
    InstallChildHandler(Handler(&CImport::ReadDocDefaultsChild), Handler(&CImport::RestoreParentHandler));
    return;
  }
  if (el != Id(El::style)) return;  // w:latentStyles and the rest: ignored
  StylesState& st = m_styles;
  StyleRecord s;
  // The defaults are copied as they stand now, so a docDefaults element has to precede the styles
  // it is meant to affect.
  s.paragraphFormat = m_defaultParaFormat;
  s.characterFormat = m_defaultCharFormat;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    const std::u16string_view v = m_cursor.value;
    bool on = false;
    if (m_cursor.id == Id(At::customStyle)) {
      // A value that does not parse as on or off leaves the flag as it was.
      if (ParseStOnOff(v, on)) s.flags = on ? (s.flags | styleflag::kCustom) : (s.flags & ~styleflag::kCustom);
    } else if (m_cursor.id == Id(At::default_)) {
      if (ParseStOnOff(v, on)) s.flags = on ? (s.flags | styleflag::kDefault) : (s.flags & ~styleflag::kDefault);
    } else if (m_cursor.id == Id(At::styleId)) {
      s.styleId.assign(v);
    } else if (m_cursor.id == Id(At::type)) {
      s.type = FindSortedName(v, kStyleTypes);
    }
  }
  st.styles.push_back(std::move(s));
  const uint32_t index = static_cast<uint32_t>(st.styles.size());
  st.byId.emplace(st.styles.back().styleId, index);
  // current counts from 0 while the maps count from 1: the first style has index 1 and current 0.
  // A negative current means that no style is open.
  st.current = index - 1;
  InstallChildHandler(Handler(&CImport::ReadStyleChildren), Handler(&CImport::EndStyleElement));
}

void CImport::ReadDocDefaultsChild() {
  const int32_t el = WordElement();
  if (el == Id(El::pPrDefault)) {
    // Starts from an empty format, so the new defaults replace the old ones and do not build on
    // them.
    m_paraFormat = ParagraphFormat{};
    // Defaults carry no style and no list level of their own to apply.
    m_paragraphState = pstate::kStyleApplied | pstate::kListApplied;
    InstallChildHandler(Handler(&CImport::ReadParagraphDefaultsChild), Handler(&CImport::EndParagraphDefaults));
  } else if (el == Id(El::rPrDefault)) {
    m_charFormat = CharacterFormat{};
    InstallChildHandler(Handler(&CImport::ReadRunDefaultsChild), Handler(&CImport::EndRunDefaults));
  }
}

// Defaults go through the Read handlers, which work on the current format directly. Styles use the
// Record handlers, because their properties must be replayed later over a parent that may not be
// known yet.
void CImport::ReadParagraphDefaultsChild() {
  if (IsWordElement(El::pPr))
    InstallChildHandler(Handler(&CImport::ReadParagraphProperties), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadRunDefaultsChild() {
  if (IsWordElement(El::rPr))
    InstallChildHandler(Handler(&CImport::ReadRunProperties), Handler(&CImport::RestoreParentHandler));
}

void CImport::EndParagraphDefaults() {
  // Styles that start after this point take these defaults. The paragraph state is cleared so that
  // the marks set for the defaults do not reach later paragraphs.
  m_defaultParaFormat = m_paraFormat;
  m_paragraphState = 0;
}

void CImport::EndRunDefaults() { m_defaultCharFormat = m_charFormat; }

// Each property element empties m_pendingList, then installs a handler that records into it and an
// end handler that moves it to the right place. The record pointer is sound because no style is
// appended while another is open.
void CImport::ReadStyleChildren() {
  StylesState& st = m_styles;
  StyleRecord* s = st.current >= 0 ? &st.styles[static_cast<size_t>(st.current)] : nullptr;
  if (!s) return;
  const int32_t el = WordElement();
  if (el < 0) return;
  switch (static_cast<El>(el)) {
    case El::name:
    case El::next:
    case El::link:
      Take();
      if (const std::u16string* v = WordVal(*this))
        (el == Id(El::name) ? s->name : el == Id(El::next) ? s->next : s->link) = *v;
      break;
    case El::basedOn: {
      Take();
      const std::u16string* v = WordVal(*this);
      if (!v) break;
      s->basedOn = *v;
      // Clears a link made by an earlier basedOn in the same style, so the last one counts.
      s->basedOnIndex = 0;
      if (v->empty()) {
        s->flags |= styleflag::kSettled;
        break;
      }
      // Only styles already started can be found here. A parent defined further down, or one whose
      // type does not fit, keeps its identifier in basedOn and is decided in ResolveBasedOn.
      const uint32_t parent = FindStyle(*this, *v);
      if (parent == static_cast<uint32_t>(st.current + 1)) {
        s->basedOn.clear();  // a style based on itself keeps nothing
      } else if (parent != 0 && TypesFit(s->type, st.styles[parent - 1].type)) {
        s->basedOnIndex = parent;
        if (st.styles[parent - 1].flags & styleflag::kSettled) s->flags |= styleflag::kSettled;
      }
      break;
    }
    case El::pPr:
      Take();
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordParagraphProperty), Handler(&CImport::EndStyleParagraphProperties));
      break;
    case El::rPr:
      Take();
      m_pendingList.clear();
      s->runMarks = RunPropertyMarks{};
      // Points into an element of the styles vector, which may move when a style is appended.
      // EndStyleRunProperties therefore sets it back to null before the next style can start.
      m_runMarks = &s->runMarks;
      InstallChildHandler(Handler(&CImport::RecordRunProperty), Handler(&CImport::EndStyleRunProperties));
      break;
    case El::tblPr:
      Take();
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordTableProperty), Handler(&CImport::EndStyleTableProperties));
      break;
    case El::trPr:
      Take();
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordRowProperty), Handler(&CImport::EndStyleRowProperties));
      break;
    case El::tcPr:
      Take();
      m_pendingList.clear();
      InstallChildHandler(Handler(&CImport::RecordCellProperty), Handler(&CImport::EndStyleCellProperties));
      break;
    case El::tblStylePr: {
      int32_t type = -1;
      while (NextAttribute())
        if (m_cursor.id == Id(At::type) && IsWordNamespaceId(m_cursor.nsId)) type = ParseTableStyleOverrideType(m_cursor.value);
      // An absent or unknown type installs no handlers, so the condition's content is not
      // recorded.
      if (type < 0) break;
      s->currentCondition = type;
      InstallChildHandler(Handler(&CImport::ReadTableStyleConditionChild), Handler(&CImport::EndTableStyleCondition));
      break;
    }
    default:
      break;
  }
}

void CImport::ReadTableStyleConditionChild() {
  const int32_t el = WordElement();
  if (el == Id(El::pPr)) {
    Take();
    m_pendingList.clear();
    InstallChildHandler(Handler(&CImport::RecordParagraphProperty), Handler(&CImport::EndConditionParagraphProperties));
  } else if (el == Id(El::rPr)) {
    Take();
    m_pendingList.clear();
    // The marks describe the style's own run properties; a condition's run properties must not add
    // to them.
    m_runMarks = nullptr;
    InstallChildHandler(Handler(&CImport::RecordRunProperty), Handler(&CImport::EndConditionRunProperties));
  } else if (el == Id(El::tblPr)) {
    Take();
    m_pendingList.clear();
    InstallChildHandler(Handler(&CImport::RecordTableProperty), Handler(&CImport::EndConditionTableProperties));
  } else if (el == Id(El::trPr)) {
    Take();
    m_pendingList.clear();
    InstallChildHandler(Handler(&CImport::RecordRowProperty), Handler(&CImport::EndConditionRowProperties));
  } else if (el == Id(El::tcPr)) {
    Take();
    m_pendingList.clear();
    InstallChildHandler(Handler(&CImport::RecordCellProperty), Handler(&CImport::EndConditionCellProperties));
  }
}

// The recorded table, row and cell lists of a table style and of its conditions.
namespace {
// The two member pointers select which list and which mask to fill, so one body serves tables,
// rows and cells. For band1Vert, position 1, a row list goes to lists[1].row and
// kTableConditionMasks[1] is set in both rowMask and tableMask. An empty list sets no bit and
// leaves an earlier list in place.
void StoreConditionList(StylesState& st, PropertyList& pending, PropertyList TableStyleConditions::Lists::*list,
                        uint32_t TableStyleConditions::*mask) {
  if (st.current >= 0) {
    StyleRecord& s = st.styles[static_cast<size_t>(st.current)];
    if (s.currentCondition >= 0 && !pending.empty()) {
      TableStyleConditions& c = s.Conditions();
      const size_t k = static_cast<size_t>(s.currentCondition);
      c.lists[k].*list = std::move(pending);
      c.*mask |= kTableConditionMasks[k];
      c.tableMask |= kTableConditionMasks[k];
    }
  }
  // Also needed after the move, which leaves the list in an unspecified state, and when nothing
  // was stored, so that no entries leak into the next element.
  pending.clear();
}
}  // namespace

// Unlike the condition lists, a style's own list is replaced even by an empty one, so the last
// tblPr of a style decides.
void CImport::EndStyleTableProperties() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].tableProperties = std::move(m_pendingList);
  m_pendingList.clear();
}

void CImport::EndStyleRowProperties() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].rowProperties = std::move(m_pendingList);
  m_pendingList.clear();
}

void CImport::EndStyleCellProperties() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].cellProperties = std::move(m_pendingList);
  m_pendingList.clear();
}

void CImport::EndConditionTableProperties() {
  StoreConditionList(m_styles, m_pendingList, &TableStyleConditions::Lists::table, &TableStyleConditions::tblMask);
}

void CImport::EndConditionRowProperties() {
  StoreConditionList(m_styles, m_pendingList, &TableStyleConditions::Lists::row, &TableStyleConditions::rowMask);
}

void CImport::EndConditionCellProperties() {
  StoreConditionList(m_styles, m_pendingList, &TableStyleConditions::Lists::cell, &TableStyleConditions::cellMask);
}

void CImport::EndStyleParagraphProperties() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].paragraphProperties = std::move(m_pendingList);
  m_pendingList.clear();
}

void CImport::EndStyleRunProperties() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].runProperties = std::move(m_pendingList);
  m_pendingList.clear();
  m_runMarks = nullptr;
}

void CImport::EndConditionParagraphProperties() {
  StylesState& st = m_styles;
  if (st.current >= 0) {
    StyleRecord& s = st.styles[static_cast<size_t>(st.current)];
    if (s.currentCondition >= 0 && !m_pendingList.empty()) {
      TableStyleConditions& c = s.Conditions();
      const size_t k = static_cast<size_t>(s.currentCondition);
      c.lists[k].paragraph = std::move(m_pendingList);
      // Paragraph and run conditions are noted in their own masks only; tableMask collects just
      // the table, row and cell ones.
      c.paragraphMask |= kTableConditionMasks[k];
    }
  }
  m_pendingList.clear();
}

void CImport::EndConditionRunProperties() {
  StylesState& st = m_styles;
  if (st.current >= 0) {
    StyleRecord& s = st.styles[static_cast<size_t>(st.current)];
    if (s.currentCondition >= 0 && !m_pendingList.empty()) {
      TableStyleConditions& c = s.Conditions();
      const size_t k = static_cast<size_t>(s.currentCondition);
      c.lists[k].run = std::move(m_pendingList);
      c.runMask |= kTableConditionMasks[k];
    }
  }
  m_pendingList.clear();
}

// Closes the condition, so that a later list cannot be filed under it.
void CImport::EndTableStyleCondition() {
  if (m_styles.current >= 0) m_styles.styles[static_cast<size_t>(m_styles.current)].currentCondition = -1;
}

// Completes what needs the children or all attributes: whether the style is kept, its default and
// built-in roles, and its entry by name.
void CImport::EndStyleElement() {
  StylesState& st = m_styles;
  if (st.current < 0) return;
  const uint32_t index = static_cast<uint32_t>(st.current + 1);
  StyleRecord& s = st.styles[index - 1];
  st.current = -1;
  // Nothing to inherit from, so ResolveBasedOn need not look for a parent.
  if (s.basedOnIndex == 0 && s.basedOn.empty()) s.flags |= styleflag::kSettled;
  if (s.type == styletype::kCharacter || s.type == styletype::kParagraph) {
    // FinishStyles writes host records for kept styles only. Table and numbering styles stay in
    // the vector without a record of their own.
    s.flags |= styleflag::kKept;
    if (s.flags & styleflag::kDefault) {
      uint32_t& slot = s.type == styletype::kParagraph ? st.defaultParagraphStyle : st.defaultCharacterStyle;
      // When several styles of one type claim to be the default, the last wins and the one before
      // it loses the flag.
      if (StyleRecord* previous = st.At(slot)) previous->flags &= ~styleflag::kDefault;
      slot = index;
    }
  }
  if ((s.flags & styleflag::kCustom) == 0) {
    s.builtinIndex = FindBuiltinStyleId(s.styleId);
    // The built-in role goes by the identifier, not the name, and custom styles are left out. The
    // first Normal is kept as the fallback that FinishStyles uses when no paragraph style is
    // marked as default.
    if (s.builtinIndex == kBuiltinStyleNormal && s.type == styletype::kParagraph && st.normalStyle == 0) {
      st.normalStyle = index;
    } else if (s.builtinIndex == kBuiltinStyleDefaultParagraphFont && s.type == styletype::kCharacter) {
      st.defaultParagraphFont = index;
      // Withdraws the flag set above, so this style gets no host record and FinishStyles gives it
      // the default paragraph style's host index.
      s.flags &= ~styleflag::kKept;
    }
  }
  st.byName.emplace(s.name, index);
  ++st.stylesRead;
}

// Waits for the closing root because only then is every identifier known, including parents
// defined after their children.
void CImport::EndStyles() { ResolveBasedOn(m_styles); }

}  // namespace kw
