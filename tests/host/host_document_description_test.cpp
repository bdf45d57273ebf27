// The text form of a host document description.
#include "host/host_document_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/host_block_reader.h"
#include "host/host_document_check.h"

namespace kw {
namespace {

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(DOCX_TEST_DATA) + "/host/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HostDocumentDescription, FixtureBuildsAValidDocument) {
  HostDescDocument desc = ParseHostDescription(ReadFixture("two_sections.txt"));
  ASSERT_EQ(desc.body.paragraphs.size(), 3u);
  EXPECT_TRUE(desc.body.paragraphs[1].endBlock);
  EXPECT_EQ(desc.body.paragraphs[1].runs[1].fieldKind, hostfield::kLinkBookmark);
  EXPECT_EQ(desc.body.paragraphs[2].runs[0].text, u"Second section \u00e9");
  ASSERT_EQ(desc.sections.size(), 2u);
  EXPECT_EQ(desc.sections[1].links[static_cast<size_t>(HostStoryKind::kDefaultHeader)], 1u);
  EXPECT_TRUE(desc.sections[0].stories[static_cast<size_t>(HostStoryKind::kFirstFooter)].has_value());
  EXPECT_EQ(desc.body.Extras(1).bookmarks.size(), 1u);  // after `block`: the second block's
  auto doc = BuildHostDocument(desc);
  auto violations = CheckHostDocument(doc);
  for (const auto& v : violations) ADD_FAILURE() << v.offset << ": " << v.message;
}

TEST(HostDocumentDescription, BadLinesAreCode1WithTheirNumber) {
  const char* bad[] = {"paragraph align=sideways", "run bold no colon", "frobnicate", "end",
                       "header default\nsection", "bookmark 1 x name", "run : \\uZZZZ", "link header middle 1"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    size_t line = 0;
    try {
      ParseHostDescription(std::string("# first\n") + text, &line);
      ADD_FAILURE() << "accepted";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, 1u);
      EXPECT_GE(line, 2u);
    }
  }
}

}  // namespace
}  // namespace kw
