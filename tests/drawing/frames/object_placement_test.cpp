// The horizontal placement of floating objects against their anchor paragraph, through
// whole imports: the paragraph's indents for the column and character references, and,
// for an object made in a table cell, the cell (its left edge, its width, and for an
// object laid out in the cell its inner distances, which clamp the position unless the
// object does not wrap).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/frames/frame_import.h"

namespace kw {
namespace {

using namespace frametest;

constexpr const char* kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A picture 1000 twips wide, placed horizontally by `positionH`.
std::string Anchor(const std::string& positionH, const std::string& attributes = "",
                   const std::string& wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>") {
  return std::string("<w:r><w:drawing") + kNs + "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" " +
         attributes + ">" + positionH +
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"635000\" cy=\"317500\"/>" +
         wrap +
         "<wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
         "name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill>"
         "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

std::string H(const char* from, const std::string& child) {
  return std::string("<wp:positionH relativeFrom=\"") + from + "\">" + child + "</wp:positionH>";
}
std::string Align(const char* a) { return std::string("<wp:align>") + a + "</wp:align>"; }
std::string Offset(int64_t emu) { return "<wp:posOffset>" + std::to_string(emu) + "</wp:posOffset>"; }

// A table of two 3000-twip columns with inner distances of 108 on both sides; `content`
// goes into the second cell's paragraph.
std::string InTable(const std::string& content) {
  return "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"108\" "
         "w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol "
         "w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"3000\" "
         "w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"3000\" "
         "w:type=\"dxa\"/></w:tcPr><w:p>" +
         content + "<w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
}

// Page 12240 wide with 1440 margins: text width 9360.
TEST(ObjectPlacement, ParagraphIndentsAndTableCellsPlaceFloatingObjects) {
  const std::string indented = "<w:pPr><w:ind w:left=\"720\" w:right=\"360\"/></w:pPr>";
  struct Case {
    const char* what;
    std::string body;
    int64_t x, flags;
  } cases[] = {
      {"column, left: the left indent", "<w:p>" + indented + Anchor(H("column", Align("left"))) + "</w:p>", 720, 2},
      {"column, right: before the right indent",
       "<w:p>" + indented + Anchor(H("column", Align("right"))) + "</w:p>", 9360 - 1000 - 360, 4},
      {"column, centred between the indents",
       "<w:p>" + indented + Anchor(H("column", Align("center"))) + "</w:p>", (9360 - 720 - 1000) / 2, 8},
      {"column offset: the indents do not count",
       "<w:p>" + indented + Anchor(H("column", Offset(635000))) + "</w:p>", 1000, 0},
      {"character offset at the paragraph's start: from the left indent",
       "<w:p>" + indented + Anchor(H("character", Offset(635000))) + "</w:p>", 720 + 1000, 0},
      {"margin, left, in a cell: from the cell's left edge", InTable(Anchor(H("margin", Align("left")))), -3000, 0},
      {"column, right, laid out in the cell: within its inner distances",
       InTable(Anchor(H("column", Align("right")), "layoutInCell=\"1\"")), 3000 - 216 - 1000, 4},
      {"an offset beyond the cell is clamped inside its inner distances",
       InTable(Anchor(H("column", Offset(3175000)), "layoutInCell=\"1\"")), 3000 - 1000 - 216, 0},
      {"an object that does not wrap is not clamped",
       InTable(Anchor(H("column", Offset(3175000)), "layoutInCell=\"1\"", "<wp:wrapNone/>")), 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0);
    std::vector<std::vector<uint8_t>> positioned;
    for (const Block& b : r.blocks) positioned.insert(positioned.end(), b.positioned.begin(), b.positioned.end());
    ASSERT_EQ(positioned.size(), 1u);
    EXPECT_EQ(Field(positioned[0], HeadForm::kPositioned, HeadField::kX), c.x);
    EXPECT_EQ(Field(positioned[0], HeadForm::kPositioned, HeadField::kFlags) & 0xE, c.flags);
  }
}

}  // namespace
}  // namespace kw
