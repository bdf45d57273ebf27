// Editable ranges through whole imports: w:permStart and w:permEnd with an editor, a group
// or nothing usable, ranges dropped, duplicates, order, columns outside tables, and ranges
// moved by the deletions of a form field's result.
#include <gtest/gtest.h>

#include "import/revisions/mark_test_support.h"

namespace marktest {
namespace {

std::string Start(const std::string& attrs) { return "<w:permStart " + attrs + "/>"; }
std::string End(const std::string& id) { return "<w:permEnd w:id=\"" + id + "\"/>"; }

TEST(EditableRanges, PairsBecomeRangesWithTheirEditor) {
  const struct {
    const char* what;
    std::string body;
    std::vector<Range> ranges;
  } cases[] = {
      {"an editor's range over its text", P(R("x") + Start("w:id=\"1\" w:ed=\"ann@example.com\"") + R("abc") + End("1") + R("y")),
       {{1, 4, u"ann@example.com", u"abc"}}},
      {"a group's range has no editor's name", P(Start("w:id=\"1\" w:edGrp=\"everyone\"") + R("abc") + End("1")),
       {{0, 3, u"", u"abc"}}},
      {"an empty editor drops the range", P(Start("w:id=\"1\" w:ed=\"\"") + R("abc") + End("1")), {}},
      {"an end right after the start drops the range", P(R("ab") + Start("w:id=\"1\" w:ed=\"a\"") + End("1") + R("c")), {}},
      {"a range that never ends is dropped", P(Start("w:id=\"1\" w:ed=\"a\"") + R("abc")), {}},
      {"a start without a readable id is passed over", P(Start("w:id=\"x\" w:ed=\"a\"") + R("abc") + End("x")), {}},
      {"a second start with the id is passed over",
       P(Start("w:id=\"1\" w:ed=\"a\"") + R("ab") + Start("w:id=\"1\" w:ed=\"b\"") + R("c") + End("1")),
       {{0, 3, u"a", u"abc"}}},
      {"an end with an unknown id is passed over",
       P(Start("w:id=\"1\" w:ed=\"a\"") + R("ab") + End("2") + R("c") + End("1")), {{0, 3, u"a", u"abc"}}},
      {"ranges over paragraphs", P(Start("w:id=\"1\" w:ed=\"a\"") + R("one")) + P(R("two") + End("1")),
       {{0, 7, u"a", u"one\ntwo"}}},
      {"two equal ranges leave one",
       P(Start("w:id=\"1\" w:ed=\"a\"") + Start("w:id=\"2\" w:ed=\"a\"") + R("abc") + End("1") + End("2")),
       {{0, 3, u"a", u"abc"}}},
      {"ranges in order of start, end and editor name",
       P(Start("w:id=\"1\" w:ed=\"zed\"") + Start("w:id=\"2\" w:ed=\"amy\"") + R("ab") + Start("w:id=\"3\"") + R("c") +
         End("3") + End("2") + End("1")),
       {{0, 3, u"amy", u"abc"}, {0, 3, u"zed", u"abc"}, {2, 3, u"", u"c"}}},
      {"a column range outside a table has no effect",
       P(Start("w:id=\"1\" w:ed=\"a\" w:colFirst=\"1\" w:colLast=\"1\"") + R("abc") + End("1")), {}},
      {"unequal columns have no effect",
       P(Start("w:id=\"1\" w:ed=\"a\" w:colFirst=\"0\" w:colLast=\"2\"") + R("abc") + End("1")), {}},
      {"one column given has no effect", P(Start("w:id=\"1\" w:ed=\"a\" w:colLast=\"2\"") + R("abc") + End("1")), {}},
      {"a range at block level, around paragraphs",
       Start("w:id=\"1\" w:ed=\"a\"") + P(R("one")) + End("1") + P(R("two")), {{0, 4, u"a", u"one\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.Ranges(), c.ranges);
  }
}

TEST(EditableRanges, DeletionsOfAFormFieldsResultMoveThem) {
  // A text control showing its placeholder text: the text after the U+0002 that stands for
  // it goes, and a range that started inside it starts where the deletion did (after the
  // U+0002); the ranges after it move back.
  const std::string control =
      "<w:sdt><w:sdtPr><w:showingPlcHdr/><w:text/></w:sdtPr><w:sdtContent>" + R("Click") +
      Start("w:id=\"1\" w:ed=\"a\"") + R("here") + "</w:sdtContent></w:sdt>";
  const Result r = ImportBody(P(R("ab") + control + R("cd") + End("1") + Start("w:id=\"2\" w:ed=\"b\"") + R("ef") + End("2")),
                              fieldtest::kFormFields);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Text(), std::u16string(u"ab\u0002cdef\n") + u'\0');
  EXPECT_EQ(r.Ranges(), (std::vector<Range>{{3, 5, u"a", u"cd"}, {5, 7, u"b", u"ef"}}));
}

}  // namespace
}  // namespace marktest
