// Tracked changes through whole imports: w:ins, w:del, w:moveTo and w:moveFrom around runs,
// in a paragraph mark's properties, their authors and dates, nesting, changes without an
// id, and the marks' life in the builder (joined, shifted, separated, cut and split).
#include <gtest/gtest.h>

#include "import/revisions/mark_test_support.h"
#include "platform/scoped_time_zone.h"
#include "util/date_time.h"

namespace marktest {
namespace {

// Builds small bodies with tracked changes, imports them and compares the marks found in the host
// blocks with expected ranges, authors, dates and text. Helpers such as P, R, Ins and Del make the
// XML, and ImportBody turns it into a Result, whose code has to be 0 before its text and changes
// mean anything. Change dates are read in the local time zone, so a zone has to be set before each
// import whose dates are compared. The last test goes through the blocks one by one, because a
// long story is split over several.
uint64_t Utc(const char16_t* text) {
  kw::DateTime d;
  uint64_t ft = 0;
  // A text that does not parse records a failure without stopping the test, and 0 is returned, the
  // value the tables also use for a change without a date.
  EXPECT_TRUE(d.ParseW3CDTF(text, 0) && d.GetFileTime(ft, 0)) << kw::NarrowAscii(text);
  return ft;
}

// The text leaves out the final NUL, which the loop adds. Ranges count from 0 and exclude their
// end: in "Kept one two end" the insertion starts at 5 and its 7 characters end at 12.
struct ChangeCase {
  const char* what;
  std::string body;
  std::u16string text;
  std::vector<Change> changes;  // the date is the one of the Ins/Del helpers unless given
};

class TrackedChanges : public ::testing::Test {
 protected:
  // Set before each test body runs. In UTC the helpers' 10:00 equals the 10:00 that Utc gives; in
  // a zone one hour east the import would give 09:00 and the table would fail.
  kw::ScopedTimeZone m_zone{"UTC0"};
};

TEST_F(TrackedChanges, ChangesAroundRunsBecomeMarksOverTheirText) {
  const uint64_t d = Utc(u"2020-03-01T10:00:00Z");
  // Changes of the same kind cut each other: an insertion inside another gives 0-1, 1-2 and 2-3
  // for "abc". Changes of different kinds overlap instead, so the inserted and deleted run has two
  // marks, both over 0-4.
  const ChangeCase cases[] = {
      {"two runs of one insertion give one mark", P(R("Kept ") + Ins(R("one ") + R("two")) + R(" end")),
       u"Kept one two end\n", {{"ins", 5, 12, u"Ann", d, u"one two"}}},
      {"deleted text is kept, with its mark", P(R("a") + Del(DelR("gone")) + R("b")), u"agoneb\n",
       {{"del", 1, 5, u"Bob", d, u"gone"}}},
      {"moves are a deletion and an insertion",
       P("<w:moveFrom w:id=\"3\" w:author=\"Ann\">" + DelR("here") + "</w:moveFrom>" + R(" ") +
         "<w:moveTo w:id=\"4\" w:author=\"Ann\">" + R("there") + "</w:moveTo>"),
       u"here there\n", {{"del", 0, 4, u"Ann", 0, u"here"}, {"ins", 5, 10, u"Ann", 0, u"there"}}},
      {"the author \"unknown\" in any case has no name",
       P(Ins(R("x"), "uNkNoWn") + R("-") + Ins(R("y"), "UNKNOWN!", " w:id=\"5\"")), u"x-y\n",
       {{"ins", 0, 1, u"", d, u"x"}, {"ins", 2, 3, u"UNKNOWN!", 0, u"y"}}},
      {"a deleted paragraph mark",
       "<w:p><w:pPr><w:rPr><w:del w:id=\"9\" w:author=\"Cy\" w:date=\"2020-03-01T10:00:00Z\"/></w:rPr></w:pPr>" +
           R("one") + "</w:p>" + P(R("two")),
       u"one\ntwo\n", {{"del", 3, 4, u"Cy", d, u"\n"}}},
      {"an inserted paragraph mark after inserted text",
       "<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"Ann\" w:date=\"2020-03-01T10:00:00Z\"/></w:rPr></w:pPr>" +
           Ins(R("new")) + "</w:p>",
       u"new\n", {{"ins", 0, 4, u"Ann", d, u"new\n"}}},
      {"a paragraph-mark change without an id has no effect",
       "<w:p><w:pPr><w:rPr><w:del w:author=\"Cy\"/><w:b/></w:rPr></w:pPr>" + R("one") + "</w:p>", u"one\n", {}},
      {"an insertion without an id is taken as accepted", P(R("a") + "<w:ins w:author=\"Ann\">" + R("b") + "</w:ins>"),
       u"ab\n", {}},
      {"a deletion without an id goes with its text", P(R("a") + "<w:del w:author=\"Ann\">" + DelR("b") + "</w:del>"),
       u"a\n", {}},
      {"an insertion inside one keeps the rest of the outer one marked",
       P(Ins(R("a") + Ins(R("b"), "Cy", " w:id=\"7\"") + R("c"))), u"abc\n",
       {{"ins", 0, 1, u"Ann", d, u"a"}, {"ins", 1, 2, u"Cy", 0, u"b"}, {"ins", 2, 3, u"Ann", d, u"c"}}},
      {"a deletion inside one keeps the rest of the outer one marked",
       P(Del(DelR("a") + "<w:moveFrom w:id=\"8\" w:author=\"Cy\">" + DelR("b") + "</w:moveFrom>" + DelR("c"))),
       u"abc\n", {{"del", 0, 1, u"Bob", d, u"a"}, {"del", 1, 2, u"Cy", 0, u"b"}, {"del", 2, 3, u"Bob", d, u"c"}}},
      {"an insertion without an id inside one stays in it",
       P(Ins(R("a") + "<w:ins w:author=\"Cy\">" + R("b") + "</w:ins>" + R("c"))), u"abc\n",
       {{"ins", 0, 3, u"Ann", d, u"abc"}}},
      {"an inserted and deleted run: the deletion's date is one unit later",
       P(Ins(Del(DelR("both")))), u"both\n", {{"ins", 0, 4, u"Ann", d, u"both"}, {"del", 0, 4, u"Bob", d + 1, u"both"}}},
      {"a link inside a change is not read", P(Ins("<w:hyperlink w:anchor=\"x\">" + R("lost") + "</w:hyperlink>") + R("kept")),
       u"kept\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = ImportBody(c.body);
    // A failed import leaves the whole test here, so the rows after it are not tried.
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(kw::NarrowAscii(r.Text()), kw::NarrowAscii(c.text + u'\0'));
    EXPECT_EQ(r.Changes(), c.changes);
  }
}

TEST_F(TrackedChanges, AuthorsAreSharedAndNamedOncePerBlock) {
  // The dashes keep the changes apart, which makes three marks from two authors.
  const Result r = ImportBody(P(Ins(R("a")) + R("-") + Ins(R("b"), "Ann", " w:id=\"3\"") + R("-") + Del(DelR("c"))));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.Changes().size(), 3u);
  kw::HostBlockReader reader;
  std::span<const uint8_t> all(r.fields.block);
  kw::ByteReader br(all);
  const kw::HostDocHeader h = kw::HostDocHeader::Read(br);
  reader.SetBuffer(all);
  reader.Read(h.firstBlockOffset, kw::HostBlockReader::kCollectNames);
  // The whole list is compared, so a second "Ann" would fail here.
  EXPECT_EQ(reader.Names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
  EXPECT_EQ(reader.Revision(0).AuthorIndex(), reader.Revision(1).AuthorIndex());
}

// Change dates are local time, as the export writes them, "Z" or not; a numeric offset
// places a date by itself.
TEST(TrackedChangeDates, AreLocalTimeUnlessTheyGiveAnOffset) {
  // CET-1 means one hour east of UTC, so 10:30 there is 09:30 UTC on 1 March, before summer time.
  // With -05:00 the zone plays no part: 10:30 becomes 15:30, also in July. The last row has no
  // time of day and stays at 00:00 UTC, not shifted by the zone.
  const struct {
    const char* zone;
    const char* date;
    const char16_t* utc;
  } cases[] = {
      {"UTC0", "2020-03-01T10:30:00Z", u"2020-03-01T10:30:00Z"},
      {"UTC0", "2020-03-01T10:30:00", u"2020-03-01T10:30:00Z"},
      {"UTC0", "2020-03-01T10:30:00+02:00", u"2020-03-01T08:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2020-03-01T10:30:00Z", u"2020-03-01T09:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2020-03-01T10:30:00", u"2020-03-01T09:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2020-03-01T10:30:00+02:00", u"2020-03-01T08:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2020-07-01T10:30:00-05:00", u"2020-07-01T15:30:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2020-03-01", u"2020-03-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date);
    // The zone has to be in place before ImportBody below, which reads the date by it.
    kw::ScopedTimeZone zone(c.zone);
    const Result r = ImportBody(P(Ins(R("x"), "Ann", std::string(" w:id=\"1\" w:date=\"") + c.date + "\"")));
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.Changes().size(), 1u);
    EXPECT_EQ(r.Changes()[0].date, Utc(c.utc));
  }
  kw::ScopedTimeZone zone("UTC0");
  // A date that cannot be read costs only the date: the change keeps its mark, with 0 in that
  // field.
  const Result bad = ImportBody(P(Ins(R("x"), "Ann", " w:id=\"1\" w:date=\"1 March 2020\"")));
  ASSERT_EQ(bad.Changes().size(), 1u);
  EXPECT_EQ(bad.Changes()[0].date, 0u);
}

TEST_F(TrackedChanges, AStorySplitInsideADeletionGivesAMarkInEachBlock) {
  // Paragraphs deleted with their marks: one deletion over them all, which the split
  // into blocks cuts at the block end and takes up again at 0.
  const std::string markDeleted =
      "<w:pPr><w:rPr><w:del w:id=\"9\" w:author=\"Bob\" w:date=\"2020-03-01T10:00:00Z\"/></w:rPr></w:pPr>";
  std::string body = P(R("start"));
  // Each paragraph has 15 characters: 13 of "deleted text ", one digit, kept single by i % 10, and
  // the end mark. Text and mark share author and date, so they all join into one deletion.
  for (int i = 0; i < 3000; ++i) body += "<w:p>" + markDeleted + Del(DelR("deleted text " + std::to_string(i % 10))) + "</w:p>";
  body += P(R("end"));
  const Result r = ImportBody(body);
  ASSERT_EQ(r.code, 0);
  // With three blocks or more, at least one lies wholly inside the deletion, cut at both ends.
  ASSERT_GE(r.blocks.size(), 3u);
  size_t covered = 0;
  for (size_t b = 0; b < r.blocks.size(); ++b) {
    SCOPED_TRACE(b);
    const Block& block = r.blocks[b];
    const bool last = b + 1 == r.blocks.size();
    ASSERT_EQ(block.changes.size(), 1u);
    const Change& c = block.changes[0];
    EXPECT_EQ(c.kind, "del");
    // "start" and its paragraph end take the positions 0 to 5.
    EXPECT_EQ(c.first, b == 0 ? 6u : 0u);
    // Up to the block's end (its text without the final mark), or up to "end".
    EXPECT_EQ(c.last, last ? block.text.size() - 5 : block.text.size() - 1);
    covered += c.last - c.first;
  }
  // The pieces add up to 45000 characters only if the cuts neither lose nor repeat one.
  EXPECT_EQ(covered, 3000u * 15);
}

}  // namespace
}  // namespace marktest
