// How fields nest and end: fields inside instructions, formula parents, simple fields,
// instruction text outside fields, how an empty result is finished, field characters
// sharing one run, fields left open, and the field state a story leaves behind.
#include <gtest/gtest.h>

#include "import/fields/field_test_support.h"

namespace {

using namespace fieldtest;

std::u16string Host(std::u16string_view s) { return std::u16string(s) + u'\0'; }

const Data* OnlyData(const Story& s) { return s.data.size() == 1 ? &s.data[0] : nullptr; }

TEST(FieldStructure, NestingAndEnds) {
  struct Case {
    const char* what;
    std::string body;
    uint32_t options;
    std::u16string text;
    std::vector<std::u16string> items;  // of the only field, when there is one
  } cases[] = {
      {"a field in another's instruction shows nothing of its own",
       P(Begin() + Instr("IF ") + Field("PAGE", R("1")) + Instr(" = 1 a b") + Separate() + R("res") + End()), 0,
       u"res\n", {}},
      {"kept, the outer field keeps its instruction without the inner one",
       P(Begin() + Instr(" IF ") + Field(" DATE ", R("1")) + Instr(" = 1 a b") + Separate() + R("res") + End()), kKeep,
       u"res\n", {u"IF", u"=", u"1", u"a", u"b"}},
      {"a formula takes the instruction text after the inner field's separator",
       P(Begin() + Instr("= ") + Begin() + Instr("SEQ x") + Separate() + Instr("5") + End() + Instr(" + 1") + Separate() +
         R("6") + End()),
       kKeep, u"6\n", {u"=", u"5", u"+", u"1"}},
      {"a simple field in an instruction is not imported",
       P(Begin() + Instr("IF ") + "<w:fldSimple w:instr=\"DATE\">" + R("today") + "</w:fldSimple>" + Separate() +
         R("res") + End()),
       0, u"res\n", {}},
      {"a simple field's result is imported", P(R("a") + "<w:fldSimple w:instr=\" DATE \">" + R("today") + "</w:fldSimple>"),
       0, u"atoday\n", {}},
      {"kept, a simple field is a typed field",
       P(R("a") + "<w:fldSimple w:instr=\" DATE \\@ x \">" + R("today") + "</w:fldSimple>"), kKeep, u"atoday\n",
       {u"DATE", u"\\@ x"}},
      {"instruction text outside fields is text", P(Instr("plain")), 0, u"plain\n", {}},
      {"field characters sharing one run",
       P("<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>DATE</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:t>d</w:t><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>!</w:t></w:r>"),
       kKeep, u"d!\n", {u"DATE"}},
      {"a separator and an end without a field are ignored", P(Separate() + R("a") + End() + R("b")), 0, u"ab\n", {}},
      {"a second separator is ignored",
       P(Begin() + Instr("DATE") + Separate() + R("a") + Separate() + R("b") + End()), kKeep, u"ab\n", {u"DATE"}},
      {"an end without a separator parses the instruction then",
       P(R("x") + Begin() + Instr("DATE") + End() + R("y")), kKeep, u"xy\n", {u"DATE"}},
      {"begin and separate without an end keep the result",
       P(Begin() + Instr("DATE") + Separate() + R("kept")), kKeep, u"kept\n", {u"DATE"}},
      {"an unbalanced begin hides the rest of its story",
       P(R("shown ") + Begin() + Instr("DATE ") + R("hidden")) + P(R("hidden too")), 0, u"shown \n", {}},
      {"an instruction of a backslash only is no field", P(Field(" \\ ", R("r"))), kKeep, u"r\n", {}},
      {"w:delInstrText counts as instruction text",
       P(Begin() + "<w:r><w:delInstrText>DATE</w:delInstrText></w:r>" + Separate() + R("d") + End()), kKeep, u"d\n",
       {u"DATE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body, c.options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, Host(c.text));
    if (c.items.empty()) {
      EXPECT_EQ(r.main.FieldCount(), 0u);
    } else {
      ASSERT_EQ(r.main.FieldCount(), 1u);
      ASSERT_NE(OnlyData(r.main), nullptr);
      EXPECT_EQ(OnlyData(r.main)->Items(), c.items);
    }
  }
}

TEST(FieldStructure, AFieldWithoutResultKeepsAnEmptyMark) {
  // Kept with an empty result after text: an empty run carries the field.
  const Result r = ImportBody(P(R("a") + Field(" DATE ", "") + R("b")), kKeep);
  ASSERT_EQ(r.code, 0);
  const auto runs = r.main.FieldRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->length, 0u);
  EXPECT_EQ(runs[0]->first, 2u);
  // A hyperlink over nothing leaves no field (it is finished with option 4).
  const Result link = ImportBody(P(R("a") + "<w:hyperlink w:anchor=\"x\"></w:hyperlink>" + R("b")));
  EXPECT_EQ(link.main.FieldCount(), 0u);
  EXPECT_TRUE(link.main.data.empty());
  // A kept form field whose result is empty takes the empty run the removed bookmark
  // of its name left behind (option 1).
  const std::string ff = "<w:ffData><w:name w:val=\"Text1\"/><w:textInput/></w:ffData>";
  const Result form = ImportBody(P("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Text1\"/>" +
                                   Field(" FORMTEXT ", "", ff) + "<w:bookmarkEnd w:id=\"1\"/>" + R("b")),
                                 kKeep | kLinks);
  ASSERT_EQ(form.code, 0);
  ASSERT_EQ(form.main.FieldCount(), 1u);
  EXPECT_EQ(form.main.FieldRuns()[0]->kind, kw::fieldkind::kTyped);
  EXPECT_EQ(form.main.FieldRuns()[0]->length, 0u);
}

TEST(FieldStructure, PageFieldsTakeTheFormatOfTheirResult) {
  // The mark of a page field takes the format of the field's result (its text dropped).
  const Result r = ImportFooter(P(R("p") + Begin() + Instr("PAGE") + Separate() +
                                  "<w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r>" + End()));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.footer.text, Host(u"p"));
  const auto runs = r.footer.FieldRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->kind, kw::fieldkind::kPageNumber);
  EXPECT_EQ(runs[0]->length, 0u);
}

TEST(FieldStructure, ABookmarkRightBeforeAPageFieldInAFooter) {
  // The bookmark's empty mark stands where the page field would go: no page field is
  // made there (two empty marks never stand side by side), and its result is dropped.
  const Result r = ImportFooter(P(R("p") + "<w:bookmarkStart w:id=\"1\" w:name=\"here\"/>" + Field("PAGE", R("1")) +
                                  "<w:bookmarkEnd w:id=\"1\"/>" + R("q")),
                                kLinks);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.footer.text, Host(u"pq"));
  const auto runs = r.footer.FieldRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->kind, kw::fieldkind::kBookmark);
}

TEST(FieldStructure, DocumentsNeverPutTwoEmptyMarksSideBySide) {
  // Bookmarks, page fields and empty typed fields one after another in a footer: every
  // empty field run is followed by a run with text (or ends the story), so empty-run
  // removal never meets one mark right after another.
  const std::string b1 = "<w:bookmarkStart w:id=\"1\" w:name=\"one\"/><w:bookmarkEnd w:id=\"1\"/>";
  const std::string b2 = "<w:bookmarkStart w:id=\"2\" w:name=\"two\"/><w:bookmarkEnd w:id=\"2\"/>";
  const Result r = ImportFooter(P(b1 + b2 + Field("PAGE", R("1")) + Field("NUMPAGES", R("2")) + Field(" DATE ", "") + b1) +
                                    P(b2 + Field("PAGE", R("1"))),
                                kLinks | kKeep);
  ASSERT_EQ(r.code, 0);
  const auto& runs = r.footer.runs;
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    EXPECT_FALSE(runs[i].length == 0 && runs[i].fieldId != 0 && runs[i + 1].length == 0 && runs[i + 1].fieldId != 0) << i;
}

}  // namespace
