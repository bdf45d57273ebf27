// The children of w:pPr applied to the current paragraph format, the paragraph mark's own
// run properties, and the end of w:pPr that hands the format to the flush.
#include <algorithm>

#include "frame/error.h"
#include "import/frame_properties.h"
#include "import/import.h"
#include "import/on_off_properties.h"
#include "parts/styles_import.h"

namespace kw {

namespace {

bool IsWordNs(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }

}  // namespace

// Runs at most once per paragraph, guarded by kStyleApplied. BeginParagraph sets that flag itself
// outside cells, so the replay below happens only in a cell, where the paragraph has so far got
// just the table's formats or the document defaults. Callers must run it before any direct
// property is stored, or the style's values would overwrite the direct ones.
void CImport::ApplyCurrentParagraphStyle() {
  if (m_paragraphState & pstate::kStyleApplied) return;
  m_paragraphState |= pstate::kStyleApplied;
  // Outside tables the style's formats were copied when the paragraph started; in a cell
  // its recorded lists are replayed over the table's formats.
  if (!InTableCell()) return;
  const uint32_t index = m_paraFormat.style != 0 ? m_paraFormat.style : m_styles.defaultParagraphStyle;
  const StyleRecord* style = m_styles.At(index);
  if (!style) return;
  ApplyParagraphPropertyList(m_paraFormat, style->paragraphProperties);
  // kSizeRule goes along only when the default paragraph style is replayed; ReadParagraphStyle
  // replays a named style with kToggle alone.
  const uint32_t options = replay::kToggle | (index == m_styles.defaultParagraphStyle ? replay::kSizeRule : 0u);
  ApplyCharacterPropertyList(m_charFormat, style->runProperties, options);
}

// Without a w:val nothing changes and kStyleApplied stays as it was, so the next property or the
// end of w:pPr still brings in the default style. Style 0 stands for no usable style, either
// because styles are unresolved or because the id was not found, and falls back the same way at
// once.
void CImport::ReadParagraphStyle() {
  std::u16string id;
  bool has = false;
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::val)) id = m_cursor.value, has = true;
  }
  if (!has) return;
  const uint32_t style = (m_modeFlags & mode::kStylesUnresolved) ? 0 : FindStyle(*this, id);
  if (style == 0) {
    ApplyCurrentParagraphStyle();
    return;
  }
  // Set before the style is applied so that the next child of w:pPr does not replay the default
  // style over the named one.
  m_paragraphState |= pstate::kStyleApplied;
  if (InTableCell()) {
    if (const StyleRecord* record = m_styles.At(style)) {
      ApplyParagraphPropertyList(m_paraFormat, record->paragraphProperties);
      ApplyCharacterPropertyList(m_charFormat, record->runProperties, replay::kToggle);
    }
    m_paraFormat.style = style;
    m_charFormat.style = style;
    return;
  }
  // If the style cannot be applied, both style numbers keep what BeginParagraph gave them.
  if (ApplyParagraphStyle(*this, style)) {
    m_paraFormat.style = style;
    m_charFormat.style = style;
  }
}

void CImport::ReadParagraphProperties() {
  const int32_t el = WordElement();
  if (el < 0) return;
  // The first child other than pStyle settles the style, so that direct properties land on top of
  // it. pStyle is exempt because it chooses the style itself; in kStyleMode no paragraph style is
  // brought in here.
  if (el != Id(El::pStyle) && (m_modeFlags & mode::kStyleMode) == 0) ApplyCurrentParagraphStyle();
  ParagraphFormat& pf = m_paraFormat;

  if (const uint32_t flag = ParagraphOnOffFlag(el)) {
    Take();
    // An explicit off clears the bit instead of being ignored, which lets a paragraph switch off
    // what its style switched on.
    pf.flags = ReadValOnOff() ? (pf.flags | flag) : (pf.flags & ~flag);
    return;
  }
  switch (static_cast<El>(el)) {
    case El::pStyle:
      Take();
      ReadParagraphStyle();
      break;
    case El::jc:
      Take();
      while (NextAttribute())
        if (m_cursor.id == Id(At::val) && m_cursor.nsId == CurrentFrame().nsId) pf.SetJc(m_cursor.value);
      break;
    case El::textAlignment:
    case El::textDirection:
    case El::textboxTightWrap:
      Take();
      while (NextAttribute()) {
        if (m_cursor.id != Id(At::val) || m_cursor.nsId != CurrentFrame().nsId) continue;
        if (el == Id(El::textAlignment)) pf.SetTextAlignment(m_cursor.value);
        else if (el == Id(El::textDirection)) pf.SetTextDirection(m_cursor.value);
        else pf.SetTextboxTightWrap(m_cursor.value);
      }
      break;
    case El::outlineLvl:
      Take();
      // A level outside 0 to 9 is dropped and the value already in the format, for example from
      // the style, stays.
      if (ReadValInteger(0) && m_valInteger >= 0 && m_valInteger <= 9)
        pf.outlineLevel = static_cast<uint32_t>(m_valInteger);
      break;
    case El::divId:
      Take();
      if (ReadValInteger(0)) pf.divId = static_cast<uint32_t>(m_valInteger);
      break;
    case El::ind: {
      Take();
      if (pf.list != 0) ApplyListLevelOnce();  // direct indents win over the list's
      bool hangingSeen = false, hangingCharsSeen = false;
      while (NextAttribute()) {
        const int32_t a = m_cursor.id;
        // The left and right spellings count only in the transitional namespace, start and end in
        // both. If an element carries both spellings, the later attribute wins.
        const bool transitional = m_cursor.nsId == Id(Ns::WordMain);
        if (!IsWordNs(m_cursor.nsId)) continue;
        int32_t sv = 0;
        uint32_t uv = 0;
        const std::u16string_view v = m_cursor.value;
        if (a == Id(At::start) || (transitional && a == Id(At::left))) {
          if (detail::ReadSignedTwipsMeasure(v, sv)) pf.leftIndent = sv;
        } else if (a == Id(At::end) || (transitional && a == Id(At::right))) {
          if (detail::ReadSignedTwipsMeasure(v, sv)) pf.rightIndent = sv;
        } else if (a == Id(At::startChars) || (transitional && a == Id(At::leftChars))) {
          if (ParseInt32(v, sv)) pf.leftChars = sv;
        } else if (a == Id(At::endChars) || (transitional && a == Id(At::rightChars))) {
          if (ParseInt32(v, sv)) pf.rightChars = sv;
        } else if (a == Id(At::hanging)) {
          // A readable hanging indent beats firstLine in either attribute order. With hanging 360
          // and firstLine 720, hanging first makes the firstLine branch skip its value, and
          // firstLine first has its 720 reset to 0 here; both end as hanging 360, firstLine 0. The
          // Chars pair below follows the same rule with its own flag.
          if (detail::ReadTwipsMeasure(v, uv)) pf.hanging = uv, pf.firstLine = 0, hangingSeen = true;
        } else if (a == Id(At::firstLine)) {
          if (!hangingSeen && detail::ReadTwipsMeasure(v, uv)) pf.firstLine = uv, pf.hanging = 0;
        } else if (a == Id(At::hangingChars)) {
          if (ParseInt32(v, sv)) pf.hangingChars = sv, pf.firstLineChars = 0, hangingCharsSeen = true;
        } else if (a == Id(At::firstLineChars)) {
          if (!hangingCharsSeen && ParseInt32(v, sv)) pf.firstLineChars = sv, pf.hangingChars = 0;
        }
      }
      break;
    }
    case El::spacing:
      Take();
      while (NextAttribute()) {
        if (!IsWordNs(m_cursor.nsId)) continue;
        const int32_t a = m_cursor.id;
        const std::u16string_view v = m_cursor.value;
        int32_t sv = 0;
        uint32_t uv = 0;
        if (a == Id(At::before)) {
          if (detail::ReadTwipsMeasure(v, uv)) pf.spaceBefore = uv;
        } else if (a == Id(At::after)) {
          if (detail::ReadTwipsMeasure(v, uv)) pf.spaceAfter = uv;
        } else if (a == Id(At::beforeLines)) {
          if (ParseInt32(v, sv)) pf.linesBefore = sv;
        } else if (a == Id(At::afterLines)) {
          if (ParseInt32(v, sv)) pf.linesAfter = sv;
        } else if (a == Id(At::beforeAutospacing) || a == Id(At::afterAutospacing)) {
          bool on = true;
          // A value that does not parse counts as on.
          if (!ParseStOnOff(v, on)) on = true;
          const uint32_t bit = a == Id(At::beforeAutospacing) ? pflag::kBeforeAutospacing : pflag::kAfterAutospacing;
          pf.flags = on ? (pf.flags | bit) : (pf.flags & ~bit);
        } else if (a == Id(At::line)) {
          if (detail::ReadSignedTwipsMeasure(v, sv)) pf.line = sv;
        } else if (a == Id(At::lineRule)) {
          pf.SetLineRule(v);
        }
      }
      break;
    case El::tabs:
      Take();
      InstallChildHandler(Handler(&CImport::ReadTabStop), Handler(&CImport::RestoreParentHandler));
      break;
    case El::pBdr:
      Take();
      // The sides are gathered in a scratch set and merged into the format when w:pBdr ends. The
      // reset keeps sides from an earlier w:pBdr out of this paragraph.
      m_tempBorders.Init(vals::kBorderNone);
      InstallChildHandler(Handler(&CImport::ReadBorderSide), Handler(&CImport::EndParagraphBorders));
      break;
    case El::shd:
      Take();
      ReadShading(pf.shading);
      break;
    case El::rPr:
      Take();
      // m_charFormat is lent to the mark's properties while this element is read, so its present
      // state is saved here. EndParagraphMarkRunProperties puts it back; without the save the
      // mark's formatting would spread to the paragraph's runs.
      m_runBaseFormat.Assign(m_charFormat);
      InstallChildHandler(Handler(&CImport::ReadParagraphMarkRunProperty),
                          Handler(&CImport::EndParagraphMarkRunProperties));
      break;
    case El::sectPr:
      Take();
      // Only a section with another after it can end at a paragraph: of three sections, 0 and 1
      // pass and 2 does not. The flag just records the break; EndParagraphElement acts on it once
      // the paragraph's content is in.
      if (IsMainStory() && !InTableCell() && m_currentSection + 1 < m_sections.size())
        m_modeFlags |= mode::kSectionBreak;
      break;
    case El::numPr:
      Take();
      InstallChildHandler(Handler(&CImport::ReadNumPrChild), Handler(&CImport::ApplyListLevelOnce));
      break;
    case El::framePr:
      Take();
      pf.paragraphFlags |= pflag::kFramed;
      ReadFrameProperties(*this, pf.frame);
      break;
    case El::cnfStyle:
      Take();
      if (InTableCell()) pf.conditionalFlags = ReadCnfStyle();
      break;
    default:
      break;
  }
}

// An unreadable position becomes 0 and the stop is still added, but a missing or unknown kind
// leaves it out.
void CImport::ReadTabStop() {
  if (!IsWordElement(El::tab)) return;
  int32_t pos = 0;
  int32_t kind = -1;
  while (NextAttribute()) {
    if (m_cursor.id == Id(At::pos)) {
      if (!detail::ReadSignedTwipsMeasure(m_cursor.value, pos)) pos = 0;
    } else if (m_cursor.id == Id(At::val)) {
      kind = FindSortedName(std::u16string_view(m_cursor.value), vals::kTabJc);
    }
  }
  if (kind >= 0) m_paraFormat.AddTabStop(static_cast<uint32_t>(kind), pos);
}

void CImport::EndParagraphBorders() { m_paraFormat.borders.MergeGiven(m_tempBorders); }

// Revision marks are tried first, and what they take goes no further. Everything else uses the
// same reader as a run's own w:rPr.
void CImport::ReadParagraphMarkRunProperty() {
  if (ReadParagraphMarkRevision()) return;
  ReadRunProperties();
}

// The copy to m_markFormat must come before m_charFormat is restored, or the mark's properties
// would be lost. The flag tells EndParagraphElement to format the mark from m_markFormat instead
// of the run base.
void CImport::EndParagraphMarkRunProperties() {
  m_markFormat.Assign(m_charFormat);
  m_charFormat.Assign(m_runBaseFormat);
  m_paragraphState |= pstate::kMarkProperties;
}

// Reached from the end of w:pPr, from the first other child of a paragraph without one, and from
// the paragraph's end when it had no children, so the flag keeps the flush to one per paragraph.
// The style call covers a w:pPr that was missing or empty.
void CImport::EndParagraphProperties() {
  if (m_paragraphState & pstate::kFormatFlushed) return;
  ApplyCurrentParagraphStyle();
  SelectFontForCharacter(*this, 0x0001);
  // Taken after the style and the font choice because BeginRun starts every run from this copy.
  m_runBaseFormat.Assign(m_charFormat);
  ApplyListLevelOnce();
  FlushParagraphFormat();
  m_paragraphState |= pstate::kFormatFlushed;
}

}  // namespace kw
