// The records the drawing import writes, read back by the host document's dump and check:
// inline pictures with their entries, a positioned drawing, a page-level frame of a
// section and a leading record.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "drawing/drawing_test_support.h"
#include "drawing/objects/object_records.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/png_writer.h"
#include "host/host_document_builder.h"
#include "host/host_document_check.h"
#include "host/host_document_dump.h"
#include "host/host_format.h"
#include "util/value_parsers.h"

namespace kw {
namespace {

// Feeds records from the drawing import into a host document, dumps it as JSON and searches the
// text for expected fragments. A test describes its body, sections and object records in a
// HostDescDocument, BuildHostDocument turns that into bytes, and DumpHostDocument reads them back.
// Import objects go through Written, which must size the record before writing it, because both
// calls take the object by non-const reference and the buffer has to fit exactly. A caller's head
// is copied in before the write, so its placement fields stay beside what the writer adds; it must
// not be longer than the record. Records the writer cannot produce are assembled by hand.
std::vector<uint8_t> Written(CImport& import, CFObj& o, HeadForm form, std::vector<uint8_t> head = {}) {
  bool named = false;
  std::vector<uint8_t> rec(GetHostObjectRecordSize(import, o, named, form), 0);
  std::copy(head.begin(), head.end(), rec.begin());
  ByteWriter w(rec);
  WriteHostObjectRecord(import, w, o, form);
  return rec;
}

// The result is ten characters, "0x" and eight upper-case digits with leading zeros, so b has room
// for it and its terminator. The padding matters because the string is matched literally against
// the dump.
std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

TEST(ObjectDump, EachRecordIsShownWithItsHeadAndBody) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(6, 5, 200, 100, 50);
  auto import = drawingtest::OpenImport(drawingtest::PictureParts({}, {{"word/media/p.png", drawingtest::AsString(png)}}));
  CFObj embedded;
  embedded.type = hostobj::kPicture;
  embedded.partName = u"/word/media/p.png";
  embedded.format = 47;
  // The size has to equal the part's real length. The record is sized from it, and a value that
  // disagrees with the part makes the import throw instead of writing.
  embedded.dataSize = static_cast<uint32_t>(png.size());
  embedded.scaleX = 150;
  embedded.flags |= CFObj::kLockMove;
  CFObj linked;
  linked.type = hostobj::kPicture;
  linked.linkedName = u"C:\\pic.png";
  CFObj drawing;
  drawing.type = hostobj::kDrawing;
  drawingtest::SetXml(drawing, R"(<?xml version="1.0"?><w:document xmlns:w="urn:w"><x/></w:document>)");

  HostDescDocument doc;
  HostDescParagraph p;
  HostDescRun run;
  run.text = u"a\u0001b\u0001c";
  p.runs = {run};
  doc.body.paragraphs = {p};
  auto& ex = doc.body.Extras(0);
  ex.bookmarks = {{1, 1, u"Picture 1"}};  // the block's first name
  ex.inlineObjects = {Written(*import, embedded, HeadForm::kInline), Written(*import, linked, HeadForm::kInline)};
  HostInlineEntry entry;
  // Name indexes count from 1, so this one refers to the block's first name, "Picture 1", and the
  // positioned head below uses the same index.
  entry.SetNameIndex(1);
  // The width 40000 is more than the 32767 a record's head can hold. Finding it in the dump shows
  // that the size is taken from the entry.
  entry.SetOriginalWidth(40000);
  entry.SetOriginalHeight(700);
  entry.SetU16(10, 128);
  ex.inlineEntries = {entry, HostInlineEntry{}};
  // Only placement fields are set here. The type and the length stay zero because
  // WriteHostObjectRecord puts them into the head together with the body.
  std::vector<uint8_t> head(60, 0);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kWrapCode, 2);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kAnchorPosition, 3);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kX, -120);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kY, 300);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kWidth, 2000);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kHeight, 1000);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kDistanceLeft, 180);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kRelativeHeight, -2);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kNameId, 1);
  SetHeadField(head, HeadForm::kPositioned, HeadField::kFlags, 0x20);
  ex.positionedObjects = {Written(*import, drawing, HeadForm::kPositioned, head)};

  // A page-level text frame: its host text (a 14-byte header naming 2 blocks), then the
  // extension with its full size and the name.
  std::vector<uint8_t> frame(36 + 18 + 44 + 6, 0);
  // A text frame has to be built by hand, since GetHostObjectRecordSize gives 0 for that type. The
  // 104 bytes are a 36-byte list head, 18 bytes of host text, the 44 fixed bytes of the extension
  // and 6 bytes of name.
  SetHeadField(frame, HeadForm::kList, HeadField::kType, hostobj::kTextFrame);
  SetHeadField(frame, HeadForm::kList, HeadField::kWrapCode, 1);
  SetHeadField(frame, HeadForm::kList, HeadField::kWidth, 50000);
  // The extension size counts its fixed part and the name, 44 + 6 = 50. The length counts all that
  // follows the head, 18 + 50 = 68, which is 104 - 36. A longer name would change both values and
  // the buffer size.
  SetHeadField(frame, HeadForm::kList, HeadField::kExtensionSize, 50);
  SetHeadField(frame, HeadForm::kList, HeadField::kLength, 18 + 50);
  StoreLE16(frame.data() + 36, 1800);
  StoreLE16(frame.data() + 38, 2);
  StoreLE32(frame.data() + 40, 14);
  // The extension starts at 36 + 18 = 54, and the second number in each offset is relative to that
  // start. The name's length, 6, must agree with the bytes copied behind the 44 fixed ones.
  StoreLE32(frame.data() + 54 + 18, 50000);
  StoreLE32(frame.data() + 54 + 8, 6);
  std::copy_n("Frame1", 6, frame.begin() + 54 + 44);
  // The section must exist before it is indexed. The header's story and its object list use the
  // same kind as index, which is what ties the frame to that header.
  doc.sections.resize(1);
  doc.sections[0].stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = PlainStory(u"head");
  doc.sections[0].objectLists[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = {frame};
  doc.leadingObjects = {frame};

  const std::vector<uint8_t> host = BuildHostDocument(doc);
  std::string violations;
  // The messages are joined so that a failure prints all the violations at once. The check runs
  // before the dump, so a badly built document is reported as such and not just as missing JSON.
  for (const auto& v : CheckHostDocument(host)) violations += v.message + "\n";
  EXPECT_EQ(violations, "");
  const std::string json = DumpHostDocument(host);
  const std::string crc = Hex8(static_cast<uint32_t>(crc32(0, png.data(), static_cast<uInt>(png.size()))));
  // The fragments are looked up independently, so their order in the dump is not tested, but
  // spaces and line breaks inside them must match its layout. The backslash of C:\pic.png appears
  // doubled because JSON escapes it.
  for (const std::string& needle :
       {std::string("\"head\": \"inline\""), std::string("\"noMove\""), std::string("\"scales\": [\n"),
        std::string("\"naturalSize\": [\n"), std::string("40000"), std::string("\"transparency\": 128"),
        std::string("\"name\": \"Picture 1\""), std::string("\"extension\": \"png\""),
        "\"bytes\": " + std::to_string(png.size()), "\"crc32\": \"" + crc + "\"",
        std::string("\"linked\": \"C:\\\\pic.png\""), std::string("\"head\": \"positioned\""),
        std::string("\"type\": \"drawing\""), std::string("\"behindText\""), std::string("\"anchor\": 3"),
        std::string("\"x\": -120"), std::string("\"code\": \"topAndBottom\""), std::string("\"zOrder\": -2"),
        std::string("\"root\": \"w:document\""), "\"xmlLength\": " + std::to_string(drawing.xmlDocument.Size()),
        std::string("\"objectList\""), std::string("\"type\": \"textFrame\""), std::string("\"blocks\": 2"),
        std::string("\"fullSize\""), std::string("50000"), std::string("\"name\": \"Frame1\""),
        std::string("\"code\": \"none\""), std::string("\"leadingObjects\"")}) {
    EXPECT_NE(json.find(needle), std::string::npos) << needle << "\n" << json;
  }
  EXPECT_EQ(json.find("\"error\""), std::string::npos) << json;
}

// Dumps a document whose single record contradicts itself, without running the check first. The
// dump has to keep going, still open the picture's object and put an error number into it.
TEST(ObjectDump, ARecordThatLiesShowsItsError) {
  HostDescDocument doc;
  HostDescParagraph p;
  HostDescRun run;
  run.text = u"\u0001";
  p.runs = {run};
  doc.body.paragraphs = {p};
  std::vector<uint8_t> rec(20 + 26, 0);
  StoreLE32(rec.data(), hostobj::kPicture);
  // The head's length is true: 26 bytes follow the 20-byte head. The contradiction lies one level
  // deeper, where the picture record claims 5000 bytes inside that 26-byte body.
  StoreLE32(rec.data() + 16, 26);
  StoreLE16(rec.data() + 22, 220);
  StoreLE32(rec.data() + 24, 5000);  // a picture record longer than the body
  doc.body.Extras(0).inlineObjects = {rec};
  const std::string json = DumpHostDocument(BuildHostDocument(doc));
  EXPECT_NE(json.find("\"picture\": {\n"), std::string::npos) << json;
  EXPECT_NE(json.find("\"error\": 2"), std::string::npos) << json;
}

TEST(ObjectDump, AnOleItemShowsItsStorageAndPresentations) {
  std::ifstream in(DOCX_TEST_DATA "/platform/ole/package-object.bin", std::ios::binary);
  // The iterators read the stream buffer directly, so bytes that look like white space are kept,
  // and the binary mode above prevents any translation of line ends.
  const std::vector<uint8_t> object{std::istreambuf_iterator<char>(in), {}};
  const std::vector<uint8_t> png = drawingtest::SolidPng(4, 4, 0, 0, 255);
  auto import = drawingtest::OpenImport(drawingtest::PictureParts(
      {}, {{"word/media/p.png", drawingtest::AsString(png)}, {"word/embeddings/o.bin", drawingtest::AsString(object)}}));
  // Builds a fresh object per call because loading, sizing and writing may change it. The picture
  // part has to be loaded before the record is sized, and two calls give two separate buffers, one
  // of which can then be damaged.
  auto ole = [&] {
    CFObj o;
    o.type = hostobj::kPicture;
    o.oleObject = std::make_shared<COleObject>(true);
    o.oleObject->partName = u"/word/embeddings/o.bin";
    o.partName = u"/word/media/p.png";
    o.format = 47;
    // These sizes are in twentieths of a point. At 96 pixels per inch, 2880 x 1440 gives the
    // expected [192,96], and in hundredths of a millimetre it gives the extent 5080 x 2540.
    o.originalWidth = 2880;
    o.originalHeight = 1440;
    LoadPicturePart(*import, o);
    return Written(*import, o, HeadForm::kInline);
  };
  const std::vector<uint8_t> good = ole();
  std::vector<uint8_t> broken = ole();
  StoreLE32(broken.data() + 20 + 42 + 48, 0x7FFF);  // the storage's directory lies past its end

  HostDescDocument doc;
  HostDescParagraph p;
  HostDescRun run;
  run.text = u"\u0001\u0001";
  p.runs = {run};
  doc.body.paragraphs = {p};
  // Both records go into one document, so the test also shows that the damaged storage is reported
  // as malformed while the intact one is still listed in full.
  doc.body.Extras(0).inlineObjects = {good, broken};
  // Compared without the layout's white space (the names hold none).
  std::string json = DumpHostDocument(BuildHostDocument(doc));
  std::erase_if(json, [](char c) { return c == ' ' || c == '\n'; });
  // The search gets the body without its 20-byte head, so the result counts from the start of the
  // body's own data. The dump must show the same number as the storage length.
  const uint32_t n = FindQxobjItem(std::span(good).subspan(20));
  for (const std::string& needle :
       {std::string("\"type\":\"ole\""), "\"storageLength\":" + std::to_string(n), std::string("\"item\":1"),
        std::string("\"item\":2"), std::string("\"pixels\":[192,96]"),
        std::string("\"classId\":\"{0003000C-0000-0000-C000-000000000046}\""),
        std::string("\"path\":\"\\u0001CompObj\",\"type\":\"stream\",\"size\":"),
        std::string("\"path\":\"\\u0001Ole10Native\""), std::string("\"path\":\"\\u0003ObjInfo\""),
        "{\"name\":\"\\u0002OlePres000\",\"parsed\":true,\"format\":3,\"aspect\":1,\"lindex\":-1,\"extent\":[" +
            std::to_string(MulDiv(2880, 254, 144)) + "," + std::to_string(MulDiv(1440, 254, 144)) + "]",
        std::string("\"storage\":{\"error\":\"malformed\"}")}) {
    EXPECT_NE(json.find(needle), std::string::npos) << needle << "\n" << json;
  }
}

}  // namespace
}  // namespace kw
