// The two parses of the main document: the structure pass that collects the sections and
// the content pass that fills the paragraph builder.
#include "frame/error.h"
#include "import/import.h"
#include "parts/theme_colors.h"

namespace kw {

void CImport::ReadDocumentPart(uint32_t passCode) {
  if (m_passCode != pass::kNone) ThrowError(err::kInternal);
  if (passCode == pass::kContent) {
    // A choice of VML in a run is read as the run reads w:pict and w:object (also in the
    // headers, footers and text boxes read after this part).
    SetVmlChoiceHandler(Handler(&CImport::ReadPictOrObject));
    m_currentSection = 0;
    if (ImportSection* s = CurrentSection()) s->firstPosition = 1;
    UpdateColumnWidth();
    if (!m_sections.empty()) m_currentBuilder->AddSectionMark({1, 1, 0});
  }
  if (passCode == pass::kStructure) ResetContentControls();
  m_passCode = passCode;
  Part part;
  // A main document that the package names but does not hold is bad input, not a fault
  // of the filter.
  if (!ReadPartByName(m_related[static_cast<size_t>(RelatedSlot::kMainDocument)].name, part)) {
    m_passCode = pass::kNone;
    ThrowError(err::kBadArgument);
  }
  m_startHandler = Handler(&CImport::ReadDocumentRoot);
  // Parsed once: the structure pass records what the parser reports and the content pass
  // reads that again. Where the structure pass did not read the whole part (its handlers
  // stopped early) or memory ran out for the record, the content pass parses the same
  // inflated bytes.
  if (passCode == pass::kStructure) {
    m_mainDocumentEvents.Clear();
    InflatePart(part, m_mainDocumentBytes);
    ParseXml(std::span<const uint8_t>(m_mainDocumentBytes), m_mainDocumentEvents);
    if (m_mainDocumentEvents.Complete()) PageBytes().swap(m_mainDocumentBytes);
  } else if (m_mainDocumentEvents.Complete() && m_mainDocumentEvents.MaxDepth() == m_readerSettings.maxDepth) {
    ReplayXml(m_mainDocumentEvents);
  } else {
    if (m_mainDocumentBytes.empty()) InflatePart(part, m_mainDocumentBytes);
    ParseXml(std::span<const uint8_t>(m_mainDocumentBytes));
  }
  if ((m_parseFlags & (kDocumentElementSeen | kBodySeen)) != (kDocumentElementSeen | kBodySeen))
    ThrowError(err::kBadArgument);
  if (passCode == pass::kContent) {
    PageBytes().swap(m_mainDocumentBytes);
    m_mainDocumentEvents.Clear();
    FinishStory();
    ParseDeferredObjects(dest::kMainTextFrame, m_mainStory);
  }
}

void CImport::ReadDocumentRoot() {
  if (!IsWordElement(El::document)) ThrowError(err::kBadArgument);
  if (m_parseFlags & kDocumentElementSeen) return;
  while (NextAttribute()) {
  }
  m_parseFlags |= kDocumentElementSeen;
  InstallChildHandler(Handler(&CImport::ReadDocumentChild), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadDocumentChild() {
  const int32_t el = WordElement();
  if (el == Id(El::body)) {
    if (m_parseFlags & kBodySeen) return;
    m_parseFlags |= kBodySeen;
    if (m_passCode == pass::kStructure) {
      ResetTablePrepass();
      InstallChildHandler(Handler(&CImport::PrepassBody), Handler(&CImport::EndPrepassBody));
    }
    else
      InstallChildHandler(Handler(&CImport::ReadBodyChild), Handler(&CImport::EndStory));
  } else if (el == Id(El::background) && m_passCode == pass::kContent) {
    m_background = Shading(30, 0x80000000u, kNoColour);
    m_background.colourTheme = ThemeColorRef{};
    while (NextAttribute()) {
      const int32_t ns = m_cursor.nsId;
      if (ns != Id(Ns::WordMain) && ns != Id(Ns::StrictWordMain)) continue;
      std::u16string_view v = m_cursor.value;
      if (m_cursor.id == Id(At::color)) {
        detail::ReadHexColourOrAuto(v, m_background.colour);
      } else if (m_cursor.id == Id(At::themeColor)) {
        const int32_t i = FindSortedName(v, vals::kThemeColor);
        m_background.colourTheme.index = i < 0 ? vals::kThemeColorNone : static_cast<uint32_t>(i);
      } else if (m_cursor.id == Id(At::themeShade)) {
        ParseHex(v, m_background.colourTheme.shade, 2);
      } else if (m_cursor.id == Id(At::themeTint)) {
        ParseHex(v, m_background.colourTheme.tint, 2);
      }
    }
    InstallChildHandler(Handler(&CImport::ReadBackgroundChild), Handler(&CImport::EndBackground));
  }
}

void CImport::ReadBackgroundChild() {
  // A drawing fill: the page colour cannot be given as one colour.
  m_background.pattern = 0xFFFFFFFFu;
}

void CImport::EndBackground() {
  // A background whose colour is "auto" (and no theme colour) is the automatic page
  // colour, not the window-text colour that an unset shading colour stands for.
  const bool unset = m_background.pattern == vals::kShdSolid && m_background.colour == kNoColour &&
                     ResolveThemeColor(*this, m_background.colourTheme) == kNoColour;
  uint32_t colour = unset ? 0x80000000u : ResolveShadingColor(m_background, 0x80000000u);
  if (colour > 0x00FFFFFFu) colour = 0x80000000u;
  m_pageColour = colour;
  m_docData.SetPageColour(colour);
  RestoreParentHandler();
}

}  // namespace kw
