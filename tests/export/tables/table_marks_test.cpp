// Bookmarks and editable ranges in tables through whole exports: where their starts and
// ends stand against rows, cells and nested tables, one pair per cell with its column for
// a range that crosses cells, and a bound on those pairs for hostile documents.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "export/export_harness.h"
#include "host/host_document_description.h"
#include "host/host_document_dump.h"

namespace kw::test {
namespace {

using TableMarks = ExportTest;

// The body as tokens: "{" "}" a table, "(" ")" a row, "[" "]" a cell, "^" "/" a paragraph,
// the text of each w:t, "<bm:NAME>" "</bm:NAME>" a bookmark, "<perm:ED>" or, with its
// column, "<perm:ED@C>" and "</perm:ED>" an editable range (ED "*" for everyone).
std::string Tokens(const std::string& xml) {
  const std::regex token(
      R"re(<w:tbl>|</w:tbl>|<w:tr>|</w:tr>|<w:tc>|</w:tc>|<w:t(?: [^>]*)?>([^<]*)</w:t>|)re"
      R"re(<w:bookmarkStart w:id="(\d+)" w:name="([^"]*)"/>|<w:bookmarkEnd w:id="(\d+)"/>|)re"
      R"re(<w:permStart w:id="(\d+)"(?: w:ed="([^"]*)"| w:edGrp="[^"]*")(?: w:colFirst="(\d+)" w:colLast="(\d+)")?/>|)re"
      R"re(<w:permEnd w:id="(\d+)"/>|</w:p>|(<w:p[ >]))re");
  std::map<std::string, std::string> bookmarks, editors;
  std::string out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string all = m[0].str();
    if (all == "<w:tbl>") out += "{";
    else if (all == "</w:tbl>") out += "}";
    else if (all == "<w:tr>") out += "(";
    else if (all == "</w:tr>") out += ")";
    else if (all == "<w:tc>") out += "[";
    else if (all == "</w:tc>") out += "]";
    else if (m[1].matched) out += m[1].str();
    else if (m[2].matched) {
      bookmarks[m[2].str()] = m[3].str();
      out += "<bm:" + m[3].str() + ">";
    } else if (m[4].matched) {
      out += "</bm:" + (bookmarks.count(m[4].str()) ? bookmarks[m[4].str()] : "#" + m[4].str()) + ">";
    } else if (m[5].matched) {
      const std::string ed = m[6].matched ? m[6].str() : "*";
      editors[m[5].str()] = ed;
      std::string column;
      if (m[7].matched) column = "@" + m[7].str() + (m[8].str() == m[7].str() ? "" : "-" + m[8].str());
      out += "<perm:" + ed + column + ">";
    } else if (m[9].matched) {
      out += "</perm:" + (editors.count(m[9].str()) ? editors[m[9].str()] : "#" + m[9].str()) + ">";
    } else if (m[10].matched) {
      out += "^";
    } else {
      out += "/";
    }
  }
  return out;
}

// What breaks the pairing of marks: a start whose id was used before, an end without its
// start before it, a start without its end.
std::string PairingFaults(const std::string& xml) {
  const std::regex mark(R"re(<w:(bookmarkStart|bookmarkEnd|permStart|permEnd) w:id="(\d+)")re");
  std::set<std::string> used, open;
  std::string faults;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), mark); it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[1].str(), id = (*it)[2].str();
    const bool bookmark = kind[0] == 'b';
    const std::string key = (bookmark ? "b" : "p") + id;
    if (kind.ends_with("Start")) {
      if (!used.insert(key).second) faults += "reused " + key + ";";
      open.insert(key);
    } else if (!open.erase(key)) {
      faults += "end without start " + key + ";";
    }
  }
  for (const std::string& key : open) faults += "not ended " + key + ";";
  return faults;
}

// Paragraphs "p0", "p1", ... of three characters each: paragraph i holds the characters
// 3i ('p'), 3i + 1 (its digit) and 3i + 2 (its mark).
std::string Paragraphs(int n) {
  std::string out = "style Normal\n";
  for (int i = 0; i < n; ++i) out += "paragraph\nrun : p" + std::to_string(i) + "\n";
  return out;
}

struct Case {
  const char* what;
  std::string description;
  std::string tokens;
};

void ExpectTokens(const Case& c) {
  SCOPED_TRACE(c.what);
  ExportResult r;
  const std::string xml = ExportedBody(c.description, &r);
  EXPECT_EQ(Tokens(xml), c.tokens);
  EXPECT_EQ(PairingFaults(xml), "");
  EXPECT_EQ(TableRuleViolations(xml), "");
}

// A 2 x 2 table of p0..p3 and p4 after it; a 2 x 2 table of p1..p4 between p0 and p5.
const std::string kAtStart = Paragraphs(5) + "table 2 2 0\n";
const std::string kInside = Paragraphs(6) + "table 2 2 1\n";

TEST_F(TableMarks, EditableRangesOverCellsBecomeOnePairPerCell) {
  const Case cases[] = {
      {"a range inside one cell keeps its place and has no columns", kAtStart + "permission 1 2 ann\n",
       "{([^p<perm:ann>0</perm:ann>/][^p1/])([^p2/][^p3/])}^p4/"},
      {"two cells of a row: a pair for each, started in the row's first cell, ended after the row",
       kAtStart + "permission 1 5 ann\n",
       "{([<perm:ann@0><perm:ann@1>^p0/][^p1/])</perm:ann></perm:ann>([^p2/][^p3/])}^p4/"},
      {"for everyone", kAtStart + "permission 1 5\n",
       "{([<perm:*@0><perm:*@1>^p0/][^p1/])</perm:*></perm:*>([^p2/][^p3/])}^p4/"},
      {"two rows: the second row's pairs start in its first paragraph", kAtStart + "permission 1 8 ann\n",
       "{([<perm:ann@0><perm:ann@1>^p0/][^p1/])</perm:ann></perm:ann>([^<perm:ann@0>p2/][^p3/])</perm:ann>}^p4/"},
      {"a range that ends with the table: the last row's ends close it", kAtStart + "permission 4 12 ann\n",
       "{([<perm:ann@1>^p0/][^p1/])</perm:ann>([^<perm:ann@0><perm:ann@1>p2/][^p3/])</perm:ann></perm:ann>}^p4/"},
      {"two ranges of two editors over the same rows", kAtStart + "permission 1 11 ann\npermission 4 8 bob\n",
       "{([<perm:ann@0><perm:ann@1><perm:bob@1>^p0/][^p1/])</perm:ann></perm:ann></perm:bob>"
       "([^<perm:ann@0><perm:ann@1><perm:bob@0>p2/][^p3/])</perm:ann></perm:ann></perm:bob>}^p4/"},
      {"from before the table into a cell: one pair over the text", kInside + "permission 1 5 ann\n",
       "^p<perm:ann>0/{([^p1</perm:ann>/][^p2/])([^p3/][^p4/])}^p5/"},
      {"from a cell to after the table: one pair over the text", kInside + "permission 4 16 ann\n",
       "^p0/{([^p<perm:ann>1/][^p2/])([^p3/][^p4/])}^p</perm:ann>5/"},
      {"a horizontal continuation is no column of its own",
       Paragraphs(6) +
           "table 2 3 cells\ncell 0 merge=4\ncell empty merge=1\ncell 1\ncell 2\ncell 3\ncell 4\n"
           "permission 1 15 ann\n",
       "{([<perm:ann@0><perm:ann@1>^p0/][^p1/])</perm:ann></perm:ann>"
       "([^<perm:ann@0><perm:ann@1><perm:ann@2>p2/][^p3/][^p4/])</perm:ann></perm:ann></perm:ann>}^p5/"},
      {"a vertical continuation is a column without a pair",
       Paragraphs(6) +
           "table 2 3 cells\ncell 0\ncell 1\ncell 2\ncell 3\ncell empty merge=2\ncell 4\n"
           "permission 1 15 ann\n",
       "{([<perm:ann@0><perm:ann@1><perm:ann@2>^p0/][^p1/][^p2/])</perm:ann></perm:ann></perm:ann>"
       "([^<perm:ann@0><perm:ann@2>p3/][^/][^p4/])</perm:ann></perm:ann>}^p5/"},
      {"across a cell that holds a nested table: pairs of the outer cells, before the nested table",
       Paragraphs(6) +
           "table 1 2 cells\ncell 1-3 width=3000\ncell 4 width=3000\n"
           "table 2 1 cells\ncell 1 width=2000\ncell 2 width=2000\npermission 4 14 ann\n",
       "^p0/{([<perm:ann@0><perm:ann@1>{([^p1/])([^p2/])}^p3/][^p4/])</perm:ann></perm:ann>}^p5/"},
  };
  for (const Case& c : cases) ExpectTokens(c);
}

TEST_F(TableMarks, BookmarksEndInTheTableTheyBeganIn) {
  const std::string nested = Paragraphs(6) +
                             "table 1 2 cells\ncell 1-3 width=3000\ncell 4 width=3000\n"
                             "table 2 1 cells\ncell 1 width=2000\ncell 2 width=2000\n";
  const Case cases[] = {
      {"from before the table into a cell", kInside + "bookmark 1 5 b\n",
       "^p<bm:b>0/{([^p1</bm:b>/][^p2/])([^p3/][^p4/])}^p5/"},
      {"across the cells of a row", kInside + "bookmark 4 8 b\n",
       "^p0/{([^p<bm:b>1/][^p2</bm:b>/])([^p3/][^p4/])}^p5/"},
      {"begun before the table, ended with its first row: between the rows", kInside + "bookmark 1 9 b\n",
       "^p<bm:b>0/{([^p1/][^p2/])</bm:b>([^p3/][^p4/])}^p5/"},
      {"begun in a cell, ended with its row: in the next row's first cell", kInside + "bookmark 4 9 b\n",
       "^p0/{([^p<bm:b>1/][^p2/])([</bm:b>^p3/][^p4/])}^p5/"},
      {"begun in a cell, ended with the table: after it", kInside + "bookmark 4 15 b\n",
       "^p0/{([^p<bm:b>1/][^p2/])([^p3/][^p4/])}</bm:b>^p5/"},
      {"begun before the table, ended with it: after it", kInside + "bookmark 1 15 b\n",
       "^p<bm:b>0/{([^p1/][^p2/])([^p3/][^p4/])}</bm:b>^p5/"},
      {"from a nested table's cell to its outer cell", nested + "bookmark 4 11 b\n",
       "^p0/{([{([^p<bm:b>1/])([^p2/])}^p3</bm:b>/][^p4/])}^p5/"},
      {"from before the tables over a nested table", nested + "bookmark 1 11 b\n",
       "^p<bm:b>0/{([{([^p1/])([^p2/])}^p3</bm:b>/][^p4/])}^p5/"},
      {"a point mark at a row's end stands between the rows", kInside + "mark 9 m\n",
       "^p0/{([^p1/][^p2/])<bm:m></bm:m>([^p3/][^p4/])}^p5/"},
  };
  for (const Case& c : cases) ExpectTokens(c);
}

// One table of rows x columns cells, the first and the last holding text, and `ranges`
// editable ranges over all of it.
HostDescDocument RangesOverATable(uint16_t rows, uint16_t columns, size_t ranges) {
  HostDescDocument doc;
  for (const char16_t* text : {u"a", u"b", u"after"}) {
    HostDescParagraph p;
    HostDescRun run;
    run.text = text;
    p.runs.push_back(run);
    doc.body.paragraphs.push_back(p);
  }
  auto& ex = doc.body.Extras(0);
  HostDescTable t;
  t.rows = rows;
  t.columns = columns;
  t.cells.resize(size_t{rows} * columns);
  for (HostDescCell& c : t.cells) c.positions = std::pair<uint32_t, uint32_t>{3, 2};
  t.cells.front().positions.reset();
  t.cells.front().paragraph = 0;
  t.cells.back().positions.reset();
  t.cells.back().paragraph = 1;
  ex.tables.push_back(std::move(t));
  for (size_t i = 0; i < ranges; ++i) ex.permissions.push_back({0, 4, u"ed" + std::u16string(1, u'a' + i % 26)});
  doc.sections.emplace_back();
  return doc;
}

TEST_F(TableMarks, CellPairsAreBoundedByTheBlock) {
  // 100 ranges over a table of 1,000 cells would make 100,000 pairs (a range over every
  // cell of a large table, many times over, grows without bound): as many as twice the
  // block's cells allow are split, every other range stays one pair over the text.
  ExportResult r = ExportToMemory(BuildHostDocument(RangesOverATable(50, 20, 100)));
  ASSERT_EQ(r.code, 0);
  const std::string& xml = r.Part("word/document.xml");
  const size_t cellPairs = Count(xml, "w:colFirst=");
  EXPECT_EQ(cellPairs % 1000, 0u);
  EXPECT_GT(cellPairs, 0u);
  EXPECT_LE(cellPairs, 2 * 1000u + 4096u);
  EXPECT_EQ(Count(xml, "<w:permStart"), cellPairs + 100 - cellPairs / 1000);
  EXPECT_EQ(Count(xml, "<w:permEnd"), Count(xml, "<w:permStart"));
  EXPECT_EQ(PairingFaults(xml), "");
}

// The ranged bookmarks and editable ranges of a host document as its dump shows them (the
// document record's and the blocks'), each as "KIND NAME FIRST-LAST", sorted.
std::vector<std::string> HostRanges(const std::vector<uint8_t>& host) {
  const std::string dump = DumpHostDocument(host);
  const std::regex list(R"re("(editableRanges|bookmarks)": \[([^\]]*)\])re");
  const std::regex item(R"re("first": (\d+),\s*"last": (\d+),\s*"name": "([^"]*)")re");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), list); it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[1].str() == "bookmarks" ? "bookmark" : "range";
    const std::string items = (*it)[2].str();
    for (auto i = std::sregex_iterator(items.begin(), items.end(), item); i != std::sregex_iterator(); ++i)
      out.push_back(kind + " " + (*i)[3].str() + " " + (*i)[1].str() + "-" + (*i)[2].str());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(TableMarks, MarksInTablesComeBackFromTheImport) {
  // Bookmarks come back where they were; a range over cells comes back as one range over
  // each cell's text, and from then on stays as it is.
  const std::string description = kInside +
                                  "bookmark 4 8 across\nbookmark 1 9 row\nbookmark 10 15 table\n"
                                  "permission 4 14 ann\npermission 7 8 bob\n";
  const std::vector<uint8_t> host = BuildHostDocument(ParseHostDescription(description));
  ExportResult exported = ExportToMemory(host);
  ASSERT_EQ(exported.code, 0);
  const std::vector<std::string> expected = {
      "bookmark across 4-8", "bookmark row 1-9",  "bookmark table 10-15", "range ann 12-15",
      "range ann 3-6",       "range ann 6-9",     "range ann 9-12",      "range bob 7-8",
  };
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    ImportResult imported = ImportToMemory(exported.package, 0x04080400);
    ASSERT_EQ(imported.code, 0);
    EXPECT_EQ(HostRanges(imported.host), expected);
    exported = ExportToMemory(imported.host);
    ASSERT_EQ(exported.code, 0);
    EXPECT_EQ(PairingFaults(exported.Part("word/document.xml")), "");
  }
}

}  // namespace
}  // namespace kw::test
