// Paragraph and run property writers of the export.
#include "export/property_writers.h"

#include <algorithm>
#include <cstdlib>

#include "export/wml_out.h"
#include "parts/font_registry.h"
#include "util/language_tags.h"

namespace kw {
namespace {

using wml::Add;
using wml::AddVal;
using wml::AddValInt;
using wml::Set;
using wml::SetInt;

// Bits of the low byte of borderWord: four sides, the double line, and the request for no line
// between paragraphs.
constexpr uint16_t kSideLeft = 0x1, kSideRight = 0x2, kSideTop = 0x4, kSideBottom = 0x8;
constexpr uint16_t kSides = 0xF, kDoubleLine = 0x40, kNoBetween = 0x80;

// An on/off property: written when the value differs from the style's (or, without a
// style, when it is on); "off" when the style has it and the paragraph lacks it.
void WriteToggle(CWmlDomNode* parent, El element, bool value, const bool* styleValue) {
  if (styleValue ? value == *styleValue : !value) return;
  CWmlDomNode* node = Add(parent, element);
  if (!value) Set(node, At::val, u"off");
}

// An element that is on by its presence, with w:val "off" when off.
void AddOnOff(CWmlDomNode* parent, El element, bool on) {
  CWmlDomNode* node = Add(parent, element);
  if (!on) Set(node, At::val, u"off");
}

bool Flag(const ExportParagraphFormat& f, uint16_t bit) { return (f.format.flags & bit) != 0; }
bool IsRtl(const ExportParagraphFormat& f) { return Flag(f, 0x100); }

// An absent side is still written, as "none", so that a side the style has does not show through.
void WriteBorderSide(CWmlDomNode* pBdr, El side, bool present, const ExportParagraphFormat& p) {
  CWmlDomNode* node = Add(pBdr, side);
  if (!present) {
    Set(node, At::val, u"none");
    return;
  }
  Set(node, At::val, (p.format.borderWord & kDoubleLine) ? u"double" : u"single");
  if (uint32_t sz = TwipsToEighthPoints(p.format.borderWidth)) SetInt(node, At::sz, sz);
  // Twips to whole points, rounded to nearest and held to 31, the most w:space takes: 50 twips
  // give 60 / 20 = 3, 640 give 32 and so 31.
  SetInt(node, At::space, std::min<uint32_t>((uint32_t{p.format.borderDistance} + 10) / 20, 31));
  Set(node, At::color, ColorValue(p.borderColour));
}

// Borders are compared as a whole: one difference from the style writes all four sides again, no
// difference writes no w:pBdr.
void WriteBorders(CWmlDomNode* pPr, const ExportParagraphFormat& p, const ExportParagraphFormat* s) {
  const uint16_t word = p.format.borderWord & 0xFF;
  const uint16_t sides = word & kSides;
  if (s) {
    const uint16_t styleWord = s->format.borderWord & 0xFF;
    // With no side on either part, differing widths, distances or colours have nothing to show and
    // are ignored.
    if (sides == 0 && (styleWord & kSides) == 0) return;
    // Bit 0x10 is masked out on both parts, so a difference in it alone does not cause borders to
    // be written.
    if (s->borderColour == p.borderColour && s->format.borderWidth == p.format.borderWidth &&
        s->format.borderDistance == p.format.borderDistance && (styleWord & ~0x10) == (word & ~0x10))
      return;
  } else if (sides == 0) {
    return;
  }
  CWmlDomNode* pBdr = Add(pPr, El::pBdr);
  WriteBorderSide(pBdr, El::top, sides & kSideTop, p);
  WriteBorderSide(pBdr, El::left, sides & kSideLeft, p);
  WriteBorderSide(pBdr, El::bottom, sides & kSideBottom, p);
  WriteBorderSide(pBdr, El::right, sides & kSideRight, p);
  // A top or bottom line also brings a line between paragraphs, unless all four sides are set
  // together with kNoBetween. For example, 0x8F gives no between line, but 0x84, top only, still
  // does.
  if (sides != 0 && (sides & (kSideTop | kSideBottom)) && !(sides == kSides && (word & kNoBetween))) {
    WriteBorderSide(pBdr, El::between, true, p);
  } else if (s && (s->format.borderWord & kSides) && !(word & kNoBetween)) {
    // Reached with left and right sides only, or none: "nil" takes away a between line that could
    // come from the style's borders.
    Set(Add(pBdr, El::between), At::val, u"nil");
  }
}

// One stop after the direction swap. Kind 5 is the stop at the right margin; its stored position
// is not what gets written, WriteTabs uses the context's rightTabPosition.
struct Tab {
  uint8_t kind;
  uint16_t position;
};

// The tab stops up to the end of the list, kinds 1 and 2 swapped in a right-to-left format.
std::vector<Tab> TabStops(const ExportParagraphFormat& f) {
  std::vector<Tab> out;
  const bool rtl = IsRtl(f);
  for (const HostTabStop& t : f.format.tabs) {
    // Position 32767 ends the list except on a kind 5 stop. Each stop before the end is pushed
    // once, so an index in the result is also the index in the host's list, which
    // StopsBeforeDefaults relies on.
    if (t.position == 32767 && t.kind != 5) break;
    uint8_t kind = t.kind;
    if (rtl && kind == 1) kind = 2;
    else if (rtl && kind == 2) kind = 1;
    out.push_back({kind, t.position});
    // Nothing follows a kind 5 stop, so it can only be the last one of the result.
    if (kind == 5) break;
  }
  return out;
}

std::u16string_view TabValue(uint8_t kind) {
  switch (kind) {
    case 2: case 5: return u"right";
    case 3: return u"center";
    case 4: return u"decimal";
    default: return u"left";
  }
}

// How many of the paragraph's stops (TabStops) are written: the stops at the end of its list
// that are default stops of its direction are left to the settings' default tab stop.
size_t StopsBeforeDefaults(const PropertyContext& ctx, const ExportParagraphFormat& f, size_t count) {
  const bool rtl = IsRtl(f);
  const auto* defaults = rtl ? ctx.defaultTabsRtl : ctx.defaultTabs;
  if (!defaults) return count;
  // The host's own list is searched here, not the swapped copy, so a right-to-left default is
  // still kind 2.
  const uint8_t kind = rtl ? 2 : 1;
  // A kind 5 stop is never a default and so ends the backward count. With defaults at 720 and
  // 1440, stops at 500, 720 and 1440 of the default kind leave a count of 1.
  auto isDefault = [&](const HostTabStop& t) {
    return t.kind == kind && t.position != 32767 &&
           std::any_of(defaults->begin(), defaults->end(),
                       [&](const HostTabStop& d) { return d.kind == kind && d.position == t.position; });
  };
  while (count > 0 && isDefault(f.format.tabs[count - 1])) --count;
  return count;
}

void WriteTabs(PropertyContext& ctx, CWmlDomNode* pPr, const ExportParagraphFormat& p,
               const ExportParagraphFormat* s) {
  const std::vector<Tab> mine = TabStops(p);
  const size_t written = StopsBeforeDefaults(ctx, p, mine.size());
  const std::vector<Tab> theirs = s ? TabStops(*s) : std::vector<Tab>{};
  auto has = [](const std::vector<Tab>& list, const Tab& t) {
    return std::any_of(list.begin(), list.end(),
                       [&](const Tab& o) { return o.kind == t.kind && o.position == t.position; });
  };
  // Made by the first stop added, so a paragraph that agrees with its style gets no empty w:tabs.
  CWmlDomNode* tabs = nullptr;
  auto add = [&](std::u16string_view val, int32_t pos) {
    if (!tabs) tabs = Add(pPr, El::tabs);
    CWmlDomNode* tab = Add(tabs, El::tab);
    Set(tab, At::val, val);
    SetInt(tab, At::pos, pos);
  };
  for (size_t i = 0; i < written; ++i) {
    const Tab& t = mine[i];
    if (has(theirs, t)) continue;
    if (t.kind == 5) {
      // A right-margin stop is written only against a style; without one it is left out. A
      // negative right position is raised to 0.
      if (s) add(TabValue(5), std::max(ctx.rightTabPosition, 0));
      break;
    }
    add(TabValue(t.kind), t.position);
  }
  // The check runs against the whole of the paragraph's list, not just the written part: a
  // trailing default stop that the style also has must not be cleared.
  for (const Tab& t : theirs) {
    if (!has(mine, t)) add(u"clear", t.kind == 5 ? std::max(ctx.rightTabPosition, 0) : t.position);
  }
}

void WriteSpacing(CWmlDomNode* pPr, const ExportParagraphFormat& p, const ExportParagraphFormat* s) {
  const auto& f = p.format;
  // Bit 0x2 chooses between exact and at-least spacing, so equal numbers with a different bit
  // still count as a change.
  const bool lineEqual = s && s->format.lineSpacing == f.lineSpacing &&
                         ((s->format.flags ^ f.flags) & 0x2) == 0;
  if (s && s->format.spaceBefore == f.spaceBefore && s->format.spaceAfter == f.spaceAfter && lineEqual) return;
  CWmlDomNode* node = Add(pPr, El::spacing);
  if (!s || s->format.spaceBefore != f.spaceBefore) SetInt(node, At::before, f.spaceBefore);
  if (!s || s->format.spaceAfter != f.spaceAfter) SetInt(node, At::after, f.spaceAfter);
  if (!lineEqual) {
    // The high bit marks an absolute height in the low 15 bits: 0x80F0 is 240 twips. Without it
    // the value is a percentage, and 150 becomes 150 * 240 / 100 = 360, in 240ths of a line.
    if (f.lineSpacing & 0x8000) {
      SetInt(node, At::line, f.lineSpacing & 0x7FFF);
      Set(node, At::lineRule, (f.flags & 0x2) ? u"exact" : u"atLeast");
    } else {
      SetInt(node, At::line, int32_t{f.lineSpacing} * 240 / 100);
      Set(node, At::lineRule, u"auto");
    }
  }
}

void WriteIndent(CWmlDomNode* pPr, const ExportParagraphFormat& p, const ExportParagraphFormat* s) {
  const auto& f = p.format;
  if (s && s->format.leftIndent == f.leftIndent && s->format.rightIndent == f.rightIndent &&
      s->format.firstLineIndent == f.firstLineIndent)
    return;
  CWmlDomNode* node = Add(pPr, El::ind);
  if (!s || s->format.leftIndent != f.leftIndent) SetInt(node, At::left, f.leftIndent);
  if (!s || s->format.rightIndent != f.rightIndent) SetInt(node, At::right, f.rightIndent);
  if (!s || s->format.firstLineIndent != f.firstLineIndent) {
    // w:hanging takes a positive amount, so a first line indent of -360 is written as hanging 360.
    if (f.firstLineIndent < 0) {
      SetInt(node, At::hanging, -int32_t{f.firstLineIndent});
    } else {
      SetInt(node, At::firstLine, f.firstLineIndent);
    }
  }
}

void WriteJustification(CWmlDomNode* pPr, const ExportParagraphFormat& p, const ExportParagraphFormat* s) {
  // Direction belongs to the mask because it changes the value written: equal alignment bits in
  // the other direction need their own w:jc.
  constexpr uint16_t kMask = 0xC000 | 0x0100 | 0x0200;
  if (s && (s->format.flags & kMask) == (p.format.flags & kMask)) return;
  uint16_t align = p.format.flags & 0xC000;
  // Left (0) and right (0x4000) differ in one bit, so the XOR swaps them for a right-to-left
  // paragraph; centred and justified text is left alone.
  if (IsRtl(p) && (align == 0 || align == 0x4000)) align ^= 0x4000;
  std::u16string_view value = u"left";
  switch (align) {
    case 0x4000: value = u"right"; break;
    case 0x8000: value = u"center"; break;
    case 0xC000: value = Flag(p, 0x200) ? u"mediumKashida" : u"both"; break;
    default: break;
  }
  AddVal(pPr, El::jc, value);
}

// The values a run is compared with: the paragraph style's, overridden by the run's
// character style where its mask says so.
struct CompareBase {
  // While false there is nothing to inherit from, and every property the mask allows counts as
  // different.
  bool active = false;
  HostFontSpec font;
  ExportRunValues run;
  uint32_t fontIndex = 0;
  bool rtl = false;
};

// A run's direction comes from its font's charset alone; these two values make it right-to-left.
bool IsRtlCharset(uint8_t charset) { return charset == 177 || charset == 178; }

// Lays the character style's masked values over the paragraph style's. A first argument that is
// not a paragraph style is ignored; with only a character style, fields outside its mask keep
// their defaults. With neither, the base stays inactive.
CompareBase MakeCompareBase(const ExportStyleView* paragraphStyle, const ExportStyleView* characterStyle) {
  CompareBase base;
  if (paragraphStyle && paragraphStyle->type == 1) {
    base.active = true;
    base.font = paragraphStyle->font;
    base.run = paragraphStyle->run;
    base.fontIndex = paragraphStyle->fontIndex;
  }
  if (characterStyle) {
    base.active = true;
    const uint32_t m = characterStyle->mask;
    const HostFontSpec& cf = characterStyle->font;
    // Both face names, the charset and the registered index move together, so that the index
    // compared later belongs to the font whose charset decides the direction.
    if (m & charmask::kFonts) {
      base.font.font.faceName = cf.font.faceName;
      base.font.ext.faceName = cf.ext.faceName;
      base.font.font.charset = cf.font.charset;
      base.fontIndex = characterStyle->fontIndex;
    }
    if (m & charmask::kSize) base.font.font.height = cf.font.height;
    if (m & charmask::kBold) base.font.font.weight = cf.font.weight;
    if (m & charmask::kItalic) base.font.font.italic = cf.font.italic;
    if (m & charmask::kUnderline) base.font.font.underline = cf.font.underline;
    if (m & charmask::kStrike) base.font.font.strike = cf.font.strike;
    if (m & charmask::kPosition) base.run.baseline = characterStyle->run.baseline;
    if (m & charmask::kColour) base.run.colour = characterStyle->run.colour;
    if (m & charmask::kShading) base.run.shading = characterStyle->run.shading;
  }
  // Must follow the merge, since a character style can replace the charset.
  base.rtl = IsRtlCharset(base.font.font.charset);
  return base;
}

// A negative height is a size in twips, 10 to the half-point: -240 gives 245 / 10 = 24, which is
// 12 points. Heights of 0 or more give 0, which the caller takes as no size to write; any negative
// height gives at least 1.
int32_t HalfPoints(int16_t height) {
  if (height >= 0) return 0;
  return std::max<int32_t>((5 - int32_t{height}) / 10, 1);
}

// Rounds halves away from zero for raised and lowered text alike: 25 gives 3 and -25 gives -3. The
// sign is taken off first because integer division cuts towards zero.
int32_t PositionHalfPoints(int32_t twips) {
  return twips < 0 ? -((-twips + 5) / 10) : (twips + 5) / 10;
}

std::u16string_view UnderlineValue(uint8_t underline) {
  // Bit 0x4 wins over whatever else is set, so 5 is "words" and not a value the switch would miss.
  if (underline & 0x4) return u"words";
  switch (underline) {
    case 1: return u"single";
    case 2: return u"double";
    case 8: return u"wave";
    default: return u"none";
  }
}

}  // namespace

std::u16string ColorValue(uint32_t hostColour, bool withHash) {
  // Exactly these four values are automatic; other values above 0xFFFFFF lose their top byte
  // below.
  if (hostColour == 0x40000000 || hostColour == 0x50000000 || hostColour == 0x80000000 ||
      hostColour == 0xFF000000)
    return u"auto";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  if (withHash) out += u'#';
  // Red is in the lowest byte and is written first: 0x00FF8000 gives "0080FF".
  for (int shift : {0, 8, 16}) {
    const uint32_t byte = (hostColour >> shift) & 0xFF;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

uint32_t TwipsToEighthPoints(int32_t width) {
  if (width <= 0) return 0;
  // The rounding below would turn a width of 1 into 18 / 20 = 0 and lose the line. From 4 up it
  // applies as it stands: 15 twips give 130 / 20 = 6.
  if (width <= 3) return 1;
  return std::min<uint32_t>((static_cast<uint32_t>(width) * 8 + 10) / 20, 255);
}

void WriteShading(CWmlDomNode* parent, uint32_t hostColour) {
  CWmlDomNode* shd = Add(parent, El::shd);
  Set(shd, At::val, u"clear");
  Set(shd, At::color, u"auto");
  Set(shd, At::fill, hostColour < 0x1000000 ? ColorValue(hostColour) : std::u16string(u"auto"));
}

void WriteParagraphMarkSize(CWmlDomNode* pPr, int32_t size) {
  if (!pPr) return;
  CWmlDomNode* rPr = Add(pPr, El::rPr);
  // Widened before abs because the smallest int32_t has no positive counterpart in 32 bits.
  AddValInt(rPr, El::sz, std::abs(static_cast<int64_t>(size)) / 10);
}

// Tries the entry of the last hit, then the list from its newest entry, then asks for the locale
// name. A failed lookup is not kept, so it is repeated on the next call, and `tag` is left
// unchanged.
bool LanguageTagCache::MakeLanguageTag(uint32_t lcid, std::u16string& tag) {
  if (lcid == 0) {
    tag = u"x-none";
    return true;
  }
  // The bounds test covers the empty list, where m_lastHit is already 0.
  if (m_lastHit < m_entries.size() && m_entries[m_lastHit].lcid == lcid) {
    tag = m_entries[m_lastHit].tag;
    return true;
  }
  for (size_t i = m_entries.size(); i-- > 0;) {
    if (m_entries[i].lcid == lcid) {
      m_lastHit = i;
      tag = m_entries[i].tag;
      return true;
    }
  }
  std::u16string made;
  // The range is tested before the cast, which would otherwise cut a larger LCID down to some
  // other language's 16 bits.
  if (lcid > 0xFFFF || !LcidToLocaleName(static_cast<uint16_t>(lcid), made) || made.empty()) return false;
  m_entries.push_back({made, lcid});
  m_lastHit = m_entries.size() - 1;
  tag = std::move(made);
  return true;
}

// The children follow the order the w:pPr schema prescribes, from keepNext to jc; a new property
// has to be put in at its schema position.
int WriteParagraphProperties(PropertyContext& ctx, CWmlDomNode* pPr, const ExportParagraphFormat& p,
                             const ExportStyleView* style) {
  if (!pPr) return 0;
  const ExportParagraphFormat* s = style ? &style->paragraph : nullptr;
  // Puts the style's bit in `out` and returns its address, or null without a style. One variable
  // serves all three toggles because each WriteToggle is done with it before the next call.
  auto styleFlag = [&](uint16_t bit, bool& out) -> const bool* {
    if (!s) return nullptr;
    out = Flag(*s, bit);
    return &out;
  };
  bool sv = false;
  WriteToggle(pPr, El::keepNext, Flag(p, 0x8), styleFlag(0x8, sv));
  WriteToggle(pPr, El::keepLines, Flag(p, 0x1), styleFlag(0x1, sv));
  WriteToggle(pPr, El::pageBreakBefore, Flag(p, 0x10), styleFlag(0x10, sv));
  // Any of the three bits turns widow control on, and they are compared as one on/off value.
  // Unlike the toggles above, "off" is written even without a style.
  const bool widow = (p.format.flags & 0xE0) != 0;
  if (!s || ((s->format.flags & 0xE0) != 0) != widow) AddVal(pPr, El::widowControl, widow ? u"on" : u"off");

  const bool numbered = p.list.listKind > 1;
  // When only the style is numbered, numId 0 takes the inherited numbering away from this
  // paragraph.
  if (numbered || (s && s->list.listKind >= 2)) {
    CWmlDomNode* numPr = Add(pPr, El::numPr);
    AddValInt(numPr, El::ilvl, numbered ? p.listLevel : 0);
    AddValInt(numPr, El::numId, numbered ? p.listInstance : 0);
  }
  WriteBorders(pPr, p, s);
  if (!s || s->shadingColour != p.shadingColour) WriteShading(pPr, p.shadingColour);
  WriteTabs(ctx, pPr, p, s);
  // Left-to-right is the default, so without a style it needs no element; against a right-to-left
  // style it must be written off.
  if (!s || IsRtl(*s) != IsRtl(p)) {
    if (IsRtl(p)) {
      Add(pPr, El::bidi);
    } else if (s) {
      AddVal(pPr, El::bidi, u"off");
    }
  }
  WriteSpacing(pPr, p, s);
  WriteIndent(pPr, p, s);
  WriteJustification(pPr, p, s);
  return 1;
}

// Each property passes two tests: the mask, which only a character style narrows, and the
// comparison with the base. The children follow the w:rPr schema order, which additions must keep.
int WriteCharacterProperties(PropertyContext& ctx, CWmlDomNode* rPr, const HostFontSpec& font,
                             const ExportRunValues& run, const ExportStyleView* styleToWrite,
                             const ExportStyleView* paragraphStyle, const ExportStyleView* characterStyle,
                             const ExportStyleView* basedOn) {
  if (!rPr) return 0;
  uint32_t mask = charmask::kAll;
  if (styleToWrite && styleToWrite->type == 2) mask = styleToWrite->mask;
  // A style inherits from the style it is based on: a paragraph style its character
  // format, a character style what that one's mask gives.
  CompareBase base;
  if (!styleToWrite) {
    base = MakeCompareBase(paragraphStyle, characterStyle);
  } else if (basedOn) {
    base = basedOn->type == 1 ? MakeCompareBase(basedOn, nullptr) : MakeCompareBase(nullptr, basedOn);
  }
  const HostFontEntry& f = font.font;
  const HostFontEntry& b = base.font.font;
  const bool rtl = IsRtlCharset(f.charset);
  auto differs = [&](auto mine, auto theirs) { return !base.active || mine != theirs; };

  if (!styleToWrite && characterStyle && !characterStyle->identifier.empty())
    AddVal(rPr, El::rStyle, characterStyle->identifier);

  if (ctx.fonts && (font.ext.faceName[0] != 0 || f.faceName[0] != 0)) {
    // The font is registered even if no w:rFonts follows, because the comparison is made between
    // registered indexes. Index 0 writes nothing.
    const uint32_t index = ctx.fonts->RegisterFont(font, false);
    if (index != 0 && ((mask & charmask::kFonts) || rtl) && differs(index, base.fontIndex)) {
      if (const ExportFont* entry = ctx.fonts->Entry(index)) {
        CWmlDomNode* fonts = Add(rPr, El::rFonts);
        for (At a : {At::ascii, At::hAnsi, At::eastAsia, At::cs}) Set(fonts, a, entry->face);
      }
    }
  }
  if (mask & charmask::kBold) {
    // Only weight 700 is bold; 600 compares equal to normal.
    const bool bold = f.weight == 700;
    if (differs(bold, b.weight == 700)) {
      AddOnOff(rPr, El::b, bold);
      AddOnOff(rPr, El::bCs, bold);
    } else if (rtl) {
      // Complex script text takes its bold from w:bCs, so a right-to-left run states it even when
      // it equals the base. Italic and size do the same.
      AddOnOff(rPr, El::bCs, bold);
    }
  }
  if (mask & charmask::kItalic) {
    const bool italic = f.italic != 0;
    if (differs(italic, b.italic != 0)) {
      AddOnOff(rPr, El::i, italic);
      AddOnOff(rPr, El::iCs, italic);
    } else if (rtl) {
      AddOnOff(rPr, El::iCs, italic);
    }
  }
  if ((mask & charmask::kStrike) && differs(f.strike != 0, b.strike != 0))
    AddOnOff(rPr, El::strike, f.strike != 0);
  // Depends on neither mask nor base: it is written whenever the run has it.
  if (run.noProof) Add(rPr, El::noProof);
  if ((mask & charmask::kColour) && differs(run.colour, base.run.colour))
    AddVal(rPr, El::color, ColorValue(run.colour));
  if ((mask & charmask::kPosition) && differs(run.baseline, base.run.baseline))
    AddValInt(rPr, El::position, PositionHalfPoints(run.baseline));
  if (mask & charmask::kSize) {
    const int32_t size = HalfPoints(f.height);
    // Compared after conversion, so heights that round to the same half-point are equal: -240 and
    // -244 both give 24.
    const bool write = size != 0 && differs(size, HalfPoints(b.height));
    if (write) AddValInt(rPr, El::sz, size);
    if (size != 0 && (write || rtl)) AddValInt(rPr, El::szCs, size);
  }
  if ((mask & charmask::kUnderline) && differs(f.underline, b.underline)) {
    if (f.underline != 0) {
      AddVal(rPr, El::u, UnderlineValue(f.underline));
    } else if (paragraphStyle) {
      // Removing an underline is written only when a paragraph style was passed; otherwise the
      // difference is dropped.
      AddVal(rPr, El::u, u"none");
    }
  }
  if ((mask & charmask::kShading) && differs(run.shading, base.run.shading)) WriteShading(rPr, run.shading);
  // Without a paragraph style the direction is always stated, on or off. An inactive base counts
  // as left-to-right.
  if (!paragraphStyle || rtl != base.rtl) {
    AddOnOff(rPr, El::rtl, rtl);
  }
  // LCID 0 normally writes no language; a style written without a paragraph style is the exception
  // and gets "x-none".
  const bool styleLanguage = styleToWrite && !paragraphStyle;
  if ((run.lcid != 0 || styleLanguage) && ctx.languages) {
    std::u16string tag;
    if (ctx.languages->MakeLanguageTag(run.lcid, tag)) {
      CWmlDomNode* lang = Add(rPr, El::lang);
      for (At a : {At::val, At::eastAsia, At::bidi}) Set(lang, a, tag);
    }
  }
  return 1;
}

}  // namespace kw
