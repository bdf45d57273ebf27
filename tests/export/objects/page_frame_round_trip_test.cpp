// A header's text box placed against the page through both conversions: the import makes
// it a page-level frame record of the section's header list, the export writes that record
// into the header part as a VML text box placed from the margin and the page top, and the
// import of that package gives the same record again.
#include <gtest/gtest.h>

#include <string>

#include "drawing/frames/frame_import.h"
#include "export/export_harness.h"
#include "host/host_format.h"

namespace kw::test {
namespace {

using PageFrameRoundTrip = ExportTest;

constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// A yellow box 2000 x 1000 twips, centred on the page and 1000 twips below its top.
const char* kPageBox =
    "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" relativeHeight=\"3\" "
    "behindDoc=\"0\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align>"
    "</wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>635000</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:wrapNone/><wp:docPr id=\"7\" name=\"Page box\"/><a:graphic>"
    "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
    "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></wps:spPr><wps:txbx>"
    "<w:txbxContent><w:p><w:r><w:t>On the page</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>"
    "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";

// The element of the first v:shape in a part, with its attributes.
std::string FirstShape(const std::string& xml) {
  const size_t at = xml.find("<v:shape ");
  return at == std::string::npos ? std::string() : xml.substr(at, xml.find('>', at) + 1 - at);
}

TEST_F(PageFrameRoundTrip, AHeaderTextBoxOnThePageComesBackOnThePage) {
  const importtest::Parts parts = frametest::PartsWithHeader(
      "<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/>"
      "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
      "w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>",
      std::string("<w:p>") + kPageBox + "<w:r><w:t>head</w:t></w:r></w:p>", kNs);
  std::vector<uint8_t> package = importtest::BuildPackage(parts);
  std::string firstShape;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    const ImportResult imported = ImportToMemory(package);
    ASSERT_EQ(imported.code, 0);
    const frametest::SectionStory story = frametest::ReadSectionStory(imported.host, HostStoryKind::kDefaultHeader);
    ASSERT_EQ(story.records.size(), 1u);
    const frametest::PageRecord frame = frametest::ReadPageRecord(story.records[0]);
    EXPECT_EQ(frame.type, hostobj::kTextFrame);
    EXPECT_EQ(frame.x, 3320);  // from the left margin: (12240 - 2000) / 2 - 1800
    EXPECT_EQ(frame.y, 1000);
    EXPECT_EQ(frame.width, 2000);
    EXPECT_EQ(frame.height, 1000);
    EXPECT_EQ(frame.distances, (std::array<int64_t, 4>{180, 0, 180, 0}));
    EXPECT_EQ(frame.text, std::u16string(u"On the page") + u'\0');
    EXPECT_TRUE(frame.hasDocRecord);

    const ExportResult exported = ExportToMemory(imported.host);
    ASSERT_EQ(exported.code, 0);
    const std::string& header = exported.Part("word/header1.xml");
    const std::string shape = FirstShape(header);
    EXPECT_NE(shape.find("fillcolor=\"#FFFF00\""), std::string::npos) << shape;
    EXPECT_NE(shape.find("width:100pt;height:50pt;position:absolute;margin-left:166pt;margin-top:50pt;"),
              std::string::npos)
        << shape;
    EXPECT_NE(shape.find("mso-position-horizontal-relative:margin;mso-position-vertical-relative:page;"),
              std::string::npos)
        << shape;
    const size_t text = header.find(">On the page<");
    ASSERT_NE(text, std::string::npos);
    EXPECT_LT(header.find("<w:txbxContent>"), text);
    EXPECT_LT(text, header.find("</w:txbxContent>"));
    // The frame stays in the header: the body has no text box.
    EXPECT_EQ(Count(exported.Part("word/document.xml"), "<v:shape "), 0u);
    if (cycle == 1) firstShape = shape;
    else EXPECT_EQ(shape, firstShape);
    package = exported.package;
  }
}

}  // namespace
}  // namespace kw::test
