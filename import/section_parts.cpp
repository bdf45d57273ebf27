// The parts of a section beyond its page: page borders, header and footer references, the
// settings pass that decides which of them count, and the header and footer pass that
// reads each referenced part once; also the list level of a paragraph's w:numPr.
#include <array>

#include "frame/error.h"
#include "import/frame_properties.h"
#include "import/import.h"
#include "import/recorded_groups.h"
#include "import/story_assembly.h"
#include "import/value_lists.h"
#include "import/document_info_members.h"
#include "parts/list_numbers.h"
#include "parts/settings_import.h"
#include "parts/theme_colors.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// The position of a name is the value stored in the section, so the order serves both the sorted
// search and the meaning: allPages is 0, firstPage 1, notFirstPage 2. Inserting a name shifts the
// values after it.
constexpr std::array kBorderDisplay{u"allPages"sv, u"firstPage"sv, u"notFirstPage"sv};
constexpr std::array kBorderOffset{u"page"sv, u"text"sv};
constexpr std::array kBorderOrder{u"back"sv, u"front"sv};
static_assert(IsSortedOrdinal(kBorderDisplay) && IsSortedOrdinal(kBorderOffset) && IsSortedOrdinal(kBorderOrder));

// Relationship-type indexes of header and footer parts, Strict and Transitional.
constexpr int32_t kStrictFooterRelationship = 25;
constexpr int32_t kStrictHeaderRelationship = 30;
constexpr int32_t kFooterRelationship = 103;
constexpr int32_t kHeaderRelationship = 108;

// Story kind of a reference type (default, even, first) for headers and footers.
constexpr std::array<HostStoryKind, 3> kHeaderKinds{HostStoryKind::kDefaultHeader, HostStoryKind::kEvenHeader,
                                                    HostStoryKind::kFirstHeader};
constexpr std::array<HostStoryKind, 3> kFooterKinds{HostStoryKind::kDefaultFooter, HostStoryKind::kEvenFooter,
                                                    HostStoryKind::kFirstFooter};

// k is the numeric value of a HostStoryKind. These three expect a w:hdr root and the others w:ftr,
// so the numbers must stay in step with that enumeration.
bool IsHeaderKind(uint32_t k) { return k == 0 || k == 1 || k == 4; }

template <class Table>
void SetIndex(uint32_t& field, std::u16string_view name, const Table& table) {
  // An unknown name leaves the field alone, so the caller's default stays in force.
  const int32_t i = FindSortedName(name, table);
  if (i >= 0) field = static_cast<uint32_t>(i);
}

}  // namespace

// ---- Page borders -------------------------------------------------------------------------

void CImport::BeginPageBorders(ImportSection& s) {
  // The defaults stand for allPages, text and front in the tables above. For example,
  // w:zOrder="back" changes borderOrder from 1 to 0, while an unknown word leaves it at 1.
  s.pageBorders.Init(vals::kBorderNone);
  s.borderDisplay = 0;
  s.borderOffset = 1;
  s.borderOrder = 1;
  while (NextAttribute()) {
    if (!IsWordNamespaceId(m_cursor.nsId)) continue;
    if (m_cursor.id == Id(At::display)) SetIndex(s.borderDisplay, m_cursor.value, kBorderDisplay);
    else if (m_cursor.id == Id(At::offsetFrom)) SetIndex(s.borderOffset, m_cursor.value, kBorderOffset);
    else if (m_cursor.id == Id(At::zOrder)) SetIndex(s.borderOrder, m_cursor.value, kBorderOrder);
  }
  // The sides are collected in a scratch set and reach the section in EndPageBorders. Sides that
  // are not given still carry the keep marker when they are merged.
  m_pageBorderScratch.Init(BorderSet::kKeepMarker);
  InstallChildHandler(Handler(&CImport::ReadPageBorderSide), Handler(&CImport::EndPageBorders));
}

void CImport::ReadPageBorderSide() {
  const ElementFrame& f = CurrentFrame();
  const int32_t slot = BorderSideSlot(f.nsId, f.elementId);
  if (slot < 0) return;
  Take();
  ReadBorder(m_pageBorderScratch.lines[static_cast<size_t>(slot)]);
}

// Closes what BeginPageBorders opened. The parent handler is restored even when there is no
// current section, since it was replaced when the element began.
void CImport::EndPageBorders() {
  if (ImportSection* s = CurrentSection()) {
    s->pageBorders.MergeGiven(m_pageBorderScratch);
    for (size_t side : {BorderSet::kTop, BorderSet::kLeft, BorderSet::kBottom, BorderSet::kRight}) {
      BorderLine& line = s->pageBorders.lines[side];
      // A theme colour that resolves replaces the plain one; otherwise the colour read from
      // w:color stays.
      const uint32_t colour = ResolveThemeColor(*this, line.theme);
      if (colour != kNoColour) line.colour = colour;
    }
  }
  RestoreParentHandler();
}

// ---- Header and footer references ---------------------------------------------------------

void CImport::ReadStoryReference(ImportSection& s) {
  const bool header = WordElement() == Id(El::headerReference);
  std::u16string id;
  int32_t type = -1;
  bool typeGiven = false;
  while (NextAttribute()) {
    const int32_t ns = m_cursor.nsId;
    // Two attributes are told apart by namespace as well as name: the id belongs to the
    // relationships namespace, in its Transitional or Strict form, and the type to the Word
    // namespace.
    if (m_cursor.id == Id(At::id) && (ns == Id(Ns::Relationships) || ns == Id(Ns::StrictRelationships))) {
      id = m_cursor.value;
    } else if (m_cursor.id == Id(At::type) && IsWordNamespaceId(ns)) {
      typeGiven = true;
      type = FindSortedName(std::u16string_view(m_cursor.value), vals::kReferenceType);
    }
  }
  // A missing or unknown type falls back to the default slot. If w:type="default" was read first,
  // a later reference of unknown type is dropped below; in the opposite order the default one
  // overwrites it.
  const bool counted = typeGiven && type >= 0;
  const HostStoryKind kind = (header ? kHeaderKinds : kFooterKinds)[counted ? static_cast<size_t>(type) : 0];
  const size_t k = static_cast<size_t>(kind);
  // A reference without a usable type does not replace a default one already named.
  if (!counted && !s.storyParts[k].empty()) return;
  // Even-page references count only when the even-and-odd flag is on, so the settings must be read
  // before the sections.
  if ((kind == HostStoryKind::kEvenHeader || kind == HostStoryKind::kEvenFooter) &&
      (m_modeFlags & mode::kEvenOddHeaders) == 0)
    return;
  if (id.empty()) return;
  RelationshipEntry rel;
  if (!FindRelationship(id, rel) || rel.targetMode != 1 || rel.target.empty()) return;
  // The kind of part must match the element: a w:headerReference that leads to a footer part is
  // ignored.
  const bool typeFits = header ? (rel.type == kHeaderRelationship || rel.type == kStrictHeaderRelationship)
                               : (rel.type == kFooterRelationship || rel.type == kStrictFooterRelationship);
  if (!typeFits) return;
  std::u16string target = rel.target;
  // The slot keeps the resolved part name and not the relationship id, so HeaderFooterSharing can
  // recognise one part reached through different ids.
  ResolveRelationshipTarget(target);
  s.storyParts[k] = std::move(target);
}

// ---- Settings -----------------------------------------------------------------------------

void CImport::ImportSettingsPart() {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  const std::u16string& name = RelatedPartName(RelatedSlot::kSettings);
  Part part;
  if (!name.empty() && ReadPartByName(name, part)) {
    std::vector<uint8_t> bytes;
    InflatePart(part, bytes);
    DocumentHandBack& h = HandBack();
    SettingsPass pass{m_modeFlags, m_pageBorderOptions, h.settings, h.protection};
    ReadSettingsPart(bytes, pass);
    // These values are optional results of the pass: what the settings do not give keeps its
    // current value.
    if (pass.defaultTabStop) SetDefaultTabStop(*pass.defaultTabStop);
    if (pass.decimalSymbol) m_decimalSymbol = pass.decimalSymbol;
    if (pass.listSeparator) m_listSeparator = pass.listSeparator;
    for (const ThemeSlotCopy& c : pass.themeSlotCopies) CopyThemeColorSlot(*this, c.target, c.source);
    m_hangingIndentTab = (h.settings.documentFlags & DocumentSettings::kTabAtHangingIndent) != 0;
  }
  // Runs with or without a settings part, and after the symbols from the settings are stored.
  ResolveNumberSeparators();
}

// ---- The header and footer pass -----------------------------------------------------------

void CImport::ReadHeadersFooters() {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  m_destination = dest::kHeaderFooter;
  // Lives across the whole loop because it remembers which earlier section carries which part; the
  // sections must therefore be visited in order.
  HeaderFooterSharing sharing;
  for (size_t si = 0; si < m_sections.size(); ++si) {
    m_currentSection = si;
    for (uint32_t k = 0; k < kHostStoryKindCount; ++k) {
      const auto kind = static_cast<HostStoryKind>(k);
      m_storyKind = k;
      if (sharing.Settle(m_sections, si, kind) == HeaderFooterSharing::Action::kRead) {
        // Taken after Settle, which may clear this slot or hand its name to the next section.
        const std::u16string name = m_sections[si].storyParts[k];
        ResetStoryState();
        ReadPartRelationships(name);
        Part part;
        if (ReadPartByName(name, part)) {
          ResetContentControls();
          // The part is parsed twice: first for the structure of its tables, then for its content.
          // The second parse runs only if the first found a fitting root element, so a part with
          // the wrong root adds no story.
          m_passCode = pass::kStructure;
          m_startHandler = Handler(&CImport::ReadHeaderFooterRoot);
          ParsePart(part);
          if (m_parseFlags & kDocumentElementSeen) {
            InstallParagraphBuilder();
            m_passCode = pass::kContent;
            m_startHandler = Handler(&CImport::ReadHeaderFooterRoot);
            ParsePart(part);
            ImportSection& s = m_sections[si];
            // An empty story leaves the flags unset. Record then does not note this section as a
            // carrier, and a later section naming the same part reads it again.
            if (FinishStory() && !s.stories[k].empty()) {
              s.host.storyFlags |= StoryFlags(kind).text;
              s.effectiveStoryFlags |= StoryFlags(kind).text;
              // The list is copied: the text boxes' passes must not see it move.
              const TBlockList story = s.stories[k];
              ParseDeferredObjects(dest::kHeaderTextFrame, story);
            }
          }
        }
      }
      sharing.Record(m_sections, si, kind);
    }
  }
}

// Start handler of both parses of a header or footer part. It accepts one root that suits the
// story kind, and the pass code decides whether its children go to the table prepass or to the
// story reader.
void CImport::ReadHeaderFooterRoot() {
  const int32_t el = WordElement();
  const bool fits = IsHeaderKind(m_storyKind) ? el == Id(El::hdr) : el == Id(El::ftr);
  if (!fits || m_destination != dest::kHeaderFooter || (m_parseFlags & kDocumentElementSeen)) return;
  while (NextAttribute()) {
  }
  m_parseFlags |= kDocumentElementSeen;
  if (m_passCode == pass::kStructure) {
    ResetTablePrepass();
    InstallChildHandler(Handler(&CImport::PrepassTextBoxBody), Handler(&CImport::EndPrepassBody));
  }
  else
    InstallChildHandler(Handler(&CImport::ReadStoryChild), Handler(&CImport::EndStory));
}

void CImport::PrepassTextBoxBody() {
  // Taken without going through PrepassBlock, so an altChunk adds nothing to the prepass.
  if (IsWordElement(El::altChunk)) {
    Take();
    return;
  }
  PrepassBlock();
}

// ---- Lists --------------------------------------------------------------------------------

void CImport::ReadNumPrChild() {
  const int32_t el = WordElement();
  if (el != Id(El::ilvl) && el != Id(El::numId)) return;
  Take();
  if (!FindAttribute(At::val)) return;
  int32_t n = 0;
  ParseInt32(m_cursor.value, n);
  // A w:numId of 0 is stored like any other number; ApplyListLevelOnce reads list 0 as a paragraph
  // without a list.
  if (el == Id(El::ilvl)) m_paraFormat.listLevel = static_cast<uint32_t>(n);
  else m_paraFormat.list = static_cast<uint32_t>(n);
}

// Emits the number of a list paragraph at most once. The state bit is set before the list is
// looked at, so a later call does nothing even if the first one found no list.
void CImport::ApplyListLevelOnce() {
  if (m_paragraphState & pstate::kListApplied) return;
  m_paragraphState |= pstate::kListApplied;
  if (m_paraFormat.list == 0) return;
  // The empty paragraph that only carries the break of a middle section gets no number.
  const ImportSection* s = CurrentSection();
  // With three sections, this can hold for indexes 0 and 1 but not for 2, because the last section
  // has no successor. The paragraph must be the section's last one and its break must have no
  // content.
  if (IsMainStory() && s && m_currentSection + 1 < m_sections.size() && s->lastParagraph == m_paragraphSerial &&
      (s->flags & ImportSection::kBreakHasContent) == 0)
    return;
  // The font and the paragraph style are settled before the number is emitted, since the number
  // follows the formatting current at that point.
  SelectFontForCharacter(*this, 0x0001);
  ApplyCurrentParagraphStyle();
  EmitListNumber(*this);
}

}  // namespace kw
