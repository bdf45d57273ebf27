// Byte layouts of the host format records and of the smallest containers.
#include "host/host_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/host_document_builder.h"

namespace kw {
namespace {

// The 246 bytes are six bytes of lead-in, the 22-byte format header, a 20-byte run, a 50-byte
// font, a 6-byte paragraph, a 62-byte paragraph format and an 80-byte font extension. The offsets
// below follow from those sizes, so a record that grows moves everything behind it.
TEST(HostRecords, EmptyParagraphBlockMatchesByteMap) {
  auto b = EmptyParagraphBlock();
  ASSERT_EQ(b.size(), 246u);
  EXPECT_EQ(LoadLE32(&b[0]), 0x00020000u);
  EXPECT_EQ(LoadLE16(&b[4]), 0u);
  // The length counts what follows the length field itself: 246 - 10 = 236.
  EXPECT_EQ(LoadLE32(&b[6]), 236u);
  // Eight 16-bit counts fill bytes 10 to 25. The ones agree with the single run, font, paragraph
  // and paragraph format that follow.
  const uint16_t counts[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadLE16(&b[10 + 2 * i]), counts[i]) << i;
  EXPECT_EQ(LoadLE16(&b[26]), 0x0001u);
  // Run at 28.
  EXPECT_EQ(LoadLE16(&b[28]), 1u);
  EXPECT_EQ(LoadLE16(&b[30]), 1u);
  EXPECT_EQ(LoadLE16(&b[32]), 0u);
  EXPECT_EQ(LoadLE32(&b[36]), 0x40000000u);
  EXPECT_EQ(LoadLE32(&b[44]), 0x50000000u);
  // Font at 48.
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(&b[48])), -10);
  EXPECT_EQ(LoadLE16(&b[56]), 400u);
  EXPECT_EQ(b[64], 2u);
  EXPECT_EQ(b[65], 0x12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[66])), "Arial");
  // "Arial" fills bytes 66 to 70 of a 32-byte name field. The rest up to 98 must be zero, which
  // also supplies the NUL the string comparison above relies on.
  for (int i = 71; i < 98; ++i) EXPECT_EQ(b[i], 0) << i;
  // Paragraph at 98.
  EXPECT_EQ(LoadLE16(&b[98]), 1u);
  EXPECT_EQ(LoadLE16(&b[100]), 1u);
  EXPECT_EQ(LoadLE16(&b[102]), 1u);
  // Paragraph format at 104: all 0 but line spacing and the tabs.
  for (int i = 104; i < 124; ++i) EXPECT_EQ(b[i], i == 116 ? 100 : 0) << i;
  // Fourteen tab entries of three bytes, a flag byte and then an unaligned position word, fill 124
  // to 165. Entry 1 has its flag at 127 and 2268 at 128.
  for (int t = 0; t < 14; ++t) {
    EXPECT_EQ(b[124 + 3 * t], 1) << t;
    EXPECT_EQ(LoadLE16(&b[125 + 3 * t]), 1134u * (t + 1)) << t;
  }
  // Font extension at 166: 16 zero bytes and "Arial".
  for (int i = 166; i < 182; ++i) EXPECT_EQ(b[i], 0) << i;
  const char16_t* arial = u"Arial";
  // The wide name has 32 units and ends exactly at byte 246. The test on i also keeps the index
  // inside the literal, which has just five letters and a NUL.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(LoadLE16(&b[182 + 2 * i]), i < 5 ? arial[i] : 0) << i;
}

TEST(HostRecords, SmallestDocumentIs318Bytes) {
  auto doc = BuildSmallestHostDocument();
  // The 14-byte document header and the 246-byte paragraph block put the next field at 260, and 58
  // more bytes complete the 318.
  ASSERT_EQ(doc.size(), 318u);
  EXPECT_EQ(LoadLE16(&doc[0]), 1800u);
  EXPECT_EQ(LoadLE16(&doc[2]), 1u);
  EXPECT_EQ(LoadLE32(&doc[4]), 14u);
  EXPECT_EQ(LoadLE16(&doc[8]), 0u);
  EXPECT_EQ(LoadLE32(&doc[10]), 0u);
  EXPECT_TRUE(std::equal(EmptyParagraphBlock().begin(), EmptyParagraphBlock().end(), doc.begin() + 14));
  EXPECT_EQ(LoadLE32(&doc[260]), 0u);
  EXPECT_EQ(LoadLE32(&doc[264]), 48u);
  EXPECT_EQ(LoadLE16(&doc[268]), 48u);
  EXPECT_EQ(LoadLE32(&doc[272]), 12240u);
  EXPECT_EQ(LoadLE32(&doc[276]), 15840u);
  EXPECT_EQ(LoadLE32(&doc[288]), 0x80000000u);
  EXPECT_EQ(LoadLE16(&doc[316]), 0u);
}

// The record is a 50-byte section header, one 28-byte column record and a 44-byte page border: 50
// + 28 = 78 is where the border starts and 78 + 44 = 122 is the end. A second column would move
// the border.
TEST(HostRecords, SmallestSectionRecordIs122Bytes) {
  HostDescSection sec;
  auto rec = BuildHostSectionRecord(sec);
  ASSERT_EQ(rec.size(), 122u);
  EXPECT_EQ(LoadLE32(&rec[0]), 122u);
  EXPECT_EQ(LoadLE32(&rec[4]), 50u);
  EXPECT_EQ(LoadLE16(&rec[8]), 0x4000u);
  EXPECT_EQ(LoadLE16(&rec[50]), 1u);   // one column
  EXPECT_EQ(LoadLE16(&rec[78]), 44u);  // page border length
}

// Every record type survives a read after a write unchanged, including the bytes the
// filter does not interpret.
template <class T>
void ExpectRoundTrip(const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(bytes.size(), T::kSize);
  ByteReader r(bytes);
  T rec = T::Read(r);
  EXPECT_EQ(RecordBytes(rec), bytes);
}

// Because 37 is odd, the values repeat only after 256 bytes, far beyond the longest pattern used
// here. Swapped, dropped or shifted bytes therefore change the result. The sequence starts 11, 48,
// 85 and wraps at index 7, where 270 becomes 14.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
  return v;
}

TEST(HostRecords, RecordsRoundTripEveryByte) {
  ExpectRoundTrip<HostDocHeader>(Pattern(14));
  ExpectRoundTrip<HostBlockFormatHeader>(Pattern(22));
  ExpectRoundTrip<HostRun>(Pattern(20));
  ExpectRoundTrip<HostRunExt>(Pattern(18));
  ExpectRoundTrip<HostFontEntry>(Pattern(50));
  ExpectRoundTrip<HostFontExt>(Pattern(80));
  ExpectRoundTrip<HostParagraph>(Pattern(6));
  ExpectRoundTrip<HostParagraphExt>(Pattern(18));
  ExpectRoundTrip<HostParagraphFormat>(Pattern(62));
  ExpectRoundTrip<HostParagraphFormatExt>(Pattern(32));
  ExpectRoundTrip<HostTableHead>(Pattern(12));
  ExpectRoundTrip<HostTableCell>(Pattern(18));
  ExpectRoundTrip<HostCellExtra>(Pattern(20));
  ExpectRoundTrip<HostFieldDataHead>(Pattern(14));
  ExpectRoundTrip<HostSectionRange>(Pattern(22));
  ExpectRoundTrip<HostBookmark>(Pattern(37));
  ExpectRoundTrip<HostPermissionRange>(Pattern(37));
  ExpectRoundTrip<HostRevisionMark>(Pattern(45));
  ExpectRoundTrip<HostMark>(Pattern(32));
  ExpectRoundTrip<HostInlineEntry>(Pattern(42));
  ExpectRoundTrip<HostDocRecordHeader>(Pattern(48));
  ExpectRoundTrip<HostColumnRecord>(Pattern(28));
  ExpectRoundTrip<HostPageBorder>(Pattern(44));
  // A cell format is stored in two separate places, so it takes two readers and two write calls
  // and does not fit the helper. Both parts go into one sink, main part first, and the expected
  // bytes are joined in the same order.
  auto main = Pattern(28), ext = Pattern(52);
  ByteReader rm(main), re(ext);
  HostCellFormat cf = HostCellFormat::Read(rm, &re);
  std::vector<uint8_t> out;
  ByteSink s(out);
  cf.WriteMain(s);
  cf.WriteExt(s);
  main.insert(main.end(), ext.begin(), ext.end());
  EXPECT_EQ(out, main);
  // The section header is built from a byte vector instead of a reader, so it is compared by hand.
  auto sec = Pattern(50);
  std::vector<uint8_t> secOut;
  ByteSink ss(secOut);
  HostSectionHeader::FromBytes(sec).Write(ss);
  EXPECT_EQ(secOut, sec);
}

TEST(HostRecords, NamedFieldsSitAtTheirOffsets) {
  HostRevisionMark m;
  m.SetFirst(3);
  m.SetLast(9);
  m.SetAuthorIndex(2);
  m.SetDateTime(0x0102030405060708ull);
  m.SetKind(kRevisionDeletion);
  auto b = RecordBytes(m);
  // The record stores the end as one past the last position, so SetLast(9) leaves 10 here.
  EXPECT_EQ(LoadLE16(&b[10]), 10u);
  EXPECT_EQ(LoadLE16(&b[17]), 2u);
  // The author word at 17 and the date at 19 are unaligned and packed without padding: 17 + 2 = 19
  // and 19 + 8 = 27, where the kind starts.
  EXPECT_EQ(LoadLE64(&b[19]), 0x0102030405060708ull);
  EXPECT_EQ(LoadLE16(&b[27]), 0x2000u);
}

TEST(HostRecords, StyleRecordFieldsSitAtTheirOffsetsAndItsNameFollows) {
  // The fields get different values so that two exchanged offsets cannot cancel out. Negative
  // height and baseline show that the sign survives 16-bit storage.
  HostStyleRecord st;
  st.type = 2;
  st.builtinIndex = 66;
  st.parent = 3;
  st.font.height = -240;
  st.font.faceName[0] = 'A';
  st.colour = 0x00112233;
  st.background = 0x00445566;
  st.baseline = -60;
  st.language = 1031;
  st.propertyMask = 0x84;
  st.numberColour = 0x01020304;
  st.numberShading = 0x05060708;
  st.paragraph.leftIndent = 720;
  st.list.listKind = 3;
  st.list.nameIndex22 = 7;
  st.list.borderColour = 0x0A0B0C0D;
  st.list.shadingColour = 0x0E0F1011;
  st.next = 4;
  st.name = u"Emph";
  const auto b = RecordBytes(st);
  // The name "Emph" takes five units with its NUL, hence 10 bytes behind the fixed part.
  ASSERT_EQ(b.size(), docrec::kStyleFixedSize + 10);
  // The size field counts the complete record, itself and the variable name included.
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleSize]), b.size());
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleType]), 2u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleBuiltinIndex]), 66u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleParent]), 3u);
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(&b[docrec::kStyleFontRequest])), -240);
  EXPECT_EQ(b[docrec::kStyleFontFace], 'A');
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleColour]), 0x00112233u);
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleBackground]), 0x00445566u);
  EXPECT_EQ(static_cast<int16_t>(LoadLE16(&b[docrec::kStyleBaseline])), -60);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleLanguage]), 1031u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStylePropertyMask]), 0x84u);
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleNumberColour]), 0x01020304u);
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleNumberShading]), 0x05060708u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleParaFormat + 2]), 720u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleListRecord]), 3u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleListRecord + 22]), 7u);
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleBorderColour]), 0x0A0B0C0Du);
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleShadingColour]), 0x0E0F1011u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleNext]), 4u);
  // The name length is in bytes and includes the terminator, so it is 10 and not 4.
  EXPECT_EQ(LoadLE32(&b[docrec::kStyleNameLength]), 10u);
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleName]), u'E');
  EXPECT_EQ(LoadLE16(&b[docrec::kStyleName + 8]), 0u);

  ByteReader r(b);
  const HostStyleRecord back = HostStyleRecord::Read(r);
  EXPECT_EQ(RecordBytes(back), b);
  // The reader must stop right behind the name, or a following record would be read from the wrong
  // place.
  EXPECT_EQ(r.Position(), b.size());
  // A size that does not hold the fixed part and the name is refused.
  auto cut = b;
  // The size is now two bytes less than the fixed part plus the name length of 10 that the record
  // still states.
  StoreLE32(&cut[0], docrec::kStyleFixedSize + 8);
  ByteReader rc(cut);
  EXPECT_THROW(HostStyleRecord::Read(rc), kw::exception);
  auto longer = b;
  // Here the size claims two bytes more than the name accounts for, so the match has to be exact
  // in both directions.
  StoreLE32(&longer[0], static_cast<uint32_t>(b.size() + 2));
  ByteReader rl(longer);
  EXPECT_THROW(HostStyleRecord::Read(rl), kw::exception);
}

// The default paragraph format: every byte 0 but line spacing, border word and border
// width (the tab entries included).
TEST(HostRecords, DefaultParagraphFormatIsZeroButThreeWords) {
  // Offsets here are relative to the format: byte 12 is byte 116 of the empty paragraph block.
  // That block holds zeros at 14 and 16 and has tabs set, so it is not this default as it stands.
  auto f = RecordBytes(HostParagraphFormat{});
  ASSERT_EQ(f.size(), 62u);
  std::array<uint8_t, 62> expect{};
  StoreLE16(&expect[12], 100);
  StoreLE16(&expect[14], 0x0220);
  StoreLE16(&expect[16], 15);
  for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], expect[i]) << "byte " << i;
  // A description starts from it with every tab entry empty, as the import writes them.
  for (const HostTabStop& t : HostDescDefaultFormat().tabs) EXPECT_EQ(t, kEmptyTabStop);
}

TEST(HostRecords, ObjectRecordLengthChecksHeadAndBody) {
  // A 36-byte head is followed by a 5-byte body, whose length stands at offset 22 of the head.
  std::vector<uint8_t> rec(36 + 5, 0);
  StoreLE32(&rec[22], 5);
  EXPECT_EQ(ObjectRecordLength(rec, 0, 36), 41u);
  // One byte more than the buffer holds is enough to be refused.
  StoreLE32(&rec[22], 6);
  EXPECT_THROW(ObjectRecordLength(rec, 0, 36), kw::exception);
  // Added to 36 in 32 bits this length would wrap to 35 and seem to fit, so the check must not
  // overflow.
  StoreLE32(&rec[22], 0xFFFFFFFFu);
  EXPECT_THROW(ObjectRecordLength(rec, 0, 36), kw::exception);
  // A head of 20 bytes at offset 30 would end at 50, beyond the 41 bytes present; it fails before
  // a body length matters.
  EXPECT_THROW(ObjectRecordLength(rec, 30, 20), kw::exception);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Positions count from 1 and each paragraph takes its text plus one unit for its end: "abc" fills
// 1 to 4, so "de" starts at 5 and ends at 7. After a paragraph with endBlock the count starts
// again at 1.
TEST(HostDocumentBuilder, PositionsAndHandles) {
  HostDescStory story = PlainStory(u"abc");
  story.paragraphs.push_back(PlainStory(u"de").paragraphs[0]);
  story.paragraphs[1].endBlock = true;
  story.paragraphs.push_back(PlainStory(u"f").paragraphs[0]);
  EXPECT_EQ(StoryPosition(story, 0, 0), 1u);
  EXPECT_EQ(StoryPosition(story, 1, 0), 5u);
  EXPECT_EQ(StoryPosition(story, 1, 2), 7u);  // the end of "de"
  EXPECT_EQ(StoryPosition(story, 2, 0), 1u);  // a new block
  HostDescDocument doc;
  doc.body = story;
  doc.sections.resize(1);
  QxHandle h = BuildHostDocumentHandle(doc);
  auto bytes = BuildHostDocument(doc);
  // The handle form must carry the same bytes as the vector form, and the reported size must show
  // no rounding by the allocator.
  ASSERT_EQ(HostGlobalSize(h), bytes.size());
  EXPECT_EQ(std::memcmp(HostGlobalLock(h), bytes.data(), bytes.size()), 0);
  HostGlobalUnlock(h);
  HostGlobalFree(h);
}

}  // namespace
}  // namespace kw
