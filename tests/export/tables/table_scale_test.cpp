// Tables at scale: deep nesting, many cells with many formats, many tables. Each export
// must end soundly in bounded time; with DOCX_TABLE_BENCH_DIR set, the full-size host
// documents of the benchmark are written there for `docxfilter bench export`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "export/export_harness.h"

namespace kw::test {
namespace {

using TableScale = ExportTest;

HostDescParagraph Text(std::u16string text) {
  HostDescParagraph p;
  HostDescRun run;
  run.text = std::move(text);
  p.runs.push_back(run);
  return p;
}

// One paragraph in `depth` tables nested in each other.
HostDescDocument Nested(size_t depth) {
  HostDescDocument doc;
  doc.body.paragraphs = {Text(u"deep"), Text(u"after")};
  auto& tables = doc.body.Extras(0).tables;
  tables.resize(depth);
  for (auto& t : tables) t.columnWidths = {1000};
  doc.sections.emplace_back();
  return doc;
}

// One table of rows x columns cells, the last holding the text, every other one empty,
// with `formats` distinct cell formats among them.
HostDescDocument ManyCells(uint16_t rows, uint16_t columns, size_t formats) {
  HostDescDocument doc;
  doc.body.paragraphs = {Text(u"last cell"), Text(u"after")};
  auto& ex = doc.body.Extras(0);
  for (size_t i = 0; i < formats; ++i) {
    HostCellFormat f;
    f.rowOptions = 5;
    f.rowHeight = static_cast<uint16_t>(i);
    ex.cellFormats.push_back(f);
  }
  HostDescTable t;
  t.rows = rows;
  t.columns = columns;
  t.formatIndex = 1;
  const size_t count = size_t{rows} * columns;
  t.cells.resize(count);
  for (size_t i = 0; i < count; ++i) {
    t.cells[i].positions = std::pair<uint32_t, uint32_t>{1, 0};
    t.cells[i].format = static_cast<uint16_t>(i % formats + 1);
  }
  t.cells.back().positions.reset();
  t.cells.back().paragraph = 0;
  ex.tables.push_back(std::move(t));
  doc.sections.emplace_back();
  return doc;
}

// Many small tables in several blocks: each paragraph a table of one row and two cells.
HostDescDocument ManyTables(size_t blocks, size_t tablesPerBlock) {
  HostDescDocument doc;
  for (size_t b = 0; b < blocks; ++b) {
    auto& ex = doc.body.Extras(static_cast<uint32_t>(b));
    const size_t first = doc.body.paragraphs.size();
    for (size_t i = 0; i < tablesPerBlock; ++i) {
      doc.body.paragraphs.push_back(Text(u"left cell text"));
      doc.body.paragraphs.push_back(Text(u"right cell text"));
      HostDescTable t;
      t.rows = 1;
      t.columns = 2;
      t.firstParagraph = static_cast<uint32_t>(2 * i);
      ex.tables.push_back(t);
    }
    (void)first;
    doc.body.paragraphs.push_back(Text(u"between blocks"));
    doc.body.paragraphs.back().endBlock = true;
  }
  doc.body.paragraphs.back().endBlock = false;
  doc.sections.emplace_back();
  return doc;
}

TEST_F(TableScale, DeepNestingEndsCleanly) {
  ExportResult r = ExportToMemory(BuildHostDocument(Nested(3000)));
  ASSERT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  EXPECT_EQ(Count(xml, "<w:tbl>"), 3000u);
  EXPECT_EQ(Count(xml, "</w:tbl>"), 3000u);
}

TEST_F(TableScale, ManyCellsWithManyFormats) {
  ExportResult r = ExportToMemory(BuildHostDocument(ManyCells(200, 200, 5000)));
  ASSERT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  EXPECT_EQ(Count(xml, "<w:tc>"), 40000u);
  EXPECT_EQ(Count(xml, "<w:tr>"), 200u);
}

TEST_F(TableScale, ManyTablesInSeveralBlocks) {
  ExportResult r = ExportToMemory(BuildHostDocument(ManyTables(3, 2000)));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Count(r.Part("word/document.xml"), "<w:tbl>"), 6000u);
}

// Not a test of its own: the benchmark's documents, written where asked.
TEST_F(TableScale, WritesTheBenchmarkDocumentsWhenAsked) {
  const char* dir = std::getenv("DOCX_TABLE_BENCH_DIR");
  if (!dir) GTEST_SKIP() << "DOCX_TABLE_BENCH_DIR not set";
  auto write = [&](const char* name, const HostDescDocument& doc) {
    const std::vector<uint8_t> bytes = BuildHostDocument(doc);
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("tables-million-cells.host", ManyCells(1000, 1000, 65535));
  write("tables-nested.host", Nested(10000));
  write("tables-many.host", ManyTables(60, 1500));
}

}  // namespace
}  // namespace kw::test
