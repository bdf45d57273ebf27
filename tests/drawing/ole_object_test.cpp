// Embedded OLE objects on import: which embeddings become OLE items, the picture put into
// the storage's presentation cache (or the storage kept as read), and the OLE record byte
// for byte under the three heads.
#include "drawing/objects/ole_object.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "drawing/drawing_test_support.h"
#include "drawing/objects/object_records.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/pictures/placeable_header.h"
#include "drawing/png_writer.h"
#include "export/objects/ole_parts.h"
#include "host/host_format.h"
#include "platform/metafile/metafile_writer.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/presentation_stream.h"
#include "util/value_parsers.h"

namespace kw {
namespace {

using drawingtest::AsString;

// The empty second argument is the end-of-stream iterator. A file that can't be opened gives an
// empty vector, so a missing corpus file first shows up in the checks that follow.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The corpus's package object: "\001CompObj", "\001Ole10Native", "\003ObjInfo" under the
// class id of the packager.
std::vector<uint8_t> PackageObject() { return ReadFile(DOCX_TEST_DATA "/platform/ole/package-object.bin"); }

// An enhanced metafile of a header record (bounds 10,20 - 109,69 on a 1920 x 1080 pixel,
// 508 x 286 mm device, frame 2645 x 1322) and the end record.
std::vector<uint8_t> SmallEmf() {
  // Zero-filled at full length first, so fields not stored below read as 0 and each offset passed
  // to put lies inside the buffer.
  std::vector<uint8_t> e(108 + 20, 0);
  auto put = [&](size_t at, uint32_t v) { StoreLE32(e.data() + at, v); };
  put(0, 1);
  put(4, 108);
  // The bounds are inclusive: 10 to 109 is 100 pixels across and 20 to 69 is 50 down. The import's
  // box ends one past them, which is why the test expects 10, 20, 110, 70.
  put(8, 10), put(12, 20), put(16, 109), put(20, 69);
  // The frame is in hundredths of a millimetre, about what 100 by 50 pixels measure on the device
  // declared below: 100 * 508 / 1920 is 26.46 mm.
  put(24, 0), put(28, 0), put(32, 2645), put(36, 1322);
  put(40, 0x464D4520);
  put(44, 0x10000);
  // The byte count (128) and the record count (2) describe the whole file, so adding a record
  // means changing both.
  put(48, static_cast<uint32_t>(e.size()));
  put(52, 2);
  put(72, 1920), put(76, 1080), put(80, 508), put(84, 286);
  // The end record repeats its own size in its last four bytes, at 108 + 16 = 124.
  put(108, 14), put(112, 20), put(124, 20);
  return e;
}

std::vector<uint8_t> Placeholder(int32_t w, int32_t h) {
  std::vector<uint8_t> wmf;
  EXPECT_EQ(platform::MakeOutlinePlaceholder(w, h, wmf), platform::DataStatus::kOk);
  return wmf;
}

// Puts a header with a 1000 x 500 box at 1440 units per inch before the metafile. The box and the
// resolution come back as the geometry the cache test expects, the latter as 14400 units per 10
// inches.
std::vector<uint8_t> WithPlaceableHeader(const std::vector<uint8_t>& wmf) {
  PlaceableHeader header;
  BuildPlaceableHeader(header, 0, 0, 1000, 500, 1440);
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), wmf.begin(), wmf.end());
  return out;
}

const uint8_t kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

// Holds the one import a test works on. Open has to run before Import or Object, since both reach
// through m_import, which is null until then.
class OleObjects : public testing::Test {
 protected:
  void Open(importtest::Parts extra) {
    // The content type of the GIF part is passed in for each test, including those that supply no
    // such part.
    m_import = drawingtest::OpenImport(drawingtest::PictureParts({}, extra, {{"/word/media/p.gif", "image/gif"}}));
  }
  CImport& Import() { return *m_import; }

  // The object as the VML reader leaves it: the OLE reference, the natural size and the
  // picture relationship's part, loaded as the picture loader loads it.
  std::shared_ptr<CFObj> Object(std::u16string embedding, std::u16string picture = {}) {
    auto o = std::make_shared<CFObj>();
    o->type = hostobj::kPicture;
    // The OLE reference has to be in place before LoadPicturePart runs. With it, a missing picture
    // leaves the object without data; without it, the loader would build a placeholder metafile
    // for the size set below.
    o->oleObject = std::make_shared<COleObject>(true);
    o->oleObject->partName = std::move(embedding);
    o->originalWidth = 960;
    o->originalHeight = 720;
    if (!picture.empty()) {
      o->partName = std::move(picture);
      // The format comes from the part's declared content type, so a part with bad bytes still
      // enters the loader under the type it claims.
      o->format = PictureFormatOfContentType(Import().GetPartContentType(o->partName));
    }
    LoadPicturePart(Import(), *o);
    return o;
  }

  std::unique_ptr<partstest::PartsImport> m_import;
};

struct Record {
  uint32_t size = 0;
  std::vector<uint8_t> bytes;
};

// Sizes the record and then writes it into a buffer of just that size, in the order the two
// functions are meant to run. The sizing pass also does the OLE loading, so callers needn't call
// LoadOleObject first. Both passes may change the object: its type can be switched and its storage
// released.
Record Write(CImport& import, CFObj& o, HeadForm form = HeadForm::kInline) {
  Record r;
  bool named = false;
  r.size = GetHostObjectRecordSize(import, o, named, form);
  r.bytes.assign(r.size, 0);
  if (form == HeadForm::kList) StoreLE32(r.bytes.data(), 0);  // no extension
  ByteWriter out(r.bytes);
  if (r.size) WriteHostObjectRecord(import, out, o, form);
  // The two passes compute the layout separately; ending exactly at the announced size shows that
  // they agree.
  EXPECT_EQ(out.Position(), r.size);
  return r;
}

// The streams of a storage with their bytes, by path.
std::map<std::u16string, std::vector<uint8_t>> Streams(std::span<const uint8_t> storage) {
  platform::CompoundFile f;
  EXPECT_EQ(f.Open(storage), platform::DataStatus::kOk);
  std::map<std::u16string, std::vector<uint8_t>> out;
  for (uint32_t i = 0; i < f.Entries().size(); ++i) {
    // Storages, the root among them, are directory entries without stream bytes and are left out,
    // so the size of the map is the number of streams.
    if (f.Entries()[i].type != platform::CfbEntryType::kStream) continue;
    EXPECT_EQ(f.ReadStream(i, out[f.Entries()[i].name]), platform::DataStatus::kOk);
  }
  return out;
}

TEST_F(OleObjects, APictureThatCanBeDrawnGoesIntoTheCacheAndTheStreamsStayAsTheyWere) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(6, 3, 0, 128, 255);
  const std::vector<uint8_t> outline = Placeholder(300, 200);
  Open({{"word/embeddings/oleObject1.bin", AsString(PackageObject())},
        {"word/media/p.png", AsString(png)},
        {"word/media/p.emf", AsString(SmallEmf())},
        {"word/media/plain.wmf", AsString(outline)},
        {"word/media/placed.wmf", AsString(WithPlaceableHeader(outline))}});
  // Taken from the untouched object as the baseline: three streams, to which the cache adds a
  // fourth.
  const auto original = Streams(PackageObject());
  ASSERT_EQ(original.size(), 3u);

  // Of the geometry, the test compares the width and the two resolutions. A plain metafile carries
  // no box, so its expected geometry stays all zero.
  struct Case {
    const char16_t* picture;
    std::vector<uint8_t> metafile;  // expected cache bytes; empty: only the window is checked
    PictureBox geometry;
  };
  // Resolutions are units per 10 inches, and 10 inches are 25400 hundredths of a millimetre. The
  // PNG counts as 96 pixels per inch, giving 960. The EMF's 100 pixels over 2645 give 960, and its
  // 50 pixels over 1322 give 961 after rounding.
  const Case cases[] = {
      {u"/word/media/p.png", {}, {0, 0, 6, 3, 960, 960}},
      {u"/word/media/p.emf", {}, {10, 20, 110, 70, uint32_t(MulDiv(25400, 100, 2645)), uint32_t(MulDiv(25400, 50, 1322))}},
      {u"/word/media/plain.wmf", outline, {}},
      {u"/word/media/placed.wmf", outline, {0, 0, 1000, 500, 14400, 14400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.picture)));
    auto o = Object(u"/word/embeddings/oleObject1.bin", c.picture);
    const uint32_t body = LoadOleObject(Import(), *o);
    ASSERT_NE(body, 0u);
    EXPECT_EQ(o->type, hostobj::kOleObject);
    // The storage is wrapped in 42 bytes before it and 16 after it, hence 58.
    EXPECT_EQ(body, o->data.size() + 58);
    EXPECT_EQ(o->geometry.right - o->geometry.left, c.geometry.right - c.geometry.left);
    EXPECT_EQ(o->geometry.unitsPer10InchesX, c.geometry.unitsPer10InchesX);
    EXPECT_EQ(o->geometry.unitsPer10InchesY, c.geometry.unitsPer10InchesY);

    auto streams = Streams(o->data);
    ASSERT_EQ(streams.size(), 4u);
    // Looking up a name that is missing from the result inserts an empty stream, which then fails
    // the comparison with the original bytes.
    for (const auto& [name, bytes] : original) EXPECT_EQ(streams[name], bytes);
    platform::OlePresentation p;
    ASSERT_EQ(platform::ParsePresentationStream(streams[u"\002OlePres000"], p), platform::DataStatus::kOk);
    EXPECT_EQ(p.format, platform::kCfMetafilePict);
    EXPECT_EQ(p.aspect, platform::kAspectContent);
    EXPECT_EQ(p.lindex, 0xFFFFFFFFu);
    // The natural size is in 1440ths of an inch and the cache wants hundredths of a millimetre:
    // 960 * 2540 / 1440 rounds to 1693, and 720 gives 1270.
    EXPECT_EQ(p.width, static_cast<uint32_t>(MulDiv(960, 254, 144)));
    EXPECT_EQ(p.height, static_cast<uint32_t>(MulDiv(720, 254, 144)));
    const std::vector<uint8_t> data(p.data.begin(), p.data.end());
    ASSERT_TRUE(IsWindowsMetafile(data));
    if (!c.metafile.empty()) {
      // For the placed metafile this also shows that the placeable header is stripped, because the
      // expected bytes are the bare outline.
      EXPECT_EQ(data, c.metafile);
    }

    // Sizing again takes the same storage; the record is the OLE item, and the storage
    // is let go once it is written.
    bool named = false;
    // An unchanged size, the 20-byte inline head plus the same body, shows that the second pass
    // did not add another presentation to the storage.
    EXPECT_EQ(GetHostObjectRecordSize(Import(), *o, named, HeadForm::kInline), 20 + body);
    // Copied before writing, because Write leaves the object's own data empty.
    const std::vector<uint8_t> storage = o->data;
    const Record r = Write(Import(), *o);
    EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin() + 20 + 42, r.bytes.end() - 16), storage);
    EXPECT_TRUE(o->data.empty());
    EXPECT_EQ(o->dataSize, 0u);
  }
}

// Covers no picture at all, a GIF, damaged files of three formats and a part that doesn't exist.
// None of them may make the import fail or touch the embedding.
TEST_F(OleObjects, WithoutAPictureToDrawTheEmbeddingIsKeptByteForByte) {
  const std::vector<uint8_t> object = PackageObject();
  const std::vector<uint8_t> emf = SmallEmf();
  Open({{"word/embeddings/oleObject1.bin", AsString(object)},
        {"word/media/p.gif", std::string(std::begin(kGif), std::end(kGif))},
        {"word/media/bad.png", "not a picture at all"},
        {"word/media/bad.emf", AsString(emf).substr(0, 100)},  // shorter than its header record says
        {"word/media/bad.wmf", "0123456789012345678901234567890123456789"}});
  for (const char16_t* picture :
       {u"", u"/word/media/p.gif", u"/word/media/bad.png", u"/word/media/bad.emf", u"/word/media/bad.wmf",
        u"/word/media/gone.png"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(picture)));
    auto o = Object(u"/word/embeddings/oleObject1.bin", picture);
    EXPECT_EQ(LoadOleObject(Import(), *o), object.size() + 58);
    EXPECT_EQ(o->type, hostobj::kOleObject);
    // Compares the whole file and not just its streams, so opening and saving the storage again
    // unchanged would not be enough.
    EXPECT_EQ(o->data, object);
  }
}

// A return of 0 from LoadOleObject means there is no OLE item, and the object has to remain usable
// as the picture it was loaded with.
TEST_F(OleObjects, AnEmbeddingThatIsNoUsableStorageLeavesThePicture) {
  const std::vector<uint8_t> object = PackageObject();
  std::vector<uint8_t> brokenDirectory = object;
  // The first directory sector's number points past the end of the file.
  StoreLE32(brokenDirectory.data() + 48, 0x7FFF);
  std::vector<uint8_t> wrongSignature = object;
  wrongSignature[0] = 0;
  const std::vector<uint8_t> header(object.begin(), object.begin() + 512);  // the signature, 512 bytes
  const std::vector<uint8_t> png = drawingtest::SolidPng(2, 2, 1, 2, 3);
  Open({{"word/embeddings/broken.bin", AsString(brokenDirectory)},
        {"word/embeddings/wrong.bin", AsString(wrongSignature)},
        {"word/embeddings/header.bin", AsString(header)},
        {"word/embeddings/empty.bin", ""},
        {"word/media/p.png", AsString(png)}});
  // Besides the four damaged parts, this tries a part name that doesn't exist and an empty name.
  for (const char16_t* embedding : {u"/word/embeddings/broken.bin", u"/word/embeddings/wrong.bin",
                                    u"/word/embeddings/header.bin", u"/word/embeddings/empty.bin",
                                    u"/word/embeddings/gone.bin", u""}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(embedding)));
    auto o = Object(embedding, u"/word/media/p.png");
    EXPECT_EQ(LoadOleObject(Import(), *o), 0u);
    // The record is the picture's.
    o->type = hostobj::kOleObject;
    // The type was set to the OLE one just before, so Write has to find the embedding unusable by
    // itself and turn the object back into a picture.
    const Record r = Write(Import(), *o);
    EXPECT_EQ(o->type, hostobj::kPicture);
    EXPECT_EQ(ByteReader(r.bytes).U32At(0), hostobj::kPicture);
    // A 20-byte head, 26 bytes that belong to the picture body, and the PNG file as it is.
    EXPECT_EQ(r.size, 20 + 26 + png.size());
  }
}

TEST_F(OleObjects, TheRecordIsTheHostsOleItemUnderEachHead) {
  const std::vector<uint8_t> object = PackageObject();
  Open({{"word/embeddings/oleObject1.bin", AsString(object)}});
  const uint32_t n = static_cast<uint32_t>(object.size());
  // The offsets are those of the type, the body length and the flags within each head. The inline
  // head stores the type in 32 bits, the other two in 16.
  struct Case {
    HeadForm form;
    size_t head;
    size_t typeAt, lengthAt, flagsAt;
  };
  const Case cases[] = {{HeadForm::kInline, 20, 0, 16, 4}, {HeadForm::kPositioned, 60, 4, 56, 30},
                        {HeadForm::kList, 36, 4, 22, 20}};
  // Declared outside the loop because all three objects share one import, so their items are
  // numbered 1, 2 and 3.
  uint32_t item = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    auto o = Object(u"/word/embeddings/oleObject1.bin");
    o->originalWidth = 40000;  // the head holds at most 32767, the pixel rectangle all of it
    o->originalHeight = 1440;
    o->flags |= CFObj::kLockMove | CFObj::kLockResize;  // an OLE object carries 0x4000 alone
    const Record r = Write(Import(), *o, c.form);
    // The body has the same n + 58 bytes under each form; just the head in front of it changes
    // length.
    ASSERT_EQ(r.size, c.head + n + 58);
    ByteReader head(r.bytes);
    EXPECT_EQ(c.form == HeadForm::kInline ? head.U32At(c.typeAt) : head.U16At(c.typeAt), hostobj::kOleObject);
    // An exact comparison, so the two lock flags set above must not reach the record.
    EXPECT_EQ(head.U16At(c.flagsAt), 0x4000);
    EXPECT_EQ(head.U32At(c.lengthAt), n + 58);
    if (c.form == HeadForm::kInline) {
      EXPECT_EQ(head.U16At(10), 32767);
    }

    const std::span<const uint8_t> body = std::span(r.bytes).subspan(c.head);
    // The 10 before the name is its length in characters. The zeros at 0, 24 and 38 stand for the
    // size, the counter and the storage length, which vary and are checked on their own.
    const uint8_t itemHead[42] = {0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 10, 0, 'C', 'Q', 'x', 'o', 'b', 'j', 'I', 't', 'e', 'm',
                                  0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    ByteReader b(body);
    // The size field doesn't count its own four bytes: n + 58 - 4.
    EXPECT_EQ(b.U32At(0), n + 54);
    EXPECT_EQ(b.U32At(24), ++item);  // the import's item counter, from 1
    EXPECT_EQ(b.U32At(38), n);
    // Compares the fixed bytes from 4 to 37, stepping over the counter at 24 to 27.
    for (size_t i = 4; i < 38; ++i)
      if (i < 24 || i >= 28) {
        EXPECT_EQ(body[i], itemHead[i]) << i;
      }
    EXPECT_TRUE(std::equal(object.begin(), object.end(), body.begin() + 42));
    EXPECT_EQ(b.U32At(42 + n), 0u);
    EXPECT_EQ(b.U32At(46 + n), 0u);
    // The last 16 bytes are a rectangle in pixels at 96 per inch: 0, 0, 2667, 96. The width comes
    // from the full 40000 and not from the 32767 in the head, which would give 2184.
    EXPECT_EQ(b.U32At(50 + n), static_cast<uint32_t>(MulDiv(40000, 96, 1440)));
    EXPECT_EQ(b.U32At(54 + n), 96u);
    EXPECT_EQ(FindQxobjItem(body), n);
  }
}

// The committed fixture (the corpus's package object in a w:object drawn as its content,
// with a PNG picture) through both halves: the import's OLE item, then what the export
// takes from its storage.
TEST(OleFixture, ThePackageObjectTravelsWithItsPngAsItsPresentation) {
  auto import = partstest::PartsImport::OpenBytes(ReadFile(DOCX_TEST_DATA "/drawing/ole-png.docx"));
  CFObj o;
  o.type = hostobj::kPicture;
  o.oleObject = std::make_shared<COleObject>(true);
  o.oleObject->partName = u"/word/embeddings/oleObject1.bin";
  o.originalWidth = o.originalHeight = 480;  // w:dxaOrig, w:dyaOrig
  ASSERT_TRUE(ResolvePictureRelationship(*import, o, u"rId1", PictureTarget::kInternal));
  LoadPicturePart(*import, o);
  // LoadOleObject is not called here; the sizing pass inside Write has to build the OLE item by
  // itself.
  const Record r = Write(*import, o);
  ASSERT_EQ(ByteReader(r.bytes).U32At(0), hostobj::kOleObject);
  const std::span<const uint8_t> body = std::span(r.bytes).subspan(20);
  const uint32_t n = FindQxobjItem(body);
  ASSERT_NE(n, 0u);
  // A view into the record's bytes, so r has to outlive the uses of storage below.
  const std::span<const uint8_t> storage = body.subspan(42, n);

  auto streams = Streams(storage);
  const auto original = Streams(PackageObject());
  EXPECT_EQ(streams.size(), original.size() + 1);
  for (const auto& [name, bytes] : original) EXPECT_EQ(streams[name], bytes);
  platform::OlePresentation p;
  ASSERT_EQ(platform::ParsePresentationStream(streams[u"\002OlePres000"], p), platform::DataStatus::kOk);
  EXPECT_EQ(p.format, platform::kCfMetafilePict);
  EXPECT_EQ(p.aspect, platform::kAspectContent);
  EXPECT_EQ(p.width, 847u);  // MulDiv(480, 254, 144)
  EXPECT_EQ(p.height, 847u);

  const OleParts parts = ReadOleParts(storage, 480, 480);
  EXPECT_EQ(parts.progId, u"Package");
  EXPECT_EQ(std::vector<uint8_t>(parts.presentation), std::vector<uint8_t>(p.data.begin(), p.data.end()));
  // Compares addresses: the export hands on the storage it was given and makes no copy.
  EXPECT_EQ(parts.embedding.data(), storage.data());

  // The next cycle imports the exported parts (the storage, its metafile as the picture)
  // and makes the same storage again.
  auto again = drawingtest::OpenImport(drawingtest::PictureParts(
      {}, {{"word/embeddings/OLEObject1.bin", std::string(storage.begin(), storage.end())},
           {"word/media/OLEImage1.wmf", AsString(parts.presentation)}}));
  CFObj next;
  next.type = hostobj::kPicture;
  next.oleObject = std::make_shared<COleObject>(true);
  next.oleObject->partName = u"/word/embeddings/OLEObject1.bin";
  next.originalWidth = next.originalHeight = 480;
  next.partName = u"/word/media/OLEImage1.wmf";
  // The same format number the loader tests use for WMF parts. It is set by hand because no
  // relationship is resolved for this object.
  next.format = 60;
  LoadPicturePart(*again, next);
  ASSERT_NE(LoadOleObject(*again, next), 0u);
  // The embedding already contains a presentation stream this time. Byte equality shows that it is
  // replaced and not joined by a second one, so repeated cycles don't make the file grow.
  EXPECT_TRUE(std::equal(next.data.begin(), next.data.end(), storage.begin(), storage.end()));
}

}  // namespace
}  // namespace kw
