// Host object records of imported objects, byte for byte: the three heads, embedded and
// linked picture records, markup bodies, and the block's list of inline objects.
#include "drawing/objects/object_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <zlib.h>

#include "drawing/drawing_test_support.h"
#include "drawing/pictures/picture_loader.h"
#include "drawing/png_writer.h"
#include "frame/error.h"
#include "host/host_format.h"
#include "util/unique_string_table.h"

namespace kw {
namespace {

using drawingtest::AsBytes;

// Compares the bytes of host object records with fixed offsets, sizes and values. Record is the
// usual path: it asks for the size, allocates exactly that much, lets the writer fill it and
// checks that the two agree. The fixture owns the import, and a test must call Open with its
// package parts before anything uses Import. CodeOf turns a thrown kw::exception into its code, or
// 0 when nothing is thrown, so refusals can be compared as values; other exceptions pass through.
// The last tests treat a whole block's list: measure, remap the names, write the records, then
// fill the entries.
uint32_t CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

struct Written {
  uint32_t size = 0;
  bool hasName = false;
  std::vector<uint8_t> bytes;
};

// Sizes the record, writes it into a buffer of exactly that size and checks that the
// writer filled it.
Written Record(CImport& import, CFObj& object, HeadForm form = HeadForm::kInline,
               std::vector<uint8_t> head = {}) {
  Written w;
  w.size = GetHostObjectRecordSize(import, object, w.hasName, form);
  w.bytes.assign(w.size, 0);
  // The head must not be longer than the record, and must be empty when the size is 0. It goes in
  // before the writer runs, so the tests can tell whether preset fields such as flags are kept.
  std::copy(head.begin(), head.end(), w.bytes.begin());
  ByteWriter out(w.bytes);
  // A size of 0 means that the object's type is not written by these functions, so the writer is
  // not called and the position stays 0, which still matches the size.
  if (w.size) WriteHostObjectRecord(import, out, object, form);
  EXPECT_EQ(out.Position(), w.size);
  return w;
}

class ObjectRecords : public testing::Test {
 protected:
  // Each call replaces the import, and with it the name table. The parts given here are the ones
  // that an object's partName can refer to.
  void Open(const importtest::Parts& extra, const std::vector<drawingtest::Relationship>& rels = {},
            const std::map<std::string, std::string>& overrides = {}) {
    m_import = drawingtest::OpenImport(drawingtest::PictureParts(rels, extra, overrides));
  }
  // Dereferences a pointer that is null until Open has run, so even tests without any parts call
  // Open({}) first.
  CImport& Import() { return *m_import; }
  std::unique_ptr<partstest::PartsImport> m_import;
};

// The picture record of an embedded picture, from the part's directory size.
CFObj PartPicture(std::u16string name, int32_t format, uint32_t size) {
  // The size is taken as given and not measured. If it differs from the part's real length, Record
  // throws kInternal, as the 10-byte part announced with 11 bytes shows further down.
  CFObj o;
  o.type = hostobj::kPicture;
  o.partName = std::move(name);
  o.format = format;
  o.dataSize = size;
  return o;
}

// Walks through the plain layout: a 20-byte head, a 26-byte picture record and then the part's
// bytes unchanged.
TEST_F(ObjectRecords, AnEmbeddedPictureCarriesItsPartByteForByte) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(8, 4, 255, 0, 0);
  Open({{"word/media/image1.png", drawingtest::AsString(png)}});
  CFObj o = PartPicture(u"/word/media/image1.png", 47, static_cast<uint32_t>(png.size()));
  o.originalWidth = 40000;  // the head holds at most 32767
  o.originalHeight = 1440;
  o.scaleX = 70000;  // scales are clamped into 16 bits, never wrapped
  o.scaleY = 50;
  o.flags |= CFObj::kLockMove | CFObj::kLockResize;
  const Written w = Record(Import(), o);
  ASSERT_EQ(w.size, 20 + 26 + png.size());
  ByteReader r(w.bytes);
  EXPECT_EQ(r.U32At(0), hostobj::kPicture);
  // The two lock flags share this field: 0x200 is the resize lock, as the test of all the heads
  // shows, and the remaining 0x100 is the move lock.
  EXPECT_EQ(r.U16At(4), 0x300);
  // The scale 70000 is cut to 65535; wrapping to 16 bits would have given 4464. The width is cut
  // at 32767 instead, so 40000 becomes 32767.
  EXPECT_EQ(r.U16At(6), 65535);
  EXPECT_EQ(r.U16At(8), 50);
  EXPECT_EQ(r.U16At(10), 32767);
  EXPECT_EQ(r.U16At(12), 1440);
  EXPECT_EQ(r.U16At(14), 0);
  // The head's length leaves out the head itself, whereas the size inside the picture record
  // includes that record's own 26 bytes. For an embedded picture both come to the same number.
  EXPECT_EQ(r.U32At(16), 26 + png.size());
  // The picture record.
  EXPECT_EQ(r.U16At(20), 0);
  EXPECT_EQ(r.U16At(22), 220);
  EXPECT_EQ(r.U32At(24), 26 + png.size());
  EXPECT_EQ(r.U16At(28), 65535);
  EXPECT_EQ(r.U16At(30), 50);
  EXPECT_EQ(r.U32At(32), 0);
  EXPECT_EQ(r.U16At(36), 0);  // embedded
  EXPECT_EQ(r.U16At(38), 0);
  // The extension fills four bytes padded with zero. The expected string needs its explicit
  // length, since without it the literal would end at the zero and hold three characters.
  EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 40, w.bytes.begin() + 44}), std::string("png\0", 4));
  EXPECT_EQ(r.U16At(44), 0);
  EXPECT_EQ(std::vector<uint8_t>(w.bytes.begin() + 46, w.bytes.end()), png);
}

TEST_F(ObjectRecords, PngBytesUnderAnotherContentTypeAreStoredAsPng) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(2, 2, 0, 0, 255);
  // Nothing but the two leading letters resembles a bitmap, so the match with format 56 below has
  // to come from the signature.
  const std::string bitmap = "BM" + std::string(40, 'x');
  Open({{"word/media/a.jpeg", drawingtest::AsString(png)}, {"word/media/b.jpeg", bitmap}});
  CFObj o = PartPicture(u"/word/media/a.jpeg", 43, static_cast<uint32_t>(png.size()));
  Written w = Record(Import(), o);
  // Record takes the object by reference, and the format found in the bytes is stored back into
  // it: 43 goes in and 47 comes out. Code that reads the format afterwards sees the corrected
  // value.
  EXPECT_EQ(o.format, 47);
  EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 40, w.bytes.begin() + 44}), std::string("png\0", 4));
  CFObj b = PartPicture(u"/word/media/b.jpeg", 43, static_cast<uint32_t>(bitmap.size()));
  w = Record(Import(), b);
  EXPECT_EQ(b.format, 56);
  EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 40, w.bytes.begin() + 44}), std::string("bmp\0", 4));
  // An index the record does not name becomes -1 and leaves the extension 0.
  CFObj svg = PartPicture(u"/word/media/b.jpeg", 48, static_cast<uint32_t>(bitmap.size()));
  w = Record(Import(), svg);
  EXPECT_EQ(svg.format, 56);  // sniffed as a bitmap
  // This object has neither a part nor a linked name, so there are no bytes to sniff. The format
  // 52 becomes -1, and the record is still written with four zero bytes as its extension.
  CFObj unknown;
  unknown.type = hostobj::kPicture;
  unknown.format = 52;
  w = Record(Import(), unknown);
  EXPECT_EQ(unknown.format, -1);
  EXPECT_EQ(ByteReader(w.bytes).U32At(40), 0u);
}

TEST_F(ObjectRecords, AMetafileWithoutPlaceableHeaderGetsOne) {
  const std::string wmf(18, '\x01');
  Open({{"word/media/a.wmf", wmf}});
  struct Case {
    uint32_t width, height;
    int16_t right, bottom;
    uint16_t unitsPerInch;
  };
  // If a dimension is 0, both are replaced by 192 at 96 units per inch. Otherwise the size is used
  // at 1440 units per inch with each side limited separately, so 40000 x 5 becomes 32767 x 5.
  const Case cases[] = {{0, 1000, 192, 192, 96}, {2000, 1000, 2000, 1000, 1440}, {40000, 5, 32767, 5, 1440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CFObj o = PartPicture(u"/word/media/a.wmf", 60, 18);
    o.originalWidth = c.width;
    o.originalHeight = c.height;
    const Written w = Record(Import(), o);
    ASSERT_EQ(w.size, 20 + 48 + 18);  // 22 bytes more than the picture
    ByteReader r(w.bytes);
    EXPECT_EQ(r.U32At(24), 48 + 18u);
    // The added header starts right after the 20-byte head and the 26-byte picture record. It
    // takes 22 bytes, so the metafile itself begins at 68.
    const size_t h = 20 + 26;
    EXPECT_EQ(r.U32At(h), CFObj::kPlaceableKey);
    EXPECT_EQ(r.I16At(h + 6), 0);
    EXPECT_EQ(r.I16At(h + 10), c.right);
    EXPECT_EQ(r.I16At(h + 12), c.bottom);
    EXPECT_EQ(r.U16At(h + 14), c.unitsPerInch);
    // The checksum is the exclusive or of the ten 16-bit words in the first 20 bytes. The word at
    // offset 20 holds the result and is not part of the sum.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= r.U16At(h + i);
    EXPECT_EQ(r.U16At(h + 20), sum);
    EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 68, w.bytes.end()}), wmf);
  }
  // With the placeable flag the bytes go in as they are.
  CFObj placed = PartPicture(u"/word/media/a.wmf", 60, 18);
  placed.flags |= CFObj::kPlaceableHeader;
  EXPECT_EQ(Record(Import(), placed).size, 20 + 26 + 18u);
}

TEST_F(ObjectRecords, ALinkedPictureRecordHoldsTheNameTwice) {
  Open({});
  CFObj o;
  o.type = hostobj::kPicture;
  o.linkedName = u"C:\\pic.png";  // 10 characters, one byte each in the code page
  o.format = 47;
  const Written w = Record(Import(), o);
  // The 82 bytes are 10 for the code page name, 20 for the UTF-16 name and 52 that do not depend
  // on the name. Other linked names follow the same rule of three bytes per character plus 52.
  ASSERT_EQ(w.size, 20 + 82u);
  ByteReader r(w.bytes);
  EXPECT_EQ(r.U32At(16), 82u);
  EXPECT_EQ(r.U32At(24), 82u);
  // This field is 0 for an embedded picture and holds the name's length for a linked one.
  EXPECT_EQ(r.U16At(36), 10u);
  EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 44, w.bytes.begin() + 54}), "C:\\pic.png");
  EXPECT_EQ(r.U16At(54), 0);
  EXPECT_EQ(r.U32At(56), 1u);
  // The byte count of the wide name includes its terminator: (10 + 1) * 2 = 22. The name starts at
  // 68, its last letter is at 86 and the terminator at 88, which leaves the 12 zero bytes from 90
  // on.
  EXPECT_EQ(r.U32At(60), 22u);
  EXPECT_EQ(r.U32At(64), 0u);
  EXPECT_EQ(r.U16At(68), u'C');
  EXPECT_EQ(r.U16At(68 + 18), u'g');
  EXPECT_EQ(r.U16At(68 + 20), 0);
  for (size_t i = 90; i < 102; ++i) EXPECT_EQ(w.bytes[i], 0) << i;
  // A character outside the code page still takes one byte ("?").
  CFObj wide;
  wide.type = hostobj::kPicture;
  wide.linkedName = u"\u4E2D.png";
  EXPECT_EQ(Record(Import(), wide).size, 20 + 5 + 10 + 52u);
}

TEST_F(ObjectRecords, ALinkedNameTooLongForTheRecordGivesThePlaceholder) {
  Open({});
  CFObj sized;
  sized.type = hostobj::kPicture;
  // A name of more than 32767 characters is given up. What replaces it depends on the size: with a
  // width and height the object becomes a 58-byte metafile in its own data, and without them it
  // gets a short fixed link name. Either way the object itself is changed.
  sized.linkedName.assign(40000, u'a');
  sized.originalWidth = 1000;
  sized.originalHeight = 500;
  Written w = Record(Import(), sized);
  EXPECT_TRUE(sized.linkedName.empty());
  EXPECT_EQ(sized.format, 60);
  EXPECT_EQ(sized.data.size(), 58u);
  // The 48 is the 26-byte picture record plus the 22-byte placeable header, which the placeholder
  // metafile gets like any other metafile without one.
  EXPECT_EQ(w.size, 20 + 48 + 58u);
  CFObj unsized;
  unsized.type = hostobj::kPicture;
  unsized.linkedName.assign(32768, u'a');
  w = Record(Import(), unsized);
  EXPECT_EQ(unsized.linkedName, kUnknownFormatLink);
  EXPECT_TRUE(unsized.Has(CFObj::kUnknownFormatLink));
  EXPECT_EQ(w.size, 20 + 14 + 28 + 52u);
  CFObj longest;
  longest.type = hostobj::kPicture;
  // The longest accepted name. It is stored in full at three bytes per character, so the record
  // has 20 + 98301 + 52 = 98373 bytes.
  longest.linkedName.assign(32767, u'a');
  EXPECT_EQ(Record(Import(), longest).size, 20 + 32767 * 3 + 52u);
}

TEST_F(ObjectRecords, MarkupBodiesPutTheirXmlBeforeTheSubstitutePicture) {
  Open({});
  CFObj drawing;
  drawing.type = hostobj::kDrawing;
  drawingtest::SetXml(drawing, "<w:document/>");
  Written w = Record(Import(), drawing);
  // No picture: the 26-byte empty picture record.
  ASSERT_EQ(w.size, 20 + 16 + 13 + 26u);
  ByteReader r(w.bytes);
  EXPECT_EQ(r.U32At(0), hostobj::kDrawing);
  EXPECT_EQ(r.U32At(16), 16 + 13 + 26u);
  // The 16-byte XML head holds the version, the offset of the XML from the start of this head, and
  // its length. The first two are the defaults of a new object.
  EXPECT_EQ(r.U32At(20), 100u);
  EXPECT_EQ(r.U32At(24), 16u);
  EXPECT_EQ(r.U32At(28), 13u);
  EXPECT_EQ(r.U32At(32), 0u);
  EXPECT_EQ(drawingtest::AsString({w.bytes.begin() + 36, w.bytes.begin() + 49}), "<w:document/>");
  // The picture record follows the 13 XML bytes without any alignment, so it starts at 49 and its
  // fields lie at odd offsets. The two 100s in the loop are the low bytes of the default scales.
  EXPECT_EQ(r.U16At(51), 220);
  EXPECT_EQ(r.U32At(53), 26u);
  for (size_t i = 57; i < w.size; ++i) EXPECT_EQ(w.bytes[i], i == 57 || i == 59 ? 100 : 0) << i;

  CFObj chart;  // an empty XML part still writes the head
  chart.type = hostobj::kChart;
  chart.linkedName = u"a.png";
  w = Record(Import(), chart);
  EXPECT_EQ(w.size, 20 + 16 + 5 + 10 + 52u);
  EXPECT_EQ(ByteReader(w.bytes).U32At(28), 0u);
  EXPECT_EQ(ByteReader(w.bytes).U16At(38), 220);
}

TEST_F(ObjectRecords, SizingAndWritingAgreeUnderEveryHead) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(3, 3, 1, 2, 3);
  Open({{"word/media/p.png", drawingtest::AsString(png)}, {"word/media/m.wmf", std::string(30, 'w')}});
  // The makers return a new object each time, because Record may change the one it gets. Reusing
  // an object would let one head form influence the next.
  auto picture = [&] { return PartPicture(u"/word/media/p.png", 47, static_cast<uint32_t>(png.size())); };
  auto metafile = [&] { return PartPicture(u"/word/media/m.wmf", 60, 30); };
  auto linked = [] {
    CFObj o;
    o.type = hostobj::kPicture;
    o.linkedName = u"file.png";
    return o;
  };
  auto barcode = [&] {
    CFObj o = metafile();
    o.type = hostobj::kBarcode;
    drawingtest::SetXml(o, "<barcode/>");
    return o;
  };
  auto placeholder = [] {
    CFObj o;
    o.type = hostobj::kPicture;
    o.originalWidth = 300;
    // The size has to be set before MakeUnknownFormatPicture is called, since the kind of
    // placeholder depends on it.
    o.originalHeight = 200;
    MakeUnknownFormatPicture(o);
    return o;
  };
  const std::function<CFObj()> makers[] = {picture, metafile, linked, barcode, placeholder};
  for (HeadForm form : {HeadForm::kInline, HeadForm::kPositioned, HeadForm::kList}) {
    for (size_t m = 0; m < std::size(makers); ++m) {
      SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << " object " << m);
      CFObj o = makers[m]();
      o.scaleX = 80;
      o.flags |= CFObj::kLockResize;
      std::vector<uint8_t> head(kHeadFormSize[static_cast<size_t>(form)], 0);
      // The preset bit has to survive: the writer adds the lock's 0x200 to it, so 0x202 is
      // expected for the positioned form.
      if (form == HeadForm::kPositioned) SetHeadField(head, form, HeadField::kFlags, 2);  // left-aligned
      if (form == HeadForm::kList) SetHeadField(head, form, HeadField::kExtensionSize, 44);
      const Written w = Record(Import(), o, form, head);
      const size_t headSize = kHeadFormSize[static_cast<size_t>(form)];
      // In a list head the length also covers the extension announced in the head. The 44 is added
      // although Record neither sizes nor writes those bytes; whoever appends the extension has to
      // supply them.
      const int64_t length = static_cast<int64_t>(w.size - headSize) + (form == HeadForm::kList ? 44 : 0);
      EXPECT_EQ(GetHeadField(w.bytes, form, HeadField::kType), int64_t{o.type});
      EXPECT_EQ(GetHeadField(w.bytes, form, HeadField::kLength), length);
      const int64_t flags = (form == HeadForm::kPositioned ? 2 : 0) | 0x200;
      EXPECT_EQ(GetHeadField(w.bytes, form, HeadField::kFlags), flags);
      if (form != HeadForm::kList) {
        EXPECT_EQ(GetHeadField(w.bytes, form, HeadField::kScaleX), 80);
      }
    }
  }
}

TEST_F(ObjectRecords, WhatCannotBeStoredOrReadIsRefusedCleanly) {
  Open({{"word/media/p.png", "0123456789"}});
  CFObj frame;
  frame.type = hostobj::kTextFrame;  // written by the object output, not here
  bool named = false;
  EXPECT_EQ(GetHostObjectRecordSize(Import(), frame, named, HeadForm::kInline), 0u);
  CFObj none;
  EXPECT_EQ(GetHostObjectRecordSize(Import(), none, named, HeadForm::kInline), 0u);
  CFObj liar = PartPicture(u"/word/media/p.png", 47, 11);  // the part has 10 bytes
  // The two failures differ: a part whose length contradicts dataSize gives kInternal, while a
  // part that is not in the package gives kRead.
  EXPECT_EQ(CodeOf([&] { Record(Import(), liar); }), err::kInternal);
  CFObj missing = PartPicture(u"/word/media/gone.png", 47, 10);
  EXPECT_EQ(CodeOf([&] { Record(Import(), missing); }), err::kRead);
  // An OLE object without a storage is stored as its picture.
  CFObj ole = PartPicture(u"/word/media/p.png", 47, 10);
  ole.type = hostobj::kOleObject;
  // The OLE object has no part name, so there is no storage to write. The fallback also resets the
  // object's type, so later code sees an ordinary picture.
  ole.oleObject = std::make_shared<COleObject>(true);
  const Written w = Record(Import(), ole);
  EXPECT_EQ(ole.type, hostobj::kPicture);
  EXPECT_EQ(ByteReader(w.bytes).U32At(0), hostobj::kPicture);
  EXPECT_EQ(w.size, 20 + 26 + 10u);
}

TEST_F(ObjectRecords, ABlocksListIsMeasuredRenamedWrittenAndEntered) {
  const std::vector<uint8_t> png = drawingtest::SolidPng(1, 1, 9, 9, 9);
  Open({{"word/media/p.png", drawingtest::AsString(png)}});
  UniqueStringTable& names = Import().Names();
  names.FindOrAdd(u"first");
  names.FindOrAdd(u"second");
  names.FindOrAdd(u"third");
  auto pic = [&](uint32_t name, uint32_t w) {
    auto o = std::make_shared<CFObj>(PartPicture(u"/word/media/p.png", 47, static_cast<uint32_t>(png.size())));
    o->nameIndex = name;
    o->originalWidth = w;
    o->originalHeight = 2 * w;
    return o;
  };
  // The list covers the four cases: a known name, an empty slot, no name (index 0) and an index
  // beyond the three names in the table. The empty slot adds nothing to the total.
  std::vector<std::shared_ptr<CFObj>> list{pic(3, 100), nullptr, pic(0, 200), pic(9, 70000)};
  bool named = false;
  const uint32_t total = MeasureObjectRecords(Import(), list, named);
  EXPECT_TRUE(named);
  EXPECT_EQ(total, 3 * (20 + 26 + png.size()));
  UniqueStringTable block;
  block.FindOrAdd(u"x");
  // Remapping replaces document-wide indexes by indexes into the block's own table and adds names
  // that are missing there. It has to run before the entries are filled, because they store the
  // index.
  RemapObjectNameIds(list, names, block);
  EXPECT_EQ(list[0]->nameIndex, 2u);  // "third" after the block's own "x"
  EXPECT_TRUE(list[0]->Has(CFObj::kNamed));
  EXPECT_FALSE(list[2]->Has(CFObj::kNamed));
  EXPECT_EQ(list[3]->nameIndex, 0u);  // beyond the document's names
  std::vector<uint8_t> records(total);
  ByteWriter out(records);
  WriteObjectRecords(Import(), out, list);
  EXPECT_EQ(out.Position(), total);
  // There is one 42-byte entry per slot, the empty one included. The 0xEE filling shows which
  // bytes were left untouched, while the position still moves past the skipped entry.
  std::vector<uint8_t> entries(4 * 42, 0xEE);
  ByteWriter e(entries);
  FillObjectEntries(e, list);
  EXPECT_EQ(e.Position(), entries.size());
  ByteReader r(entries);
  EXPECT_EQ(r.U16At(8), 2u);
  EXPECT_EQ(r.U32At(12), 100u);
  EXPECT_EQ(r.U32At(16), 200u);
  EXPECT_EQ(r.U16At(42 + 8), 0xEEEEu);  // the null slot's entry is left alone
  EXPECT_EQ(r.U32At(3 * 42 + 12), 70000u);  // the entry holds the whole size
  // The flag still holds true from the first call, so getting false for the single unnamed object
  // proves that the function assigns it and does not just set it.
  MeasureObjectRecords(Import(), std::span<const std::shared_ptr<CFObj>>(list).subspan(2, 1), named);
  EXPECT_FALSE(named);
}

TEST_F(ObjectRecords, ABlockCannotNameMoreObjectsThanItsEntriesNumber) {
  Open({});
  UniqueStringTable& names = Import().Names();
  const uint32_t id = names.FindOrAdd(u"late");
  UniqueStringTable block;
  // The quotient and remainder by 20000 make every name different, and both characters stay well
  // below the surrogate range. A repeated name would be found instead of added, which the count
  // below would reveal.
  for (uint32_t i = 0; i < 0xFFFF; ++i) block.FindOrAdd(u"n" + std::u16string(1, char16_t(0x4E00 + i % 20000)) +
                                                        std::u16string(1, char16_t(0x4E00 + i / 20000)));
  ASSERT_EQ(block.Count(), 0xFFFFu);
  auto o = std::make_shared<CFObj>();
  o->type = hostobj::kPicture;
  o->nameIndex = id;
  const std::shared_ptr<CFObj> list[] = {o};
  // The entry's name index has 16 bits and the block already has 65535 names. "late" is not among
  // them, so it would need number 65536, and the remapping throws instead of wrapping.
  EXPECT_EQ(CodeOf([&] { RemapObjectNameIds(list, names, block); }), err::kInconsistentData);
}

}  // namespace
}  // namespace kw
