// Text boxes of headers placed against the page, through whole imports: each becomes a
// page-level record of the section's object list for the header's kind (a text frame's
// 36-byte head, the frame's own host document, the extension with its full size and name),
// moved onto the page by the header placement like a page picture; a group's text-box
// members become records of their own beside its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/frames/frame_import.h"
#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "host/host_records.h"

namespace kw {
namespace {

using namespace frametest;

constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"";

std::string N(int64_t v) { return std::to_string(v); }

std::string TextBox(const std::string& text, const std::string& spPr = "<wps:spPr/>", const std::string& cNvPr = "") {
  return "<wps:wsp>" + cNvPr + "<wps:cNvSpPr txBox=\"1\"/>" + spPr + "<wps:txbx><w:txbxContent><w:p><w:r><w:t>" + text +
         "</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
}

std::string ShapeGraphic(const std::string& shape) {
  return "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" +
         shape + "</a:graphicData></a:graphic>";
}

// A text box 2000 twips wide in a group 3000 x 1000 beside a picture 1000 x 1000.
std::string GroupGraphic() {
  return "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
         "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1905000\" "
         "cy=\"635000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1905000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"3\" name=\"P3\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
         "<a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" "
         "cy=\"635000\"/></a:xfrm></pic:spPr></pic:pic>" +
         TextBox("In the group",
                 "<wps:spPr><a:xfrm><a:off x=\"635000\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>"
                 "</wps:spPr>",
                 "<wps:cNvPr id=\"4\" name=\"Member box\"/>") +
         "</wpg:wgp></a:graphicData></a:graphic>";
}

std::string Anchor(const std::string& positionH, const std::string& positionV, int64_t cx, int64_t cy,
                   const std::string& graphic, const std::string& distances = "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"") {
  return "<w:r><w:drawing><wp:anchor " + distances + " relativeHeight=\"1\">" + positionH + positionV +
         "<wp:extent cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\"/><wp:wrapNone/><wp:docPr id=\"7\" name=\"Page box\"/>" +
         graphic + "</wp:anchor></w:drawing></w:r>";
}

std::string Position(const char* axis, const char* from, const std::string& child) {
  return std::string("<wp:position") + axis + " relativeFrom=\"" + from + "\">" + child + "</wp:position" + axis + ">";
}
std::string Offset(int64_t emu) { return "<wp:posOffset>" + N(emu) + "</wp:posOffset>"; }
std::string Align(const char* a) { return std::string("<wp:align>") + a + "</wp:align>"; }

std::string VmlBox(const std::string& style, const std::string& text) {
  return "<w:r><w:pict><v:shape id=\"vbox\" style=\"" + style + "\"><v:textbox><w:txbxContent><w:p><w:r><w:t>" + text +
         "</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}

struct HeaderResult {
  uint16_t code = 0;
  std::vector<PageRecord> records;  // the default header's object list
  size_t headerPositioned = 0;      // positioned records left in the header's block
  std::u16string headerText;
};

// A document of one section (page 12240 x 15840, left and right margins 1800) whose
// default header holds `header` as its paragraph's content.
HeaderResult ImportHeader(const std::string& header) {
  const importtest::Parts parts = PartsWithHeader(
      "<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/>"
      "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
      "w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>",
      "<w:p>" + header + "<w:r><w:t>head</w:t></w:r></w:p>", kNs);
  const importtest::ImportResult r = importtest::ImportParts(parts);
  HeaderResult out;
  out.code = r.code;
  if (r.code != 0) return out;
  const SectionStory story = ReadSectionStory(r.block, HostStoryKind::kDefaultHeader);
  for (const auto& record : story.records) out.records.push_back(ReadPageRecord(record));
  out.headerPositioned = story.positioned;
  const importtest::HostDocument d = importtest::ReadHostDocument(r.block);
  std::vector<HostParsedSection> parsed;
  ReadSectionTable(parsed, d.sections[0], 0, 1);
  if (const size_t block = parsed[0].storyBlock[static_cast<size_t>(HostStoryKind::kDefaultHeader)]) {
    HostBlockReader reader;
    reader.SetBuffer(d.sections[0]);
    reader.Read(block);
    out.headerText = reader.Text();
  }
  return out;
}

const std::u16string kParagraphEnd(1, u'\0');

TEST(PageFrames, HeaderTextBoxesPlacedAgainstThePageBecomePageFrameRecords) {
  const std::string pageTop = Position("V", "page", Offset(635000));  // 1000 twips from the page top
  struct Case {
    const char* what;
    std::string content;
    int64_t x, y, width, height;     // the head's (sizes clamped)
    int32_t fullWidth, fullHeight;   // the extension's
    std::array<int64_t, 4> distances;
    std::u16string text;
    std::string name;
  } cases[] = {
      // -1800 + (12240 - 2000) / 2
      {"centred on the page",
       Anchor(Position("H", "page", Align("center")), pageTop, 1270000, 635000, ShapeGraphic(TextBox("On the page")),
              "distT=\"12700\" distB=\"25400\" distL=\"114300\" distR=\"63500\""),
       3320, 1000, 2000, 1000, 2000, 1000, {180, 20, 100, 40}, u"On the page", "Page box"},
      {"wider than the head holds", Anchor(Position("H", "page", Offset(0)), pageTop, 25400000, 635000,
                                           ShapeGraphic(TextBox("Wide"))),
       -1800, 1000, 32767, 1000, 40000, 1000, {0, 0, 0, 0}, u"Wide", "Page box"},
      // No room for its text and no host to measure it: its insets (144 each) and border
      // allowance (two pixels, 30 twips) before its record is made.
      {"of no width", Anchor(Position("H", "page", Offset(0)), pageTop, 0, 635000, ShapeGraphic(TextBox("Narrow"))),
       -1800, 1000, 144 + 144 + 30, 1000, 144 + 144 + 30, 1000, {0, 0, 0, 0}, u"Narrow", "Page box"},
      {"against the bottom margin",
       Anchor(Position("H", "margin", Offset(0)), Position("V", "bottomMargin", Offset(0)), 1270000, 635000,
              ShapeGraphic(TextBox("Low"))),
       0, 15840 - 1440, 2000, 1000, 2000, 1000, {0, 0, 0, 0}, u"Low", "Page box"},
      {"a VML text box against the page",
       VmlBox("position:absolute;margin-left:72pt;margin-top:36pt;width:144pt;height:36pt;z-index:5;"
              "mso-position-horizontal-relative:page;mso-position-vertical-relative:page",
              "VML on the page"),
       // VML's default line (0.75pt) adds its allowance, its default distances are 9pt.
       1440 - 1800 - 7, 720 - 7, 2880 + 15, 720 + 15, 2880 + 15, 720 + 15, {180, 0, 180, 0}, u"VML on the page",
       "vbox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HeaderResult r = ImportHeader(c.content);
    ASSERT_EQ(r.code, 0);
    // Out of the header's block: no positioned record and no anchor left in its text.
    EXPECT_EQ(r.headerPositioned, 0u);
    EXPECT_EQ(r.headerText, u"head" + kParagraphEnd);
    ASSERT_EQ(r.records.size(), 1u);
    const PageRecord& p = r.records[0];
    EXPECT_EQ(p.type, hostobj::kTextFrame);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.fullWidth, c.fullWidth);
    EXPECT_EQ(p.fullHeight, c.fullHeight);
    EXPECT_EQ(p.wrapCode, 1);  // header objects placed against the page do not push text
    EXPECT_EQ(p.flags & hostobj::kAbsolutePosition, hostobj::kAbsolutePosition);
    EXPECT_EQ(p.scaleX, 100);
    EXPECT_EQ(p.scaleY, 100);
    EXPECT_EQ(p.distances, c.distances);
    EXPECT_EQ(p.text, c.text + kParagraphEnd);
    EXPECT_TRUE(p.hasDocRecord);
    EXPECT_EQ(p.name, c.name);
  }
}

// A group placed against the page gives one record per picture and text-box member, each
// moved onto the page with the group.
TEST(PageFrames, AGroupsTextBoxMembersBecomePageFrameRecords) {
  struct Case {
    const char* what;
    std::string h;
    int64_t x;  // the group's left edge
  } cases[] = {
      {"an offset from the page", Position("H", "page", Offset(914400)), 1440 - 1800},
      {"centred on the page", Position("H", "page", Align("center")), (12240 - 3000) / 2 - 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HeaderResult r = ImportHeader(Anchor(c.h, Position("V", "page", Offset(635000)), 1905000, 635000, GroupGraphic()));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.headerPositioned, 0u);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].type, hostobj::kPicture);
    EXPECT_EQ(r.records[0].x, c.x);
    EXPECT_EQ(r.records[0].width, 1000);
    const PageRecord& frame = r.records[1];
    EXPECT_EQ(frame.type, hostobj::kTextFrame);
    EXPECT_EQ(frame.x, c.x + 1000);
    EXPECT_EQ(frame.y, 1000);
    EXPECT_EQ(frame.width, 2000);
    EXPECT_EQ(frame.height, 1000);
    EXPECT_EQ(frame.text, u"In the group" + kParagraphEnd);
    EXPECT_TRUE(frame.hasDocRecord);
  }
}

}  // namespace
}  // namespace kw
