// The export's main road through QX_Export: host documents from the builder become
// packages with the right parts, paragraphs and text.
#include <gtest/gtest.h>

#include "export/export_harness.h"

namespace kw::test {
namespace {

using ExportRoad = ExportTest;

HostDescParagraph Para(std::u16string text, HostDescFont font = {}) {
  HostDescParagraph p;
  if (!text.empty()) {
    HostDescRun run;
    run.text = std::move(text);
    run.font = std::move(font);
    p.runs.push_back(std::move(run));
  }
  return p;
}

TEST_F(ExportRoad, PlainParagraphsBecomeAPackage) {
  HostDescStory story;
  story.paragraphs = {Para(u"Hello world"), Para(u""), Para(u"Second paragraph")};
  ExportResult r = ExportToMemory(BuildHostDocument(OneSection(story)));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.size, r.package.size());
  ASSERT_FALSE(r.parts.empty());
  EXPECT_TRUE(r.parts.count("[Content_Types].xml"));
  EXPECT_TRUE(r.parts.count("_rels/.rels"));
  EXPECT_TRUE(r.parts.count("word/_rels/document.xml.rels"));
  EXPECT_TRUE(r.parts.count("word/fontTable.xml"));
  const std::string& doc = r.Part("word/document.xml");
  EXPECT_EQ(ParagraphTexts(doc), (std::vector<std::string>{"Hello world", "", "Second paragraph"}));
  EXPECT_NE(doc.find("w:gutter=\"0\""), std::string::npos);
  EXPECT_EQ(doc.find("w:pStyle"), std::string::npos) << "no styles, no style references";
}

}  // namespace
}  // namespace kw::test
