// Anchors taken out of a block and object records put into one: the edited block is
// compared with the block the builder makes of the expected description, byte for byte,
// or read back table by table where the builder cannot say the same thing.
#include "host/host_block_object_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_document_builder.h"
#include "host/host_objects.h"

namespace kw {
namespace {

// Edits built blocks in place, taking anchor characters out or putting object records in, and
// checks the bytes that result. TextRun and Story describe the text, OneBlock turns it into a
// block, and after the edit the block is either compared with one built from the expected
// description or decoded through Map. Positions count from 1 and include paragraph ends. The
// reader Map returns points into the vector it was given, so it must be made again after an edit.
// The last test stands apart and checks only the opacity arithmetic.
HostDescRun TextRun(std::u16string text, std::u16string face = u"Arial", uint32_t colour = kAutoTextColour) {
  HostDescRun r;
  r.text = std::move(text);
  r.font.face = std::move(face);
  r.colour = colour;
  return r;
}

// Each inner vector becomes one paragraph, in order. Bookmarks, tables and other extras are not
// set here; tests add them through Extras(0) before building.
HostDescStory Story(std::vector<std::vector<HostDescRun>> paragraphs) {
  HostDescStory s;
  for (auto& runs : paragraphs) {
    HostDescParagraph p;
    p.runs = std::move(runs);
    s.paragraphs.push_back(std::move(p));
  }
  return s;
}

// EXPECT_EQ does not stop the test, so a build that yields no block returns an empty vector
// instead of indexing into nothing.
std::vector<uint8_t> OneBlock(const HostDescStory& story) {
  auto blocks = BuildHostTextBlocks(story);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? std::vector<uint8_t>{} : blocks[0];
}

// Comparing End with the vector's size catches an edit that changed the bytes but left the block's
// stored size stale. The caller's vector must outlive the returned reader and keep its storage,
// because the reader's views refer to it.
HostBlockReader Map(const std::vector<uint8_t>& block) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kCollectNames);
  EXPECT_EQ(r.End(), block.size());
  return r;
}

// U+FDD0 is a Unicode noncharacter, so it cannot be mistaken for an assigned character in the
// text.
constexpr char16_t kA = 0xFDD0;

TEST(AnchorRemoval, RunsShrinkEmptiedRunsGoAndTheirNeighboursMergeWhenAlike) {
  // The expected side is described without the anchor and built from scratch, so font numbering,
  // run boundaries and paragraph ranges are checked along with the text.
  struct Case {
    const char* what;
    HostDescStory before;
    // Counted from 1: in "ab", anchor, "cd" the anchor is at 3.
    uint32_t position;
    HostDescStory after;
  };
  const std::u16string anchor(1, kA);
  const Case cases[] = {
      {"inside a run", Story({{TextRun(u"ab" + anchor + u"cd")}}), 3, Story({{TextRun(u"abcd")}})},
      {"first character", Story({{TextRun(anchor + u"abcd")}}), 1, Story({{TextRun(u"abcd")}})},
      {"a run of its own font between alike runs: font gone, runs merged",
       Story({{TextRun(u"ab"), TextRun(anchor, u"Symbol"), TextRun(u"cd")}}), 3, Story({{TextRun(u"abcd")}})},
      {"between runs of two fonts: its font goes, they stay apart",
       Story({{TextRun(u"ab"), TextRun(anchor, u"Symbol"), TextRun(u"cd", u"Courier")}}), 3,
       Story({{TextRun(u"ab"), TextRun(u"cd", u"Courier")}})},
      {"a run sharing the font of unlike neighbours: font kept, no merge",
       Story({{TextRun(u"ab", u"Arial", 0xFF), TextRun(anchor), TextRun(u"cd", u"Arial", 0xFF00)}}), 3,
       Story({{TextRun(u"ab", u"Arial", 0xFF), TextRun(u"cd", u"Arial", 0xFF00)}})},
      {"the paragraphs after it move down", Story({{TextRun(u"a" + anchor + u"b")}, {TextRun(u"cd")}, {TextRun(u"e")}}), 2,
       Story({{TextRun(u"ab")}, {TextRun(u"cd")}, {TextRun(u"e")}})},
      {"a font only the emptied run used, and fonts after it renumbered",
       Story({{TextRun(u"ab"), TextRun(anchor, u"Symbol"), TextRun(u"c", u"Courier"), TextRun(u"d")}}), 3,
       Story({{TextRun(u"ab"), TextRun(u"c", u"Courier"), TextRun(u"d")}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = OneBlock(c.before);
    ASSERT_TRUE(RemoveAnchorCharacter(block, c.position));
    // Equality of the whole block also shows that no unused font or empty run stays behind.
    EXPECT_EQ(block, OneBlock(c.after));
  }
}

TEST(AnchorRemoval, RefusesPositionsOutsideTheTextAndObjectAndParagraphCharacters) {
  // Positions: a is 1, the object character 2, the anchor 3, the paragraph end 4, b 5 and the
  // story's end 6.
  std::vector<uint8_t> block = OneBlock(Story({{TextRun(u"a\u0001" + std::u16string(1, kA))}, {TextRun(u"b")}}));
  const std::vector<uint8_t> original = block;
  // 0 lies before the text, 2 is the object character, 4 the paragraph end, and 7 and 100 lie past
  // the story's end.
  for (uint32_t p : {0u, 2u, 4u, 7u, 100u}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(RemoveAnchorCharacter(block, p));
    // A refusal must leave the bytes as they were, so a caller can carry on with the same block.
    EXPECT_EQ(block, original);
  }
  // The same block still gives up its anchor at 3, so the refusals above came from the positions
  // and not from the block.
  EXPECT_TRUE(RemoveAnchorCharacter(block, 3));
}

TEST(AnchorRemoval, RangesFollowAndAnEmptiedRangeGoesWithItsPartWhenLast) {
  HostDescStory story = Story({{TextRun(u"ab" + std::u16string(1, kA) + u"cd")}, {TextRun(u"ef")}});
  auto& ex = story.Extras(0);
  // With position 3 removed, a range end at 3 or later drops by one and so does a start after 3:
  // 1-4 becomes 1-3 and 5-7 becomes 4-6, while 1-2 stays. The range 3-3 would be left empty, so
  // its record is dropped and "after" moves up to index 1.
  ex.bookmarks = {{1, 4, u"over"}, {3, 3, u"only"}, {5, 7, u"after"}, {1, 2, u"before"}};
  ex.revisions = {{3, 3, u"Ann", 7, kRevisionInsertion}};
  ex.permissions = {{2, 6, u"Bob"}};
  ex.marks = {{3, u"at"}, {6, u"later"}};
  HostDescTable table;
  table.rows = 2;
  table.firstParagraph = 0;
  ex.tables = {table};
  std::vector<uint8_t> block = OneBlock(story);
  // Taken before the edit, because afterwards the block can only tell its new length.
  const uint32_t length = Map(block).RawTextLength();
  ASSERT_TRUE(RemoveAnchorCharacter(block, 3));
  const HostBlockReader r = Map(block);
  EXPECT_EQ(r.RawTextLength(), length - 1);
  EXPECT_EQ(std::u16string(r.Text().substr(0, 4)), u"abcd");
  ASSERT_EQ(r.BookmarkCount(), 3u);
  EXPECT_EQ(r.Bookmark(0).First(), 1u);
  EXPECT_EQ(r.Bookmark(0).Last(), 3u);
  EXPECT_EQ(r.Bookmark(1).First(), 4u);
  EXPECT_EQ(r.Bookmark(1).Last(), 6u);
  EXPECT_EQ(r.Bookmark(2).Last(), 2u);
  // Looked up through the index, so the name must still resolve after the record for "only" is
  // gone.
  EXPECT_EQ(r.NameAt(r.Bookmark(1).NameIndex()), u"after");
  // The only tracked change covered the anchor alone: it goes, with its part and flag.
  EXPECT_EQ(r.RevisionCount(), 0u);
  EXPECT_FALSE(r.HasPart(HostBlockPart::kTrackedChanges));
  EXPECT_EQ(r.Flags() & blkflag::kTrackedChanges, 0);
  ASSERT_EQ(r.PermissionCount(), 1u);
  EXPECT_EQ(r.Permission(0).First(), 2u);
  EXPECT_EQ(r.Permission(0).Last(), 5u);
  ASSERT_EQ(r.MarkCount(), 2u);
  // A mark on the anchor itself keeps position 3, which now holds the c that followed it; the mark
  // at 6 moves to 5.
  EXPECT_EQ(r.Mark(0).Position(), 3u);
  EXPECT_EQ(r.Mark(1).Position(), 5u);
  // The two rows take one paragraph each, 1-6 and 7-9 before the edit. The first cell loses a
  // position at its end, and the second shifts as a whole to 6-8.
  const HostTableCell first = r.TableCell(HostTableList::kMain, 0, 0);
  const HostTableCell second = r.TableCell(HostTableList::kMain, 0, 1);
  EXPECT_EQ(first.first, 1u);
  EXPECT_EQ(first.last, 5u);
  EXPECT_EQ(second.first, 6u);
  EXPECT_EQ(second.last, 8u);
  ASSERT_EQ(r.SectionRangeCount(), 1u);
  EXPECT_EQ(r.SectionRange(0).last, 8u);
}

TEST(AnchorRemoval, RunDataGoesWithTheLastRunOfItsField) {
  // Marks a run as belonging to a field; the id is what ties it to a field data record.
  auto fieldRun = [](std::u16string text, uint16_t id) {
    HostDescRun r = TextRun(std::move(text));
    r.fieldId = id;
    r.fieldKind = hostfield::kLinkExternal;
    return r;
  };
  // Adds one record for each id, whether or not a run carries that id.
  auto withData = [](HostDescStory s, std::vector<uint16_t> ids) {
    for (uint16_t id : ids)
      s.Extras(0).fieldData.push_back({id, hostfield::kLinkExternal, 0, HostDescFieldData::Texts({u"x"})});
    return s;
  };
  const std::u16string a(1, kA);
  {
    SCOPED_TRACE("the field's only run");
    // No run uses id 4. Its record must survive, since the removal drops only the data of the
    // field whose run was emptied.
    std::vector<uint8_t> block = OneBlock(withData(Story({{TextRun(u"ab"), fieldRun(a, 5), TextRun(u"cd")}}), {4, 5}));
    ASSERT_TRUE(RemoveAnchorCharacter(block, 3));
    EXPECT_EQ(block, OneBlock(withData(Story({{TextRun(u"abcd")}}), {4})));
  }
  {
    SCOPED_TRACE("a neighbour carries the field on");
    std::vector<uint8_t> block = OneBlock(withData(Story({{fieldRun(u"ab", 5), fieldRun(a, 5)}}), {5}));
    // The two field runs are alike: the builder keeps them apart, the removal leaves one.
    ASSERT_TRUE(RemoveAnchorCharacter(block, 3));
    const HostBlockReader r = Map(block);
    EXPECT_EQ(r.FieldDataCount(), 1u);
    EXPECT_EQ(r.RunCount(), 1u);
    EXPECT_EQ(r.Run(0).length, 2u);
  }
}

TEST(AnchorRemoval, ManyPositionsAtOnceEqualOneAfterAnother) {
  const std::u16string a(1, kA);
  // The anchors fall at 1, 4, 5, 6, 8, 11, 13 and 14: at the start of a run, in pairs, and in runs
  // of their own font.
  HostDescStory story = Story({{TextRun(a + u"ab" + a + a), TextRun(a, u"Symbol"), TextRun(u"c" + a)},
                               {TextRun(u"d" + a + u"e"), TextRun(a + a, u"Courier")},
                               {TextRun(u"f")}});
  // b2 covers the anchors at 4 and 5 and nothing else, so it is emptied only once both are gone.
  story.Extras(0).bookmarks = {{2, 9, u"b1"}, {4, 5, u"b2"}, {10, 12, u"b3"}};
  story.Extras(0).marks = {{5, u"m"}};
  const std::vector<uint8_t> original = OneBlock(story);
  std::vector<uint32_t> anchors;
  const HostBlockReader r = Map(original);
  // Positions start at 1 but the text view at 0, hence p - 1. The list comes out in ascending
  // order.
  for (uint32_t p = 1; p <= r.RawTextLength(); ++p)
    if (r.Text()[p - 1] == kA) anchors.push_back(p);
  ASSERT_EQ(anchors.size(), 8u);
  std::vector<uint8_t> batch = original;
  EXPECT_EQ(RemoveAnchorCharacters(batch, anchors), 8u);
  std::vector<uint8_t> single = original;
  // Runs from the last anchor to the first, because removing one shifts those behind it. Going
  // forward, the anchor at 4 would already have moved to 3.
  for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) ASSERT_TRUE(RemoveAnchorCharacter(single, *it));
  EXPECT_EQ(batch, single);
  const HostBlockReader after = Map(batch);
  EXPECT_EQ(after.RawTextLength(), r.RawTextLength() - 8);
  EXPECT_EQ(std::u16string(after.Text()).find(kA), std::u16string::npos);
}

TEST(AnchorRemoval, RunDataAndFontsAreRemovedOnRequest) {
  HostDescStory story = Story({{TextRun(u"ab"), TextRun(u"c", u"Symbol"), TextRun(u"d", u"Courier")}});
  // Id 7 appears twice with 8 between, so the removal has to look past its first match.
  story.Extras(0).fieldData = {{7, hostfield::kLinkExternal, 0, HostDescFieldData::Texts({u"u"})},
                               {8, hostfield::kLinkExternal, 0, HostDescFieldData::Texts({u"v"})},
                               {7, hostfield::kLinkExternal, 0, HostDescFieldData::Texts({u"w"})}};
  std::vector<uint8_t> block = OneBlock(story);
  RemoveRunDataRecord(block, 7);
  HostBlockReader r = Map(block);
  ASSERT_EQ(r.FieldDataCount(), 1u);
  EXPECT_EQ(r.FieldDataAt(0).head.fieldId, 8u);
  // A font a run uses stays.
  const std::vector<uint8_t> before = block;
  RemoveUnusedFont(block, 2);
  EXPECT_EQ(block, before);
}

TEST(ObjectRecordInsertion, TheHeadAndTheEntryTakeTheObjectsSizeNameAndTransparency) {
  const std::u16string a(1, kA);
  std::vector<uint8_t> block = OneBlock(Story({{TextRun(u"ab" + a + u"c")}}));
  // The size is that of the whole record, a 20-byte head and 6 bytes of body. The final true puts
  // the object in place of the anchor at 3, so the text keeps its length.
  const size_t record = InsertObjectRecord(block, 3, 20 + 6, 2, 0x8000, 40000, 500, true);
  HostBlockReader r = Map(block);
  EXPECT_EQ(r.Text()[2], kReplacedAnchor);
  EXPECT_EQ(r.RawTextLength(), 4u);
  ASSERT_EQ(r.Count(HostCount::kInlineObjects), 1u);
  auto rec = r.InlineObject(0);
  // The returned value is the record's offset from the start of the block, not a position in the
  // text.
  EXPECT_EQ(static_cast<size_t>(rec.data() - block.data()), record);
  EXPECT_EQ(rec.size(), 26u);
  // The head's width stops at 32767, the largest signed 16-bit value, while the entry below keeps
  // the full 40000.
  EXPECT_EQ(GetHeadField(rec, HeadForm::kInline, HeadField::kNaturalWidth), 32767);
  EXPECT_EQ(GetHeadField(rec, HeadForm::kInline, HeadField::kNaturalHeight), 500);
  EXPECT_EQ(GetHeadField(rec, HeadForm::kInline, HeadField::kLength), 6);
  auto entry = r.InlineEntry(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->NameIndex(), 2u);
  EXPECT_EQ(entry->U16(10), 128u);  // 0x8000 opacity: transparency byte 128
  EXPECT_EQ(entry->OriginalWidth(), 40000u);
  EXPECT_EQ(entry->OriginalHeight(), 500u);

  // Without the anchor in the text a character is added.
  std::vector<uint8_t> plain = OneBlock(Story({{TextRun(u"abc")}}));
  // With false the character is inserted at position 2, so three characters become four. A size of
  // 20 is a head without a body.
  InsertObjectRecord(plain, 2, 20, 0, 0x10000, 10, 10, false);
  HostBlockReader p = Map(plain);
  EXPECT_EQ(p.RawTextLength(), 4u);
  EXPECT_EQ(p.Text()[1], kReplacedAnchor);
  // 0x10000 is full opacity, which gives transparency 0.
  EXPECT_EQ(p.InlineEntry(0)->U16(10), 0u);
}

TEST(ObjectRecordInsertion, TransparencyOfTheOpacityIsClampedNotWrapped) {
  // Opacity is fixed point with 0x10000 as fully opaque, and values outside 0 to 0x10000 take the
  // nearest end. For INT32_MIN, 0x10000 minus the opacity would not fit in an int32_t, so clamping
  // after the subtraction would come too late.
  const std::pair<int32_t, uint8_t> cases[] = {{0x10000, 0}, {0x20000, 0}, {0x8000, 128}, {0, 255}, {-0x10000, 255},
                                               {INT32_MIN, 255}};
  for (auto [opacity, byte] : cases) EXPECT_EQ(TransparencyByte(opacity), byte) << opacity;
}

}  // namespace
}  // namespace kw
