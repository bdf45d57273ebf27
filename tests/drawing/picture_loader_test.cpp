// The picture side of objects: relationships, parts classified by their bytes, the
// placeable header, the placeholders and the scale of a picture shown at another size.
#include "drawing/pictures/picture_loader.h"

#include <gtest/gtest.h>

#include "drawing/drawing_test_support.h"
#include "drawing/pictures/placeable_header.h"
#include "drawing/png_writer.h"
#include "frame/byte_cursor.h"

namespace kw {
namespace {

using drawingtest::AsString;

// A placeable header with the given checksum word, then a few metafile bytes.
std::string PlaceableMetafile(uint16_t checksum, bool rightChecksum) {
  // The checksum argument counts just when rightChecksum is false. The result is 40 bytes, a
  // 22-byte header and 18 filler bytes that are no real metafile records.
  PlaceableHeader h;
  BuildPlaceableHeader(h, 0, 0, 400, 300, 576);
  // Stored after the header is built, so the checksum word is the one field that differs from a
  // correct header.
  if (!rightChecksum) StoreLE16(h.data() + 20, checksum);
  return std::string(h.begin(), h.end()) + std::string(18, '\x03');
}

// Walks the records by offset. The 18-byte file header is followed by window origin, window
// extent, rectangle and end record. Sizes count 16-bit words, so 29 stands for the 58 bytes.
// Record parameters are stored in reverse, which puts the height before the width.
TEST(Placeholders, TheOutlineAndColouredMetafilesLieWhereTheHostReadsThem) {
  std::vector<uint8_t> b;
  FillMetafileTemplate(b, 2000, 1000);
  ASSERT_EQ(b.size(), 58u);
  ByteReader r(b);
  EXPECT_EQ(r.U16At(0), 1);
  EXPECT_EQ(r.U16At(2), 9);
  EXPECT_EQ(r.U16At(4), 0x300);
  EXPECT_EQ(r.U32At(6), 29u);
  EXPECT_EQ(r.U16At(10), 0);
  EXPECT_EQ(r.U32At(12), 7u);
  EXPECT_EQ(r.U16At(22), 0x020B);
  EXPECT_EQ(r.U16At(32), 0x020C);
  EXPECT_EQ(r.U16At(34), 1000);
  EXPECT_EQ(r.U16At(36), 2000);
  EXPECT_EQ(r.U16At(42), 0x041B);
  EXPECT_EQ(r.U16At(44), 1000);
  EXPECT_EQ(r.U16At(46), 2000);
  EXPECT_EQ(r.U32At(52), 3u);
  // Fills the same vector again, so the size of 76 also shows that earlier contents are replaced
  // and not appended to. The width of 40000 and the height of 0 exercise both ends of the clamp.
  FillColorMetafileTemplate(b, 40000, 0, 0x00336699);
  ASSERT_EQ(b.size(), 76u);
  ByteReader c(b);
  EXPECT_EQ(c.U32At(6), 38u);
  EXPECT_EQ(c.U32At(12), 11u);
  EXPECT_EQ(c.U16At(34), 1);      // the extent is clamped to 1..32767
  EXPECT_EQ(c.U16At(36), 32767);
  // In place of the rectangle come a background colour record and a text record without text,
  // whose option 2 fills its rectangle with that colour. The rectangle's right and bottom at 66
  // and 68 are in the usual order, width first.
  EXPECT_EQ(c.U16At(42), 0x0201);
  EXPECT_EQ(c.U32At(44), 0x00336699u);
  EXPECT_EQ(c.U16At(52), 0x0A32);
  EXPECT_EQ(c.U16At(60), 2);
  EXPECT_EQ(c.U16At(66), 32767);
  EXPECT_EQ(c.U16At(68), 1);
}

// A checksum of 0 is accepted when the caller asks for it to be filled in; another wrong value is
// refused even then. The short case has 21 bytes, one less than a header.
TEST(PlaceableHeader, TheChecksumDecides) {
  struct Case {
    const char* what;
    std::string bytes;
    bool fill;
    bool valid;
  };
  const Case cases[] = {
      {"right checksum", PlaceableMetafile(0, true), false, true},
      {"0 with fill", PlaceableMetafile(0, false), true, true},
      {"0 without fill", PlaceableMetafile(0, false), false, false},
      {"wrong checksum", PlaceableMetafile(0x1234, false), true, false},
      {"shorter than a header", PlaceableMetafile(0, true).substr(0, 21), true, false},
      {"another key", "\x01" + PlaceableMetafile(0, true).substr(1), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceableHeader out{};
    const auto bytes = drawingtest::AsBytes(c.bytes);
    EXPECT_EQ(CheckPlaceableHeader(bytes, c.fill, &out), c.valid);
    if (c.valid) {
      // In the fill case the input word was 0, so this shows that the header handed back carries
      // the computed checksum.
      EXPECT_EQ(LoadLE16(out.data() + 20), PlaceableChecksum(out));
    }
  }
}

// Gives the tests a document with a fixed set of relationships. Open has to be called before
// m_import is used.
class Pictures : public testing::Test {
 protected:
  void Open(const importtest::Parts& extra, const std::map<std::string, std::string>& overrides = {}) {
    // Relationships are declared whether or not their target part exists; a fourth value of true
    // marks the target as external. The last target holds a tab written as an XML character
    // reference, which reaches the import as a control character.
    const std::vector<drawingtest::Relationship> rels = {
        {"rPng", "image", "media/p.png"},
        {"rUp", "image", "../word/media/p.png"},
        {"rExt", "image", "http://example.com/p.png", true},
        {"rUnknown", "image", "Unknown Format", true},
        {"rWrong", "hyperlink", "media/p.png"},
        {"rStrict", "http://purl.oclc.org/ooxml/officeDocument/relationships/image", "media/p.png"},
        {"rText", "image", "media/t.txt"},
        {"rFile", "image", "file:///C:/pictures/p.png", true},
        {"rControl", "image", "a&#x9;b.png", true},
    };
    m_import = drawingtest::OpenImport(drawingtest::PictureParts(rels, extra, overrides));
  }
  std::unique_ptr<partstest::PartsImport> m_import;
};

TEST_F(Pictures, RelationshipsByModeAndType) {
  Open({{"word/media/p.png", "x"}});
  // The part and link are the values expected after the call, on failure too. A refused target
  // normally leaves both empty, but the text part is refused with its part name already set.
  struct Case {
    const char16_t* id;
    PictureTarget mode;
    bool ok;
    const char16_t* part;
    const char16_t* link;
  };
  // The same id appears under different modes: an internal target is refused when an external one
  // is asked for, and the other way round. The strict form of the relationship type counts as an
  // image like the short one.
  const Case cases[] = {
      {u"rPng", PictureTarget::kInternal, true, u"/word/media/p.png", u""},
      {u"rUp", PictureTarget::kEither, true, u"/word/media/p.png", u""},
      {u"rPng", PictureTarget::kExternal, false, u"", u""},
      {u"rExt", PictureTarget::kExternal, true, u"", u"http://example.com/p.png"},
      {u"rExt", PictureTarget::kInternal, false, u"", u""},
      {u"rUnknown", PictureTarget::kEither, true, u"", u"Unknown Format"},
      {u"rFile", PictureTarget::kExternal, true, u"", u"C:\\pictures\\p.png"},  // the host's link text
      {u"rControl", PictureTarget::kExternal, false, u"", u""},                    // refused: no link
      {u"rWrong", PictureTarget::kEither, false, u"", u""},
      {u"rStrict", PictureTarget::kInternal, true, u"/word/media/p.png", u""},
      {u"rText", PictureTarget::kInternal, false, u"/word/media/t.txt", u""},  // not a picture type
      {u"rNone", PictureTarget::kEither, false, u"", u""},
      {u"", PictureTarget::kEither, false, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id)));
    CFObj o;
    EXPECT_EQ(ResolvePictureRelationship(*m_import, o, c.id, c.mode), c.ok);
    EXPECT_EQ(o.partName, c.part);
    EXPECT_EQ(o.linkedName, c.link);
    // The flag has to follow the link text exactly: set for the one case whose link is the
    // unknown-format text, clear for the others.
    EXPECT_EQ(o.Has(CFObj::kUnknownFormatLink), std::u16string_view(c.link) == kUnknownFormatLink);
  }
}

TEST_F(Pictures, PartsAreClassifiedByTheirBytesWhereTheTypeDoesNotSay) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(2, 2, 0, 0, 0);
  const std::string emf = AsString(drawingtest::MinimalEmf());
  Open({{"word/media/zero.wmf", PlaceableMetafile(0, false)},
        {"word/media/right.wmf", PlaceableMetafile(0, true)},
        {"word/media/plain.wmf", std::string(30, 'w')},
        {"word/media/e.bin", emf},
        {"word/media/e.wmf", emf},
        {"word/media/png.wmf", AsString(png)},
        {"word/media/x.bin", "not a picture"},
        {"word/media/p.jpeg", AsString(png)},
        {"word/media/empty.png", ""}});
  // The format is what the content type suggested, and want is what the loader makes of it after
  // looking at the bytes.
  struct Case {
    const char16_t* part;
    int32_t format;
    int32_t want;
    bool placeable;
    uint32_t size;
  };
  // The two placeable files are 22 + 18 = 40 bytes. A part declared as WMF is reclassified when
  // its bytes are an EMF or a PNG, while the JPEG part keeps its format although it holds a PNG.
  // Unrecognised bytes keep the format they came with.
  const Case cases[] = {
      {u"/word/media/zero.wmf", 60, 60, true, 40},
      {u"/word/media/right.wmf", 60, 60, true, 40},
      {u"/word/media/plain.wmf", 60, 60, false, 30},
      {u"/word/media/e.bin", 52, 57, false, 88},
      {u"/word/media/e.wmf", 60, 57, false, 88},
      {u"/word/media/png.wmf", 60, 47, false, static_cast<uint32_t>(png.size())},
      {u"/word/media/x.bin", 52, 52, false, 13},
      {u"/word/media/p.jpeg", 43, 43, false, static_cast<uint32_t>(png.size())},  // read when written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size);
    CFObj o;
    o.partName = c.part;
    o.format = c.format;
    // A link left from before has to be cleared once a usable part is found.
    o.linkedName = u"left over";
    LoadPicturePart(*m_import, o);
    EXPECT_EQ(o.format, c.want);
    EXPECT_EQ(o.Has(CFObj::kPlaceableHeader), c.placeable);
    EXPECT_EQ(o.dataSize, c.size);
    EXPECT_TRUE(o.linkedName.empty());
    EXPECT_EQ(o.partName, c.part);
    // The loader records the size and the classification but leaves the bytes in the package, so
    // the object names its part and holds no data of its own.
    EXPECT_FALSE(o.HoldsData());
    if (c.placeable) {
      // Holds for the file with checksum 0 as well, so the loader asks for the missing checksum to
      // be filled in.
      EXPECT_EQ(LoadLE16(o.placeableHeader.data() + 20), PlaceableChecksum(o.placeableHeader));
      EXPECT_EQ(o.geometry.right, 400);
      EXPECT_EQ(o.geometry.bottom, 300);
      // 576 units per inch, kept as units per 10 inches.
      EXPECT_EQ(o.geometry.unitsPer10InchesX, 5760u);
    }
  }
}

TEST_F(Pictures, WithoutAUsablePartTheObjectGetsThePlaceholder) {
  Open({{"word/media/empty.png", ""}});
  // The last two fields are the expected outcome: the size of the placeholder, 0 for none, and the
  // link text afterwards.
  struct Case {
    const char* what;
    const char16_t* part;
    uint32_t width, height;
    uint32_t colour;
    int32_t backgroundKind;
    const char16_t* link;
    bool ole;
    size_t dataBytes;
    const char16_t* linkAfter;
  };
  // The coloured placeholder of 76 bytes needs both a colour and background kind 0; otherwise the
  // plain one of 58 is made. One missing dimension is enough to prevent a placeholder, and the
  // object is then marked as an unknown-format link. An existing link or an OLE object prevents it
  // too.
  const Case cases[] = {
      {"missing part, sized", u"/word/media/gone.png", 2000, 1000, kNoTransparentColour, 0, u"", false, 58, u""},
      {"empty part, coloured", u"/word/media/empty.png", 2000, 1000, 0x00FF00, 0, u"", false, 76, u""},
      {"a colour of another kind", u"/word/media/gone.png", 20, 10, 0x00FF00, 1, u"", false, 58, u""},
      {"no size", u"/word/media/gone.png", 0, 1000, kNoTransparentColour, 0, u"", false, 0, u"Unknown Format"},
      {"no part name", u"", 5, 5, kNoTransparentColour, 0, u"", false, 58, u""},
      {"a linked name stays", u"", 5, 5, kNoTransparentColour, 0, u"x.png", false, 0, u"x.png"},
      {"OLE data stays", u"/word/media/gone.png", 5, 5, kNoTransparentColour, 0, u"", true, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFObj o;
    o.partName = c.part;
    o.format = 47;
    o.originalWidth = c.width;
    o.originalHeight = c.height;
    o.transparentColor = c.colour;
    o.backgroundKind = c.backgroundKind;
    o.linkedName = c.link;
    if (c.ole) o.oleObject = std::make_shared<COleObject>(true);
    LoadPicturePart(*m_import, o);
    // The part name is dropped in each case, so later code can't go looking for a part that has no
    // usable bytes.
    EXPECT_TRUE(o.partName.empty());
    EXPECT_EQ(o.data.size(), c.dataBytes);
    EXPECT_EQ(o.dataSize, c.dataBytes);
    EXPECT_EQ(o.linkedName, c.linkAfter);
    if (c.dataBytes) {
      EXPECT_EQ(o.format, 60);
      // The window extent stores the height at 34 and the width at 36; both are the natural size,
      // unscaled.
      EXPECT_EQ(LoadLE16(o.data.data() + 34), c.height);
      EXPECT_EQ(LoadLE16(o.data.data() + 36), c.width);
    }
    EXPECT_EQ(o.Has(CFObj::kUnknownFormatLink), std::u16string_view(c.linkAfter) == kUnknownFormatLink);
  }
}

// Scales are percentages of the natural size, worked out separately for the two directions.
TEST(PictureScale, TheShownSizeGivesTheScales) {
  struct Case {
    uint32_t naturalW, naturalH;
    int32_t w, h;
    int32_t scaleX, scaleY;
    uint32_t afterW, afterH;
  };
  // 2 of 3 gives 67 and 1 of 3 gives 33, so the result is rounded to nearest. In the last row 100
  // times INT32_MAX is held at INT32_MAX, and the negative height leaves its scale at 100.
  const Case cases[] = {
      {1000, 1000, 2000, 500, 200, 50, 1000, 1000},
      {1000, 1000, 1000, 0, 100, 100, 1000, 1000},  // equal or nothing shown: unchanged
      {0, 0, 1500, 700, 100, 100, 1500, 700},       // no natural size: the shown one at 100 %
      {3, 3, 2, 1, 67, 33, 3, 3},                   // rounded
      {1, 1, INT32_MAX, -5, INT32_MAX, 100, 1, 1},  // no wrap past 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    CFObj o;
    o.originalWidth = c.naturalW;
    o.originalHeight = c.naturalH;
    UpdateScaleFromSize(o, c.w, c.h);
    EXPECT_EQ(o.scaleX, c.scaleX);
    EXPECT_EQ(o.scaleY, c.scaleY);
    // The natural size changes just where it was 0 and the shown size took its place; otherwise
    // the scale alone carries the difference.
    EXPECT_EQ(o.originalWidth, c.afterW);
    EXPECT_EQ(o.originalHeight, c.afterH);
  }
}

}  // namespace
}  // namespace kw
