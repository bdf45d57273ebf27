// The body writer and the section properties, through QX_Export: what host text,
// runs and section records become in word/document.xml.
#include <gtest/gtest.h>

#include <regex>

#include "export/export_harness.h"
#include "export/samples/sample_documents.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using BodyWriter = ExportTest;

// Exports the described document in memory and hands back the main part. EXPECT is used because
// googletest's ASSERT macros need a function returning void, so after a failed export the caller's
// own checks still run. Tests that need other parts of the package call ExportToMemory themselves.
std::string Body(const HostDescDocument& doc) {
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  EXPECT_EQ(r.code, 0);
  return r.Part("word/document.xml");
}

// The run content of the first paragraph: w:t texts in brackets, other elements by name.
std::string RunContent(const std::string& xml) {
  // Only a paragraph tag without attributes is found. With no paragraph at all p is npos, and
  // substr throws std::out_of_range instead of returning an empty string.
  const size_t p = xml.find("<w:p>");
  const std::string para = xml.substr(p, xml.find("</w:p>", p) - p);
  std::string out;
  // Group 1 is the text element's name, 2 its text, 3 the name of a break or soft hyphen, 4 the
  // optional type attribute and 5 its value. The back reference makes the closing tag match the
  // opening one. The raw string needs the delimiter re because the pattern itself contains a
  // parenthesis followed by a quote. Markup that does not match is passed over silently.
  const std::regex token(
      R"re(<w:(t|delText) xml:space="preserve">([^<]*)</w:\1>|<w:(br|softHyphen)( w:type="(\w+)")?/>)re");
  for (auto it = std::sregex_iterator(para.begin(), para.end(), token); it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      out += "[" + (*it)[2].str() + "]";
    } else {
      // A w:br of type page comes out as br:page in angle brackets; a w:softHyphen has no type, so
      // group 5 is unmatched and only the name is written.
      out += "<" + (*it)[3].str() + ((*it)[5].matched ? ":" + (*it)[5].str() : "") + ">";
    }
  }
  return out;
}

// Each case is a whole export of a single paragraph, compared in the notation of RunContent, so it
// shows both what a code turns into and whether it splits the text around it.
TEST_F(BodyWriter, HostCharacterCodesBecomeTextBreaksOrNothing) {
  struct Case {
    std::u16string text;
    std::string content;
  };
  // One character above U+FFFF, stored as the two units D83D DE00. It has to come out as a single
  // four-byte UTF-8 sequence.
  std::u16string pair = u"a\U0001F600b";
  std::u16string lowAlone = u"a?b";
  // A universal character name may not name a surrogate, so the lone half is put over the question
  // mark after the literal is made.
  lowAlone[1] = 0xDC00;
  std::u16string highAlone = u"a?b";
  highAlone[1] = 0xD800;
  // Code 1 splits the text into two elements although nothing is written between them, while code
  // 2 leaves it in one piece. A surrogate without its partner becomes a space, so the letters
  // around it stay apart. The expected text of the pair is split into two literals because a hex
  // escape takes in every hex digit that follows, and the letter b is one.
  const Case cases[] = {
      {u"plain", "[plain]"},
      {u"tab\there", "[tab\there]"},
      {u"one\u000Btwo", "[one]<br:textWrapping>[two]"},
      {u"\u000Bstart", "<br:textWrapping>[start]"},
      {u"page\u000C", "[page]<br:page>"},
      {u"col\u000Enext", "[col]<br:column>[next]"},
      {u"soft\u001Fhy\u001Ephen", "[soft]<softHyphen>[hy]<softHyphen>[phen]"},
      {u"\u001Fx", "<softHyphen>[x]"},
      {u"ctl\u0003\u0008\u000D\u001Dx", "[ctlx]"},
      {u"bidi\u202A\u202B\u202C\u202D\u202Ex", "[bidix]"},
      {u"no\uFFFE\uFFFFn", "[non]"},
      {u"anchor\uFDD0\uFDEFx", "[anchorx]"},
      {u"obj\u0001ect", "[obj][ect]"},
      {u"place\u0002holder", "[placeholder]"},
      {pair, "[a\xF0\x9F\x98\x80" "b]"},
      {lowAlone, "[a b]"},
      {highAlone, "[a b]"},
      {u"<&>\"'", "[&lt;&amp;&gt;\"']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    HostDescDocument doc = OneSection(PlainStory(c.text));
    EXPECT_EQ(RunContent(Body(doc)), c.content);
  }
}

// A pair is joined only within one run. The high half at the end of the first run is dropped and
// the low half at the start of the second becomes a space, which gives x and then a space before
// y.
TEST_F(BodyWriter, SurrogatePairAcrossARunEndLosesItsFirstHalf) {
  HostDescParagraph p;
  // The question marks hold the places of D83D and DE00, the two halves of U+1F600, which are set
  // below.
  std::u16string a = u"x?", b = u"?y";
  a[1] = 0xD83D;
  b[0] = 0xDE00;
  p.runs = {TextRun(a), TextRun(b)};
  p.runs[1].font.bold = true;  // a run of its own
  // The lambda is called on the spot, only to build a story from the one paragraph inside the
  // expression.
  EXPECT_EQ(RunContent(Body(OneSection([&] { HostDescStory s; s.paragraphs = {p}; return s; }()))), "[x][ y]");
}

// Paragraph one is empty and paragraph two is bold. The bold must not reach the empty paragraph's
// mark, which could happen if the writer took the mark's format from the next run it meets.
TEST_F(BodyWriter, EmptyParagraphHasNoRunAndKeepsItsMarkFormat) {
  HostDescStory story;
  story.paragraphs = {TextParagraph(u""), TextParagraph(u"text")};
  story.paragraphs[1].runs[0].font.bold = true;
  const std::string xml = Body(OneSection(story));
  const std::vector<std::string> paragraphs = ParagraphTexts(xml);
  ASSERT_EQ(paragraphs, (std::vector<std::string>{"", "text"}));
  // Only the first paragraph's markup is cut out, since the whole document does contain a bold
  // run, in the second paragraph.
  const size_t first = xml.find("<w:p>");
  const std::string empty = xml.substr(first, xml.find("</w:p>", first) - first);
  EXPECT_EQ(empty.find("<w:r>"), std::string::npos);
  EXPECT_EQ(empty.find("<w:b/>"), std::string::npos) << "the empty paragraph's mark is not the next run's";
}

TEST_F(BodyWriter, InsertedAndDeletedRunNestsTheDeletionInTheInsertion) {
  HostDescStory story = PlainStory(u"changed");
  // Both revisions cover positions 0 to 7, which is all seven letters of the word. The zero after
  // the author means that there is no date, and the last check relies on it.
  story.Extras(0).revisions = {{0, 7, u"Ann", 0, kRevisionInsertion}, {0, 7, u"Bob", 0, kRevisionDeletion}};
  const std::string xml = Body(OneSection(story));
  // White space is allowed between the tags because the part is indented. The revision ids are
  // left open; the authors tell which element is the outer one.
  const std::regex nested(R"re(<w:ins w:id="\d+" w:author="Ann">\s*<w:del w:id="\d+" w:author="Bob">\s*<w:r>)re");
  EXPECT_TRUE(std::regex_search(xml, nested)) << xml;
  // Inside a deletion the text has to stand in w:delText, not in w:t.
  EXPECT_NE(xml.find("<w:delText xml:space=\"preserve\">changed</w:delText>"), std::string::npos);
  EXPECT_EQ(xml.find("w:date"), std::string::npos) << "no date when the host has none";
}

TEST_F(BodyWriter, TextOfAStoryInSeveralBlocksIsWrittenOnce) {
  HostDescStory story;
  for (int i = 0; i < 5; ++i) {
    story.paragraphs.push_back(TextParagraph(u"p" + std::u16string(1, char16_t(u'0' + i))));
    // Every paragraph closes its block, so the story has five blocks of one paragraph each. A
    // writer that started from the story's beginning for each block would repeat text, and one
    // that stopped after the first block would give only p0.
    story.paragraphs.back().endBlock = true;
  }
  EXPECT_EQ(ParagraphTexts(Body(OneSection(story))), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"}));
}

TEST_F(BodyWriter, SectionBreaksAddAParagraphCarryingTheSection) {
  HostDescDocument doc;
  // The second argument is the number of the paragraph's section, counted from 1, and it picks the
  // entry of doc.sections at that number less one.
  doc.body.paragraphs = {TextParagraph(u"one", 1), TextParagraph(u"two", 2), TextParagraph(u"three", 3)};
  doc.sections = {Section(12240, 15840, {1800, 1440, 1800, 1440}), Section(15840, 12240, {720, 720, 720, 720}, true),
                  Section(11906, 16838, {1134, 1134, 1134, 1134})};
  const std::string xml = Body(doc);
  // Three sections have two breaks between them. Each break adds an empty paragraph to hold the
  // properties of the section that ends there, hence the two empty texts; the last section needs
  // none.
  EXPECT_EQ(ParagraphTexts(xml), (std::vector<std::string>{"one", "", "two", "", "three"}));
  EXPECT_EQ(Count(xml, "<w:sectPr>"), 3u);
  EXPECT_EQ(Count(xml, "w:orient=\"landscape\""), 1u);
  // The last w:sectPr is the body's own, so the size searched for after it must be that of section
  // 3.
  const size_t body = xml.rfind("<w:sectPr>");
  EXPECT_NE(xml.find("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>", body), std::string::npos) << "the last in the body";
}

// The section numbers run 1, 1, 2, 2, 2 while the blocks end after a and after c. The only change
// of section is between b and c, in the middle of block 2, so exactly one empty paragraph is
// expected. A break written at a block's end would show up as another one.
TEST_F(BodyWriter, SectionsGoOnAcrossBlocks) {
  HostDescDocument doc;
  doc.body.paragraphs = {TextParagraph(u"a", 1), TextParagraph(u"b", 1), TextParagraph(u"c", 2),
                         TextParagraph(u"d", 2), TextParagraph(u"e", 2)};
  doc.body.paragraphs[0].endBlock = true;  // section 1 continues in block 2
  doc.body.paragraphs[2].endBlock = true;  // section 2 continues in block 3
  doc.sections = {Section(12240, 15840, {1800, 1440, 1800, 1440}), Section(15840, 12240, {720, 720, 720, 720}, true)};
  const std::string xml = Body(doc);
  EXPECT_EQ(ParagraphTexts(xml), (std::vector<std::string>{"a", "b", "", "c", "d", "e"}));
  EXPECT_EQ(Count(xml, "<w:sectPr>"), 2u);
}

// In WordprocessingML a section without a header reference of some type takes over the header of
// the section before it. Sections 2 and 3 have no header here, so they must refer to an empty one,
// or the text of section 1 would appear on their pages too.
TEST_F(BodyWriter, ASectionWithoutTheHeaderOfTheOneBeforeRefersToAnEmptyPart) {
  HostDescDocument doc;
  doc.body.paragraphs = {TextParagraph(u"a", 1), TextParagraph(u"b", 2), TextParagraph(u"c", 3)};
  doc.sections = {HostDescSection{}, HostDescSection{}, HostDescSection{}};
  doc.sections[0].stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = PlainStory(u"only in one");
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.parts.count("word/header1.xml"));
  EXPECT_TRUE(r.parts.count("word/header2_none.xml")) << "one empty part, shared by sections 2 and 3";
  EXPECT_EQ(r.parts.count("word/header3_none.xml"), 0u);
  // The empty part still holds one paragraph without text.
  EXPECT_EQ(ParagraphTexts(r.Part("word/header2_none.xml")), std::vector<std::string>{""});
  // The ids are renumbered across the document and its relationships together, so the references
  // can be checked by fixed names: rId1 for the header of section 1, and rId2 twice for the shared
  // empty part.
  const std::vector<std::string> parts =
      NormaliseRelationshipIds({r.Part("word/document.xml"), r.Part("word/_rels/document.xml.rels")});
  EXPECT_EQ(Count(parts[0], "<w:headerReference w:type=\"default\" r:id=\"rId1\"/>"), 1u);
  EXPECT_EQ(Count(parts[0], "<w:headerReference w:type=\"default\" r:id=\"rId2\"/>"), 2u);
  EXPECT_EQ(Count(parts[0], "footerReference"), 0u) << "no section has a footer";
}

// The section properties of a one-section document whose section is `section`.
std::string SectionXml(HostDescSection section) {
  HostDescDocument doc = OneSection(PlainStory(u"x"));
  // Takes the place of the section that OneSection made, so the caller's record alone decides the
  // result.
  doc.sections = {std::move(section)};
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  EXPECT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  const size_t at = xml.rfind("<w:sectPr>");
  std::string out;
  // Line breaks and tabs are dropped so that callers can search for several elements as one
  // string. The cut ends before the closing tag, which is therefore not part of the result.
  for (char c : xml.substr(at, xml.find("</w:sectPr>", at) - at))
    if (c != '\n' && c != '\t') out += c;
  return out;
}

TEST_F(BodyWriter, SectionPropertiesNameEveryStoryAndKeepTheirOrder) {
  HostDescDocument doc = OneSection(PlainStory(u"x"));
  HostDescSection& s = doc.sections.front();
  // The flags are added to those the section already has, not put in their place.
  s.header.sectionFlags |= 0x100 | 0x400;  // continuous, page numbering restarts
  // A border record can write a w:pgBorders even when no side has a width, as
  // PageBordersAndTheirSpacing shows. Without the record the exact comparison below has no border
  // element to allow for.
  s.pageBorder.reset();
  // Five kinds of story are given. The default header is left out, and so the expected markup has
  // no default header reference.
  const std::pair<HostStoryKind, const char16_t*> stories[] = {
      {HostStoryKind::kEvenHeader, u"eh"}, {HostStoryKind::kEvenFooter, u"ef"},
      {HostStoryKind::kDefaultFooter, u"df"}, {HostStoryKind::kFirstHeader, u"fh"},
      {HostStoryKind::kFirstFooter, u"ff"}};
  // The enumerator's value is the index into the section's stories.
  for (const auto& [kind, text] : stories) s.stories[static_cast<size_t>(kind)] = PlainStory(text);
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  ASSERT_EQ(r.code, 0);
  // The number in a part's name is that of the section; even and first stories add a suffix and
  // the default ones have none.
  const std::pair<const char*, const char*> parts[] = {{"word/header1_even.xml", "eh"}, {"word/footer1_even.xml", "ef"},
                                                       {"word/footer1.xml", "df"}, {"word/header1_first.xml", "fh"},
                                                       {"word/footer1_first.xml", "ff"}};
  for (const auto& [name, text] : parts) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(r.parts.count(name));
    EXPECT_EQ(ParagraphTexts(r.Part(name)), std::vector<std::string>{text});
  }
  std::string xml = r.Part("word/document.xml");
  // The numbers of the relationship ids are left open here, since only the kind and the order of
  // the references matter.
  xml = std::regex_replace(xml, std::regex("rId\\d+"), "rId");
  xml = std::regex_replace(xml, std::regex("[\\n\\t]"), "");
  const size_t at = xml.rfind("<w:sectPr>");
  // The whole element is compared because the schema fixes the order of its children: references
  // first, then type, size, margins, page numbering and title page. The 11 added to the length is
  // that of the closing tag.
  EXPECT_EQ(xml.substr(at, xml.find("</w:sectPr>", at) + 11 - at),
            "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rId\"/>"
            "<w:footerReference w:type=\"even\" r:id=\"rId\"/><w:footerReference w:type=\"default\" r:id=\"rId\"/>"
            "<w:headerReference w:type=\"first\" r:id=\"rId\"/><w:footerReference w:type=\"first\" r:id=\"rId\"/>"
            "<w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
            "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"567\" "
            "w:footer=\"567\" w:gutter=\"0\"/><w:pgNumType w:start=\"1\"/><w:titlePg/></w:sectPr>");
}

TEST_F(BodyWriter, ColumnsOfEqualAndUnequalWidth) {
  HostDescSection one;
  EXPECT_EQ(SectionXml(one).find("w:cols"), std::string::npos) << "one column writes none";
  // Without a list of widths the columns are equal: one shared space and a count are written, and
  // no w:col.
  HostDescSection two;
  two.header.sectionFlags = 0x20;
  two.columns.count = 2;
  two.columns.spacing = 720;
  two.columns.line = 15;
  EXPECT_NE(SectionXml(two).find("<w:cols w:space=\"720\" w:num=\"2\" w:sep=\"1\"/>"), std::string::npos);
  // Three widths have only two gaps between them, so the last column is written with a space of 0.
  HostDescSection three;
  three.columns.count = 3;
  three.columnWidths = {2000, 3000, 4000};
  three.columnSpacings = {300, 400};
  EXPECT_NE(SectionXml(three).find("<w:cols w:equalWidth=\"0\" w:num=\"3\"><w:col w:w=\"2000\" w:space=\"300\"/>"
                                   "<w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"4000\" w:space=\"0\"/></w:cols>"),
            std::string::npos);
  // The schema allows at most 45 w:col elements. The 45th takes the widths of columns 45 to 50,
  // which is 6 times 100 or 600; the gaps of 10 between them are not added.
  HostDescSection many;
  many.columns.count = 50;
  many.columnWidths.assign(50, 100);
  many.columnSpacings.assign(49, 10);
  const std::string xml = SectionXml(many);
  EXPECT_EQ(Count(xml, "<w:col "), 45u);
  EXPECT_NE(xml.find("<w:col w:w=\"600\" w:space=\"0\"/></w:cols>"), std::string::npos) << "columns 45..50 summed";
}

TEST_F(BodyWriter, PageBordersAndTheirSpacing) {
  HostDescSection none;  // widths 0, measured from the page edge
  EXPECT_NE(SectionXml(none).find("<w:pgBorders w:display=\"allPages\" w:offsetFrom=\"page\"/>"), std::string::npos);
  // Measuring from the text is the default in the format, so with no side to draw the element
  // would carry no information and is left out.
  HostDescSection fromText;
  fromText.pageBorder->flags = 0x1;
  EXPECT_EQ(SectionXml(fromText).find("pgBorders"), std::string::npos) << "no side, from the text: nothing";
  HostDescSection sides;
  // The output below has both a first-page display and distances from the text; bit 0x1 alone is
  // what the case above uses for measuring from the text.
  sides.pageBorder->flags = 0x1 | 0x8;
  // The records count in twentieths of a point and w:sz in eighths: 15 is 0.75 point and becomes
  // 6, 30 becomes 12. Sides of width 0 are not written. The record begins with the left side, but
  // the markup must begin with the top.
  sides.pageBorder->widths = {15, 30, 0, 0};  // left, top, right, bottom
  // w:space is in whole points and may be at most 31: 700 is 35 points and is held at 31, while 20
  // is 1 point.
  sides.pageBorder->distances = {700, 20, 0, 0};
  // The red part is the lowest byte of the host's colour, so 0x0000FF is written as FF0000. The
  // value 0x40000000 comes out as auto.
  sides.pageBorder->colours = {0x0000FF, 0x40000000, 0, 0};
  EXPECT_NE(SectionXml(sides).find("<w:pgBorders w:display=\"firstPage\" w:offsetFrom=\"text\">"
                                   "<w:top w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"auto\"/>"
                                   "<w:left w:val=\"single\" w:sz=\"6\" w:space=\"31\" w:color=\"FF0000\"/></w:pgBorders>"),
            std::string::npos);
}

TEST_F(BodyWriter, PageMarginsCarryTheRequiredGutter) {
  // The margins are given as left, top, right and bottom. All four differ, as do the header and
  // footer distances, so two values that changed places would be noticed.
  HostDescSection s = Section(12240, 15840, {1000, 800, 1100, 900});
  s.header.headerDistance = 400;
  s.header.footerDistance = 500;
  EXPECT_NE(SectionXml(s).find("<w:pgMar w:top=\"800\" w:right=\"1100\" w:bottom=\"900\" w:left=\"1000\" "
                               "w:header=\"400\" w:footer=\"500\" w:gutter=\"0\"/>"),
            std::string::npos);
}

TEST_F(BodyWriter, OneByteTextIsReadInItsCodePage) {
  // In code page 1252 both accented letters are one byte each, E9 and FC. In the UTF-8 result they
  // take two bytes each.
  HostDescStory story = PlainStory(u"caf\u00E9 \u00FC");
  story.oneByteText = true;
  story.codePage = 1252;
  EXPECT_EQ(ParagraphTexts(Body(OneSection(story))), (std::vector<std::string>{"caf\xC3\xA9 \xC3\xBC"}));
}

TEST_F(BodyWriter, FontTableListsTheDefaultsAndEveryRunFont) {
  HostDescStory story = PlainStory(u"x");
  story.paragraphs[0].runs[0].font.face = u"Unknown Face";
  story.paragraphs[0].runs.push_back(TextRun(u"y"));
  story.paragraphs[0].runs[1].font.face = u"courier new";
  ExportResult r = ExportToMemory(BuildHostDocument(OneSection(story)));
  ASSERT_EQ(r.code, 0);
  const std::string& fonts = r.Part("word/fontTable.xml");
  const std::regex names("w:name=\"([^\"]+)\"");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), names); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  // The vector is compared in order: three defaults, then the run fonts in the order of the text.
  // The request for courier new is listed under its proper capitals, while a face the system does
  // not know keeps the name it was asked by.
  EXPECT_EQ(found, (std::vector<std::string>{"Arial", "Times New Roman", "Symbol", "Unknown Face", "Courier New"}));
  // The substituted name keeps its request: no signature, no PANOSE, charset 00.
  const size_t unknown = fonts.find("w:name=\"Unknown Face\"");
  // Cut down to this font's entry, because other fonts in the table may well have a signature or a
  // PANOSE number.
  const std::string entry = fonts.substr(unknown, fonts.find("</w:font>", unknown) - unknown);
  EXPECT_EQ(entry.find("w:sig"), std::string::npos);
  EXPECT_EQ(entry.find("w:panose1"), std::string::npos);
  EXPECT_NE(entry.find("<w:charset w:val=\"00\"/>"), std::string::npos);
  EXPECT_NE(r.Part("word/document.xml").find("w:ascii=\"Courier New\""), std::string::npos)
      << "runs name the font as the system knows it";
}

TEST_F(BodyWriter, NumberedParagraphsTakeTheirNumbersLookFromTheirFirstRun) {
  // The doubled backslash leaves the escape for ParseHostDescription to read, here a space within
  // a font name and one at the start of a text. Both paragraphs ask for the same list; only their
  // first runs differ. The bold run at the end of the second must not count.
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(
      "paragraph\nlist decimal level=1 after=. colour=0xFF\nrun bold size=320 font=Courier\\u0020New : Big\n"
      "run : \\u0020rest\n"
      "paragraph\nlist decimal level=1 after=. colour=0xFF\nrun : plain first\nrun bold : then bold\n")));
  ASSERT_EQ(r.code, 0);
  const std::string& numbering = r.Part("word/numbering.xml");
  const size_t abstract = numbering.find("<w:abstractNum ");
  // From the first abstract list up to the end of its first level, which is the one both
  // paragraphs use.
  const std::string level = numbering.substr(abstract, numbering.find("</w:lvl>", abstract) - abstract);
  EXPECT_NE(level.find("<w:b/>"), std::string::npos) << level;
  // A size of 320 twentieths is 16 points, and w:sz counts half points.
  EXPECT_NE(level.find("<w:sz w:val=\"32\"/>"), std::string::npos);
  EXPECT_NE(level.find("<w:color w:val=\"FF0000\"/>"), std::string::npos) << "the record's number colour";
  EXPECT_EQ(level.find("w:rFonts"), std::string::npos) << "a paragraph's number has no font of its own";
  // The second paragraph's number is plain, 12-point: an instance with its own level.
  const std::string& doc = r.Part("word/document.xml");
  const std::regex numIds("<w:numId w:val=\"([0-9]+)\"/>");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), numIds); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  // Two different looks cannot share one instance, so the second paragraph refers to number 2.
  EXPECT_EQ(found, (std::vector<std::string>{"1", "2"}));
  const size_t override = numbering.find("<w:lvlOverride");
  ASSERT_NE(override, std::string::npos);
  // Bold is switched off explicitly in the second instance's own level.
  EXPECT_NE(numbering.find("<w:b w:val=\"off\"/>", override), std::string::npos);
}

TEST_F(BodyWriter, EveryStoryNumbersItsListsAfresh) {
  // Header and body describe the same kind of list at the same level. Both refer to instances in
  // the one numbering part, so separate lists need different numbers: 1 in the header and 2 in the
  // body.
  HostDescDocument doc = ParseHostDescription(
      "header default\nparagraph\nlist decimal level=1 after=.\nrun : in the header\nend\n"
      "paragraph\nlist decimal level=1 after=.\nrun : in the body\n");
  ExportResult r = ExportToMemory(BuildHostDocument(doc));
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.Part("word/header1.xml").find("<w:numId w:val=\"1\"/>"), std::string::npos);
  EXPECT_NE(r.Part("word/document.xml").find("<w:numId w:val=\"2\"/>"), std::string::npos)
      << "the body does not continue the header's list";
}

}  // namespace
}  // namespace kw::test
