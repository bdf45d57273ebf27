// The builder's revision marks and editable ranges: each operation against the plain walk
// of its rule over every mark or range (the builder's own walks start at the first entry a
// step can touch), and the joining, merging and cutting rules on small lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "import/fields/builder_support.h"
#include "import/paragraph_builder.h"
#include "util/unique_string_table.h"

namespace kw {
namespace {

// The last position lies just behind the covered text, so 0-3 and 3-5 touch without overlapping.
// The row, cell and cell count keep the record's defaults.
RevisionMark Mark(uint32_t first, uint32_t last, uint32_t kind = revkind::kInsertion, uint32_t author = 1,
                  uint64_t date = 100) {
  RevisionMark m;
  m.first = first;
  m.last = last;
  m.kind = kind;
  m.author = author;
  m.date = date;
  return m;
}

// Gives one word for each mark, as in i0-3a1t100 for an insertion over 0 to 3 by author 1 at date
// 100. Row numbers follow only when one of them is set, and a kind other than insertion prints as
// d.
std::string Describe(const std::vector<RevisionMark>& marks) {
  std::string s;
  for (const auto& m : marks) {
    if (!s.empty()) s += ' ';
    s += (m.kind == revkind::kInsertion ? "i" : "d") + std::to_string(m.first) + "-" + std::to_string(m.last) + "a" +
         std::to_string(m.author) + "t" + std::to_string(m.date);
    if (m.row || m.cell || m.cells) s += "r" + std::to_string(m.row) + "c" + std::to_string(m.cell) + "n" + std::to_string(m.cells);
  }
  return s;
}

// A story of `length` characters in paragraphs of ten.
void Fill(ParagraphBuilder& b, uint32_t length) {
  // The length is rounded up to whole paragraphs of nine letters and a paragraph end, so 400 gives
  // forty of them.
  std::vector<buildertest::Segment> segments;
  for (uint32_t i = 0; i < length; i += 10) segments.push_back({std::u16string(9, u'x') + u"\n", 1});
  buildertest::Append(b, segments);
}

TEST(BuilderRevisionMarks, DeletionsShiftMarksAsTheRuleDoesForEveryMark) {
  // The fixed seed makes a failing round come back on the next run of the same build.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    ParagraphBuilder b;
    Fill(b, 400);
    std::vector<RevisionMark> reference;
    uint32_t start = 0;
    const int count = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < count && start < 390; ++i) {
      // The starts never go back, so the marks are added in the order of their first positions,
      // some with equal starts.
      start += rng() % 12;
      const uint32_t last = std::min<uint32_t>(start + 1 + rng() % 30, 399);
      const RevisionMark m = Mark(start, last, rng() % 2 ? revkind::kInsertion : revkind::kDeletion);
      b.AddRevisionMark(m);
      reference.push_back(m);
    }
    for (int d = 0; d < 6 && b.TextLength() > 20; ++d) {
      // The deletion keeps off the first character and the last two: with 400 characters, first is
      // at most 388 and last at most 397. As first is at least 1, first - 1 in the rule below
      // cannot wrap.
      const uint32_t first = 1 + rng() % (b.TextLength() - 12);
      const uint32_t last = first + rng() % 10;
      // Both ends are deleted, so 10 to 14 takes out five characters.
      const uint32_t n = last - first + 1;
      b.DeleteTextRange(first, last, 0, 0);
      std::vector<RevisionMark> next;
      for (RevisionMark m : reference) {
        // A mark that starts at or behind the last deleted position only moves. After deleting 10
        // to 14, 20-30 becomes 15-25.
        if (m.first >= last) {
          m.first -= n;
          m.last -= n;
        } else {
          // A mark that starts earlier is cut where the deletion touches it, its ends falling back
          // to the position before the deletion. With 10 to 14 deleted, 12-30 becomes 9-25.
          if (m.first >= first) m.first = first - 1;
          if (m.last >= first) m.last = last > m.last ? first - 1 : m.last - n;
          // A mark with nothing left is dropped: 11-13 has both ends moved to 9.
          if (m.first >= m.last) continue;
        }
        next.push_back(m);
      }
      reference.swap(next);
      // Comparing after each deletion names the first step that differs, since both sides carry
      // their result on to the next one.
      ASSERT_EQ(Describe(b.RevisionMarks()), Describe(reference)) << "round " << round << " deletion " << d;
    }
  }
}

TEST(BuilderRevisionMarks, DatesOfMarksWithinOthersAreSeparatedAsByTheFullWalk) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    ParagraphBuilder b;
    std::vector<RevisionMark> reference;
    uint32_t start = 0;
    for (int i = 0; i < 60; ++i) {
      start += rng() % 4;
      // Small steps, longer marks and just three dates make nested marks with equal dates common,
      // which is the case under test.
      const RevisionMark m = Mark(start, start + rng() % 15, revkind::kInsertion, 1 + rng() % 2, 5 + rng() % 3);
      b.AddRevisionMark(m);
      reference.push_back(m);
    }
    b.SeparateRevisionDates();
    // A later mark that ends no later than an earlier one and has the same date moves on by one
    // unit, whatever its author. Later passes see the raised dates: 0-9, 1-8 and 2-7, all dated 5,
    // first give 5, 6, 6 and then 5, 6, 7. The order of the two loops therefore matters.
    for (size_t i = 0; i < reference.size(); ++i)
      for (size_t j = i + 1; j < reference.size(); ++j)
        if (reference[j].last <= reference[i].last && reference[j].date == reference[i].date) ++reference[j].date;
    ASSERT_EQ(Describe(b.RevisionMarks()), Describe(reference)) << round;
  }
}

TEST(BuilderRevisionMarks, ARowsChangeTakesItsPlaceAndTheMarksOfTheSameChangeItCovers) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    ParagraphBuilder b;
    std::vector<RevisionMark> reference;
    uint32_t start = 0;
    for (int i = 0; i < 20; ++i) {
      start += rng() % 6;
      const RevisionMark m = Mark(start, start + 1 + rng() % 5, rng() % 2 ? revkind::kInsertion : revkind::kDeletion,
                                  1 + rng() % 2);
      b.AddRevisionMark(m);
      reference.push_back(m);
    }
    // The row may start up to nine positions behind the last mark's start, so both appending and
    // inserting in the middle come up.
    const uint32_t first = rng() % (start + 10);
    RevisionMark row = Mark(first, first + 1 + rng() % 20, rng() % 2 ? revkind::kInsertion : revkind::kDeletion,
                            1 + rng() % 2);
    row.row = 1;
    row.cells = 3;
    b.InsertRevisionMark(row);
    // A row that starts at or behind the end of the last mark is appended, and nothing is removed.
    if (reference.empty() || row.first >= reference.back().last) {
      reference.push_back(row);
    } else {
      // The row goes in front of marks with the same start, so these too come under the removal
      // below.
      size_t at = 0;
      while (at < reference.size() && reference[at].first < row.first) ++at;
      reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), row);
      // Only marks behind the row's place are removed, if they start before the row ends and
      // belong to the same change. For a row 10-20, a matching mark 12-25 goes even though it runs
      // past the row, while 8-15 stays because it starts earlier.
      for (size_t i = at + 1; i < reference.size();) {
        if (reference[i].first < row.last && reference[i].SameChange(row)) reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
      }
    }
    ASSERT_EQ(Describe(b.RevisionMarks()), Describe(reference)) << round;
    EXPECT_TRUE(b.RevisionsPending());
  }
}

TEST(BuilderRevisionMarks, JoiningAndMerging) {
  const uint32_t ins = revkind::kInsertion, del = revkind::kDeletion;
  // Finishing both joins marks and separates dates. In the fourth case the insertions join across
  // the deletion listed between them, and the joined deletion 2-4 then lies within 0-5 with an
  // equal date, so it gets 101. In the last case the run 3-5 is both inserted and deleted, so its
  // insertion joins neither neighbour.
  const struct {
    const char* what;
    std::vector<RevisionMark> marks;
    const char* joined;
  } cases[] = {
      {"touching marks of one change join", {Mark(0, 3), Mark(3, 5), Mark(5, 9)}, "i0-9a1t100"},
      {"another author, date or kind stays apart", {Mark(0, 3), Mark(3, 5, ins, 2), Mark(5, 7, ins, 2, 101), Mark(7, 9, del)},
       "i0-3a1t100 i3-5a2t100 i5-7a2t101 d7-9a1t100"},
      {"a gap stays", {Mark(0, 3), Mark(4, 5)}, "i0-3a1t100 i4-5a1t100"},
      {"each kind joins its own; a mark within one of the same date is a unit later",
       {Mark(0, 3), Mark(2, 3, del), Mark(3, 5), Mark(3, 4, del)}, "i0-5a1t100 d2-4a1t101"},
      {"an inserted and deleted run is kept apart", {Mark(0, 3), Mark(3, 5), Mark(3, 5, del), Mark(5, 7)},
       "i0-3a1t100 i3-5a1t100 d3-5a1t101 i5-7a1t100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParagraphBuilder b;
    for (const auto& m : c.marks) b.AddRevisionMark(m);
    b.FinishRevisionMarks();
    EXPECT_EQ(Describe(b.RevisionMarks()), c.joined);
  }
  // A row: the cells' marks get the row's numbers and join within each cell only.
  ParagraphBuilder b;
  for (const auto& m : {Mark(0, 2), Mark(2, 4), Mark(4, 6), Mark(6, 8)}) b.AddRevisionMark(m);
  // The first call turns the first two marks into one entry and returns the index behind it, where
  // the second call goes on. 2-4 and 4-6 touch but lie in different cells, so they stay apart.
  size_t next = b.JoinRevisionMarks(0, 4, 1, 1, 0);
  next = b.JoinRevisionMarks(4, 8, 1, 2, next);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(Describe(b.RevisionMarks()), "i0-4a1t100r1c1n0 i4-8a1t100r1c2n0");
  // Rows changed one after the other by one change become one mark.
  ParagraphBuilder rows;
  // The joined mark keeps the cell count of one row: three rows of two cells still give n2, not a
  // sum.
  for (uint32_t r = 0; r < 3; ++r) {
    RevisionMark m = Mark(r * 5, r * 5 + 5);
    m.row = 1;
    m.cells = 2;
    rows.InsertRevisionMark(m);
  }
  RevisionMark other = Mark(15, 20, ins, 2);
  other.row = 1;
  other.cells = 2;
  rows.InsertRevisionMark(other);
  rows.FinishRevisionMarks();
  EXPECT_EQ(Describe(rows.RevisionMarks()), "i0-15a1t100r1c0n2 i15-20a2t100r1c0n2");
}

TEST(BuilderRevisionMarks, CuttingAStory) {
  ParagraphBuilder b;
  Fill(b, 70000);
  // One mark lies well before the limit, one runs over it and one starts behind it. The last has
  // no text left and goes, which leaves two.
  for (const auto& m : {Mark(10, 20), Mark(65520, 65600), Mark(65600, 65700, revkind::kDeletion)}) b.AddRevisionMark(m);
  b.TruncateStory(65535);
  // The story ends at its last paragraph end before the limit; a mark over it ends there.
  ASSERT_EQ(b.RevisionMarks().size(), 2u);
  EXPECT_EQ(b.RevisionMarks()[1].last, b.TextLength() - 1);
}

// ---- Editable ranges --------------------------------------------------------------------

std::string Describe(const std::vector<std::shared_ptr<RangePermData>>& ranges) {
  std::string s;
  for (const auto& r : ranges) {
    if (!s.empty()) s += ' ';
    s += std::to_string(r->id) + ":" + std::to_string(r->first) + "-" + std::to_string(r->last) + "e" +
         std::to_string(r->editor) + "s" + std::to_string(r->state);
  }
  return s;
}

TEST(BuilderEditableRanges, DeletionsShiftRangesAsTheRuleDoesForEveryRange) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    ParagraphBuilder b;
    Fill(b, 300);
    // The rule works on copies of the values, because the builder's list holds shared pointers
    // through which its own changes would be seen.
    struct Ref {
      uint32_t id, first, last;
      int32_t editor;
      uint32_t state;
    };
    std::vector<Ref> reference;
    // Ranges begun and ended at scattered places, some left open, some without effect.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (uint32_t id = 1; id <= 30; ++id) {
      const uint32_t first = rng() % 280;
      // An end of 0 stands for a range left open, about one in four. The other ends reach 298 at
      // most, inside the 300 characters built below.
      spans.push_back({first, rng() % 4 == 0 ? 0u : first + 1 + rng() % 19});
    }
    // The builder takes starts and ends at its text length: build the text piecewise.
    ParagraphBuilder built;
    std::vector<buildertest::Segment> none;
    uint32_t length = 0;
    // Sorting by position, then by kind, puts starts before ends at the same place. A range ends
    // at least one position behind its start, so it is always begun before it is ended.
    std::vector<std::tuple<uint32_t, int, uint32_t>> events;  // position, 0 start / 1 end, id
    for (uint32_t i = 0; i < spans.size(); ++i) {
      events.emplace_back(spans[i].first, 0, i + 1);
      if (spans[i].second) events.emplace_back(spans[i].second, 1, i + 1);
    }
    std::sort(events.begin(), events.end());
    for (const auto& [pos, kind, id] : events) {
      // The text grows up to the event's position first, since that length is what the builder
      // records.
      while (length < pos) {
        built.AppendUnit(u'x');
        ++length;
      }
      // Every fifth range gets editor 0, the value for a range without effect.
      if (kind == 0) built.AddPermission(id, id % 5 == 0 ? 0 : static_cast<int32_t>(id), -1, -1);
      else built.EndPermission(id);
    }
    while (length < 300) {
      built.AppendUnit(u'x');
      ++length;
    }
    built.AddRun({});
    for (const auto& r : built.Permissions()) reference.push_back({r->id, r->first, r->last, r->editor, r->state});
    for (int d = 0; d < 5; ++d) {
      // Five deletions of at most ten characters leave at least 250, so no check of the length is
      // needed here.
      const uint32_t a = 1 + rng() % (built.TextLength() - 12);
      const uint32_t bb = a + rng() % 10;
      const uint32_t n = bb - a + 1;
      built.DeleteTextRange(a, bb, 0, 0);
      for (Ref& r : reference) {
        // A range without effect is left as it stands: it is neither moved nor taken from the
        // list.
        if (r.editor == 0) continue;
        if (bb <= r.first) {
          r.first -= n;
          // An open range has no end to move, so its 0 must stay 0.
          if (r.last) r.last -= n;
        } else {
          if (a <= r.first) r.first = a - 1;
          if (r.last && a <= r.last) {
            r.last = bb > r.last ? a - 1 : r.last - n;
            // A range with nothing left stays in the list with editor 0, where a revision mark
            // would be removed. Deleting 10 to 14 turns 11-13 into 9-9 without an editor.
            if (r.last <= r.first) r.editor = 0;
          }
        }
      }
      std::string want;
      for (const Ref& r : reference) {
        if (!want.empty()) want += ' ';
        want += std::to_string(r.id) + ":" + std::to_string(r.first) + "-" + std::to_string(r.last) + "e" +
                std::to_string(r.editor) + "s" + std::to_string(r.state);
      }
      ASSERT_EQ(Describe(built.Permissions()), want) << "round " << round << " deletion " << d;
    }
  }
}

TEST(BuilderEditableRanges, FinishingOrdersAsTheStepwiseSortAndDropsEqualOnes) {
  std::mt19937 rng(9);
  UniqueStringTable editors;
  // The names are added out of alphabetical order, so sorting by the editors' numbers instead of
  // their ranks would give another result.
  for (const char16_t* name : {u"zoe", u"amy", u"bob", u"kim"}) editors.FindOrAdd(name);
  std::vector<uint32_t> ranks;
  editors.GetSortedRanks(ranks);
  for (int round = 0; round < 300; ++round) {
    ParagraphBuilder b;
    b.SetMarkNames(&editors, nullptr);
    struct Ref {
      uint32_t first, last;
      int32_t rank, editor;
    };
    std::vector<Ref> stepwise;
    uint32_t id = 1;
    for (uint32_t pos = 0; pos < 12; ++pos) {
      for (int k = rng() % 3; k > 0; --k) {
        const int32_t editor = static_cast<int32_t>(rng() % 5) - 1;  // -1 none, 0 dropped, 1..4
        b.AddPermission(id++, editor, -1, -1);
      }
      b.AppendUnit(u'x');
      // The id may name a range that is not begun yet, as id is the next free number.
      if (rng() % 2) b.EndPermission(1 + rng() % id);
    }
    // Closes the ranges still open, so that each one goes into the sort with an end.
    for (uint32_t i = 1; i < id; ++i) b.EndPermission(i);
    // Dropped ranges stay out of the expected list. An editor of -1 has no entry among the ranks
    // and stands for itself, which puts it before the named editors with the same ends.
    for (const auto& r : b.Permissions())
      if (r->editor != 0) stepwise.push_back({r->first, r->last, r->editor < 0 ? r->editor : static_cast<int32_t>(ranks[r->editor]), r->editor});
    // Insertion sort: each range moves back past larger neighbours; an equal one is dropped.
    std::vector<Ref> sorted;
    auto key = [](const Ref& r) { return std::make_tuple(r.first, r.last, r.rank); };
    for (const Ref& r : stepwise) {
      size_t at = sorted.size();
      while (at > 0 && key(sorted[at - 1]) > key(r)) --at;
      // One comparison is enough to find a duplicate: the loop stops at the first entry that is
      // not larger, so an equal one is right there.
      if (at > 0 && key(sorted[at - 1]) == key(r)) continue;
      sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), r);
    }
    b.FinalizePermissions();
    std::string got, want;
    for (const auto& r : b.Permissions()) got += std::to_string(r->first) + "-" + std::to_string(r->last) + ":" + std::to_string(r->editor) + " ";
    for (const Ref& r : sorted) want += std::to_string(r.first) + "-" + std::to_string(r.last) + ":" + std::to_string(r.editor) + " ";
    ASSERT_EQ(got, want) << round;
  }
}

}  // namespace
}  // namespace kw
