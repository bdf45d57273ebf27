// The styles part: which styles become host styles and with what, basedOn chains merged
// with their cycles cut and their depth bounded, the default paragraph style, paragraph and
// character styles applied to the text, and a styles part that fails.
#include "parts/styles_import.h"

#include <gtest/gtest.h>

#include "parts/styles_test_support.h"

namespace {

using namespace stylestest;

// The w:name always equals the identifier, so the tests can look a style up by its id with
// StyleNamed(). The attributes text is pasted straight after the quoted id and therefore has to
// begin with a space, as in " w:default=\"1\"".
std::string Style(const std::string& type, const std::string& id, const std::string& inner,
                  const std::string& attributes = "") {
  return "<w:style w:type=\"" + type + "\" w:styleId=\"" + id + "\"" + attributes + "><w:name w:val=\"" + id +
         "\"/>" + inner + "</w:style>";
}
// Goes into the inner text of Style(), which puts it after the w:name element.
std::string Based(const std::string& parent) { return "<w:basedOn w:val=\"" + parent + "\"/>"; }
std::string RPr(const std::string& inner) { return "<w:rPr>" + inner + "</w:rPr>"; }
// Goes into the first argument of P(), which wraps it in a w:pPr element.
std::string PStyle(const std::string& id) { return "<w:pStyle w:val=\"" + id + "\"/>"; }

// Sets no properties of its own, so whatever a derived style shows comes from elsewhere. It is put
// first in the lists below, which gives it index 1.
const std::string kNormal = Style("paragraph", "Normal", "", " w:default=\"1\"");

// A null record counts as not bold, so a false answer alone does not prove that the style exists;
// the tests check the pointer separately where that matters.
bool Bold(const kw::HostStyleRecord* s) { return s && s->font.weight == 700; }
bool Italic(const kw::HostStyleRecord* s) { return s && s->font.italic != 0; }

// Seven styles go in and three come out: the default character style, the table and numbering
// styles and the one of unknown type give no host style. The others keep their document order.
TEST(StylesPart, KeptStylesAndTheirOrder) {
  const std::string styles = Styles(
      kNormal + Style("character", "DefaultParagraphFont", "", " w:default=\"1\"") +
      Style("table", "TableNormal", "") + Style("numbering", "NoList", "") + Style("character", "Strong", RPr("<w:b/>")) +
      Style("paragraph", "Heading1", Based("Normal") + RPr("<w:b/>")) + Style("other", "Odd", ""));
  const auto doc = Import(P(""), styles);
  ASSERT_EQ(doc.code, 0);
  // The subscripts below need exactly these three records, so a wrong count ends the test here.
  ASSERT_EQ(doc.styles.size(), 3u);
  EXPECT_EQ(doc.styles[0].name, u"Normal");
  EXPECT_EQ(doc.styles[0].type, 1);
  EXPECT_EQ(doc.styles[0].builtinIndex, 1);  // "Normal" is built-in style 0
  EXPECT_EQ(doc.styles[1].name, u"Strong");
  EXPECT_EQ(doc.styles[1].type, 2);
  EXPECT_EQ(doc.styles[2].name, u"Heading1");
  // The stored value is the built-in number plus one, leaving 0 for a style that is not built in:
  // Heading1 is built-in style 1 and is stored as 2.
  EXPECT_EQ(doc.styles[2].builtinIndex, 2);
  // Style references are one-based positions in doc.styles, so 1 names styles[0], which is Normal.
  // The value 0 means no parent.
  EXPECT_EQ(doc.styles[2].parent, 1);
  EXPECT_TRUE(Bold(&doc.styles[2]));
  EXPECT_FALSE(Bold(&doc.styles[0]));
}

// The paragraph imported here has no w:pStyle, so the style it ends up with is the default
// paragraph style. A w:default style comes first, then a paragraph style named Normal, and failing
// both a new one is made. If another kind of style already holds the name, the new one is called
// Normal1.
TEST(StylesPart, DefaultParagraphStyleIsMadeWhenMissing) {
  struct Case {
    const char* what;
    std::string styles;
    const char16_t* defaultName;
  } cases[] = {
      {"no default, no Normal", Styles(Style("paragraph", "Body", "")), u"Normal"},
      {"a style named Normal that is no paragraph style",
       Styles(Style("character", "Normal", "") + Style("paragraph", "Body", "")), u"Normal1"},
      {"Normal without w:default", Styles(Style("paragraph", "Body", "") + Style("paragraph", "Normal", "")),
       u"Normal"},
      {"a w:default paragraph style", Styles(Style("paragraph", "Normal", "") + Style("paragraph", "Body", "", " w:default=\"1\"")),
       u"Body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto doc = Import(P(""), c.styles);
    ASSERT_EQ(doc.code, 0);
    ASSERT_FALSE(doc.paragraphs.empty());
    // The lookup returns null for index 0, so the next check also shows that the paragraph was
    // given a style at all.
    const auto* s = doc.Style(doc.paragraphs[0].style);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, std::u16string(c.defaultName));
  }
}

// Bold and the size reach Child only through Parent, while italic is its own. Since Child stands
// first in the part, merging in plain document order would find Parent not yet read.
TEST(StylesPart, BasedOnMergesTheParentFirst) {
  // The child names its parent before the parent is defined.
  const std::string styles =
      Styles(kNormal + Style("paragraph", "Child", Based("Parent") + RPr("<w:i/>")) +
             Style("paragraph", "Parent", Based("Normal") + RPr("<w:b/><w:sz w:val=\"28\"/>")));
  const auto doc = Import(P(PStyle("Child")), styles);
  const auto* child = doc.StyleNamed(u"Child");
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(Bold(child));
  EXPECT_TRUE(Italic(child));
  // The size 28 is in half-points, that is 14 pt or 280 twentieths of a point, and the host keeps
  // it as a negative height.
  EXPECT_EQ(child->font.height, -280);
  EXPECT_EQ(doc.Style(child->parent)->name, u"Parent");
}

// A and B are each based on the other. Both document orders are run because the style that is
// reached first could otherwise decide the outcome.
TEST(StylesPart, BasedOnCycleIsCut) {
  for (const auto& order : {std::string("AB"), std::string("BA")}) {
    SCOPED_TRACE(order);
    const std::string a = Style("paragraph", "A", Based("B") + RPr("<w:b/>"));
    const std::string b = Style("paragraph", "B", Based("A") + RPr("<w:i/>"));
    const auto doc = Import(P(PStyle("A")) + P(PStyle("B")), Styles(kNormal + (order == "AB" ? a + b : b + a)));
    ASSERT_EQ(doc.code, 0);
    const auto* sa = doc.StyleNamed(u"A");
    const auto* sb = doc.StyleNamed(u"B");
    ASSERT_TRUE(sa && sb);
    // Both keep their own properties; the host's parents form no cycle.
    EXPECT_TRUE(Bold(sa) && !Italic(sa));
    EXPECT_TRUE(Italic(sb) && !Bold(sb));
    // Either link may be the one that is cut. What counts is that at least one parent is 0, so a
    // walk up the parents comes to an end.
    EXPECT_TRUE(sa->parent == 0 || sb->parent == 0);
  }
}

// S64 has the 64 ancestors S0 to S63 and still gets the bold of S0. S65 would have 65, so it loses
// its basedOn and starts a chain of its own. S66 to S69 hang from S65 and are therefore not bold,
// yet they keep their parents.
TEST(StylesPart, ChainDeeperThanItsBoundLosesItsBasedOn) {
  // S0 is bold; S(i) is based on S(i - 1). The chain is merged over 64 ancestors at most.
  for (const bool childrenFirst : {false, true}) {
    SCOPED_TRACE(childrenFirst);
    std::vector<std::string> chain;
    // Only S0 carries w:b and has no parent, so bold in a later style proves that the merge went
    // all the way down to S0.
    for (int i = 0; i < 70; ++i)
      chain.push_back(Style("paragraph", "S" + std::to_string(i),
                            (i ? Based("S" + std::to_string(i - 1)) : RPr("<w:b/>"))));
    // With the list reversed, S69 comes first and each style is defined before its parent. The
    // bound has to fall on the same style, S65, in both directions.
    if (childrenFirst) std::reverse(chain.begin(), chain.end());
    std::string all = kNormal;
    for (const auto& s : chain) all += s;
    const auto doc = Import(P(""), Styles(all));
    ASSERT_EQ(doc.code, 0);
    EXPECT_TRUE(Bold(doc.StyleNamed(u"S64")));
    const auto* cut = doc.StyleNamed(u"S65");
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(Bold(cut));
    // Parent 0 shows that the link itself is gone from the host record, besides the inherited
    // properties.
    EXPECT_EQ(cut->parent, 0);
    const auto* last = doc.StyleNamed(u"S69");
    EXPECT_FALSE(Bold(last));
    // The cut happens once, at S65. The last style is far beyond the bound when counted from S0,
    // but only four steps from S65, so its own link stays.
    EXPECT_EQ(doc.Style(last->parent)->name, u"S68");
  }
}

// A paragraph style cannot take a character style as its parent, and a style based on itself is
// the shortest possible cycle. In both cases the link becomes 0 and nothing is merged, so Para
// does not pick up the bold of Char.
TEST(StylesPart, BasedOnAcrossTypesIsDropped) {
  const std::string styles = Styles(kNormal + Style("character", "Char", RPr("<w:b/>")) +
                                    Style("paragraph", "Para", Based("Char")) + Style("paragraph", "Self", Based("Self")));
  const auto doc = Import(P(""), styles);
  EXPECT_EQ(doc.StyleNamed(u"Para")->parent, 0);
  EXPECT_FALSE(Bold(doc.StyleNamed(u"Para")));
  EXPECT_EQ(doc.StyleNamed(u"Self")->parent, 0);
}

// Four outcomes are covered: another paragraph style is stored as its index, a style followed by
// itself as 0, a table style gives the default paragraph style, and an unknown identifier gives 0.
TEST(StylesPart, NextStyle) {
  const std::string styles = Styles(
      kNormal + Style("paragraph", "Heading1", "<w:next w:val=\"Body\"/>") + Style("paragraph", "Body", "<w:next w:val=\"Body\"/>") +
      Style("paragraph", "ToTable", "<w:next w:val=\"Grid\"/>") + Style("table", "Grid", "") +
      Style("paragraph", "ToNothing", "<w:next w:val=\"Missing\"/>"));
  const auto doc = Import(P(""), styles);
  EXPECT_EQ(doc.Style(doc.StyleNamed(u"Heading1")->next)->name, u"Body");
  EXPECT_EQ(doc.StyleNamed(u"Body")->next, 0);  // itself
  // Grid exists in the part but has no host record that an index could name, unlike Missing below,
  // which is not found at all.
  EXPECT_EQ(doc.Style(doc.StyleNamed(u"ToTable")->next)->name, u"Normal");  // the default paragraph style
  EXPECT_EQ(doc.StyleNamed(u"ToNothing")->next, 0);
}

TEST(StylesPart, BuiltinIndexAndName) {
  // The last style is written out by hand because Style() always adds a w:name element.
  const std::string styles =
      Styles(kNormal + Style("paragraph", "Heading2", "") + Style("paragraph", "Heading3", "", " w:customStyle=\"1\"") +
             "<w:style w:type=\"paragraph\" w:styleId=\"NoName\"/>");
  const auto doc = Import(P(""), styles);
  // Built-in number 2 plus one, counted as for Heading1 above.
  EXPECT_EQ(doc.StyleNamed(u"Heading2")->builtinIndex, 3);
  EXPECT_EQ(doc.StyleNamed(u"Heading3")->builtinIndex, 0);  // a custom style is no built-in style
  // A style without w:name goes by its identifier.
  ASSERT_NE(doc.StyleNamed(u"NoName"), nullptr);
}

// Three layers meet here: Quote inherits the spacing of 200 from Normal, adds an indent of 720 and
// centring, and the third paragraph overrides that indent with 100 of its own.
TEST(StylesPart, ParagraphsTakeTheirStyleAndDirectPropertiesWin) {
  const std::string styles = Styles(
      Style("paragraph", "Normal", "<w:pPr><w:spacing w:after=\"200\"/></w:pPr>" + RPr("<w:sz w:val=\"22\"/>"),
            " w:default=\"1\"") +
      Style("paragraph", "Quote", Based("Normal") + "<w:pPr><w:ind w:left=\"720\"/><w:jc w:val=\"center\"/></w:pPr>"));
  const auto doc = Import(P("") + P(PStyle("Quote")) + P(PStyle("Quote") + "<w:ind w:left=\"100\"/>"), styles);
  ASSERT_EQ(doc.code, 0);
  // The same package is imported once more for its raw block, since the Paragraph entries that
  // Read() makes hold text, list part and style but not the paragraph format or the run fonts
  // checked below.
  const auto r = importtest::ImportParts(PackageParts(P("") + P(PStyle("Quote")) + P(PStyle("Quote") + "<w:ind w:left=\"100\"/>"), styles, ""));
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  // Reads the block that starts at byte 14 directly, where the Read() helper takes the offset from
  // the document's header. The reader has to be given its buffer first.
  reader.Read(size_t{14});
  ASSERT_GE(reader.ParagraphCount(), 3u);
  // Format indexes are one-based in the block while ParagraphFormat() counts from zero, hence the
  // subtraction; the font indexes further down follow the same rule.
  const auto f0 = reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1);
  const auto f1 = reader.ParagraphFormat(reader.Paragraph(1).formatIndex - 1);
  const auto f2 = reader.ParagraphFormat(reader.Paragraph(2).formatIndex - 1);
  EXPECT_EQ(f0.spaceAfter, 200);
  EXPECT_EQ(f1.spaceAfter, 200);
  EXPECT_EQ(f1.leftIndent, 720);
  // Only the two bits under the mask are compared, so other flags may change without breaking the
  // test. Centring gives 0x8000 there.
  EXPECT_EQ(f1.flags & 0xC000, 0x8000);
  EXPECT_EQ(f2.leftIndent, 100);
  EXPECT_EQ(doc.Style(doc.paragraphs[0].style)->name, u"Normal");
  EXPECT_EQ(doc.Style(doc.paragraphs[1].style)->name, u"Quote");
  // The runs carry their paragraph's style; the run font follows the style's size.
  const auto run = reader.RunExt(0);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->styleIndex, doc.paragraphs[0].style);
  // The size 22 in half-points is 11 pt, or 220 twentieths of a point, stored negative. No run
  // property sets it, so it can only come from the style.
  EXPECT_EQ(reader.LoadFont(reader.Run(0).fontIndex - 1).font.height, -220);
}

// Bold in a paragraph style and bold in a character style cancel each other out instead of adding
// up. The first run gets bold from Normal and again from Emph and ends at weight 400, while the
// second has only Normal's and stays at 700.
TEST(StylesPart, CharacterStyleTogglesAndNamesTheRun) {
  const std::string styles =
      Styles(Style("paragraph", "Normal", RPr("<w:b/>"), " w:default=\"1\"") + Style("character", "Emph", RPr("<w:b/><w:i/>")));
  const std::string body = "<w:p><w:r><w:rPr><w:rStyle w:val=\"Emph\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>";
  const auto r = importtest::ImportParts(PackageParts(body, styles, ""));
  ASSERT_EQ(r.code, 0);
  const auto doc = Read(r);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  ASSERT_GE(reader.RunCount(), 2u);
  const auto a = reader.LoadFont(reader.Run(0).fontIndex - 1).font;
  const auto b = reader.LoadFont(reader.Run(1).fontIndex - 1).font;
  // The character style's bold toggles the paragraph style's off; its italic comes on.
  EXPECT_EQ(a.weight, 400);
  EXPECT_EQ(a.italic, 1);
  EXPECT_EQ(b.weight, 700);
  // A run with its own character style carries that style's index; a run without one carries the
  // index of its paragraph's style.
  EXPECT_EQ(doc.Style(reader.RunExt(0)->styleIndex)->name, u"Emph");
  EXPECT_EQ(doc.Style(reader.RunExt(1)->styleIndex)->name, u"Normal");
  // The character style's record says which properties it sets: bold and italic.
  EXPECT_EQ(doc.StyleNamed(u"Emph")->propertyMask, 0x4 | 0x8);
}

// No style is marked as default and none is called Normal, so the paragraph's style has to be
// made. Both the made style and Plain, which sets nothing itself, start from the document
// defaults.
TEST(StylesPart, DocumentDefaults) {
  const std::string styles = Styles(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"28\"/><w:i/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr></w:pPrDefault></w:docDefaults>" +
      Style("paragraph", "Plain", ""));
  const auto r = importtest::ImportParts(PackageParts(P(""), styles, ""));
  ASSERT_EQ(r.code, 0);
  const auto doc = Read(r);
  // "Normal" is made from the defaults, and so is every style.
  const auto* plain = doc.StyleNamed(u"Plain");
  ASSERT_NE(plain, nullptr);
  // The default size of 28 half-points becomes -280, and the spacing of 160 below arrives
  // unchanged.
  EXPECT_EQ(plain->font.height, -280);
  EXPECT_EQ(plain->paragraph.spaceAfter, 160);
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  EXPECT_EQ(reader.ParagraphFormat(reader.Paragraph(0).formatIndex - 1).spaceAfter, 160);
  // The run has no properties of its own, so the italic comes down from the defaults through the
  // made style.
  EXPECT_EQ(reader.LoadFont(reader.Run(0).fontIndex - 1).font.italic, 1);
}

// The theme reference in the defaults must not outlive the merge with a style that names a plain
// face, or code text would appear in Calibri. Within a single w:rFonts element the order is the
// opposite: the theme attribute beats the face beside it.
TEST(StylesPart, AStylesFontNameWinsOverTheDefaultsThemeFont) {
  // The defaults name the theme's minor font; a style names its own face (as code styles
  // do), another names a face and a theme font in one element, where the theme font wins.
  const std::string styles = Styles(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
      "</w:rPr></w:rPrDefault></w:docDefaults>" +
      Style("paragraph", "Normal", "", " w:default=\"1\"") +
      Style("character", "Code", RPr("<w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\"/>")) +
      Style("character", "Both", RPr("<w:rFonts w:ascii=\"Consolas\" w:asciiTheme=\"majorHAnsi\"/>")));
  const std::string body =
      "<w:p><w:r><w:rPr><w:rStyle w:val=\"Code\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:rStyle w:val=\"Both\"/></w:rPr><w:t>c</w:t></w:r></w:p>";
  importtest::Parts parts = PackageParts(body, styles, "");
  // PackageParts() writes no theme, so the part is added here and its relationship below. Without
  // the relationship the document would not refer to the part.
  parts["word/theme/theme1.xml"] =
      R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="t"><a:themeElements>)"
      R"(<a:fontScheme name="f"><a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/>)"
      R"(</a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/>)"
      R"(</a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
  std::string& rels = parts["word/_rels/document.xml.rels"];
  // The new entry has to go before the closing tag, which rfind locates in the text that
  // PackageParts() has already finished.
  rels.insert(rels.rfind("</Relationships>"),
              R"(<Relationship Id="rT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)");
  const auto r = importtest::ImportParts(parts);
  ASSERT_EQ(r.code, 0);
  const auto doc = Read(r);
  EXPECT_EQ(doc.StyleNamed(u"Code")->font.FaceName(), "Consolas");
  EXPECT_EQ(doc.StyleNamed(u"Normal")->font.FaceName(), "Calibri");
  kw::HostBlockReader reader;
  reader.SetBuffer(r.block);
  reader.Read(size_t{14});
  ASSERT_GE(reader.RunCount(), 3u);
  const auto face = [&](size_t run) {
    const auto& name = reader.LoadFont(reader.Run(run).fontIndex - 1).ext.faceName;
    // The face name sits in a fixed array, so the text is cut at the first NUL, or taken whole if
    // there is none.
    return std::u16string(name.data(), std::find(name.begin(), name.end(), u'\0'));
  };
  EXPECT_EQ(face(0), u"Consolas");
  EXPECT_EQ(face(1), u"Calibri");
  EXPECT_EQ(face(2), u"Cambria");
}

// The paragraphs have no w:numPr themselves; the number comes from their style. No level is given
// there either, so the style takes level 0, whose text and indent are checked further down.
TEST(StylesPart, NumberedStyleNumbersItsParagraphs) {
  const std::string numbering = Numbering(
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"Item %1 -\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>");
  const std::string styles =
      Styles(kNormal + Style("paragraph", "ListNumber", "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>"));
  const auto doc = Import(P(PStyle("ListNumber")) + P(PStyle("ListNumber")), styles, numbering);
  ASSERT_EQ(doc.code, 0);
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 2u);
  // The level starts at 1 and both paragraphs share the list, so the second one holds 2.
  EXPECT_EQ(n[1]->list.value14, 2);
  // The style's record holds its number, with its strings in the document record's names.
  const auto* s = doc.StyleNamed(u"ListNumber");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->list.listKind, 3);
  EXPECT_EQ(s->list.value5 & 0x3, 0x2);  // a style's number goes on
  // The style sets no indent itself; 720 comes from the w:pPr of the numbering level.
  EXPECT_EQ(s->paragraph.leftIndent, 720);
  // Name indexes are one-based, with 0 for no name. Both bounds are asserted before the index is
  // used as a subscript.
  ASSERT_GT(s->list.nameIndex16, 0);
  ASSERT_LE(s->list.nameIndex16, doc.docNames.size());
  // The level text "Item %1 -" is split at its placeholder: what stands before %1 is stored under
  // nameIndex16 and what follows it under nameIndex18, each with its blank.
  EXPECT_EQ(doc.docNames[s->list.nameIndex16 - 1], u"Item ");
  EXPECT_EQ(doc.docNames[s->list.nameIndex18 - 1], u" -");
}

// A styles part that cannot be used does not fail the import, which still returns 0. The document
// simply has no styles, and not even a default paragraph style is made for it.
TEST(StylesPart, FailingStylesPartLeavesNoStyles) {
  struct Case {
    const char* what;
    std::string styles;
  } cases[] = {
      {"malformed", Styles(Style("paragraph", "Normal", RPr("<w:b/>"))).substr(0, 120)},
      {"no style", Styles("<w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault></w:docDefaults>")},
      {"another root", std::string("<w:numbering ") + kW + "/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = importtest::ImportParts(PackageParts(P(""), c.styles, ""));
    ASSERT_EQ(r.code, 0);
    const auto doc = Read(r);
    EXPECT_TRUE(doc.styles.empty());
    ASSERT_FALSE(doc.paragraphs.empty());
    EXPECT_EQ(doc.paragraphs[0].style, 0);
    // Nothing of the part stays: runs keep the import's own defaults.
    kw::HostBlockReader reader;
    reader.SetBuffer(r.block);
    reader.Read(size_t{14});
    // The second case has w:b in its document defaults; weight 400 shows that these defaults are
    // dropped together with the rest of the part.
    EXPECT_EQ(reader.LoadFont(reader.Run(0).fontIndex - 1).font.weight, 400);
  }
}

// The functions work on the import's own list, which also counts table styles: Normal is 1, Char
// 2, Grid 3 and the two Twice styles 4 and 5. These indexes are therefore not the ones of the host
// records.
TEST(StylesPart, LookUpsAndApplying) {
  const std::string styles = Styles(kNormal + Style("character", "Char", "") + Style("table", "Grid", "") +
                                    Style("paragraph", "Twice", "") + Style("paragraph", "Twice", RPr("<w:b/>")));
  KeptImport kept(PackageParts(P(""), styles, ""));
  kw::CImport& im = *kept.import;
  EXPECT_EQ(kw::FindStyle(im, u"Missing"), 0u);
  EXPECT_EQ(kw::FindStyle(im, u"Twice"), 4u);  // the first of an identifier
  EXPECT_EQ(kw::FindStyleByName(im, u"Char"), 2u);
  EXPECT_FALSE(kw::ApplyParagraphStyle(im, 0));
  EXPECT_FALSE(kw::ApplyParagraphStyle(im, kw::FindStyle(im, u"Char")));
  // A table style is accepted here although it has no host record. A character style, index 0 and
  // an index past the end of the list are refused.
  EXPECT_TRUE(kw::ApplyParagraphStyle(im, kw::FindStyle(im, u"Grid")));
  EXPECT_FALSE(kw::ApplyParagraphStyle(im, 99));
}

// Table styles do not appear among the host styles, so the conditions are read from the kept
// import object.
TEST(StylesPart, TableStyleConditionsAreRecordedWithTheirMasks) {
  const std::string styles = Styles(
      kNormal + Style("table", "Grid",
                      "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + RPr("<w:b/>") +
                          "<w:tblPr/></w:tblStylePr><w:tblStylePr w:type=\"lastCol\">" + RPr("<w:i/>") +
                          "</w:tblStylePr><w:tblStylePr w:type=\"nonsense\">" + RPr("<w:i/>") + "</w:tblStylePr>"));
  KeptImport kept(PackageParts(P(""), styles, ""));
  const kw::StyleRecord* grid = kept.import->Styles().At(kw::FindStyle(*kept.import, u"Grid"));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->conditions, nullptr);
  EXPECT_EQ(grid->conditions->paragraphMask, 0x800u);
  // Each known condition adds its own bit: firstRow gives 0x800 and lastCol 0x100. The paragraph
  // mask has just the first, as lastCol holds no w:pPr, and the unknown type adds no bit to
  // either.
  EXPECT_EQ(grid->conditions->runMask, 0x800u | 0x100u);
  EXPECT_FALSE(grid->conditions->lists[5].run.empty());  // firstRow
  EXPECT_FALSE(grid->conditions->lists[6].run.empty());  // lastCol
}

// The limit counts bytes in the given code page, not characters. At most 31 bytes of face are
// kept, and a two-byte character is never split to fill the last place.
TEST(StylesPart, FaceIsCutAtACharacterAndKeepsItsTerminator) {
  struct Case {
    const char16_t* face;
    uint32_t codePage;
    size_t length;
  } cases[] = {
      {u"Arial", 1252, 5},
      {u"A very long face name that goes on and on", 1252, 31},
      // Two bytes per character in 932: fifteen fit, the sixteenth would not leave room for the NUL.
      {u"\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57", 932, 30},
      {u"a\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57", 932, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // In the last case one byte for the letter and two for each of fifteen characters make 31, so
    // the sixteenth character is dropped.
    const auto bytes = kw::HostStyleFace(c.face, c.codePage);
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    EXPECT_EQ(n, c.length);
    EXPECT_EQ(bytes.back(), 0);
  }
}

}  // namespace
