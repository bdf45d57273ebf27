// Bookmarks under the two option bits: ranges in the document record or the header's
// block, bookmark fields at their starts, the names dropped, stripped and kept.
#include <gtest/gtest.h>

#include "import/fields/field_test_support.h"

namespace {

using namespace fieldtest;

std::string Start(int id, const std::string& name, const std::string& extra = "") {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"" + extra + "/>";
}
std::string Stop(int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; }

std::vector<std::u16string> FieldNames(const Story& s) {
  std::vector<std::u16string> names;
  for (const auto* r : s.FieldRuns()) {
    EXPECT_EQ(r->kind, kw::fieldkind::kBookmark);
    EXPECT_EQ(r->length, 0u);
    const Data* d = s.DataOf(r->fieldId);
    if (!d) continue;
    names.push_back(d->Units());
    // The name without a terminator; the value word is its byte length plus 2.
    EXPECT_EQ(d->value, d->bytes.size() + 2);
  }
  return names;
}

TEST(Bookmarks, UnderBothOptionBits) {
  // "abc" with a bookmark over "b"; a point bookmark after "c"; "de" with one over both.
  const std::string body = P(R("a") + Start(1, "one") + R("b") + Stop(1) + R("c") + Start(2, "point") + Stop(2)) +
                           P(Start(3, "qxbm_7_Decorated") + R("de") + Stop(3));
  struct Case {
    uint32_t options;
    std::vector<Range> ranges;
    std::vector<std::u16string> fields;
  } cases[] = {
      {0, {}, {}},
      {kRanges, {{1, 2, u"one"}, {4, 6, u"Decorated"}}, {}},
      {kLinks, {}, {u"one", u"point", u"Decorated"}},
      // With both, a bookmark that becomes a range loses its field; a collapsed one keeps it.
      {kRanges | kLinks, {{1, 2, u"one"}, {4, 6, u"Decorated"}}, {u"point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Result r = ImportBody(body, c.options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, std::u16string(u"abc\nde\n") + u'\0');
    EXPECT_EQ(r.documentBookmarks, c.ranges);
    EXPECT_EQ(FieldNames(r.main), c.fields);
  }
}

TEST(Bookmarks, NamesDroppedAndKept) {
  const std::string longName(60, 'L');
  const std::string body = P(Start(1, "_GoBack") + Start(2, "_Toc123") + Start(3, "_TOCx") + Start(4, "Zeichen_\xC3\xA4") +
                             Start(5, longName) + Start(6, "col", " w:colFirst=\"0\" w:colLast=\"1\"") +
                             Start(4, "again") + "<w:bookmarkStart w:id=\"x\" w:name=\"bad\"/>" + Start(7, "") + R("text") +
                             Stop(1) + Stop(2) + Stop(3) + Stop(4) + R("s") + Stop(5) + Stop(6) + Stop(7));
  const Result r = ImportBody(body, kRanges);
  ASSERT_EQ(r.code, 0);
  // Internal names, a column bookmark, a second start of one id, an id that does not
  // parse and an empty name leave nothing; other names stay as they come, whatever their
  // length.
  EXPECT_EQ(r.documentBookmarks,
            (std::vector<Range>{{0, 5, std::u16string(longName.begin(), longName.end())}, {0, 4, U("Zeichen_\xC3\xA4")}}));
  // Of two bookmarks over one span only the first becomes a range.
  const Result twice = ImportBody(P(Start(1, "first") + Start(2, "second") + R("t") + Stop(1) + Stop(2)), kRanges);
  EXPECT_EQ(twice.documentBookmarks, (std::vector<Range>{{0, 1, u"first"}}));
  // Without the range option a column bookmark is not refused as one.
  const Result fields = ImportBody(P(Start(6, "col", " w:colFirst=\"0\"") + R("t") + Stop(6)), kLinks);
  EXPECT_EQ(FieldNames(fields.main), (std::vector<std::u16string>{u"col"}));
}

TEST(Bookmarks, OpenCollapsedAndOverlapping) {
  const std::string body =
      P(Start(1, "open") + R("ab") + Start(2, "outer") + R("cd") + Start(3, "overlap") + R("ef") + Stop(2) + R("gh") +
        Stop(3) + Start(4, "here") + Stop(4) + Start(5, "alsohere") + Stop(5));
  const Result r = ImportBody(body, kRanges | kLinks);
  ASSERT_EQ(r.code, 0);
  // A bookmark that never ends gives nothing; one overlapping another in part is
  // refused; of two collapsed bookmarks at one place only the first keeps its field.
  EXPECT_EQ(r.documentBookmarks, (std::vector<Range>{{2, 6, u"outer"}}));
  EXPECT_EQ(FieldNames(r.main), (std::vector<std::u16string>{u"here"}));
}

TEST(Bookmarks, HeaderBookmarksTravelInTheBlock) {
  Package p;
  p.body = P(R("body"));
  p.stories = {{"header1.xml", P(R("x") + Start(1, "inHeader") + R("yz") + Stop(1))}};
  Settings s;
  s.options = kRanges;
  const Result r = Import(p.Build(), s);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.documentBookmarks.empty());
  EXPECT_EQ(r.footer.ranges, (std::vector<Range>{{1, 3, u"inHeader"}}));
}

TEST(Bookmarks, ABookmarkAtAParagraphsStartGoesOverTheParagraphMark) {
  // A paragraph whose mark has run properties of its own and holds only a bookmark.
  const Result r = ImportBody(P("<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>" + Start(1, "mark") + Stop(1)) + P(R("next")), kLinks);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(FieldNames(r.main), (std::vector<std::u16string>{u"mark"}));
  EXPECT_EQ(r.main.FieldRuns()[0]->first, 1u);
}

}  // namespace
