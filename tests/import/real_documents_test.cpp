// Documents made by other programs: each imports, passes the host-document check of the
// driver, and gives the text read from it independently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "import/import_test_support.h"

namespace {

using namespace importtest;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kDir = std::string(DOCX_TEST_DATA) + "/import/documents/";

class RealDocument : public testing::TestWithParam<const char*> {};

TEST_P(RealDocument, ImportsWithItsTextAndPassesTheCheck) {
  const std::string name = GetParam();
  const auto package = ReadFile(kDir + name + ".docx");
  ASSERT_FALSE(package.empty());
  const auto r = ImportBytes(package);
  ASSERT_EQ(r.code, 0);
  const auto expectedUtf8 = ReadFile(kDir + name + ".txt");
  const std::u16string expected = Utf8ToUtf16(std::string(expectedUtf8.begin(), expectedUtf8.end()));
  EXPECT_EQ(ReadHostDocument(r.block).text, expected);

  const std::string out = testing::TempDir() + name + ".host";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(r.block.data()), static_cast<std::streamsize>(r.block.size()));
  }
  const std::string command = std::string(DOCX_BIN_DIR) + "/docxfilter check " + out + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealDocument,
                         testing::Values("lo-plain", "lo-html-breaks", "lo-two-sections", "pandoc-paragraphs"));

TEST(RealDocument, TwoPageStylesGiveTwoSections) {
  const auto r = ImportBytes(ReadFile(kDir + "lo-two-sections.docx"));
  ASSERT_EQ(r.code, 0);
  const auto doc = ReadHostDocument(r.block);
  ASSERT_EQ(doc.sections.size(), 2u);
  // The document's page is the first section's A4 portrait page.
  EXPECT_EQ(doc.docRecord.pageWidth, 11906u);
  EXPECT_EQ(doc.docRecord.pageHeight, 16838u);
  EXPECT_EQ(doc.docRecord.marginLeft, 1417);
  const auto second = kw::HostSectionHeader::FromBytes(doc.sections[1]);
  EXPECT_EQ(second.pageWidth, 16838u);
  EXPECT_EQ(second.pageHeight, 11906u);
  EXPECT_EQ(second.margins[0], 567);
  EXPECT_TRUE(second.sectionFlags & 0x40000000u);  // landscape
  EXPECT_FALSE(second.sectionFlags & 0x003F0000u);  // only the first section takes over
}

}  // namespace

namespace {

// A long story over three sections: several blocks, each with its own section ranges,
// all accepted by the check.
TEST(RealDocument, LongStoryOverSeveralSectionsPassesTheCheck) {
  std::string body;
  std::u16string expected;
  for (int i = 0; i < 90; ++i) {
    const std::string line(500, static_cast<char>('a' + i % 26));
    body += "<w:p>";
    if (i == 29 || i == 59) body += R"(<w:pPr><w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/></w:sectPr></w:pPr>)";
    body += "<w:r><w:t>" + line + "</w:t></w:r></w:p>";
    expected += std::u16string(line.begin(), line.end()) + u'\n';
  }
  const auto r = ImportParts(MinimalParts(body + "<w:sectPr/>"));
  ASSERT_EQ(r.code, 0);
  const auto doc = ReadHostDocument(r.block);
  EXPECT_EQ(doc.sections.size(), 3u);
  EXPECT_GE(doc.blockCount, 3u);
  std::u16string joined;
  // Each block ends with U+0000; only the last one ends the story.
  for (char16_t c : doc.text)
    if (c != u'\0') joined.push_back(c);
  EXPECT_EQ(joined, expected);
  const std::string out = testing::TempDir() + "long-story.host";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(r.block.data()), static_cast<std::streamsize>(r.block.size()));
  }
  const std::string command = std::string(DOCX_BIN_DIR) + "/docxfilter check " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
