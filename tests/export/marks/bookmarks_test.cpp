// Bookmarks through QX_Export: where collapsed marks and ranges are written, how names are
// made unique within 40 units, and that ids never repeat.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "export/export_harness.h"
#include "host/host_document_builder.h"
#include "host/host_document_description.h"

namespace kw::test {
namespace {

using Bookmarks = ExportTest;

// 41 units of name text, and names of other lengths cut from it.
const std::string k60 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
// Cuts from the front, so a shorter name is the beginning of each longer one, and names over 40
// units collide once they are cut.
std::string Units(size_t n) { return k60.substr(0, n); }

TEST_F(Bookmarks, MarksAndRangesStandBetweenTheCharactersOfTheirPositions) {
  struct Case {
    const char* what;
    std::string description;
    std::string tokens;
  };
  // A paragraph mark takes one position: ab is at 0 and 1, its mark at 2, cd at 3 and 4 and the
  // last mark at 5.
  const std::string two = "paragraph\nrun : ab\nparagraph\nrun : cd\n";
  const std::string letters = "paragraph\nrun : abcdefghijklmnopqrstuvwxy\n";
  // Range ends are exclusive, so 6 to 10 covers beta. In the tokens ^ and / open and close a
  // paragraph and square brackets hold a run, which is split wherever a bookmark's edge falls
  // inside it. In the overlapping case outer closes at 10 while over runs on to 15, so the pairs
  // need not nest.
  const Case cases[] = {
      {"a collapsed mark at a paragraph's start goes before that paragraph", two + "mark 3 m\n",
       "^[ab]/<bm:m></bm:m>^[cd]/"},
      {"a collapsed mark at the story's start", two + "mark 0 m\n", "<bm:m></bm:m>^[ab]/^[cd]/"},
      {"a collapsed mark inside a word splits its run", two + "mark 1 m\n", "^[a]<bm:m></bm:m>[b]/^[cd]/"},
      {"a collapsed mark at a paragraph's end", two + "mark 2 m\n", "^[ab]<bm:m></bm:m>/^[cd]/"},
      {"a range over part of a run", "paragraph\nrun : Alpha beta gamma\ndocbookmark 6 10 beta\n",
       "^[Alpha ]<bm:beta>[beta]</bm:beta>[ gamma]/"},
      {"nested ranges, and one overlapping them", letters + "docbookmark 0 10 outer\ndocbookmark 2 5 inner\n"
       "docbookmark 5 15 over\n",
       "<bm:outer>^[ab]<bm:inner>[cde]</bm:inner><bm:over>[fghij]</bm:outer>[klmno]</bm:over>[pqrstuvwxy]/"},
      {"a range over a paragraph mark", two + "docbookmark 1 4 across\n", "^[a]<bm:across>[b]/^[c]</bm:across>[d]/"},
      {"a range over a whole paragraph ends in it", two + "docbookmark 3 5 second\n",
       "^[ab]/<bm:second>^[cd]</bm:second>/"},
      {"a range and a mark past the story's end go out at its end", two + "docbookmark 4 900 far\nmark 800 late\n",
       "^[ab]/^[c]<bm:far>[d]/</bm:far><bm:late></bm:late>"},
      {"equal names: the second decorated", two + "docbookmark 0 1 dup\ndocbookmark 3 4 dup\n",
       "<bm:dup>^[a]</bm:dup>[b]/<bm:qxbm_1_dup>^[c]</bm:qxbm_1_dup>[d]/"},
      {"a name that looks decorated is decorated again", two + "docbookmark 0 1 qxbm_7_x\n",
       "<bm:qxbm_1_qxbm_7_x>^[a]</bm:qxbm_1_qxbm_7_x>[b]/^[cd]/"},
      {"a name index of 0 or past the names gives a decorated empty name",
       two + "mark 1 index=0\nmark 2 index=9\n", "^[a]<bm:qxbm_1_></bm:qxbm_1_>[b]<bm:qxbm_2_></bm:qxbm_2_>/^[cd]/"},
      {"an end before its start is taken at the start", two + "docbookmark 2 1 back\n",
       "^[ab]<bm:back></bm:back>/^[cd]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MarkupTokens(ExportedBody(c.description)), c.tokens);
  }
}

TEST_F(Bookmarks, TextSplitByAMarkKeepsOneRunFormat) {
  const std::string xml = ExportedBody("paragraph\nrun bold size=280 : Alpha beta\nmark 3 m\n");
  // The class [\s\S] is used because a dot does not match a line break, and the lazy match stops
  // at the first closing tag, so each run gives its own properties.
  const std::regex rPr("<w:r>\\s*(<w:rPr>[\\s\\S]*?</w:rPr>)");
  std::vector<std::string> formats;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), rPr); it != std::sregex_iterator(); ++it)
    formats.push_back((*it)[1].str());
  // The mark at 3 parts "Alp" from "ha beta", so two runs are expected; with fewer there would be
  // nothing to compare.
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0], formats[1]);
  EXPECT_NE(formats[0].find("<w:b/>"), std::string::npos);
}

TEST_F(Bookmarks, NamesAreWrittenWithinFortyUnitsAndReferencesFollowThem) {
  // A REF, a PAGEREF, an anchor-only link and a stored "REF" to each of three names.
  const std::string names[] = {Units(40), Units(41), Units(60)};
  std::string d = "paragraph\nrun : x\n";
  // All three names share their first 40 units and have the same range, so only the first can keep
  // the cut name undecorated.
  for (int i = 0; i < 3; ++i) d += "docbookmark 0 1 " + names[i] + "\n";
  d += "paragraph\n";
  uint32_t id = 1;
  for (int i = 0; i < 3; ++i) {
    // Each name takes four field ids, which makes 1 to 12 in all. The | in the description stands
    // for the NUL between the parts of a typed field.
    const std::string fields[] = {
        "fielddata " + std::to_string(id) + " typed 0 REF|" + names[i] + "|\\h",
        "fielddata " + std::to_string(id + 1) + " typed 0 PAGEREF|" + names[i],
        "fielddata " + std::to_string(id + 2) + " linkBookmark 0 " + names[i],
        "fielddata " + std::to_string(id + 3) + " instruction 0 REF " + names[i] + " \\h",
    };
    // Kept in the order of the records above, since a run and its record meet through the same id.
    const char* kinds[] = {"typed", "typed", "linkBookmark", "instruction"};
    for (int k = 0; k < 4; ++k) {
      d += "run field=" + std::to_string(id + k) + " kind=" + kinds[k] + " : r\n";
      d += "run : ,\n";
    }
    for (const std::string& f : fields) d += f + "\n";
    id += 4;
  }
  const std::string xml = ExportedBody(d);
  const std::string c40 = Units(40);
  // The three bookmarks: the first as it is, the others cut and then decorated.
  EXPECT_NE(xml.find("w:name=\"" + c40 + "\""), std::string::npos);
  // The decoration takes 7 units, which leaves 33 for the name: 7 + 33 = 40.
  EXPECT_NE(xml.find("w:name=\"qxbm_1_" + Units(33) + "\""), std::string::npos);
  EXPECT_NE(xml.find("w:name=\"qxbm_2_" + Units(33) + "\""), std::string::npos);
  for (const std::string& n : {Units(41), Units(60)}) EXPECT_EQ(xml.find(n), std::string::npos) << n;
  // Every reference names the 40-unit form.
  EXPECT_EQ(Count(xml, " REF " + c40 + " \\h "), 6u);
  // One PAGEREF for each of the three names; the REF count is twice that, as the typed field and
  // the stored instruction each write one.
  EXPECT_EQ(Count(xml, " PAGEREF " + c40 + " "), 3u);
  EXPECT_EQ(Count(xml, " HYPERLINK \\l \"" + c40 + "\" "), 3u);
}

TEST_F(Bookmarks, CutsKeepSurrogatePairsAndDecorationsWithinFortyUnits) {
  struct Case {
    const char* what;
    std::string records;
    std::vector<std::string> names;
  };
  const std::string pair = "\xF0\x9F\x98\x80";  // two units
  // With the pair the name has 39 + 2 = 41 units, and a cut at 40 would halve the pair, so all of
  // it goes. A decorated duplicate of 38 units would need 45, so its text is cut to 33. In the
  // last case two decorations and 26 units again make 40.
  const Case cases[] = {
      {"two 41-unit names sharing 40 units",
       "docbookmark 0 1 " + Units(40) + "x\ndocbookmark 0 1 " + Units(40) + "y\n",
       {Units(40), "qxbm_1_" + Units(33)}},
      {"a surrogate pair at unit 40", "docbookmark 0 1 " + Units(39) + pair + "\n", {Units(39)}},
      {"a duplicate of a 38-unit name", "docbookmark 0 1 " + Units(38) + "\ndocbookmark 0 1 " + Units(38) + "\n",
       {Units(38), "qxbm_1_" + Units(33)}},
      {"a decorated duplicate climbs until it is new",
       "docbookmark 0 1 qxbm_1_" + Units(33) + "\ndocbookmark 0 1 " + Units(38) + "\ndocbookmark 0 1 " + Units(38) +
           "\n",
       {"qxbm_1_qxbm_1_" + Units(26), Units(38), "qxbm_2_" + Units(33)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = ExportedBody("paragraph\nrun : xy\n" + c.records);
    std::vector<std::string> got;
    const std::regex name("<w:bookmarkStart w:id=\"\\d+\" w:name=\"([^\"]*)\"/>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), name); it != std::sregex_iterator(); ++it)
      got.push_back((*it)[1].str());
    // Comparing the whole vectors also fails on an extra or missing bookmark and on another order.
    EXPECT_EQ(got, c.names);
  }
}

TEST_F(Bookmarks, AUrlFragmentIsNotABookmarkOfThisDocument) {
  const std::string xml = ExportedBody(
      "paragraph\nrun field=1 kind=linkExternal : link\nrun : .\nfielddata 1 linkExternal 0 http://x.org/p#" +
      Units(41) + "\n");
  // The fragment keeps all its 41 units, where a link to a bookmark of this document would be cut
  // to 40.
  EXPECT_NE(xml.find(" HYPERLINK \"http://x.org/p\" \\l \"" + Units(41) + "\" "), std::string::npos);
}

TEST_F(Bookmarks, BookmarkFieldsNameTheirRangeWithOrWithoutATerminator) {
  struct Case {
    const char* what;
    std::string data;
    std::string tokens;
  };
  const std::string runs = "paragraph\nrun : a\nrun field=1 kind=bookmark : bc\nrun : d\n";
  // A name is read in units of two bytes: 00 00 41 00 begins with a NUL, so it is empty in spite
  // of the letter after it, and the single byte 41 is no unit at all. Without a name the text is
  // written with no bookmark around it.
  const Case cases[] = {
      {"the name without NUL (as the import writes it)", "fieldtext 1 bookmark 0 here\n",
       "^[a]<bm:here>[bc]</bm:here>[d]/"},
      {"the name up to its NUL", "fielddata 1 bookmark 0 there|ignored\n", "^[a]<bm:there>[bc]</bm:there>[d]/"},
      {"an empty name writes none", "fieldbytes 1 bookmark 0 00 00 41 00\n", "^[a][bc][d]/"},
      {"one byte holds no unit", "fieldbytes 1 bookmark 0 41\n", "^[a][bc][d]/"},
      {"no data record: the text stays", "", "^[a][bc][d]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MarkupTokens(ExportedBody(runs + c.data)), c.tokens);
  }
}

TEST_F(Bookmarks, AHeaderTakesTheBookmarksOfItsBlock) {
  const std::string d =
      "paragraph\nrun : body\nsection\nheader default\nparagraph\nrun : head text\nbookmark 0 4 inhead\n"
      "mark 5 point\nend\n";
  ExportResult r;
  ExportedBody(d, &r);
  const std::string& header = r.Part("word/header1.xml");
  // Positions count from the header's own start, not from the body's: 0 to 4 is "head", and 5 lies
  // after the space.
  EXPECT_EQ(MarkupTokens(header), "<bm:inhead>^[head]</bm:inhead>[ ]<bm:point></bm:point>[text]/");
}

TEST_F(Bookmarks, IdsNeverRepeatAcrossBookmarksChangesRangesAndBookmarkFields) {
  const std::string d =
      "paragraph\nrun : one two three four\nrun field=1 kind=bookmark : five\nrun : six\n"
      "docbookmark 0 3 a\ndocbookmark 4 7 b\nmark 9 c\nrevision insert 1 5 Ann\nrevision delete 8 12 Bob\n"
      "permission 2 6\nfieldtext 1 bookmark 0 f\nsection\nheader default\nparagraph\nrun : h\nbookmark 0 1 hb\nend\n";
  ExportResult r;
  const std::string body = ExportedBody(d, &r);
  const std::string all = body + r.Part("word/header1.xml");
  // Matches opening elements alone, because an end element repeats the id of its start and would
  // look like a duplicate.
  const std::regex starts("<w:(bookmarkStart|ins|del|permStart) w:id=\"(\\d+)\"");
  std::multiset<std::string> ids;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), starts); it != std::sregex_iterator(); ++it)
    ids.insert((*it)[2].str());
  // Three document bookmarks, two changes, a permission, a bookmark field and the header's
  // bookmark make eight. Without this check the loop below would pass on an empty set.
  EXPECT_GE(ids.size(), 8u);
  for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST_F(Bookmarks, AtTheStoryEndBookmarkEndsComeBeforePermissionEnds) {
  const std::string tokens =
      MarkupTokens(ExportedBody("paragraph\nrun : ab\ndocbookmark 1 500 far\npermission 1 600\n"));
  // Both ends, 500 and 600, lie past the text, so both are written after the last paragraph, where
  // the kind and not the position settles their order.
  EXPECT_EQ(tokens, "^[a]<perm:*><bm:far>[b]/</bm:far></perm:*>");
}

TEST_F(Bookmarks, ADocumentRecordThatCannotBeReadGivesNoBookmarksAndNoError) {
  HostDocLayout layout;
  std::vector<uint8_t> doc =
      BuildHostDocument(ParseHostDescription("paragraph\nrun : abcdef\ndocbookmark 1 3 kept\nmark 4 point\n"), &layout);
  // The record claims more bookmarks than it holds (the count at +42).
  doc[layout.docRecordOffset + 42] = 0xFF;
  // Both bytes together make the count 65535, far more than the one range in the description.
  doc[layout.docRecordOffset + 43] = 0xFF;
  const ExportResult r = ExportToMemory(doc);
  // The export still succeeds; the range named kept is lost with the whole record, although its
  // own entry was not touched.
  ASSERT_EQ(r.code, 0);
  // The block's own collapsed mark is still written.
  EXPECT_EQ(MarkupTokens(r.Part("word/document.xml")), "^[abcd]<bm:point></bm:point>[ef]/");
}

}  // namespace
}  // namespace kw::test
