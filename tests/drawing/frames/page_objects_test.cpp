// Objects of headers placed against the page, through whole imports: they become
// page-level records of the section's object list for the header's kind (not positioned
// records of the header's block), moved onto the page by the header placement; a group's
// members move with it; an object anchored to a paragraph of the header that is taller
// than half the page is dropped, the same object placed against the page kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/frames/frame_import.h"
#include "host/host_format.h"

namespace kw {
namespace {

using namespace frametest;

constexpr const char* kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";

std::string Picture(int id, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  auto n = [](int64_t v) { return std::to_string(v); };
  return "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n(id) + "\" name=\"P" + n(id) +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr>"
         "<a:xfrm><a:off x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><a:ext cx=\"" + n(cx) + "\" cy=\"" + n(cy) +
         "\"/></a:xfrm></pic:spPr></pic:pic>";
}

std::string PictureGraphic() {
  return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">" +
         Picture(2, 0, 0, 0, 0) + "</a:graphicData></a:graphic>";
}

// Two pictures side by side, 1000 twips apart, in a group of their own size.
std::string GroupGraphic() {
  return "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
         "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" "
         "cy=\"635000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>" +
         Picture(3, 0, 0, 635000, 635000) + Picture(4, 635000, 0, 635000, 635000) +
         "</wpg:wgp></a:graphicData></a:graphic>";
}

std::string Anchor(const std::string& positionH, const std::string& positionV, int64_t cx, int64_t cy,
                   const std::string& graphic = PictureGraphic()) {
  return "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" relativeHeight=\"1\">" +
         positionH + positionV + "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"H\"/>" + graphic + "</wp:anchor></w:drawing></w:r>";
}

std::string Position(const char* axis, const char* from, const std::string& child) {
  return std::string("<wp:position") + axis + " relativeFrom=\"" + from + "\">" + child + "</wp:position" + axis + ">";
}
std::string Offset(int64_t emu) { return "<wp:posOffset>" + std::to_string(emu) + "</wp:posOffset>"; }
std::string Align(const char* a) { return std::string("<wp:align>") + a + "</wp:align>"; }

struct PageRecord {
  int64_t type, x, y, width, height, wrapCode;
};

struct HeaderResult {
  uint16_t code = 0;
  std::vector<PageRecord> records;  // the default header's object list
  size_t headerPositioned = 0;      // positioned records left in the header's block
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
  for (const auto& record : story.records) {
    auto f = [&](HeadField h) { return Field(record, HeadForm::kList, h); };
    out.records.push_back({f(HeadField::kType), f(HeadField::kX), f(HeadField::kY), f(HeadField::kWidth),
                           f(HeadField::kHeight), f(HeadField::kWrapCode)});
  }
  out.headerPositioned = story.positioned;
  return out;
}

TEST(PageObjects, HeaderObjectsPlacedAgainstThePageBecomePageRecords) {
  const std::string pageTop = Position("V", "page", Offset(635000));  // 1000 twips from the page top
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::vector<int64_t>> records;  // x, y, width, height
  } cases[] = {
      // -1800 + (12240 - 2000) / 2
      {"centred on the page", Anchor(Position("H", "page", Align("center")), pageTop, 1270000, 635000),
       {{3320, 1000, 2000, 1000}}},
      {"right of the text", Anchor(Position("H", "margin", Align("right")), pageTop, 1270000, 635000),
       {{8640 - 2000, 1000, 2000, 1000}}},
      {"an offset from the page", Anchor(Position("H", "page", Offset(914400)), pageTop, 1270000, 635000),
       {{1440 - 1800, 1000, 2000, 1000}}},
      {"at the page's bottom", Anchor(Position("H", "margin", Offset(0)), Position("V", "page", Align("bottom")),
                                      1270000, 635000),
       {{0, 15840 - 1000, 2000, 1000}}},
      {"taller than half the page, kept against the page",
       Anchor(Position("H", "margin", Offset(0)), pageTop, 635000, 6350000), {{0, 1000, 1000, 10000}}},
      {"taller than half the page, dropped against the paragraph",
       Anchor(Position("H", "margin", Offset(0)), Position("V", "paragraph", Offset(0)), 635000, 6350000), {}},
      {"a group moves its members with it",
       Anchor(Position("H", "page", Offset(914400)), pageTop, 1270000, 635000, GroupGraphic()),
       {{1440 - 1800, 1000, 1000, 1000}, {1440 - 1800 + 1000, 1000, 1000, 1000}}},
      {"a centred group", Anchor(Position("H", "page", Align("center")), pageTop, 1270000, 635000, GroupGraphic()),
       {{3320, 1000, 1000, 1000}, {4320, 1000, 1000, 1000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HeaderResult r = ImportHeader(c.content);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.headerPositioned, 0u);
    ASSERT_EQ(r.records.size(), c.records.size());
    for (size_t i = 0; i < r.records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.records[i].type, hostobj::kPicture);
      EXPECT_EQ(r.records[i].x, c.records[i][0]);
      EXPECT_EQ(r.records[i].y, c.records[i][1]);
      EXPECT_EQ(r.records[i].width, c.records[i][2]);
      EXPECT_EQ(r.records[i].height, c.records[i][3]);
      EXPECT_EQ(r.records[i].wrapCode, 1);  // wrap none: header objects do not push text
    }
  }
}

// Placed against the paragraph, a header object stays a positioned record of the block.
TEST(PageObjects, HeaderObjectsPlacedAgainstTheParagraphStayInTheBlock) {
  const HeaderResult r = ImportHeader(
      Anchor(Position("H", "margin", Offset(0)), Position("V", "paragraph", Offset(0)), 635000, 635000));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.records.empty());
  EXPECT_EQ(r.headerPositioned, 1u);
}

}  // namespace
}  // namespace kw
