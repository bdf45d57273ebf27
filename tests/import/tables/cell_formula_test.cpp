// Formula cells: a formula field that is a cell's whole content becomes the cell's formula
// with its number format and direction, the field and its text leave the story, and the
// cells the formula adds up are marked numeric (with the document's separators made the
// standard ones).
#include <gtest/gtest.h>

#include "import/tables/table_model.h"
#include "import/tables/table_support.h"

namespace {

using namespace tabletest;

constexpr uint32_t kKeepFields = 0x80000;

std::string Formula(const std::string& instruction, const std::string& result) {
  return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" +
         instruction + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result +
         "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

Result ImportKept(const std::string& body, const std::string& settings = "") {
  Options o;
  o.optionWord = kKeepFields;
  o.settings = settings;
  return Import(body, o);
}

std::string Column(const std::string& last) {
  return Tbl(Grid({2000}) + Tr(Tc(P("12"))) + Tr(Tc(P("abc"))) + Tr(Tc(P(" -3"))) + Tr(Tc(P(""))) + Tr(Tc(last)));
}

TEST(CellFormula, SumAboveBecomesTheCellsFormula) {
  const Result r = ImportKept(Column(Formula(R"( = SUM(ABOVE) \# "0.00" )", "9")));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.violations.empty()) << r.violations.front();
  ASSERT_EQ(r.blocks[0].tables.size(), 5u);
  const Cell& f = r.T(4).cells.at(0);
  EXPECT_EQ(f.formula, u"SUM(ABOVE)");
  EXPECT_EQ(f.numberFormat, u"0.00");
  EXPECT_EQ(f.option, 1);
  EXPECT_EQ(Narrow(f.text), "/");  // the result text left with the field
  EXPECT_EQ(r.text.find(u'9'), std::u16string::npos);
  EXPECT_EQ(r.blocks[0].secondFlags & 1, 1);
  // The numbers above are numeric; text is not; an empty cell counts as a number.
  EXPECT_EQ(r.T(0).cells[0].option, 1);
  EXPECT_EQ(r.T(1).cells[0].option, 0);
  EXPECT_EQ(r.T(2).cells[0].option, 1);
  EXPECT_EQ(r.T(3).cells[0].option, 1);
  // No field is left.
  for (const auto& run : r.blocks[0].runs) EXPECT_EQ(run.fieldId, 0);
}

struct FormulaCase {
  const char* what;
  std::string content;
  std::u16string formula, numberFormat;
  bool numericAbove;  // the "12" cell above
};

class Formulas : public testing::TestWithParam<FormulaCase> {};

TEST_P(Formulas, GiveTheCellsTexts) {
  const FormulaCase& c = GetParam();
  const Result r = ImportKept(Column(c.content));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.blocks[0].tables.size(), 5u);
  const Cell& f = r.T(4).cells.at(0);
  EXPECT_EQ(f.formula, c.formula);
  EXPECT_EQ(f.numberFormat, c.numberFormat);
  EXPECT_EQ(r.T(0).cells[0].option, c.numericAbove ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Formulas,
    testing::Values(
        // The function name must be upper case; only the direction is compared without case.
        FormulaCase{"lower case", Formula(" = sum(above) ", "9"), u"sum(above)", u"", false},
        FormulaCase{"other switch", Formula(R"( = SUM(ABOVE) \* MERGEFORMAT )", "9"), u"SUM(ABOVE)", u"", true},
        FormulaCase{"below", Formula(" = PRODUCT( BELOW ) ", "9"), u"PRODUCT( BELOW )", u"", false},
        // A formula that is only part of its cell stays a field.
        FormulaCase{"part of a cell", "<w:p><w:r><w:t>total </w:t></w:r></w:p>" + Formula(" = SUM(ABOVE) ", "9"), u"", u"", false}),
    [](const testing::TestParamInfo<FormulaCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Formulas to the left and right mark their row's cells; numbers keep the document's
// separators only until they are marked, then read with the standard ones.
TEST(CellFormula, RowFormulasAndDocumentSeparators) {
  const std::string settings = R"(<w:decimalSymbol w:val=","/><w:listSeparator w:val=";"/>)";
  const Result r = ImportKept(Tbl(Grid({2000, 2000, 2000}) +
                                  Tr(Tc(P("1.234,5")) + Tc(P(",5")) + Tc(Formula(" = SUM(LEFT) ", "7")))),
                              settings);
  ASSERT_EQ(r.code, 0);
  const Table& t = r.T(0);
  ASSERT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.cells[0].option, 1);
  EXPECT_EQ(t.cells[1].option, 1);
  EXPECT_EQ(Narrow(t.cells[0].text), "1,234.5/");
  EXPECT_EQ(Narrow(t.cells[1].text), ".5/");
  EXPECT_EQ(t.cells[2].formula, u"SUM(LEFT)");
}

// Without keep-fields mode the formula's result is plain text of the cell.
TEST(CellFormula, WithoutKeptFieldsTheResultStays) {
  const Result r = Import(Column(Formula(" = SUM(ABOVE) ", "9")));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Narrow(r.T(4).cells.at(0).text), "9/");
  EXPECT_TRUE(r.T(4).cells.at(0).formula.empty());
}

TEST(TableFormulaDirections, TestTableFormula) {
  const std::pair<std::u16string_view, uint32_t> cases[] = {
      {u"SUM(ABOVE)", kw::tcell::kFormulaAbove},
      {u"SUM( above )", kw::tcell::kFormulaAbove},
      {u"AVERAGE(LEFT)+MAX(RIGHT)", kw::tcell::kFormulaLeft | kw::tcell::kFormulaRight},
      {u"sum(ABOVE)", 0},
      {u"SUMX(ABOVE)", 0},
      {u"SUM(ABOVE", 0},
      {u"ABOVE", 0},
      {u"COUNT (BELOW)", kw::tcell::kFormulaBelow},
      {u"SUM(A1:B2)", 0},
  };
  for (const auto& [text, mask] : cases) EXPECT_EQ(kw::TestTableFormula(text), mask) << kw::TestTableFormula(text);
}

// A degraded table keeps its text, but a formula cell's field is not restored: its result
// left the story when the cell ended.
TEST(CellFormula, ADegradedTableLosesTheFormulaResult) {
  std::string cells;
  for (int i = 0; i < 4100; ++i) cells += Tc(P("c"));
  const Result r = ImportKept(Tbl(Tr(Tc(Formula(" = SUM(ABOVE) ", "42"))) + Tr(cells)));
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.blocks[0].tables.empty());
  EXPECT_EQ(r.text.find(u"42"), std::u16string::npos);
  EXPECT_NE(r.text.find(u"c\nc\n"), std::u16string::npos);
}

}  // namespace
