// DrawingML pictures through whole imports: wp:inline pictures become U+0001 with their
// object records and entries, wp:anchor pictures positioned records of their block with
// the frame's geometry, wrapping and z-order; what gives no object gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/drawing_test_support.h"
#include "drawing/frames/frame_import.h"
#include "drawing/png_writer.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "import/import_test_support.h"

namespace kw {
namespace {

using namespace frametest;

// The leading space lets the string follow the tag name directly, as in "<w:r><w:drawing" + kNs.
// The w prefix is not declared here, so it has to be in scope from the document that ImportBody
// wraps around the body.
constexpr const char* kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Default graphicData uri. The chart case replaces this string alone and leaves the pic:pic
// content as it is, so the uri by itself decides whether a picture is made.
constexpr const char* kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// The picture's own name is empty and its spPr has no size, so the names and sizes the tests
// expect can come only from the wp:docPr and wp:extent that the callers put around this.
std::string Graphic(const std::string& embed, const std::string& uri = kPictureUri) {
  return "<a:graphic><a:graphicData uri=\"" + uri +
         "\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"" +
         embed + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>";
}

// The defaults describe a picture that imports normally; a test replaces one argument to make its
// point. The extent is fixed at 914400 x 457200 EMU, and 635 EMU make a twip, so the expected size
// is 1440 x 720.
std::string Inline(const std::string& docPr = "<wp:docPr id=\"7\" name=\"Logo\"/>", const std::string& embed = "rImg",
                   const std::string& uri = kPictureUri) {
  return std::string("<w:r><w:drawing") + kNs + "><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/>" + docPr +
         Graphic(embed, uri) + "</wp:inline></w:drawing></w:r>";
}

// `frame` is placed ahead of wp:docPr, so callers pass the position, extent and wrap elements in
// the order the schema wants, with wp:simplePos first where there is one. The name "Floating" is
// looked up again through the record's name id.
std::string Anchor(const std::string& attributes, const std::string& frame) {
  return std::string("<w:r><w:drawing") + kNs + "><wp:anchor " + attributes + ">" + frame +
         "<wp:docPr id=\"9\" name=\"Floating\"/>" + Graphic("rImg") + "</wp:anchor></w:drawing></w:r>";
}

TEST(PictureFrames, InlinePictureIsACharacterWithItsRecordEntryAndName) {
  const Result r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" + Inline() + "<w:r><w:t>b</w:t></w:r></w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const Block& b = r.blocks[0];
  // Just the first three units are compared, so whatever ends the paragraph in the block's text
  // does not matter here.
  EXPECT_EQ(b.text.substr(0, 3), u"a\u0001b");
  ASSERT_EQ(b.inlineObjects.size(), 1u);
  const auto& rec = b.inlineObjects[0];
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kType), hostobj::kPicture);
  // 914400 x 457200 EMU: one inch by half an inch.
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kNaturalWidth), 1440);
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kNaturalHeight), 720);
  ASSERT_EQ(b.entries.size(), 1u);
  EXPECT_EQ(b.entries[0].OriginalWidth(), 1440u);
  // The index is 1-based into the block's names. Both bounds are asserted first, because an index
  // of 0 would make the subtraction below read outside the vector.
  ASSERT_GE(b.entries[0].NameIndex(), 1);
  ASSERT_LE(b.entries[0].NameIndex(), b.names.size());
  EXPECT_EQ(b.names[b.entries[0].NameIndex() - 1], u"Logo");
  // The picture record carries the part's bytes: the PNG signature after its head.
  const std::vector<uint8_t> png = drawingtest::SolidPng(4, 3, 255, 0, 0);
  // Built from iterators rather than a C string, so zero bytes in the record do not cut it short.
  const std::string body(rec.begin(), rec.end());
  // The whole encoded file is searched for, at any position. This holds only while SolidPng is
  // called with the same size and colour as the image behind rImg.
  EXPECT_NE(body.find(drawingtest::AsString(png)), std::string::npos);
}

TEST(PictureFrames, InlinePictureWithHyperlinkStandsInALinkField) {
  const Result r = ImportBody(
      "<w:p>" + Inline("<wp:docPr id=\"1\" name=\"L\"><a:hlinkClick r:id=\"rLink\"/></wp:docPr>") + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  // The link must not add or replace a character: the picture still counts as one U+0001 with one
  // object, and the link shows up as one field data item.
  EXPECT_EQ(CountUnits(r.blocks[0].text, u'\u0001'), 1u);
  EXPECT_EQ(r.blocks[0].inlineObjects.size(), 1u);
  EXPECT_EQ(r.blocks[0].fieldData, 1u);
}

// What gives no object leaves no character either; a missing part still gives a
// picture (the placeholder of its size).
TEST(PictureFrames, WhatGivesNoObject) {
  // `objects` is checked against both the object records and the U+0001 characters, so a character
  // left without its record fails as well. The rows with rLink, rNone and rGone differ in the
  // relationship they name; the marker row differs in its docPr name.
  struct Case {
    const char* what;
    std::string body;
    size_t objects;
  } cases[] = {
      {"chart", Inline("<wp:docPr id=\"1\" name=\"C\"/>", "rImg",
                       "http://schemas.openxmlformats.org/drawingml/2006/chart"),
       0},
      {"ignore marker", Inline("<wp:docPr id=\"1\" name=\"_qx_ignoreLogo\"/>"), 0},
      {"not an image relationship", Inline("<wp:docPr id=\"1\" name=\"X\"/>", "rLink"), 0},
      {"unknown relationship", Inline("<wp:docPr id=\"1\" name=\"X\"/>", "rNone"), 0},
      {"missing part", Inline("<wp:docPr id=\"1\" name=\"X\"/>", "rGone"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p>" + c.body + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks[0].inlineObjects.size(), c.objects);
    EXPECT_EQ(CountUnits(r.blocks[0].text, u'\u0001'), c.objects);
  }
}

// Floating pictures: positioned records with the frame's geometry in twips.
TEST(PictureFrames, AnchoredPicturesArePositionedRecords) {
  // Shared by every case: 635000 / 635 = 1000 and 317500 / 635 = 500 twips, which is why width and
  // height are constants in the checks below.
  const std::string extent = "<wp:extent cx=\"635000\" cy=\"317500\"/>";
  auto h = [](const std::string& rel, const std::string& child) {
    return "<wp:positionH relativeFrom=\"" + rel + "\">" + child + "</wp:positionH>";
  };
  // Contributes a y of 0, so a different y in a case comes from its wrap distance, its simplePos
  // or its own positionV.
  const std::string vPara = "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>";
  // Expected values are in twips, with x measured from the left margin. A page offset of 1828800
  // EMU is 2880, less the 1440 margin. A distL of 63500 is 100, so 1440 becomes 1340. The negative
  // offsets fit adding 317 and dividing by 635 with truncation towards zero: -318 gives -1 / 635 =
  // 0, and -953 gives -636 / 635 = -1. Wrap code 1 stands for wrapNone or no wrap element, 2 for
  // top and bottom, 3 for square.
  struct Case {
    const char* what;
    std::string attributes;
    std::string frame;
    int64_t x, y, wrapCode;
  } cases[] = {
      {"margin offset", "distL=\"0\" distR=\"0\"", h("margin", "<wp:posOffset>914400</wp:posOffset>") + vPara + extent,
       1440, 0, 1},
      {"-317 rounds to 0", "distL=\"0\" distR=\"0\"", h("margin", "<wp:posOffset>-317</wp:posOffset>") + vPara + extent,
       0, 0, 1},
      {"-318 rounds to 0", "distL=\"0\" distR=\"0\"", h("margin", "<wp:posOffset>-318</wp:posOffset>") + vPara + extent,
       0, 0, 1},
      {"-953 rounds to -1", "distL=\"0\" distR=\"0\"", h("margin", "<wp:posOffset>-953</wp:posOffset>") + vPara + extent,
       -1, 0, 1},
      {"wrap distances move the record", "distL=\"63500\" distT=\"127000\"",
       h("margin", "<wp:posOffset>914400</wp:posOffset>") + vPara + extent + "<wp:wrapTopAndBottom/>", 1340, -200, 2},
      {"page relation from the margin", "distL=\"0\" distR=\"0\"",
       h("page", "<wp:posOffset>1828800</wp:posOffset>") + vPara + extent + "<wp:wrapNone/>", 2880 - 1440, 0, 1},
      {"right of the text, wrapped around", "distL=\"0\" distR=\"0\"",
       h("margin", "<wp:align>right</wp:align>") + vPara + extent + "<wp:wrapSquare wrapText=\"bothSides\"/>",
       12240 - 2880 - 1000, 0, 3},
      {"simplePos on the page", "simplePos=\"1\" distL=\"0\" distR=\"0\"",
       "<wp:simplePos x=\"635\" y=\"1270\"/>" + h("margin", "<wp:posOffset>914400</wp:posOffset>") + vPara + extent,
       1 - 1440, 2, 1},
      {"page top", "distL=\"0\" distR=\"0\"",
       h("margin", "<wp:posOffset>0</wp:posOffset>") +
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>635000</wp:posOffset></wp:positionV>" + extent,
       0, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The run before the anchor puts a character between the paragraph's start and the drawing, so
    // the anchor position checked below tells the two apart.
    const Result r = ImportBody("<w:p><w:r><w:t>x</w:t></w:r>" + Anchor(c.attributes, c.frame) + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.blocks.size(), 1u);
    const Block& b = r.blocks[0];
    EXPECT_EQ(CountUnits(b.text, u'\u0001'), 0u);
    ASSERT_EQ(b.positioned.size(), 1u);
    const auto& rec = b.positioned[0];
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kType), hostobj::kPicture);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kX), c.x);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kY), c.y);
    // Stays 1000 in the case with wrap distances too: they shift the record's origin but do not
    // widen it.
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWidth), 1000);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kHeight), 500);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWrapCode), c.wrapCode);
    // The position is 1-based and names the paragraph's start, not the place of the drawing after
    // "x", which would give 2.
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kAnchorPosition), 1);
    const int64_t name = Field(rec, HeadForm::kPositioned, HeadField::kNameId);
    ASSERT_GE(name, 1);
    ASSERT_LE(static_cast<size_t>(name), b.names.size());
    EXPECT_EQ(b.names[static_cast<size_t>(name) - 1], u"Floating");
  }
}

// Z-order: ranks from the values as read; objects behind the text below those in front.
TEST(PictureFrames, FloatingPicturesAreRankedByZOrder) {
  const std::string frame = "<wp:positionH relativeFrom=\"margin\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
                            "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
                            "<wp:extent cx=\"635000\" cy=\"635000\"/>";
  // 4000000000 does not fit a signed 32-bit integer; read as one it would turn negative and sort
  // below 5. The last two anchors are both behindDoc but differ in wrapping, which separates their
  // ranks.
  const Result r = ImportBody("<w:p>" + Anchor("relativeHeight=\"4000000000\"", frame) +
                              Anchor("relativeHeight=\"5\"", frame) +
                              Anchor("relativeHeight=\"9\" behindDoc=\"1\"", frame + "<wp:wrapNone/>") +
                              Anchor("relativeHeight=\"7\" behindDoc=\"1\"", frame + "<wp:wrapSquare/>") + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  std::vector<int64_t> ranks;
  for (const auto& rec : r.blocks[0].positioned) ranks.push_back(Field(rec, HeadForm::kPositioned, HeadField::kRelativeHeight));
  // Ranks are listed in document order. From the bottom: 9 behind the text without wrapping gets
  // -1, 7 behind the text with square wrapping gets 1, then 5 gets 2 and 4000000000 gets 3. So
  // behindDoc puts 7 below 5 despite its larger value, but the rank goes negative only for the
  // object that does not wrap.
  EXPECT_EQ(ranks, (std::vector<int64_t>{3, 2, -1, 1}));
}

// A story long enough to be cut carries each object in the piece that holds its character.
TEST(PictureFrames, LongStoriesCarryTheirObjectsIntoThePieces) {
  std::string body;
  const std::string text(5000, 'x');
  // Twelve paragraphs of 5000 letters make about 60000 units, enough for the story to be cut.
  for (int i = 0; i < 12; ++i) body += "<w:p><w:r><w:t>" + text + "</w:t></w:r>" + Inline() + "</w:p>";
  const Result r = ImportBody(body);
  ASSERT_EQ(r.code, 0);
  // Without a cut the checks below would pass without testing anything about pieces.
  ASSERT_GT(r.blocks.size(), 1u);
  size_t total = 0;
  for (const Block& b : r.blocks) {
    // Compared per piece, since a record carried into the wrong piece would leave the total
    // unchanged. The total after the loop catches what this cannot: a character lost or repeated
    // together with its record.
    EXPECT_EQ(b.inlineObjects.size(), CountUnits(b.text, u'\u0001'));
    total += b.inlineObjects.size();
  }
  EXPECT_EQ(total, 12u);
}

// Floating pictures too: each goes once into the piece that holds its paragraph,
// anchored at that paragraph's start in the piece.
TEST(PictureFrames, LongStoriesCarryTheirFloatingPicturesIntoThePiecesOnce) {
  std::string body;
  const std::string text(5000, 'x');
  const std::string frame =
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/>";
  for (int i = 0; i < 12; ++i)
    body += "<w:p><w:r><w:t>" + text + "</w:t></w:r>" + Anchor("behindDoc=\"0\"", frame) + "</w:p>";
  const Result r = ImportBody(body);
  ASSERT_EQ(r.code, 0);
  ASSERT_GT(r.blocks.size(), 1u);
  size_t total = 0;
  for (const Block& b : r.blocks) {
    total += b.positioned.size();
    // Starting at 0 makes the first anchor at least 1, and the strict comparison then demands a
    // later position for each following record, as every paragraph holds one picture.
    int64_t before = 0;
    for (const auto& rec : b.positioned) {
      const int64_t at = Field(rec, HeadForm::kPositioned, HeadField::kAnchorPosition);  // 1-based
      ASSERT_GT(at, before);
      ASSERT_LE(at, static_cast<int64_t>(b.text.size()));
      // The unit before a 1-based position is at index at - 2. If a piece opens with 5000 letters
      // and a line feed, its second paragraph starts at 5002 and the line feed is at index 5000.
      // Testing for 1 first keeps the index from going below zero.
      EXPECT_TRUE(at == 1 || b.text[static_cast<size_t>(at - 2)] == u'\n') << at;
      before = at;
    }
  }
  EXPECT_EQ(total, 12u);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Reopening the unnamed namespace in the same source file continues the earlier one, so kNs and
// the frametest names are still visible here.
constexpr const char* kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// `cNvSpPr` decides between a plain shape and a text box, while the geometry and fill stay the
// same. The wps prefix is declared on the element itself because kNs does not include it.
std::string Shape(const std::string& cNvSpPr, const std::string& extra = "") {
  return std::string("<a:graphic><a:graphicData uri=\"") + kShapeUri +
         "\"><wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" + cNvSpPr +
         "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"317500\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         "</wps:spPr>" +
         extra + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>";
}

// Shapes are stored drawings: inline as a character with their record, floating as a
// positioned record; a text box is not one, and a shape's text is not kept.
TEST(ShapeFrames, ShapesBecomeStoredDrawings) {
  const std::string inlineShape = std::string("<w:r><w:drawing") + kNs +
                                  "><wp:inline><wp:extent cx=\"635000\" cy=\"317500\"/>"
                                  "<wp:docPr id=\"3\" name=\"Box\"/>" +
                                  Shape("<wps:cNvSpPr/>") + "</wp:inline></w:drawing></w:r>";
  const std::string floatingShape =
      std::string("<w:r><w:drawing") + kNs +
      "><wp:anchor distL=\"0\" distR=\"0\"><wp:positionH relativeFrom=\"margin\"><wp:posOffset>635000</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"635000\" cy=\"317500\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
      "<wp:docPr id=\"4\" name=\"Floating box\"/>" +
      Shape("<wps:cNvSpPr/>") + "</wp:anchor></w:drawing></w:r>";
  // Differs from the inline shape's markup in txBox="1" and its docPr, so the counts below show
  // that the flag keeps it out of the stored drawings.
  const std::string textBox = std::string("<w:r><w:drawing") + kNs +
                              "><wp:inline><wp:extent cx=\"635000\" cy=\"317500\"/><wp:docPr id=\"5\" name=\"T\"/>" +
                              Shape("<wps:cNvSpPr txBox=\"1\"/>") + "</wp:inline></w:drawing></w:r>";
  const Result r = ImportBody("<w:p>" + inlineShape + floatingShape + textBox + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const Block& b = r.blocks[0];
  // Three drawings go in and one character comes out: the floating shape is a positioned record,
  // and the text box adds no U+0001.
  EXPECT_EQ(CountUnits(b.text, u'\u0001'), 1u);
  ASSERT_EQ(b.inlineObjects.size(), 1u);
  EXPECT_EQ(Field(b.inlineObjects[0], HeadForm::kInline, HeadField::kType), hostobj::kDrawing);
  const std::string stored(b.inlineObjects[0].begin(), b.inlineObjects[0].end());
  // The stored markup uses the prefix wp where the source had wps, so the search is for the stored
  // form, not the input text.
  EXPECT_NE(stored.find("<wp:wsp"), std::string::npos);
  EXPECT_NE(stored.find("FF0000"), std::string::npos);
  ASSERT_EQ(b.positioned.size(), 1u);
  const auto& rec = b.positioned[0];
  EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kType), hostobj::kDrawing);
  // 635000 / 635 = 1000 from the margin, with distL="0" leaving it unshifted.
  EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kX), 1000);
  EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWidth), 1000);
  EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWrapCode), 3);
}

}  // namespace
}  // namespace kw
