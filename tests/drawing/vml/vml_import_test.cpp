// VML through whole imports: w:pict and w:object pictures become U+0001 with their object
// records (or positioned records when they float), their boxes from the VML style, shape
// types lending their settings, OLE references turning the picture into the host's OLE
// item; what gives no object gives none, and hostile VML ends with a code, not a crash.
// The style, inset and coordinate readers also on their own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/drawing_test_support.h"
#include "drawing/frames/frame_import.h"
#include "drawing/png_writer.h"
#include "drawing/vml/vml_style.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "import/import_test_support.h"

namespace kw {
namespace {

// Checks VML import at two levels: the style, inset, coordinate and boolean readers are called
// directly on strings, and then whole documents go through the import. For those, Pict, Object and
// Shape assemble run markup that relies on the prefixes declared here, ImportBody wraps it in a
// package and returns the blocks read back, and Field takes single values out of the object
// records. The relationship ids in the markup must match those ImportBody declares, and an OLE
// reference finds its picture by shape id.
constexpr const char* kNs =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// ---- The readers on their own ---------------------------------------------------------------

TEST(VmlStyle, PropertiesOntoTheObject) {
  // The expected state after one style is parsed into a fresh object. The width and height are
  // compared with right and bottom, because the reader leaves the size there and not an edge: in
  // the first row left is 10 * 20 = 200 twips and right is 2000, not 2200.
  struct Case {
    const char* style;
    bool member;
    int32_t left, top, width, height;
    // A z-index is not stored as written in each case: -251658240 becomes 251658240, while
    // -600000000 and 7 stay as they are. The two negative values also set kBehindText.
    int64_t relativeHeight;
    bool behind;
    // Wrap distances end up in twips whichever unit they came in: 9pt is 9 * 20 = 180, and the
    // bare 6350 is EMU, 6350 / 635 = 10.
    int32_t hAlign, hPct, vRelative, wrapLeft, wrapTop;
  };
  // Stands for a percentage that was not given or was dropped again. One that is kept is stored a
  // hundred times larger, so 500 becomes 50000.
  const int32_t unset = kUnsetPercent32;
  // Alignment and percentage exclude each other, and the later one wins: center followed by 500
  // leaves hAlign at -1, and 500 followed by right leaves hPct unset. A refused percentage, 10001
  // or -10001, clears an earlier percentage but leaves an earlier alignment alone.
  const Case cases[] = {
      {"position:absolute;margin-left:10pt;margin-top:0pt;width:100pt;height:50pt", false, 200, 0, 2000, 1000, 0,
       false, -1, unset, -1, 180, 0},
      // A bare number counts 0 at the top level and in the group's units for a member.
      {"left:100;top:50;width:200;height:300", false, 0, 0, 0, 0, 0, false, -1, unset, -1, 180, 0},
      {"left:100;top:50;width:200;height:300", true, 100, 50, 200, 300, 0, false, -1, unset, -1, 180, 0},
      {"z-index:-251658240", false, 0, 0, 0, 0, 251658240, true, -1, unset, -1, 180, 0},
      {"z-index:-600000000", false, 0, 0, 0, 0, -600000000, true, -1, unset, -1, 180, 0},
      {"z-index:7", false, 0, 0, 0, 0, 7, false, -1, unset, -1, 180, 0},
      {"mso-position-horizontal:center;mso-left-percent:500", false, 0, 0, 0, 0, 0, false, -1, 50000, -1, 180, 0},
      {"mso-left-percent:500;mso-position-horizontal:right", false, 0, 0, 0, 0, 0, false, 3, unset, -1, 180, 0},
      {"mso-left-percent:500;mso-left-percent:-10001", false, 0, 0, 0, 0, 0, false, -1, unset, -1, 180, 0},
      {"mso-position-horizontal:left;mso-left-percent:10001", false, 0, 0, 0, 0, 0, false, 1, unset, -1, 180, 0},
      {"mso-position-vertical-relative:line", false, 0, 0, 0, 0, 0, false, -1, unset, 3, 180, 0},
      {"mso-position-vertical-relative:top-margin-area", false, 0, 0, 0, 0, 0, false, -1, unset, 4, 180, 0},
      // Wrap distances: lengths, or bare numbers in EMU.
      {"mso-wrap-distance-left:9pt;mso-wrap-distance-top:6350", false, 0, 0, 0, 0, 0, false, -1, unset, -1, 180, 10},
      // Spaces, quotes, unknown and ignored names; "auto" leaves the value.
      {"  width: 1in ; height:'2in';foo:bar;visibility:hidden;left:auto", false, 0, 0, 1440, 2880, 0, false, -1, unset,
       -1, 180, 0},
      // An item without a colon or with an empty value ends the list.
      {"width:1in;height;left:1in", false, 0, 0, 1440, 0, 0, false, -1, unset, -1, 180, 0},
      {"width:1in;height:;left:1in", false, 0, 0, 1440, 0, 0, false, -1, unset, -1, 180, 0},
      // Lengths beyond 32 bits, unknown units and garbage give 0.
      {"width:99999999999pt;height:1e300in;left:5furlongs;top:-", false, 0, 0, 0, 0, 0, false, -1, unset, -1, 180,
       0},
      {"z-index:99999999999;mso-left-percent:x", false, 0, 0, 0, 0, 0, false, -1, unset, -1, 180, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CFIShape parent;
    CFIShape object;
    // An empty parent is enough: the reader decides by the pointer whether the object is a member.
    if (c.member) object.parent = &parent;
    // Widens the style character by character, which gives correct UTF-16 only as long as the rows
    // are plain ASCII.
    ParseVmlStyle(object, std::u16string(c.style, c.style + std::char_traits<char>::length(c.style)), 96, 96);
    EXPECT_EQ(object.left, c.left);
    EXPECT_EQ(object.top, c.top);
    EXPECT_EQ(object.right, c.width);
    EXPECT_EQ(object.bottom, c.height);
    EXPECT_EQ(object.relativeHeight, c.relativeHeight);
    EXPECT_EQ(object.Has(CFIShape::kBehindText), c.behind);
    EXPECT_EQ(object.hAlign, c.hAlign);
    EXPECT_EQ(object.hPct, c.hPct);
    EXPECT_EQ(object.vRelativeFrom, c.vRelative);
    EXPECT_EQ(object.wrapDistance.left, c.wrapLeft);
    EXPECT_EQ(object.wrapDistance.top, c.wrapTop);
  }
}

// Each object starts with flags that contradict the position it is about to read, so the checks
// show that ParseVmlStyle clears flags as well as setting them. Without the clearing, an object
// could count as inline and floating at once. Neither object has a parent, which makes them top
// level.
TEST(VmlStyle, PositionMakesATopLevelObjectFloatOrInline) {
  CFIShape floating;
  floating.flags |= CFIShape::kInlineObject | CFIShape::kGraphicFrame | CFIShape::kAsCharacter;
  ParseVmlStyle(floating, u"position:absolute", 96, 96);
  EXPECT_TRUE(floating.Has(CFIShape::kKeepAtRangeStart));
  EXPECT_FALSE(floating.Has(CFIShape::kInlineObject) || floating.Has(CFIShape::kGraphicFrame) ||
               floating.Has(CFIShape::kAsCharacter));
  CFIShape inlined;
  inlined.flags |= CFIShape::kKeepAtRangeStart | CFIShape::kGraphicFrame;
  ParseVmlStyle(inlined, u"position:static", 96, 96);
  EXPECT_TRUE(inlined.Has(CFIShape::kInlineObject));
  EXPECT_FALSE(inlined.Has(CFIShape::kKeepAtRangeStart) || inlined.Has(CFIShape::kGraphicFrame));
}

TEST(VmlStyle, InsetsCoordinatePairsAndBooleans) {
  // The insets run left, top, right, bottom. A place that is missing or empty gets its default,
  // 144 twips at the sides and 72 at top and bottom, so ",,10pt" gives 144, 72, 200, 72. A
  // negative length and the bare 7 give 0 and not the default. A space separates values as a comma
  // does, but spaces beside a comma add no empty place.
  const struct {
    const char16_t* text;
    std::array<int32_t, 4> insets;
  } insets[] = {
      {u"0,0", {0, 0, 144, 72}},
      {u"1pt, 2pt,3pt ,4pt", {20, 40, 60, 80}},
      {u",,10pt", {144, 72, 200, 72}},
      {u"-5pt,7", {0, 0, 144, 72}},
      {u"1pt 2pt", {20, 40, 144, 72}},
  };
  for (const auto& c : insets) {
    CFIShape o;
    // No row expects 1, so a default seen below was written by ParseInset and not left over.
    o.leftInset = o.topInset = o.rightInset = o.bottomInset = 1;
    ParseInset(o, c.text, 96);
    EXPECT_EQ((std::array<int32_t, 4>{o.leftInset, o.topInset, o.rightInset, o.bottomInset}), c.insets);
  }
  int32_t a = 7, b = 7;
  EXPECT_EQ(ParseCoordPair(u"21600,21600", a, b), 2);
  EXPECT_EQ(a, 21600);
  EXPECT_EQ(b, 21600);
  EXPECT_EQ(ParseCoordPair(u" -5 9", a, b), 2);
  EXPECT_EQ(a, -5);
  EXPECT_EQ(b, 9);
  // The result says how many numbers were read, not which: here it is 1, although the number found
  // is the second and goes into b.
  EXPECT_EQ(ParseCoordPair(u",3", a, b), 1);
  EXPECT_EQ(b, 3);
  // A number beyond 32 bits is clamped and still counted, unlike the lengths in a style, where
  // 99999999999pt gives 0.
  EXPECT_EQ(ParseCoordPair(u"99999999999999,1", a, b), 2);
  EXPECT_EQ(a, INT32_MAX);
  for (const char16_t* t : {u"f", u"false"}) EXPECT_FALSE(ReadVmlBoolean(t));
  // A text need not say yes to be true; being neither "f" nor "false" is enough, so even "0" is
  // true.
  for (const char16_t* t : {u"t", u"true", u"", u"on", u"0"}) EXPECT_TRUE(ReadVmlBoolean(t));
}

// ---- Whole imports ------------------------------------------------------------------------------

using frametest::Block;
using frametest::Result;

// The corrupt and the cut storage are given this type as well, so that their refusal comes from
// their bytes and not from the type of the part.
constexpr const char* kOleType = "application/vnd.openxmlformats-officedocument.oleObject";

// Binary mode matters because a compound file may hold bytes that look like line ends. A file that
// cannot be opened gives an empty string and no error here.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes the markup inside the document's body and runs it through a full import. The tests pick
// their parts by relationship id: rGone points to a part that is not added below, rLinked to a
// file outside the package, and rNotOle to the same storage as rOle under another relationship
// type. The picture and the storage are made on the first call and shared by later ones.
Result ImportBody(const std::string& body) {
  static const std::vector<uint8_t> png = drawingtest::SolidPng(4, 3, 255, 0, 0);
  static const std::string storage = ReadFileText(DOCX_TEST_DATA "/platform/ole/package-object.bin");
  const std::vector<drawingtest::Relationship> rels = {
      {"rImg", "image", "media/a.png"},
      {"rGone", "image", "media/missing.png"},
      {"rOle", "oleObject", "embeddings/oleObject1.bin"},
      {"rNotOle", "package", "embeddings/oleObject1.bin"},
      {"rLinked", "image", "file:///C:/pictures/b.png", true},
      {"rGif", "image", "media/c.gif"},
      {"rBadOle", "oleObject", "embeddings/bad.bin"},
      {"rSmallOle", "oleObject", "embeddings/small.bin"},
  };
  // A compound file's signature before a header that lies, and a real storage cut to 512 bytes.
  std::string bad = storage.substr(0, 8) + std::string(1000, '\xff');
  // The length has to be given: the bytes contain zeros, and without it the string would end after
  // the first 0x01.
  static const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  importtest::Parts parts =
      drawingtest::PictureParts(rels, {{"word/media/a.png", drawingtest::AsString(png)},
                                       {"word/media/c.gif", gif},
                                       {"word/embeddings/oleObject1.bin", storage},
                                       {"word/embeddings/bad.bin", bad},
                                       {"word/embeddings/small.bin", storage.substr(0, 512)}},
                                {{"/word/embeddings/oleObject1.bin", kOleType},
                                 {"/word/embeddings/bad.bin", kOleType},
                                 {"/word/embeddings/small.bin", kOleType},
                                 {"/word/media/c.gif", "image/gif"}});
  // Assigned by key, so this body is the document whether or not the parts already had one.
  parts["word/document.xml"] = importtest::Document(body);
  return frametest::ReadImportedBlocks(importtest::ImportParts(parts));
}

// An absent field becomes -999999, which no test expects, so it fails as an ordinary comparison.
// The form must fit the list the record came from: kInline for inlineObjects, kPositioned for
// positioned.
int64_t Field(const std::vector<uint8_t>& record, HeadForm form, HeadField field) {
  return GetHeadField(record, form, field).value_or(-999999);
}

// Used to show that an object which floats or was dropped left no U+0001 behind in the text.
size_t CountUnits(const std::u16string& text, char16_t c) { return std::count(text.begin(), text.end(), c); }

// Declares the v, o, w10 and r prefixes on the element itself, so the content can use them freely;
// w must come from the document around it.
std::string Pict(const std::string& content) { return std::string("<w:r><w:pict") + kNs + ">" + content + "</w:pict></w:r>"; }
// The attributes go in as written and need their own w prefix. With none given the object has no
// original size, as in the linked and icon cases.
std::string Object(const std::string& attributes, const std::string& content) {
  return std::string("<w:r><w:object") + kNs + " " + attributes + ">" + content + "</w:object></w:r>";
}
// The id is the same on each call, because kOleEmbed names it as its ShapeID. Tests that need
// several ids or another element write the markup out themselves.
std::string Shape(const std::string& attributes, const std::string& children = "<v:imagedata r:id=\"rImg\"/>") {
  return "<v:shape id=\"_x0000_i1025\" " + attributes + ">" + children + "</v:shape>";
}
// Shapes refer to it with type="#_x0000_t75". It has no style, so the sizes the tests expect come
// from the shapes themselves.
constexpr const char* kShapeType75 =
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" path=\"m@4@5l@4@11@9@11@9@5xe\""
    " filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>";
// Has what a reference needs to be honoured: Type Embed, DrawAspect Content, the id Shape writes,
// and an oleObject relationship. The linked, icon, relationship and other-shape cases further down
// each break one of these and get a plain picture.
constexpr const char* kOleEmbed =
    "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1\" r:id=\"rOle\"/>";

TEST(VmlImport, AnInlinePictureIsACharacterWithItsRecordAndName) {
  const Result r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" +
                              Pict(std::string(kShapeType75) + Shape("type=\"#_x0000_t75\" style=\"width:72pt;height:36pt\"")) +
                              "<w:r><w:t>b</w:t></w:r></w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  const Block& b = r.blocks[0];
  EXPECT_EQ(b.text.substr(0, 3), u"a\u0001b");
  ASSERT_EQ(b.inlineObjects.size(), 1u);
  EXPECT_TRUE(b.positioned.empty());
  const auto& rec = b.inlineObjects[0];
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kType), hostobj::kPicture);
  // 72 points are 72 * 20 = 1440 twips. A w:pict without an original size takes the shown size as
  // the natural one, which is why the scale is 100.
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kNaturalWidth), 1440);
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kNaturalHeight), 720);
  EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kScaleX), 100);
  ASSERT_EQ(b.entries.size(), 1u);
  EXPECT_EQ(b.entries[0].OriginalWidth(), 1440u);
  // Name indexes count from 1, and 0 means no name. Both assertions have to hold before names is
  // read at the index less one.
  ASSERT_NE(b.entries[0].NameIndex(), 0u);
  ASSERT_LE(b.entries[0].NameIndex(), b.names.size());
  EXPECT_EQ(b.names[b.entries[0].NameIndex() - 1], u"_x0000_i1025");
}

TEST(VmlImport, ObjectsSizesFloatingPicturesAndShapeTypes) {
  // w:object's original size is the natural size: shown at half of it, the scales are 50.
  {
    const Result r =
        ImportBody("<w:p>" + Object("w:dxaOrig=\"2880\" w:dyaOrig=\"1440\"", Shape("style=\"width:72pt;height:36pt\"")) + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.InlineCount(), 1u);
    const auto& rec = r.blocks[0].inlineObjects[0];
    EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kNaturalWidth), 2880);
    EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kScaleX), 50);
    EXPECT_EQ(Field(rec, HeadForm::kInline, HeadField::kScaleY), 50);
  }
  // The same in the Strict namespace.
  {
    // The element and its size attributes both carry the Strict prefix. If only the element were
    // recognised, the original size would be lost and the scale would be 100 instead of 50.
    const Result r = ImportBody(std::string("<w:p><w:r><s:object xmlns:s=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"") +
                                kNs + " s:dxaOrig=\"2880\" s:dyaOrig=\"1440\">" +
                                Shape("style=\"width:72pt;height:36pt\"") + "</s:object></w:r></w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.InlineCount(), 1u);
    EXPECT_EQ(Field(r.blocks[0].inlineObjects[0], HeadForm::kInline, HeadField::kScaleX), 50);
  }
  // A floating picture: a positioned record of the style's size, no character; its shape
  // type lends it its wrap distances.
  {
    const Result r = ImportBody(
        "<w:p><w:r><w:t>x</w:t></w:r>" +
        Pict("<v:shapetype id=\"t1\" o:spt=\"75\" style=\"mso-wrap-distance-left:9pt\"/>" +
             Shape("type=\"#t1\" style=\"position:absolute;margin-left:10pt;margin-top:0pt;width:100pt;height:50pt;z-index:-5\"",
                   "<w10:wrap type=\"square\"/><v:imagedata r:id=\"rImg\"/>")) +
        "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(CountUnits(r.blocks[0].text, u'\u0001'), 0u);
    EXPECT_TRUE(r.blocks[0].inlineObjects.empty());
    ASSERT_EQ(r.blocks[0].positioned.size(), 1u);
    const auto& rec = r.blocks[0].positioned[0];
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kType), hostobj::kPicture);
    // A positioned record holds the shown size itself, 100 * 20 by 50 * 20 twips, where the inline
    // records above are checked by natural size and scale.
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWidth), 2000);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kHeight), 1000);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kDistanceLeft), 180);
    EXPECT_EQ(Field(rec, HeadForm::kPositioned, HeadField::kWrapCode), 3);
  }
  // Linked pictures keep their target as host link text; a missing part gives the outline.
  for (const char* rel : {"rLinked", "rGone"}) {
    SCOPED_TRACE(rel);
    const Result r = ImportBody("<w:p>" + Pict(Shape("style=\"width:72pt;height:36pt\"", std::string("<v:imagedata r:id=\"") + rel + "\"/>")) + "</w:p>");
    ASSERT_EQ(r.code, 0);
    // Neither picture's bytes are in the package, yet the shape still gives its one inline object,
    // so the text around it keeps its place.
    EXPECT_EQ(r.InlineCount(), 1u);
  }
}

TEST(VmlImport, AFloatingGroupsPicturesArePositionedWithTheGroup) {
  // 200 x 100 points over a coordinate space of 2000 x 1000: the members' units are
  // 2 twips; the second picture lies 1000 units (2000 twips) right of the first.
  const Result r = ImportBody(
      "<w:p><w:r><w:t>x</w:t></w:r>" +
      Pict("<v:group style=\"position:absolute;margin-left:0;margin-top:0;width:200pt;height:100pt\" coordsize=\"2000,1000\">"
           "<v:shape id=\"a\" style=\"position:absolute;left:0;top:0;width:500;height:500\"><v:imagedata r:id=\"rImg\"/></v:shape>"
           "<v:rect style=\"position:absolute;left:0;top:0;width:100;height:100\"/>"
           "<v:shape id=\"b\" style=\"position:absolute;left:1000;top:500;width:1000;height:500\"><v:imagedata r:id=\"rImg\"/></v:shape>"
           "</v:group>") +
      "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_TRUE(r.blocks[0].inlineObjects.empty());
  // Three members give two records: the rectangle has no image data, so index 1 is the second
  // picture.
  ASSERT_EQ(r.blocks[0].positioned.size(), 2u);
  const auto& a = r.blocks[0].positioned[0];
  const auto& b = r.blocks[0].positioned[1];
  // Member sizes are scaled like positions: 500 units * 2 = 1000 twips here, and 1000 * 2 = 2000
  // for the second picture.
  EXPECT_EQ(Field(a, HeadForm::kPositioned, HeadField::kWidth), 1000);
  EXPECT_EQ(Field(b, HeadForm::kPositioned, HeadField::kWidth), 2000);
  EXPECT_EQ(Field(b, HeadForm::kPositioned, HeadField::kHeight), 1000);
  // Only the distance between the two is compared, since the absolute positions also contain the
  // group's own. Across it is 1000 units * 2 = 2000 twips, down 500 * 2 = 1000.
  EXPECT_EQ(Field(b, HeadForm::kPositioned, HeadField::kX) - Field(a, HeadForm::kPositioned, HeadField::kX), 2000);
  EXPECT_EQ(Field(b, HeadForm::kPositioned, HeadField::kY) - Field(a, HeadForm::kPositioned, HeadField::kY), 1000);
}

// Each body has one feature that must keep its object out, while the import itself still ends with
// 0. The unitless size belongs here because bare numbers count 0 at the top level, which makes it
// a box of no width, like the first case.
TEST(VmlImport, WhatGivesNoObject) {
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"zero width", Pict(Shape("style=\"width:0;height:36pt\""))},
      {"a unitless top-level size", Pict(Shape("style=\"width:100;height:36\""))},
      {"a bullet", Pict(Shape("o:bullet=\"t\" style=\"width:72pt;height:36pt\""))},
      {"a line", Pict("<v:line from=\"0,0\" to=\"10pt,10pt\"><v:imagedata r:id=\"rImg\"/></v:line>")},
      {"a shape without image data", Pict("<v:rect style=\"width:72pt;height:36pt\" fillcolor=\"red\"/>")},
      {"a diagram group", Pict("<v:group editas=\"orgchart\" style=\"width:72pt;height:36pt\" coordsize=\"100,100\">" +
                               Shape("style=\"width:50;height:50\"") + "</v:group>")},
      {"a hidden run", "<w:r><w:rPr><w:vanish/></w:rPr><w:pict" + std::string(kNs) + ">" +
                           Shape("style=\"width:72pt;height:36pt\"") + "</w:pict></w:r>"},
      {"a field instruction", "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>" + Pict(Shape("style=\"width:72pt;height:36pt\"")) +
                                  "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"},
      {"an ignore-marked name", Pict("<v:shape id=\"_qx_ignoreX\" style=\"width:72pt;height:36pt\"><v:imagedata r:id=\"rImg\"/></v:shape>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" + c.body + "</w:p>");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.InlineCount(), 0u);
    EXPECT_EQ(r.PositionedCount(), 0u);
    // The records alone are not enough: a U+0001 left in the text without its record would stand
    // for no object.
    for (const Block& b : r.blocks) EXPECT_EQ(CountUnits(b.text, u'\u0001'), 0u);
  }
}

// The reference is matched by id and not by order, so it works before its shape as well as after
// it. When it is refused, or its storage cannot be used, the shape falls back to being a picture
// and is not lost.
TEST(VmlImport, OleReferencesMakeTheHostsOleItem) {
  // 24 points are 24 * 20 = 480 twips, the original size several cases give, and the drawing's
  // 304800 EMU / 635 come to 480 too.
  const std::string shape = Shape("type=\"#_x0000_t75\" style=\"width:24pt;height:24pt\" o:ole=\"\"");
  const struct {
    const char* what;
    std::string body;
    int64_t type;
  } cases[] = {
      {"the reference after its shape", Object("w:dxaOrig=\"480\" w:dyaOrig=\"480\"", kShapeType75 + shape + kOleEmbed),
       hostobj::kOleObject},
      {"the reference before its shape", Object("w:dxaOrig=\"480\" w:dyaOrig=\"480\"", std::string(kShapeType75) + kOleEmbed + shape),
       hostobj::kOleObject},
      {"a VML picture holding one", Pict(kShapeType75 + shape + kOleEmbed), hostobj::kOleObject},
      {"a linked object", Object("", kShapeType75 + shape +
                                         "<o:OLEObject Type=\"Link\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" r:id=\"rOle\"/>"),
       hostobj::kPicture},
      {"an icon", Object("", kShapeType75 + shape +
                                 "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Icon\" r:id=\"rOle\"/>"),
       hostobj::kPicture},
      {"not an OLE relationship", Object("", kShapeType75 + shape +
                                                 "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" r:id=\"rNotOle\"/>"),
       hostobj::kPicture},
      {"another shape's reference", Object("", kShapeType75 + shape +
                                                   "<o:OLEObject Type=\"Embed\" ShapeID=\"other\" DrawAspect=\"Content\" r:id=\"rOle\"/>"),
       hostobj::kPicture},
      // A picture the presentation cannot take: the storage is kept as it is.
      {"a GIF picture", Object("", Shape("style=\"width:24pt;height:24pt\"", "<v:imagedata r:id=\"rGif\"/>") + kOleEmbed),
       hostobj::kOleObject},
      // An embedding that is no usable storage leaves the picture.
      {"a corrupt storage", Object("", shape + "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" r:id=\"rBadOle\"/>"),
       hostobj::kPicture},
      {"an embedding of 512 bytes", Object("", shape + "<o:OLEObject Type=\"Embed\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" r:id=\"rSmallOle\"/>"),
       hostobj::kPicture},
      // w:objectEmbed names a DrawingML picture of the element by its drawing id.
      {"a DrawingML picture with w:objectEmbed",
       Object("w:dxaOrig=\"480\" w:dyaOrig=\"480\"",
              std::string("<w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                          "<wp:extent cx=\"304800\" cy=\"304800\"/><wp:docPr id=\"5\" name=\"Object 5\"/>"
                          "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                          "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                          "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
                          "<pic:cNvPr id=\"0\" name=\"\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/>"
                          "</pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
                          "<w:objectEmbed w:drawAspect=\"content\" r:id=\"rOle\" w:shapeId=\"5\"/>")),
       hostobj::kOleObject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p><w:r><w:t>a</w:t></w:r>" + c.body + "</w:p>");
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.InlineCount(), 1u);
    // The reference changes what the picture's object is and adds none of its own, so one
    // character follows the text for either type.
    EXPECT_EQ(r.blocks[0].text.substr(0, 2), u"a\u0001");
    EXPECT_EQ(Field(r.blocks[0].inlineObjects[0], HeadForm::kInline, HeadField::kType), c.type);
  }
}

// The branches differ only in width, so the result tells which was read: 72 points give 1440
// twips, the fallback's 36 would give 720. One object in total shows that they were not both
// taken.
TEST(VmlImport, AVmlChoiceInARunIsReadAndItsFallbackIsNot) {
  const std::string choice =
      "<w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"" +
      std::string(kNs) + "><mc:Choice Requires=\"v\"><w:pict>" + Shape("style=\"width:72pt;height:36pt\"") +
      "</w:pict></mc:Choice><mc:Fallback><w:pict>" + Shape("style=\"width:36pt;height:36pt\"") +
      "</w:pict></mc:Fallback></mc:AlternateContent></w:r>";
  const Result r = ImportBody("<w:p>" + choice + "</w:p>");
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.InlineCount(), 1u);
  EXPECT_EQ(Field(r.blocks[0].inlineObjects[0], HeadForm::kInline, HeadField::kNaturalWidth), 1440);
}

TEST(VmlImport, HostileVmlEndsWithACodeNotACrash) {
  std::string manyPictures, manyReferences, manyTypes, deepGroups, tooDeep;
  // More than twice as deep as deepGroups below. This depth ends the import with code 2, while
  // 1,000 levels still end with 0.
  for (int i = 0; i < 2100; ++i) tooDeep += "<v:group>";
  for (int i = 0; i < 2100; ++i) tooDeep += "</v:group>";
  for (int i = 0; i < 5000; ++i) manyPictures += Pict(Shape("style=\"width:1pt;height:1pt\""));
  // The ids run from s0 to s4999 and none is the shape's own, so the one picture must come through
  // unchanged.
  for (int i = 0; i < 5000; ++i)
    manyReferences += "<o:OLEObject Type=\"Embed\" ShapeID=\"s" + std::to_string(i) + "\" DrawAspect=\"Content\" r:id=\"rOle\"/>";
  std::string floatingWithReferences;
  for (int i = 0; i < 1000; ++i)
    floatingWithReferences += "<v:shape id=\"f" + std::to_string(i) +
                              "\" style=\"position:absolute;width:1pt;height:1pt\"><v:imagedata r:id=\"rImg\"/></v:shape>";
  // The references run backwards: the first names f999, the last f0. Finding each by a scan over
  // the shapes would add up to about half a million steps.
  for (int i = 0; i < 1000; ++i)
    floatingWithReferences += "<o:OLEObject Type=\"Embed\" ShapeID=\"f" + std::to_string(999 - i) +
                              "\" DrawAspect=\"Content\" r:id=\"rBadOle\"/>";
  // Each type names the one before it and t0 names itself, so the shape's t2999 starts a chain of
  // 3,000 that ends in a loop. Code that followed it without a stop would not return.
  for (int i = 0; i < 3000; ++i)
    manyTypes += "<v:shapetype id=\"t" + std::to_string(i) + "\" type=\"#t" + std::to_string(i == 0 ? 0 : i - 1) + "\"/>";
  // Each group has a real box but a negative coordinate space, so rescaling works with a factor
  // below zero at every level. The picture at the bottom is expected to give no object.
  for (int i = 0; i < 1000; ++i) deepGroups += "<v:group style=\"width:10pt;height:10pt\" coordsize=\"-5,-5\">";
  deepGroups += Shape("style=\"width:1;height:1\"");
  for (int i = 0; i < 1000; ++i) deepGroups += "</v:group>";
  const struct {
    const char* what;
    std::string body;
    uint16_t code;
    // Counts inline objects only, so the floating pictures expect 0 here while the 5,000 inline
    // ones must all be present.
    size_t inlineObjects;
  } cases[] = {
      {"huge lengths", Pict(Shape("style=\"position:absolute;margin-left:2147483647pt;margin-top:-2147483647in;width:107374182pt;height:107374182pt;z-index:-2147483648\"")), 0, 0},
      {"a huge box at the limit", Pict(Shape("style=\"position:absolute;margin-left:107374182pt;width:107374182pt;height:1pt\"")), 0, 0},
      {"broken styles", Pict(Shape("style=\"width:'100pt;height:::;;:\"") + Shape("style=\"&quot;;width:&apos;\"")), 0, 0},
      {"bad insets and coordinates", Pict("<v:shape coordsize=\"x,y\" coordorigin=\"99999999999,-99999999999\" style=\"width:1pt;height:1pt\">"
                                          "<v:textbox inset=\"1e999pt,-1pt,,,,,\" o:insetmode=\"custom\"/><v:imagedata r:id=\"rImg\"/></v:shape>"), 0, 1},
      {"a shape type naming itself", Pict("<v:shapetype id=\"me\" type=\"#me\" o:spt=\"75\"/>" + Shape("type=\"#me\" style=\"width:1pt;height:1pt\"")), 0, 1},
      {"chained shape types", Pict(manyTypes + Shape("type=\"#t2999\" style=\"width:1pt;height:1pt\"")), 0, 1},
      {"groups 1,000 deep", Pict(deepGroups), 0, 0},
      {"many pictures", manyPictures, 0, 5000},
      {"many floating pictures with their references after them", Pict(floatingWithReferences), 0, 0},
      {"many references without their object", Object("", manyReferences + Shape("style=\"width:1pt;height:1pt\"")), 0, 1},
      {"nesting beyond the reader's limit", Pict(tooDeep), 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody("<w:p>" + c.body + "</w:p>");
    ASSERT_EQ(r.code, c.code);
    // For an import that ends with another code, the code is the whole expectation and the count
    // is not looked at.
    if (c.code == 0) {
      EXPECT_EQ(r.InlineCount(), c.inlineObjects);
    }
  }
}

}  // namespace
}  // namespace kw
