// The font of each imported character: a run names up to four fonts (ascii, eastAsia,
// hAnsi, cs) and the host one font and character set per run, so the slot is chosen by
// Unicode range, hint and East Asian language, and the character set and code page follow
// from the font, the code pages that hold the character, and right-to-left text.
#include <algorithm>
#include <array>
#include <utility>

#include "import/import.h"
#include "parts/font_list.h"
#include "platform/code_page.h"
#include "util/code_pages.h"

namespace kw {

namespace {

#include "parts/code_page_coverage_table.inc"

static_assert(kLatinToArabic.size() + kThai.size() + kPunctuation.size() == 1968);

constexpr uint32_t kHintEastAsia = 2;

// How a range of characters picks its slot.
enum class Rule : uint8_t {
  kAscii,
  kHAnsi,
  kEastAsia,
  kEastAsiaUnderHint,     // eastAsia under the eastAsia hint, else hAnsi
  kLatin1,                // by the character's class under the eastAsia hint
  kLatinExtended,         // eastAsia under the hint for Chinese or a Chinese eastAsia font
  kChineseUnderHint,      // eastAsia under the hint for Chinese only
};
struct SlotRange {
  char16_t first;
  Rule rule;
};
// Each range runs up to the next one's first character.
constexpr std::array<SlotRange, 37> kSlotRanges{{
    {0x0000, Rule::kAscii},          {0x0080, Rule::kLatin1},           {0x0100, Rule::kLatinExtended},
    {0x02B0, Rule::kEastAsiaUnderHint}, {0x0500, Rule::kHAnsi},         {0x0590, Rule::kAscii},
    {0x07C0, Rule::kHAnsi},          {0x1100, Rule::kEastAsia},         {0x1200, Rule::kHAnsi},
    {0x1E00, Rule::kChineseUnderHint}, {0x1F00, Rule::kHAnsi},          {0x2000, Rule::kEastAsiaUnderHint},
    {0x27C0, Rule::kHAnsi},          {0x2E80, Rule::kEastAsiaUnderHint}, {0x2F00, Rule::kEastAsia},
    {0x2FE0, Rule::kHAnsi},          {0x2FF0, Rule::kEastAsia},         {0x31A0, Rule::kHAnsi},
    {0x3200, Rule::kEastAsia},       {0x4DC0, Rule::kHAnsi},            {0x4E00, Rule::kEastAsia},
    {0x9FB0, Rule::kHAnsi},          {0xA000, Rule::kEastAsia},         {0xA4D0, Rule::kHAnsi},
    {0xAC00, Rule::kEastAsia},       {0xD7B0, Rule::kHAnsi},            {0xD800, Rule::kEastAsia},
    {0xE000, Rule::kEastAsiaUnderHint}, {0xF900, Rule::kEastAsia},      {0xFB00, Rule::kEastAsiaUnderHint},
    {0xFB1D, Rule::kAscii},          {0xFE00, Rule::kHAnsi},            {0xFE30, Rule::kEastAsia},
    {0xFE70, Rule::kAscii},          {0xFEFF, Rule::kHAnsi},            {0xFF00, Rule::kEastAsia},
    {0xFFF0, Rule::kHAnsi},
}};

constexpr bool SlotRangesSorted() {
  for (size_t i = 1; i < kSlotRanges.size(); ++i)
    if (kSlotRanges[i - 1].first >= kSlotRanges[i].first) return false;
  return kSlotRanges[0].first == 0;
}
static_assert(SlotRangesSorted());

constexpr Rule SearchRule(char16_t c) noexcept {
  const auto it = std::upper_bound(kSlotRanges.begin(), kSlotRanges.end(), c,
                                   [](char16_t v, const SlotRange& r) { return v < r.first; });
  return std::prev(it)->rule;
}

// The rule of each block of 16 characters, or kMixedBlock for the two blocks that two
// ranges share (U+FB10 and U+FEF0): one look-up per character instead of a search.
constexpr uint8_t kMixedBlock = 0xFF;
constexpr std::array<uint8_t, 4096> MakeBlockRules() {
  std::array<uint8_t, 4096> t{};
  for (size_t i = 0; i < kSlotRanges.size(); ++i) {
    const uint32_t first = kSlotRanges[i].first;
    const uint32_t end = i + 1 < kSlotRanges.size() ? kSlotRanges[i + 1].first : 0x10000;
    for (uint32_t b = first >> 4; b <= (end - 1) >> 4; ++b) {
      const bool whole = (b << 4) >= first && (b << 4) + 16 <= end;
      t[b] = whole ? static_cast<uint8_t>(kSlotRanges[i].rule) : kMixedBlock;
    }
  }
  return t;
}
constexpr std::array<uint8_t, 4096> kBlockRules = MakeBlockRules();

Rule RuleOf(char16_t c) noexcept {
  const uint8_t r = kBlockRules[c >> 4];
  return r == kMixedBlock ? SearchRule(c) : static_cast<Rule>(r);
}

// U+00A0-U+00FF under the eastAsia hint: 1 eastAsia, 2 eastAsia for Chinese, 0 hAnsi.
constexpr std::array<uint8_t, 96> MakeEastAsiaHintClass() {
  std::array<uint8_t, 96> t{};
  for (char16_t c : {0xA1, 0xA4, 0xA7, 0xA8, 0xAA, 0xAD, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB6, 0xB7,
                     0xB8, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE, 0xBF, 0xD7, 0xF7})
    t[c - 0xA0] = 1;
  for (char16_t c : {0xE0, 0xE1, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xF2, 0xF3, 0xF9, 0xFA, 0xFC}) t[c - 0xA0] = 2;
  return t;
}
constexpr std::array<uint8_t, 96> kEastAsiaHintClass = MakeEastAsiaHintClass();

bool IsChinese(uint32_t language) noexcept { return language == 1028 || language == 2052; }

// The position (0-based) of a slot's font: its theme font when the run names one, else
// its font; a position the list does not hold is the default font.
uint32_t SlotFont(const CImport& import, const CharacterFormat& format, size_t slot) {
  const ImportFontList& fonts = import.Fonts();
  uint32_t position = format.fonts[slot];
  const int32_t themeFont = format.themeFonts[slot];
  if (themeFont >= 0 && static_cast<size_t>(themeFont) < kThemeFontCount) {
    const int32_t p = import.Theme().fonts[static_cast<size_t>(themeFont)];
    if (p >= 0) position = static_cast<uint32_t>(p);
  }
  if (position >= fonts.entries.size()) position = fonts.defaultFont;
  return position;
}

const ImportFontEntry& EntryAt(const ImportFontList& fonts, uint32_t position) {
  static const ImportFontEntry kNoEntry{};
  return position < fonts.entries.size() ? fonts.entries[position] : kNoEntry;
}

size_t ChooseSlot(const CImport& import, const CharacterFormat& format, char16_t c) {
  if (c < 0x80) return CharacterFormat::kAscii;
  const bool hint = format.hint == kHintEastAsia;
  const bool chinese = IsChinese(format.eastAsianLanguage);
  switch (RuleOf(c)) {
    case Rule::kAscii: return CharacterFormat::kAscii;
    case Rule::kHAnsi: return CharacterFormat::kHAnsi;
    case Rule::kEastAsia: return CharacterFormat::kEastAsia;
    case Rule::kEastAsiaUnderHint: return hint ? CharacterFormat::kEastAsia : CharacterFormat::kHAnsi;
    case Rule::kLatin1: {
      if (!hint || c < 0xA0) return CharacterFormat::kHAnsi;
      const uint8_t cls = kEastAsiaHintClass[c - 0xA0];
      return (cls == 1 || (cls == 2 && chinese)) ? CharacterFormat::kEastAsia : CharacterFormat::kHAnsi;
    }
    case Rule::kLatinExtended: {
      if (!hint) return CharacterFormat::kHAnsi;
      if (chinese) return CharacterFormat::kEastAsia;
      const uint8_t ea = EntryAt(import.Fonts(), SlotFont(import, format, CharacterFormat::kEastAsia)).charset;
      return (ea == 134 || ea == 136) ? CharacterFormat::kEastAsia : CharacterFormat::kHAnsi;
    }
    case Rule::kChineseUnderHint: return (hint && chinese) ? CharacterFormat::kEastAsia : CharacterFormat::kHAnsi;
  }
  return CharacterFormat::kHAnsi;
}

void SetHebrew(OutputFontState& s) { s.charset = 177, s.codePage = 1255, s.bits = 0x20; }
void SetArabic(OutputFontState& s) { s.charset = 178, s.codePage = 1256, s.bits = 0x40; }
void SetWestern(OutputFontState& s) { s.charset = 0, s.codePage = 1252, s.bits = 0x1; }

// Languages whose default ANSI code page is Hebrew or Arabic, beyond the primary
// languages Arabic (1), Farsi (41) and Hebrew (13) that are decided by their number.
struct LanguageCharset {
  uint16_t language;
  uint8_t charset;
};
constexpr std::array<LanguageCharset, 9> kRtlLanguages{{
    {0x0420, 178},  // Urdu, Pakistan
    {0x043D, 177},  // Yiddish
    {0x0463, 178},  // Pashto
    {0x0480, 178},  // Uyghur
    {0x048C, 178},  // Dari
    {0x0492, 178},  // Central Kurdish
    {0x0820, 178},  // Urdu, India
    {0x0846, 178},  // Punjabi, Arabic script
    {0x0859, 178},  // Sindhi, Arabic script
}};

}  // namespace

uint64_t FontSelectionKey(char16_t c) noexcept {
  const Rule rule = RuleOf(c);
  const uint64_t latin1 = rule == Rule::kLatin1 ? c : 0;
  const uint64_t rtl = c >= 0x0590 ? GetRtlCharset(c) : 0;
  return static_cast<uint64_t>(rule) | (latin1 << 8) | (rtl << 16) | (static_cast<uint64_t>(CodePageCoverage(c)) << 24);
}

uint32_t CodePageCoverage(char16_t c) noexcept {
  if (c >= kLatinToArabicFirst && c < kLatinToArabicFirst + kLatinToArabic.size()) return kLatinToArabic[c - kLatinToArabicFirst];
  if (c >= kThaiFirst && c < kThaiFirst + kThai.size()) return kThai[c - kThaiFirst];
  if (c >= kPunctuationFirst && c < kPunctuationFirst + kPunctuation.size()) return kPunctuation[c - kPunctuationFirst];
  for (const auto& [single, mask] : kSingles)
    if (c == single) return mask;
  return 0;
}

uint8_t RtlCharsetOfLanguage(uint32_t language) noexcept {
  for (const LanguageCharset& l : kRtlLanguages)
    if (l.language == language) return l.charset;
  return 0;
}

void SetCurrentFont(CImport& import, OutputFontState& state) {
  ImportFontList& fonts = import.Fonts();
  const uint8_t charset = state.charset;
  if (const CharsetCodePageCache::Entry* e = fonts.charsets.Find(charset); e && e->codePage != 0) {
    state.codePage = e->codePage;
    state.bits = e->bits;
    return;
  }
  uint32_t codePage = import.ImportCodePage();
  uint32_t bits = 0;
  if (charset == 2) {
    codePage = 1252;
  } else if (charset == 77) {
    if (fonts.macintoshValid < 0) fonts.macintoshValid = platform::IsValidCodePage(10000) ? 1 : 0;
    // Without the Macintosh page its text is read in the import's own page.
    codePage = fonts.macintoshValid ? 10000 : import.ImportCodePage();
  } else if (const uint32_t translated = GdiCharsetToCodePage(charset);
             translated != 0 && platform::IsValidCodePage(translated)) {
    codePage = translated;
  }
  bits = charset == 77 ? 0xFFFFFFFFu : CodePageToSignature(codePage);
  fonts.charsets.Add({codePage, bits, charset});
  state.codePage = codePage;
  state.bits = bits;
}

bool FontCoversCharacter(CImport& import, OutputFontState& state, char16_t c, uint32_t mask) {
  if (c < 0xA0) return false;
  const uint32_t m = CodePageCoverage(c) & mask;
  if (m == 0) return false;
  const OutputFontState& out = import.Fonts().output;
  if (out.valid && (out.bits & m) != 0 && state.font == out.font) {
    state.codePage = out.codePage;
    state.bits = out.bits;
    state.charset = out.charset;
    return true;
  }
  if ((state.bits & m) != 0) return true;
  const uint32_t preferred = m & import.ImportCodePageSignature();
  uint32_t bit = 0, codePage = 0, charset = 0;
  if (!GetCharsetForSignature(preferred != 0 ? preferred : m, bit, codePage, charset)) return false;
  state.bits = bit;
  state.codePage = codePage;
  state.charset = static_cast<uint8_t>(charset);
  return true;
}

char16_t SelectFontForCharacter(CImport& import, char16_t c) {
  CharacterFormat& format = import.CurrentCharacterFormat();
  ImportFontList& fonts = import.Fonts();
  OutputFontState& out = fonts.output;

  // 1. The slot.
  const bool rtlRun = format.Has(cflag::kRtl);
  const size_t slot = (rtlRun || format.Has(cflag::kCs)) ? CharacterFormat::kComplex : ChooseSlot(import, format, c);
  const uint8_t rtlCharset = c >= 0x0590 ? GetRtlCharset(c) : 0;  // no right-to-left range below

  // 2. The font and the language it is compared by.
  uint32_t position = SlotFont(import, format, slot);
  const ImportFontEntry* font = &EntryAt(fonts, position);
  uint8_t charset = font->charset;
  const uint32_t language = slot == CharacterFormat::kEastAsia  ? format.eastAsianLanguage
                            : slot == CharacterFormat::kComplex ? format.complexLanguage
                                                                : format.language;

  // 3. A check box goes to the check-box font when the run's font lacks its glyphs.
  const bool checkBox = (format.flags & cflag::kCheckBoxRequest) != 0;
  if (checkBox) {
    format.flags &= ~cflag::kCheckBoxRequest;
    if (position < fonts.entries.size() && !fonts.entries[position].tested)
      TestFontGlyphCoverage(import, fonts.entries[position]);
    if (!font->checkBox && fonts.checkBox.position != 0 && fonts.checkBox.position <= fonts.entries.size()) {
      position = fonts.checkBox.position - 1;
      font = &fonts.entries[position];
      charset = fonts.checkBox.charset;
    }
  }

  // 4. The code page.
  OutputFontState next;
  next.font = position;
  next.language = language;
  next.charset = charset;
  next.valid = true;
  const bool sameAsPending = out.valid && out.font == position && out.language == language && out.charset == charset;
  if (sameAsPending && !(charset == 0 && c >= 0xA0)) {
    next.codePage = out.codePage;
    next.bits = out.bits;
  } else if (charset != 0) {
    SetCurrentFont(import, next);
  } else {
    SetWestern(next);
    if (font->signatureKnown) FontCoversCharacter(import, next, c, fonts.installedCodePages & font->csb[0]);
  }

  // 5. Right-to-left text.
  bool flush = false;
  if (rtlCharset != 0) {
    if (rtlCharset != next.charset) (rtlCharset == 177 ? SetHebrew : SetArabic)(next);
  } else if (rtlRun) {
    const bool settled = next.charset == 177 || next.charset == 178 || next.charset == 2;
    if (!settled && (import.OptionWord() & 0x1) == 0) {
      const uint32_t bidi = format.complexLanguage;
      uint8_t decided = 0;
      if (bidi != 0 && bidi != 1024) {
        const uint32_t primary = bidi & 0x3FF;
        if (primary == 1 || primary == 41) decided = 178;
        else if (primary == 13) decided = 177;
        else decided = RtlCharsetOfLanguage(bidi);
      }
      if (decided == 0) decided = (out.valid && EntryAt(fonts, out.font).charset == 177) ? 177 : 178;
      (decided == 177 ? SetHebrew : SetArabic)(next);
    }
  } else if (next.charset == 177 || next.charset == 178) {
    SetWestern(next);
    flush = font->charset == 177 || font->charset == 178;
  }

  // The choice depends on the character only through its selection key, except in
  // right-to-left runs (which look at the pending run's font), for check boxes and where a
  // Hebrew or Arabic font's Latin text flushes every time.
  fonts.choiceRepeats = !rtlRun && !checkBox && !flush;

  // 6. A new run when the font, the charset or the language changes.
  if (!flush && out.valid && out.font == next.font && out.charset == next.charset && out.language == next.language) {
    out.codePage = next.codePage;
    out.bits = next.bits;
  } else {
    if (out.valid) import.FlushCharacterFormat(0);
    out = next;
  }
  return c;
}

}  // namespace kw
