// The driver's build, check and dump commands on host documents.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Tool() { return std::string(DOCX_BIN_DIR) + "/docxfilter"; }

int RunTool(const std::string& command, std::string* output = nullptr) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    if (output) output->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DocxfilterHostCommands, BuildCheckAndDump) {
  if (access(Tool().c_str(), X_OK) != 0) GTEST_SKIP() << "the driver is not built";
  std::string out = ::testing::TempDir() + "/two_sections.host";
  std::string desc = std::string(DOCX_TEST_DATA) + "/host/two_sections.txt";
  ASSERT_EQ(RunTool(Tool() + " build " + desc + " " + out), 0);
  std::string text;
  EXPECT_EQ(RunTool(Tool() + " check " + out, &text), 0) << text;
  text.clear();
  EXPECT_EQ(RunTool(Tool() + " dump " + out, &text), 0);
  EXPECT_NE(text.find("\"fieldKind\": \"pageNumber\""), std::string::npos) << text;
  // A corrupted copy: exit 2 and the violation's offset.
  {
    std::fstream f(out, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f.put(0x07);  // version 1799
  }
  text.clear();
  EXPECT_EQ(RunTool(Tool() + " check " + out, &text), 2);
  EXPECT_NE(text.find("0 (0x0): format version 1799"), std::string::npos) << text;
  EXPECT_EQ(RunTool(Tool() + " check /nonexistent/file.host 2>/dev/null"), 4);
}

// Field data is shown by its kind: a typed field's items, a list's entries, a date with
// its format, link targets, bookmark names, page fields' number formats.
TEST(DocxfilterHostCommands, DumpDecodesFieldData) {
  if (access(Tool().c_str(), X_OK) != 0) GTEST_SKIP() << "the driver is not built";
  const std::string out = ::testing::TempDir() + "/field_data.host";
  const std::string desc = std::string(DOCX_TEST_DATA) + "/host/field_data.txt";
  ASSERT_EQ(RunTool(Tool() + " build " + desc + " " + out), 0);
  std::string text;
  ASSERT_EQ(RunTool(Tool() + " dump " + out, &text), 0);
  for (const char* want : {"\"items\": [\n", "\"SEQ\",", "\"\\\\* Arabic\"", "\"entries\": [\n", "\"date\": \"2026-12-26T00:00:00Z\"",
                           "\"format\": \"M/d/yyyy\"", "\"target\": \"http://example.org/\"", "\"name\": \"mark\"",
                           "\"numberFormat\": 7", "\"start\": 4", "\"numberFormat\": 3"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace
