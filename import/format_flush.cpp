// The working formats turned into host records: the 94-byte paragraph format when a
// paragraph's properties are complete, the run record and 130-byte character format when
// a run closes, and the paragraph records themselves.
#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/frame_properties.h"
#include "import/import.h"
#include "parts/theme_colors.h"

namespace kw {

namespace {

constexpr uint32_t kNoTabStop = 32767;

// Clamping happens in 64 bits before the narrowing cast, so a large value ends at a bound instead
// of wrapping. The caller's bounds must themselves fit 16 bits.
int16_t ClampI16(int64_t v, int64_t lo, int64_t hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }
uint16_t ClampU15(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 32767)); }

// Covers bytes 62 to 93 only; FlushParagraphFormat rebuilds the bytes before them. The colour at
// 86 matters most here: the flush writes it only when a border side is drawn, so without this
// reset a paragraph without borders would keep the colour of an earlier one.
void ResetParagraphExtension(uint8_t* f) {
  std::fill(f + 62, f + 94, uint8_t{0});
  StoreLE16(f + 62, 1);
  StoreLE32(f + 86, 0x40000000u);
  StoreLE32(f + 90, 0x50000000u);
}

}  // namespace

// Fills both tables with multiples of the distance, so the flush can copy a whole table when a
// paragraph needs nothing but default stops. A distance of 4000 gives 4000 to 32000 in eight slots
// and leaves the rest empty; 0 leaves them all empty. The distance is kept as well, for filling up
// behind explicit stops.
void CImport::SetDefaultTabStop(uint32_t distance) {
  m_defaultTabDistance = distance;
  for (size_t i = 0; i < kHostTabStopCount; ++i) {
    const uint64_t pos = uint64_t{distance} * (i + 1);
    const bool usable = distance != 0 && pos >= 1 && pos <= 32766;
    // 1134 twips (2 cm) gives exactly its multiples 1134 .. 15876, which the rule below
    // produces as well.
    m_leftTabs[i] = usable ? HostTabStop{1, static_cast<uint16_t>(pos)} : kEmptyTabStop;
    m_rightTabs[i] = usable ? HostTabStop{2, static_cast<uint16_t>(pos)} : kEmptyTabStop;
  }
}

// Style 0 means that none was given.
uint32_t CImport::CurrentParagraphStyle() const {
  return m_paraFormat.style != 0 ? m_paraFormat.style : m_styles.defaultParagraphStyle;
}

void CImport::ResetParagraphExtension() { kw::ResetParagraphExtension(m_hostParaFormat.data()); }

// Builds bytes 0 to 61 anew from m_paraFormat and sets the two colours in the extension behind
// them. It adds nothing to the story: EmitParagraph passes the finished bytes on, so this has to
// run before it.
void CImport::FlushParagraphFormat() {
  const ParagraphFormat& pf = m_paraFormat;
  uint8_t* f = m_hostParaFormat.data();
  std::fill(f, f + 62, uint8_t{0});
  StoreLE16(f + 12, 100);
  uint16_t borderWord = 0x0220;
  uint16_t borderWidth = 15;
  uint16_t borderDistance = 0;
  StoreLE32(f + 90, ResolveShadingColor(pf.shading, 0x50000000u));

  const bool bidi = (pf.flags & pflag::kBidi) != 0;
  const bool styleMode = (m_modeFlags & mode::kStyleMode) != 0;
  uint16_t flags = 0;
  // The top two bits hold the alignment: 0 left, 0x4000 right, 0x8000 centred, 0xC000 justified. A
  // bidi paragraph swaps the sides, so kJcRight gives 0 and the default case gives 0x4000.
  switch (pf.alignment) {
    case vals::kJcBoth:
    case vals::kJcDistribute:
    case vals::kJcThaiDistribute:
      flags = 0xC000;
      break;
    case vals::kJcCenter:
      flags = 0x8000;
      break;
    case vals::kJcEnd:
    case vals::kJcRight:
      flags = bidi ? 0 : 0x4000;
      break;
    case vals::kJcHighKashida:
    case vals::kJcLowKashida:
    case vals::kJcMediumKashida:
      flags = 0xC000 | 0x0200;
      break;
    default:
      flags = bidi ? 0x4000 : 0;
      break;
  }
  if (m_modeFlags & mode::kFramedPageNumber) {
    // A page number alone in a framed header or footer paragraph: the frame's alignment
    // replaces the paragraph's (and its kashida bit); "left" changes nothing.
    const int32_t h = pf.frame.horizontalAlignment;
    if (h == xalign::kCenter) flags = static_cast<uint16_t>((flags & ~0xC200u) | 0x8000u);
    else if (h == xalign::kInside) flags = static_cast<uint16_t>(flags & ~0xC200u);
    else if (h == xalign::kOutside || h == xalign::kRight) flags = static_cast<uint16_t>((flags & ~0xC200u) | 0x4000u);
  }
  if (pf.flags & pflag::kKeepLines) flags |= 0x1;
  if (pf.flags & pflag::kKeepNext) flags |= 0x8;
  if (pf.flags & pflag::kPageBreakBefore) flags |= 0x10;
  if (pf.flags & pflag::kWidowControl) flags |= 0x20;
  if (bidi) flags |= 0x100;

  // Indents: computed wide and clamped to the host's 16-bit range rather than wrapped.
  const int64_t left = std::clamp<int64_t>(std::max<int64_t>(pf.leftIndent, 0), 0, 32767);
  const int64_t right = std::clamp<int64_t>(std::max<int64_t>(pf.rightIndent, 0), 0, 32767);
  // A first-line indent other than 0 wins over a hanging one, which counts as negative.
  int64_t first = pf.firstLine != 0 ? int64_t{pf.firstLine} : -int64_t{pf.hanging};
  // The first line may not start left of position 0: with a left indent of 200 and a hanging
  // indent of 360, first becomes -200.
  if (first < 0 && left + first < 0) first = -left;
  first = std::clamp<int64_t>(first, -32767, 32767);
  StoreLE16(f + 2, static_cast<uint16_t>(left));
  StoreLE16(f + 4, static_cast<uint16_t>(right));
  StoreLE16(f + 6, static_cast<uint16_t>(ClampI16(first, -32767, 32767)));

  // Automatic spacing replaces the given distance with 0, unless the mode flag turns that off.
  const bool htmlSpacing = (m_modeFlags & mode::kNoHtmlAutoSpacing) == 0;
  uint16_t before = ClampU15(pf.spaceBefore);
  uint16_t after = ClampU15(pf.spaceAfter);
  if ((pf.flags & pflag::kBeforeAutospacing) && htmlSpacing) before = 0;
  if ((pf.flags & pflag::kAfterAutospacing) && htmlSpacing) after = 0;
  StoreLE16(f + 8, before);
  StoreLE16(f + 10, after);

  // Without bit 15 the value is a percentage, with it a distance in twips; ClampU15 keeps that bit
  // free for the mark. Flag 0x2 tells an exact distance from a minimum. A negative line is exact
  // whatever the rule says, and "at least" with 0 falls back to 100 percent.
  uint16_t lineSpacing = 100;
  flags &= static_cast<uint16_t>(~0x2u);
  const int64_t line = pf.line;
  if (line < 0) {
    lineSpacing = static_cast<uint16_t>(ClampU15(-line) | 0x8000);
    flags |= 0x2;
  } else if (pf.lineRule == vals::kLineAtLeast) {
    lineSpacing = line > 0 ? static_cast<uint16_t>(ClampU15(line) | 0x8000) : 100;
  } else if (pf.lineRule == vals::kLineExact) {
    lineSpacing = static_cast<uint16_t>(ClampU15(line) | 0x8000);
    flags |= 0x2;
  } else {
    // Converts 240ths of a line to percent with rounding: 240 gives 2412 / 24 = 100, and 360 gives
    // 3612 / 24 = 150.
    lineSpacing = ClampU15((line * 10 + 12) / 24);
  }
  StoreLE16(f + 12, lineSpacing);
  StoreLE16(f + 0, flags);

  // Borders: one line style for the whole paragraph, taken from the first side drawn.
  struct Side {
    size_t slot;
    uint16_t bit;
  };
  // The order decides which side lends its look: top, bottom, left, right. Each drawn side sets
  // its bit, but style, width, distance and colour come from the first one alone.
  constexpr Side kSides[4] = {{BorderSet::kTop, 0x4}, {BorderSet::kBottom, 0x8}, {BorderSet::kLeft, 0x1},
                              {BorderSet::kRight, 0x2}};
  bool decided = false;
  for (const Side& side : kSides) {
    const BorderLine& line = pf.borders.lines[side.slot];
    if (line.style == vals::kBorderNil || line.style == vals::kBorderNone) continue;
    borderWord |= side.bit;
    if (decided) continue;
    decided = true;
    borderDistance = ClampU15(line.space);
    const uint64_t sz = line.width;
    // Eighths of a point become twips, rounded: 4 gives 84 / 8 = 10. A thick line counts 40 per
    // unit instead, and no line gets thinner than 5.
    uint64_t width = line.style == vals::kBorderThick ? sz * 40 : (sz * 20 + 4) / 8;
    width = std::max<uint64_t>(width, 5);
    borderWidth = ClampU15(static_cast<int64_t>(std::min<uint64_t>(width, 32767)));
    if (line.style == vals::kBorderDouble || line.style == vals::kBorderTriple) {
      borderWord = static_cast<uint16_t>((borderWord & ~0x20u) | 0x40u);
    }
    // A colour with anything in its top byte, such as kNoColour, is not an RGB value and becomes
    // the automatic colour.
    StoreLE32(f + 86, (line.colour & 0xFF000000u) ? 0x40000000u : line.colour);
  }
  // Only "none" sets this bit; a "nil" line between paragraphs leaves it clear.
  if (pf.borders.lines[BorderSet::kBetween].style == vals::kBorderNone) borderWord |= 0x80;
  StoreLE16(f + 14, borderWord);
  StoreLE16(f + 16, borderWidth);
  StoreLE16(f + 18, borderDistance);

  // Tab stops.
  std::array<HostTabStop, kHostTabStopCount> slots{};
  slots.fill(kEmptyTabStop);
  size_t count = 0;
  bool rightEdgeStop = false;
  size_t rightEdgeSlot = 0;
  const bool inCell = (pf.paragraphFlags & pflag::kInTableCell) != 0 || InTableCell();
  const int64_t avail = m_availableWidth;
  int64_t rightEdge = 0;
  const ImportSection* section = m_currentSection < m_sections.size() ? &m_sections[m_currentSection] : nullptr;
  // Stays 0 in a main-story section that has several columns, and when there is no current
  // section. The test for a right-edge stop below then fails, as it needs a value above 0.
  if (!IsMainStory() || (section && section->columnCount == 1)) rightEdge = avail - right;
  bool moved = false;
  for (const TabStop& stop : pf.tabStops) {
    if (count == kHostTabStopCount) break;
    // AddTabStop keeps the list sorted, so nothing usable can follow a stop beyond the range.
    if (stop.position < 1 || stop.position > 32766) break;
    if ((m_modeFlags & mode::kListNumberWritten) && left > 0 && stop.position < left) continue;
    int64_t pos = stop.position;
    // In a header or footer, the first stop at or past the right margin moves to just inside it:
    // with 9000 available and no right indent, a stop at 9200 goes to 8999. Later stops stay where
    // they are, which keeps the order.
    if (!moved && m_destination == dest::kHeaderFooter && avail > 0 && pos >= avail - right && pos > left) {
      // A stop already standing at (or past) the new place keeps this one where it is:
      // moving it there would make two stops of one, and the next cycle would move the next.
      if (count == 0 || slots[count - 1].position < avail - right - 1) pos = avail - right - 1;
      moved = true;
    }
    // Host kinds are 1 left, 2 right, 3 centre, 4 decimal and 5 for a right stop on the right
    // edge. Bidi swaps left and right. Kinds that are not listed take no slot.
    uint8_t kind;
    bool isRight = false;
    switch (stop.kind) {
      case vals::kTabCenter: kind = 3; break;
      case vals::kTabDecimal: kind = 4; break;
      case vals::kTabLeft:
      case vals::kTabStart:
      case vals::kTabNum:
        kind = 1;
        isRight = bidi;
        break;
      case vals::kTabEnd:
      case vals::kTabRight:
        kind = 1;
        isRight = !bidi;
        break;
      default:
        continue;
    }
    if (isRight) {
      kind = 2;
      // Four twips of tolerance either way let a stop that was moved to one twip inside the margin
      // still count as standing on it. At most one stop becomes kind 5.
      if (!rightEdgeStop && !inCell && !styleMode && rightEdge > 0 && pos >= rightEdge - 4 && pos <= rightEdge + 4) {
        kind = 5;
        rightEdgeStop = true;
        rightEdgeSlot = count;
      }
    }
    slots[count++] = HostTabStop{kind, static_cast<uint16_t>(std::clamp<int64_t>(pos, 0, 32767))};
  }

  const uint8_t defaultKind = bidi ? 2 : 1;
  const uint32_t d = m_defaultTabDistance;
  if (styleMode) {
    // Explicit stops only, then empty ones.
  } else {
    // A lone decimal stop in a table cell stays alone: neither the indent's stop nor default stops
    // are added to it.
    const bool onlyDecimal = inCell && count == 1 && slots[0].kind == 4;
    if (left > 0 && m_hangingIndentTab && !onlyDecimal) {
      size_t at = 0;
      while (at < count && slots[at].position < left) ++at;
      // In position order; with every slot taken the last one falls off, which is the new
      // stop itself when all fourteen lie left of the indent.
      if (at < kHostTabStopCount && (at >= count || slots[at].position != left)) {
        if (count == kHostTabStopCount) --count;
        for (size_t k = count; k > at; --k) slots[k] = slots[k - 1];
        slots[at] = HostTabStop{defaultKind, static_cast<uint16_t>(left)};
        ++count;
      }
    }
    auto fillFrom = [&](int64_t start) {
      // With a default distance of 0 there are no default stops.
      if (d == 0) return;
      for (int64_t pos = start; pos < 32767 && count < kHostTabStopCount; pos += d)
        slots[count++] = HostTabStop{defaultKind, static_cast<uint16_t>(pos)};
    };
    // Reached only when the indent got no stop of its own above, since that stop would make count
    // 1.
    if (count == 0 && first < 0 && left + first >= 0 && pf.hanging >= 29 &&
        (m_modeFlags & mode::kListNumberWritten) == 0) {
      if (d != 0) {
        // The first default stop at least 29 twips after the start of the hanging line. With a
        // distance of 720, a line starting at 360 gives 720, while one starting at 700 gives 728 /
        // 720 + 1 = 2, so 1440.
        const int64_t start = ((left + first + 28) / d + 1) * int64_t{d};
        if (start == d) {
          slots = bidi ? m_rightTabs : m_leftTabs;
          count = kHostTabStopCount;
        } else {
          fillFrom(start);
        }
      }
    } else if (rightEdgeStop) {
      // The indent's stop may have moved the right-edge stop along, or off the full slots;
      // then no slot is left to mark.
      bool kept = false;
      for (size_t k = 0; k < count; ++k)
        if (slots[k].kind == 5) rightEdgeSlot = k, kept = true;
      if (kept) {
        // The right-edge stop is written with position 0 and ends the list, so the slots are no
        // longer in position order from here on.
        slots[rightEdgeSlot].position = 0;
        count = rightEdgeSlot + 1;
      }
    } else if (count > 0) {
      const bool cellDecimal = inCell && slots[0].kind == 4;
      // Default stops go on after the last explicit one, again leaving out a multiple closer than
      // 29 twips: after 1000 the next is 1440, after 1420 it is 2160.
      if (!cellDecimal && d != 0) fillFrom((int64_t{slots[count - 1].position} + 28) / d * d + d);
    } else {
      slots = bidi ? m_rightTabs : m_leftTabs;
      count = kHostTabStopCount;
    }
  }
  for (size_t k = count; k < kHostTabStopCount; ++k) slots[k] = kEmptyTabStop;
  // Fourteen slots of three bytes fill bytes 20 to 61, right up to the extension at 62.
  for (size_t k = 0; k < kHostTabStopCount; ++k) {
    f[20 + 3 * k] = slots[k].kind;
    StoreLE16(f + 21 + 3 * k, slots[k].position);
  }
}

// Closes the text added since b.runStart as one run. Mode 1 may also close an empty run, and mode
// 2 records the placeholder's width. In style mode the format is interned, but neither a run nor
// revision marks are added.
void CImport::FlushCharacterFormat(uint32_t flushMode) {
  ParagraphBuilder& b = *m_currentBuilder;
  if (b.TextLength() == b.runStart) {
    if (flushMode != 1) return;
    // An empty run is closed to carry the current host field's mark, or to give an empty
    // story its run.
    const bool fieldOpen = m_fields.currentId != 0;
    if (!fieldOpen && !(b.TextLength() == 0 && b.Runs().empty())) return;
  }
  if (m_modeFlags & mode::kStoryClosed) return;
  // The old start is saved because the builder's own moves on at once, while the revision marks
  // below still need it.
  const uint32_t runStart = b.runStart;
  b.runStart = b.TextLength();

  CharacterFormatTable::Record rec{};
  RunRecord run{};
  ComposeRunFormat(rec, run);
  const bool styleMode = (m_modeFlags & mode::kStyleMode) != 0;
  if (flushMode == 2) run.placeholderWidth = static_cast<uint16_t>(std::min<uint32_t>(m_fields.placeholderWidth, 0xFFFF));
  const uint32_t index = b.InternCharacterFormat(rec, styleMode);
  // The run record holds the index in 16 bits; a larger one must fail here, or the run would point
  // to another format.
  if (index > 0xFFFF) ThrowError(err::kInconsistentData);
  run.formatIndex = static_cast<uint16_t>(index);
  // Text that is not proofed: every run with w:noProof, and every run of a form field.
  const bool noProof = m_charFormat.Has(cflag::kNoProof);
  if (noProof) run.dataByte |= 1;
  const ImportFieldState& field = m_fields;
  if (field.currentId != 0) {
    run.fieldId = field.currentId;
    run.fieldKind = field.currentKind;
    run.fieldFlags = field.currentFlags;
    // Replaces the byte set above, so the no-proof bit has to be put in again.
    run.dataByte = static_cast<uint8_t>(field.dataByte | (noProof || (field.flagWord & fresult::kFormField) ? 1 : 0));
    run.dataWord = field.dataWord;
    run.dataByte2 = field.dataByte2;
  }
  if (styleMode) return;
  b.AddRun(run);
  // The run takes the marks of the changes it stands in.
  for (const RevisionMark* slot : {&m_revisions.insertion, &m_revisions.deletion}) {
    if (!slot->Active()) continue;
    RevisionMark mark = *slot;
    mark.first = runStart;
    mark.last = b.TextLength();
    b.AddRevisionMark(mark);
  }
}

// Starts from the current font's host record and overlays the character properties on it. Nothing
// is stored in the import, so the caller interns the record and completes the run.
void CImport::ComposeRunFormat(CharacterFormatTable::Record& rec, RunRecord& run) const {
  const CharacterFormat& cf = m_charFormat;
  const ImportFontEntry& font = CurrentFontEntry(*this);
  rec = font.HostRecord();
  const uint8_t lastCharset = m_fonts.output.charset;
  // A charset of 0 in the record gives way to that of the last output font: 0 with 204 becomes
  // 204. A record with 77, or a last font with 254, ends at 0.
  uint8_t charset = rec[13];
  if (charset == 0 && lastCharset < 254) charset = lastCharset;
  if (charset == 77 || lastCharset == 254) charset = 0;
  rec[13] = charset;

  // Right-to-left or complex-script text has its own bold, italic and size; the ordinary ones are
  // then ignored.
  const bool complex = cf.Has(cflag::kRtl) || cf.Has(cflag::kCs);
  const bool bold = cf.Has(complex ? cflag::kBoldCs : cflag::kBold);
  const bool italic = cf.Has(complex ? cflag::kItalicCs : cflag::kItalic);
  const int64_t size = complex ? cf.complexSize : cf.size;
  StoreLE16(rec.data() + 8, bold ? 700 : 400);
  rec[10] = italic ? 1 : 0;
  // The height is minus the size in twips; very large sizes are clamped, not wrapped.
  StoreLE16(rec.data() + 0, static_cast<uint16_t>(ClampI16(-(size * 10), -32768, 0)));
  uint8_t underline = 0;
  if (cf.underline == vals::kUnderlineDouble) underline = 2;
  else if (cf.underline == vals::kUnderlineSingle || cf.underline == vals::kUnderlineThick) underline = 1;
  else if (cf.underline == vals::kUnderlineWords) underline = 5;
  rec[11] = underline;
  rec[12] = (cf.Has(cflag::kStrike) || cf.Has(cflag::kDoubleStrike)) ? 1 : 0;

  const bool styleMode = (m_modeFlags & mode::kStyleMode) != 0;
  run = RunRecord{};
  const uint32_t lang = m_fonts.output.language;
  if (lang != 0 && lang != 1024 && lang < 65535) run.language = static_cast<uint16_t>(lang);

  if (cf.position != 0 || cf.verticalAlignment != 0) {
    // Half points become twips, and super- or subscript shifts by a quarter of the font height:
    // size 24 with position 6 gives 60 + 60 = 120 as superscript.
    int64_t v = int64_t{cf.position} * 10;
    const int64_t quarter = (size * 10) / 4;
    if (cf.verticalAlignment == vals::kVertSuperscript) v += quarter;
    else if (cf.verticalAlignment == vals::kVertSubscript) v -= quarter;
    run.vertical = ClampI16(v, -960, 960);
  }

  uint32_t colour = cf.colour;
  if (colour == kNoColour) colour = ResolveThemeColor(*this, cf.colourTheme);
  if (colour == kNoColour) colour = 0x40000000u;
  uint32_t background = cf.highlight;
  if (background == kNoColour) background = ResolveShadingColor(cf.shading, 0x50000000u);
  // Automatic text on a dark background turns white, as it would be hard to read otherwise. An
  // explicit colour is left alone.
  if (!styleMode && colour == 0x40000000u && (background & 0xFF000000u) == 0) {
    const uint64_t r = background & 0xFF, g = (background >> 8) & 0xFF, bl = (background >> 16) & 0xFF;
    // The weights add up to 0x01010101, so the shift yields a brightness from 0 to 255. Pure blue
    // gives 29 and gets white text; pure red gives 76 and does not.
    const uint64_t luma = (5036060ull * r + 9886846ull * g + 1920103ull * bl) >> 24;
    if (luma <= 60) colour = 0x00FFFFFFu;
  }
  run.colour = colour;
  run.background = background;
  // The run's style: its character style, else the paragraph's style.
  if ((m_modeFlags & mode::kStylesUnresolved) == 0) {
    const bool ownStyle = cf.style != 0 && cf.style != m_styles.defaultCharacterStyle;
    run.styleIndex = m_styles.HostIndex(ownStyle ? cf.style : CurrentParagraphStyle());
  }
}

// Passes m_hostParaFormat on as it stands, so the format must be flushed and its extension not yet
// reset.
void CImport::EmitParagraph() {
  ParagraphRecord record{};
  if ((m_modeFlags & mode::kStylesUnresolved) == 0) record.styleIndex = m_styles.HostIndex(CurrentParagraphStyle());
  m_currentBuilder->AddParagraph(record, m_hostParaFormat);
}

void CImport::EndParagraph(bool final) {
  if (final) {
    // The last run is closed before the end unit is appended, so that unit stays out of it. Mode 1
    // also gives an empty story its run.
    FlushCharacterFormat(1);
    m_currentBuilder->AppendUnit(kStoryEnd);
    EmitParagraph();
    // From now on FlushCharacterFormat adds no more runs to this story.
    m_modeFlags |= mode::kStoryClosed;
  } else {
    AppendCharacter(kParagraphEnd, true);
    EmitParagraph();
  }
  // These states last for one paragraph. FlushParagraphFormat reads two of them, and the extension
  // still holds this paragraph's colours, so both are cleared only after the paragraph is emitted.
  m_modeFlags &= ~(mode::kListNumberWritten | mode::kParagraphState6 | mode::kFramedPageNumber);
  m_paragraphState &= ~pstate::kMarkRevisionsMoved;
  ResetParagraphExtension();
}

}  // namespace kw
