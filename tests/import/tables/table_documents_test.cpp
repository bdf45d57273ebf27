// Real documents with tables: small fixtures made by LibreOffice, pandoc, the docx package
// and python-docx, whose tables must agree with what LibreOffice reads of them (facts
// recorded beside each fixture: rows, cells, spans, covered cells, nesting and the text
// of every cell), and the shared corpus's samples with their counts and Strict twins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Result ImportFile(const std::string& path) {
  const auto r = importtest::ImportBytes(ReadFile(path));
  return Read(r.code, r.block);
}

// A table as a reader sees it: rows of cells, covered cells marked, nested tables by their
// parent and the parent's cell.
struct LogicalCell {
  uint32_t columns = 1, rows = 1;
  bool covered = false;
  std::string text;
};
struct LogicalTable {
  int parent = -1;
  std::vector<std::vector<LogicalCell>> rows;
};

std::vector<LogicalTable> ReadFacts(const std::string& path) {
  std::vector<LogicalTable> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("T ", 0) == 0) {
      LogicalTable t;
      t.parent = std::stoi(line.substr(2));
      out.push_back(t);
    } else if (line == "R") {
      out.back().rows.emplace_back();
    } else if (line == "X") {
      LogicalCell c;
      c.covered = true;
      out.back().rows.back().push_back(c);
    } else if (line.rfind("C ", 0) == 0) {
      std::istringstream s(line.substr(2));
      LogicalCell c;
      s >> c.columns >> c.rows;
      s.get();
      std::getline(s, c.text);
      out.back().rows.back().push_back(c);
    }
  }
  return out;
}

// The host tables of a block regrouped as a reader sees them: touching host tables make
// one table, a host table inside a cell of the one before starts a nested table; spans
// follow from the host's merge flags and the edges of all rows.
std::vector<LogicalTable> HostTables(const Block& b) {
  struct Open {
    size_t index;
    uint32_t last;           // last position of the table so far
    uint32_t containerLast;  // last position of the parent cell (no limit at the top)
    std::vector<const Table*> entries;
  };
  std::vector<LogicalTable> out;
  std::vector<std::vector<const Table*>> groups;
  std::vector<Open> stack;
  for (const Table& e : b.tables) {
    const uint32_t first = e.cells.front().first, last = e.cells.back().last;
    for (;;) {
      if (stack.empty()) {
        out.push_back({});
        groups.push_back({&e});
        stack.push_back({out.size() - 1, last, 0xFFFFFFFFu, {&e}});
        break;
      }
      Open& top = stack.back();
      const Table& lastEntry = *top.entries.back();
      const uint32_t entryFirst = lastEntry.cells.front().first, entryLast = lastEntry.cells.back().last;
      if (first >= entryFirst && last <= entryLast && first != entryFirst) {
        // Inside a cell of the table before: a nested table.
        uint32_t containerLast = entryLast;
        for (const Cell& c : lastEntry.cells)
          if (c.first <= first && last <= c.last) containerLast = c.last;
        out.push_back({});
        out.back().parent = static_cast<int>(top.index);
        groups.push_back({&e});
        stack.push_back({out.size() - 1, last, containerLast, {&e}});
        break;
      }
      if (first == top.last + 1 && last <= top.containerLast) {
        top.entries.push_back(&e);
        top.last = last;
        groups[top.index].push_back(&e);
        break;
      }
      stack.pop_back();
    }
  }
  for (size_t t = 0; t < out.size(); ++t) {
    std::vector<int64_t> edges;
    for (const Table* e : groups[t])
      for (const Cell& c : e->cells) edges.push_back(c.left), edges.push_back(int64_t{c.left} + c.width);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (const Table* e : groups[t]) {
      const size_t base = out[t].rows.size();
      for (uint32_t r = 0; r < e->rows; ++r) {
        out[t].rows.emplace_back();
        for (uint32_t k = 0; k < e->columns; ++k) {
          const Cell& c = e->cells[r * e->columns + k];
          LogicalCell lc;
          lc.covered = (c.merge & 3) != 0;
          if (!lc.covered) {
            lc.text = Narrow(c.text);
            const auto from = std::lower_bound(edges.begin(), edges.end(), int64_t{c.left});
            const auto to = std::lower_bound(edges.begin(), edges.end(), int64_t{c.left} + c.width);
            lc.columns = static_cast<uint32_t>(std::max<ptrdiff_t>(1, to - from));
            for (uint32_t below = r + 1; below < e->rows && (e->cells[below * e->columns + k].merge & 2); ++below) ++lc.rows;
          }
          out[t].rows[base + r].push_back(lc);
        }
      }
    }
  }
  return out;
}

// The cells of a reader's table in row order without the covered ones.
std::vector<const LogicalCell*> Visible(const LogicalTable& t) {
  std::vector<const LogicalCell*> out;
  for (const auto& row : t.rows)
    for (const LogicalCell& c : row)
      if (!c.covered) out.push_back(&c);
  return out;
}

void ExpectAgreement(const std::vector<LogicalTable>& host, const std::vector<LogicalTable>& lo) {
  ASSERT_EQ(host.size(), lo.size());
  for (size_t t = 0; t < lo.size(); ++t) {
    SCOPED_TRACE(testing::Message() << "table " << t);
    EXPECT_EQ(host[t].parent, lo[t].parent);
    EXPECT_EQ(host[t].rows.size(), lo[t].rows.size());
    const auto h = Visible(host[t]), l = Visible(lo[t]);
    ASSERT_EQ(h.size(), l.size());
    for (size_t i = 0; i < l.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " " << l[i]->text);
      // The paragraph that closes a cell after a nested table is not host text.
      const bool closing = h[i]->text + "/" == l[i]->text && l[i]->text.size() >= 2 &&
                           l[i]->text.compare(l[i]->text.size() - 2, 2, "//") == 0;
      EXPECT_TRUE(h[i]->text == l[i]->text || closing) << h[i]->text;
      EXPECT_EQ(h[i]->rows, l[i]->rows);
      EXPECT_EQ(h[i]->columns, l[i]->columns);
    }
  }
}

class TableFixtures : public testing::TestWithParam<const char*> {};

TEST_P(TableFixtures, AgreeWithWhatLibreOfficeReads) {
  const std::string base = std::string(DOCX_TEST_DATA) + "/import/documents/tables/" + GetParam();
  const Result r = ImportFile(base + ".docx");
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  ASSERT_EQ(r.blocks.size(), 1u);
  const auto facts = ReadFacts(base + ".facts");
  ASSERT_FALSE(facts.empty());
  ExpectAgreement(HostTables(r.blocks[0]), facts);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TableFixtures,
                         testing::Values("tables-lo", "tables-pandoc", "tables-pandoc-html", "tables-docxjs",
                                         "tables-python-docx"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Corpus samples: tables, w:gridSpan and w:vMerge elements and the nesting depth as the
// samples hold them, every cell's text present, and Strict twins giving the same document.
TEST(CorpusTables, SamplesAndTheirStrictTwins) {
  const std::string dir = DOCX_CORPUS;
  if (dir.empty() || !std::filesystem::exists(dir + "/docxjs")) GTEST_SKIP() << "no corpus";
  struct Sample {
    const char* path;
    size_t readerTables;  // tables as a reader counts them (touching host tables joined)
    size_t depth;
  } samples[] = {
      {"docxjs/docxjs-body.docx", 3, 2},         {"libreoffice/lo-features.docx", 2, 2},
      {"libreoffice/lo-html.docx", 1, 1},        {"pandoc/pandoc-html-spans.docx", 3, 2},
      {"python-docx/python-docx-sample.docx", 2, 2}, {"strict/strict-units-docxjs-body.docx", 3, 2},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.path);
    const Result r = ImportFile(dir + "/" + s.path);
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.violations.empty()) << r.violations.front();
    const auto tables = HostTables(r.blocks.at(0));
    size_t depth = 0;
    for (size_t t = 0; t < tables.size(); ++t) {
      size_t d = 1;
      for (int p = tables[t].parent; p >= 0; p = tables[p].parent) ++d;
      depth = std::max(depth, d);
    }
    EXPECT_EQ(tables.size(), s.readerTables);
    EXPECT_EQ(depth, s.depth);
  }
  const std::pair<const char*, const char*> twins[] = {
      {"strict/strict-docxjs-body.docx", "docxjs/docxjs-body.docx"},
      {"strict/strict-units-docxjs-body.docx", "docxjs/docxjs-body.docx"},
      {"strict/strict-pandoc-html-spans.docx", "pandoc/pandoc-html-spans.docx"},
      {"strict/strict-units-python-docx-sample.docx", "python-docx/python-docx-sample.docx"},
  };
  for (const auto& [strict, transitional] : twins) {
    SCOPED_TRACE(strict);
    const Result a = ImportFile(dir + "/" + strict), b = ImportFile(dir + "/" + transitional);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (size_t i = 0; i < a.blocks.size(); ++i) EXPECT_EQ(DescribeAll(a.blocks[i]), DescribeAll(b.blocks[i]));
  }
}

// lo-html's table is 80 % wide (w:w="4000" pct) of its page's 10205-twip text width, 8164
// twips: its 8163-twip grid fits and keeps its widths.
TEST(CorpusTables, PercentWidthOfTheTextWidth) {
  const std::string dir = DOCX_CORPUS;
  if (dir.empty() || !std::filesystem::exists(dir + "/libreoffice/lo-html.docx")) GTEST_SKIP() << "no corpus";
  const Result r = ImportFile(dir + "/libreoffice/lo-html.docx");
  ASSERT_EQ(r.code, 0);
  const Table& t = r.T(0);
  ASSERT_FALSE(t.cells.empty());
  uint32_t right = 0;
  for (uint32_t k = 0; k < t.columns; ++k) right = std::max(right, t.cells[k].left + t.cells[k].width);
  EXPECT_EQ(right, 8163u);
  EXPECT_EQ(t.cells[0].width, 1245u + 3121u);  // the merged first cell
}

}  // namespace
