// The export's reading of whole host documents built by the builder, and of corrupted ones.
#include "host/export_host_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "frame/code_of.h"
#include "host/host_document_builder.h"
#include "host/host_messages.h"
#include "host/host_objects.h"
#include "frame/utf16.h"

namespace kw {
namespace {

// A global block holding exactly the bytes (the sanitizer then sees every overrun).
struct HostBlock {
  explicit HostBlock(const std::vector<uint8_t>& bytes) {
    handle = HostGlobalAlloc(QX_GHND, bytes.size());
    // The data pointer of an empty vector may be null, and memcpy must not be given null even for
    // 0 bytes.
    if (!bytes.empty()) {
      std::memcpy(HostGlobalLock(handle), bytes.data(), bytes.size());
      HostGlobalUnlock(handle);
    }
  }
  ~HostBlock() { HostGlobalFree(handle); }
  QxHandle handle;
};

// Reads a document the way the export does, up to the section states.
void ReadAll(HostExportState& st, const HostBlock& b, void* settings = nullptr) {
  QxHandle out = 0;
  // Each step builds on the state left by the one before, so the order is fixed. A code caught
  // around ReadAll may come from any of the three.
  InitExportFromHost(st, b.handle, QX_INVALID_FILE, &out, settings);
  ReadDocumentHeader(st);
  ReadSectionRecords(st);
}

HostDescStory OneLine(std::u16string_view text) { return PlainStory(text); }

// A paragraph of one plain run, in the given section of the body.
HostDescParagraph SectionParagraph(std::u16string_view text, uint16_t section) {
  HostDescParagraph p;
  HostDescRun run;
  run.text = text;
  p.runs = {run};
  // Sections are numbered from 1: section 2 is described by doc.sections[1].
  p.section = section;
  return p;
}

// The sample shared by several tests. Section 1 brings three stories of its own and a page field;
// section 2 has its own page size, two columns and a link in place of a default header. The
// corruption test patches bytes at offsets that depend on the lengths of the title and the
// location, so changing either here means adjusting it there.
HostDescDocument TwoSectionDocument() {
  HostDescDocument doc;
  doc.body = PlainStory(u"first");
  doc.body.paragraphs.push_back(SectionParagraph(u"second", 2));
  doc.record.title = u"My title";
  doc.record.location = u"C:\\docs\\a.qx";
  doc.record.header.marginLeft = 720;
  HostDescStyle style;
  style.name = u"Heading 1";
  doc.record.styles = {style};
  doc.record.names = {u"alpha"};
  doc.record.bookmarks = {{1, 3, u"beta"}};
  HostDescSection s1;
  s1.stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = OneLine(u"header one");
  s1.stories[static_cast<size_t>(HostStoryKind::kFirstFooter)] = OneLine(u"first footer");
  HostDescStory pageFooter = OneLine(u"page");
  // The value packs the number format into the high 16 bits and the first page number into the low
  // 16: format 6, starting at 5.
  pageFooter.Extras(0).fieldData.push_back({1, hostfield::kPageNumber, (6u << 16) | 5u, {}});
  s1.stories[static_cast<size_t>(HostStoryKind::kDefaultFooter)] = pageFooter;
  s1.header.headerDistance = 400;
  HostDescSection s2;
  // A link names the section whose story is used by its number counted from 1, so this is s1.
  s2.links[static_cast<size_t>(HostStoryKind::kDefaultHeader)] = 1;
  s2.header.pageWidth = 15840;
  s2.header.pageHeight = 12240;
  s2.header.sectionFlags = secrec::kLandscape;
  s2.columns.count = 2;
  s2.columnWidths = {4000, 5000};
  // Two columns have a single gap between them, hence one spacing for two widths.
  s2.columnSpacings = {360};
  doc.sections = {s1, s2};
  return doc;
}

TEST(ExportHostState, ReadsRecordSectionsAndStates) {
  HostDocLayout layout;
  HostBlock b(BuildHostDocument(TwoSectionDocument(), &layout));
  HostExportState st;
  ReadAll(st, b);
  EXPECT_TRUE(st.docRecordValid);
  EXPECT_EQ(st.docRecordOffset, layout.docRecordOffset);
  EXPECT_EQ(st.info.title, u"My title");
  EXPECT_EQ(st.documentLocation, u"C:\\docs\\a.qx");
  ASSERT_EQ(st.styles.size(), 1u);
  EXPECT_EQ(st.styles[0].name, u"Heading 1");
  // The bookmark's name joins the record's own list: the record was given just alpha, and beta
  // follows it.
  EXPECT_EQ(st.recordNames, (std::vector<std::u16string>{u"alpha", u"beta"}));
  EXPECT_EQ(st.bookmarkCount, 1u);
  EXPECT_EQ(LoadLE16(&st.doc[st.bookmarksOffset + 19]), 2u);
  // The margins are kept in the order left, top, right, so index 0 is the 720 set in the record.
  EXPECT_EQ(st.margins[0], 720);
  EXPECT_EQ(st.pageWidth, 12240u);
  ASSERT_EQ(st.sections.size(), 2u);
  EXPECT_EQ(st.sections[1].columnWidths, (std::vector<uint32_t>{4000, 5000}));
  EXPECT_EQ(st.sections[1].columnSpacings, (std::vector<uint32_t>{360}));
  ASSERT_EQ(st.sectionStates.size(), 2u);
  const auto& a = st.sectionStates[0];
  const auto& c = st.sectionStates[1];
  EXPECT_EQ(a.headerDistance, 400);
  // s1 sets the header distance alone, so the footer distance keeps its default of 567.
  EXPECT_EQ(a.footerDistance, 567);
  EXPECT_TRUE(a.flags & HostSectionState::kHasFirstPageStory);
  EXPECT_TRUE(a.flags & HostSectionState::kHasPageField);
  EXPECT_EQ(a.pageNumberFormat, 1);  // host format 6, upper roman
  EXPECT_EQ(a.pageNumberStart, 5u);
  // The left margin is the record's 720 and the right one the default 1800, which leaves 12240 -
  // 720 - 1800 = 9720.
  EXPECT_EQ(a.textWidth, 12240 - 720 - 1800);
  // Section 2 takes the default header over through its link: the same story as before.
  EXPECT_EQ(c.stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)], HostSectionState::kSameStory);
  EXPECT_EQ(c.pageWidth, 15840u);
  // Both numbers count from 1: the state comes from the first block and from the second section
  // range in it.
  EXPECT_EQ(c.block, 1u);
  EXPECT_EQ(c.rangeIndex, 2u);
  HostBlockReader header;
  header.SetBuffer(st.doc);
  // A state holds a story as the offset of its first block in st.doc, so a separate reader can
  // open it there. Ten characters are compared because the block's text goes on after them with
  // its final character.
  header.Read(a.stories[static_cast<size_t>(HostStoryKind::kDefaultHeader)], 0);
  EXPECT_EQ(header.Text().substr(0, 10), u"header one");
}

TEST(ExportHostState, SmallestDocumentIsOneSectionWithDefaults) {
  HostBlock b(BuildSmallestHostDocument());
  HostExportState st;
  ReadAll(st, b);
  EXPECT_TRUE(st.docRecordValid);
  ASSERT_EQ(st.sectionStates.size(), 1u);
  EXPECT_EQ(st.sectionStates[0].pageWidth, 12240u);
  EXPECT_EQ(st.sectionStates[0].margins[1], 1440);
  EXPECT_EQ(st.sectionStates[0].headerDistance, 567);
  // An empty document still has one block, with a text length of 0: the first call makes it
  // current and the second finds no more.
  ASSERT_TRUE(NextMainBlock(st, 0));
  EXPECT_EQ(st.current.TextLength(), 0u);
  EXPECT_FALSE(NextMainBlock(st, 0));
}

TEST(ExportHostState, ArgumentChecks) {
  auto good = BuildSmallestHostDocument();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    uint32_t code;
  } cases[] = {
      {"14 bytes", [](auto& d) { d.resize(14); }, 1},
      {"version 1801", [](auto& d) { StoreLE16(&d[0], 1801); }, 10},
      {"no blocks", [](auto& d) { StoreLE16(&d[2], 0); }, 1},
      {"first block at 13", [](auto& d) { StoreLE32(&d[4], 13); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = good;
    c.edit(d);
    HostBlock b(d);
    // Every case gets a fresh state and a fresh copy of the document, so nothing left by a failed
    // call reaches the next one.
    HostExportState st;
    QxHandle out = 0;
    EXPECT_EQ(CodeOf([&] { InitExportFromHost(st, b.handle, QX_INVALID_FILE, &out, nullptr); }), c.code);
  }
  HostBlock b(good);
  HostExportState st;
  EXPECT_EQ(CodeOf([&] { InitExportFromHost(st, b.handle, QX_INVALID_FILE, nullptr, nullptr); }), 5u);
  HostExportState st2;
  // The result pointer is null here too, yet the code is 1 and not 5: the handle of 0 is noticed
  // first.
  EXPECT_EQ(CodeOf([&] { InitExportFromHost(st2, 0, 3, nullptr, nullptr); }), 1u);
}

TEST(ExportHostState, SettingsOverrideTheRecord) {
  HostBlock b(BuildHostDocument(TwoSectionDocument()));
  // The settings are passed as raw bytes. A margin of -1 leaves the document's own value in force,
  // while another value, such as the 100 for the top, replaces it.
  std::vector<uint8_t> rec(374, 0);
  StoreLE32(&rec[20], 0);
  StoreLE16(&rec[28], static_cast<uint16_t>(-1));    // left: the record's 720
  StoreLE16(&rec[30], 100);                          // top: 100
  StoreLE16(&rec[32], static_cast<uint16_t>(-1));    // right: the record's 1800
  StoreLE16(&rec[34], static_cast<uint16_t>(-1));
  // Of these, 0x12345678 is the one whose low bytes pass through, with the top byte cleared to
  // give 0x00345678. Two of the others come out as 0x80000000 and the last as white.
  struct { uint32_t in, out; } colours[] = {{0xFF000000, 0x80000000}, {0x50000000, 0x80000000},
                                            {0x12345678, 0x00345678}, {0x40000000, 0x00FFFFFF}};
  for (auto c : colours) {
    StoreLE32(&rec[44], c.in);
    // The state is new in each round while rec is reused, as nothing but the four bytes at 44
    // changes.
    HostExportState st;
    ReadAll(st, b, rec.data());
    EXPECT_EQ(st.pageColour, c.out);
    EXPECT_EQ(st.margins[0], 720);
    EXPECT_EQ(st.margins[1], 100);
    EXPECT_EQ(st.margins[2], 1800);
  }
}

// Corruptions of whole documents: each gives its code, nothing is read outside the block.
TEST(ExportHostState, CorruptDocumentsGiveTheirCode) {
  HostDocLayout lay;
  const auto good = BuildHostDocument(TwoSectionDocument(), &lay);
  const size_t rec = lay.docRecordOffset;
  const size_t sec0 = lay.sectionOffsets[0];
  const size_t sec1 = lay.sectionOffsets[1];
  // The record's first 48 bytes come before the title and the location. Each string takes two
  // bytes a character and 2 more: 8 characters make 18 bytes and 12 make 26.
  const size_t style = rec + 48 + 18 + 26;  // after title and location
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    uint32_t code;
  };
  // A cut document, or a size that reaches past its end, gives 2; lengths inside a record that
  // contradict the record give 9. The edits overwrite bytes in place or cut the end off, so the
  // offsets taken from lay stay right for what remains.
  std::vector<Case> cases = {
      {"cut inside the first block", [&](auto& d) { d.resize(lay.blockOffsets[0] + 30); }, 2},
      {"cut at the reserved word", [&](auto& d) { d.resize(lay.reservedOffset + 2); }, 2},
      {"cut inside the record size", [&](auto& d) { d.resize(lay.reservedOffset + 6); }, 2},
      {"cut inside the record", [&](auto& d) { d.resize(rec + 20); }, 2},
      {"cut before the section count", [&](auto& d) { d.resize(lay.sectionCountOffset + 1); }, 2},
      {"cut inside a section record", [&](auto& d) { d.resize(sec1 + 30); }, 2},
      {"record size beyond the block", [&](auto& d) { StoreLE32(&d[rec - 4], 0x7FFFFFFF); }, 2},
      {"too many section records", [&](auto& d) { StoreLE16(&d[lay.sectionCountOffset], 40000); }, 2},
      {"section size beyond the block", [&](auto& d) { StoreLE32(&d[sec1], 0x10000000); }, 2},
      {"section story overruns the record", [&](auto& d) { StoreLE32(&d[sec0], 100); }, 9},
      {"section object list overruns the record", [&](auto& d) {
         StoreLE16(&d[sec1 + 8], LoadLE16(&d[sec1 + 8]) | 0x0100);  // default-header object list
         // The bytes at 50 are read as the object count because the flag above is set. Without the
         // flag the column record starts there, which is what the column width case further down
         // relies on.
         StoreLE16(&d[sec1 + 50], 3);                                // three records of 36 + ...
       }, 9},
      {"section header longer than the record", [&](auto& d) { StoreLE32(&d[sec0 + 4], 0xFFFFFF00u); }, 9},
      {"column widths do not fit", [&](auto& d) { StoreLE16(&d[sec1 + 50], 200); }, 9},
      {"lying style size", [&](auto& d) { StoreLE32(&d[style + 246], 0x00FFFFFF); }, 9},
      {"style size too small", [&](auto& d) { StoreLE32(&d[style + 246], 2000); }, 9},
      {"name list overruns its length", [&](auto& d) { StoreLE16(&d[rec + 36], 5); }, 9},
      // With one section record, the second range names a section beyond the count.
      {"range names a section beyond the count", [&](auto& d) { StoreLE16(&d[lay.sectionCountOffset], 1); }, 2},
      // The reserved word and the record then read as a block without runs.
      {"more blocks than the story has", [&](auto& d) { StoreLE16(&d[2], 2); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = good;
    c.edit(d);
    HostBlock b(d);
    HostExportState st;
    EXPECT_EQ(CodeOf([&] { ReadAll(st, b); }), c.code);
  }
}

TEST(ExportHostState, InvalidRecordIsIgnored) {
  HostDocLayout lay;
  auto d = BuildHostDocument(TwoSectionDocument(), &lay);
  // More bookmarks than the record holds: the record is refused as a whole.
  StoreLE16(&d[lay.docRecordOffset + 42], 500);
  HostBlock b(d);
  HostExportState st;
  ReadAll(st, b);
  EXPECT_FALSE(st.docRecordValid);
  EXPECT_TRUE(st.styles.empty());
  // The default of 1800 is back although the record asks for 720: nothing of a refused record is
  // used. The sections are stored outside it and are still read.
  EXPECT_EQ(st.margins[0], 1800);
  EXPECT_EQ(st.sectionStates.size(), 2u);
}

TEST(ExportHostState, SectionLinkCyclesEndWithoutAStory) {
  HostDescDocument doc;
  doc.body = PlainStory(u"a");
  // The paragraph from PlainStory already belongs to section 1, so 2 to 4 are left to add.
  for (uint16_t s = 2; s <= 4; ++s) {
    doc.body.paragraphs.push_back(SectionParagraph(u"x", s));
  }
  doc.sections.resize(4);
  const size_t dh = static_cast<size_t>(HostStoryKind::kDefaultHeader);
  doc.sections[0].stories[dh] = PlainStory(u"h1");
  doc.sections[1].links[dh] = 3;  // 2 -> 3 -> 2 ...
  doc.sections[2].links[dh] = 2;
  doc.sections[3].links[dh] = 2;  // resolving 4 enters the cycle
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_EQ(st.sectionStates.size(), 4u);
  // An offset of 0 means no story. Sections 2 and 3 form the cycle and 4 leads into it, so all
  // three end with 0, while section 1 keeps the header it has of its own.
  EXPECT_NE(st.sectionStates[0].stories[dh], 0u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(st.sectionStates[i].stories[dh], 0u) << i;
}

TEST(ExportHostState, LaterBlockWithoutRangesIsCode2) {
  HostDescDocument doc;
  doc.body = PlainStory(u"a");
  // Splits the body, so that "b" begins a second block with section ranges of its own.
  doc.body.paragraphs[0].endBlock = true;
  doc.body.paragraphs.push_back(PlainStory(u"b").paragraphs[0]);
  doc.sections.resize(1);
  HostDocLayout lay;
  auto d = BuildHostDocument(doc, &lay);
  // Clear the section-range flag of the second block.
  HostBlockReader r;
  r.SetBuffer(d);
  r.Read(lay.blockOffsets[1], 0);
  // The block's flag word lies 20 bytes into its format header; the reader serves just to find
  // that place.
  size_t flagsAt = r.FormatHeaderOffset() + 20;
  // Without the flag the part's bytes remain as trailing bytes inside the block.
  StoreLE16(&d[flagsAt], static_cast<uint16_t>(LoadLE16(&d[flagsAt]) & ~blkflag::kSectionRanges));
  HostBlock b(d);
  HostExportState st;
  EXPECT_EQ(CodeOf([&] { ReadAll(st, b); }), 2u);
}

TEST(ExportHostState, LeadingObjectsPlaceTheRecord) {
  HostDescDocument doc;
  doc.body = PlainStory(u"text");
  // An object is a head of 36 bytes and its data, whose length stands at offset 22: 36 + 10 = 46
  // bytes. The title below comes out right only if the reader steps over both objects.
  std::vector<uint8_t> obj(36 + 10, 0);
  StoreLE32(&obj[22], 10);
  doc.leadingObjects = {obj, obj};
  doc.record.title = u"T!";
  doc.sections.resize(1);
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  EXPECT_EQ(st.info.title, u"T!");
}

// Builds a body of five blocks. The first holds "before " and the start of field 9, "res"; the
// next three hold the field's "one", "two" and "three"; the last holds "after".
HostDescDocument FieldOverBlocks() {
  HostDescDocument doc;
  const char16_t* parts[] = {u"before ", u"one", u"two", u"three"};
  for (int i = 0; i < 4; ++i) {
    HostDescParagraph p;
    if (i == 0) {
      HostDescRun plain;
      plain.text = parts[0];
      p.runs.push_back(plain);
    }
    HostDescRun f;
    f.text = i == 0 ? u"res" : parts[i];
    f.fieldId = 9;
    f.fieldKind = hostfield::kTyped;
    p.runs.push_back(f);
    p.endBlock = true;
    doc.body.paragraphs.push_back(p);
  }
  HostDescParagraph tail;
  HostDescRun t;
  t.text = u"after";
  tail.runs = {t};
  doc.body.paragraphs.push_back(tail);
  doc.sections.resize(1);
  return doc;
}

TEST(ExportHostState, FieldTextIsCollectedAcrossBlocks) {
  HostBlock b(BuildHostDocument(FieldOverBlocks()));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_TRUE(NextMainBlock(st, HostBlockReader::kCollectNames));
  EXPECT_TRUE(FieldContinuesInNextBlock(st, 9));
  EXPECT_TRUE(FieldContinuesInNextBlock(st, 0));
  std::u16string text;
  // The result counts the further blocks the field reaches into, here 3; the "res" in front comes
  // from the current block.
  EXPECT_EQ(CollectFieldText(st, 9, text), 3u);
  // A block's final character lies outside its runs.
  EXPECT_EQ(text, u"resonetwothree");
  std::u16string none;
  EXPECT_EQ(CollectFieldText(st, 4, none), 0u);
  // Collecting the text looked ahead without moving the current block, so counting on from the
  // first one still finds all five.
  int blocks = 1;
  while (NextMainBlock(st, 0)) ++blocks;
  EXPECT_EQ(blocks, 5);
  // The call that finds no further block leaves the last one current.
  EXPECT_EQ(st.current.Text().substr(0, 5), u"after");
}

TEST(ExportHostState, RunsAreSplitByTrackedChangesClampedToTheBlock) {
  HostDescDocument doc;
  doc.body = PlainStory(u"abcdefghij");
  auto& ex = doc.body.Extras(0);
  // A change starts at the position before its first character.
  ex.revisions.push_back({2, 5, u"Ann", 111, kRevisionInsertion});
  ex.revisions.push_back({3, 60000, u"Bob", 222, kRevisionDeletion});  // beyond the block
  ex.revisions.push_back({0, 2, u"Nobody", 333, 0});                   // not a change mark
  doc.sections.resize(1);
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_TRUE(NextMainBlock(st, HostBlockReader::kCollectNames));
  BuildExportRuns(st);
  // 1-2 | 3 inserted | 4-5 inserted and deleted | 6-10 deleted (the deletion clamped to 11).
  ASSERT_EQ(st.runs.size(), 4u);
  // Ann's change covers characters 3 to 5 and Bob's 4 to 10, so the ten characters are cut at 3, 4
  // and 6. The third entry is neither an insertion nor a deletion and leaves 1 and 2 unmarked.
  const uint32_t firsts[4] = {1, 3, 4, 6}, lengths[4] = {2, 1, 2, 5};
  const bool ins[4] = {false, true, true, false}, del[4] = {false, false, true, true};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(st.runs[i].first, firsts[i]);
    EXPECT_EQ(st.runs[i].length, lengths[i]);
    EXPECT_EQ(st.runs[i].inserted, ins[i]);
    EXPECT_EQ(st.runs[i].deleted, del[i]);
  }
  // A run refers to its author through st.authors rather than holding the name.
  EXPECT_EQ(st.authors.At(st.runs[2].deleteAuthor), u"Bob");
  EXPECT_EQ(st.runs[2].deleteDate, 222u);
  EXPECT_EQ(st.authors.At(st.runs[1].insertAuthor), u"Ann");
}

TEST(ExportHostState, DefaultTabStops) {
  HostExportState st;
  SetDefaultTabStop(st, 5000);
  // How many stops are set depends on the distance: at 5000 the sixth, at 30000, is the last,
  // while at 1134 there is still a fourteenth at 14 x 1134 = 15876.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(st.tabs[i].position, 5000 * (i + 1));
  EXPECT_EQ(st.tabs[6], kEmptyTabStop);
  EXPECT_EQ(st.tabsRtl[0].kind, 2u);
  SetDefaultTabStop(st, 1134);
  EXPECT_EQ(st.tabs[13].position, 15876u);
  // A document with a paragraph format without tab stops turns them off.
  HostDescDocument doc;
  doc.body = PlainStory(u"a");
  doc.body.paragraphs.push_back(PlainStory(u"b").paragraphs[0]);
  doc.body.paragraphs[0].format.tabs[0] = {1, 1000};
  HostBlock b(BuildHostDocument(doc));
  HostExportState st2;
  QxHandle out = 0;
  // The first reading step is enough here, as it already settles the default tab distance.
  InitExportFromHost(st2, b.handle, QX_INVALID_FILE, &out, nullptr);
  EXPECT_EQ(st2.defaultTab, 0u);
  EXPECT_EQ(st2.tabs[0], kEmptyTabStop);
}

TEST(ExportHostState, DropSectionsInTableMarksTheDroppedStates) {
  HostDescDocument doc;
  for (uint16_t s = 1; s <= 3; ++s) {
    // Nine characters and the paragraph end make ten positions, so section 1 covers 1 to 10,
    // section 2 covers 11 to 20 and section 3 covers 21 to 30.
    doc.body.paragraphs.push_back(SectionParagraph(u"123456789", s));
  }
  doc.sections.resize(3);
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_TRUE(NextMainBlock(st, 0));
  EXPECT_EQ(st.liveSections, 3u);
  // The arguments are the index, from 0, of the range the table starts in and the table's last
  // position. Section 2 ends at 20, inside the table, and is dropped; section 3 runs on to 30,
  // beyond 25, and stays.
  DropSectionsInTable(st, 0, 25);
  EXPECT_EQ(st.liveSections, 2u);
  EXPECT_TRUE(st.sectionStates[1].flags & HostSectionState::kDroppedInTable);
  EXPECT_FALSE(st.sectionStates[2].flags & HostSectionState::kDroppedInTable);
}

// Before, a second table of the same block reported the ranges it dropped by their
// places in the list the first one had shortened, and marked the wrong section.
TEST(ExportHostState, SectionsDroppedByTwoTablesOfOneBlockAreTheRightOnes) {
  HostDescDocument doc;
  for (uint16_t s = 1; s <= 6; ++s) doc.body.paragraphs.push_back(SectionParagraph(u"123456789", s));
  doc.sections.resize(6);
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_TRUE(NextMainBlock(st, 0));
  DropSectionsInTable(st, 1, 30);  // section 2 runs over section 3
  DropSectionsInTable(st, 2, 50);  // section 4 (now the third range) over section 5
  // Without 3 and 5 the ranges left are those of sections 1, 2, 4 and 6. Index 2 is therefore
  // section 4, and index 3 is section 6, which starts at 51.
  ASSERT_EQ(st.current.SectionRangeCount(), 4u);
  EXPECT_EQ(st.current.SectionRange(2).section, 4u);
  EXPECT_EQ(st.current.SectionRange(3).first, 51u);
  EXPECT_EQ(st.liveSections, 4u);
  // The ranges close up when one is dropped, but the states keep their places: sections 3 and 5
  // are still states 2 and 4.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((st.sectionStates[i].flags & HostSectionState::kDroppedInTable) != 0, i == 2 || i == 4);
  }
}

// Copies exactly ten characters of className, so it must not be shorter. The length at the start
// leaves out its own four bytes: with 100 bytes of storage the item has 42 + 100 + 16 = 158 bytes
// and the field holds 154.
std::vector<uint8_t> OleItem(const char* className, uint32_t storage) {
  std::vector<uint8_t> b(42 + storage + 16, 0);
  StoreLE32(&b[0], static_cast<uint32_t>(b.size() - 4));
  StoreLE16(&b[4], 0xFFFF);
  StoreLE16(&b[8], 10);
  std::memcpy(&b[10], className, 10);
  StoreLE32(&b[38], storage);
  return b;
}

TEST(HostObjects, OleItemClassIsCheckedForEveryItem) {
  // A foreign item first must not stop a later genuine one, nor the reverse.
  EXPECT_EQ(FindQxobjItem(OleItem("OtherClass", 100)), 0u);
  // The result is the storage size found in the item; 0 stands for no usable item.
  EXPECT_EQ(FindQxobjItem(OleItem("CQxobjItem", 100)), 100u);
  EXPECT_EQ(FindQxobjItem(OleItem("OtherClass", 100)), 0u);
  auto bad = OleItem("CQxobjItem", 100);
  StoreLE32(&bad[38], 0xFFFFFF00u);
  EXPECT_EQ(FindQxobjItem(bad), 0u);
  bad = OleItem("CQxobjItem", 100);
  // A length of 5 ends the item before its class name, so the name must not be accepted although
  // its bytes are there.
  StoreLE32(&bad[0], 5);
  EXPECT_EQ(FindQxobjItem(bad), 0u);
  EXPECT_EQ(FindQxobjItem(std::vector<uint8_t>(42, 0)), 0u);
}

TEST(HostObjects, DrawingDescriptionsFromTheHeads) {
  std::vector<uint8_t> rec(36 + 60, 0);
  StoreLE32(&rec[0], 50);           // extension extent
  StoreLE16(&rec[4], 0);            // type 0: picture
  StoreLE32(&rec[10], 100);         // relative position
  StoreLE16(&rec[14], 32767);
  StoreLE16(&rec[16], 2000);
  StoreLE32(&rec[22], 60);          // data length >= extent >= 44: extension at 36 + 10
  StoreLE32(&rec[46 + 8], 4);
  StoreLE32(&rec[46 + 18], 50000);  // full width
  std::memcpy(&rec[46 + 44], "Pic1", 4);
  std::string name;
  HostDrawingDescription d = ToDrawingDescription(rec, 1000, &name);
  EXPECT_EQ(d.type, 0x8000u);
  // A relative position is added to the base passed in: 1000 + 100. With the absolute flag set
  // below, the base is left out and 100 remains.
  EXPECT_EQ(d.y, 1100);
  // The 16-bit field holds just 32767, so the larger width from the extension takes its place.
  EXPECT_EQ(d.width, 50000);
  EXPECT_EQ(d.height, 2000);
  // The 50 bytes of the extension are taken off the data length: 60 - 50 = 10.
  EXPECT_EQ(d.dataLength, 10u);
  EXPECT_EQ(name, "Pic1");
  StoreLE16(&rec[20], hostobj::kAbsolutePosition);
  EXPECT_EQ(ToDrawingDescription(rec, 1000).y, 100);
  // The name starts at 46 + 44 = 90 in a record of 96 bytes, so a length of 1000 runs far past its
  // end.
  StoreLE32(&rec[46 + 8], 1000);  // name beyond the record
  EXPECT_EQ(CodeOf([&] { ToDrawingDescription(rec, 0, &name); }), 2u);

  // Objects in the text use another, shorter layout, with 16-bit width and height at 10 and 12.
  std::vector<uint8_t> inl(20, 0);
  StoreLE32(&inl[0], hostobj::kOleObject);
  StoreLE16(&inl[10], 300);
  StoreLE16(&inl[12], 200);
  HostDrawingDescription o = ObjectToDrawingDescription(inl);
  EXPECT_EQ(o.width, 300);
  EXPECT_EQ(o.height, 200);
}

// The host side of the measure message: records what it was sent.
struct MeasureHost {
  static intptr_t Send(void* user, QxWindow, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    // The callback is static, so the object comes back through the user pointer registered with
    // it.
    auto* self = static_cast<MeasureHost*>(user);
    self->message = msg;
    self->size = HostGlobalSize(wparam);
    auto* p = static_cast<uint8_t*>(HostGlobalLock(wparam));
    // The bytes must be copied now, because the sender frees the block once this call returns.
    self->sent.assign(p, p + self->size);
    HostGlobalUnlock(wparam);
    self->handle = wparam;
    // The rectangle works both ways: right brings the width in, while top and bottom take the
    // answer out. With 10 and 250 the measured height is 240.
    auto* rect = reinterpret_cast<QxRect*>(lparam);
    self->width = rect->right;
    rect->top = 10;
    rect->bottom = self->bottom;
    return self->reply;
  }
  uint32_t message = 0;
  uint64_t size = 0;
  std::vector<uint8_t> sent;
  QxHandle handle = 0;
  int32_t width = 0;
  int32_t bottom = 250;
  intptr_t reply = 1;
};

TEST(HostMessages, MeasureSendsAOneBlockDocumentAndFreesIt) {
  MeasureHost host;
  QxHostWindowCallbacks cb{};
  cb.structSize = sizeof cb;
  cb.user = &host;
  cb.sendMessage = &MeasureHost::Send;
  ASSERT_EQ(HostRegisterWindowCallbacks(&cb), 1);
  auto block = EmptyParagraphBlock();
  std::vector<uint8_t> record(48, 0);
  StoreLE16(record.data(), 48);
  // Taken before the call and compared afterwards, so blocks that other tests may hold do not
  // matter.
  uint64_t before = HostGlobalCount();
  EXPECT_EQ(MeasureBlockInHost(7, 1800, block, record, 5000), 240);
  EXPECT_EQ(host.message, 1300u);
  EXPECT_EQ(host.size, block.size() + 24 + 48);
  EXPECT_EQ(host.width, 5000);
  EXPECT_EQ(LoadLE16(&host.sent[2]), 1u);
  // The block starts at 14 and takes 246 bytes; 4 more bytes follow it, and then comes the size of
  // the 48-byte record.
  EXPECT_EQ(LoadLE32(&host.sent[14 + 246 + 4]), 48u);
  EXPECT_EQ(HostGlobalCount(), before);  // freed after the call
  host.reply = 0x10000;                  // low 16 bits 0: not measured
  EXPECT_EQ(MeasureBlockInHost(7, 1800, block, record, 5000), 0);
  host.reply = 1;
  // Makes bottom equal to top, so the height is 0 even though the host reports success.
  host.bottom = 10;
  EXPECT_EQ(MeasureBlockInHost(7, 1800, block, record, 5000), 0);
  EXPECT_EQ(MeasureBlockInHost(7, 1800, block, record, -1), 0);
  // host is a local that cb.user points to, so the callbacks must not stay registered after the
  // test. The last call then shows that without them no message goes out: host.message keeps its
  // 0.
  HostRegisterWindowCallbacks(nullptr);
  host.message = 0;
  EXPECT_EQ(MeasureBlockInHost(7, 1800, block, record, 5000), 0);
  EXPECT_EQ(host.message, 0u);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(ExportHostState, DocumentLocationGivesTheHyperlinkBase) {
  // A file URL is turned into a path, with %20 decoded and its slashes reversed. Both paths get a
  // closing backslash, while the web address already ends in a slash and stays as it is.
  struct Case {
    const char16_t* location;
    const char16_t* base;
  } cases[] = {
      {u"file:///C:/My%20Docs/a.qx", u"C:\\My Docs\\a.qx\\"},
      {u"C:\\docs\\a.qx", u"C:\\docs\\a.qx\\"},
      {u"http://example.com/x/", u"http://example.com/x/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NarrowAscii(c.location));
    HostDescDocument doc;
    doc.body = PlainStory(u"a");
    doc.record.location = c.location;
    doc.sections.resize(1);
    HostBlock b(BuildHostDocument(doc));
    HostExportState st;
    ReadAll(st, b);
    // The location itself is kept as written; the conversion affects the base alone.
    EXPECT_EQ(st.documentLocation, c.location);
    EXPECT_TRUE(st.info.presence & DocumentInfo::kHyperlinkBase);
    EXPECT_EQ(NarrowAscii(st.info.hyperlinkBase), NarrowAscii(c.base));
  }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(HostDocument, SectionRecordEdgeCases) {
  // A page border of 40 bytes: flag cleared, the even-page header after it ignored.
  HostDescSection s;
  s.stories[static_cast<size_t>(HostStoryKind::kEvenHeader)] = PlainStory(u"even");
  s.columnSpacings = {100};  // one column: no spacing is written or read
  auto rec = BuildHostSectionRecord(s);
  std::vector<HostParsedSection> parsed;
  // Returns the position after the last record read, which for a single record starting at 0 is
  // the end of the buffer.
  EXPECT_EQ(ReadSectionTable(parsed, rec, 0, 1), rec.size());
  EXPECT_TRUE(parsed[0].columnSpacings.empty());
  EXPECT_NE(parsed[0].storyBlock[static_cast<size_t>(HostStoryKind::kEvenHeader)], 0u);
  // The column record begins at 50 and takes 28 bytes, so the page border and its size follow at
  // 78.
  StoreLE16(&rec[50 + 28], 40);
  // The reader still ends at the end of the record although it skips the parts after the refused
  // border: the record's own size decides where it stops.
  EXPECT_EQ(ReadSectionTable(parsed, rec, 0, 1), rec.size());
  EXPECT_FALSE(parsed[0].header.storyFlags & secrec::kPageBorderPresent);
  EXPECT_FALSE(parsed[0].pageBorder.has_value());
  EXPECT_EQ(parsed[0].storyBlock[static_cast<size_t>(HostStoryKind::kEvenHeader)], 0u);
  // Fewer than 28 bytes for the column record: one column, equal widths.
  HostDescSection bare;
  bare.pageBorder.reset();
  auto small = BuildHostSectionRecord(bare);
  // Of 60 bytes the first 50 are taken, which leaves 10 where the column record needs 28.
  StoreLE32(&small[0], 60);
  small.resize(60);
  EXPECT_EQ(ReadSectionTable(parsed, small, 0, 1), 60u);
  EXPECT_EQ(parsed[0].columns.count, 1u);
  EXPECT_TRUE(parsed[0].header.sectionFlags & secrec::kEqualColumns);
}

TEST(HostBlockEditor, InsertInTheMiddleShiftsEverythingAfter) {
  HostDescStory story;
  for (int i = 0; i < 2; ++i) {
    HostDescParagraph p;
    HostDescRun a, b;
    a.text = u"abc";
    b.text = u"def";
    b.font.bold = true;
    p.runs = {a, b};
    story.paragraphs.push_back(p);
  }
  story.paragraphs[1].section = 2;
  HostDescTable t;
  t.rows = 1;
  t.columns = 2;
  story.Extras(0).tables.push_back(t);
  story.Extras(0).permissions.push_back({9, 12, u"x"});
  auto block = BuildHostTextBlocks(story)[0];
  // Before the call the paragraphs cover 1 to 7 and 8 to 14. The object's character takes position
  // 2, so ranges containing it end one later and ranges behind it move as a whole: 1 to 8 and 9 to
  // 15. The permission goes from 9 to 12 to 10 to 13 in the same way.
  InsertInlineObject(block, 2, 0, false);
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_EQ(r.Text().substr(0, 8), std::u16string(u"a\u0001bcdef\n"));
  EXPECT_EQ(r.Run(0).length, 4u);
  EXPECT_EQ(r.Run(1).first, 5u);
  EXPECT_EQ(r.Paragraph(0).last, 8u);
  EXPECT_EQ(r.Paragraph(1).first, 9u);
  EXPECT_EQ(r.Paragraph(1).last, 15u);
  EXPECT_EQ(r.SectionRange(0).last, 8u);
  EXPECT_EQ(r.SectionRange(1).first, 9u);
  EXPECT_EQ(r.TableCell(HostTableList::kMain, 0, 0).last, 8u);
  EXPECT_EQ(r.TableCell(HostTableList::kMain, 0, 1).first, 9u);
  EXPECT_EQ(r.Permission(0).First(), 10u);
  EXPECT_EQ(r.Permission(0).Last(), 13u);
  // The count and the list of entries are separate: one object is counted although the block has
  // no entries part.
  EXPECT_FALSE(r.HasPart(HostBlockPart::kInlineEntries));
  EXPECT_EQ(r.Count(HostCount::kInlineObjects), 1u);
}

TEST(HostBlockReader, EntryFlagWithoutObjectsHasNoEntries) {
  auto block = BuildHostTextBlocks(PlainStory(u"x"))[0];
  HostBlockReader probe;
  probe.SetBuffer(block);
  probe.Read(0, 0);
  size_t flagsAt = probe.FormatHeaderOffset() + 20;
  // Sets the flag and leaves the object count at 0. The part is then present but takes no bytes,
  // so the end of the block must not move.
  StoreLE16(&block[flagsAt], static_cast<uint16_t>(LoadLE16(&block[flagsAt]) | blkflag::kInlineObjectEntries));
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  EXPECT_TRUE(r.HasPart(HostBlockPart::kInlineEntries));
  EXPECT_EQ(r.PartBytes(HostBlockPart::kInlineEntries), 0u);
  EXPECT_EQ(r.End(), block.size());
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(ExportHostState, MarginsWiderThanThePageBecomeZero) {
  HostDescDocument doc;
  doc.body = PlainStory(u"a");
  // The side margins add up to 1200 on a page of 1000, so both are dropped and the text takes the
  // full width. The top margin keeps its default.
  doc.record.header.pageWidth = 1000;
  doc.record.header.marginLeft = 600;
  doc.record.header.marginRight = 600;
  doc.sections.resize(1);
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  EXPECT_EQ(st.margins[0], 0);
  EXPECT_EQ(st.margins[2], 0);
  EXPECT_EQ(st.margins[1], 1440);
  EXPECT_EQ(st.sectionStates[0].textWidth, 1000);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Every state of a section copies its record; the column lists are shared, not copied,
// so a record with many columns and many ranges costs its lists once.
TEST(ExportHostState, StatesShareTheColumnLists) {
  HostDescDocument doc;
  // Each change of section starts a new range, so two section records give four states, and states
  // 0 and 2 both belong to section 1.
  for (uint16_t s : {1, 2, 1, 2}) {
    doc.body.paragraphs.push_back(SectionParagraph(u"x", s));
  }
  doc.sections.resize(2);
  doc.sections[0].columns.count = 3;
  doc.sections[0].columnWidths = {1, 2, 3};
  HostBlock b(BuildHostDocument(doc));
  HostExportState st;
  ReadAll(st, b);
  ASSERT_EQ(st.sectionStates.size(), 4u);
  EXPECT_EQ(st.sectionStates[0].record.columnWidths, (std::vector<uint32_t>{1, 2, 3}));
  // Compares where the lists begin, not what they contain: equal positions prove one shared list,
  // while a copy would have equal numbers at another place.
  EXPECT_EQ(st.sectionStates[0].record.columnWidths.begin(), st.sectionStates[2].record.columnWidths.begin());
  EXPECT_EQ(st.sectionStates[2].record.columnWidths.begin(), st.sections[0].columnWidths.begin());
}

}  // namespace
}  // namespace kw
