// The frame around the body writer: the root of word/document.xml, the header and footer
// parts of every section, and w:sectPr.
#include <algorithm>
#include <map>

#include "export/wml_out.h"
#include "export/export.h"
#include "export/export_package.h"
#include "util/formatters.h"
#include "xml/wml_dom_tree.h"

namespace kw {

using wml::Add;
using wml::Set;
using wml::SetInt;

namespace {

// Declared on the root of the document, of every header and footer.
constexpr Ns kRootNamespaces[] = {Ns::Relationships, Ns::WordprocessingDrawing, Ns::Vml, Ns::VmlOffice,
                                  Ns::VmlWord, Ns::WordCanvas2010, Ns::WordGroup2010, Ns::WordShape2010,
                                  Ns::MarkupCompatibility, Ns::Word2010, Ns::Word2012, Ns::Qx1900,
                                  Ns::Qx2300, Ns::Qx2600};
// Each prefix listed here must be declared on the same root element, so this list has to stay in
// step with kRootNamespaces.
constexpr std::u16string_view kIgnorable = u"w14 w15 qx19 qx23 qx26";

struct StorySlot {
  bool header;
  std::u16string_view type;    // w:type of the reference
  std::u16string_view suffix;  // of the part name
};
// By story slot (the host's story kind).
constexpr StorySlot kSlots[kHostStoryKindCount] = {
    {true, u"even", u"_even"},  {true, u"default", u""},  {false, u"even", u"_even"},
    {false, u"default", u""},   {true, u"first", u"_first"}, {false, u"first", u"_first"},
};

void CreateRoot(CWmlDomTree* tree, El element) {
  tree->CreateRootElement(Id(element), u"w", NamespaceUri(Ns::WordMain),
                          std::span<const Ns>(kRootNamespaces), kIgnorable);
}

}  // namespace

std::span<const Ns> DocumentRootNamespaces() { return kRootNamespaces; }

// With a null parent this creates the main part's root, optional background and body, and finishes
// the tree at the end. With a parent given it only adds the text there, and the tree stays with
// the caller.
void CExport::WriteDocumentBody(CWmlDomNode* parent) {
  // The main story's bookmarks are those of the document record.
  BuildStoryBookmarkEvents();
  CWmlDomTree* tree = nullptr;
  if (!parent) {
    tree = GetDomTree(m_mainPart);
    if (!tree) return;
    CreateRoot(tree, El::document);
    if (m_host.pageColour != kAutoPageColour) Set(Add(tree, El::background), At::color, ColorValue(m_host.pageColour));
    parent = Add(tree, El::body);
  }
  if (m_host.header.blockCount == 0) ThrowError(err::kInternal);
  m_storyKind = kStoryMain;
  m_objectStoryIndex = 0;
  m_objectStoryKind = -1;
  WriteTextRange(parent, 0, m_host.header.firstBlockOffset, m_host.header.blockCount);
  if (tree) FinishAndFreeTree(tree);
}

// Fills m_storyRelations, which WriteSectionProperties turns into references, so it has to run
// first for them to appear. Sections are taken in ascending order because a slot may copy or test
// the number the section before it got. A 0 left in a slot means no reference is written.
void CExport::WriteHeadersFooters() {
  if (!m_package) ThrowError(err::kInternal);
  const auto& states = m_host.sectionStates;
  m_storyRelations.assign(states.size(), {});
  std::map<size_t, uint32_t> written;  // story block -> relationship number of its part
  // Index 0 is the footer and 1 the header, as EmptyStoryPart picks them.
  std::array<uint32_t, 2> empty{};  // the empty footer and header parts, once made
  m_storyKind = kStoryHeaderFooter;
  for (size_t n = 1; n <= states.size(); ++n) {
    for (size_t s = 0; s < kHostStoryKindCount; ++s) {
      const size_t block = states[n - 1].stories[s];
      uint32_t& relation = m_storyRelations[n - 1][s];
      if (block == 0) {
        // A section without a story of this kind would show the previous section's (a
        // section without a reference inherits it): it refers to an empty part instead.
        if (n >= 2 && m_storyRelations[n - 2][s] != 0) relation = EmptyStoryPart(kSlots[s].header, n, empty);
        continue;
      }
      // The previous number is repeated as it stands, including 0 or that of an empty part. The
      // first section has nothing to repeat and gets 0.
      if (block == HostSectionState::kSameStory) {
        relation = n >= 2 ? m_storyRelations[n - 2][s] : 0;
        continue;
      }
      // A block that already has a part is not written again; the slot refers to the existing
      // part.
      if (auto it = written.find(block); it != written.end()) {
        relation = it->second;
        continue;
      }
      const StorySlot& slot = kSlots[s];
      // Section number and slot suffix together keep names distinct: section 2 gives
      // header2_even.xml for the even header and footer2.xml for the default footer.
      std::u16string name = u"/word/";
      name += slot.header ? u"header" : u"footer";
      name += FormatUnsigned(static_cast<uint32_t>(n));
      name += slot.suffix;
      name += u".xml";
      CWmlPackageRelation* rel = nullptr;
      CWmlDomTree* tree = CreatePart(name, slot.header ? ExportPartType::kHeader : ExportPartType::kFooter, &rel);
      if (!tree) ThrowError(err::kInternal);
      relation = RelationNumber(rel);
      written.emplace(block, relation);
      CreateRoot(tree, slot.header ? El::hdr : El::ftr);
      m_objectStoryIndex = static_cast<uint32_t>(n);
      m_objectStoryKind = static_cast<int32_t>(s);
      WriteTextRange(tree, 1, block, 1);
      FinishAndFreeTree(tree);
    }
  }
  m_storyKind = kStoryMain;
}

// Makes at most one empty header and one empty footer part per run; later calls return the number
// kept in made. If section 1 has a default header and sections 2 and 3 have none, section 2
// creates header2_none.xml and section 3 refers to the same part.
uint32_t CExport::EmptyStoryPart(bool header, size_t section, std::array<uint32_t, 2>& made) {
  uint32_t& number = made[header ? 1 : 0];
  if (number != 0) return number;
  std::u16string name = u"/word/";
  name += header ? u"header" : u"footer";
  name += FormatUnsigned(static_cast<uint32_t>(section));
  name += u"_none.xml";
  CWmlPackageRelation* rel = nullptr;
  CWmlDomTree* tree = CreatePart(name, header ? ExportPartType::kHeader : ExportPartType::kFooter, &rel);
  if (!tree) ThrowError(err::kInternal);
  number = RelationNumber(rel);
  CreateRoot(tree, header ? El::hdr : El::ftr);
  Add(tree, El::p);  // a header or footer holds at least one paragraph
  FinishAndFreeTree(tree);
  return number;
}

// Adds w:sectPr for section n, counted from 1, and returns 1; a null parent or an n out of range
// adds nothing and returns 0. The children are added in the order the schema's sequence demands,
// so a new one must go in at its schema position.
int CExport::WriteSectionProperties(CWmlDomNode* parent, size_t n) {
  const auto& states = m_host.sectionStates;
  if (!parent || n == 0 || n > states.size()) return 0;
  const HostSectionState& state = states[n - 1];
  const uint32_t flags = state.record.header.sectionFlags;
  CWmlDomNode* sectPr = Add(parent, El::sectPr);

  if (n <= m_storyRelations.size()) {
    for (size_t s = 0; s < kHostStoryKindCount; ++s) {
      const uint32_t number = m_storyRelations[n - 1][s];
      if (number == 0) continue;
      CWmlDomNode* ref = Add(sectPr, kSlots[s].header ? El::headerReference : El::footerReference);
      Set(ref, At::type, kSlots[s].type);
      wml::SetPrefixed(ref, At::id, u"r", RelationshipIdText(number));
    }
  }
  // Without w:type a section starts on the next page, so only the continuous case is written.
  if (flags & 0x100) wml::AddVal(sectPr, El::type, u"continuous");

  CWmlDomNode* pgSz = Add(sectPr, El::pgSz);
  SetInt(pgSz, At::w, state.pageWidth);
  SetInt(pgSz, At::h, state.pageHeight);
  if (flags & 0x40000000) Set(pgSz, At::orient, u"landscape");

  // w:gutter is required by the schema; the host has no gutter.
  CWmlDomNode* pgMar = Add(sectPr, El::pgMar);
  // The margins array holds left, top, right, bottom, hence the indices 1, 2, 3, 0.
  SetInt(pgMar, At::top, state.margins[1]);
  SetInt(pgMar, At::right, state.margins[2]);
  SetInt(pgMar, At::bottom, state.margins[3]);
  SetInt(pgMar, At::left, state.margins[0]);
  SetInt(pgMar, At::header, state.headerDistance);
  SetInt(pgMar, At::footer, state.footerDistance);
  SetInt(pgMar, At::gutter, 0);

  if (const auto& border = state.record.pageBorder) {
    const uint32_t bf = border->flags;
    const bool anySide = std::any_of(border->widths.begin(), border->widths.end(),
                                     [](uint16_t w) { return static_cast<int16_t>(w) > 0; });
    // The element can be written without any side: it also appears when bit 0x1 is clear or a
    // display bit (0x8 or 0x10) is set.
    if (anySide || !(bf & 0x1) || (bf & 0x18)) {
      CWmlDomNode* pgBorders = Add(sectPr, El::pgBorders);
      Set(pgBorders, At::display, (bf & 0x8) ? u"firstPage" : (bf & 0x10) ? u"notFirstPage" : u"allPages");
      Set(pgBorders, At::offsetFrom, (bf & 0x1) ? u"text" : u"page");
      // Sides in schema order; the record holds left, top, right, bottom.
      constexpr std::pair<El, size_t> kSides[] = {{El::top, 1}, {El::left, 0}, {El::bottom, 3}, {El::right, 2}};
      for (const auto& [element, i] : kSides) {
        // Read as signed, so a stored width of 0x8000 or more is negative and the side is skipped
        // like one of width 0.
        const int16_t width = static_cast<int16_t>(border->widths[i]);
        if (width <= 0) continue;
        CWmlDomNode* side = Add(pgBorders, element);
        Set(side, At::val, u"single");
        SetInt(side, At::sz, TwipsToEighthPoints(width));
        // Divides by 20 with rounding and caps the result at 31, the most w:space takes: 45 gives
        // 55 / 20 = 2, 50 gives 3, and 700 gives 35, written as 31.
        SetInt(side, At::space, std::min<uint32_t>((uint32_t{border->distances[i]} + 10) / 20, 31));
        Set(side, At::color, ColorValue(border->colours[i]));
      }
    }
    // Document options the settings part reads.
    if (!(m_flags & expflag::kBorderFromText)) {
      // These flags hold for the whole document, so one section has to decide. The first border
      // measured from the page sets them, the first measured from the text overrides that, and
      // after it no border changes them. For sections page, page, text, text, the first and then
      // the third take effect.
      bool set = false;
      if (bf & 0x1) {
        m_flags |= expflag::kBorderFromText;
        set = true;
      } else if (!(m_flags & expflag::kBorderFromPage)) {
        m_flags |= expflag::kBorderFromPage;
        set = true;
      }
      if (set) {
        // The record's bits say that the border includes the header or footer, the document flags
        // that it does not, so a set bit clears its flag.
        m_flags = (bf & 0x2) ? (m_flags & ~expflag::kBorderNotHeader) : (m_flags | expflag::kBorderNotHeader);
        m_flags = (bf & 0x4) ? (m_flags & ~expflag::kBorderNotFooter) : (m_flags | expflag::kBorderNotFooter);
      }
    }
  }

  if (state.flags & HostSectionState::kPageStartChanged) {
    SetInt(Add(sectPr, El::pgNumType), At::start, state.pageNumberStart);
  }

  const HostColumnRecord& cols = state.record.columns;
  // A single column is the default and needs no w:cols.
  if (cols.count >= 2) {
    constexpr uint32_t kMaxColumns = 45;
    CWmlDomNode* node = Add(sectPr, El::cols);
    const uint32_t count = cols.count;
    const uint32_t written = std::min(count, kMaxColumns);
    // With this bit set one spacing serves all columns; otherwise each column gets its own w:col
    // with width and space.
    if (flags & 0x20) {
      SetInt(node, At::space, cols.spacing);
      SetInt(node, At::num, written);
      if (cols.line) Set(node, At::sep, u"1");
    } else {
      Set(node, At::equalWidth, u"0");
      SetInt(node, At::num, written);
      if (cols.line) Set(node, At::sep, u"1");
      const auto& widths = state.record.columnWidths;
      const auto& spaces = state.record.columnSpacings;
      // A column beyond the end of the width list counts as 0 wide.
      auto width = [&](size_t i) -> uint64_t { return i < widths.size() ? widths[i] : 0; };
      for (uint32_t i = 0; i < written; ++i) {
        uint64_t w = width(i);
        // The last column written takes in the widths of those cut off: of 50 columns, 45 are
        // written and the one at index 44 adds widths 45 to 49. The sum is 64-bit so that it
        // cannot wrap before it is capped below.
        if (count > kMaxColumns && i + 1 == kMaxColumns) {
          for (uint32_t j = i + 1; j < count; ++j) w += width(j);
        }
        CWmlDomNode* col = Add(node, El::col);
        SetInt(col, At::w, static_cast<int64_t>(std::min<uint64_t>(w, INT32_MAX)));
        // Nothing follows the last column, so its space is 0 whatever the record holds.
        SetInt(col, At::space, i + 1 == written ? 0 : (i < spaces.size() ? spaces[i] : 0));
      }
    }
  }
  // The references of type "first" take effect only in a section that has w:titlePg.
  if (state.flags & HostSectionState::kHasFirstPageStory) Add(sectPr, El::titlePg);
  return 1;
}

}  // namespace kw
