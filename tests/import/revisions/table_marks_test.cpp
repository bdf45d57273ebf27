// Tracked changes, editable ranges and content controls in tables: a row's own insertion or
// deletion, changes inside cells, ranges that wait for the cell of their column, and
// controls around rows and cells under each option word.
#include <gtest/gtest.h>

#include "import/revisions/mark_test_support.h"
#include "platform/scoped_time_zone.h"

namespace marktest {
namespace {

// The grid always has three columns, even where a case fills only one or two of them.
std::string Tbl(const std::string& rows) {
  return "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" +
         rows + "</w:tbl>";
}
std::string Tr(const std::string& cells, const std::string& properties = "") {
  // The properties element is left out entirely when there is nothing to put in it.
  return "<w:tr>" + (properties.empty() ? "" : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}
// The content sits in a paragraph of its own, so a cell with a1 reads as a1 and a paragraph end.
std::string Tc(const std::string& content) { return "<w:tc><w:p>" + content + "</w:p></w:tc>"; }
std::string Start(const std::string& attrs) { return "<w:permStart " + attrs + "/>"; }
std::string End(const std::string& id) { return "<w:permEnd w:id=\"" + id + "\"/>"; }

// The kind, author and covered text of each change.
struct Seen {
  // Positions and dates are left out, so the cases can name what a mark covers without counting
  // characters.
  std::string kind;
  std::u16string author;
  std::u16string text;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.kind << " " << kw::NarrowAscii(s.author) << " '" << kw::NarrowAscii(s.text) << "'";
}
std::vector<Seen> SeenChanges(const Result& r) {
  std::vector<Seen> out;
  for (const Change& c : r.Changes()) out.push_back({c.kind, c.author, c.text});
  return out;
}

class TableMarks : public ::testing::Test {
 protected:
  // Holds a fixed time zone for the whole of each test, so the dates read do not depend on the
  // machine's setting.
  kw::ScopedTimeZone m_zone{"UTC0"};
};

TEST_F(TableMarks, RowChangesAndChangesInCells) {
  // These elements are empty because they go into the row's properties, where they mark the row
  // itself and wrap no text.
  const std::string ins = "<w:ins w:id=\"7\" w:author=\"Ann\" w:date=\"2020-03-01T10:00:00Z\"/>";
  const std::string del = "<w:del w:id=\"8\" w:author=\"Bob\" w:date=\"2020-03-01T10:00:00Z\"/>";
  // A row's mark covers the paragraph ends of its cells, while a change around a run stops before
  // them, hence b1 and b2 with their line ends but a1 without. In the deleted row, the cells'
  // deletions have the row's author and date and differ only in their ids, so the single mark of
  // the row replaces them.
  const struct {
    const char* what;
    std::string body;
    std::vector<Seen> changes;
  } cases[] = {
      {"an inserted row is marked over its cells",
       Tbl(Tr(Tc(R("a1")) + Tc(R("a2"))) + Tr(Tc(R("b1")) + Tc(R("b2")), ins)),
       {{"ins", u"Ann", u"b1\nb2\n"}}},
      {"a deleted row, its cells' text deleted too: the row's mark takes the place of theirs",
       Tbl(Tr(Tc(Del(DelR("a1"), "Bob", " w:id=\"1\" w:date=\"2020-03-01T10:00:00Z\"")) +
                  Tc(Del(DelR("a2"), "Bob", " w:id=\"2\" w:date=\"2020-03-01T10:00:00Z\"")),
              del)),
       {{"del", u"Bob", u"a1\na2\n"}}},
      {"a row change without an id has no effect", Tbl(Tr(Tc(R("a1")), "<w:ins w:author=\"Ann\"/>")), {}},
      {"one insertion over two cells gives a mark in each",
       Tbl(Tr(Tc(Ins(R("a1"))) + Tc(Ins(R("a2"))))), {{"ins", u"Ann", u"a1"}, {"ins", u"Ann", u"a2"}}},
      {"a change in a nested table's cell", Tbl(Tr("<w:tc>" + Tbl(Tr(Tc(Ins(R("in"))))) + "<w:p/></w:tc>")),
       {{"ins", u"Ann", u"in"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A paragraph behind the table shows that a row's mark ends with its row, as its text appears
    // in no expected change.
    const Result r = ImportBody(c.body + P(R("after")));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(SeenChanges(r), c.changes);
  }
}

TEST_F(TableMarks, ColumnRangesTakeTheCellOfTheirColumn) {
  // A second row for the last case: its cells have the same columns, yet none of them may appear
  // in a range.
  const std::string row2 = Tr(Tc(R("b1")) + Tc(R("b2")) + Tc(R("b3")));
  // Columns count from 0, so column 1 covers a2, with its paragraph end. The range takes its cell
  // from the row it begins in, and it must begin in the first cell and end behind that row. In the
  // last case the range for column 2 is begun first but listed second, as the result follows the
  // order of the text.
  const struct {
    const char* what;
    std::string body;
    std::vector<std::pair<std::u16string, std::u16string>> ranges;  // editor, covered text
  } cases[] = {
      {"columns 1 and 1 begun in the first cell cover the second cell",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"1\" w:colLast=\"1\"") + R("a1")) + Tc(R("a2")) + Tc(R("a3")))) +
           P(End("1") + R("x")),
       {{u"ann", u"a2\n"}}},
      {"column 0 covers the first cell",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"0\" w:colLast=\"0\"") + R("a1")) + Tc(R("a2")))) +
           P(End("1") + R("x")),
       {{u"ann", u"a1\n"}}},
      {"columns 0 to 2 give nothing",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"0\" w:colLast=\"2\"") + R("a1")) + Tc(R("a2")))) +
           P(End("1") + R("x")),
       {}},
      {"a column range begun in the second cell has no effect",
       Tbl(Tr(Tc(R("a1")) + Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"2\" w:colLast=\"2\"") + R("a2")) + Tc(R("a3")))) +
           P(End("1") + R("x")),
       {}},
      {"a column the row does not reach gives nothing",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"5\" w:colLast=\"5\"") + R("a1")) + Tc(R("a2")))) +
           P(End("1") + R("x")),
       {}},
      {"an end inside its row drops the range",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"1\" w:colLast=\"1\"") + R("a1")) + Tc(R("a2") + End("1")))) +
           P(R("x")),
       {}},
      {"two columns of one row, only the first row",
       Tbl(Tr(Tc(Start("w:id=\"1\" w:ed=\"ann\" w:colFirst=\"2\" w:colLast=\"2\"") +
                 Start("w:id=\"2\" w:ed=\"bob\" w:colFirst=\"0\" w:colLast=\"0\"") + R("a1")) +
              Tc(R("a2")) + Tc(R("a3"))) +
           row2) +
           P(End("1") + End("2") + R("x")),
       {{u"bob", u"a1\n"}, {u"ann", u"a3\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0);
    std::vector<std::pair<std::u16string, std::u16string>> ranges;
    // Only the editor and the covered text are compared, in the order in which the blocks list the
    // ranges.
    for (const Range& g : r.Ranges()) ranges.emplace_back(g.editor, g.text);
    EXPECT_EQ(ranges, c.ranges);
  }
}

// The data records whose text starts with the name, and the field text of each.
std::vector<std::u16string> FieldTexts(const fieldtest::Story& s, std::u16string_view name) {
  // The zero unit behind the name is part of the match, so a longer name that merely begins with
  // the same letters is not taken.
  std::vector<std::u16string> out;
  for (const auto& d : s.data)
    if (d.Units().starts_with(std::u16string(name) + u'\0')) out.push_back(s.FieldText(d.id));
  return out;
}

TEST_F(TableMarks, ControlsAroundRowsAndCells) {
  // The same wrapper serves rows and cells: what kind of control it becomes depends on where it
  // stands in the table.
  auto sdt = [](const std::string& type, const std::string& content) {
    return "<w:sdt><w:sdtPr>" + type + "</w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
  };
  const std::string row = Tr(Tc(R("r1")) + Tc(R("r2")));
  // The check box declares its namespace prefix itself, so it does not depend on the declarations
  // at the root of the body.
  const std::string checkBoxRows = Tbl(sdt("<w14:checkbox xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"/>", row));
  const std::string textRows = Tbl(sdt("<w:text/>", row));
  // Only the second cell is inside the control, so c1 must not appear in the field's text.
  const std::string cells = Tbl(Tr(Tc(R("c1")) + sdt("<w:richText/>", Tc(R("c2")))));
  // The same control is imported under different option words. Keeping gives a typed field around
  // the text. With form fields alone, the text control becomes a host field of kind 16, while the
  // check box around rows leaves no field of that name. With both options the check box falls back
  // to the typed field.
  const struct {
    const char* what;
    std::string body;
    uint32_t options;
    const char16_t* name;         // the typed field's name, or null for none
    std::vector<std::u16string> texts;  // the text of each such field
    uint32_t formKind;            // runs of a host form field of this kind, or 0 for none
  } cases[] = {
      {"a control around rows, kept", textRows, fieldtest::kKeep, u"SDTROW", {u"r1\nr2\n"}, 0},
      {"a check box around rows cannot be a host field: kept as markup", checkBoxRows,
       fieldtest::kKeep | fieldtest::kFormFields, u"SDTROW", {u"r1\nr2\n"}, 0},
      {"a check box around rows, neither kept nor a host field", checkBoxRows, fieldtest::kFormFields, u"SDTROW", {}, 0},
      {"a text control around rows becomes a host text field", textRows, fieldtest::kFormFields, nullptr, {}, 16},
      {"a control around a cell, kept", cells, fieldtest::kKeep, u"SDTCELL", {u"c2\n"}, 0},
      {"a control around a cell, not kept", cells, 0, u"SDTCELL", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body + P(R("after")), c.options);
    ASSERT_EQ(r.code, 0);
    const fieldtest::Story& main = r.fields.main;
    // A null name skips this check, while a name with an empty list demands that no such field
    // exists.
    if (c.name) {
      EXPECT_EQ(FieldTexts(main, c.name), c.texts);
    }
    // A run counts only if it has a field id as well as the kind asked for, so plain text of the
    // same kind is not taken for a form field.
    bool form = false;
    for (const auto& run : main.runs) form = form || (run.fieldId != 0 && run.kind == c.formKind);
    EXPECT_EQ(form, c.formKind != 0);
    // The cells' text is there in every case.
    EXPECT_TRUE(r.Text().find(u"r2") != std::u16string::npos || r.Text().find(u"c2") != std::u16string::npos);
  }
}

}  // namespace
}  // namespace marktest
