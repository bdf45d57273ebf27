// Deleting a stretch of a story: paragraphs joined, runs cut and merged, a field's mark
// kept, objects and shapes dropped or moved, section marks kept in step, and the ranges
// that would take a section boundary with them refused as an internal error.
#include <gtest/gtest.h>

#include "drawing/drawing_objects.h"
#include "frame/error.h"
#include "import/fields/builder_support.h"

namespace {

using namespace buildertest;
using kw::ParagraphBuilder;

std::string Paragraphs(const ParagraphBuilder& b) {
  std::string out;
  for (const auto& p : b.Paragraphs()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(p.first) + "-" + std::to_string(p.last) + "/" +
           std::to_string(b.ParagraphFormats().At(p.formatIndex)[0]);
  }
  return out;
}

uint32_t CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

TEST(TextRangeDeletion, TextParagraphsAndRuns) {
  struct Case {
    const char* what;
    std::vector<Segment> story;
    uint32_t first, last, field;
    std::string text, runs, paragraphs;
    std::vector<uint32_t> data;
  } cases[] = {
      {"two halves join into the second paragraph",
       {{u"abc\n", 1}, {u"def\n", 2}}, 3, 5, 0, "abef/", "ab/1|ef//2", "1-5/2", {}},
      {"inside one run", {{u"abcdef\n"}}, 2, 3, 0, "adef/", "adef//1", "1-5/1", {}},
      {"the only character of a run between equal runs", {{u"ab"}, {u"c", 2}, {u"de\n"}}, 3, 3, 0, "abde/",
       "abde//1", "1-5/1", {}},
      {"a field's result, its mark kept", {{u"ab"}, {u"cd", 2, 7, 1}, {u"e\n"}}, 3, 4, 7, "abe/", "ab/1|/2#7|e//1",
       "1-4/1", {7}},
      {"the same without the field: its data goes", {{u"ab"}, {u"cd", 2, 7, 1}, {u"e\n"}}, 3, 4, 0, "abe/",
       "abe//1", "1-4/1", {}},
      {"a mark kept at first is the field's run after an empty one", {{u"ab"}, {u"", 3, 5, 4}, {u"cd", 2, 7, 1}, {u"e\n"}},
       3, 4, 7, "abe/", "ab/1|/3#5|/2#7|e//1", "1-4/1", {5, 7}},
      {"a field's run partly deleted keeps its data", {{u"ab"}, {u"cd", 2, 7, 1}, {u"e\n"}}, 2, 3, 0, "ade/",
       "a/1|d/2#7|e//1", "1-4/1", {7}},
      {"whole paragraphs", {{u"ab\n", 1}, {u"cd\n", 2}, {u"ef\n", 3}}, 4, 6, 0, "ab/ef/", "ab//1|ef//3",
       "1-3/1 4-6/3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParagraphBuilder b;
    Append(b, c.story);
    b.DeleteTextRange(c.first, c.last, 0, c.field);
    EXPECT_EQ(Narrow(b.Text()), c.text);
    EXPECT_EQ(Describe(b), c.runs);
    EXPECT_EQ(Paragraphs(b), c.paragraphs);
    EXPECT_EQ(DataIds(b), c.data);
    EXPECT_EQ(b.paragraphEnd, b.Paragraphs().back().last);
  }
}

TEST(TextRangeDeletion, AFieldIdNotAtTheRangeStartIsAnInternalError) {
  ParagraphBuilder b;
  Append(b, {{u"ab"}, {u"cd", 2}, {u"e\n"}});
  EXPECT_EQ(CodeOf([&] { b.DeleteTextRange(3, 4, 0, 7); }), 9u);
}

TEST(TextRangeDeletion, ObjectsAndShapesInTheRangeGoAndLaterOnesMove) {
  ParagraphBuilder b;
  Append(b, {{u"a\uFDD0b\uFDD0cd\n"}});
  b.objectCount = 2;
  auto object = [&](uint32_t at) {
    auto o = std::make_shared<kw::CFObj>();
    o->anchorPosition = at;
    b.Objects().push_back(o);
  };
  auto shape = [&](uint32_t at, uint32_t flags) {
    auto s = std::make_shared<kw::CFIShape>();
    s->anchorPosition = at;
    s->flags = flags;
    s->children.push_back(std::make_shared<kw::CFIShape>());
    b.AnchoredShapes().push_back(s);
  };
  object(2);
  object(4);
  shape(2, kw::CFIShape::kKeepAtRangeStart);
  shape(3, kw::CFIShape::kKeepAtRangeStart);
  shape(6, 0);
  b.DeleteTextRange(2, 3, 1, 0);
  EXPECT_EQ(b.objectCount, 1u);
  ASSERT_EQ(b.Objects().size(), 1u);
  EXPECT_EQ(b.Objects()[0]->anchorPosition, 2u);
  // Kept: the shape at the range's start that asks for it; moved: the one after it.
  ASSERT_EQ(b.AnchoredShapes().size(), 2u);
  EXPECT_EQ(b.AnchoredShapes()[0]->anchorPosition, 2u);
  EXPECT_EQ(b.AnchoredShapes()[1]->anchorPosition, 4u);
  EXPECT_EQ(b.AnchoredShapes()[1]->children[0]->anchorPosition, 4u);
  // Without option bit 0 that shape goes too.
  b.DeleteTextRange(2, 2, 0, 0);
  EXPECT_EQ(b.AnchoredShapes().size(), 1u);
}

TEST(TextRangeDeletion, SectionMarksStayInStepOrTheDeletionIsRefused) {
  // Sections 1..4 and 5.. (open); then a closed last section.
  auto make = [](bool closeLast) {
    auto b = std::make_unique<ParagraphBuilder>();
    Append(*b, {{u"abc\n"}, {u"defg\n"}});
    b->AddSectionMark({1, 1, 4});
    b->AddSectionMark({2, 5, closeLast ? 9u : 0u});
    return b;
  };
  struct Case {
    const char* what;
    bool closeLast;
    uint32_t first, last;
    uint32_t code;
    std::vector<std::pair<uint32_t, uint32_t>> marks;
  } cases[] = {
      {"at a later section's first character", false, 5, 5, 0, {{1, 4}, {5, 0}}},
      {"inside the first section", false, 2, 3, 0, {{1, 2}, {3, 0}}},
      {"over the start of the open section", false, 4, 5, 9, {}},
      {"inside a closed last section", true, 6, 7, 0, {{1, 4}, {5, 7}}},
      {"before a closed last section", true, 1, 2, 0, {{1, 2}, {3, 7}}},
      {"over the end of a closed last section", true, 9, 10, 9, {}},
      {"over the start of a closed last section", true, 3, 6, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = make(c.closeLast);
    if (c.closeLast) {
      // The closed section ends at the story's end; a range beyond it crosses nothing.
      b->AppendUnit(u'x');
      kw::RunRecord run{};
      run.formatIndex = 1;
      b->AddRun(run);
    }
    EXPECT_EQ(CodeOf([&] { b->DeleteTextRange(c.first, c.last, 0, 0); }), c.code);
    if (c.code != 0) continue;
    std::vector<std::pair<uint32_t, uint32_t>> marks;
    for (const auto& m : b->SectionMarks()) marks.emplace_back(m.first, m.last);
    EXPECT_EQ(marks, c.marks);
  }
}

// A content control's placeholder text may run over paragraphs; before it is deleted the
// range is tested for a section boundary inside it, and then left in place.
TEST(TextRangeDeletion, RangesOverASectionBoundaryAreFound) {
  ParagraphBuilder b;
  Append(b, {{u"abc\n"}, {u"defg\n"}});
  b.AddSectionMark({1, 1, 4});
  b.AddSectionMark({2, 5, 0});
  struct Case {
    uint32_t first, last;
    bool crosses;
  } cases[] = {{1, 3, false}, {2, 4, false}, {5, 8, false}, {4, 5, true}, {3, 6, true}, {1, 9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(b.CrossesSection(c.first, c.last), c.crosses);
  }
}

}  // namespace
