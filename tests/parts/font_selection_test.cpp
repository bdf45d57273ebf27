// The font of each imported character: slot by range, hint and East Asian language, the
// code page from the charset or from the code pages that hold the character, right-to-left
// text, check boxes and symbols.
#include <gtest/gtest.h>

#include "parts/document_parts_support.h"
#include "parts/font_list.h"
#include "parts/symbol_character.h"

namespace kw {
namespace {

using namespace partstest;

// Fonts by position: one per slot, then fonts of particular character sets.
enum Font : uint32_t { kAsciiFont, kEastAsiaFont, kHAnsiFont, kCsFont, kChineseFont, kSymbolFont, kCyrillicFont,
                       kPlainFont, kHebrewFont };

// Calls SelectFontForCharacter directly on an import whose font list is filled by hand. The slots
// get different fonts, so the position in the output state tells which slot was chosen.
class FontSelection : public testing::Test {
 protected:
  // Member order matters: members are destroyed in reverse, so the import goes first, then the
  // scope, and the service they rely on goes last. The service has no fonts to offer, so results
  // rest on the entries added in SetUp.
  FakeFontService m_service{{}, -1};
  ScopedFontService m_scope{&m_service};
  CImport m_import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};

  void SetUp() override {
    auto add = [&](std::u16string_view face, uint8_t charset, uint32_t csb0) {
      ImportFontEntry e;
      e.SetFace(face);
      e.charset = charset;
      e.csb = {csb0, 0};
      e.usb = {1, 0, 0, 0};
      // A zero code page word stands for an unknown signature, which is how Plain Font differs
      // from the other charset-0 fonts.
      e.signatureKnown = csb0 != 0;
      e.tested = 1;
      m_import.Fonts().entries.push_back(e);
    };
    // The order of these calls must match the Font enum, whose values are used as positions in the
    // list. 0x1FF sets bits 0 to 8, the nine Windows pages 1250 to 1258; 0x61 is Latin, Hebrew and
    // Arabic; 0x21 is Latin and Hebrew.
    add(u"Ascii Font", 0, 0x1FF);
    add(u"East Asian Font", 128, 0x20000);
    add(u"HAnsi Font", 0, 0x1FF);
    add(u"Cs Font", 0, 0x61);
    add(u"Chinese Font", 134, 0x40000);
    add(u"Symbol Font", 2, 0x80000000);
    add(u"Cyrillic Font", 204, 0x4);
    add(u"Plain Font", 0, 0);
    add(u"Hebrew Font", 177, 0x21);
    m_import.InstallParagraphBuilder();
    CharacterFormat& f = m_import.CurrentCharacterFormat();
    f.fonts = {kAsciiFont, kEastAsiaFont, kHAnsiFont, kCsFont};
  }
  CharacterFormat& Format() { return m_import.CurrentCharacterFormat(); }
  // Returns a reference to the live output state, not a copy. A second Select or a reset changes
  // what an earlier result shows, so check one result before asking for the next.
  const OutputFontState& Select(char16_t c) {
    SelectFontForCharacter(m_import, c);
    return m_import.Fonts().output;
  }
};

TEST_F(FontSelection, SlotByRangeHintAndEastAsianLanguage) {
  constexpr uint32_t kDefault = 1, kEastAsiaHint = 2, kJapanese = 1041, kChinese = 2052;
  // A row gives the character, the hint, the East Asian language and the font in the eastAsia
  // slot. For instance U+0101 under the hint with Japanese goes to the hAnsi font, but swapping a
  // Chinese font into the eastAsia slot is enough to send it there.
  struct Case {
    char16_t c;
    uint32_t hint, eastAsianLanguage;
    uint32_t eastAsiaFont;
    uint32_t want;
  } cases[] = {
      {u'a', kDefault, kJapanese, kEastAsiaFont, kAsciiFont},
      {0x00E9, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      // Under the eastAsia hint: class 1 characters always, class 2 only for Chinese.
      {0x00E9, kEastAsiaHint, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0x00B0, kEastAsiaHint, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x00E9, kEastAsiaHint, kChinese, kEastAsiaFont, kEastAsiaFont},
      {0x00B0, kEastAsiaHint, 1028, kEastAsiaFont, kEastAsiaFont},
      {0x00A0, kEastAsiaHint, kChinese, kEastAsiaFont, kHAnsiFont},
      // Latin Extended: for Chinese, or when the eastAsia font is a Chinese one.
      {0x0101, kEastAsiaHint, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0x0101, kEastAsiaHint, kJapanese, kChineseFont, kChineseFont},
      {0x0101, kEastAsiaHint, kChinese, kEastAsiaFont, kEastAsiaFont},
      {0x0101, kDefault, kChinese, kChineseFont, kHAnsiFont},
      {0x0410, kEastAsiaHint, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x0410, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0x1E00, kEastAsiaHint, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0x1E00, kEastAsiaHint, kChinese, kEastAsiaFont, kEastAsiaFont},
      {0x2013, kEastAsiaHint, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x2013, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0x27C0, kEastAsiaHint, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0xE000, kEastAsiaHint, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0xE000, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      // Ranges that take their slot whatever the hint.
      {0x1100, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x3042, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x4E00, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0x9FB0, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0xAC00, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0xD83D, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0xFB1D, kDefault, kJapanese, kEastAsiaFont, kAsciiFont},
      {0xFE30, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0xFE70, kDefault, kJapanese, kEastAsiaFont, kAsciiFont},
      {0xFEFF, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
      {0xFF21, kDefault, kJapanese, kEastAsiaFont, kEastAsiaFont},
      {0xFFF0, kDefault, kJapanese, kEastAsiaFont, kHAnsiFont},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(c.c) << " hint " << c.hint);
    // Selection looks at the pending run, so without this reset a row could be answered from the
    // one before it.
    m_import.Fonts().output = OutputFontState{};
    Format().hint = c.hint;
    Format().eastAsianLanguage = c.eastAsianLanguage;
    Format().fonts[CharacterFormat::kEastAsia] = c.eastAsiaFont;
    EXPECT_EQ(Select(c.c).font, c.want);
  }
}

TEST_F(FontSelection, CharsetAndCodePage) {
  // The font is the same going in and coming out; only the charset and code page are worked out.
  // U+0410 in the HAnsi font is not in 1252, so the font's other pages are tried and give 1251
  // with charset 204. Fonts with a charset of their own keep it, as the Japanese one does for
  // U+00E9. With an unknown signature, or a character in no page, the result is charset 0 and
  // 1252.
  struct Case {
    const char* what;
    char16_t c;
    uint32_t hAnsiFont;
    uint8_t charset;
    uint32_t codePage;
  } cases[] = {
      {"a charset-0 font holding the character in 1252", 0x00E9, kHAnsiFont, 0, 1252},
      {"Greek in a font of every Windows page", 0x03B1, kHAnsiFont, 161, 1253},
      {"Cyrillic in a font of every Windows page", 0x0410, kHAnsiFont, 204, 1251},
      {"a font whose signature is unknown", 0x0410, kPlainFont, 0, 1252},
      {"a symbol font", 0x00E9, kSymbolFont, 2, 1252},
      {"a Cyrillic font", 0x0410, kCyrillicFont, 204, 1251},
      {"a Japanese font", 0x00E9, kEastAsiaFont, 128, 932},
      {"a Chinese font", 0x00E9, kChineseFont, 134, 936},
      {"a character no code page holds", 0x0531, kHAnsiFont, 0, 1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_import.Fonts().output = OutputFontState{};
    // Without a hint the characters in these rows go to the hAnsi slot, so that is the one to
    // vary.
    Format().fonts[CharacterFormat::kHAnsi] = c.hAnsiFont;
    const OutputFontState& s = Select(c.c);
    EXPECT_EQ(s.font, c.hAnsiFont);
    EXPECT_EQ(s.charset, c.charset);
    EXPECT_EQ(s.codePage, c.codePage);
  }
}

TEST_F(FontSelection, RightToLeftText) {
  // Hebrew outside a right-to-left run: the ascii font, in the Hebrew set.
  const OutputFontState hebrew = Select(0x05D0);
  // These checks must come before the next Select, which overwrites the state that hebrew refers
  // to.
  EXPECT_EQ(hebrew.font, kAsciiFont);
  EXPECT_EQ(hebrew.charset, 177);
  EXPECT_EQ(hebrew.codePage, 1255);
  EXPECT_EQ(Select(0xFE70).charset, 178) << "Arabic presentation forms";
  // A right-to-left run of Latin letters takes its set from the bidirectional language.
  struct Case {
    // The language decides first and the pending run's font is a fallback. 0x0409 is a language
    // without a right-to-left script and yields Arabic, while 1024 means no language, so the
    // Hebrew font of the pending run gives 177.
    uint32_t bidiLanguage;
    uint32_t lastRunFont;  // the font of the pending run
    uint8_t charset;
    uint32_t codePage;
  } cases[] = {
      {0x0401, kCsFont, 178, 1256},     // Arabic
      {0x0429, kCsFont, 178, 1256},     // Farsi
      {0x040D, kCsFont, 177, 1255},     // Hebrew
      {0x0420, kCsFont, 178, 1256},     // Urdu: its default ANSI page is the Arabic one
      {0x043D, kCsFont, 177, 1255},     // Yiddish: the Hebrew one
      {0x0409, kCsFont, 178, 1256},     // no answer: Arabic
      {1024, kHebrewFont, 177, 1255},   // no language: the Hebrew font before it decides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bidiLanguage);
    OutputFontState& out = m_import.Fonts().output;
    out = OutputFontState{};
    out.font = c.lastRunFont;
    // Makes the hand-set state count as a pending run, so that its font can be taken into account.
    out.valid = true;
    // The flag sends even the letter a to the cs slot, which is why the expected font is the Cs
    // font in these rows.
    Format().flags = cflag::kRtl;
    Format().complexLanguage = c.bidiLanguage;
    const OutputFontState& s = Select(u'a');
    EXPECT_EQ(s.font, kCsFont);
    EXPECT_EQ(s.charset, c.charset);
    EXPECT_EQ(s.codePage, c.codePage);
  }
  // Latin text in a Hebrew font outside right-to-left runs goes back to the Western page.
  m_import.Fonts().output = OutputFontState{};
  // The format outlives the loop, so the right-to-left flag has to be cleared before testing
  // ordinary text.
  Format().flags = 0;
  Format().fonts[CharacterFormat::kAscii] = kHebrewFont;
  const OutputFontState& latin = Select(u'a');
  EXPECT_EQ(latin.font, kHebrewFont);
  // The font's own charset is 177, but its code pages 0x21 include the Latin bit, so the letter
  // gets charset 0 and page 1252.
  EXPECT_EQ(latin.charset, 0);
  EXPECT_EQ(latin.codePage, 1252);
}

TEST_F(FontSelection, ThemeFontsStandForTheirSlots) {
  m_import.Theme().fonts[theme::kMinorHAnsi] = kCyrillicFont;
  // The hAnsi slot still names the HAnsi font; the theme reference takes precedence over it and
  // leads to the Cyrillic one.
  Format().themeFonts[CharacterFormat::kHAnsi] = static_cast<int32_t>(theme::kMinorHAnsi);
  EXPECT_EQ(Select(0x0410).font, kCyrillicFont);
  // The list has nine entries, so this position must end in the default font rather than in a read
  // past the end.
  Format().fonts[CharacterFormat::kAscii] = 999;  // a position the list does not hold
  EXPECT_EQ(Select(u'a').font, m_import.Fonts().defaultFont);
}

TEST_F(FontSelection, CoverageMasksOfTheCodePages) {
  // Mask bits are numbered like the code page bits of a font signature, so the two can be compared
  // directly. U+0410 gives 0x20004: bit 2 for 1251 and bit 17 for the Japanese page. U+05D0 gives
  // 0x20, bit 5, for 1255. Zero means that no page holds the character.
  struct Case {
    char16_t c;
    uint32_t mask;
  } cases[] = {{0x00A0, 0x101FF}, {0x00E9, 0x1D3}, {0x0391, 0x20008}, {0x0410, 0x20004}, {0x05D0, 0x20},
               {0x0627, 0x40},    {0x0E01, 0x10000}, {0x2013, 0x101FF}, {0x20AC, 0x101FF}, {0x2116, 0x20004},
               {0x2122, 0x1FF},   {0x009F, 0},       {0x0700, 0},       {0x20D0, 0},       {0x4E00, 0}};
  for (const auto& c : cases) EXPECT_EQ(CodePageCoverage(c.c), c.mask) << std::hex << static_cast<int>(c.c);
}

// The common case asks nothing of the system and looks nothing up: the same font,
// language and charset as the pending run.
TEST_F(FontSelection, FastPathAsksNothingAndTouchesNoCache) {
  Format().fonts[CharacterFormat::kHAnsi] = kCyrillicFont;
  // The first call does the full selection and leaves the state that later calls can reuse; the
  // counts are taken after it for that reason.
  Select(0x0410);
  const size_t cached = m_import.Fonts().charsets.Size();
  const size_t queries = m_service.Queries();
  // Steps through the 32 letters from U+0410 to U+042F, so the character changes while the font,
  // language and charset stay the same.
  for (int i = 0; i < 100'000; ++i) Select(static_cast<char16_t>(0x0410 + (i & 31)));
  EXPECT_EQ(m_service.Queries(), queries);
  EXPECT_EQ(m_import.Fonts().charsets.Size(), cached);
  EXPECT_EQ(m_import.Fonts().output.codePage, 1251u);
}

// Whole documents: the runs the host gets.
class SelectionDocuments : public testing::Test {
 protected:
  FakeFontService m_service{StandardFonts(), 0};
  ScopedFontService m_scope{&m_service};

  // Builds a document around the body, imports it and returns the resulting runs. The font table
  // is left empty unless entries are given. A non-zero import code fails the test but the runs are
  // still returned, so callers check the count before indexing.
  std::vector<RunView> Runs(const std::string& body, const std::string& fonts = "") {
    uint16_t code = 0;
    auto runs = ImportedRuns(DocumentParts(body, fonts.empty() ? "" : FontTable(fonts), ""), &code);
    EXPECT_EQ(code, 0);
    return runs;
  }
};

TEST_F(SelectionDocuments, LatinAfterHebrewStartsAWesternRun) {
  // The Hebrew letters leave charset 177 in the output state; the next run must not inherit it.
  const auto runs = Runs(Utf8(u"<w:p><w:r><w:t>\u05D0\u05D1</w:t></w:r><w:r><w:t>ab</w:t></w:r></w:p>"));
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, u"\u05D0\u05D1");
  EXPECT_EQ(runs[0].charset, 177);
  // Compares just the first two characters, so text that the import adds after them does not
  // matter.
  EXPECT_EQ(runs[1].text.substr(0, 2), u"ab");
  EXPECT_EQ(runs[1].charset, 0);
}

TEST_F(SelectionDocuments, MixedScriptsInOneRunSplitByFont) {
  const auto runs = Runs(Utf8(u"<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Serif Family\" w:hAnsi=\"David\" w:eastAsia=\"MS Gothic\"/></w:rPr>"
                              u"<w:t>ab\u00E9\u4E00c</w:t></w:r></w:p>"));
  // One w:r gives four runs: "ab" from the ascii slot, U+00E9 from hAnsi, U+4E00 from eastAsia,
  // and "c" back in the ascii font.
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, u"ab");
  EXPECT_EQ(runs[0].face, u"Serif Family");
  EXPECT_EQ(runs[1].text, u"\u00E9");
  EXPECT_EQ(runs[1].face, u"David");
  EXPECT_EQ(runs[2].text, u"\u4E00");
  EXPECT_EQ(runs[2].face, u"MS Gothic");
  EXPECT_EQ(runs[2].charset, 128);
  EXPECT_EQ(runs[3].face, u"Serif Family");
}

// The text path takes characters with the same font choice along without asking for each:
// text given at once must give the runs that the same text given one character per
// w:t gives.
TEST_F(SelectionDocuments, TextAtOnceGivesTheRunsOfCharacterByCharacter) {
  const std::u16string text =
      u"Ab \u00E9\u00E8\u00B0\u00A0\u00D7x \u0100\u0101\u010D\u0103 \u0410\u0411\u0451\u03B1\u03B2 \u05D0\u05D1 \u0627\u0644 "
      u"\u4E2D\u6587\u3042 \u2013\u20AC\u2122 \uFB1D\uFB50 \uFF21\uFEFF\u0E01\u0E02\tz";
  // The property sets shift where runs break: a hint with Chinese, different fonts per slot, a
  // Hebrew font for Latin text, and right-to-left and complex-script runs. A shortcut that skips a
  // needed check shows up as a different split in one of them.
  const char* properties[] = {
      "",
      R"(<w:rFonts w:hint="eastAsia"/><w:lang w:eastAsia="zh-CN"/>)",
      R"(<w:rFonts w:ascii="David" w:hAnsi="Serif Family" w:eastAsia="MS Gothic"/>)",
      R"(<w:rFonts w:ascii="Hebrew Set" w:hAnsi="Hebrew Set"/>)",
      R"(<w:rtl/><w:lang w:bidi="he-IL"/>)",
      R"(<w:cs/><w:rFonts w:cs="David"/>)",
  };
  // The charset is hexadecimal: B1 is 177, Hebrew.
  const std::string fonts = R"(<w:font w:name="Hebrew Set"><w:charset w:val="B1"/></w:font>)";
  for (const char* rPr : properties) {
    SCOPED_TRACE(rPr);
    std::string single = "<w:p><w:r><w:rPr>" + std::string(rPr) + "</w:rPr><w:t xml:space=\"preserve\">" + Utf8(text) + "</w:t></w:r></w:p>";
    std::string split = "<w:p><w:r><w:rPr>" + std::string(rPr) + "</w:rPr>";
    for (size_t i = 0; i < text.size(); ++i) {
      // A high surrogate takes its partner along, because half a pair has no valid UTF-8 form. The
      // step after the append then skips the second unit.
      const size_t n = (text[i] >= 0xD800 && text[i] <= 0xDBFF) ? 2 : 1;
      // The text contains spaces, and a w:t with nothing but a space needs xml:space to keep it.
      split += "<w:t xml:space=\"preserve\">" + Utf8(text.substr(i, n)) + "</w:t>";
      i += n - 1;
    }
    split += "</w:r></w:p>";
    const auto a = Runs(single, fonts), b = Runs(split, fonts);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].text, b[i].text) << i;
      EXPECT_EQ(a[i].face, b[i].face) << i;
      EXPECT_EQ(a[i].charset, b[i].charset) << i;
    }
  }
}

TEST_F(SelectionDocuments, SymbolsGoInTheirFontAsTheirLowByte) {
  // F0A7 lies in the private use range and is reduced to its low byte A7, while 0041 is already a
  // byte value and stays A. The fonts come from the w:sym elements, not from the run.
  const auto runs = Runs(R"(<w:p><w:r><w:t>a</w:t><w:sym w:font="Wingdings" w:char="F0A7"/><w:sym w:font="Symbol" w:char="0041"/></w:r></w:p>)");
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, u"\u00A7");
  EXPECT_EQ(runs[1].face, u"Wingdings");
  EXPECT_EQ(runs[1].charset, 2) << "a symbol font, not the default charset";
  EXPECT_EQ(runs[2].text, u"A");
  EXPECT_EQ(runs[2].face, u"Symbol");
  EXPECT_EQ(runs[2].charset, 2);
}

// Check boxes: a run font that lacks the glyph hands the box to the check-box font.
class CheckBoxes : public FontSelection {};

TEST_F(CheckBoxes, GoToTheCheckBoxFontWhenTheRunFontLacksTheGlyph) {
  FakeFontService service(StandardFonts(), 0);
  // Replaces the fixture's empty service for this test, since the check-box choice needs fonts
  // that can say which glyphs they have.
  ScopedFontService scope(&service);
  auto& fonts = m_import.Fonts();
  // This result is 1-based, so the position in the list is gothic - 1, while CheckBoxFont takes it
  // as it is. The result of FindOrAddFontByName below is used directly as a position; mixing the
  // two picks the neighbouring font.
  const uint32_t gothic = FindOrAddFont(m_import, u"MS Gothic");
  ASSERT_TRUE(fonts.entries[gothic - 1].checkBox);
  fonts.checkBox = CheckBoxFont{gothic, 128};
  const uint32_t drawsOne = FindOrAddFontByName(m_import, u"Serif Family");  // U+2610 only
  // The second row is the telling one: Serif Family draws U+2610 but not U+2612, so the decision
  // depends on the very character inserted and not on the font having some box.
  struct Case {
    uint32_t runFont;
    char16_t box;
    uint32_t want;
  } cases[] = {{kAsciiFont, 0x2612, gothic - 1}, {drawsOne, 0x2612, gothic - 1}, {gothic - 1, 0x2610, gothic - 1}};
  for (const auto& c : cases) {
    fonts.output = OutputFontState{};
    // Fills the slots with the same font, so the slot chosen for the box character cannot affect
    // the result.
    Format().fonts.fill(c.runFont);
    Format().fonts[CharacterFormat::kEastAsia] = c.runFont;
    InsertSymbolCharacter(m_import, c.box, 0, 0, true);
    EXPECT_EQ(fonts.output.font, c.want);
    // The flag is set only for the duration of the insertion; left behind, it would apply to the
    // text that follows.
    EXPECT_FALSE(Format().flags & cflag::kCheckBoxRequest) << "the format is restored";
  }
  // Without the request the run's font stays.
  fonts.output = OutputFontState{};
  Format().fonts.fill(kHAnsiFont);
  InsertSymbolCharacter(m_import, 0x2612, 0, 0, false);
  EXPECT_EQ(fonts.output.font, kHAnsiFont);
}

TEST_F(FontSelection, InsertedSymbolsMapPrivateUseAndSymbolFontBytes) {
  // Private use values F000 to F0FF drop to their low byte whatever the font. In a symbol font a
  // byte such as 0x80 is then read as Windows-1252, giving U+20AC; in the Ascii font 0x80 stays as
  // it is. U+2022 is outside both ranges and passes unchanged.
  struct Case {
    char16_t c;
    // Zero means no font here, hence the + 1 on the enum positions in the rows.
    uint32_t font;  // 1-based, 0 none
    char16_t want;
  } cases[] = {
      {0xF0A7, kSymbolFont + 1, 0x00A7}, {0xF041, kAsciiFont + 1, u'A'},    {0xF080, kSymbolFont + 1, 0x20AC},
      {0x0080, kSymbolFont + 1, 0x20AC}, {0x0080, kAsciiFont + 1, 0x0080}, {0xF0B7, 0, 0x00B7},
      {0x2022, kSymbolFont + 1, 0x2022},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(c.c));
    // A new builder per row starts with empty text, which the check for exactly one character
    // relies on.
    m_import.InstallParagraphBuilder();
    const uint32_t before = Format().flags;
    InsertSymbolCharacter(m_import, c.c, c.font, 0, false);
    ASSERT_EQ(m_import.Builder()->Text().size(), 1u);
    EXPECT_EQ(m_import.Builder()->Text()[0], c.want);
    // Inserting a symbol may alter the format on the way but must put the flags back, or the
    // following text would be affected.
    EXPECT_EQ(Format().flags, before);
  }
}

}  // namespace
}  // namespace kw
