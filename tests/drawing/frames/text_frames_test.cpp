// Text boxes through whole imports: a DrawingML text box becomes a text frame whose record
// holds its own host document (its story's blocks and a document record with its insets,
// fill and border), in the line at its anchor character or positioned in its block, sized
// by the host when a host window is registered (a fake host answers here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docxfilter.h"
#include "drawing/drawing_objects.h"
#include "drawing/output/text_frame_output.h"
#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_messages.h"
#include "host/host_objects.h"
#include "host/host_records.h"
#include "import/import.h"
#include "drawing/drawing_test_support.h"
#include "drawing/png_writer.h"
#include "import/import_test_support.h"

namespace kw {
namespace {

constexpr const char* kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr const char* kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

std::string P(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

// A wps text box with its content and body properties.
std::string Shape(const std::string& content, const std::string& spPr = "<wps:spPr/>",
                  const std::string& bodyPr = "<wps:bodyPr/>") {
  return std::string("<wps:wsp><wps:cNvSpPr txBox=\"1\"/>") + spPr + "<wps:txbx><w:txbxContent>" + content +
         "</w:txbxContent></wps:txbx>" + bodyPr + "</wps:wsp>";
}

std::string Graphic(const std::string& shape) {
  return std::string("<a:graphic><a:graphicData uri=\"") + kWps + "\">" + shape + "</a:graphicData></a:graphic>";
}

std::string InlineBox(const std::string& shape, int64_t cx = 1270000, int64_t cy = 635000) {
  return std::string("<w:r><w:drawing") + kNs + "><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" +
         std::to_string(cy) + "\"/><wp:docPr id=\"3\" name=\"Box\"/>" + Graphic(shape) +
         "</wp:inline></w:drawing></w:r>";
}

std::string AnchoredBox(const std::string& shape, int64_t cx = 1270000, int64_t cy = 635000) {
  return std::string("<w:r><w:drawing") + kNs +
         "><wp:anchor behindDoc=\"0\" relativeHeight=\"5\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"column\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>127000</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"4\" name=\"Floating box\"/>" + Graphic(shape) +
         "</wp:anchor></w:drawing></w:r>";
}

// A frame's host text, read back.
struct Frame {
  uint16_t version = 0;
  uint32_t firstBlock = 0;
  std::u16string text;
  size_t tables = 0;
  HostDocRecordHeader record;
  bool wellFormed = false;
};

Frame ReadFrame(std::span<const uint8_t> body) {
  Frame f;
  ByteReader r(body);
  f.version = r.U16At(0);
  const uint16_t count = r.U16At(2);
  f.firstBlock = r.U32At(4);
  HostBlockReader block;
  block.SetBuffer(body);
  size_t at = f.firstBlock;
  for (uint16_t i = 0; i < count; ++i) {
    block.Read(at);
    f.text += block.Text();
    for (HostTableList l : {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain}) f.tables += block.TableCount(l);
    at = block.End();
  }
  if (r.U32At(at) != 0) return f;
  const uint32_t length = r.U32At(at + 4);
  ByteReader rec(body.subspan(at + 8, length));
  f.record = HostDocRecordHeader::Read(rec);
  // No section records follow.
  f.wellFormed = at + 8 + length + 2 == body.size() && r.U16At(at + 8 + length) == 0;
  return f;
}

struct Object {
  bool inlineObject = false;
  std::vector<uint8_t> record;
  std::optional<HostInlineEntry> entry;
  std::u16string name;
  Frame frame;
};

struct Result {
  uint16_t code = 0xFFFF;
  std::u16string text;  // the main story
  std::vector<Object> objects;
  HostDocRecordHeader docRecord;
};

int64_t Field(const Object& o, HeadField f) {
  return GetHeadField(o.record, o.inlineObject ? HeadForm::kInline : HeadForm::kPositioned, f).value_or(-999999);
}

Result ReadResult(const importtest::ImportResult& r) {
  Result out;
  out.code = r.code;
  if (r.code != 0) return out;
  std::span<const uint8_t> all(r.block);
  ByteReader rd(all);
  const size_t count = rd.U16At(2);
  size_t offset = rd.U32At(4);
  HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t i = 0; i < count; ++i) {
    reader.Read(offset, HostBlockReader::kCollectNames);
    out.text += reader.Text();
    const auto names = reader.Names();
    const auto nameOf = [&](int64_t id) { return id >= 1 && size_t(id) <= names.size() ? names[id - 1] : u""; };
    for (size_t k = 0; k < reader.Count(HostCount::kInlineObjects); ++k) {
      Object o;
      o.inlineObject = true;
      const auto rec = reader.InlineObject(k);
      o.record.assign(rec.begin(), rec.end());
      o.entry = reader.InlineEntry(k);
      if (o.entry) o.name = nameOf(o.entry->NameIndex());
      if (Field(o, HeadField::kType) == hostobj::kTextFrame)
        o.frame = ReadFrame(std::span<const uint8_t>(o.record).subspan(recsize::kInlineHead));
      out.objects.push_back(std::move(o));
    }
    for (size_t k = 0; k < reader.PositionedObjectCount(); ++k) {
      Object o;
      const auto rec = reader.PositionedObject(k);
      o.record.assign(rec.begin(), rec.end());
      o.name = nameOf(Field(o, HeadField::kNameId));
      if (Field(o, HeadField::kType) == hostobj::kTextFrame)
        o.frame = ReadFrame(std::span<const uint8_t>(o.record).subspan(recsize::kPositionedHead));
      out.objects.push_back(std::move(o));
    }
    offset = reader.End();
  }
  rd.Seek(offset);
  if (rd.U32() == 0) {
    const uint32_t length = rd.U32();
    ByteReader rec(all.subspan(rd.Position(), length));
    out.docRecord = HostDocRecordHeader::Read(rec);
  }
  return out;
}

Result ImportBody(const std::string& body, uint32_t options = 0, QxWindow window = 0) {
  static const std::vector<uint8_t> png = drawingtest::SolidPng(2, 2, 0, 0, 255);
  importtest::Parts parts =
      drawingtest::PictureParts({{"rImg", "image", "media/a.png"}}, {{"word/media/a.png", drawingtest::AsString(png)}});
  parts["word/document.xml"] = importtest::Document(body);
  const std::vector<uint8_t> package = importtest::BuildPackage(parts);
  importtest::ImportResult r;
  r.settings.assign(QX_SETTINGS_SIZE, 0);
  StoreLE16(r.settings.data(), 1800);
  StoreLE32(r.settings.data() + 194, options);
  StoreLE32(r.settings.data() + 234, static_cast<uint32_t>(package.size()));
  StoreLE64(r.settings.data() + 260, window);
  uint64_t slot = 0;
  r.code = importtest::Import(0, QX_INVALID_FILE, package.data(), &slot, r.settings.data());
  if (slot != 0) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    r.block.assign(p, p + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return ReadResult(r);
}

const std::u16string kEnd(1, u'\0');

TEST(TextFrames, TextBoxesBecomeFramesWithTheirStories) {
  const std::string box = P(R("Box text"));
  const std::string table =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc>" + P(R("c1")) +
      "</w:tc><w:tc>" + P(R("c2")) + "</w:tc></w:tr></w:tbl>" + P("");
  const struct {
    const char* what;
    std::string body;
    std::u16string mainText;  // without the final paragraph
    bool inlineFrame;
    std::u16string frameText;
    size_t tables = 0;
  } cases[] = {
      {"inline", P(R("a") + InlineBox(Shape(box)) + R("b")), u"a\u0001b", true, u"Box text" + kEnd},
      {"anchored", P(R("a") + AnchoredBox(Shape(box)) + R("b")), u"ab", false, u"Box text" + kEnd},
      {"two paragraphs", P(InlineBox(Shape(P(R("one")) + P(R("two"))))), u"\u0001", true, u"one\ntwo" + kEnd},
      {"an empty paragraph keeps its frame", P(R("a") + InlineBox(Shape(P(""))) + R("b")), u"a\u0001b", true, kEnd},
      // A text box's story is never dropped for being empty.
      {"empty content", P(R("a") + InlineBox(Shape("")) + R("b")), u"a\u0001b", true, kEnd},
      {"a table", P(InlineBox(Shape(table))), u"\u0001", true, u"c1\nc2\n" + kEnd, 1},
      {"a Strict namespace's content",
       P(InlineBox(Shape("<w:p xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:r><w:t>strict</w:t>"
                         "</w:r></w:p>"))),
       u"\u0001", true, u"strict" + kEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.text, c.mainText + u"\n" + kEnd);
    ASSERT_EQ(r.objects.size(), 1u);
    const Object& o = r.objects[0];
    EXPECT_EQ(o.inlineObject, c.inlineFrame);
    EXPECT_EQ(Field(o, HeadField::kType), hostobj::kTextFrame);
    EXPECT_EQ(Field(o, HeadField::kScaleX), 100);
    EXPECT_EQ(Field(o, HeadField::kScaleY), 100);
    EXPECT_EQ(o.frame.version, 1800);
    EXPECT_EQ(o.frame.firstBlock, 14u);
    EXPECT_TRUE(o.frame.wellFormed);
    EXPECT_EQ(o.frame.text, c.frameText);
    EXPECT_EQ(o.frame.tables, c.tables);
    EXPECT_EQ(o.name, c.inlineFrame ? u"Box" : u"Floating box");
    // The box's insets (bodyPr defaults: 0.1 and 0.05 inch) are its record's margins.
    EXPECT_EQ(o.frame.record.marginLeft, 144);
    EXPECT_EQ(o.frame.record.marginTop, 72);
    EXPECT_EQ(o.frame.record.marginRight, 144);
    EXPECT_EQ(o.frame.record.marginBottom, 72);
  }
}

// An inline picture after an inline text box in one block: each record stands in table 5
// at the place of its U+0001, which is how the host and the export pair them.
TEST(TextFrames, InlineRecordsFollowTheirCharacters) {
  const std::string picture =
      std::string("<w:r><w:drawing") + kNs +
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><wp:inline>"
      "<wp:extent cx=\"635000\" cy=\"635000\"/><wp:docPr id=\"8\" name=\"Pic\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"8\" "
      "name=\"Pic\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill>"
      "<pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  const Result r = ImportBody(P(R("a") + InlineBox(Shape(P(R("box")))) + R("b") + picture + R("c") +
                                InlineBox(Shape(P(R("last"))))));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.text, u"a\u0001b\u0001c\u0001\n" + kEnd);
  ASSERT_EQ(r.objects.size(), 3u);
  EXPECT_EQ(Field(r.objects[0], HeadField::kType), hostobj::kTextFrame);
  EXPECT_EQ(r.objects[0].frame.text, u"box" + kEnd);
  EXPECT_EQ(Field(r.objects[1], HeadField::kType), hostobj::kPicture);
  EXPECT_EQ(r.objects[1].name, u"Pic");
  EXPECT_EQ(Field(r.objects[2], HeadField::kType), hostobj::kTextFrame);
  EXPECT_EQ(r.objects[2].frame.text, u"last" + kEnd);
  // The entries name their anchors.
  ASSERT_TRUE(r.objects[0].entry && r.objects[2].entry);
  EXPECT_EQ(GetHeadField(r.objects[0].entry->raw, HeadForm::kInlineEntry, HeadField::kAnchorPosition), 2);
  EXPECT_EQ(GetHeadField(r.objects[2].entry->raw, HeadForm::kInlineEntry, HeadField::kAnchorPosition), 6);
  EXPECT_EQ(r.objects[0].name, u"Box");
}

// Text boxes in groups go through the same text-box entry and become frames of their own:
// one character each in an inline group, positioned records with the group's placement
// in a floating one.
TEST(TextFrames, TextBoxesInGroups) {
  const auto xfrm = [](int64_t x, int64_t y, int64_t cx, int64_t cy) {
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
  };
  // Members name themselves in wps:cNvPr, as Word and LibreOffice write them.
  const auto member = [&](const std::string& text, int64_t x) {
    return "<wps:wsp><wps:cNvPr id=\"" + std::to_string(10 + x) + "\" name=\"" + text + "\"/>" +
           Shape(P(R(text)), "<wps:spPr>" + xfrm(x, 0, 635000, 317500) + "</wps:spPr>").substr(9);
  };
  const std::string group =
      std::string("<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                  "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                  "<wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"317500\"/>"
                  "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"317500\"/></a:xfrm></wpg:grpSpPr>") +
      member("left", 0) + member("right", 635000) + "</wpg:wgp></a:graphicData></a:graphic>";
  const std::string inlineGroup = std::string("<w:r><w:drawing") + kNs +
                                  "><wp:inline><wp:extent cx=\"1270000\" cy=\"317500\"/><wp:docPr id=\"5\" "
                                  "name=\"G\"/>" + group + "</wp:inline></w:drawing></w:r>";
  const std::string floatingGroup =
      std::string("<w:r><w:drawing") + kNs +
      "><wp:anchor behindDoc=\"0\" relativeHeight=\"3\"><wp:simplePos x=\"0\" y=\"0\"/>"
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"1270000\" cy=\"317500\"/><wp:wrapNone/><wp:docPr id=\"6\" name=\"F\"/>" + group +
      "</wp:anchor></w:drawing></w:r>";
  const Result in = ImportBody(P(R("a") + inlineGroup + R("b")));
  ASSERT_EQ(in.code, 0);
  EXPECT_EQ(in.text, u"a\u0001\u0001b\n" + kEnd);
  ASSERT_EQ(in.objects.size(), 2u);
  EXPECT_TRUE(in.objects[0].inlineObject && in.objects[1].inlineObject);
  EXPECT_EQ(in.objects[0].frame.text, u"left" + kEnd);
  EXPECT_EQ(in.objects[1].frame.text, u"right" + kEnd);
  const Result fl = ImportBody(P(R("a") + floatingGroup + R("b")));
  ASSERT_EQ(fl.code, 0);
  EXPECT_EQ(fl.text, u"ab\n" + kEnd);
  ASSERT_EQ(fl.objects.size(), 2u);
  EXPECT_FALSE(fl.objects[0].inlineObject);
  EXPECT_EQ(fl.objects[0].frame.text, u"left" + kEnd);
  EXPECT_EQ(fl.objects[1].frame.text, u"right" + kEnd);
  // The second member stands half an inch to the right of the first, as in the group.
  EXPECT_EQ(Field(fl.objects[1], HeadField::kX) - Field(fl.objects[0], HeadField::kX), 1000);
  EXPECT_EQ(Field(fl.objects[0], HeadField::kWidth), 1000);
}

// VML text boxes in w:pict (as this filter's export writes frames): an absolutely
// positioned one is anchored at the start of its own paragraph with its size, one without a
// position stands in the line.
TEST(TextFrames, VmlTextBoxes) {
  const auto box = [](const std::string& style, const std::string& text) {
    return "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"" + style +
           "\"><v:textbox><w:txbxContent>" + P(R(text)) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
  };
  const Result r = ImportBody(P(R("first")) + P(R("second") + box("width:100pt;height:50pt;position:absolute;"
                                                                    "margin-left:10pt;margin-top:5pt;z-index:3",
                                                                    "floating")) +
                              P(R("x") + box("width:72pt;height:36pt", "in line") + R("y")));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.text, u"first\nsecond\nx\u0001y\n" + kEnd);
  ASSERT_EQ(r.objects.size(), 2u);
  const Object& inLine = r.objects[0];
  const Object& floating = r.objects[1];
  EXPECT_TRUE(inLine.inlineObject);
  EXPECT_EQ(inLine.frame.text, u"in line" + kEnd);
  // VML strokes by default: the box grows by its 15-twip line.
  EXPECT_EQ(Field(inLine, HeadField::kNaturalWidth), 1440 + 15);
  EXPECT_FALSE(floating.inlineObject);
  EXPECT_EQ(floating.frame.text, u"floating" + kEnd);
  EXPECT_EQ(Field(floating, HeadField::kAnchorPosition), 7);  // "second" starts there
  EXPECT_EQ(Field(floating, HeadField::kWidth), 2000 + 15);
  EXPECT_EQ(Field(floating, HeadField::kHeight), 1000 + 15);
}

TEST(TextFrames, GeometryFillBorderAndPlacement) {
  // 2 x 1 inch, red fill, a 1pt black line.
  const std::string spPr =
      "<wps:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
      "<a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wps:spPr>";
  const Result r = ImportBody(P(R("x") + AnchoredBox(Shape(P(R("t")), spPr), 1828800, 914400)));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.objects.size(), 1u);
  const Object& o = r.objects[0];
  // The line allowance adds half the 20-twip line on each side.
  EXPECT_EQ(Field(o, HeadField::kWidth), 2880 + 20);
  EXPECT_EQ(Field(o, HeadField::kHeight), 1440 + 20);
  EXPECT_EQ(Field(o, HeadField::kWrapCode), 3);
  EXPECT_EQ(Field(o, HeadField::kAnchorPosition), 1);  // the paragraph's start
  EXPECT_EQ(Field(o, HeadField::kTransparency), 0);
  EXPECT_EQ(o.frame.record.pageColour, 0x0000FFu);  // COLORREF of red
  EXPECT_EQ(o.frame.record.reserved34, 20);         // border width
  // Without a fill the frame is transparent and has no page colour.
  const Result clear = ImportBody(P(AnchoredBox(Shape(P(R("t")), "<wps:spPr><a:noFill/></wps:spPr>"))));
  ASSERT_EQ(clear.code, 0);
  ASSERT_EQ(clear.objects.size(), 1u);
  EXPECT_EQ(Field(clear.objects[0], HeadField::kTransparency), 255);
  EXPECT_EQ(clear.objects[0].frame.record.pageColour, 0x80000000u);
}

TEST(TextFrames, WhatGivesNoFrame) {
  const struct {
    const char* what;
    std::string body;
    std::u16string text;
  } cases[] = {
      // Its anchor leaves the text.
      {"a text box without content",
       P(R("a") + InlineBox("<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:bodyPr/></wps:wsp>") + R("b")), u"ab"},
      // A stored drawing without its text.
      {"a shape that is no text box",
       P(R("a") + InlineBox("<wps:wsp><wps:cNvSpPr/><wps:spPr/><wps:txbx><w:txbxContent>" + P(R("gone")) +
                            "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>") +
         R("b")),
       u"a\u0001b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0);
    for (const Object& o : r.objects) EXPECT_NE(Field(o, HeadField::kType), hostobj::kTextFrame);
    EXPECT_EQ(r.text, c.text + u"\n" + kEnd);
  }
}

TEST(TextFrames, BookmarksGoToTheirStories) {
  constexpr uint32_t kBookmarks = 0x04000000;
  const std::string inBox = "<w:bookmarkStart w:id=\"1\" w:name=\"inside\"/>" + R("boxed") + "<w:bookmarkEnd w:id=\"1\"/>";
  const std::string after = "<w:bookmarkStart w:id=\"2\" w:name=\"after\"/>" + R("cd") + "<w:bookmarkEnd w:id=\"2\"/>";
  const Result r = ImportBody(P(R("ab") + InlineBox(Shape(P(inBox))) + after), kBookmarks);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.objects[0].frame.record.bookmarkCount, 1);
  EXPECT_EQ(r.docRecord.bookmarkCount, 1);
  // An empty text box leaves no anchor: the bookmark after it moves back with the text,
  // so it covers what it covers without the box.
  const Result plain = ImportBody(P(R("ab") + after), kBookmarks);
  const Result empty =
      ImportBody(P(R("ab") + InlineBox("<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:bodyPr/></wps:wsp>") + after),
                 kBookmarks);
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(empty.code, 0);
  EXPECT_EQ(empty.text, plain.text);
  EXPECT_EQ(empty.docRecord.bookmarkCount, 1);
  EXPECT_EQ(empty.docRecord.nameListLength, plain.docRecord.nameListLength);
}

// ---- The host's measuring --------------------------------------------------------------

// A host window that records what it is sent and lays every text out at a fixed size.
struct FakeHost {
  static FakeHost*& Current() {
    static FakeHost* current = nullptr;
    return current;
  }
  static intptr_t Send(void* user, QxWindow, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    auto* self = static_cast<FakeHost*>(user);
    self->messages.push_back(msg);
    auto* bytes = reinterpret_cast<uint8_t*>(lparam);
    switch (msg) {
      case kMsgAttachHostText:
        self->attachedHandles.push_back(LoadLE64(bytes + 8));
        self->attachedVersion = LoadLE32(bytes);
        return self->attachReply;
      case kMsgFrameSize:
        self->askedWidth = static_cast<int32_t>(LoadLE32(bytes));
        self->askedHeight = static_cast<int32_t>(LoadLE32(bytes + 4));
        return self->frameSizeReply;
      case kMsgGetMinMaxInfo:
        StoreLE32(bytes + 24, static_cast<uint32_t>(self->minTrackX));
        StoreLE32(bytes + 28, static_cast<uint32_t>(self->minTrackY));
        return 0;
      case kMsgMeasureDocument: {
        self->measuredHandle = wparam;
        auto* rect = reinterpret_cast<QxRect*>(lparam);
        self->measureWidth = rect->right;
        rect->left = 0;
        rect->top = 0;
        if (self->layoutWidth >= 0) rect->right = self->layoutWidth;
        rect->bottom = self->layoutHeight;
        // The host text is alive while it is measured.
        self->textSize = HostGlobalSize(wparam);
        return 1;
      }
      case kMsgLayoutMode: return self->layoutModeReply;
      default: return 1;
    }
  }
  static int GetWindowRect(void* user, QxWindow, QxRect* r) {
    *r = static_cast<FakeHost*>(user)->window;
    return 1;
  }
  static int GetClientRect(void* user, QxWindow, QxRect* r) {
    const QxRect& w = static_cast<FakeHost*>(user)->window;
    *r = QxRect{0, 0, w.right - w.left - 10, w.bottom - w.top - 30};
    return 1;
  }
  static int SetWindowPos(void* user, QxWindow, int32_t, int32_t, int32_t width, int32_t height, uint32_t flags) {
    auto* self = static_cast<FakeHost*>(user);
    self->resizes.push_back({width, height, static_cast<int32_t>(flags)});
    self->window.right = self->window.left + width;
    self->window.bottom = self->window.top + height;
    return 1;
  }
  void Register() {
    QxHostWindowCallbacks cb{};
    cb.structSize = sizeof cb;
    cb.user = this;
    cb.sendMessage = &Send;
    cb.getWindowRect = &GetWindowRect;
    cb.getClientRect = &GetClientRect;
    cb.setWindowPos = &SetWindowPos;
    ASSERT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  }
  ~FakeHost() { HostRegisterWindowCallbacks(nullptr); }

  std::vector<uint32_t> messages;
  std::vector<uint64_t> attachedHandles;
  uint64_t measuredHandle = 0, textSize = 0;
  uint32_t attachedVersion = 0;
  intptr_t attachReply = 1, frameSizeReply = 1, layoutModeReply = 1;
  int32_t askedWidth = 0, askedHeight = 0, measureWidth = -1;
  int32_t minTrackX = 0, minTrackY = 0;
  int32_t layoutWidth = 2000, layoutHeight = 500;
  QxRect window{100, 100, 700, 500};
  struct Resize {
    int32_t width, height, flags;
  };
  std::vector<Resize> resizes;
};

TEST(TextFrames, AFrameWithoutWidthIsMeasuredByTheHost) {
  FakeHost host;
  host.Register();
  const uint64_t blocksBefore = HostGlobalCount();
  // Two boxes: 1169 goes once per import; the second has no width.
  const Result r = ImportBody(P(InlineBox(Shape(P(R("fixed")))) + InlineBox(Shape(P(R("auto"))), 0, 635000)), 0, 7);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.objects.size(), 2u);
  EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), kMsgPrepareLayout), 1);
  EXPECT_EQ(host.attachedVersion, 1800u);
  // 1300 measures the host text that 1625 named.
  ASSERT_EQ(host.attachedHandles.size(), 2u);
  EXPECT_NE(std::find(host.attachedHandles.begin(), host.attachedHandles.end(), host.measuredHandle),
            host.attachedHandles.end());
  EXPECT_GT(host.textSize, 14u);
  EXPECT_EQ(host.measureWidth, 0);  // an automatic width
  // The fixed box keeps its size; the other one is as wide as the host laid its text out
  // (plus one twip), with its insets and the two-pixel border around it.
  EXPECT_EQ(Field(r.objects[0], HeadField::kNaturalWidth), 2000);
  const int64_t border = 2880 / 96;
  EXPECT_EQ(Field(r.objects[1], HeadField::kNaturalWidth), 144 + 144 + border + 2000 + 1);
  // The height follows the host too (500 laid out against 720 - 144 - 30).
  EXPECT_EQ(Field(r.objects[1], HeadField::kNaturalHeight), 72 + 72 + border + 500 + 1);
  // The frames' host texts were given back.
  EXPECT_EQ(HostGlobalCount(), blocksBefore);
}

TEST(TextFrames, MeasuringMessagesAndTheirAnswers) {
  const std::string body = P(InlineBox(Shape(P(R("auto"))), 0, 635000));
  const int64_t border = 2880 / 96;
  const struct {
    const char* what;
    intptr_t attachReply, frameSizeReply;
    int32_t minTrackX;
    std::vector<uint32_t> messages;
    int64_t width;
  } cases[] = {
      {"measured", 1, 1, 0, {kMsgPrepareLayout, kMsgAttachHostText, kMsgFrameSize, kMsgMeasureDocument},
       144 + 144 + border + 2000 + 1},
      // The host does not take the text: only the box's own minimum.
      {"refused", 0, 1, 0, {kMsgPrepareLayout, kMsgAttachHostText}, 144 + 144 + border},
      // 1908 answered 0: the window's minimum size joins the growth before measuring.
      {"minimum size", 1, 0, 96, {kMsgPrepareLayout, kMsgAttachHostText, kMsgFrameSize, kMsgGetMinMaxInfo,
                                  kMsgMeasureDocument},
       144 + 144 + border + 2000 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.Register();
    host.attachReply = c.attachReply;
    host.frameSizeReply = c.frameSizeReply;
    host.minTrackX = c.minTrackX;
    const Result r = ImportBody(body, 0, 7);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.objects.size(), 1u);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(Field(r.objects[0], HeadField::kNaturalWidth), c.width);
  }
  // No host window registered: nothing is sent, the box gets its own minimum.
  const Result none = ImportBody(body, 0, 7);
  ASSERT_EQ(none.code, 0);
  ASSERT_EQ(none.objects.size(), 1u);
  EXPECT_EQ(Field(none.objects[0], HeadField::kNaturalWidth), 144 + 144 + border);
  EXPECT_EQ(none.objects[0].frame.text, u"auto" + kEnd);
}

// An import whose objects stay readable after the run, to measure a frame by hand.
class Importer : public CImport {
 public:
  Importer(const std::vector<uint8_t>& package, std::vector<uint8_t>& settings)
      : CImport(ImportArguments{0, QX_INVALID_FILE, package.data(), nullptr, settings.data(), 0}) {}
  uint32_t Run() {
    try {
      ImportDocument();
    } catch (const kw::exception& e) {
      return e.code;
    }
    return 0;
  }
};

TEST(TextFrames, AFrameThatGrowsWithItsTextResizesTheWindowAndRestoresIt) {
  FakeHost host;
  host.Register();
  host.window = QxRect{0, 0, 600, 400};
  const std::vector<uint8_t> package = importtest::BuildPackage(importtest::MinimalParts(P(R("x"))));
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  StoreLE16(settings.data(), 1800);
  StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
  StoreLE64(settings.data() + 260, 7);
  Importer imp(package, settings);
  ASSERT_EQ(imp.Run(), 0u);
  host.messages.clear();
  CFIShape frame;
  frame.Set(CFIShape::kGrowsWithText, true);
  frame.Set(CFIShape::kHasLine, false);
  frame.right = 3000;
  frame.bottom = 400;
  frame.wrapDistance = {0, 0, 100, 100};
  const std::vector<uint8_t> text(40, 0);
  MeasureFrameInHost(imp, frame, text);
  // Text width 3000 - 288 - 30 = 2682 twips = 179 pixels (+1); the window keeps its frame
  // of 10 pixels around the client area, and its former size afterwards.
  ASSERT_EQ(host.resizes.size(), 2u);
  EXPECT_EQ(host.resizes[0].width, MulDiv(2682, 96, 1440) + 1 + 10);
  EXPECT_EQ(host.resizes[0].height, 400);
  EXPECT_EQ(host.resizes[0].flags, static_cast<int32_t>(kSwpResizeOnly));
  EXPECT_EQ(host.resizes[1].width, 600);
  EXPECT_EQ(host.resizes[1].height, 400);
  EXPECT_EQ(host.messages, (std::vector<uint32_t>{kMsgPrepareLayout, kMsgAttachHostText, kMsgFrameSize, kMsgLayoutMode,
                                                  kMsgMeasureDocument, kMsgLayoutMode}));
  // The width stays; the height is what the host laid out (the box had 226 twips of
  // room, 500 were laid out), and the bottom wrap distance gives up the growth.
  EXPECT_EQ(frame.right, 3000);
  const int32_t grown = 72 + 72 + 30 + 500 + 1;
  EXPECT_EQ(frame.bottom, grown);
  EXPECT_EQ(frame.wrapDistance.bottom, 0);
  EXPECT_EQ(frame.wrapDistance.right, 100);
  // The host refuses the layout mode: the window still gets its size back.
  host.resizes.clear();
  host.layoutModeReply = 0;
  CFIShape second;
  second.Set(CFIShape::kGrowsWithText, true);
  second.right = 3000;
  second.bottom = 2000;
  MeasureFrameInHost(imp, second, text);
  ASSERT_EQ(host.resizes.size(), 2u);
  EXPECT_EQ(host.resizes[1].width, 600);
  EXPECT_EQ(second.bottom, 2000);
}

// ---- Hostile input ---------------------------------------------------------------------

TEST(TextFrames, TextBoxesNestedInTextBoxes) {
  // A text box in a text box is not captured again: its text goes, the outer box keeps its
  // own. Nested deeply, the import ends with its code and never crashes.
  std::string inner = P(R("innermost"));
  for (int i = 0; i < 20; ++i) inner = P(R("level") + InlineBox(Shape(inner)));
  const Result r = ImportBody(inner);
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.objects[0].frame.text.substr(0, 5), u"level");
  EXPECT_EQ(r.objects[0].frame.text.find(u"innermost"), std::u16string::npos);
  EXPECT_EQ(r.objects[0].frame.text.find(u'\uFDD0'), std::u16string::npos);
  std::string deep = P(R("x"));
  for (int i = 0; i < 400; ++i) deep = P(InlineBox(Shape(deep)));
  const Result d = ImportBody(deep);
  EXPECT_EQ(d.code, 2);  // deeper than the reader's element limit
}

TEST(TextFrames, ManyFramesInOneParagraph) {
  std::string runs;
  for (int i = 0; i < 1000; ++i) runs += InlineBox(Shape(P(R("t")))) + AnchoredBox(Shape(P(R("f"))));
  const Result r = ImportBody(P(runs));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.objects.size(), 2000u);
  EXPECT_EQ(std::count(r.text.begin(), r.text.end(), u'\u0001'), 1000);
}

}  // namespace
}  // namespace kw
