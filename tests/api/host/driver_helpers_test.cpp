// The driver's file helpers, which every conversion command uses: a file into a host
// memory block and back, with the driver's exit codes when either side fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver.h"

namespace {

// Checks the file-to-block and block-to-file helpers against real files in a temporary directory
// made for each test. Blocks are counted before the test body and again after it, and the counts
// must match. The guards are locals of the body, so they are destroyed before the second count,
// and a block left allocated fails the test.
class DriverHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/docxfilter-helpers-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    m_before = HostGlobalCount();
  }
  void TearDown() override {
    EXPECT_EQ(HostGlobalCount(), m_before);
    std::string cmd = "rm -rf '" + m_dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string Path(const char* name) const { return m_dir + "/" + name; }
  std::string m_dir;
  uint64_t m_before = 0;
};

TEST_F(DriverHelpers, FileToBlockAndBackKeepsEveryByte) {
  std::vector<char> bytes(100000);
  // Since 13 is odd, the pattern runs through all 256 byte values before repeating, zero and
  // line-end bytes included, so a text-mode or string-based copy would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
  std::ofstream(Path("in"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Starts at a value that is not success, so the check for 0 proves the helper set it.
  int code = -1;
  docxtool::BlockGuard block(docxtool::ReadFileToBlock(Path("in"), code));
  ASSERT_EQ(code, 0);
  ASSERT_NE(block.Get(), 0u);
  EXPECT_EQ(HostGlobalSize(block.Get()), bytes.size());
  EXPECT_EQ(HostGlobalUnlock(block.Get()), 0u) << "handed over unlocked";
  ASSERT_EQ(docxtool::WriteBlockToFile(block.Get(), Path("out")), 0);
  std::ifstream in(Path("out"), std::ios::binary);
  const std::vector<char> back{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(back, bytes);
}

TEST_F(DriverHelpers, AnEmptyFileGivesAnEmptyBlock) {
  std::ofstream(Path("empty")).close();
  int code = -1;
  docxtool::BlockGuard block(docxtool::ReadFileToBlock(Path("empty"), code));
  EXPECT_EQ(code, 0);
  ASSERT_NE(block.Get(), 0u);
  EXPECT_EQ(HostGlobalSize(block.Get()), 0u);
}

TEST_F(DriverHelpers, UnreadableInputIs4AndUnwritableOutputIs5) {
  int code = -1;
  EXPECT_EQ(docxtool::ReadFileToBlock(Path("missing"), code), 0u);
  EXPECT_EQ(code, docxtool::kExitCannotRead);
  EXPECT_EQ(docxtool::ReadFileToBlock(m_dir, code), 0u) << "a directory";
  EXPECT_EQ(code, docxtool::kExitCannotRead);
  docxtool::BlockGuard block(HostGlobalAlloc(QX_GHND, 4));
  EXPECT_EQ(docxtool::WriteBlockToFile(block.Get(), Path("no/such/dir")), docxtool::kExitCannotWrite);
  // This device opens normally but refuses the data with "no space left", so the failure comes at
  // the write or flush, where the case above already fails on opening.
  EXPECT_EQ(docxtool::WriteBlockToFile(block.Get(), "/dev/full"), docxtool::kExitCannotWrite);
}

}  // namespace
