/*
 * Tests the compound file reader on a file from another program, on fixtures laid out by
 * BuildFixture, and on fixtures with chosen fields overwritten. A FixtureFile records where its
 * sectors, chains and entries ended up, which lets a test patch one exact spot before calling
 * Open. Fixture entry numbers follow the input list, with the root as 0, whereas the reader's
 * indices are obtained through FindChild. Open must succeed before entries are looked up or
 * streams read.
 */
#include "platform/ole/compound_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ole/cfb_fixture.h"
#include "platform/ole/prog_id.h"

namespace kw::platform::test {
namespace {

// Makes labels for failure traces: a control character becomes '#', so "\001CompObj" prints as
// "#CompObj". Other units are simply narrowed, which suits the ASCII names used here.
std::string Utf8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x20 ? '#' : static_cast<char>(c);
  return out;
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
// failed read is recorded and the test goes on with whatever the buffer holds.
std::vector<uint8_t> Stream(const CompoundFile& f, uint32_t entry) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(f.ReadStream(entry, bytes), DataStatus::kOk);
  return bytes;
}

TEST(CompoundFile, ReadsAnObjectAnotherProgramWrote) {
  const auto bytes = ReadFileBytes(DOCX_TEST_DATA "/platform/ole/package-object.bin");
  ASSERT_EQ(bytes.size(), 2560u);
  CompoundFile f;
  ASSERT_EQ(f.Open(bytes), DataStatus::kOk);
  EXPECT_EQ(f.MajorVersion(), 3);
  EXPECT_EQ(FormatClassId(f.Root().classId), "{0003000C-0000-0000-C000-000000000046}");
  ASSERT_EQ(f.Root().children.size(), 3u);
  const struct {
    std::u16string_view name;
    uint64_t size;
  } expected[] = {{u"\001CompObj", 76}, {u"\003ObjInfo", 6}, {u"\001Ole10Native", 133}};
  // Children follow directory order, shorter names first: the two names of 8 units precede the one
  // of 12, and \001 sorts before \003 between equals in length.
  for (size_t i = 0; i < 3; ++i) {
    const CfbEntry& e = f.Entries()[f.Root().children[i]];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.type, CfbEntryType::kStream);
    EXPECT_EQ(e.size, expected[i].size);
    EXPECT_EQ(Stream(f, f.Root().children[i]).size(), expected[i].size);
  }
  const auto native = Stream(f, f.FindChild(0, u"\001OLE10NATIVE"));  // names compare case-blind
  ASSERT_EQ(native.size(), 133u);
  // The eight characters occupy bytes 6 to 13 of the stream.
  EXPECT_EQ(std::string(native.begin() + 6, native.begin() + 14), "note.txt");
  // A name that is merely the beginning of an existing one must not match.
  EXPECT_EQ(f.FindChild(0, u"\001CompOb"), kNoEntry);
}

// Storages inside storages, small and large streams, in both sector sizes.
std::vector<FixtureEntry> NestedTree() {
  // The third field names the parent: 0 is the root, any other value is the parent's list position
  // plus one, so 2 is "Sub" and 5 is "Deeper". Other tests patch entries by these numbers, so a
  // new entry belongs at the end of the list.
  std::vector<FixtureEntry> list;
  list.push_back({u"Contents", CfbEntryType::kStream, 0, Pattern(5000, 1)});
  list.push_back({u"Sub", CfbEntryType::kStorage, 0, {}});
  list.back().classId[0] = 0x42;
  list.back().stateBits = 7;
  list.push_back({u"Tiny", CfbEntryType::kStream, 2, Pattern(10, 2)});
  list.push_back({u"Empty", CfbEntryType::kStream, 2, {}});
  list.push_back({u"Deeper", CfbEntryType::kStorage, 2, {}});
  // One byte below the 4096 cut-off, so it stays in the mini stream and fills 64 mini sectors of
  // 64 bytes. "Contents" with 5000 bytes takes ten 512-byte sectors instead.
  list.push_back({u"Middle", CfbEntryType::kStream, 5, Pattern(4095, 3)});
  list.push_back({u"\001CompObj", CfbEntryType::kStream, 0, Pattern(76, 4)});
  return list;
}

TEST(CompoundFile, ReadsBothVersionsWithNestedStoragesAndBothStreamKinds) {
  for (uint16_t version : {3, 4}) {
    SCOPED_TRACE(version);
    const auto list = NestedTree();
    const FixtureFile fixture = BuildFixture(list, {.version = version});
    CompoundFile f;
    ASSERT_EQ(f.Open(fixture.bytes), DataStatus::kOk);
    EXPECT_EQ(f.MajorVersion(), version);
    EXPECT_EQ(f.SectorSize(), version == 4 ? 4096u : 512u);
    // The extra entry is the root, which the list leaves out.
    ASSERT_EQ(f.Entries().size(), list.size() + 1);
    // Every fixture entry is found under its parent's path with its bytes.
    std::function<uint32_t(uint32_t)> find = [&](uint32_t i) -> uint32_t {
      // Resolves the parents first, up to the root. "Middle" has parent 5, so "Deeper" is looked
      // up, which needs "Sub", which lies in the root.
      const uint32_t parent = list[i].parent == 0 ? 0 : find(list[i].parent - 1);
      return f.FindChild(parent, list[i].name);
    };
    for (uint32_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(Utf8(list[i].name));
      const uint32_t at = find(i);
      ASSERT_NE(at, kNoEntry);
      const CfbEntry& e = f.Entries()[at];
      EXPECT_EQ(e.type, list[i].type);
      EXPECT_EQ(e.classId, list[i].classId);
      EXPECT_EQ(e.stateBits, list[i].stateBits);
      if (e.type == CfbEntryType::kStream) {
        EXPECT_EQ(Stream(f, at), list[i].data);
      }
    }
    // Members come in directory order: shorter names first.
    const auto& sub = f.Entries()[f.FindChild(0, u"Sub")];
    // By length the order is "Tiny" (4), "Empty" (5), "Deeper" (6), which differs from plain
    // alphabetical order.
    ASSERT_EQ(sub.children.size(), 3u);
    EXPECT_EQ(f.Entries()[sub.children[0]].name, u"Tiny");
    EXPECT_EQ(f.Entries()[sub.children[2]].name, u"Deeper");
  }
}

TEST(CompoundFile, ReadsTheFatThroughTheDifat) {
  const auto list = NestedTree();
  // The header holds 109 FAT sector numbers. The other 191 need two DIFAT sectors at 127 each, the
  // 128th slot being the link to the next one.
  const FixtureFile fixture = BuildFixture(list, {.version = 3, .minFatSectors = 300});
  ASSERT_EQ(fixture.difatSectors, 2u);
  CompoundFile f;
  ASSERT_EQ(f.Open(fixture.bytes), DataStatus::kOk);
  EXPECT_EQ(Stream(f, f.FindChild(0, u"Contents")), list[0].data);
}

TEST(CompoundFile, IgnoresTheHighHalfOfAVersion3StreamSize) {
  const auto list = NestedTree();
  FixtureFile fixture = BuildFixture(list);
  // Offset 124 is the upper half of the 64-bit size at offset 120. Version 3 readers must
  // disregard it, as some writers leave garbage there.
  fixture.Set32(fixture.EntryOffset(1) + 124, 0xDEADBEEF);  // "Contents"
  CompoundFile f;
  ASSERT_EQ(f.Open(fixture.bytes), DataStatus::kOk);
  EXPECT_EQ(Stream(f, f.FindChild(0, u"Contents")), list[0].data);
  // In version 4 the size is 64 bits wide, and then lies beyond the file.
  FixtureFile v4 = BuildFixture(list, {.version = 4});
  // The size becomes 4294967296 + 5000 bytes, far more than the fixture holds.
  v4.Set32(v4.EntryOffset(1) + 124, 1);
  EXPECT_EQ(f.Open(v4.bytes), DataStatus::kMalformed);
}

TEST(CompoundFile, WalksALongSiblingChainWithoutRecursion) {
  // 30,000 streams chained through their right siblings: a tree 30,000 deep.
  std::vector<FixtureEntry> list;
  for (int i = 0; i < 30000; ++i) {
    // Shorter names sort first and equal lengths compare digit by digit, so "s0", "s1" up to
    // "s29999" are already in directory order and a chain of right siblings is a valid order.
    std::u16string name = u"s";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    list.push_back({name, CfbEntryType::kStream, 0, {static_cast<uint8_t>(i)}});
  }
  const FixtureFile fixture = BuildFixture(list);
  CompoundFile f;
  ASSERT_EQ(f.Open(fixture.bytes), DataStatus::kOk);
  ASSERT_EQ(f.Root().children.size(), 30000u);
  // The last stream holds 29999 % 256 = 47, so reaching it shows the walk got to the end of the
  // chain.
  EXPECT_EQ(Stream(f, f.FindChild(0, u"s29999")), std::vector<uint8_t>{static_cast<uint8_t>(29999 % 256)});
}

TEST(CompoundFile, TheEntryLimitIsASetting) {
  // The root and seven entries use 8 slots, and the 4 extra ones stay unused. Since a limit of 8
  // is refused and 12 is accepted, the limit counts slots, used or not, and is inclusive.
  const FixtureFile fixture = BuildFixture(NestedTree(), {.extraDirSlots = 4});  // 12 slots
  CompoundFile f;
  EXPECT_EQ(f.Open(fixture.bytes, {.maxEntries = 8}), DataStatus::kTooLarge);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Open(fixture.bytes, {.maxEntries = 12}), DataStatus::kOk);
}

// One base file broken in one place per case; every case is refused cleanly.
TEST(CompoundFile, RefusesCorruptFiles) {
  std::vector<FixtureEntry> list = NestedTree();
  const FixtureFile base = BuildFixture(list);
  const FixtureFile v4base = BuildFixture(list, {.version = 4});
  // Entry numbers in the fixture: 1 Contents, 2 Sub, 3 Tiny, 4 Empty, 5 Deeper, 6 Middle, 7 CompObj.
  const uint32_t contents = 1, sub = 2, tiny = 3, deeper = 5, middle = 6, compObj = 7;
  // Each row patches its own copy of a base file. Rows that leave out the last two fields expect
  // kMalformed on the version 3 base.
  const struct Case {
    const char* what;
    std::function<void(FixtureFile&)> breakIt;
    DataStatus expected = DataStatus::kMalformed;
    bool version4 = false;
  } cases[] = {
      {"truncated header", [](FixtureFile& f) { f.bytes.resize(300); }},
      {"no signature", [](FixtureFile& f) { f.bytes[7] = 0; }},
      {"wrong byte order", [](FixtureFile& f) { f.Set16(28, 0xFEFF); }},
      {"sector shift 20", [](FixtureFile& f) { f.Set16(30, 20); }},
      {"version 3 with 4096-byte sectors", [](FixtureFile& f) { f.Set16(30, 12); }},
      {"version 5", [](FixtureFile& f) { f.Set16(26, 5); }},
      {"mini sector shift 7", [](FixtureFile& f) { f.Set16(32, 7); }},
      {"mini stream cut-off 8192", [](FixtureFile& f) { f.Set32(56, 8192); }},
      {"more FAT sectors than the file has", [](FixtureFile& f) { f.Set32(44, 1000); }},
      {"more FAT sectors than the DIFAT holds", [](FixtureFile& f) { f.Set32(44, 110); }},
      {"a FAT sector beyond the file", [](FixtureFile& f) { f.Set32(76, 5000); }},
      {"a FAT chain that loops",
       [&](FixtureFile& f) {
         // "Contents" should run from s to s + 9. With s + 1 pointing back, the chain goes s, s +
         // 1, s and so on without reaching its end marker.
         const uint32_t s = f.firstSector[contents];
         f.Set32(f.FatOffset(s + 1), s);  // 10 sectors long, loops back after two
       }},
      {"a chain cut short",
       [&](FixtureFile& f) { f.Set32(f.FatOffset(f.firstSector[contents] + 3), kEnd); }},
      {"a chain into a free sector",
       [&](FixtureFile& f) { f.Set32(f.FatOffset(f.firstSector[contents] + 3), kFree); }},
      {"two chains sharing a sector",
       [&](FixtureFile& f) { f.Set32(f.FatOffset(f.firstSector[contents] + 8), f.dirStart); }},
      {"a stream starting in the directory", [&](FixtureFile& f) { f.Set32(f.EntryOffset(contents) + 116, f.dirStart); }},
      {"two small streams sharing a mini sector",
       [&](FixtureFile& f) { f.Set32(f.EntryOffset(compObj) + 116, f.firstSector[tiny]); }},
      {"a mini chain that loops",
       [&](FixtureFile& f) {
         // The same loop inside the mini FAT, which has its own chains; "Middle" is long enough,
         // at 64 mini sectors, to have a second one.
         const uint32_t s = f.firstSector[middle];
         f.Set32(f.MiniFatOffset(s + 1), s);
       }},
      {"a directory chain that loops", [](FixtureFile& f) { f.Set32(f.FatOffset(f.dirStart + 1), f.dirStart); }},
      {"a directory beyond the file", [](FixtureFile& f) { f.Set32(48, 100000); }},
      {"a mini FAT chain shorter than its count", [](FixtureFile& f) { f.Set32(64, f.miniFatSectors + 1); }},
      {"a sibling loop", [&](FixtureFile& f) { f.Set32(f.EntryOffset(contents) + 68, sub); }},
      {"a sibling pointing at itself", [&](FixtureFile& f) { f.Set32(f.EntryOffset(tiny) + 72, tiny); }},
      {"a child loop", [&](FixtureFile& f) { f.Set32(f.EntryOffset(deeper) + 76, sub); }},
      {"the root as a member", [&](FixtureFile& f) { f.Set32(f.EntryOffset(deeper) + 76, 0); }},
      {"a sibling beyond the directory", [&](FixtureFile& f) { f.Set32(f.EntryOffset(tiny) + 68, 4000); }},
      {"an unused entry reached", [&](FixtureFile& f) { f.bytes[f.EntryOffset(tiny) + 66] = 0; }},
      {"a second root", [&](FixtureFile& f) { f.bytes[f.EntryOffset(tiny) + 66] = 5; }},
      {"a first entry that is no root", [](FixtureFile& f) { f.bytes[f.EntryOffset(0) + 66] = 1; }},
      {"a name length of 70", [&](FixtureFile& f) { f.Set16(f.EntryOffset(tiny) + 64, 70); }},
      {"an odd name length", [&](FixtureFile& f) { f.Set16(f.EntryOffset(tiny) + 64, 7); }},
      {"a name length of 0", [&](FixtureFile& f) { f.Set16(f.EntryOffset(tiny) + 64, 0); }},
      {"a name without terminator", [&](FixtureFile& f) { f.Set16(f.EntryOffset(tiny) + 64, 6); }},
      {"a stream larger than the file", [&](FixtureFile& f) { f.Set32(f.EntryOffset(contents) + 120, 0x7FFFFFFF); }},
      {"a stream whose last bytes lie past the end",
       [&](FixtureFile& f) { f.bytes.resize(f.SectorOffset(f.firstSector[contents] + 9) + 100); }},
      {"the file's partial last sector inside a chain",
       [&](FixtureFile& f) {
         // The stream needs 9 * 512 + 392 bytes. Moving the cut sector to second place keeps ten
         // sectors in the chain, but a full 512 bytes are now needed where 100 remain.
         const uint32_t s = f.firstSector[contents];
         f.bytes.resize(f.SectorOffset(s + 9) + 100);
         f.Set32(f.FatOffset(s), s + 9);  // s, s+9, s+1 .. s+8
         f.Set32(f.FatOffset(s + 9), s + 1);
         f.Set32(f.FatOffset(s + 8), kEnd);
       }},
      {"the mini stream's partial last sector inside a chain",
       [&](FixtureFile& f) {
         // The root ends 10 bytes into an unused mini sector after the others; "Middle"
         // is led through it.
         const uint32_t used = static_cast<uint32_t>(f.U32(f.EntryOffset(0) + 120) / 64);
         // The new chain is m, used, m + 1 up to m + 62, still 64 mini sectors for 4095 bytes. The
         // second one has 10 of its 64 bytes inside the mini stream, so data would be missing in
         // the middle.
         const uint32_t m = f.firstSector[middle];
         f.Set32(f.EntryOffset(0) + 120, 64 * used + 10);
         f.Set32(f.MiniFatOffset(m), used);
         f.Set32(f.MiniFatOffset(used), m + 1);
         f.Set32(f.MiniFatOffset(m + 62), kEnd);
       }},
      {"a small stream outside the mini stream",
       [&](FixtureFile& f) { f.Set32(f.EntryOffset(0) + 120, 64 * f.firstSector[compObj]); }},
      {"a mini stream larger than the root's chain",
       [&](FixtureFile& f) { f.Set32(f.EntryOffset(0) + 120, 512 * (f.miniStreamSectors + 1)); }},
      {"a version 4 directory count beyond the file", [](FixtureFile& f) { f.Set32(40, 100000); },
       DataStatus::kMalformed, true},
      {"a version 4 file cut inside its header sector", [](FixtureFile& f) { f.bytes.resize(2048); },
       DataStatus::kMalformed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case keeps one patch from reaching the next case.
    FixtureFile f = c.version4 ? v4base : base;
    c.breakIt(f);
    CompoundFile reader;
    EXPECT_EQ(reader.Open(f.bytes), c.expected);
    // A refused file must also leave the reader closed, so callers cannot go on with half-read
    // entries.
    EXPECT_FALSE(reader.IsOpen());
  }
  // Were this base faulty, its cases could all pass for the wrong reason.
  CompoundFile reader;
  EXPECT_EQ(reader.Open(base.bytes), DataStatus::kOk);  // the base itself is sound
}

TEST(CompoundFile, RefusesADifatThatLoops) {
  // 400 - 109 leaves 291 FAT sectors, spread over DIFAT sectors as 127, 127 and 37.
  FixtureFile f = BuildFixture(NestedTree(), {.minFatSectors = 400});  // three DIFAT sectors
  ASSERT_EQ(f.difatSectors, 3u);
  // The last four bytes of a 512-byte DIFAT sector, from offset 508, hold the number of the next
  // one.
  const size_t next = f.SectorOffset(f.difatStart + 1) + 508;
  f.Set32(next, f.difatStart);  // the second points back at the first
  CompoundFile reader;
  EXPECT_EQ(reader.Open(f.bytes), DataStatus::kMalformed);
  f.Set32(next, f.difatStart + 1);  // or at itself
  EXPECT_EQ(reader.Open(f.bytes), DataStatus::kMalformed);
}

TEST(CompoundFile, RefusesAMillionDirectoryEntriesAsTooLarge) {
  // The file itself is well formed, hence kTooLarge and not kMalformed; the same bytes open once
  // the limit is raised above the slot count.
  const FixtureFile f = BuildFixture({{u"a", CfbEntryType::kStream, 0, {1, 2, 3}}}, {.extraDirSlots = 1000000});
  CompoundFile reader;
  EXPECT_EQ(reader.Open(f.bytes), DataStatus::kTooLarge);
  EXPECT_EQ(reader.Open(f.bytes, {.maxEntries = 1100000}), DataStatus::kOk);
}

TEST(CompoundFile, ReadStreamRefusesWhatIsNoStream) {
  const FixtureFile fixture = BuildFixture(NestedTree());
  CompoundFile f;
  ASSERT_EQ(f.Open(fixture.bytes), DataStatus::kOk);
  // Starts with a byte in it so that the final check shows a refused read empties the buffer.
  std::vector<uint8_t> bytes{1};
  // The root, a storage and an index past the last entry all give the same status.
  EXPECT_EQ(f.ReadStream(0, bytes), DataStatus::kNotFound);
  EXPECT_EQ(f.ReadStream(f.FindChild(0, u"Sub"), bytes), DataStatus::kNotFound);
  EXPECT_EQ(f.ReadStream(1000, bytes), DataStatus::kNotFound);
  EXPECT_TRUE(bytes.empty());
}

TEST(CompoundFile, NamesOrderByLengthThenUpperCase) {
  EXPECT_LT(CompareCfbNames(u"zz", u"aaa"), 0);
  EXPECT_EQ(CompareCfbNames(u"abc", u"ABC"), 0);
  // Shows that case is folded before comparing: by raw value 'a' (0x61) is greater than 'A'
  // (0x41), and the result would be the opposite.
  EXPECT_LT(CompareCfbNames(u"abc", u"ABD"), 0);
  // Folding has to cover letters beyond ASCII as well.
  EXPECT_EQ(CompareCfbNames(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
  EXPECT_GT(CompareCfbNames(u"b", u"A"), 0);
}

}  // namespace
}  // namespace kw::platform::test
