/*
 * Covers presentation streams at two levels: building and parsing the bytes of one stream, then
 * storing, finding and listing such streams in a compound file by their numbered names.
 * Presentation encodes the fields by hand, so parsing is tested without relying on
 * BuildMetafilePresentation. StorageWith packs named streams into file bytes and StreamOf reads
 * one back, so the storage tests compare whole streams after a real write and open.
 */
#include "platform/ole/presentation_stream.h"

#include <gtest/gtest.h>

#include "platform/ole/cfb_fixture.h"
#include "platform/ole/compound_file_builder.h"
#include "platform/metafile/metafile_writer.h"

namespace kw::platform::test {
namespace {

// Supplies a real metafile as payload. Failure is recorded with EXPECT, since a function returning
// a value cannot use ASSERT.
std::vector<uint8_t> Placeholder(int w, int h) {
  std::vector<uint8_t> wmf;
  EXPECT_EQ(MakeOutlinePlaceholder(w, h, wmf), DataStatus::kOk);
  return wmf;
}

// A presentation stream with the given fields (a target device of `device` bytes).
std::vector<uint8_t> Presentation(uint32_t format, uint32_t aspect, std::vector<uint8_t> data, uint32_t device = 0) {
  // Without a target device the fields take 40 bytes: format marker at 0, format at 4, device size
  // at 8, aspect at 12, width at 28, height at 32, data size at 36, then the data. Tests below
  // patch or cut streams at these offsets.
  std::vector<uint8_t> out;
  LeWriter w(out);
  // This marker announces a numeric format. A positive length here would instead be followed by a
  // format name of that many bytes.
  w.U32(0xFFFFFFFF);
  w.U32(format);
  // The device size counts its own four bytes, so 4 stands for no device at all.
  w.U32(4 + device);
  w.Zeros(device);
  w.U32(aspect);
  w.U32(0xFFFFFFFF);
  w.U32(2);
  w.U32(0);
  w.U32(1000);
  w.U32(500);
  w.U32(static_cast<uint32_t>(data.size()));
  w.Bytes(data);
  return out;
}

TEST(PresentationStream, WritesTheContentMetafileFields) {
  const auto wmf = Placeholder(100, 50);
  std::vector<uint8_t> stream;
  ASSERT_EQ(BuildMetafilePresentation(3528, 1764, wmf, stream), DataStatus::kOk);
  ASSERT_EQ(stream.size(), 40 + wmf.size());
  const uint32_t fields[] = {0xFFFFFFFF, 3, 4, 1, 0xFFFFFFFF, 2, 0, 3528, 1764, static_cast<uint32_t>(wmf.size())};
  // Checks raw little-endian values before parsing, so an error shared by the builder and the
  // parser cannot cancel out.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(GetLE32(stream.data() + 4 * i), fields[i]) << i;
  // This form of std::equal does not compare lengths; the size assertion above is what keeps it
  // within the stream.
  EXPECT_TRUE(std::equal(wmf.begin(), wmf.end(), stream.begin() + 40));

  OlePresentation p;
  ASSERT_EQ(ParsePresentationStream(stream, p), DataStatus::kOk);
  EXPECT_TRUE(p.standardFormat);
  EXPECT_EQ(p.format, kCfMetafilePict);
  EXPECT_EQ(p.targetDeviceSize, 0u);
  EXPECT_EQ(p.aspect, kAspectContent);
  EXPECT_EQ(p.lindex, kAllIndexes);
  EXPECT_EQ(p.advf, kAdvfPrimeFirst);
  EXPECT_EQ(p.width, 3528u);
  EXPECT_EQ(p.height, 1764u);
  EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), wmf.begin(), wmf.end()));
}

TEST(PresentationStream, ReadsRegisteredFormatsAndTargetDevices) {
  // A registered format named by text, then a target device of 12 bytes.
  std::vector<uint8_t> s;
  LeWriter w(s);
  // The length includes the terminating zero: five letters plus one.
  w.U32(6);
  w.Bytes(std::vector<uint8_t>{'M', 'y', 'F', 'm', 't', 0});
  // Four bytes for the field itself plus the 12 that follow.
  w.U32(16);
  w.Zeros(12);
  // In order: aspect, lindex, advf, a zero field, width, height and data size.
  for (uint32_t v : {4u, 0xFFFFFFFFu, 2u, 0u, 10u, 20u, 3u}) w.U32(v);
  w.Bytes(std::vector<uint8_t>{7, 8, 9});
  w.Zeros(18);  // trailing fields are not needed
  OlePresentation p;
  ASSERT_EQ(ParsePresentationStream(s, p), DataStatus::kOk);
  EXPECT_FALSE(p.standardFormat);
  EXPECT_EQ(p.targetDeviceSize, 12u);
  EXPECT_EQ(p.aspect, kAspectIcon);
  EXPECT_EQ(p.data.size(), 3u);
  EXPECT_EQ(p.data[2], 9);
}

TEST(PresentationStream, RefusesStreamsThatDoNotParse) {
  // 44 bytes long: 40 of fields and 4 of data. The cut at 6 falls inside the format field and the
  // cut at 30 inside the width.
  const auto good = Presentation(3, 1, {1, 2, 3, 4});
  const struct {
    const char* what;
    // The patched rows aim at the size fields. A device size of 3 is less than the field's own
    // four bytes, and a data size of 0xFFFFFFFF added to 40 in 32 bits would wrap to 39 and seem
    // to fit.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the format", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
      {"cut in the fields", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"data shorter than its size", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"target device size 3", [&] { auto b = good; PutLE32(b.data() + 8, 3); return b; }()},
      {"target device beyond the stream", [&] { auto b = good; PutLE32(b.data() + 8, 0x7FFFFFFF); return b; }()},
      {"format name beyond the stream", [&] { auto b = good; PutLE32(b.data(), 0x10000); return b; }()},
      {"data size 0xFFFFFFFF", [&] { auto b = good; PutLE32(b.data() + 36, 0xFFFFFFFF); return b; }()},
  };
  for (const auto& c : cases) {
    OlePresentation p;
    EXPECT_EQ(ParsePresentationStream(c.bytes, p), DataStatus::kMalformed) << c.what;
    // A refused stream must not leave a view of partial data behind.
    EXPECT_TRUE(p.data.empty()) << c.what;
  }
  // Confirms that the unpatched stream parses, so the refusals above come from the changes.
  OlePresentation p;
  EXPECT_EQ(ParsePresentationStream(good, p), DataStatus::kOk);
}

TEST(PresentationStream, NamesAreNumbered) {
  EXPECT_EQ(PresentationStreamNumber(u"\002OlePres000"), 0);
  EXPECT_EQ(PresentationStreamNumber(u"\002OLEPRES017"), 17);
  EXPECT_EQ(PresentationStreamNumber(u"\002OlePres999"), 999);
  // Exactly three digits are required after the prefix, and the leading \002 is part of it. Two
  // digits, four digits, a letter among the digits and an empty name all give -1.
  for (std::u16string_view bad : {u"\002OlePres00", u"\002OlePres0000", u"OlePres000", u"\002OlePres0x0", u""}) {
    EXPECT_EQ(PresentationStreamNumber(bad), -1);
  }
  EXPECT_EQ(PresentationStreamName(42), u"\002OlePres042");
}

// Serves both as input for StorageWith and as the expected content after an update.
struct Stored {
  std::u16string name;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> StorageWith(const std::vector<Stored>& streams) {
  CompoundFileBuilder b;
  for (const auto& s : streams) EXPECT_EQ(b.PutStream(0, s.name, s.data), DataStatus::kOk);
  std::vector<uint8_t> file;
  EXPECT_EQ(b.Write(file), DataStatus::kOk);
  return file;
}

std::vector<uint8_t> StreamOf(const std::vector<uint8_t>& file, std::u16string_view name) {
  CompoundFile f;
  EXPECT_EQ(f.Open(file), DataStatus::kOk);
  std::vector<uint8_t> bytes;
  const uint32_t at = f.FindChild(0, name);
  if (at == kNoEntry) return {0xEE};
  EXPECT_EQ(f.ReadStream(at, bytes), DataStatus::kOk);
  return bytes;
}

TEST(PresentationStream, PutsTheContentPresentationIntoAStorageOtherProgramsWrote) {
  const auto original = ReadFileBytes(DOCX_TEST_DATA "/platform/ole/package-object.bin");
  std::vector<uint8_t> presentation;
  ASSERT_EQ(BuildMetafilePresentation(2540, 1270, Placeholder(1440, 720), presentation), DataStatus::kOk);
  std::vector<uint8_t> updated;
  ASSERT_EQ(PutContentPresentation(original, presentation, updated), DataStatus::kOk);

  CompoundFile before, after;
  ASSERT_EQ(before.Open(original), DataStatus::kOk);
  ASSERT_EQ(after.Open(updated), DataStatus::kOk);
  EXPECT_EQ(after.Root().classId, before.Root().classId);
  // The three original streams plus the new presentation.
  ASSERT_EQ(after.Root().children.size(), 4u);
  for (uint32_t child : before.Root().children) {
    const std::u16string& name = before.Entries()[child].name;
    std::vector<uint8_t> a;
    ASSERT_EQ(before.ReadStream(child, a), DataStatus::kOk);
    EXPECT_EQ(StreamOf(updated, name), a);
  }
  EXPECT_EQ(StreamOf(updated, u"\002OlePres000"), presentation);

  // Doing it again on its own output changes nothing.
  std::vector<uint8_t> twice;
  // The content presentation already at 000 is replaced in place, so no second one appears at 001.
  ASSERT_EQ(PutContentPresentation(updated, presentation, twice), DataStatus::kOk);
  EXPECT_EQ(twice, updated);
}

TEST(PresentationStream, AnotherAspectAtZeroMovesToTheLowestFreeNumber) {
  // The three occupants differ in what decides their fate: the icon has another aspect and must be
  // kept, while old content at 000 may be replaced. The bitmap is there to hold 001.
  const auto icon = Presentation(3, kAspectIcon, Placeholder(32, 32));
  const auto oldContent = Presentation(3, kAspectContent, Placeholder(5, 5));
  const auto bitmap = Presentation(8, kAspectContent, {1, 2});
  std::vector<uint8_t> fresh;
  ASSERT_EQ(BuildMetafilePresentation(100, 100, Placeholder(10, 10), fresh), DataStatus::kOk);
  const struct {
    const char* what;
    std::vector<Stored> streams;
    std::vector<Stored> expected;
  } cases[] = {
      {"icon at 000", {{u"\002OlePres000", icon}}, {{u"\002OlePres000", fresh}, {u"\002OlePres001", icon}}},
      {"icon at 000, 001 taken",
       {{u"\002OlePres000", icon}, {u"\002OlePres001", bitmap}},
       {{u"\002OlePres000", fresh}, {u"\002OlePres001", bitmap}, {u"\002OlePres002", icon}}},
      {"content at 000 is replaced", {{u"\002OlePres000", oldContent}, {u"\002OlePres001", icon}},
       {{u"\002OlePres000", fresh}, {u"\002OlePres001", icon}}},
      {"a 000 that does not parse is replaced", {{u"\002OlePres000", {1, 2, 3}}}, {{u"\002OlePres000", fresh}}},
      {"no presentation yet", {{u"Data", {5}}}, {{u"\002OlePres000", fresh}, {u"Data", {5}}}},
  };
  // In the second case 000 holds the icon and 001 the bitmap, so the icon moves to 002, the fresh
  // presentation takes 000 and the bitmap stays where it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> out;
    ASSERT_EQ(PutContentPresentation(StorageWith(c.streams), fresh, out), DataStatus::kOk);
    CompoundFile f;
    ASSERT_EQ(f.Open(out), DataStatus::kOk);
    // The count catches leftovers, such as an old copy still present under another number.
    EXPECT_EQ(f.Root().children.size(), c.expected.size());
    for (const auto& e : c.expected) EXPECT_EQ(StreamOf(out, e.name), e.data);
  }
  // A storage at 000 is not overwritten either.
  CompoundFileBuilder b;
  ASSERT_NE(b.AddStorage(0, u"\002OlePres000"), kNoEntry);
  std::vector<uint8_t> file, out;
  ASSERT_EQ(b.Write(file), DataStatus::kOk);
  ASSERT_EQ(PutContentPresentation(file, fresh, out), DataStatus::kOk);
  CompoundFile f;
  ASSERT_EQ(f.Open(out), DataStatus::kOk);
  // The storage has moved to the free number and is still a storage, not turned into a stream.
  EXPECT_EQ(f.Entries()[f.FindChild(0, u"\002OlePres001")].type, CfbEntryType::kStorage);
  EXPECT_EQ(StreamOf(out, u"\002OlePres000"), fresh);
}

TEST(PresentationStream, AStorageThatCannotBeOpenedGetsNothing) {
  // Filled beforehand to show that failure clears the output. The 1024 zero bytes below lack the
  // compound file signature.
  std::vector<uint8_t> out{1};
  std::vector<uint8_t> junk(1024, 0);
  EXPECT_EQ(PutContentPresentation(junk, {}, out), DataStatus::kMalformed);
  EXPECT_TRUE(out.empty());
}

TEST(PresentationStream, FindsTheFirstContentMetafileElseTheFirstBitmap) {
  // Each payload is a single distinct byte, so the data found tells which stream was chosen.
  const auto iconWmf = Presentation(3, kAspectIcon, {1});
  const auto dibA = Presentation(8, kAspectContent, {2});
  const auto dibB = Presentation(8, kAspectContent, {3});
  const auto wmfA = Presentation(3, kAspectContent, {4});
  const auto wmfB = Presentation(3, kAspectContent, {5});
  const auto empty = Presentation(3, kAspectContent, {});
  using Kind = CachedPicture::Kind;
  // The rule the rows pin down: the content metafile with the lowest number wins, even over a
  // bitmap with a lower one; failing that, the bitmap with the lowest number. Icons are passed
  // over.
  const struct {
    const char* what;
    std::vector<Stored> streams;
    Kind kind;
    std::vector<uint8_t> data;
  } cases[] = {
      {"metafile after an icon and a bitmap",
       {{u"\002OlePres000", iconWmf}, {u"\002OlePres001", dibA}, {u"\002OlePres002", wmfA}}, Kind::kMetafile, {4}},
      {"the lowest number wins",
       {{u"\002OlePres007", wmfB}, {u"\002OlePres003", wmfA}}, Kind::kMetafile, {4}},
      {"a bitmap when no content metafile",
       {{u"\002OlePres000", iconWmf}, {u"\002OlePres002", dibB}, {u"\002OlePres001", dibA}}, Kind::kBitmap, {2}},
      {"a stream that does not parse is passed over",
       {{u"\002OlePres000", {9, 9}}, {u"\002OlePres001", wmfB}}, Kind::kMetafile, {5}},
      {"an empty metafile is still the metafile", {{u"\002OlePres000", empty}, {u"\002OlePres001", dibA}},
       Kind::kMetafile, {}},
      {"other names are not presentations", {{u"OlePres000", wmfA}, {u"\002OlePres1000", wmfA}}, Kind::kNone, {}},
      {"only an icon", {{u"\002OlePres000", iconWmf}}, Kind::kNone, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = StorageWith(c.streams);
    CompoundFile f;
    ASSERT_EQ(f.Open(file), DataStatus::kOk);
    CachedPicture picture;
    EXPECT_EQ(FindCachedPicture(f, picture), c.kind == Kind::kNone ? DataStatus::kNotFound : DataStatus::kOk);
    EXPECT_EQ(picture.kind, c.kind);
    // For kNone the expected data is empty, so a failed search must not leave bytes in the
    // picture.
    EXPECT_EQ(picture.data, c.data);
    if (c.kind != Kind::kNone) {
      // Presentation writes 1000 as the width of every stream, so this shows the size is passed on
      // with the data.
      EXPECT_EQ(picture.width, 1000u);
    }
  }
}

TEST(PresentationStream, ListsEveryPresentation) {
  // Added as 001, 000, 002, while the list is expected in number order. The 8-byte target device
  // has to be skipped correctly for the data size of 3 to be read.
  const auto file = StorageWith({{u"\002OlePres001", Presentation(8, 1, {1, 2, 3}, 8)},
                                 {u"\002OlePres000", Presentation(3, 4, {1})},
                                 {u"\002OlePres002", {0}}});
  CompoundFile f;
  ASSERT_EQ(f.Open(file), DataStatus::kOk);
  std::vector<PresentationInfo> list;
  ASSERT_EQ(ListPresentations(f, list), DataStatus::kOk);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, u"\002OlePres000");
  EXPECT_EQ(list[0].fields.aspect, 4u);
  EXPECT_EQ(list[1].fields.format, 8u);
  EXPECT_EQ(list[1].fields.targetDeviceSize, 8u);
  EXPECT_EQ(list[1].dataSize, 3u);
  // A stream with a presentation name that does not parse is still listed, with parsed set to
  // false.
  EXPECT_FALSE(list[2].parsed);
}

}  // namespace
}  // namespace kw::platform::test
