// The shared sample host documents of the export tests.
#include "export/samples/sample_documents.h"

#include <fstream>
#include <sstream>

#include "host/host_document_description.h"

namespace kw::test {

HostDescRun TextRun(std::u16string text) {
  HostDescRun run;
  run.text = std::move(text);
  return run;
}

// An empty text gives a paragraph without runs, not one with an empty run. The samples that pass a
// section number count from 1: Sections() uses 1 to 3 for its three sections.
HostDescParagraph TextParagraph(std::u16string text, uint16_t section) {
  HostDescParagraph p;
  if (!text.empty()) p.runs.push_back(TextRun(std::move(text)));
  p.section = section;
  return p;
}

// The margins keep the order ExpectedSection uses, so the same four numbers serve on both sides.
// `landscape` only chooses between two flag bits; the caller passes width and height already
// swapped, as Sections() does with 15840 by 12240.
HostDescSection Section(uint32_t width, uint32_t height, std::array<int16_t, 4> margins, bool landscape) {
  HostDescSection s;
  s.header.pageWidth = width;
  s.header.pageHeight = height;
  s.header.margins = margins;
  s.header.sectionFlags = 0x200 | (landscape ? 0x40000000u : 0x80000000u);
  return s;
}

// The file is read in binary so that its line ends reach the parser unchanged. One that cannot be
// opened is not reported here: the parser is then given empty text.
HostDescDocument DescribedDocument(const std::string& file) {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/host/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseHostDescription(text.str());
}

namespace {

// What a default HostDescSection is expected to export as: 12240 by 15840 twips, or 8.5 by 11
// inches at 1440 twips an inch.
ExpectedSection Letter() { return {12240, 15840, 1800, 1440, 1800, 1440}; }

SampleDocument Plain() {
  SampleDocument d;
  d.name = "plain";
  // The texts cover an empty paragraph, a tab, letters outside ASCII, an emoji that takes a
  // surrogate pair in UTF-16, and the characters XML has to escape.
  d.doc.body.paragraphs = {TextParagraph(u"Hello world"), TextParagraph(u""),
                           TextParagraph(u"Tab\there, accents \u00E9\u00E8, CJK \u4E2D\u6587, emoji \U0001F600."),
                           TextParagraph(u"<markup> & \"quotes\" 'apostrophes'"), TextParagraph(u"Last")};
  d.doc.sections = {HostDescSection{}};
  d.paragraphs = {u"Hello world", u"", u"Tab\there, accents \u00E9\u00E8, CJK \u4E2D\u6587, emoji \U0001F600.",
                  u"<markup> & \"quotes\" 'apostrophes'", u"Last"};
  d.sections = {Letter()};
  return d;
}

SampleDocument Sections() {
  SampleDocument d;
  d.name = "sections";
  d.doc.body.paragraphs = {TextParagraph(u"Portrait one", 1), TextParagraph(u"Portrait two", 1),
                           TextParagraph(u"Landscape", 2), TextParagraph(u"A4 narrow", 3)};
  d.doc.sections = {Section(12240, 15840, {1800, 1440, 1800, 1440}),
                    Section(15840, 12240, {1000, 720, 1000, 720}, true),
                    Section(11906, 16838, {720, 1134, 720, 1134})};
  d.paragraphs = {u"Portrait one", u"Portrait two", u"Landscape", u"A4 narrow"};
  d.sections = {Letter(), {15840, 12240, 1000, 720, 1000, 720}, {11906, 16838, 720, 1134, 720, 1134}};
  return d;
}

SampleDocument HeadersFooters() {
  SampleDocument d;
  d.name = "headers";
  d.doc.body.paragraphs = {TextParagraph(u"Body text", 1), TextParagraph(u"Second section", 2)};
  // Stories sit in an array indexed by kind, and a slot not assigned stays as constructed: the
  // second section sets a default header only. The header and footer texts are not expected in
  // `paragraphs`, which lists the body.
  HostDescSection one = Section(12240, 15840, {1800, 1440, 1800, 1440});
  one.stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = PlainStory(u"Default header");
  one.stories[static_cast<size_t>(HostStoryKind::kDefaultFooter)] = PlainStory(u"Default footer");
  one.stories[static_cast<size_t>(HostStoryKind::kFirstHeader)] = PlainStory(u"First page header");
  HostDescSection two = Section(12240, 15840, {1440, 1440, 1440, 1440});
  two.stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = PlainStory(u"Second header");
  d.doc.sections = {one, two};
  d.paragraphs = {u"Body text", u"Second section"};
  d.sections = {{12240, 15840, 1800, 1440, 1800, 1440, false}, {12240, 15840, 1440, 1440, 1440, 1440, false}};
  return d;
}

SampleDocument Formatting() {
  SampleDocument d;
  d.name = "formatting";
  HostDescParagraph p;
  HostDescRun bold = TextRun(u"Bold ");
  bold.font.bold = true;
  HostDescRun italic = TextRun(u"italic ");
  italic.font.italic = true;
  italic.colour = 0x000000FF;
  HostDescRun under = TextRun(u"underlined ");
  under.font.underline = 1;
  under.background = 0x0000FFFF;
  HostDescRun mono = TextRun(u"mono 14pt");
  mono.font.face = u"Courier New";
  mono.font.heightTwips = 280;
  mono.baseline = 60;
  p.runs = {bold, italic, under, mono};
  p.format.flags = 0x8000 | 0x0020 | 0x0008;  // centred, widow control, keep with next
  p.format.leftIndent = 720;
  // With the left indent of 720, the first line starts at 360 and the following ones at 720.
  p.format.firstLineIndent = -360;
  p.format.spaceBefore = 120;
  p.format.spaceAfter = 240;
  p.format.lineSpacing = 0x8000 | 300;
  p.format.borderWord = 0x0220 | 0x000F;
  p.format.tabs[0] = {1, 1440};
  p.format.tabs[1] = {3, 2880};
  HostDescParagraph justified = TextParagraph(u"Justified\tright tab");
  justified.format.flags = 0xC000;
  justified.format.tabs[0] = {2, 4320};
  HostDescParagraph rtl = TextParagraph(u"\u05E9\u05DC\u05D5\u05DD");
  rtl.format.flags = 0x0100 | 0x4000;
  rtl.runs[0].font.charset = 177;
  d.doc.body.paragraphs = {p, justified, rtl};
  d.doc.sections = {HostDescSection{}};
  d.paragraphs = {u"Bold italic underlined mono 14pt", u"Justified\tright tab", u"\u05E9\u05DC\u05D5\u05DD"};
  d.sections = {Letter()};
  return d;
}

SampleDocument TrackedChanges() {
  SampleDocument d;
  d.name = "changes";
  HostDescParagraph p;
  // The revision ranges below are character offsets into these runs joined together: 5 characters,
  // then 9, put the insertion at 5 to 14, and 8 more put the deletion at 14 to 22, with the end
  // exclusive. Changing the length of one of the first three texts means changing the ranges.
  p.runs = {TextRun(u"Kept "), TextRun(u"inserted "), TextRun(u"deleted "), TextRun(u"end")};
  d.doc.body.paragraphs = {p, TextParagraph(u"Plain")};
  HostDescBlockExtras& ex = d.doc.body.Extras(0);
  constexpr uint64_t kDate = 133444444440000000ull;  // 2023-11-13
  ex.revisions = {{5, 14, u"Ann", kDate, kRevisionInsertion}, {14, 22, u"Bob", kDate, kRevisionDeletion}};
  d.doc.sections = {HostDescSection{}};
  d.paragraphs = {u"Kept inserted deleted end", u"Plain"};
  d.pandocParagraphs = {u"Kept inserted end", u"Plain"};  // pandoc accepts the changes
  d.sections = {Letter()};
  return d;
}

SampleDocument Breaks() {
  SampleDocument d;
  // U+000B breaks the line, U+000C the page and U+000E the column; U+001F is the soft hyphen,
  // expected back as U+00AD.
  d.name = "breaks";
  d.doc.body.paragraphs = {TextParagraph(u"Line one\u000BLine two"), TextParagraph(u"Before\u000CAfter page"),
                           TextParagraph(u"Column\u000Enext"), TextParagraph(u"soft\u001Fhyphen")};
  d.doc.sections = {HostDescSection{}};
  // Both readers start a new line at a page or column break and keep the soft hyphen.
  d.paragraphs = {u"Line one\nLine two", u"Before\nAfter page", u"Column\nnext", u"soft\u00ADhyphen"};
  d.sections = {Letter()};
  return d;
}

SampleDocument Controls() {
  SampleDocument d;
  d.name = "controls";
  std::u16string hostile = u"A\u0003B\u001DC\uFFFED\uFFFFE\uFDD0F\u202AG\u202EH\u0002I\u0001J";
  // The surrogates are put in by index because a literal may not name one. The low one comes first
  // and a space stands between them, so they cannot form a pair. Each becomes a space, which with
  // those at 4 and 6 makes the four that end the expected text.
  std::u16string lone = u"lone x y";
  lone[5] = 0xDC00;  // a low surrogate alone
  lone[7] = 0xD800;  // a high surrogate alone at the end of the text
  d.doc.body.paragraphs = {TextParagraph(hostile), TextParagraph(lone)};
  d.doc.sections = {HostDescSection{}};
  // Lone surrogates become spaces.
  d.paragraphs = {u"ABCDEFGHIJ", u"lone    "};
  d.sections = {Letter()};
  return d;
}

SampleDocument MultiBlock() {
  SampleDocument d;
  d.name = "blocks";
  for (int i = 1; i <= 6; ++i) {
    HostDescParagraph p = TextParagraph(u"Paragraph " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    // Even paragraphs close their block, which gives three blocks of two; the expected text shows
    // no trace of the boundaries.
    p.endBlock = i % 2 == 0;
    d.doc.body.paragraphs.push_back(p);
    d.paragraphs.push_back(u"Paragraph " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
  }
  d.doc.sections = {HostDescSection{}};
  d.sections = {Letter()};
  return d;
}

// Style identifiers (tests/data/host/styles.txt).
SampleDocument Styles() {
  SampleDocument d;
  d.name = "styles";
  d.doc = DescribedDocument("styles.txt");
  d.paragraphs = {u"Styles", u"The first quote.", u"The second quote, whose next style is the character style.",
                  u"The third quote.", u"Parent and next out of range.", u"Based on a character style.",
                  u"The second paragraph style named Normal.",
                  u"No style index: a character style named Normal, one based on it, and none."};
  d.sections = {Letter()};
  return d;
}

// List cases (tests/data/host/numbering.txt); its header's list is a story of its own.
SampleDocument Numbering() {
  SampleDocument d;
  d.name = "numbering";
  d.doc = DescribedDocument("numbering.txt");
  d.paragraphs = {u"One", u"Two", u"Two a", u"Two b", u"Three", u"Five", u"Six", u"Kind 9 is no list",
                  u"Level 10 numbers are no list", u"Seven, bold", u"Eight, plain again", u"Bullet",
                  u"Bullet, the same list", u"Bullet at level 10", u"Courier bullet", u"Symbol bullet of its own",
                  u"Lettered", u"Roman in parentheses", u"Outline", u"Outline below", u"Outline below again"};
  // One label for each paragraph, in the same order; an empty one means the paragraph is in no
  // list. The two paragraphs without a list do not disturb the count, so 6. is followed by 7.
  // after them.
  d.labels = {u"1.", u"2.", u"a)", u"b)", u"3.", u"5.", u"6.", u"", u"", u"7.", u"8.", u"\u2022", u"\u2022",
              u"\u25AA", u"\u2022", u"\u2022", u"Part A:", u"(i)", u"1.", u"1.1.", u"1.2."};
  d.sections = {{12240, 15840, 1800, 1440, 1800, 1440, false}};
  return d;
}

// The acceptance document of styles and lists (tests/data/host/styles-lists.txt).
SampleDocument StylesAndLists() {
  SampleDocument d;
  d.name = "styles-lists";
  d.doc = DescribedDocument("styles-lists.txt");
  d.paragraphs = {u"Introduction", u"A paragraph in a custom style.", u"A note in a style based on it.",
                  u"The first quote style.", u"The second quote style.",
                  u"Plain text with a character style named Normal.", u"First", u"Second", u"Tenth", u"Eleventh",
                  u"Sub a", u"Sub b", u"Twelfth", u"Bullets", u"Symbol bullet", u"Symbol bullet again",
                  u"Own font bullet", u"Option a", u"Option b", u"Outline one", u"Outline one one"};
  // The headings count apart from the body's list: Introduction is 1. and Bullets, much later, is
  // 2. The sub-level a), b) does not reset the level above it, so the count goes on from 11. to
  // 12.
  d.labels = {u"1.", u"", u"", u"", u"", u"", u"1.", u"2.", u"10.", u"11.", u"a)", u"b)", u"12.", u"2.",
              u"\u2022", u"\u2022", u"\u2022", u"a)", u"b)", u"I.", u"I.1."};
  d.sections = {Letter()};
  // The second "Quote" and the character style "Normal" share their names with other
  // styles: LibreOffice keeps one style per name, so they are not asked for.
  d.styles = {{u"Normal", true, u"", u"Normal"},
              {u"Heading 1", true, u"Normal", u"Normal"},
              {u"Heading 2", true, u"Normal", u"Normal"},
              {u"Quote", true, u"Normal", u"Normal"},
              {u"Body Text Custom", true, u"Normal", u"Note Custom"},
              {u"Note Custom", true, u"Body Text Custom", u"Body Text Custom"},
              {u"Strong Custom", false, u"", u""}};
  // Start number, number style and delimiter of the numbered lists. The jump from Second to Tenth
  // makes another list for pandoc, starting at 10. Bullet lists are not among them, and the
  // numbered headings are expected as headers instead.
  d.pandocLists = {{1, "Decimal", "Period"},   {10, "Decimal", "Period"},  {1, "LowerAlpha", "DefaultDelim"},
                   {1, "LowerAlpha", "OneParen"}, {1, "UpperRoman", "Period"}, {1, "Decimal", "DefaultDelim"}};
  d.pandocHeaders = {{1, u"Introduction"}, {1, u"Bullets"}};
  d.pandocStyles = {u"Body Text Custom", u"Note Custom", u"Quote"};
  return d;
}

// Tables (tests/data/export/tables.txt): plain, merged both ways, nested, ragged rows,
// two touching tables.
SampleDocument Tables() {
  SampleDocument d;
  d.name = "tables";
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/export/tables.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  d.doc = ParseHostDescription(text.str());
  d.paragraphs = {u"Tables of the host", u"Between", u"Then", u"Nested", u"Ragged", u"Touching", u"End"};
  // LibreOffice gives the cell texts as paragraphs too. The empty ones between r1, r2 and r3 are
  // the cells covered by Tall, the one after deep is the paragraph that has to follow a nested
  // table in its cell, and the two between g2 and g3 are the cells that fill the ragged rows.
  d.libreOfficeParagraphs = {u"Tables of the host", u"A1", u"B1", u"A2", u"B2", u"Between", u"Wide", u"C", u"D",
                             u"E", u"F", u"Then", u"Tall", u"r1", u"", u"r2", u"", u"r3", u"Nested", u"n1", u"n2",
                             u"after nested", u"deep", u"", u"Ragged", u"g1", u"g2", u"", u"", u"g3", u"g4",
                             u"Touching", u"u1", u"u2", u"v1", u"v2", u"End"};
  d.sections = {Letter()};
  using Row = std::vector<ExpectedCell>;
  auto cell = [](std::u16string t, int colspan = 1, int rowspan = 1) { return ExpectedCell{std::move(t), colspan, rowspan, {}}; };
  ExpectedTable header;
  header.rows = {Row{cell(u"A1"), cell(u"B1")}, Row{cell(u"A2"), cell(u"B2")}};
  header.columns = 2;
  header.headerRows = 1;
  header.keepTogether = 1;
  header.minHeight = 1;
  ExpectedTable across;
  across.rows = {Row{cell(u"Wide", 2), cell(u"C")}, Row{cell(u"D"), cell(u"E"), cell(u"F")}};
  across.columns = 3;
  ExpectedTable down;
  // A cell that spans rows is listed only in the row where it starts, so the two rows below hold
  // one cell each although the table has two columns.
  down.rows = {Row{cell(u"Tall", 1, 3), cell(u"r1")}, Row{cell(u"r2")}, Row{cell(u"r3")}};
  down.columns = 2;
  ExpectedTable inner;
  inner.rows = {Row{cell(u"n1")}, Row{cell(u"n2")}};
  ExpectedTable deep;
  deep.rows = {Row{cell(u"deep")}};
  ExpectedTable nested;
  ExpectedCell first = cell(u"after nested");
  first.nested = {inner};
  ExpectedCell second = cell(u"");
  second.nested = {deep};
  nested.rows = {Row{first, second}};
  nested.columns = 2;
  ExpectedTable ragged;
  // The second row starts one column further right: g1 and g2 cover columns 1 to 4, g3 and g4
  // columns 2 to 5. Both rows span four columns, but the grid needs five.
  ragged.rows = {Row{cell(u"g1", 2), cell(u"g2", 2)}, Row{cell(u"g3", 2), cell(u"g4", 2)}};
  // LibreOffice fills the column after the first row and the one before the second.
  ragged.libreOfficeRows = {Row{cell(u"g1", 2), cell(u"g2", 2), cell(u"")}, Row{cell(u""), cell(u"g3", 2), cell(u"g4", 2)}};
  ragged.columns = 5;
  ExpectedTable touching;
  touching.rows = {Row{cell(u"u1"), cell(u"u2")}};
  // No paragraph stands between this table and the next, and the two must still come out as
  // separate tables.
  touching.touchesNext = true;
  touching.columns = 2;
  ExpectedTable next;
  next.rows = {Row{cell(u"v1"), cell(u"v2")}};
  next.columns = 2;
  d.tables = {header, across, down, nested, ragged, touching, next};
  // The import does not read tables back yet: a round trip loses them with their text.
  d.judgeRoundTrip = false;
  return d;
}

}  // namespace

std::vector<SampleDocument> SampleDocuments() {
  // The samples are built anew on each call, and the last four read their files again. Tests may
  // pick a sample by name, as the round trip does with "changes", so the names have to stay
  // distinct.
  return {Plain(),  Sections(),  HeadersFooters(), Formatting(), TrackedChanges(), Breaks(),
          Controls(), MultiBlock(), Styles(),      Numbering(),  StylesAndLists(), Tables()};
}

}  // namespace kw::test
