// Host table data that contradicts itself or the block, through whole exports: each case
// ends with its code and no package, or with the sound reading and code 0; nothing is
// read outside the block (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <functional>

#include "export/export_harness.h"
#include "host/host_block_reader.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using HostileTables = ExportTest;

std::string Paragraphs(int n) {
  std::string out = "style Normal\n";
  for (int i = 0; i < n; ++i) out += "paragraph\nrun : p" + std::to_string(i) + "\n";
  return out;
}

// The document of a description, with a patch applied to the first block's bytes at the
// offset that `where` finds in it (a reader over the document's first block).
std::vector<uint8_t> Patched(const std::string& description,
                             const std::function<void(std::vector<uint8_t>&, const HostBlockReader&)>& patch) {
  HostDocLayout layout;
  std::vector<uint8_t> doc = BuildHostDocument(ParseHostDescription(description), &layout);
  HostBlockReader r;
  r.SetBuffer(doc);
  r.Read(layout.blockOffsets[0], 0);
  patch(doc, r);
  return doc;
}

TEST_F(HostileTables, InconsistentTablesEndWithTheirCode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> doc;
    uint16_t code;
  };
  HostDescDocument noRows = ParseHostDescription(Paragraphs(2) + "table 1 1 0\n");
  noRows.body.extras[0].tables[0].rows = 0;
  HostDescDocument noColumns = ParseHostDescription(Paragraphs(2) + "table 1 1 0\n");
  noColumns.body.extras[0].tables[0].columns = 0;
  const Case cases[] = {
      {"no rows", BuildHostDocument(noRows), 9},
      {"no columns", BuildHostDocument(noColumns), 9},
      {"a first position of 0", BuildHostDocument(ParseHostDescription(Paragraphs(2) + "table 1 1 cells\ncell 0 at=0,3\n")), 9},
      {"a first position after the last",
       BuildHostDocument(ParseHostDescription(Paragraphs(3) + "table 1 2 cells\ncell 1\ncell 0\n")), 9},
      {"a nested table overlapping its sibling",
       BuildHostDocument(ParseHostDescription(Paragraphs(4) + "table 1 1 cells\ncell 0-3\ntable 1 1 cells\ncell 0-1\n"
                                                              "table 1 1 cells\ncell 1-2\n")),
       9},
      {"a table overlapping the one before",
       BuildHostDocument(ParseHostDescription(Paragraphs(4) + "table 1 1 cells\ncell 0-1\ntable 1 1 cells\ncell 1-2\n")),
       9},
      {"a nested table running past its parent's end",
       BuildHostDocument(ParseHostDescription(Paragraphs(4) + "table 1 2 cells\ncell 0\ncell 1\ntable 1 1 cells\ncell 1-2\n")),
       9},
      {"a vertical continuation with no cell above at its left edge",
       BuildHostDocument(ParseHostDescription(Paragraphs(3) + "table 2 2 cells\ncell 0\ncell 1\ncell empty merge=2 left=100\n"
                                                              "cell 2 left=1540\n")),
       9},
      {"a vertical continuation wider than the cells above",
       BuildHostDocument(ParseHostDescription(Paragraphs(3) + "table 2 1 cells\ncell 0 width=1000\ncell empty merge=2 width=1500\n")),
       9},
      {"a width past 31 bits",
       BuildHostDocument(ParseHostDescription(Paragraphs(2) + "table 1 1 cells\ncell 0 width=0x80000000\n")), 2},
      {"an edge past 31 bits with the width",
       BuildHostDocument(ParseHostDescription(Paragraphs(2) + "table 1 1 cells\ncell 0 left=0x7FFFFFFF width=1\n")), 2},
      {"left edges that go back within a row",
       BuildHostDocument(ParseHostDescription(Paragraphs(3) + "table 1 2 cells\ncell 0 left=1000\ncell 1 left=0\n")), 2},
      {"a table past the block's text",
       BuildHostDocument(ParseHostDescription(Paragraphs(2) + "table 1 1 cells\ncell 0 at=1,500\n")), 2},
      {"more rows than the table list holds",
       Patched(Paragraphs(3) + "table 1 1 0\n",
               [](std::vector<uint8_t>& d, const HostBlockReader& r) {
                 StoreLE16(d.data() + r.TableOffset(HostTableList::kMain, 0), 0xFFFF);
               }),
       2},
      {"cell extras short of the cells",
       Patched(Paragraphs(2) + "table 1 1 cells\ncell 0 t=1\n",
               [](std::vector<uint8_t>& d, const HostBlockReader& r) {
                 // The extras end the block: the block now ends before their last byte.
                 ASSERT_EQ(r.PartOffset(HostBlockPart::kCellExtras) + HostCellExtra::kSize, r.End());
                 const size_t size = r.FormatHeaderOffset();
                 StoreLE32(d.data() + size, LoadLE32(d.data() + size) - 1);
               }),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportResult r = ExportToMemory(c.doc);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.package.empty());
  }
}

TEST_F(HostileTables, OutOfRangeIndexesAreReadSoundly) {
  // Cell formats 0 and past the block's take the default format; names past the block's
  // names leave the private element out; merge flags beyond the three known are dropped.
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(
      Paragraphs(4) + "cellformat borders=15,15,15,15\n"
                      "table 1 3 cells format=1\ncell 0 format=0 merge=0xFFF8\ncell 1 format=2 nameindex=9\n"
                      "cell 2 formulaindex=7 numfmtindex=8 t=2\n")));
  ASSERT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  EXPECT_EQ(Count(xml, "<w:tc>"), 3u);
  EXPECT_EQ(Count(xml, "<w:vMerge"), 0u);
  EXPECT_EQ(Count(xml, "<w:gridSpan"), 0u);
  EXPECT_EQ(Count(xml, "<qx26:name"), 0u);
  EXPECT_EQ(Count(xml, "<qx26:f"), 0u);
  EXPECT_EQ(Count(xml, "<qx26:t qx26:val=\"2\"/>"), 1u);
}

TEST_F(HostileTables, CellsThatEndWhereNoParagraphEndsStillCloseTheirTables) {
  const char* docs[] = {
      // Two cells inside one paragraph: the next paragraph goes to the second.
      "style Normal\nparagraph\nrun : abcdef\nparagraph\nrun : x\nparagraph\n"
      "table 1 2 cells\ncell 0 at=1,3\ncell 0 at=4,7\n",
      // A last cell that ends with the story's end mark, which is not written: the table
      // is closed at the block's end.
      "style Normal\nparagraph\nrun : a\nparagraph\nrun : x\nparagraph\n"
      "table 1 1 cells\ncell 1 at=3,5\n",
  };
  for (const char* d : docs) {
    SCOPED_TRACE(d);
    ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(d)));
    ASSERT_EQ(r.code, 0);
    const std::string& xml = r.Part("word/document.xml");
    EXPECT_EQ(Count(xml, "<w:tbl>"), 1u);
    EXPECT_EQ(Count(xml, "</w:tbl>"), 1u);
    // The body ends with its section properties, outside the table.
    EXPECT_LT(xml.rfind("</w:tbl>"), xml.rfind("<w:sectPr>"));
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">x</w:t>"), std::string::npos);
  }
}

}  // namespace
}  // namespace kw::test
