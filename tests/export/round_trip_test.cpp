// Round trips through both conversions: export(import(export(doc))) keeps the paragraphs
// of export(doc), so a document does not change (or grow) from one cycle to the next.
#include <gtest/gtest.h>

#include "export/export_harness.h"
#include "export/samples/sample_documents.h"

namespace kw::test {
namespace {

using RoundTrip = ExportTest;

// The host document the import makes of a package (empty when it fails).
std::vector<uint8_t> Import(const std::vector<uint8_t>& package) {
  ImportResult imported = ImportToMemory(package);
  EXPECT_EQ(imported.code, 0);
  return imported.host;
}

TEST_F(RoundTrip, ParagraphsSurviveTwoCycles) {
  for (const SampleDocument& sample : SampleDocuments()) {
    // Tracked changes are not read back by the import yet.
    if (sample.name == "changes") continue;
    SCOPED_TRACE(sample.name);
    ExportResult first = ExportToMemory(BuildHostDocument(sample.doc));
    ASSERT_EQ(first.code, 0);
    const std::vector<std::string> paragraphs = ParagraphTexts(first.Part("word/document.xml"));
    std::vector<uint8_t> package = first.package;
    for (int cycle = 1; cycle <= 2; ++cycle) {
      SCOPED_TRACE(cycle);
      ExportResult again = ExportToMemory(Import(package));
      ASSERT_EQ(again.code, 0);
      EXPECT_EQ(ParagraphTexts(again.Part("word/document.xml")), paragraphs);
      EXPECT_EQ(Count(again.Part("word/document.xml"), "<w:sectPr>"),
                Count(first.Part("word/document.xml"), "<w:sectPr>"));
      package = again.package;
    }
  }
}

}  // namespace
}  // namespace kw::test
