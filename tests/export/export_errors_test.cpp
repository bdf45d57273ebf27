// The error codes of QX_Export, its two output targets, and hostile host documents.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "export/export_harness.h"
#include "host/host_format.h"

namespace kw::test {
namespace {

using ExportErrors = ExportTest;

// The valid baseline of these tests. Damaged variants are made from its bytes, so it must itself
// export with code 0.
std::vector<uint8_t> SmallDocument() {
  return BuildHostDocument(OneSection(PlainStory(u"Some text")));
}

// Copies the bytes into a new global block that the caller has to free. An empty vector may have a
// null data pointer, so the copy is skipped for it.
QxHandle Block(const std::vector<uint8_t>& bytes) {
  QxHandle h = HostGlobalAlloc(QX_GHND, bytes.size());
  if (!bytes.empty()) std::memcpy(HostGlobalLock(h), bytes.data(), bytes.size());
  HostGlobalUnlock(h);
  return h;
}

TEST_F(ExportErrors, HeaderChecksGiveTheirCodes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> doc;
    uint16_t code;
  };
  std::vector<uint8_t> good = SmallDocument();
  // Both helpers change one field in a fresh copy of the good document, so a case can fail only
  // for the reason it names. The versions 1799 and 1801 lie on either side of the accepted 1800.
  auto with16 = [&](size_t off, uint16_t v) { auto d = good; StoreLE16(d.data() + off, v); return d; };
  auto with32 = [&](size_t off, uint32_t v) { auto d = good; StoreLE32(d.data() + off, v); return d; };
  const Case cases[] = {
      {"14 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 14), 1},
      {"empty", {}, 1},
      {"version 1799", with16(hostdoc::kVersion, 1799), 10},
      {"version 1801", with16(hostdoc::kVersion, 1801), 10},
      {"no block", with16(hostdoc::kBlockCount, 0), 1},
      {"first offset 13", with32(hostdoc::kFirstBlockOffset, 13), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportResult r = ExportToMemory(c.doc);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.package.empty());
  }
  // Shows that the codes above come from the changes and not from the document they started from.
  EXPECT_EQ(ExportToMemory(good).code, 0);
}

TEST_F(ExportErrors, MemoryOutputNeedsAWritablePlaceForTheBlock) {
  QxHandle in = Block(SmallDocument());
  // Counted after the input block was made, so that block is part of the number the failed exports
  // must return to.
  const size_t liveBefore = HostGlobalCount();
  EXPECT_EQ(QX_Export(in, QX_INVALID_FILE, nullptr, nullptr, nullptr), 5);
  // Gives an address that is not null and can be read but not written, which a mere null check
  // would let through.
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  EXPECT_EQ(QX_Export(in, QX_INVALID_FILE, static_cast<QxHandle*>(page), nullptr, nullptr), 5);
  EXPECT_EQ(HostGlobalCount(), liveBefore) << "nothing is left behind by a failed export";

  // A size pointer that is null or read-only is skipped; the package still comes back.
  QxHandle out = 0;
  EXPECT_EQ(QX_Export(in, QX_INVALID_FILE, &out, nullptr, static_cast<uint32_t*>(page)), 0);
  ASSERT_NE(out, 0u);
  EXPECT_GT(HostGlobalSize(out), 0u);
  HostGlobalFree(out);
  out = 0;
  EXPECT_EQ(QX_Export(in, QX_INVALID_FILE, &out, nullptr, nullptr), 0);
  uint32_t size = 0;
  QxHandle second = 0;
  // The reported size has to agree with the size of the block.
  EXPECT_EQ(QX_Export(in, QX_INVALID_FILE, &second, nullptr, &size), 0);
  EXPECT_EQ(size, HostGlobalSize(second));
  HostGlobalFree(out);
  HostGlobalFree(second);
  munmap(page, 4096);
  HostGlobalFree(in);
}

TEST_F(ExportErrors, FileOutputIsCutAtItsPositionAndWritten) {
  QxHandle in = Block(SmallDocument());
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const int fd = fileno(f);
  const std::string prefix = "KEEP-THIS-PREFIX";
  ASSERT_EQ(write(fd, prefix.data(), prefix.size()), static_cast<ssize_t>(prefix.size()));
  // The long tail makes a missing cut visible: the file is 16 + 100000 bytes long before the
  // export, and afterwards it must end at 16 + size.
  ASSERT_EQ(write(fd, std::string(100000, 'x').data(), 100000), 100000);
  // The export starts at the current position of the descriptor, so it is set back to just behind
  // the prefix.
  ASSERT_EQ(lseek(fd, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
  uint32_t size = 0;
  ASSERT_EQ(QX_Export(in, fd, nullptr, nullptr, &size), 0);
  ASSERT_GT(size, 0u);
  const off_t end = lseek(fd, 0, SEEK_END);
  EXPECT_EQ(end, static_cast<off_t>(prefix.size() + size)) << "the old tail is gone";
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  ASSERT_EQ(pread(fd, bytes.data(), bytes.size(), 0), end);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(prefix.size())), prefix);
  // The archive is read without the prefix, so its internal offsets must count from its own start
  // and not from that of the file.
  std::vector<uint8_t> package(bytes.begin() + static_cast<ptrdiff_t>(prefix.size()), bytes.end());
  EXPECT_FALSE(ReadArchive(package).empty());
  std::fclose(f);

  // A descriptor that cannot be written is a write error.
  EXPECT_EQ(QX_Export(in, 1000000, nullptr, nullptr, nullptr), 5);
  HostGlobalFree(in);
}

TEST_F(ExportErrors, DamagedDocumentsNeverCrashOrLeak) {
  // Truncations and a damaged byte at every offset of a document with
  // sections, headers, tracked changes and several blocks.
  HostDescDocument doc = OneSection(PlainStory(u"First"));
  // Ends the first block here, so the second paragraph starts another one and the damage below
  // also reaches the data that links blocks.
  doc.body.paragraphs.front().endBlock = true;
  doc.body.paragraphs.push_back(HostDescParagraph{});
  doc.body.paragraphs.back().runs.push_back({});
  doc.body.paragraphs.back().runs.back().text = u"Second block";
  doc.sections.front().stories[1] = PlainStory(u"Header");
  doc.body.Extras(1).revisions = {{0, 6, u"Ann", 0, kRevisionDeletion}};
  const std::vector<uint8_t> good = BuildHostDocument(doc);
  ASSERT_EQ(ExportToMemory(good).code, 0);
  // Taken after a good export, so whatever that one leaves allocated for later use is not counted
  // as a leak.
  const size_t live = HostGlobalCount();
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    std::vector<uint8_t> d(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
    ExportResult r = ExportToMemory(d);
    // A shortened document may still export, so only a failure is held to a rule: it must not hand
    // out a package.
    if (r.code != 0) {
      EXPECT_TRUE(r.package.empty());
    }
  }
  for (size_t at = 0; at < good.size(); ++at) {
    {
      std::vector<uint8_t> d = good;
      // Odd offsets get 0x00 and even ones 0xFF, so both small and very large numbers turn up in
      // the fields. Where the byte already has that value the document is unchanged and code 0 is
      // right.
      d[at] = at % 2 ? 0x00 : 0xFF;
      ExportResult r = ExportToMemory(d);
      // Code 5 is not in the list, because the output place is writable and a write error would be
      // a wrong answer to damaged input.
      ASSERT_TRUE(r.code == 0 || r.code == 1 || r.code == 2 || r.code == 9 || r.code == 10)
          << "offset " << at << " code " << r.code;
      if (r.code == 0) {
        EXPECT_FALSE(r.parts.empty());
      }
    }
  }
  // One comparison after all the rounds is enough, since a block left by any of them would raise
  // the count.
  EXPECT_EQ(HostGlobalCount(), live);
}

}  // namespace
}  // namespace kw::test
