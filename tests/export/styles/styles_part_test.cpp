// word/styles.xml through QX_Export: identifiers, references to them, the styles'
// properties, numbered styles, and style records the writer refuses.
#include <gtest/gtest.h>

#include <regex>

#include "export/export_harness.h"
#include "export/styles/style_records.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using StylesPart = ExportTest;

// The description becomes a HostDescDocument, then host document bytes, then the result of a whole
// export in memory. Tests that set record fields directly skip this helper and change the
// HostDescDocument between the first two steps.
ExportResult Export(const std::string& description) {
  return ExportToMemory(BuildHostDocument(ParseHostDescription(description)));
}

// Every match of the first group of `pattern`, in order.
std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  // The iterator keeps references to both the text and the regex, so the regex has to be a named
  // local that outlives the loop. The pattern needs a capture group, because group 1 is what gets
  // collected. No match gives an empty vector.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The w:style element with that identifier.
std::string StyleElement(const std::string& styles, const std::string& id) {
  // The closing quote belongs to the key, so that looking for A1 does not stop at A11. The
  // returned text starts at the w:styleId attribute, not at the opening tag, and ends just before
  // the closing tag. An identifier that is absent gives an empty string, in which any later search
  // returns npos.
  const size_t at = styles.find("w:styleId=\"" + id + "\"");
  if (at == std::string::npos) return {};
  return styles.substr(at, styles.find("</w:style>", at) - at);
}

TEST_F(StylesPart, IdentifiersAreUniqueAndNormalKeepsItsCharacterStyleRule) {
  struct Case {
    const char* what;
    std::string styles;  // description lines
    std::vector<std::string> ids;
  };
  // Expected identifiers stand in the order of the style lines. A taken name gets a 1 appended, up
  // to three times, and then a counter takes over: six styles named A give A, A1, A11, A111, A2,
  // A3. Paragraph and character styles share one set of identifiers, and a character style Normal
  // gets Normal1 even when no other style has the name. The control character is dropped before
  // the comparison, so the plain A after it counts as a repeat.
  const Case cases[] = {
      {"a name met twice", "style : Quote\nstyle : Quote\n", {"Quote", "Quote1"}},
      {"the character style Normal", "style : Normal\nstyle char : Normal\nstyle char : Normal\n",
       {"Normal", "Normal1", "Normal11"}},
      {"a character Normal alone", "style char : Normal\n", {"Normal1"}},
      {"a name that is another's identifier", "style : A\nstyle : A1\nstyle : A\n", {"A", "A1", "A11"}},
      {"many equal names count on", "style : A\nstyle : A\nstyle : A\nstyle : A\nstyle : A\nstyle : A\n",
       {"A", "A1", "A11", "A111", "A2", "A3"}},
      {"characters XML cannot carry", "style : A\\u0001\nstyle : A\n", {"A", "A1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportResult r = Export(c.styles + "paragraph\nrun : x\n");
    ASSERT_EQ(r.code, 0);
    // The raw string needs its own delimiter, re, because the pattern itself contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(All(r.Part("word/styles.xml"), R"re(w:styleId="([^"]*)")re"), c.ids);
  }
  // The counted form starts where the appended ones stop and skips identifiers given.
  StyleIdentifierTable table;
  std::vector<std::u16string> got;
  // B2 is handed out first to block the counter's first value. The fifth B, after B, B1, B11 and
  // B111, would become B2, finds it taken and gets B3; the sixth gets B4.
  for (const char16_t* id : {u"B2", u"B", u"B", u"B", u"B", u"B", u"B"}) got.push_back(table.MakeUnique(id));
  EXPECT_EQ(got, (std::vector<std::u16string>{u"B2", u"B", u"B1", u"B11", u"B111", u"B3", u"B4"}));
}

TEST_F(StylesPart, ReferencesNameTheFinalIdentifier) {
  // Style numbers in parent, next, style and cstyle count from 1 in the order of the style lines.
  // Here 1 is Normal, 2 Quote, 3 Quote1, 4 the character style Normal1, 5 Emphasis and 6 Quote11.
  // A list line belongs to the style or paragraph before it, so the first one numbers style 6.
  ExportResult r = Export(
      "style : Normal\n"
      "style parent=1 next=4 : Quote\n"
      "style parent=1 next=2 : Quote\n"
      "style char : Normal\n"
      "style char parent=4 : Emphasis\n"
      "style parent=1 : Quote\n"
      "list decimal level=1 after=.\n"
      "paragraph style=3\nrun : second quote\n"
      "paragraph style=6\nlist decimal level=1 after=.\nrun cstyle=4 : numbered, in the renamed Normal\n");
  ASSERT_EQ(r.code, 0);
  const std::string& styles = r.Part("word/styles.xml");
  // Style 2 names style 4, which comes later in the list and is renamed. The reference can only be
  // right if the identifiers are settled before the references are written.
  EXPECT_NE(StyleElement(styles, "Quote").find("<w:next w:val=\"Normal1\"/>"), std::string::npos);
  EXPECT_NE(StyleElement(styles, "Quote1").find("<w:next w:val=\"Quote\"/>"), std::string::npos);
  EXPECT_NE(StyleElement(styles, "Emphasis").find("<w:basedOn w:val=\"Normal1\"/>"), std::string::npos);
  const std::string& doc = r.Part("word/document.xml");
  EXPECT_EQ(All(doc, R"re(<w:pStyle w:val="([^"]*)")re"), (std::vector<std::string>{"Quote1", "Quote11"}));
  // The run and the paragraph mark after it.
  EXPECT_EQ(All(doc, R"re(<w:rStyle w:val="([^"]*)")re"), (std::vector<std::string>{"Normal1", "Normal1"}));
  // The numbered style's list level names it by its identifier too.
  EXPECT_EQ(All(r.Part("word/numbering.xml"), R"re(<w:pStyle w:val="([^"]*)")re"), (std::vector<std::string>{"Quote11"}));
}

TEST_F(StylesPart, BasedOnAndNextFollowTheRules) {
  // The styles are 1 Normal, 2 Body, 3 Strong, 4 Under Character, 5 Self and 6 Loose. A next of 0
  // or 99 lies outside them and falls back to style 1. A parent is written only if it is another
  // style of the same type, whereas a style may well name itself as next, as Self does.
  ExportResult r = Export(
      "style : Normal\n"
      "style parent=1 next=0 : Body\n"
      "style char : Strong\n"
      "style parent=3 next=99 : Under Character\n"
      "style parent=5 next=5 : Self\n"
      "style char parent=-4 : Loose\n"
      "paragraph\nrun : x\n");
  ASSERT_EQ(r.code, 0);
  const std::string& styles = r.Part("word/styles.xml");
  EXPECT_EQ(StyleElement(styles, "Normal").find("w:basedOn"), std::string::npos) << "Normal has no parent";
  EXPECT_NE(StyleElement(styles, "Body").find("<w:basedOn w:val=\"Normal\"/>"), std::string::npos);
  EXPECT_NE(StyleElement(styles, "Body").find("<w:next w:val=\"Normal\"/>"), std::string::npos) << "next 0: style 1";
  const std::string under = StyleElement(styles, "Under Character");
  EXPECT_EQ(under.find("w:basedOn"), std::string::npos) << "a parent of another type";
  EXPECT_NE(under.find("<w:next w:val=\"Normal\"/>"), std::string::npos) << "an index beyond the styles";
  EXPECT_EQ(StyleElement(styles, "Self").find("w:basedOn"), std::string::npos);
  EXPECT_NE(StyleElement(styles, "Self").find("<w:next w:val=\"Self\"/>"), std::string::npos);
  EXPECT_EQ(StyleElement(styles, "Loose").find("w:basedOn"), std::string::npos) << "style 1 is a paragraph style";
  EXPECT_EQ(StyleElement(styles, "Strong").find("w:next"), std::string::npos) << "character styles have no next";
  // Exactly one style carries the default mark, so neither the character styles nor the later
  // paragraph styles may have it.
  EXPECT_EQ(Count(styles, "w:default=\"1\""), 1u);
  EXPECT_NE(styles.find("w:styleId=\"Normal\" w:default=\"1\""), std::string::npos) << "the first style";
}

TEST_F(StylesPart, AStyleWithoutParentKeepsAllItsParagraphProperties) {
  // Style 1 names no parent (index 0 gives itself): comparing it with itself used to
  // leave its spacing, indents and alignment out of styles.xml.
  ExportResult r = Export(
      "style after=240 left=567 align=centre : Normal\n"
      "style char : Strong\n"
      "style parent=2 before=120 : Under Character\n"
      "style parent=1 before=120 after=240 left=567 align=centre : Body\n"
      "paragraph\nrun : x\n");
  ASSERT_EQ(r.code, 0);
  const std::string& styles = r.Part("word/styles.xml");
  const std::string normal = StyleElement(styles, "Normal");
  EXPECT_NE(normal.find("w:after=\"240\""), std::string::npos) << normal;
  EXPECT_NE(normal.find("<w:ind w:left=\"567\""), std::string::npos);
  EXPECT_NE(normal.find("<w:jc w:val=\"center\"/>"), std::string::npos);
  const std::string under = StyleElement(styles, "Under Character");
  EXPECT_NE(under.find("w:before=\"120\""), std::string::npos) << "not based on anything: all written";
  // Left alignment is written out although the description gives none: with a character style as
  // parent there is nothing to inherit from, so no value may be left out as equal.
  EXPECT_NE(under.find("<w:jc w:val=\"left\"/>"), std::string::npos);
  // A style based on another writes only what differs from it.
  const std::string body = StyleElement(styles, "Body");
  // The match includes the end of the element right after w:before, which proves that w:after is
  // absent too. Body has the same 240 as Normal there, and the same indent and alignment, so 120
  // before is its one difference.
  EXPECT_NE(body.find("<w:spacing w:before=\"120\"/>"), std::string::npos) << body;
  EXPECT_EQ(body.find("w:ind"), std::string::npos);
  EXPECT_EQ(body.find("w:jc"), std::string::npos);
}

TEST_F(StylesPart, AStyleWritesTheCharacterPropertiesItDoesNotInherit) {
  ExportResult r = Export(
      "style font=Cambria size=240 colour=0x8A5A34 : Normal\n"
      "style parent=1 font=Cambria size=240 colour=0x8A5A34 bold : Bold Body\n"
      "style parent=1 font=Calibri size=320 colour=0x8A5A34 italic strike underline=1 baseline=60 "
      "background=0x00FFFF : Everything\n"
      "style parent=3 font=Calibri size=320 colour=0x8A5A34 strike underline=1 baseline=60 "
      "background=0x00FFFF : Upright\n"
      "style char font=Consolas size=220 : Code\n"
      "style char parent=5 font=Consolas size=220 bold : Code Bold\n"
      "style char font=Consolas size=220 colour=0x0000FF bold mask=0x84 : Red Bold\n"
      "style char parent=7 font=Consolas size=220 colour=0x0000FF mask=0x84 : Red Plain\n"
      "paragraph\nrun : x\n");
  ASSERT_EQ(r.code, 0);
  const std::string& styles = r.Part("word/styles.xml");
  // The names stand in the order in which the elements are written, since the comparison below is
  // of whole vectors and a change of order fails it.
  const std::vector<std::string> all = {"rFonts", "b", "bCs", "i", "iCs", "strike", "color", "position",
                                        "sz", "szCs", "u", "shd"};
  struct Case {
    const char* id;
    std::vector<std::string> written;  // the children of the style's w:rPr
  };
  // A property is written when it differs from the parent's, which includes switching it off:
  // Upright lacks the italic of Everything and so writes i and iCs, and Red Plain does the same
  // for bold. Everything keeps the colour of Normal, so color is missing from its list.
  const Case cases[] = {
      {"Normal", all},  // based on none
      {"Bold Body", {"b", "bCs"}},
      {"Everything", {"rFonts", "i", "iCs", "strike", "position", "sz", "szCs", "u", "shd"}},
      {"Upright", {"i", "iCs"}},
      {"Code", all},  // a character style is not based on a paragraph style
      {"Code Bold", {"b", "bCs"}},
      {"Red Bold", {"b", "bCs", "color"}},  // only what its mask says it sets
      {"Red Plain", {"b", "bCs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string style = StyleElement(styles, c.id);
    const size_t rPr = style.find("<w:rPr>");
    ASSERT_NE(rPr, std::string::npos) << style;
    // Skipping the 7 characters of the opening w:rPr tag keeps that tag out of the list, and
    // closing tags do not match because of their slash. The search runs to the end of the style,
    // so the lists hold as long as w:rPr is its last child.
    EXPECT_EQ(All(style.substr(rPr + 7), R"re(<w:(\w+))re"), c.written);
  }
}

TEST_F(StylesPart, RunsLeaveTheColourShadingAndPositionOfTheirStylesToThem) {
  // A style's colour, background and baseline are its own in styles.xml, and a run that
  // has the same leaves them to it; a character style's override those of the paragraph's
  // style as far as its mask says it sets them.
  ExportResult r = Export(
      "style colour=0x8A5A34 background=0x00FFFF baseline=60 : Normal\n"
      "style char colour=0x0000FF background=0x00FFFF baseline=60 : Red\n"
      "style char colour=0x0000FF mask=0x80 : Only Red\n"
      "paragraph\n"
      "run colour=0x8A5A34 background=0x00FFFF baseline=60 : as its style\n"
      "run colour=0x00FF00 background=0x00FFFF baseline=60 : green\n"
      "run background=0x00FFFF baseline=60 : automatic\n"
      "run colour=0x8A5A34 baseline=60 : no background\n"
      "run colour=0x8A5A34 background=0x00FFFF : on the line\n"
      "run colour=0x0000FF background=0x00FFFF baseline=60 cstyle=2 : red as its character style\n"
      "run colour=0x8A5A34 background=0x00FFFF baseline=60 cstyle=2 : the paragraph's colour\n"
      "run colour=0x0000FF background=0x00FFFF baseline=60 cstyle=3 : the rest from the paragraph's style\n"
      "run colour=0x0000FF cstyle=3 : its own background and position\n");
  ASSERT_EQ(r.code, 0);
  const std::string normal = StyleElement(r.Part("word/styles.xml"), "Normal");
  // Host colours hold red in the lowest byte, so 0x8A5A34 is written as 345A8A and 0x00FFFF as
  // FFFF00. The baseline of 60 comes out as 6, because w:position counts half-points.
  EXPECT_NE(normal.find("<w:color w:val=\"345A8A\"/>"), std::string::npos) << normal;
  EXPECT_NE(normal.find("w:fill=\"FFFF00\""), std::string::npos);
  EXPECT_NE(normal.find("<w:position w:val=\"6\"/>"), std::string::npos);
  EXPECT_NE(StyleElement(r.Part("word/styles.xml"), "Red").find("<w:color w:val=\"FF0000\"/>"), std::string::npos);

  // The colour, shading and position elements of each run's w:rPr, in order.
  const std::string& document = r.Part("word/document.xml");
  std::vector<std::string> runs;
  // The search text includes the closing bracket, so w:rPr is not taken for a run. The properties
  // of the paragraph mark lie outside any w:r element and add no entry, which leaves one entry for
  // each run line of the description.
  for (size_t at = document.find("<w:r>"); at != std::string::npos; at = document.find("<w:r>", at + 1)) {
    const std::string run = document.substr(at, document.find("</w:r>", at) - at);
    std::string written;
    for (const std::string& e : All(run, R"re(<w:(color|shd|position) )re")) written += (written.empty() ? "" : " ") + e;
    runs.push_back(written);
  }
  // An empty entry means that the run leaves all three to its styles. The seventh run has the
  // paragraph style's colour but must still write it, because character style 2 would turn it red.
  // Character style 3 sets the colour alone, so the eighth run matches the paragraph's style in
  // the rest, while the ninth has neither background nor baseline and must write both.
  const std::vector<std::string> expected = {"", "color", "color", "shd", "position", "", "color", "",
                                             "position shd"};
  EXPECT_EQ(runs, expected);
  // The list above compares element names alone; these two checks look at the values.
  EXPECT_NE(document.find("<w:color w:val=\"auto\"/>"), std::string::npos) << "the automatic run";
  EXPECT_NE(document.find("<w:color w:val=\"345A8A\"/>"), std::string::npos) << "under the character style";
}

TEST_F(StylesPart, ANumberedStyleRegistersItsList) {
  // The list line follows style 2 and so belongs to that style. The style refers to list 1, and
  // the numbering part has to carry the start, format and suffix given here.
  ExportResult r = Export(
      "style : Normal\n"
      "style parent=1 next=1 bold : Numbered\n"
      "list upperRoman level=1 after=. start=4 suffix=space\n"
      "paragraph style=2\nrun : text\n");
  ASSERT_EQ(r.code, 0);
  const std::string numbered = StyleElement(r.Part("word/styles.xml"), "Numbered");
  EXPECT_NE(numbered.find("<w:numId w:val=\"1\"/>"), std::string::npos) << numbered;
  const std::string& numbering = r.Part("word/numbering.xml");
  EXPECT_NE(numbering.find("<w:start w:val=\"4\"/>"), std::string::npos) << "a style keeps its start";
  EXPECT_NE(numbering.find("<w:numFmt w:val=\"upperRoman\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("<w:suff w:val=\"space\"/>"), std::string::npos);
  // The paragraph without a list record of its own switches the style's number off.
  EXPECT_NE(r.Part("word/document.xml").find("<w:numId w:val=\"0\"/>"), std::string::npos);
}

TEST_F(StylesPart, AStylesStringIndexesNameTheDocumentRecordsNames) {
  ExportResult r = Export(
      "name first\n"
      "style : Normal\n"
      "style parent=1 : Listed\n"
      "list decimal level=1 prefix=Step\\u0020 suffixtext=: before=( after=)\n"
      "paragraph\nrun : x\n");
  ASSERT_EQ(r.code, 0);
  // The texts reached through the indexes win over the literal parentheses given in the same list
  // line, which would have produced (%1).
  EXPECT_NE(r.Part("word/numbering.xml").find("<w:lvlText w:val=\"Step %1:\"/>"), std::string::npos);

  // Indexes of 0 or beyond the names fall back to the literal characters.
  HostDescDocument doc = ParseHostDescription("style : Normal\nstyle : Listed\nparagraph\nrun : x\n");
  // The record is changed in place before the document is built. The description has no name
  // lines, so index 40 points past the names and the characters in value9 and value11 surround the
  // number instead.
  HostDescStyle& listed = doc.record.styles[1];
  listed.list.listKind = 3;
  listed.list.nameIndex16 = 40;
  listed.list.value9 = u'(';
  listed.list.value11 = u')';
  ExportResult beyond = ExportToMemory(BuildHostDocument(doc));
  ASSERT_EQ(beyond.code, 0);
  EXPECT_NE(beyond.Part("word/numbering.xml").find("<w:lvlText w:val=\"(%1)\"/>"), std::string::npos);
}

TEST_F(StylesPart, StylesOfAnotherTypeStopTheExport) {
  // Style 1 is sound in each round, so a single record of an unknown type is enough to end the
  // export with code 9 and an empty package.
  for (uint16_t type : {0, 3, 0xFFFF}) {
    SCOPED_TRACE(type);
    HostDescDocument doc = ParseHostDescription("style : Normal\nstyle : Odd\nparagraph\nrun : x\n");
    doc.record.styles[1].type = type;
    ExportResult r = ExportToMemory(BuildHostDocument(doc));
    EXPECT_EQ(r.code, 9);
    EXPECT_TRUE(r.package.empty());
  }
}

// Numbering does not depend on styles: the paragraph still gets list 1 and the document's
// relationships still name the numbering part, while the styles part and the paragraph style
// references are left out.
TEST_F(StylesPart, NoStylesNoPartAndNoReferences) {
  ExportResult r = Export("paragraph\nlist decimal level=1 after=.\nrun : numbered without styles\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.parts.count("word/styles.xml"), 0u);
  EXPECT_EQ(r.Part("word/document.xml").find("w:pStyle"), std::string::npos);
  EXPECT_NE(r.Part("word/document.xml").find("<w:numId w:val=\"1\"/>"), std::string::npos);
  EXPECT_NE(r.Part("word/_rels/document.xml.rels").find("numbering.xml"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
