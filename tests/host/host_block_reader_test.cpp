// The text block reader over built and crafted blocks, and the block editors.
#include "host/host_block_reader.h"

#include <gtest/gtest.h>

#include "frame/code_of.h"
#include "host/host_document_builder.h"
#include "util/unique_string_table.h"

namespace kw {
namespace {

// Builds blocks from story descriptions, or by hand where the builder would not give the wanted
// layout, then checks what HostBlockReader decodes, which code a damaged block gives, and how the
// editors change a block in place. A block starts with a 4-byte length word and its text; a format
// header with counts and flags follows, then the records. The reader needs SetBuffer and then
// Read, and both again after an edit, because the vector may have moved and offsets shift.
// RichStory supplies a block with many optional parts for the read-back and corruption tests.
HostDescStory RichStory() {
  HostDescStory story;
  HostDescParagraph p1;
  HostDescRun a;
  // Positions used below: "Hello " takes 1-6, "world" 7-11, the paragraph end 12, "cell" 13-16 and
  // the story's end 17.
  a.text = u"Hello ";
  HostDescRun b;
  b.text = u"world";
  b.font.bold = true;
  b.fieldId = 3;
  b.fieldKind = hostfield::kLinkBookmark;
  b.ext.lcid = 1033;
  p1.runs = {a, b};
  p1.format.flags = parafmt::kAlignCentre;
  p1.styleIndex = 2;
  HostDescParagraph p2;
  HostDescRun c;
  c.text = u"cell";
  p2.runs = {c};
  // A change of section starts a new section range, so the second one begins at 13.
  p2.section = 2;
  story.paragraphs = {p1, p2};
  auto& ex = story.Extras(0);
  ex.bookmarks.push_back({1, 5, u"start"});
  ex.permissions.push_back({7, 11, u"everyone"});
  ex.revisions.push_back({2, 4, u"Ann", 0x01D0000000000000ull, kRevisionInsertion});
  ex.marks.push_back({3, u"mark"});
  HostDescTable t;
  t.rows = 1;
  t.columns = 1;
  // Counts paragraphs from 0, so the table's single cell is the second paragraph.
  t.firstParagraph = 1;
  t.cellNames = {u"A1"};
  ex.tables.push_back(t);
  ex.fieldData.push_back({3, 7, 0x00030001, HostDescFieldData::Texts({u"PAGE"})});
  // A 20-byte head with a 4-byte body. The length at offset 16 must agree with the bytes that
  // follow, because the reader uses it to find the record's end.
  std::vector<uint8_t> obj(20 + 4, 0xAB);
  StoreLE32(&obj[16], 4);
  ex.inlineObjects.push_back(obj);
  // Same scheme with a 60-byte head, whose body length sits at offset 56.
  std::vector<uint8_t> pos(60 + 3, 0xCD);
  StoreLE32(&pos[56], 3);
  ex.positionedObjects.push_back(pos);
  return story;
}

TEST(HostBlockReader, ReadsBackWhatTheBuilderWrote) {
  auto blocks = BuildHostTextBlocks(RichStory());
  ASSERT_EQ(blocks.size(), 1u);
  const auto& block = blocks[0];
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kCollectNames);
  EXPECT_EQ(r.End(), block.size());
  // The count leaves out the story's end character, which Text does include.
  EXPECT_EQ(r.TextLength(), 16u);
  EXPECT_EQ(r.Text(), std::u16string(u"Hello world\ncell") + u'\0');
  ASSERT_EQ(r.RunCount(), 3u);
  EXPECT_EQ(r.Run(1).first, 7u);
  EXPECT_EQ(r.Run(1).length, 6u);  // with the paragraph end
  EXPECT_EQ(r.Run(1).fieldId, 3u);
  EXPECT_EQ(r.RunExt(1)->lcid, 1033u);
  EXPECT_EQ(r.Count(HostCount::kFonts), 2u);
  // Font indices in runs count from 1 and Font takes them from 0, hence the subtraction. Paragraph
  // format indices work the same way.
  EXPECT_EQ(r.Font(r.Run(1).fontIndex - 1).weight, 700);
  EXPECT_EQ(r.LoadFont(0).ext.FaceName(), u"Arial");
  ASSERT_EQ(r.ParagraphCount(), 2u);
  EXPECT_EQ(r.Paragraph(0).last, 12u);
  EXPECT_EQ(r.Paragraph(1).first, 13u);
  EXPECT_EQ(r.Paragraph(1).last, 17u);
  EXPECT_EQ(r.ParagraphExt(0)->styleIndex, 2u);
  EXPECT_EQ(r.ParagraphFormat(r.Paragraph(0).formatIndex - 1).flags, parafmt::kAlignCentre);
  ASSERT_EQ(r.SectionRangeCount(), 2u);
  EXPECT_EQ(r.SectionRange(1).section, 2u);
  EXPECT_EQ(r.SectionRange(1).first, 13u);
  // The cell name comes first although the table was added after the bookmarks. Records refer to
  // this list counting from 1, so the bookmark's 2 is "start" and the author's 4 is "Ann".
  EXPECT_EQ(r.Names(), (std::vector<std::u16string>{u"A1", u"start", u"everyone", u"Ann", u"mark"}));
  EXPECT_EQ(r.Bookmark(0).NameIndex(), 2u);
  EXPECT_EQ(r.Permission(0).Last(), 11u);
  EXPECT_EQ(r.Revision(0).Kind(), kRevisionInsertion);
  EXPECT_EQ(r.Revision(0).AuthorIndex(), 4u);
  EXPECT_EQ(r.Mark(0).Position(), 3u);
  ASSERT_EQ(r.TableCount(HostTableList::kMain), 1u);
  EXPECT_EQ(r.TableCell(HostTableList::kMain, 0, 0).first, 13u);
  EXPECT_EQ(r.TableCell(HostTableList::kMain, 0, 0).nameIndex, 1u);
  EXPECT_EQ(r.CellFormat(0).borderColours[3], kAutoTextColour);
  EXPECT_EQ(r.FieldDataAt(0).head.value, 0x00030001u);
  // "PAGE" and its closing zero are five 16-bit units, 10 bytes.
  EXPECT_EQ(r.FieldDataAt(0).data.size(), 10u);
  EXPECT_EQ(r.InlineObject(0).size(), 24u);
  EXPECT_TRUE(r.InlineEntry(0).has_value());
  EXPECT_EQ(r.PositionedObject(0).size(), 63u);
  EXPECT_EQ(r.TotalCells(), 1u);
}

TEST(HostBlockReader, EmptyBlockMapsWithOneParagraph) {
  auto b = EmptyParagraphBlock();
  HostBlockReader r;
  r.SetBuffer(b);
  r.Read(0, HostBlockReader::kInsertionPoints);
  EXPECT_EQ(r.TextLength(), 0u);
  // Even an empty story keeps its end character, so the text view holds one unit while the length
  // is 0.
  EXPECT_EQ(r.Text().size(), 1u);
  EXPECT_EQ(r.ParagraphCount(), 1u);
  EXPECT_EQ(r.End(), 246u);
  // An absent part is placed at the end of the part before it.
  EXPECT_EQ(r.PartOffset(HostBlockPart::kSectionRanges),
            r.PartEntries(HostBlockPart::kFontExtensions) + r.PartBytes(HostBlockPart::kFontExtensions));
}

// Corruptions of a built block: each must give its code and read nothing outside.
TEST(HostBlockReader, CorruptBlocksGiveTheirCode) {
  const auto good = BuildHostTextBlocks(RichStory())[0];
  // The probe maps the intact block once, so that the edits can aim at real offsets. Each edit
  // works on a copy of the same bytes, which keeps those offsets valid.
  HostBlockReader probe;
  probe.SetBuffer(good);
  probe.Read(0, 0);
  // At H stands the 32-bit size, then 16-bit counts from H + 4 (runs, fonts, paragraphs, paragraph
  // formats, then optional parts), and the flags at H + 20.
  const size_t H = probe.FormatHeaderOffset();
  const size_t names = probe.PartOffset(HostBlockPart::kNames);
  const size_t tables = probe.PartOffset(HostBlockPart::kTables);
  const size_t fieldData = probe.PartOffset(HostBlockPart::kFieldData);
  const size_t inlineObj = probe.PartOffset(HostBlockPart::kInlineObjects);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    // 1 is for a required count of zero: runs, fonts, paragraphs or paragraph formats. 2 is for
    // data that would reach outside the block.
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"truncated inside the length word", [](auto& b) { b.resize(3); }, 2},
      {"truncated inside the text", [](auto& b) { b.resize(10); }, 2},
      {"truncated inside the format header", [&](auto& b) { b.resize(H + 10); }, 2},
      {"truncated before the block end", [](auto& b) { b.pop_back(); }, 2},
      {"size beyond the buffer", [&](auto& b) { StoreLE32(&b[H], 0xFFFFFFF0u); }, 2},
      {"size shorter than the header", [&](auto& b) { StoreLE32(&b[H], 4); }, 2},
      {"text length 65535", [](auto& b) { StoreLE16(&b[0], 0xFFFF); }, 2},
      {"text length beyond the buffer", [](auto& b) { StoreLE16(&b[0], 40000); }, 2},
      {"no runs", [&](auto& b) { StoreLE16(&b[H + 4], 0); }, 1},
      {"no fonts", [&](auto& b) { StoreLE16(&b[H + 6], 0); }, 1},
      {"no paragraphs", [&](auto& b) { StoreLE16(&b[H + 8], 0); }, 1},
      {"no paragraph formats", [&](auto& b) { StoreLE16(&b[H + 10], 0); }, 1},
      {"too many runs", [&](auto& b) { StoreLE16(&b[H + 4], 60000); }, 2},
      {"too many fonts", [&](auto& b) { StoreLE16(&b[H + 6], 0xFFFF); }, 2},
      {"too many inline objects", [&](auto& b) { StoreLE16(&b[H + 12], 400); }, 2},
      {"too many table-6 tables", [&](auto& b) { StoreLE16(&b[H + 14], 9000); }, 2},
      {"too many field records", [&](auto& b) { StoreLE16(&b[H + 18], 3000); }, 2},
      {"lying object body length", [&](auto& b) { StoreLE32(&b[inlineObj + 16], 0x7FFFFFFF); }, 2},
      {"lying field data length", [&](auto& b) { StoreLE32(&b[fieldData + 10], 0xFFFFFFFF); }, 2},
      {"lying table rows", [&](auto& b) { StoreLE16(&b[tables + 2], 0xFFFF); StoreLE16(&b[tables + 4], 0xFFFF); }, 2},
      {"lying name count", [&](auto& b) { StoreLE16(&b[names], 0xFFFF); }, 2},
      {"name without its zero", [&](auto& b) {
         // Remove every zero unit of the name list: the walk must stop at the block end.
         for (size_t i = names + 2; i + 1 < b.size(); i += 2)
           if (LoadLE16(&b[i]) == 0) StoreLE16(&b[i], 'x');
       }, 2},
      {"every flag set", [&](auto& b) { StoreLE16(&b[H + 20], 0xFFFF); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so damage does not add up.
    std::vector<uint8_t> b = good;
    c.edit(b);
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> exact(b.begin(), b.end());
    HostBlockReader r;
    r.SetBuffer(exact);
    EXPECT_EQ(CodeOf([&] { r.Read(0, HostBlockReader::kCollectNames | HostBlockReader::kInsertionPoints); }), c.code);
  }
}

TEST(HostBlockReader, OneByteTextIsConvertedThrough1252) {
  HostDescStory story = PlainStory(u"caf\u00e9 \u00ff");
  story.oneByteText = true;
  story.codePage = 1252;
  auto block = BuildHostTextBlocks(story)[0];
  // The text starts at byte 4, after the length word, so this replaces the c.
  block[4] = 0x80;  // the euro sign in 1252
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.CharWidth(), 1u);
  EXPECT_EQ(r.CodePage(), 1252u);
  EXPECT_EQ(r.Text(), std::u16string(u"\u20acaf\u00e9 \u00ff") + u'\0');
  story.codePage = 0;  // no record: the system's ANSI page
  auto plain = BuildHostTextBlocks(story)[0];
  r.SetBuffer(plain);
  r.Read(0, 0);
  EXPECT_EQ(r.Text().substr(0, 4), u"caf\u00e9");
}

TEST(HostBlockReader, SkipBlocksWalksTheStory) {
  HostDescStory story;
  for (int i = 0; i < 3; ++i) {
    HostDescParagraph p;
    HostDescRun run;
    run.text = u"part";
    p.runs = {run};
    // Closes the block after each paragraph, which gives three blocks for one story.
    p.endBlock = true;
    story.paragraphs.push_back(p);
  }
  auto blocks = BuildHostTextBlocks(story);
  ASSERT_EQ(blocks.size(), 3u);
  std::vector<uint8_t> all;
  for (auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  HostBlockReader r;
  r.SetBuffer(all);
  // Returns the offset just behind the last block skipped and leaves the reader on that block,
  // whose text ends with the story's end.
  EXPECT_EQ(r.SkipBlocks(0, 3), all.size());
  EXPECT_EQ(r.Text().back(), kStoryEnd);
  EXPECT_EQ(GetBlockEnd(all, 0), blocks[0].size());
  // A fourth block would start where the buffer ends, so not even its length word can be read.
  EXPECT_EQ(CodeOf([&] { r.SkipBlocks(0, 4); }), 2u);
}

TEST(HostBlockReader, SetSectionRangeEndDropsCoveredRanges) {
  HostDescStory story;
  for (uint16_t s = 1; s <= 3; ++s) {
    HostDescParagraph p;
    HostDescRun run;
    // The ranges are therefore 1-10, 11-20 and 21-30.
    run.text = u"123456789";  // each paragraph 10 positions with its end
    p.runs = {run};
    p.section = s;
    story.paragraphs.push_back(p);
  }
  auto block = BuildHostTextBlocks(story)[0];
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  ASSERT_EQ(r.SectionRangeCount(), 3u);
  uint32_t first = 0, last = 0;
  // Stretching the first range to 25 swallows 11-20 whole and cuts the third to 26-30. Both
  // outputs come back as 2, matching the one range dropped.
  r.SetSectionRangeEnd(0, 25, first, last);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(last, 2u);
  ASSERT_EQ(r.SectionRangeCount(), 2u);
  EXPECT_EQ(r.SectionRange(0).last, 25u);
  EXPECT_EQ(r.SectionRange(1).first, 26u);
  EXPECT_EQ(r.SectionRange(1).last, 30u);
  // The block itself is unchanged.
  HostBlockReader again;
  again.SetBuffer(block);
  again.Read(0, 0);
  EXPECT_EQ(again.SectionRange(0).last, 10u);
}

TEST(HostBlockEditor, InsertInlineObjectAtTheEndOfAFieldRunAppendsARun) {
  HostDescStory story;
  HostDescParagraph p;
  HostDescRun run;
  run.text = u"link";
  // The field matters: an object placed behind the link's last character must not become part of
  // the link, so it gets a run of its own with field id 0.
  run.fieldId = 5;
  run.fieldKind = hostfield::kLinkExternal;
  p.runs = {run};
  story.paragraphs = {p};
  story.Extras(0).bookmarks.push_back({1, 5, u"bm"});
  auto block = BuildHostTextBlocks(story)[0];
  size_t entry = 0;
  // Position 5 is the story's end, so the object goes in front of it. The 8 counts body bytes
  // only, without the head.
  size_t rec = InsertInlineObject(block, 5, 8, false, &entry);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kCollectNames);
  EXPECT_EQ(r.End(), block.size());
  EXPECT_EQ(r.Text(), std::u16string(u"link\u0001") + u'\0');
  ASSERT_EQ(r.RunCount(), 2u);
  EXPECT_EQ(r.Run(1).first, 5u);
  // The story's end at 6 is not counted in a run's length, so the new run is just the object
  // character.
  EXPECT_EQ(r.Run(1).length, 1u);
  EXPECT_EQ(r.Run(1).fieldId, 0u);
  EXPECT_EQ(r.Paragraph(0).last, 6u);
  // The bookmark reached the old end at 5 and grows with the inserted character, as the paragraph
  // does.
  EXPECT_EQ(r.Bookmark(0).Last(), 6u);
  EXPECT_EQ(r.Bookmark(0).First(), 1u);
  ASSERT_EQ(r.Count(HostCount::kInlineObjects), 1u);
  EXPECT_EQ(r.PartEntries(HostBlockPart::kInlineObjects), rec);
  EXPECT_EQ(LoadLE32(&block[rec + 16]), 8u);
  EXPECT_EQ(r.PartEntries(HostBlockPart::kInlineEntries), entry);
  EXPECT_EQ(r.Names(), std::vector<std::u16string>{u"bm"});
}

TEST(HostBlockEditor, ReplaceModeNeedsAnAnchor) {
  auto block = BuildHostTextBlocks(PlainStory(u"a\ufdd0b"))[0];
  // Counts anchors still waiting for an object; a successful replacement takes one off.
  uint32_t pending = 1;
  InsertInlineObject(block, 2, 0, true, nullptr, &pending);
  EXPECT_EQ(pending, 0u);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.Text()[1], kReplacedAnchor);
  EXPECT_EQ(r.TextLength(), 3u);
  // No entry offset was asked for, so no entry part is created.
  EXPECT_FALSE(r.HasPart(HostBlockPart::kInlineEntries));
  // Position 1 holds the letter a. Replace mode refuses anything but an anchor, with code 9.
  EXPECT_EQ(CodeOf([&] { InsertInlineObject(block, 1, 0, true); }), 9u);
}

TEST(HostBlockEditor, PositionedObjectsAndNames) {
  auto block = BuildHostTextBlocks(PlainStory(u"x"))[0];
  // Here the size covers the whole record. 60 is just the head, so nothing is added and 0 comes
  // back, which cannot be a record's offset because the block starts with its length word.
  EXPECT_EQ(AppendPositionedObject(block, 60), 0u);
  size_t first = AppendPositionedObject(block, 64);
  size_t second = AppendPositionedObject(block, 70);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.PositionedObjectCount(), 2u);
  // The first offset still holds after the second append, since the new record goes behind the old
  // one.
  EXPECT_EQ(r.PositionedObject(0).data(), block.data() + first);
  EXPECT_EQ(r.PositionedObject(1).data(), block.data() + second);

  // RemapBlockName turns an index into this table into an index into the block's own name list,
  // adding the name when the block lacks it. Both count from 1.
  UniqueStringTable table;
  table.FindOrAdd(u"alpha");
  table.FindOrAdd(u"beta");
  // beta is 2 in the table but the first name the block receives, so it becomes 1. alpha then
  // becomes 2, and asking for beta again finds 1 without a second copy.
  uint32_t idx = 2;
  RemapBlockName(block, table, idx);
  EXPECT_EQ(idx, 1u);
  idx = 1;
  RemapBlockName(block, table, idx);
  EXPECT_EQ(idx, 2u);
  idx = 2;
  RemapBlockName(block, table, idx);
  EXPECT_EQ(idx, 1u);
  // The table has two names, so 7 refers to none and the result is 0, meaning no name.
  idx = 7;
  RemapBlockName(block, table, idx);
  EXPECT_EQ(idx, 0u);
  std::vector<std::u16string> names;
  EXPECT_EQ(ReadBlockNames(block, names), 2u);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"beta", u"alpha"}));
  // An empty list removes the name part altogether; the positioned objects must come through
  // unharmed.
  RewriteBlockNames(block, {});
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_FALSE(r.HasPart(HostBlockPart::kNames));
  EXPECT_EQ(r.PositionedObjectCount(), 2u);
  EXPECT_EQ(r.End(), block.size());
}

TEST(HostBlockReader, FindAnchorCharacter) {
  // Both U+FDD0 at 2 and U+FDD1 at 4 count as anchors.
  auto block = BuildHostTextBlocks(PlainStory(u"a\ufdd0b\ufdd1"))[0];
  EXPECT_EQ(FindAnchorCharacter(block, 0), 2u);
  EXPECT_EQ(FindAnchorCharacter(block, 3), 4u);
  // 0 reports that none was found, which is unambiguous because positions start at 1.
  EXPECT_EQ(FindAnchorCharacter(block, 5), 0u);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Text in another code page must convert to exactly the characters the paragraphs count.
TEST(HostBlockReader, OtherCodePageTextMustMatchTheParagraphCount) {
  HostDescStory story = PlainStory(u"ab");
  story.oneByteText = true;
  story.codePage = 1251;
  auto block = BuildHostTextBlocks(story)[0];
  // Still one byte for one character, so the paragraph's count is met.
  block[4] = 0xC0;  // CYRILLIC CAPITAL A in 1251
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.CodePage(), 1251u);
  EXPECT_EQ(r.Text(), std::u16string(u"\u0410b") + u'\0');

  story.codePage = 932;  // Shift-JIS: 0x82 0xA0 is one character, so one short
  block = BuildHostTextBlocks(story)[0];
  block[4] = 0x82;
  block[5] = 0xA0;
  r.SetBuffer(block);
  // The paragraph was built for two characters and the end, last position 3, but the bytes convert
  // to one character. The read gives 9 instead of leaving positions that point past the text.
  EXPECT_EQ(CodeOf([&] { r.Read(0, 0); }), 9u);

  // Paragraphs that count the converted character: positions are UTF-16 positions, and the
  // text length the reader reports is the converted one.
  HostBlockReader probe;
  block = BuildHostTextBlocks(story)[0];
  probe.SetBuffer(block);
  // The probe has to read while the bytes are still "ab"; with the two-byte character in place and
  // the old count, the read would fail.
  probe.Read(0, 0);
  size_t para = probe.PartEntries(HostBlockPart::kParagraphs);
  block[4] = 0x82;
  block[5] = 0xA0;
  // Sets the paragraph's last position: the character is 1 and the end is 2.
  StoreLE16(&block[para + 4], 2);
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.RawTextLength(), 2u);
  EXPECT_EQ(r.TextLength(), 1u);
  EXPECT_EQ(r.Text(), std::u16string(u"\u3042") + u'\0');
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A block with run extensions and none of the parts between them and the inline-object
// entries: the new run's extension and the new entry part are inserted at one offset and
// must keep the block order (extensions first).
TEST(HostBlockEditor, NewRunExtensionStaysBeforeANewEntryPart) {
  std::vector<uint8_t> block;
  ByteSink s(block);
  // The low half is the text length without the end character, the high half marks the text as
  // UTF-16.
  s.U32(2 | (textblk::kUtf16Marker << 16));
  s.U16(u'a');
  s.U16(u'b');
  s.U16(kStoryEnd);
  HostBlockFormatHeader h;
  // One run, font, paragraph and paragraph format, the least a block may have, and none of the
  // optional records.
  h.counts = {1, 1, 1, 1, 0, 0, 0, 0};
  h.flags = blkflag::kRunExtensions;
  h.Write(s);
  HostRun run;
  run.length = 2;
  // A field id makes the insertion at the run's end append a new run, and with it a new extension.
  run.fieldId = 5;
  run.Write(s);
  EmptyBlockFont().font.Write(s);
  HostParagraph{1, 1, 3}.Write(s);
  HostParagraphFormat{}.Write(s);
  HostRunExt ext;
  ext.styleIndex = 7;
  ext.lcid = 0x0409;
  ext.fieldByte = 1;
  ext.Write(s);
  // The size can be filled in only now that the records are written. It stands at byte 10, after
  // the length word and three text units, and counts what follows its own four bytes, hence 14.
  StoreLE32(&block[10], static_cast<uint32_t>(block.size() - 14));

  size_t entry = 0;
  InsertInlineObject(block, 3, 4, false, &entry);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.End(), block.size());
  ASSERT_EQ(r.RunCount(), 2u);
  auto added = r.RunExt(1);
  ASSERT_TRUE(added.has_value());
  // The new run's extension copies style and language from the run before it, but the field byte
  // starts at 0 because the new run is outside the field.
  EXPECT_EQ(added->styleIndex, 7u);
  EXPECT_EQ(added->lcid, 0x0409u);
  EXPECT_EQ(added->fieldByte, 0u);
  ASSERT_TRUE(r.HasPart(HostBlockPart::kInlineEntries));
  EXPECT_EQ(r.PartEntries(HostBlockPart::kInlineEntries), entry);
  auto e = r.InlineEntry(0);
  ASSERT_TRUE(e.has_value());
  // InsertInlineObject leaves the new entry zeroed; filling it through the returned offset is up
  // to the caller.
  EXPECT_EQ(e->raw, (std::array<uint8_t, recsize::kInlineEntry>{}));
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Which one-byte texts are held to the paragraph count: a code-page record that gives
// 1252 selects the fixed table (no count to meet); without a record the text goes through
// the converter in the system's page, and so does any other recorded page.
TEST(HostBlockReader, OneByteCountCheckFollowsTheCodePageRecord) {
  struct Case {
    uint32_t codePage;  // of the record; 0 = no record
    bool zeroRecord;    // a record that names page 0
    uint16_t last;      // last position of the paragraph (3 is right for "ab")
    uint32_t code;
  };
  // Last position 2 is one short for "ab". It passes with a record for 1252 or for page 0, and
  // gives 9 with no record or with 1251.
  const Case cases[] = {
      {0, false, 3, 0},    {0, false, 2, 9},    {1252, false, 3, 0}, {1252, false, 2, 0},
      {0, true, 2, 0},     {1251, false, 3, 0}, {1251, false, 2, 9},
  };
  for (const Case& c : cases) {
    HostDescStory story = PlainStory(u"ab");
    story.oneByteText = true;
    // A code page of 0 makes the builder leave the record out, so the block is built with 1 and
    // the number overwritten below.
    story.codePage = c.zeroRecord ? 1 : c.codePage;
    auto block = BuildHostTextBlocks(story)[0];
    HostBlockReader r;
    r.SetBuffer(block);
    // This read only locates the records and must come before they are altered.
    r.Read(0, 0);
    if (c.zeroRecord) StoreLE32(&block[r.PartEntries(HostBlockPart::kCodePage) + 16], 0);
    StoreLE16(&block[r.PartEntries(HostBlockPart::kParagraphs) + 4], c.last);
    r.SetBuffer(block);
    EXPECT_EQ(CodeOf([&] { r.Read(0, 0); }), c.code) << c.codePage << " " << c.zeroRecord << " " << c.last;
  }
}

}  // namespace
}  // namespace kw
