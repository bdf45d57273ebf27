// The builder's field operations: the field-data tables, a field removed from its runs
// (one by one and many at once), its runs found and measured, the renumbering before the
// blocks, characters taken out of fields, bookmark fields found by name.
#include <gtest/gtest.h>

#include <random>

#include "frame/error.h"
#include "import/fields/builder_support.h"
#include "util/field_names.h"

namespace {

using namespace buildertest;
using kw::FieldDataList;
using kw::FieldDataRecord;
using kw::ParagraphBuilder;

uint32_t CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

FieldDataRecord Record(uint32_t id, uint8_t kind, std::u16string_view data = u"") {
  FieldDataRecord r;
  r.id = id;
  r.kind = kind;
  r.SetUnits(data);
  return r;
}

std::vector<uint32_t> Ids(const FieldDataList& list) {
  std::vector<uint32_t> ids;
  list.ForEach([&](const FieldDataRecord& r) { ids.push_back(r.id); });
  return ids;
}

TEST(FieldDataList, FindsAddsRemovesAndCopiesById) {
  FieldDataList list;
  list.FindOrAdd(Record(3, 1, u"abc"));
  // A second record of an id is not added: the first one stays.
  EXPECT_EQ(list.FindOrAdd(Record(3, 2, u"x")).kind, 1);
  list.FindOrAdd(Record(7, 4, u"n"));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.ByteSize(), 14u + 6 + 14 + 2);
  EXPECT_TRUE(list.RemoveById(3));
  EXPECT_FALSE(list.RemoveById(3));
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7}));
  EXPECT_EQ(list.ByteSize(), 16u);

  FieldDataList other;
  other.FindOrAdd(Record(1, 1));
  FieldDataList::Copy(other, list, 0);  // a distinct destination is emptied first
  EXPECT_EQ(Ids(other), (std::vector<uint32_t>{7}));
  list.FindOrAdd(Record(8, 1));
  FieldDataList::Copy(other, list, 8);
  EXPECT_EQ(Ids(other), (std::vector<uint32_t>{8}));
  FieldDataList::Copy(list, list, 0);  // the same list, id 0: unchanged
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7, 8}));
  FieldDataList::Copy(list, list, 7);  // the same list: only that record is kept
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{7}));
  FieldDataList::Copy(list, list, 99);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(FieldDataList, ManyRemovalsKeepTheOrderOfTheRest) {
  FieldDataList list;
  for (uint32_t id = 1; id <= 1000; ++id) list.FindOrAdd(Record(id, 1, u"xy"));
  for (uint32_t id = 1; id <= 1000; ++id)
    if (id % 3 != 0) list.RemoveById(id);
  std::vector<uint32_t> expected;
  for (uint32_t id = 3; id <= 1000; id += 3) expected.push_back(id);
  EXPECT_EQ(Ids(list), expected);
  EXPECT_EQ(list.ByteSize(), expected.size() * 18);
  EXPECT_NE(list.Find(999), nullptr);
  EXPECT_EQ(list.Find(998), nullptr);
}

TEST(FieldDataList, SortByRunsFollowsTheRunsAndDropsFieldsNoRunCarries) {
  FieldDataList list;
  list.FindOrAdd(Record(2, 1));
  list.FindOrAdd(Record(5, 1));  // no run carries it
  list.FindOrAdd(Record(1, 1));
  std::vector<kw::RunRecord> runs(3);
  runs[0].fieldId = 1;
  runs[1].fieldId = 1;
  runs[2].fieldId = 2;
  list.SortByRuns(runs);
  EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2}));
  list.SortByRuns({});
  EXPECT_EQ(list.Count(), 0u);
}

TEST(BuilderFields, RemoveFieldMergesTheRunsAndDropsItsData) {
  struct Case {
    const char* what;
    std::vector<Segment> story;
    uint32_t id;
    bool dropEmpty;
    std::string runs;
    bool erased;
  } cases[] = {
      {"a field between equal runs", {{u"a"}, {u"b", 1, 3, 1}, {u"c\n"}}, 3, false, "abc//1", false},
      {"a field over runs of two formats", {{u"a", 1, 2, 1}, {u"b", 2, 2, 1}, {u"c\n", 2}}, 2, false, "a/1|bc//2", false},
      {"the story's last run, an empty bookmark", {{u"a\n"}, {u"", 2, 4, 4}}, 4, false, "a//1", true},
      {"an empty mark kept without dropping", {{u"a"}, {u"", 2, 4, 1}, {u"b\n"}}, 4, false, "a/1|/2|b//1", false},
      // An erased run leaves its neighbours as they are.
      {"an empty mark dropped on request", {{u"a"}, {u"", 2, 4, 1}, {u"b\n"}}, 4, true, "a/1|b//1", true},
      {"no run carries the id", {{u"a\n"}}, 9, false, "a//1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParagraphBuilder b;
    Append(b, c.story);
    EXPECT_EQ(b.RemoveField(c.id, c.dropEmpty), c.erased);
    EXPECT_EQ(Describe(b), c.runs);
    EXPECT_EQ(b.FieldData(1).Find(c.id), nullptr);
    // Formats no run uses any more are gone.
    std::vector<bool> used(b.CharacterFormats().Size() + 1);
    for (const auto& r : b.Runs()) used[r.formatIndex] = true;
    for (size_t i = 1; i < used.size(); ++i) EXPECT_TRUE(used[i]) << i;
  }
}

// Removing many fields in one pass gives what removing them one by one gives.
TEST(BuilderFields, RemovingFieldsAtOnceEqualsOneByOne) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::vector<Segment> story;
    uint32_t next = 1;
    const int n = 2 + static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) {
      Segment s;
      s.format = static_cast<uint8_t>(1 + random() % 2);
      const uint32_t pick = random() % 4;
      if (pick == 0) {
        s.field = next++, s.kind = 4;  // an empty bookmark mark
      } else {
        s.text = std::u16string(1 + random() % 2, static_cast<char16_t>(u'a' + i));
        if (pick == 1) s.field = next++, s.kind = 1;
      }
      story.push_back(s);
    }
    std::vector<uint32_t> order;
    for (uint32_t id = 1; id < next; ++id)
      if (random() % 3 != 0) order.push_back(id);
    std::shuffle(order.begin(), order.end(), random);
    ParagraphBuilder one, all;
    Append(one, story);
    Append(all, story);
    for (uint32_t id : order) one.RemoveField(id, false);
    all.RemoveFields(order);
    ASSERT_EQ(Describe(all), Describe(one)) << "round " << round;
    EXPECT_EQ(DataIds(all), DataIds(one));
    EXPECT_EQ(all.CharacterFormats().Size(), one.CharacterFormats().Size());
  }
}

TEST(BuilderFields, FieldRunStateAndFieldRuns) {
  ParagraphBuilder b;
  Append(b, {{u"ab"}, {u"", 2, 5, 1}, {u"", 3, 5, 1}, {u"cd", 1, 6, 1}, {u"e\n"}, {u"", 2, 7, 1}, {u"", 3, 7, 1}});
  // Two empty runs: 2 unless they are the story's last runs, which are walked back.
  EXPECT_EQ(b.FieldRunState(5), 2u);
  EXPECT_EQ(b.FieldRunState(7), 1u);
  EXPECT_EQ(b.FieldRunState(6), 2u);
  EXPECT_EQ(b.FieldRunState(8), 0u);
  const kw::FieldRuns r = b.FindFieldRuns(6);
  EXPECT_EQ(r.firstRun, 4u);
  EXPECT_EQ(r.lastRun, 4u);
  EXPECT_EQ(r.firstPosition, 3u);
  EXPECT_EQ(r.lastPosition, 4u);
  const kw::FieldRuns empty = b.FindFieldRuns(5);
  EXPECT_EQ(empty.firstRun, 2u);
  EXPECT_EQ(empty.lastRun, 3u);
  EXPECT_EQ(empty.lastPosition, 3u);  // an empty run's last position is its first
  EXPECT_FALSE(b.FindFieldRuns(99).Found());
  // Text deleted before a field moves it; it is found where it stands now.
  b.DeleteTextRange(1, 1, 0, 0);
  EXPECT_EQ(b.FindFieldRuns(6).firstPosition, 2u);
  EXPECT_EQ(b.FindFieldRuns(7).firstPosition, 6u);
}

TEST(BuilderFields, RenumberingFollowsTheRuns) {
  ParagraphBuilder b;
  // Fields opened as 5, 9, 7 in run order; their records stored as 5, 7, 9, and one for
  // a field that no run carries.
  Append(b, {{u"a", 1, 5, 1}, {u"b"}, {u"c", 1, 9, 7}, {u"d"}, {u"e", 1, 7, 2}, {u"f\n"}});
  b.AddFieldData(Record(3, 1), 0);
  EXPECT_EQ(DataIds(b), (std::vector<uint32_t>{5, 9, 7, 3}));
  EXPECT_EQ(b.RenumberFields(false), 4u);
  EXPECT_EQ(Describe(b), "a/1#1|b/1|c/1#2|d/1|e/1#3|f//1");
  EXPECT_EQ(DataIds(b), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(b.FieldData(1).Find(2)->kind, 7);

  // A field whose runs stand apart gets one id per stretch; its record goes with the first.
  ParagraphBuilder split;
  Append(split, {{u"a", 1, 4, 1}, {u"b"}, {u"c", 1, 4, 1}, {u"d\n"}});
  split.RenumberFields(false);
  EXPECT_EQ(Describe(split), "a/1#1|b/1|c/1#2|d//1");
  EXPECT_EQ(DataIds(split), (std::vector<uint32_t>{1}));
}

TEST(BuilderFields, AStoryNeedingMoreThan65535IdsFails) {
  for (uint32_t fields : {65535u, 65536u}) {
    SCOPED_TRACE(fields);
    ParagraphBuilder b;
    for (uint32_t id = 1; id <= fields; ++id) {
      b.AppendUnit(u'x');
      kw::RunRecord run{};
      run.formatIndex = static_cast<uint16_t>(b.InternCharacterFormat(CharFormat(1), false));
      run.fieldId = id + 100000;  // ids of the parse may pass 65535
      run.fieldKind = kw::fieldkind::kTextInput;
      b.AddRun(run);
    }
    EXPECT_EQ(CodeOf([&] { b.RenumberFields(false); }), fields > 65535 ? 2u : 0u);
  }
}

TEST(BuilderFields, ClearFieldMarksDividesRunsAtTheRange) {
  struct Case {
    uint32_t first, last;
    std::string runs;
  } cases[] = {
      {3, 4, "ab/1#3|cd/1|ef/1#3|g//1"},
      {1, 6, "abcdefg//1"},
      {5, 9, "abcd/1#3|efg//1"},
      {7, 7, "abcdef/1#3|g//1"},  // no field there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    ParagraphBuilder b;
    Append(b, {{u"abcdef", 1, 3, 1}, {u"g\n"}});
    b.ClearFieldMarks(c.first, c.last);
    EXPECT_EQ(Describe(b), c.runs);
  }
}

TEST(BuilderFields, BookmarkFieldsAreFoundByNameWithAsciiFolded) {
  ParagraphBuilder b;
  Append(b, {{u"a"}, {u"", 2, 1, 4}, {u"b"}, {u"", 2, 2, 4}, {u"c"}, {u"", 2, 3, 4}, {u"d\n"}});
  auto name = [&](uint32_t id, std::u16string_view text, bool terminated) {
    FieldDataRecord r = Record(id, 4, std::u16string(text) + (terminated ? std::u16string(1, u'\0') + u"junk" : u""));
    // Replace the record the segments made with a named one.
    b.RemoveFieldData(id);
    b.AddFieldData(r, 0);
  };
  name(1, u"BOOKMARK", false);
  name(2, u"\u00C4rger", true);  // the name ends at its U+0000
  name(3, u"Bookmark", false);
  EXPECT_EQ(b.RemoveBookmarkField(u""), 0u);
  EXPECT_EQ(b.RemoveBookmarkField(u"\u00E4rger"), 0u);  // non-ASCII letters keep their case
  EXPECT_EQ(b.RemoveBookmarkField(u"\u00C4RGER"), 2u);
  EXPECT_EQ(b.RemoveBookmarkField(u"bookmark"), 1u);  // the first of two matches
  EXPECT_EQ(b.RemoveBookmarkField(u"bookmark"), 3u);
  EXPECT_EQ(b.RemoveBookmarkField(u"bookmark"), 0u);
  EXPECT_EQ(Describe(b), "a/1|/2|b/1|/2|c/1|/2|d//1");
}

TEST(BuilderFields, MergeLastRunJoinsTwoRunsOfOneField) {
  ParagraphBuilder b;
  Append(b, {{u"a"}, {u"b", 2, 4, 3}, {u"", 3, 4, 3}});
  b.MergeLastRun();
  EXPECT_EQ(Describe(b), "a/1|b/3#4");
  EXPECT_EQ(b.CharacterFormats().Size(), 2u);  // the format of the removed run went
}

TEST(BuilderFields, EmptyRunsAfterAMarkGoAndTheirFieldsLoseTheirData) {
  ParagraphBuilder b;
  // An empty run right after an empty mark goes, whatever it carries: field 4's data goes
  // with it (no neighbour carries it), field 5's stays (the mark before it is field 5's).
  Append(b, {{u"a"}, {u"", 2, 3, 4}, {u"", 3, 4, 1}, {u"b"}, {u"", 2, 5, 1}, {u"", 3, 5, 1}, {u"c\n"}});
  b.RemoveEmptyRuns();
  EXPECT_EQ(Describe(b), "a/1|/2#3|b/1|/2#5|c//1");
  EXPECT_EQ(DataIds(b), (std::vector<uint32_t>{3, 5}));
}

}  // namespace
