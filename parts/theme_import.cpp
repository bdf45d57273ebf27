// The theme part: its colour scheme into the 17 theme colour slots, its font scheme into
// the 8 theme fonts and its formatting scheme into the fill, background fill and line
// style lists, then the aliased slots and the default drawing colour.
#include "drawing/dml/dml_model.h"
#include "frame/error.h"
#include "import/import.h"
#include "parts/document_parts.h"
#include "parts/font_list.h"
#include "parts/theme_colors.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

bool IsDrawingNamespace(int32_t ns) { return ns == Id(Ns::DrawingMain) || ns == Id(Ns::StrictDrawingMain); }

// The a:clrScheme children and the slots they fill.
struct SchemeSlot {
  El element;
  uint32_t slot;
};
constexpr std::array<SchemeSlot, 12> kSchemeSlots{{
    {El::dk1, theme::kDark1},
    {El::lt1, theme::kLight1},
    {El::dk2, theme::kDark2},
    {El::lt2, theme::kLight2},
    {El::accent1, theme::kAccent1},
    {El::accent2, theme::kAccent1 + 1},
    {El::accent3, theme::kAccent1 + 2},
    {El::accent4, theme::kAccent1 + 3},
    {El::accent5, theme::kAccent1 + 4},
    {El::accent6, theme::kAccent1 + 5},
    {El::hlink, theme::kHyperlink},
    {El::folHlink, theme::kFollowedHyperlink},
}};

constexpr std::u16string_view kDefaultThemeFace = u"Times New Roman";

// The face, charset and pitch of a:latin, a:ea or a:cs into the parsed font, which is then
// found or added in the font list as theme font `slot`.
void ReadThemeFontAttributes(CImport& import, size_t slot) {
  ImportFontEntry& parsed = import.Fonts().parsed;
  const int32_t ns = import.CurrentFrame().nsId;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.nsId != ns) continue;  // unqualified attributes only
    if (a.id == Id(At::typeface)) {
      parsed.SetFace(a.value);
    } else if (a.id == Id(At::charset)) {
      int8_t v = 0;
      if (ParseInt8(a.value, v)) parsed.charset = static_cast<uint8_t>(v);
    } else if (a.id == Id(At::pitchFamily)) {
      int8_t v = 0;
      if (ParseInt8(a.value, v)) parsed.pitchAndFamily = static_cast<uint8_t>(v);
    }
  }
  // An empty typeface registers the default face as that theme font.
  if (parsed.Face().empty()) parsed.SetFace(kDefaultThemeFace);
  import.Theme().fonts[slot] = static_cast<int32_t>(AddParsedFont(import));
}

}  // namespace

void ImportThemePart(CImport& import) {
  ThemeData& theme = import.Theme();
  theme.fonts.fill(-1);
  if (import.ParseRelatedPart(RelatedSlot::kTheme, pass::kTheme, SaxEngine::Handler(&CImport::ReadThemeRoot))) {
    theme.partRead = true;
    // One latin face per group serves both Latin slots; background and text colours are
    // the light and dark ones, whatever the part said.
    theme.fonts[theme::kMajorHAnsi] = theme.fonts[theme::kMajorAscii];
    theme.fonts[theme::kMinorHAnsi] = theme.fonts[theme::kMinorAscii];
    CopyThemeColorSlot(theme, theme::kBackground1, theme::kLight1);
    CopyThemeColorSlot(theme, theme::kBackground2, theme::kLight2);
    CopyThemeColorSlot(theme, theme::kText1, theme::kDark1);
    CopyThemeColorSlot(theme, theme::kText2, theme::kDark2);
    const uint32_t background = ResolveThemeColor(theme, ThemeColorRef{theme::kBackground1});
    if (background != kNoDrawingColour) theme.defaultDrawingColour = background;
  }
  for (int32_t& font : theme.fonts)
    if (font < 0) font = static_cast<int32_t>(import.Fonts().defaultFont);
}

void CImport::ReadThemeRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId) || f.elementId != Id(El::theme)) return;
  InstallChildHandler(Handler(&CImport::ReadThemeElements), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadThemeElements() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId) || f.elementId != Id(El::themeElements)) return;
  InstallChildHandler(Handler(&CImport::ReadThemeSchemes), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadThemeSchemes() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId)) return;
  if (f.elementId == Id(El::clrScheme))
    InstallChildHandler(Handler(&CImport::ReadColorScheme), Handler(&CImport::RestoreParentHandler));
  else if (f.elementId == Id(El::fontScheme))
    InstallChildHandler(Handler(&CImport::ReadFontScheme), Handler(&CImport::RestoreParentHandler));
  else if (f.elementId == Id(El::fmtScheme))
    InstallChildHandler(Handler(&CImport::ReadFormatScheme), Handler(&CImport::RestoreParentHandler));
  // a:extLst is skipped with its content.
}

void CImport::ReadColorScheme() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId)) return;
  for (const SchemeSlot& s : kSchemeSlots) {
    if (f.elementId != Id(s.element)) continue;
    // A colour written twice is read twice into its slot.
    ReadColorChoice(m_theme.MutableColour(s.slot));
    return;
  }
}

void CImport::ReadFontScheme() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId)) return;
  if (f.elementId == Id(El::majorFont) || f.elementId == Id(El::minorFont))
    InstallChildHandler(Handler(&CImport::ReadThemeFont), Handler(&CImport::RestoreParentHandler));
}

void CImport::ReadThemeFont() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId)) return;
  const int32_t group = GetAncestorElement(false);
  ImportFontEntry& parsed = m_fonts.parsed;
  parsed = ImportFontEntry{};
  parsed.sourceElement = f.elementId;
  size_t position = 0;
  if (f.elementId == Id(El::latin)) position = 0;
  else if (f.elementId == Id(El::cs)) position = 1;
  else if (f.elementId == Id(El::ea)) position = 2;
  else return;  // script fonts and the rest are not read
  ReadThemeFontAttributes(*this, group == Id(El::majorFont) ? position : 4 + position);
}

// a:effectStyleLst and the rest are skipped.
void CImport::ReadFormatScheme() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId)) return;
  if (f.elementId == Id(El::fillStyleLst))
    InstallChildHandler(Handler(&CImport::ReadFillStyleEntry), Handler(&CImport::RestoreParentHandler));
  else if (f.elementId == Id(El::bgFillStyleLst))
    InstallChildHandler(Handler(&CImport::ReadBackgroundFillStyleEntry), Handler(&CImport::RestoreParentHandler));
  else if (f.elementId == Id(El::lnStyleLst))
    InstallChildHandler(Handler(&CImport::ReadLineStyleEntry), Handler(&CImport::RestoreParentHandler));
}

// Every child makes an entry, a fill or not, so that a fillRef's index names the child at
// that position.
void CImport::ReadFillStyleEntry() {
  auto& entry = m_theme.fillStyles.emplace_back(std::make_shared<ooxml::EG_FillProperties>());
  ReadFillProperties(*entry);
}

void CImport::ReadBackgroundFillStyleEntry() {
  auto& entry = m_theme.backgroundFillStyles.emplace_back(std::make_shared<ooxml::EG_FillProperties>());
  ReadFillProperties(*entry);
}

void CImport::ReadLineStyleEntry() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingNamespace(f.nsId) || f.elementId != Id(El::ln)) return;
  auto& entry = m_theme.lineStyles.emplace_back(std::make_shared<ooxml::CT_LineProperties>());
  ReadLineProperties(*entry, Handler(&CImport::RestoreParentHandler));
}

}  // namespace kw
