// Writing entries and archives: header fields, order, names that could escape on unzip,
// and a round trip through our reader and through other ZIP tools.
#include "package/zip_part.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "frame/byte_cursor.h"
#include "package/zip_package.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A failed EXPECT is recorded but the part is returned anyway: ASSERT macros cannot be used in a
// function that returns a value.
Part Entry(std::string_view name, const std::vector<uint8_t>& data) {
  Part p;
  EXPECT_TRUE(p.SetNameUtf8(name));
  static const uint8_t kNone = 0;  // a null pointer is refused even for no bytes
  EXPECT_EQ(p.SetData(data.empty() ? &kNone : data.data(), static_cast<uint32_t>(data.size())), ZipStatus::kOk);
  return p;
}

TEST(ZipPartSetData, CompressesAndFillsBothHeaders) {
  auto text = Bytes(std::string(1000, 'a') + "tail");
  Part p = Entry("word/document.xml", text);
  EXPECT_EQ(p.Method(), 8);
  EXPECT_EQ(p.UncompressedSize(), text.size());
  EXPECT_LT(p.CompressedSize(), text.size());
  auto central = p.CentralImage();
  auto local = p.LocalImage();
  // The numbers added to data() are fixed field offsets of the ZIP headers. In the local header
  // they reach the version needed (4), the flags (6), the CRC (14), the compressed size (18) and
  // the name length (26), which is 17 for "word/document.xml". The central header also has a
  // version made by, so the offsets differ there.
  EXPECT_EQ(kw::LoadLE32(local.data()), 0x04034B50u);
  EXPECT_EQ(kw::LoadLE16(local.data() + 4), 20);
  EXPECT_EQ(kw::LoadLE16(local.data() + 6), 0);  // no UTF-8 flag, no descriptor
  EXPECT_EQ(kw::LoadLE32(local.data() + 14), p.Crc32());
  EXPECT_EQ(kw::LoadLE32(local.data() + 18), p.CompressedSize());
  EXPECT_EQ(kw::LoadLE16(local.data() + 26), 17);
  EXPECT_EQ(kw::LoadLE16(central.data() + 4), 20);
  EXPECT_EQ(kw::LoadLE16(central.data() + 6), 20);
  // A high byte of 0 in the version made by marks the external attributes at 38 as DOS ones, where
  // 0x20 is the archive bit.
  EXPECT_EQ(kw::LoadLE32(central.data() + 38), 0x20u);
  std::vector<uint8_t> back;
  EXPECT_EQ(p.GetData(back), ZipStatus::kOk);
  EXPECT_EQ(back, text);
}

TEST(ZipPartSetData, EmptyDataLeavesAStoredEmptyEntry) {
  Part p;
  uint8_t none = 0;
  // No name is set first, so SetData does not depend on SetNameUtf8. Length 0 gives method 0,
  // because even an empty deflate stream would take two bytes.
  EXPECT_EQ(p.SetData(&none, 0), ZipStatus::kOk);
  EXPECT_EQ(p.Method(), 0);
  EXPECT_EQ(p.CompressedSize(), 0u);
  EXPECT_EQ(p.UncompressedSize(), 0u);
  EXPECT_EQ(p.Crc32(), 0u);
  EXPECT_EQ(kw::LoadLE32(p.CentralImage().data() + 38), 0u);
  EXPECT_EQ(p.SetData(nullptr, 5), ZipStatus::kNoLocalHeader);
}

TEST(ZipPartSetName, RefusesNamesThatCouldEscapeOnUnzip) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"word/document.xml", true},
      {"[Content_Types].xml", true},
      {"_rels/.rels", true},
      {"word/media/image1.png", true},
      {"", false},
      {"/word/document.xml", false},
      {"../evil.xml", false},
      {"word/../../evil.xml", false},
      {"word/./x.xml", false},
      {"word/..", false},
      {"word//x.xml", false},
      {"word/", false},
      {"word\\..\\evil.xml", false},
      {"C:/evil.xml", false},
      {"c:evil.xml", false},
      {"word/media/image1.", false},
      {"word/x\x01.xml", false},
      {"word/x\x7f.xml", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Part p;
    EXPECT_EQ(p.SetNameUtf8(c.name), c.ok);
    EXPECT_EQ(p.GetName(), c.ok ? c.name : "");
  }
  Part p;
  // The length is given because a plain literal would end at the NUL and test just "a".
  EXPECT_FALSE(p.SetNameUtf8(std::string_view("a\0b", 3)));
  // The headers keep the name length in 16 bits: 0x10000 would be written as 0, while 0xFFFF is
  // the largest that fits.
  EXPECT_FALSE(p.SetNameUtf8(std::string(0x10000, 'a')));
  EXPECT_TRUE(p.SetNameUtf8(std::string(0xFFFF, 'a')));
}

TEST(ZipPackageWrite, WritesEntriesInByteOrderOfTheirNames) {
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(Entry("word/document.xml", Bytes("<doc/>"))));
  ASSERT_TRUE(zip.AddPart(Entry("[Content_Types].xml", Bytes("<Types/>"))));
  ASSERT_TRUE(zip.AddPart(Entry("_rels/.rels", Bytes("<Relationships/>"))));
  ASSERT_TRUE(zip.AddPart(Entry("Zebra.xml", Bytes("z"))));
  // A second part of the same name and a part without a name are both refused, so the archive must
  // count four entries, not six.
  EXPECT_FALSE(zip.AddPart(Entry("_rels/.rels", Bytes("again"))));
  EXPECT_FALSE(zip.AddPart(Part()));

  std::vector<uint8_t> out;
  ASSERT_TRUE(zip.WriteArchive(out));
  ASSERT_EQ(out.size(), zip.GetArchiveSize());

  // Without a comment the end record is the last 22 bytes, so its fields can be reached from the
  // end: entry count at -12, directory size at -10, directory offset at -6, comment length at -2.
  // A comment would shift them all.
  const uint32_t dirOffset = kw::LoadLE32(out.data() + out.size() - 6);
  EXPECT_EQ(kw::LoadLE16(out.data() + out.size() - 12), 4);
  EXPECT_EQ(kw::LoadLE16(out.data() + out.size() - 2), 0);  // no comment
  std::vector<std::string> order;
  uint32_t at = dirOffset;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(kw::LoadLE32(out.data() + at), 0x02014B50u);
    const uint16_t nameLength = kw::LoadLE16(out.data() + at + 28);
    const uint32_t local = kw::LoadLE32(out.data() + at + 42);
    std::string name(reinterpret_cast<const char*>(out.data() + at + 46), nameLength);
    EXPECT_EQ(kw::LoadLE32(out.data() + local), 0x04034B50u) << name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + local + 30), nameLength), name);
    order.push_back(name);
    // A record is 46 fixed bytes plus the name. Extra fields and entry comments are not added in,
    // so a writer that emits them needs this step to count them as well.
    at += 46 + nameLength;
  }
  // Byte order puts 'Z' (0x5A) before '[' (0x5B), '_' (0x5F) and 'w' (0x77), so
  // [Content_Types].xml does not come first, and the order of adding plays no part.
  EXPECT_EQ(order, (std::vector<std::string>{"Zebra.xml", "[Content_Types].xml", "_rels/.rels",
                                             "word/document.xml"}));
  EXPECT_EQ(kw::LoadLE32(out.data() + out.size() - 10), at - dirOffset);  // directory size
}

TEST(ZipPackageWrite, AnArchiveWithoutEntriesWritesNothing) {
  ZipPackage zip;
  // The buffer starts filled to show that a failed write empties it instead of leaving old bytes.
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_EQ(zip.GetArchiveSize(), 0u);
  EXPECT_FALSE(zip.WriteArchive(out));
  EXPECT_TRUE(out.empty());
  kw::GlobalBlock block;
  EXPECT_EQ(zip.SaveToGlobal(block), 0u);
  EXPECT_TRUE(block.Empty());
}

TEST(ZipPackageWrite, SaveToGlobalHandsOutTheArchiveInABlock) {
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(Entry("word/document.xml", Bytes("<doc/>"))));
  std::vector<uint8_t> expected;
  ASSERT_TRUE(zip.WriteArchive(expected));
  kw::GlobalBlock block;
  ASSERT_EQ(zip.SaveToGlobal(block), expected.size());
  ASSERT_EQ(block.Size(), expected.size());
  const auto* data = static_cast<const uint8_t*>(block.Lock());
  EXPECT_EQ(std::vector<uint8_t>(data, data + expected.size()), expected);
  block.Unlock();
}

// The entries differ in what they ask of the compressor: short texts, a long repetitive one, noise
// that deflate can hardly shrink, and no bytes at all. The fixed seed gives the same noise in each
// run, so a failure can be repeated.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SampleEntries() {
  std::mt19937 random(42);
  std::vector<uint8_t> noise(200000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  std::string xml = "<?xml version=\"1.0\"?><w:document>";
  for (int i = 0; i < 5000; ++i) xml += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  xml += "</w:document>";
  return {{"[Content_Types].xml", Bytes("<Types/>")},
          {"_rels/.rels", Bytes("<Relationships/>")},
          {"word/document.xml", Bytes(xml)},
          {"word/media/image1.png", noise},
          {"docProps/empty.xml", {}},
          {"word/na\xC3\xAFve.xml", Bytes("non-ASCII name")}};
}

TEST(ZipPackageWrite, ARoundTripGivesBackEveryEntry) {
  ZipPackage zip;
  const auto entries = SampleEntries();
  for (const auto& [name, data] : entries) ASSERT_TRUE(zip.AddPart(Entry(name, data)));
  std::vector<uint8_t> out;
  ASSERT_TRUE(zip.WriteArchive(out));

  ZipPackage back;
  ASSERT_TRUE(back.OpenFromMemory(out.data(), out.size()));
  EXPECT_EQ(back.EntryCount(), entries.size());
  for (const auto& [name, data] : entries) {
    SCOPED_TRACE(name);
    Part part;
    // Entries are looked up by name, not position, because writing sorts them.
    ASSERT_TRUE(back.FindPart(std::string_view(name), part));
    std::vector<uint8_t> got;
    EXPECT_EQ(part.GetData(got), ZipStatus::kOk);
    EXPECT_EQ(got, data);
  }
}

bool HaveTool(const char* command) { return std::system(command) == 0; }

TEST(ZipPackageWrite, OtherZipToolsAcceptTheWrittenArchive) {
  ZipPackage zip;
  for (const auto& [name, data] : SampleEntries()) ASSERT_TRUE(zip.AddPart(Entry(name, data)));
  std::vector<uint8_t> out;
  ASSERT_TRUE(zip.WriteArchive(out));
  const std::string path = testing::TempDir() + "zip_round_trip.docx";
  {
    // The inner scope closes the stream, and so flushes it, before another process opens the file.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  }
  bool checked = false;
  if (HaveTool("python3 -c 'import zipfile' >/dev/null 2>&1")) {
    EXPECT_EQ(std::system(("python3 -m zipfile -t '" + path + "' >/dev/null").c_str()), 0);
    checked = true;
  }
  if (HaveTool("unzip -v >/dev/null 2>&1")) {
    // EXPECT rather than ASSERT lets the test go on to remove the temporary file after a failure.
    // GTEST_SKIP returns from the test, so it too has to come after the removal.
    EXPECT_EQ(std::system(("unzip -tqq '" + path + "'").c_str()), 0);
    checked = true;
  }
  std::remove(path.c_str());
  if (!checked) GTEST_SKIP() << "neither python3 nor unzip is installed";
}

}  // namespace
