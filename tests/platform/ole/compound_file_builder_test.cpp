/*
 * Exercises the builder by round trip: nodes are added by hand or loaded from an opened
 * CompoundFile, Write turns them into file bytes, and a new CompoundFile reads those bytes back
 * for comparison. Trees are also judged by CheckDirectoryTrees, which parses raw sectors itself,
 * so the check does not lean on the reader. Index 0 is the root and serves as parent for top-level
 * members. The indices that AddStorage and FindChild return belong to one builder or reader and
 * are looked up again after a file is reopened.
 */
#include "platform/ole/compound_file_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ole/cfb_fixture.h"
#include "platform/ole/cfb_tree_check.h"

namespace kw::platform::test {
namespace {

// Sources come in both sector sizes, but the written file is expected to be version 3 each time,
// so the version 4 pass also covers conversion to 512-byte sectors.
TEST(CompoundFileBuilder, RewritesAFileWithEverythingItHeld) {
  for (uint16_t version : {3, 4}) {
    SCOPED_TRACE(version);
    std::vector<FixtureEntry> list;
    // At 512 bytes a sector this takes 137 sectors, more than the 128 entries of one FAT sector,
    // so its chain has to continue in a second one.
    list.push_back({u"Big", CfbEntryType::kStream, 0, Pattern(70000, 9)});
    list.push_back({u"Store", CfbEntryType::kStorage, 0, {}});
    list.back().classId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    list.back().stateBits = 0x12345678;
    // The third field is the parent: 0 for the root, otherwise the list position plus one, so 2
    // means "Store".
    list.push_back({u"small", CfbEntryType::kStream, 2, Pattern(100, 10)});
    list.push_back({u"none", CfbEntryType::kStream, 2, {}});
    // Streams shorter than 4096 bytes live in the mini stream. This one has exactly 4096 and must
    // use ordinary sectors, while "small" above uses mini sectors.
    list.push_back({u"edge", CfbEntryType::kStream, 2, Pattern(4096, 11)});
    FixtureFile fixture = BuildFixture(list, {.version = version});
    // Times and a root class id as another writer might leave them.
    fixture.Set64(fixture.EntryOffset(2) + 100, 0x01D0000000000001);
    fixture.Set64(fixture.EntryOffset(2) + 108, 0x01D0000000000002);
    // In a directory entry the class id starts at offset 80, and the two times set above sit at
    // 100 and 108. Entry 0 is the root, entry 2 is "Store".
    fixture.bytes[fixture.EntryOffset(0) + 80] = 0x77;
    CompoundFile source;
    ASSERT_EQ(source.Open(fixture.bytes), DataStatus::kOk);
    CompoundFileBuilder builder;
    ASSERT_EQ(builder.Load(source), DataStatus::kOk);
    std::vector<uint8_t> written;
    ASSERT_EQ(builder.Write(written), DataStatus::kOk);
    EXPECT_EQ(written.size() % 512, 0u);

    CompoundFile again;
    ASSERT_EQ(again.Open(written), DataStatus::kOk);
    EXPECT_EQ(again.MajorVersion(), 3);
    ASSERT_EQ(again.Entries().size(), source.Entries().size());
    EXPECT_EQ(again.Root().classId, source.Root().classId);
    EXPECT_EQ(again.Root().name, u"Root Entry");
    for (uint32_t i = 0; i < source.Entries().size(); ++i) {
      const CfbEntry& a = source.Entries()[i];
      const CfbEntry& b = again.Entries()[i];  // same walk, same order
      SCOPED_TRACE(std::string(a.name.begin(), a.name.end()));
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.type, b.type);
      EXPECT_EQ(a.classId, b.classId);
      EXPECT_EQ(a.stateBits, b.stateBits);
      EXPECT_EQ(a.creationTime, b.creationTime);
      EXPECT_EQ(a.modifiedTime, b.modifiedTime);
      if (a.type == CfbEntryType::kStream) {
        std::vector<uint8_t> x, y;
        ASSERT_EQ(source.ReadStream(i, x), DataStatus::kOk);
        ASSERT_EQ(again.ReadStream(i, y), DataStatus::kOk);
        EXPECT_EQ(x, y);
      }
    }
    // The loop compares one reading with the other, so a time lost by both would go unnoticed; the
    // literal value rules that out.
    EXPECT_EQ(again.Entries()[again.FindChild(0, u"Store")].creationTime, 0x01D0000000000001u);
    // Written again from its own output, the file comes out the same.
    CompoundFileBuilder second;
    ASSERT_EQ(second.Load(again), DataStatus::kOk);
    std::vector<uint8_t> rewritten;
    ASSERT_EQ(second.Write(rewritten), DataStatus::kOk);
    EXPECT_EQ(rewritten, written);
  }
}

TEST(CompoundFileBuilder, MembersFormABalancedRedBlackTree) {
  // The counts sit around powers of two, where the tree gains a level: 7 members fill three levels
  // and the eighth opens a fourth.
  for (int count : {1, 2, 3, 4, 6, 7, 8, 15, 16, 17, 100, 2000}) {
    SCOPED_TRACE(count);
    CompoundFileBuilder builder;
    for (int i = 0; i < count; ++i) {
      std::u16string name = u"Stream ";
      // 7919 shares no factor with 100000, so the numbers are distinct for these counts, and they
      // arrive out of order: i = 12 gives 95028, i = 13 gives 2947. The builder therefore has to
      // sort.
      for (char c : std::to_string((i * 7919) % 100000)) name += static_cast<char16_t>(c);
      // Multiples of five get 5000 bytes in ordinary sectors; the others get 1 to 299 bytes in the
      // mini stream.
      ASSERT_EQ(builder.PutStream(0, name, Pattern(i % 5 == 0 ? 5000 : i % 300, i)), DataStatus::kOk);
    }
    std::vector<uint8_t> file;
    ASSERT_EQ(builder.Write(file), DataStatus::kOk);
    const TreeReport tree = CheckDirectoryTrees(file);
    EXPECT_TRUE(tree.problems.empty()) << tree.problems;
    // This is the least depth a binary tree of that size can have: 7 gives 3, 8 gives 4, 2000
    // gives 11. Red-black rules alone would allow deeper trees, so the test is stricter than
    // CheckDirectoryTrees.
    EXPECT_EQ(tree.deepest, static_cast<int>(std::floor(std::log2(count))) + 1);
    CompoundFile reader;
    ASSERT_EQ(reader.Open(file), DataStatus::kOk);
    ASSERT_EQ(reader.Root().children.size(), static_cast<size_t>(count));
    for (size_t k = 1; k < reader.Root().children.size(); ++k) {  // the in-order walk is sorted
      EXPECT_LT(CompareCfbNames(reader.Entries()[reader.Root().children[k - 1]].name,
                                reader.Entries()[reader.Root().children[k]].name), 0);
    }
    for (int i = 0; i < count; i += 97) {
      std::u16string name = u"Stream ";
      for (char c : std::to_string((i * 7919) % 100000)) name += static_cast<char16_t>(c);
      std::vector<uint8_t> bytes;
      ASSERT_EQ(reader.ReadStream(reader.FindChild(0, name), bytes), DataStatus::kOk);
      EXPECT_EQ(bytes, Pattern(i % 5 == 0 ? 5000 : i % 300, i));
    }
  }
}

// 9 << 20 bytes fill 18432 sectors, which need at least 144 FAT sectors. The header lists 109 of
// them, and the rest fit into the 127 slots of a single DIFAT sector.
TEST(CompoundFileBuilder, ALargeFileGetsItsFatThroughTheDifat) {
  CompoundFileBuilder builder;
  ASSERT_EQ(builder.PutStream(0, u"Huge", Pattern(9 << 20, 5)), DataStatus::kOk);
  ASSERT_EQ(builder.PutStream(0, u"Small", Pattern(10, 6)), DataStatus::kOk);
  std::vector<uint8_t> file;
  ASSERT_EQ(builder.Write(file), DataStatus::kOk);
  EXPECT_GT(GetLE32(file.data() + 44), 109u);  // FAT sectors
  EXPECT_EQ(GetLE32(file.data() + 72), 1u);    // one DIFAT sector
  CompoundFile reader;
  ASSERT_EQ(reader.Open(file), DataStatus::kOk);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(reader.ReadStream(reader.FindChild(0, u"Huge"), bytes), DataStatus::kOk);
  EXPECT_EQ(bytes, Pattern(9 << 20, 5));
}

TEST(CompoundFileBuilder, EditsKeepNamesUniqueAndUsable) {
  CompoundFileBuilder builder;
  const uint32_t store = builder.AddStorage(0, u"Store");
  ASSERT_NE(store, kNoEntry);
  EXPECT_EQ(builder.AddStorage(0, u"STORE"), store);  // found again, not added
  ASSERT_EQ(builder.PutStream(store, u"a", std::vector<uint8_t>{1}), DataStatus::kOk);
  ASSERT_EQ(builder.PutStream(store, u"b", std::vector<uint8_t>{2}), DataStatus::kOk);
  const uint32_t a = builder.FindChild(store, u"A");
  ASSERT_NE(a, kNoEntry);
  builder.SetClassId(a, {9});
  // Replacing keeps the node and what it carries besides the bytes.
  ASSERT_EQ(builder.PutStream(store, u"A", std::vector<uint8_t>{3, 4}), DataStatus::kOk);
  EXPECT_EQ(builder.FindChild(store, u"a"), a);
  EXPECT_EQ(builder.Nodes()[a].bytes, (std::vector<uint8_t>{3, 4}));
  EXPECT_EQ(builder.Nodes()[a].classId[0], 9);

  // The rows run in order on the same node. "B" collides with its sibling "b" because names
  // compare without case, and 31 units is the longest name, since the 64-byte field also holds a
  // terminator.
  const struct {
    std::u16string_view name;
    DataStatus expected;
  } renames[] = {
      {u"B", DataStatus::kMalformed},
      {u"", DataStatus::kMalformed},
      {u"a/b", DataStatus::kMalformed},
      {u"0123456789012345678901234567890123", DataStatus::kMalformed},
      {u"0123456789012345678901234567890", DataStatus::kOk},  // 31 units
      {u"a", DataStatus::kOk},
  };
  // The last row has to restore "a": the row before it succeeds in giving the node another name,
  // and the checks below look it up as "a".
  for (const auto& r : renames) EXPECT_EQ(builder.Rename(a, r.name), r.expected);
  EXPECT_EQ(builder.Rename(0, u"x"), DataStatus::kNotFound);
  EXPECT_EQ(builder.PutStream(0, u"Store", std::vector<uint8_t>{1}), DataStatus::kMalformed);  // a storage
  EXPECT_EQ(builder.AddStorage(store, u"a"), kNoEntry);  // a stream
  EXPECT_EQ(builder.PutStream(a, u"x", std::vector<uint8_t>{1}), DataStatus::kMalformed);  // into a stream

  std::vector<uint8_t> file;
  ASSERT_EQ(builder.Write(file), DataStatus::kOk);
  CompoundFile reader;
  ASSERT_EQ(reader.Open(file), DataStatus::kOk);
  const uint32_t s = reader.FindChild(0, u"Store");
  ASSERT_NE(s, kNoEntry);
  EXPECT_EQ(reader.Entries()[s].type, CfbEntryType::kStorage);
  std::vector<uint8_t> bytes;
  // The refused renames and insertions must have left no trace, so the stream still holds the
  // bytes of its last successful replacement.
  ASSERT_EQ(reader.ReadStream(reader.FindChild(s, u"a"), bytes), DataStatus::kOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 4}));
  EXPECT_TRUE(CheckDirectoryTrees(file).problems.empty());
}

TEST(CompoundFileBuilder, AnEmptyTreeIsAValidFile) {
  CompoundFileBuilder builder;
  std::vector<uint8_t> file;
  ASSERT_EQ(builder.Write(file), DataStatus::kOk);
  // Without streams neither a mini stream nor a mini FAT is needed.
  EXPECT_EQ(file.size(), 3u * 512);  // header, FAT, directory
  CompoundFile reader;
  ASSERT_EQ(reader.Open(file), DataStatus::kOk);
  EXPECT_TRUE(reader.Root().children.empty());
}

}  // namespace
}  // namespace kw::platform::test
