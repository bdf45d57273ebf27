// Hyperlinks: links over the wrapped runs (external targets and bookmarks), the typed
// HYPERLINK field of keep-fields mode with its items built from the attributes, and the
// HYPERLINK field of instructions.
#include <gtest/gtest.h>

#include "import/fields/field_test_support.h"
#include "import/fields/hyperlinks.h"

namespace {

using namespace fieldtest;

// A story's text ends with U+0000 and the comparisons take in the whole string, so an expected
// text needs that unit too: Host(u"res\n") has five units, the three letters, the line feed and
// the zero.
std::u16string Host(std::u16string_view s) { return std::u16string(s) + u'\0'; }

// One row of the attribute test: the opening tag, the import options and the link expected from
// them. A row without a link has kind 0 and empty data; the paragraph's text is the same either
// way.
struct LinkCase {
  const char* what;
  std::string element;  // w:hyperlink with its attributes, around R("link")
  uint32_t options;
  // Rows that take their target from a relationship expect 1, rows with a bookmark alone expect 2.
  uint8_t kind;          // 0: no link
  std::u16string data;   // without the final U+0000
};

// The rows fix which attribute wins. With both r:id and w:anchor the relationship gives the
// target, and the anchor is joined to it after '#' unless the target has a fragment already. The
// anchor is no fallback for a relationship that fails: "nope" with Chapter1 gives no link,
// although Chapter1 alone gives one.
const LinkCase kLinkCases[] = {
    {"external target", "<w:hyperlink r:id=\"h1\">", 0, 1, u"http://example.org/a"},
    {"external target with an anchor", "<w:hyperlink r:id=\"h1\" w:anchor=\"part\">", 0, 1, u"http://example.org/a#part"},
    {"a target with its own fragment keeps it", "<w:hyperlink r:id=\"h2\" w:anchor=\"part\">", 0, 1,
     u"http://example.org/b#frag"},
    {"mail target", "<w:hyperlink r:id=\"h3\">", 0, 1, u"mailto:a@example.org?subject=Hi"},
    {"relative target without a document folder", "<w:hyperlink r:id=\"h4\">", 0, 1, u"..\\up\\file.txt"},
    {"bookmark", "<w:hyperlink w:anchor=\"Chapter1\">", 0, 2, u"Chapter1"},
    {"LibreOffice's heading bookmark", "<w:hyperlink w:anchor=\"__RefHeading___Toc1\">", kHostKeeps, 2,
     u"__RefHeading___Toc1"},
    {"an internal bookmark gives no link", "<w:hyperlink w:anchor=\"_Toc123456\">", 0, 0, u""},
    {"_GoBack gives no link", "<w:hyperlink w:anchor=\"_GoBack\">", 0, 0, u""},
    {"an internal relationship gives no link", "<w:hyperlink r:id=\"h5\">", 0, 0, u""},
    {"a missing relationship gives no link", "<w:hyperlink r:id=\"nope\" w:anchor=\"Chapter1\">", 0, 0, u""},
    {"a relationship of another type gives no link", "<w:hyperlink r:id=\"h6\">", 0, 0, u""},
    {"a target with a raw TAB gives no link", "<w:hyperlink r:id=\"h7\">", 0, 0, u""},
    {"a file URL with an escaped line feed gives no link", "<w:hyperlink r:id=\"h8\">", 0, 0, u""},
    {"no attributes", "<w:hyperlink>", 0, 0, u""},
};

// The body picks a relationship by its id. The id "nope" must stay out of both lists below,
// because one row relies on its not being found.
Package LinkPackage(const std::string& body) {
  Package p;
  p.body = body;
  // "&#9;" is an XML character reference, so h7's target holds a real TAB once the part is parsed.
  // The "%0A" of h8 is still three plain characters then and turns into a line feed only where the
  // URL is decoded.
  p.links = {{"h1", "http://example.org/a"}, {"h2", "http://example.org/b#frag"},
             {"h3", "mailto:a@example.org?subject=Hi"}, {"h4", "../up/file.txt"},
             {"h7", "http://example.org/a&#9;b"}, {"h8", "file:///C:/a%0Ab"}};
  // Written as raw XML because each differs from the links above in one point: h5 has no
  // TargetMode, which means an internal target, and h6 is external but has the image type.
  p.raw = std::string("<Relationship Id=\"h5\" Type=\"") + kR + "/hyperlink\" Target=\"http://example.org/internal\"/>" +
          "<Relationship Id=\"h6\" Type=\"" + kR + "/image\" Target=\"http://example.org/x.png\" TargetMode=\"External\"/>";
  return p;
}

TEST(Hyperlinks, LinksOverTheirRuns) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.options = c.options;
    // The text on both sides shows where the link begins and ends: "a " and " b" have to stay
    // outside it.
    const Result r = Import(LinkPackage(P(R("a ") + c.element + R("link") + "</w:hyperlink>" + R(" b"))).Build(), s);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, Host(u"a link b\n"));  // the runs stay whatever the link becomes
    // A link that is not made must leave nothing behind, neither a field on the runs nor an
    // orphaned data entry.
    if (c.kind == 0) {
      EXPECT_EQ(r.main.FieldCount(), 0u);
      EXPECT_TRUE(r.main.data.empty());
      continue;
    }
    const auto runs = r.main.FieldRuns();
    // Stops the test before runs[0] is read from an empty list. The count of one also proves that
    // the neighbouring runs carry no field.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->kind, c.kind);
    EXPECT_EQ(runs[0]->text, u"link");
    ASSERT_EQ(r.main.data.size(), 1u);
    // The data has a final U+0000 of its own, so "Chapter1" is stored as nine units.
    EXPECT_EQ(r.main.data[0].Units(), c.data + u'\0');
  }
}

TEST(Hyperlinks, WhereNoLinkIsMade) {
  // Empty: no field left; in an instruction: its runs dropped; inside a kept field: no
  // link of its own, the runs stay in the kept field.
  const Result empty = Import(LinkPackage(P(R("a") + "<w:hyperlink r:id=\"h1\"></w:hyperlink>" + R("b"))).Build());
  // The table test shows that h1 gives a link around a run, so here it is the lack of runs alone
  // that prevents one.
  EXPECT_EQ(empty.main.FieldCount(), 0u);
  EXPECT_TRUE(empty.main.data.empty());
  // The link stands between Begin and Separate, where text belongs to the instruction, so "gone"
  // goes with "IF " and just the field's result is left.
  const Result inInstruction = Import(LinkPackage(P(Begin() + Instr("IF ") + "<w:hyperlink r:id=\"h1\">" + R("gone") +
                                                    "</w:hyperlink>" + Separate() + R("res") + End()))
                                          .Build());
  EXPECT_EQ(inInstruction.main.text, Host(u"res\n"));
  Settings keep;
  keep.options = kKeep;
  const Result inKept = Import(LinkPackage(P(Begin() + Instr(" TOC \\h ") + Separate() + "<w:hyperlink w:anchor=\"x\">" +
                                             R("entry") + "</w:hyperlink>" + End()))
                                   .Build(),
                               keep);
  // A count of one means that the link inside the result made no second field; the typed kind
  // below shows that the field left is the outer one and not a bookmark link.
  ASSERT_EQ(inKept.main.FieldCount(), 1u);
  EXPECT_EQ(inKept.main.FieldRuns()[0]->kind, kw::fieldkind::kTyped);
  EXPECT_EQ(inKept.main.FieldRuns()[0]->text, u"entry");
}

TEST(Hyperlinks, HyperlinkFieldsOfInstructions) {
  struct Case {
    // The text goes into XML, hence "&quot;" for the quotes. Four backslashes in a literal here
    // are two in the instruction, and the field syntax reads those as one, so the data holds
    // C:\dir\f.txt.
    const char* instruction;
    uint32_t options;
    uint8_t kind;
    std::u16string data;
  } cases[] = {
      {" HYPERLINK &quot;http://example.org/x&quot; ", fieldtest::kLinks, 1, u"http://example.org/x"},
      {" HYPERLINK &quot;http://example.org/x&quot; \\l &quot;sec&quot; ", fieldtest::kLinks, 1, u"http://example.org/x#sec"},
      {" HYPERLINK \\l &quot;_Toc12345&quot; ", fieldtest::kLinks, 2, u"_Toc12345"},  // internal names stay here
      {" HYPERLINK \\l target ", kHostKeeps, 2, u"target"},
      {" HYPERLINK &quot;C:\\\\dir\\\\f.txt&quot; ", fieldtest::kLinks, 1, u"C:\\dir\\f.txt"},
      {" HYPERLINK &quot;http://example.org/x&quot; ", 0, 0, u""},  // without the option: text only
      {" HYPERLINK \\o &quot;tip&quot; ", fieldtest::kLinks, 0, u""},          // neither target nor location
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    const Result r = ImportBody(P(R("a ") + Field(c.instruction, R("link")) + R(" b")), c.options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.main.text, Host(u"a link b\n"));
    if (c.kind == 0) {
      EXPECT_EQ(r.main.FieldCount(), 0u);
      continue;
    }
    ASSERT_EQ(r.main.FieldCount(), 1u);
    EXPECT_EQ(r.main.FieldRuns()[0]->kind, c.kind);
    // Asking by field id shows that the field covers "link" alone and none of the text around it.
    EXPECT_EQ(r.main.FieldText(r.main.FieldRuns()[0]->fieldId), u"link");
    EXPECT_EQ(r.main.data[0].Units(), c.data + u'\0');
  }
}

// In keep-fields mode, with HYPERLINK among the kept types.
Result KeptLink(const std::string& element, const std::vector<std::pair<std::string, std::string>>& links) {
  // The caller passes the opening tag only; the end tag is added here.
  Package p = LinkPackage(P(element + R("link") + "</w:hyperlink>"));
  // Replaces the list that LinkPackage filled, so h1 to h4, h7 and h8 are not found in these
  // tests. A caller has to supply each relationship that its element names.
  p.links = links;
  Settings s;
  s.options = kKeep;
  s.fieldNames = std::vector<std::u16string>{u"HYPERLINK"};
  return Import(p.Build(), s);
}

TEST(Hyperlinks, KeptLinksRebuildTheInstructionsItems) {
  // A file path with backslashes, a tooltip, no history: the target's backslashes are
  // doubled and "\h" closes the items.
  const Result r = KeptLink("<w:hyperlink r:id=\"f\" w:tooltip=\"tip\">", {{"f", "C:\\dir\\f.txt"}});
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.main.data.size(), 1u);
  EXPECT_EQ(r.main.data[0].kind, kw::fieldkind::kTyped);
  // The relationship reader turns '\' into '/', as the package's part names want it.
  EXPECT_EQ(r.main.data[0].Items(), (std::vector<std::u16string>{u"HYPERLINK", u"\"C:/dir/f.txt\"", u"\\o \"tip\"", u"\\h"}));
  // With w:history="1" the closing "\h" is absent, and without a relationship "\l" directly
  // follows the field name. The anchor a\b becomes a\\b, as a backslash is an escape character
  // inside a quoted argument.
  const Result history = KeptLink("<w:hyperlink w:anchor=\"a\\b\" w:history=\"1\" w:tgtFrame=\"_blank\" w:docLocation=\"d\">", {});
  EXPECT_EQ(history.main.data[0].Items(),
            (std::vector<std::u16string>{u"HYPERLINK", u"\\l \"a\\\\b\"", u"\\t \"_blank\"", u"\\s \"d\""}));
}

TEST(Hyperlinks, KeptLinkItemsEqualThoseOfTheInstruction) {
  // Values without a double quote give exactly the items that the instruction made of
  // them gives.
  const Result built = KeptLink("<w:hyperlink r:id=\"t\" w:anchor=\"sec 2\" w:tooltip=\"a b\" w:tgtFrame=\"f\">",
                                {{"t", "http://example.org/p?q=1"}});
  Settings s;
  s.options = kKeep;
  s.fieldNames = std::vector<std::u16string>{u"HYPERLINK"};
  Package p;
  // Items are compared in order, so the switches must stand here as the builder writes them: \l,
  // \o, \t, then \h for the missing w:history.
  p.body = P(Field(" HYPERLINK &quot;http://example.org/p?q=1&quot; \\l &quot;sec 2&quot; \\o &quot;a b&quot; \\t "
                   "&quot;f&quot; \\h ",
                   R("link")));
  const Result tokenised = Import(p.Build(), s);
  ASSERT_EQ(built.main.data.size(), 1u);
  ASSERT_EQ(tokenised.main.data.size(), 1u);
  EXPECT_EQ(built.main.data[0].Items(), tokenised.main.data[0].Items());
}

TEST(Hyperlinks, QuotesInTheValuesCannotAddSwitches) {
  // A tooltip that would close its argument and open another switch stays one argument.
  const Result r = KeptLink("<w:hyperlink r:id=\"q\" w:anchor=\"x&quot;y\" w:tooltip=\"x&quot; \\o &quot;y\">",
                            {{"q", "http://example.org/a&quot;b"}});
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.main.data.size(), 1u);
  // In the target a quote becomes %22, in the other values it becomes \". Backslashes have to be
  // doubled before the quotes are escaped, or in the same pass: doubled afterwards, \" would turn
  // into \\" and close the argument early.
  EXPECT_EQ(r.main.data[0].Items(),
            (std::vector<std::u16string>{u"HYPERLINK", u"\"http://example.org/a%22b\"", u"\\l \"x\\\"y\"",
                                         u"\\o \"x\\\" \\\\o \\\"y\"", u"\\h"}));
}

// A name is internal when one of the known prefixes, in either case, is followed by digits:
// "_Toc1" is, "_Toc" is not. "_GoBack" counts as a whole name, so a further letter makes it an
// ordinary bookmark.
TEST(Hyperlinks, InternalBookmarkNames) {
  struct Case {
    std::u16string name;
    bool internal;
  } cases[] = {
      {u"_Toc1", true},         {u"_TOC123456", true},  {u"_Ref9", true},         {u"_hlk1", true},
      {u"_Hlt77", true},        {u"_GoBack", true},     {u"_GOBACKX", false},      {u"_Toc", false},
      {u"__RefHeading__1", false}, {u"Toc_1", false},  {u"_Other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(kw::IsInternalBookmark(c.name), c.internal);
  }
  // Pairs that are doubled already are doubled again: the three backslashes of the input become
  // six.
  EXPECT_EQ(kw::DoubleBackslashes(u"a\\b\\\\c"), u"a\\\\b\\\\\\\\c");
}

}  // namespace
