// Stored drawings on export: the Strict markup the import kept is converted into
// wps/wpg/wpc under mc:AlternateContent, or, when it does not convert, the object is
// written as its picture with nothing of the attempt left.
#include <gtest/gtest.h>

#include "export/export_harness.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using StoredDrawingExport = ExportTest;

// Only the opening tag, binding w, a and wp to their Strict namespaces; Export adds the root and
// the closing tag. It has no line break because Export places it on a single description line that
// ends at the newline.
const std::string kDocument =
    R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main" )"
    R"(xmlns:a="http://purl.oclc.org/ooxml/drawingml/main" )"
    R"(xmlns:wp="http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing">)";

// The name and id go in unescaped, so they must already be valid inside an XML attribute. The
// inner markup follows wp:cNvPr directly.
std::string Shape(const std::string& inner, const std::string& id = "1", const std::string& name = "Shape 1") {
  return R"(<wp:wsp><wp:cNvPr id=")" + id + R"(" name=")" + name + R"("/>)" + inner + "</wp:wsp>";
}
// 914400 EMU is one inch, or 1440 twips, the width and height that Export gives the object.
const std::string kPlainSpPr =
    R"(<wp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wp:spPr>)";

// Drops each newline together with the tabs right after it, so an expected string can run across
// element boundaries: "<a>", newline, two tabs, "<b>" becomes "<a><b>". Tabs elsewhere and all
// spaces are kept.
std::string Compact(const std::string& xml) {
  std::string out;
  for (size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '\n') {
      while (i + 1 < xml.size() && xml[i + 1] == '\t') ++i;
      continue;
    }
    out += xml[i];
  }
  return out;
}

// The body of a document holding the drawings (one inline object each) in one paragraph.
std::string Export(const std::vector<std::string>& roots, const std::string& name = "Drawing") {
  std::string text = "paragraph\nrun : ";
  // One escaped placeholder character in the run for each object line written below. The doubled
  // backslash leaves the escape as text for the description parser.
  for (size_t i = 0; i < roots.size(); ++i) text += "\\u0001";
  text += "\n";
  for (const std::string& root : roots)
    text += "object drawing inline width=1440 height=1440 name=" + name + " png=2,2 : " + kDocument + root +
            "</w:document>\n";
  const ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(text)));
  EXPECT_EQ(r.code, 0);
  // A failed export gives an empty string, so tests that look for expected markup fail without
  // reading a part that may not be there.
  return r.code == 0 ? Compact(r.Part("word/document.xml")) : std::string();
}

TEST_F(StoredDrawingExport, ConversionCases) {
  struct Case {
    const char* what;
    std::string root;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // A quadratic curve needs two points, the control point and the end; this one has a single
  // point.
  const std::string quad = R"(<wp:spPr><a:custGeom><a:pathLst><a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
                           R"(<a:quadBezTo><a:pt x="5" y="5"/></a:quadBezTo></a:path></a:pathLst></a:custGeom></wp:spPr>)";
  const std::string noY = R"(<wp:spPr><a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="0"/></a:moveTo></a:path></a:pathLst></a:custGeom></wp:spPr>)";
  const std::string noB = R"(<wp:spPr><a:custGeom><a:rect l="0" t="0" r="r"/></a:custGeom></wp:spPr>)";
  // The start of a picture element. Among the present strings it means that the object was written
  // as its picture; among the absent ones, that the drawing converted without one.
  const std::string picture = R"(<pic:pic )";
  // A group root around `members` nested groups around a shape.
  auto nest = [](int members) {
    // The wp:wgp root counts as a group as well, so nest(63) is 64 groups deep and nest(64) is 65.
    // The two cases using them stand on either side of the limit.
    std::string inner = Shape(kPlainSpPr, "9", "Deep");
    for (int i = 0; i < members; ++i) inner = "<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr/>" + inner + "</wp:grpSp>";
    return R"(<wp:wgp><wp:cNvPr id="8" name="G"/>)" + inner + "</wp:wgp>";
  };
  // Faults differ in reach. An unknown dash loses just its value and gradients are dropped from
  // the fill, but a bad path point or an incomplete text rectangle turns the whole object into its
  // picture. Those cases also check that no wps, wpg or similar markup remains from the attempt.
  // DOCPR in an expected string stands for the id the export gave the object, which is not known
  // beforehand.
  const Case cases[] = {
      {"the root's offset is the frame's; a member keeps its own",
       R"(<wp:wgp><wp:cNvPr id="1" name="G"/><wp:grpSpPr><a:xfrm><a:off x="914400" y="5"/><a:ext cx="1" cy="1"/></a:xfrm></wp:grpSpPr>)" +
           Shape(R"(<wp:spPr><a:xfrm><a:off x="914400" y="7"/><a:ext cx="1" cy="1"/></a:xfrm></wp:spPr>)", "2", "M") + "</wp:wgp>",
       {R"(<wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/>)", R"(<a:off x="914400" y="7"/>)", R"(<mc:Choice Requires="wpg">)"}, {picture}},
      {"an empty rotation is 0",
       Shape(R"(<wp:spPr><a:xfrm rot=""><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm></wp:spPr>)"),
       {R"(<a:xfrm rot="0">)"}, {}},
      {"gradients go, a solid fill with alpha stays",
       Shape(R"(<wp:spPr><a:gradFill><a:gsLst/></a:gradFill><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill></wp:spPr>)"),
       {R"(<a:solidFill><a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill>)"}, {"gradFill"}},
      {"a quadratic curve with one point", Shape(quad), {picture}, {"wps:", "mc:AlternateContent", "quadBezTo"}},
      {"a point without y", Shape(noY), {picture}, {"wps:", "a:pt"}},
      {"a text rectangle without b", Shape(noB), {picture}, {"wps:", "a:rect "}},
      {"a dash the table does not know loses its value",
       Shape(R"(<wp:spPr><a:ln w="100"><a:prstDash val="wave"/></a:ln></wp:spPr>)"), {R"(<a:ln w="100"><a:prstDash/></a:ln>)"}, {}},
      {"the root takes the object's id and name; a connection to it follows",
       R"(<wp:wgp><wp:cNvPr id="7" name="Shape 3"/><wp:grpSpPr/>)" +
           std::string(R"(<wp:wsp><wp:cNvPr id="8" name="Line"/><wp:cNvCnPr><a:stCxn id="7" idx="1"/><a:endCxn id="99" idx="2"/></wp:cNvCnPr>)") +
           kPlainSpPr + "<wp:bodyPr/></wp:wsp></wp:wgp>",
       {R"(<a:stCxn id="DOCPR" idx="1"/>)", R"(<a:endCxn id="99" idx="2"/>)", R"(<wpg:cNvPr id="DOCPR" name="Drawing"/>)"}, {"Shape 3"}},
      {"a canvas member group is a wgp",
       R"(<wp:wpc><wp:grpSp><wp:cNvPr id="3" name="In"/>)" + Shape(kPlainSpPr, "4", "S") + "</wp:grpSp></wp:wpc>",
       {R"(<wpc:wpc><wpg:wgp><wpg:cNvPr id=")", R"(<mc:Choice Requires="wpc">)", "<wpc:extLst>"}, {picture}},
      {"a group without children", R"(<wp:wgp></wp:wgp>)", {picture}, {"wpg:"}},
      {"a shape without locks gets empty ones, the marker before bodyPr",
       Shape(kPlainSpPr + R"(<wp:bodyPr wrap="none"/>)"),
       {R"(<wps:cNvSpPr/><wps:spPr>)", R"(</wps:spPr><wps:extLst><a:ext uri="{A2A0BA46-8DB7-4952-BFCE-B747086F0524}"><qx19:MarkupObject qx23:val="drawing" qx23:pict="rId)",
        R"(</wps:extLst><wps:bodyPr wrap="none"/></wps:wsp>)"},
       {}},
      {"64 groups deep", nest(63), {R"(<mc:Choice Requires="wpg">)", R"(name="Deep")"}, {picture}},
      {"65 groups deep", nest(64), {picture}, {"wpg:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = Export({c.root});
    std::string docPr;
    // The searched text is 14 characters long, so the id starts at at + 14 and runs to the next
    // quote.
    if (const size_t at = xml.find(R"(<wp:docPr id=")"); at != std::string::npos)
      docPr = xml.substr(at + 14, xml.find('"', at + 14) - at - 14);
    // Taken by value because the placeholder is replaced in the copy while the case table stays
    // const. One DOCPR per string is replaced, the first.
    for (std::string p : c.present) {
      if (const size_t at = p.find("DOCPR"); at != std::string::npos) p.replace(at, 5, docPr);
      EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
    }
    for (const std::string& a : c.absent) EXPECT_EQ(xml.find(a), std::string::npos) << a;
  }
}

// Both shapes come in with id 1 and name A, in objects that are both named Same, so any
// distinction between them in the output has to come from the export.
TEST_F(StoredDrawingExport, EveryDrawingRootHasItsOwnIdAndName) {
  const std::string xml = Export({Shape(kPlainSpPr, "1", "A"), Shape(kPlainSpPr, "1", "A")}, "Same");
  std::vector<std::string> docPr, cNvPr;
  // Collects the whole attribute text up to the closing "/>", 10 characters being the length of
  // the searched tag start. Stepping at by one moves past the match so that the next search finds
  // the next element.
  for (size_t at = 0; (at = xml.find("<wp:docPr ", at)) != std::string::npos; ++at)
    docPr.push_back(xml.substr(at + 10, xml.find("/>", at) - at - 10));
  for (size_t at = 0; (at = xml.find("<wps:cNvPr ", at)) != std::string::npos; ++at)
    cNvPr.push_back(xml.substr(at + 11, xml.find("/>", at) - at - 11));
  ASSERT_EQ(docPr.size(), 2u);
  // Compared in document order: each shape's root must carry exactly the attributes of the
  // wp:docPr that belongs to its own object.
  EXPECT_EQ(docPr, cNvPr);
  EXPECT_NE(docPr[0], docPr[1]);
}

TEST_F(StoredDrawingExport, MarkupThatIsNoStoredDrawingIsThePicture) {
  // These replace the whole stored markup, so they bypass Export and its Strict document element.
  // In turn: a document type declaration, a wps shape that is itself the root, a w prefix bound to
  // a foreign namespace, and text that is not well formed.
  const char* roots[] = {
      "<!DOCTYPE x [<!ENTITY e 'x'>]><w:document/>",
      R"(<wps:wsp xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"/>)",
      "<w:document xmlns:w=\"urn:w\"><!-- c --><wp:wsp xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\"/></w:document>",
      "<not well formed",
  };
  for (const char* root : roots) {
    SCOPED_TRACE(root);
    const std::string text = std::string("paragraph\nrun : \\u0001\nobject drawing inline png=2,2 : ") + root + "\n";
    const ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(text)));
    // None of this markup may fail the export: the code stays 0 and the picture is written in
    // place of the drawing.
    ASSERT_EQ(r.code, 0);
    const std::string& xml = r.Part("word/document.xml");
    EXPECT_NE(xml.find("<pic:pic "), std::string::npos);
    EXPECT_EQ(xml.find("AlternateContent"), std::string::npos);
  }
  // 100,000 nested elements neither crash nor convert.
  std::string nested = kDocument + "<wp:wsp>";
  // Every element is closed again, so the markup is well formed and its depth is what gets
  // exercised. Code that recurses once per level could run out of stack here.
  for (int i = 0; i < 100000; ++i) nested += "<a:x>";
  for (int i = 0; i < 100000; ++i) nested += "</a:x>";
  nested += "</wp:wsp></w:document>";
  const ExportResult r = ExportToMemory(
      BuildHostDocument(ParseHostDescription("paragraph\nrun : \\u0001\nobject drawing inline png=2,2 : " + nested + "\n")));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Part("word/document.xml").find("AlternateContent"), std::string::npos);
}

}  // namespace
}  // namespace kw::test
