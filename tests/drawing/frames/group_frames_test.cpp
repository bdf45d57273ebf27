// Groups and canvases through whole imports: a group is dissolved into its members with
// the group transform applied (inline: one U+0001 per member; floating: positioned
// records of its members; nested: the inner transform, then the outer), a canvas keeps
// its shapes in one stored drawing and lets its pictures out, and groups nested more than
// 64 deep are skipped with their content.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "drawing/frames/frame_import.h"
#include "host/host_format.h"

namespace kw {
namespace {

using namespace frametest;

constexpr const char* kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"";
constexpr const char* kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr const char* kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";

std::string Xfrm(int64_t x, int64_t y, int64_t cx, int64_t cy) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

std::string Picture(int id, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  return "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + std::to_string(id) + "\" name=\"P" + std::to_string(id) +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr>" +
         Xfrm(x, y, cx, cy) + "</pic:spPr></pic:pic>";
}

std::string Shape(int id, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  return "<wps:wsp><wps:cNvPr id=\"" + std::to_string(id) + "\" name=\"S" + std::to_string(id) +
         "\"/><wps:cNvSpPr/><wps:spPr>" + Xfrm(x, y, cx, cy) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
         "</wps:spPr><wps:bodyPr/></wps:wsp>";
}

// grpSpPr with off, ext, chOff and chExt.
std::string GroupProperties(int64_t x, int64_t y, int64_t cx, int64_t cy, int64_t chx, int64_t chy, int64_t chcx,
                            int64_t chcy) {
  return "<wpg:grpSpPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><a:chOff x=\"" +
         std::to_string(chx) + "\" y=\"" + std::to_string(chy) + "\"/><a:chExt cx=\"" + std::to_string(chcx) +
         "\" cy=\"" + std::to_string(chcy) + "\"/></a:xfrm></wpg:grpSpPr>";
}

std::string GroupGraphic(const std::string& content) {
  return std::string("<a:graphic><a:graphicData uri=\"") + kGroupUri + "\"><wpg:wgp>" +
         "<wpg:cNvGrpSpPr/>" + content + "</wpg:wgp></a:graphicData></a:graphic>";
}

std::string CanvasGraphic(const std::string& content) {
  return std::string("<a:graphic><a:graphicData uri=\"") + kCanvasUri + "\"><wpc:wpc>" + content +
         "</wpc:wpc></a:graphicData></a:graphic>";
}

std::string InlineFrame(const std::string& graphic, const std::string& docPr = "<wp:docPr id=\"1\" name=\"G\"/>") {
  return std::string("<w:r><w:drawing") + kNs + "><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/>" + docPr +
         graphic + "</wp:inline></w:drawing></w:r>";
}

// Floating at 1440 twips from the margin, 0 from the paragraph, wrapped square without
// distances.
std::string AnchorFrame(const std::string& graphic, const std::string& wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>") {
  return std::string("<w:r><w:drawing") + kNs +
         "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" relativeHeight=\"7\">"
         "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>635000</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"1270000\" cy=\"635000\"/>" +
         wrap + "<wp:docPr id=\"1\" name=\"G\"/>" + graphic + "</wp:anchor></w:drawing></w:r>";
}

// Group transform: ext 2000000 x 1000000 over chExt 1000000 x 1000000 doubles x positions
// and widths, keeps y and heights; a member at chOff lands at the group's offset.
const std::string kScaledGroup = GroupProperties(0, 0, 2000000, 1000000, 1000000, 0, 1000000, 1000000) +
                                 Picture(11, 1000000, 0, 317500, 635000) +
                                 Picture(12, 1500000, 317500, 635000, 317500);

TEST(GroupFrames, InlineGroupGivesOneCharacterPerMemberWithTheGroupTransform) {
  const Result r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" + InlineFrame(GroupGraphic(kScaledGroup)) + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const Block& b = r.blocks[0];
  EXPECT_EQ(b.text.substr(0, 3), u"a\u0001\u0001");
  ASSERT_EQ(b.inlineObjects.size(), 2u);
  ASSERT_EQ(b.entries.size(), 2u);
  // 317500 EMU doubled: 1000 twips wide, 1000 high; 635000 doubled: 2000 wide, 500 high.
  EXPECT_EQ(b.entries[0].OriginalWidth(), 1000u);
  EXPECT_EQ(b.entries[0].OriginalHeight(), 1000u);
  EXPECT_EQ(b.entries[1].OriginalWidth(), 2000u);
  EXPECT_EQ(b.entries[1].OriginalHeight(), 500u);
  for (const auto& rec : b.inlineObjects) EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kType), hostobj::kPicture);
  EXPECT_TRUE(b.positioned.empty());
}

TEST(GroupFrames, InlineGroupWithAHyperlinkPutsItsMembersInOneLinkField) {
  const Result r = ImportBody(
      "<w:p>" +
      InlineFrame(GroupGraphic(kScaledGroup), "<wp:docPr id=\"1\" name=\"G\"><a:hlinkClick r:id=\"rLink\"/></wp:docPr>") +
      "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].inlineObjects.size(), 2u);
  EXPECT_EQ(r.blocks[0].fieldData, 1u);
}

struct Placed {
  int64_t type, x, y, width, height, rank, anchor;
};

std::vector<Placed> PositionedOf(const Block& b) {
  std::vector<Placed> out;
  for (const auto& rec : b.positioned) {
    auto f = [&](HeadField h) { return Field(rec, HeadForm::kPositioned, h); };
    out.push_back({f(HeadField::kType), f(HeadField::kX), f(HeadField::kY), f(HeadField::kWidth),
                   f(HeadField::kHeight), f(HeadField::kRelativeHeight), f(HeadField::kAnchorPosition)});
  }
  return out;
}

// Floating groups, canvases and nesting: the positioned records each gives, in order
// (type, x, y, width, height; x and y of the wrap box). The frame floats 1440 twips right
// of the margin and 1000 below the paragraph; members stand where the transforms put them.
TEST(GroupFrames, FloatingGroupsAndCanvasesPlaceTheirMembers) {
  struct Case {
    const char* what;
    std::string graphic;
    std::vector<std::vector<int64_t>> records;
    size_t inlineObjects;
  } cases[] = {
      {"scaled group of two pictures", GroupGraphic(kScaledGroup),
       {{hostobj::kPicture, 1440, 1000, 1000, 1000}, {hostobj::kPicture, 1440 + 1575, 1500, 2000, 500}}, 0},
      {"group offset moves nothing: the frame places the group",
       GroupGraphic(GroupProperties(635000, 635000, 635000, 635000, 0, 0, 635000, 635000) +
                    Picture(11, 317500, 0, 317500, 317500) + Shape(12, 0, 317500, 317500, 317500)),
       // The first member wraps for the whole group: its wrap box starts at the group's corner.
       {{hostobj::kPicture, 1940 - 500, 1000, 500, 500}, {hostobj::kDrawing, 1440, 1500, 500, 500}}, 0},
      {"nested group: the inner transform, then the outer",
       GroupGraphic(GroupProperties(0, 0, 1270000, 635000, 0, 0, 635000, 635000) +
                    "<wpg:grpSp><wpg:cNvGrpSpPr/>" +
                    GroupProperties(0, 0, 635000, 635000, 635000, 635000, 1270000, 1270000) +
                    Picture(11, 635000, 635000, 1270000, 1270000) + "</wpg:grpSp>"),
       {{hostobj::kPicture, 1440, 1000, 2000, 1000}}, 0},
      {"canvas: one stored drawing for its shapes, its picture shifted by the canvas",
       CanvasGraphic("<wpc:bg><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></wpc:bg>" +
                     Shape(11, 0, 0, 317500, 317500) + Picture(12, 635000, 317500, 317500, 317500) +
                     Shape(13, 317500, 0, 317500, 317500)),
       // The picture keeps the default wrap distance of 180 twips on its left.
       {{hostobj::kDrawing, 1440, 1000, 2000, 1000}, {hostobj::kPicture, 1440 + 1000 - 180, 1000 + 500, 500, 500}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p><w:r><w:t>x</w:t></w:r>" + AnchorFrame(c.graphic) + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.blocks.size(), 1u);
    const Block& b = r.blocks[0];
    EXPECT_EQ(CountUnits(b.text, u'\u0001'), c.inlineObjects);
    const std::vector<Placed> placed = PositionedOf(b);
    ASSERT_EQ(placed.size(), c.records.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(placed[i].type, c.records[i][0]);
      EXPECT_EQ(placed[i].x, c.records[i][1]);
      EXPECT_EQ(placed[i].y, c.records[i][2]);
      EXPECT_EQ(placed[i].width, c.records[i][3]);
      EXPECT_EQ(placed[i].height, c.records[i][4]);
      EXPECT_EQ(placed[i].anchor, 1);
    }
  }
}

// The members of a floating group share its place in the z-order; a group in front of
// the text stays above a picture behind it whatever its members' own values.
TEST(GroupFrames, MembersOfAFloatingGroupAreRankedWithTheGroup) {
  const std::string behind =
      std::string("<w:r><w:drawing") + kNs +
      "><wp:anchor relativeHeight=\"1\" behindDoc=\"1\"><wp:positionH relativeFrom=\"margin\"><wp:posOffset>0"
      "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset>"
      "</wp:positionV><wp:extent cx=\"635000\" cy=\"635000\"/><wp:wrapNone/><wp:docPr id=\"5\" name=\"B\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">" +
      Picture(5, 0, 0, 635000, 635000) + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  const Result r = ImportBody("<w:p>" + AnchorFrame(GroupGraphic(kScaledGroup)) + behind + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const std::vector<Placed> placed = PositionedOf(r.blocks[0]);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].rank, 1);
  EXPECT_EQ(placed[1].rank, 2);
  EXPECT_EQ(placed[2].rank, -1);
}

// What gives no object: an empty group, a member group named with the ignore marker, and
// groups nested more than 64 deep,
// skipped with the picture in them; 64 levels still carry theirs.
TEST(GroupFrames, EmptyIgnoredAndTooDeepGroupsGiveNothing) {
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<wpg:grpSp><wpg:cNvGrpSpPr/><wpg:grpSpPr/>";
      close += "</wpg:grpSp>";
    }
    return GroupGraphic(open + Picture(11, 0, 0, 635000, 635000) + close);
  };
  struct Case {
    const char* what;
    std::string graphic;
    size_t objects;
  } cases[] = {
      {"empty group", GroupGraphic("<wpg:grpSpPr/>"), 0},
      {"a member group named with the ignore marker",
       GroupGraphic("<wpg:grpSpPr/><wpg:grpSp><wpg:cNvPr id=\"3\" name=\"_qx_ignoreG\"/><wpg:cNvGrpSpPr/>" +
                    kScaledGroup + "</wpg:grpSp>"),
       0},
      {"a member named with the ignore marker", GroupGraphic("<wpg:grpSpPr/>" +
                                                              std::string("<pic:pic><pic:nvPicPr><pic:cNvPr id=\"4\" name=\"_qx_ignoreP\"/>"
                                                                          "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/>"
                                                                          "</pic:blipFill><pic:spPr/></pic:pic>") +
                                                              Picture(12, 0, 0, 635000, 635000)),
       1},
      {"64 levels", nested(63), 1},
      {"65 levels", nested(64), 0},
      {"1000 levels", nested(999), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p>" + InlineFrame(c.graphic) + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks[0].inlineObjects.size(), c.objects);
    EXPECT_EQ(CountUnits(r.blocks[0].text, u'\u0001'), c.objects);
  }
  // Nesting beyond what the XML reader takes is malformed input.
  EXPECT_EQ(ImportBody("<w:p>" + InlineFrame(nested(10000)) + "</w:p>").code, 2);
}

// The bounds are for release builds; sanitized code runs some ten times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif

// A floating group of 15,000 named members (each in a group of its own) gives its block
// 15,000 positioned records and names in linear time: each record and name is added
// once, not with an edit of the whole block.
TEST(GroupFrames, ManyMembersOfAFloatingGroupInLinearTime) {
  std::string members;
  for (int i = 0; i < 15000; ++i)
    members += "<wpg:grpSp><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + Picture(100 + i, 0, 0, 6350, 6350) + "</wpg:grpSp>";
  const auto start = std::chrono::steady_clock::now();
  const Result r = ImportBody("<w:p>" + AnchorFrame(GroupGraphic("<wpg:grpSpPr/>" + members)) + "</w:p>");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0].positioned.size(), 15000u);
  EXPECT_EQ(r.blocks[0].names.size(), 15000u);
  EXPECT_LT(seconds, 5.0 * kSlowdown);
}

// An inline canvas is one stored drawing holding its shapes (not its picture), followed
// by the picture as an inline object of its own.
TEST(GroupFrames, InlineCanvasSplitsIntoItsDrawingAndItsPictures) {
  const Result r = ImportBody(
      "<w:p>" +
      InlineFrame(CanvasGraphic(Shape(11, 0, 0, 317500, 317500) + Picture(12, 635000, 0, 317500, 317500) +
                                Shape(13, 317500, 0, 317500, 317500))) +
      "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const Block& b = r.blocks[0];
  ASSERT_EQ(b.inlineObjects.size(), 2u);
  EXPECT_EQ(Field(b.inlineObjects[0], HeadForm::kInline, HeadField::kType), hostobj::kDrawing);
  EXPECT_EQ(Field(b.inlineObjects[1], HeadForm::kInline, HeadField::kType), hostobj::kPicture);
  const std::string stored(b.inlineObjects[0].begin(), b.inlineObjects[0].end());
  EXPECT_NE(stored.find("<wp:wpc"), std::string::npos);
  size_t shapes = 0;
  for (size_t at = stored.find("<wp:wsp"); at != std::string::npos; at = stored.find("<wp:wsp", at + 1)) ++shapes;
  EXPECT_EQ(shapes, 2u);
  EXPECT_EQ(stored.find("pic:pic"), std::string::npos);
  ASSERT_EQ(b.entries.size(), 2u);
  EXPECT_EQ(b.entries[1].OriginalWidth(), 500u);
}

}  // namespace
}  // namespace kw
