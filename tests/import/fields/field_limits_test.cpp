// Hostile and large input: more fields than a story can number, deep nesting of fields
// and bookmarks, more bookmark names than a block can index, a field-name list beyond its
// bound. Each ends in its error code or imports, in bounded time and memory.
#include <gtest/gtest.h>

#include "frame/error.h"
#include "import/fields/builder_support.h"
#include "import/fields/field_test_support.h"

namespace {

using namespace fieldtest;

std::string Repeat(size_t n, const std::function<std::string(size_t)>& part) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += part(i);
  return out;
}

TEST(FieldLimits, AStoryHoldsAtMost65535Fields) {
  for (size_t n : {65535u, 65536u}) {
    SCOPED_TRACE(n);
    const Result r = ImportBody(P(Repeat(n, [](size_t) { return std::string("<w:hyperlink w:anchor=\"a\"><w:r><w:t>x</w:t></w:r></w:hyperlink>"); })));
    if (n == 65535) {
      ASSERT_EQ(r.code, 0);
      EXPECT_EQ(r.main.FieldCount(), n);
      EXPECT_EQ(r.main.data.size(), n);
    } else {
      EXPECT_EQ(r.code, 2);
      EXPECT_TRUE(r.block.empty());
    }
  }
}

TEST(FieldLimits, SeventyThousandExternalLinksAreRefusedWhole) {
  Package p;
  p.body = P(Repeat(70000, [](size_t i) {
    return "<w:hyperlink r:id=\"h" + std::to_string(i) + "\"><w:r><w:t>l</w:t></w:r></w:hyperlink>";
  }));
  for (size_t i = 0; i < 70000; ++i) p.links.emplace_back("h" + std::to_string(i), "http://example.org/" + std::to_string(i));
  const Result r = Import(p.Build());
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.block.empty());
}

TEST(FieldLimits, DeepNestingImportsInBoundedTime) {
  // 200,000 field begins that never end: the first one's instruction hides the rest.
  const Result fields = ImportBody(P(R("shown") + Repeat(200000, [](size_t) { return Begin(); }) + R("hidden")), kHostKeeps);
  ASSERT_EQ(fields.code, 0);
  EXPECT_EQ(fields.main.text, std::u16string(u"shown\n") + u'\0');
  // 60,000 bookmarks over one paragraph, each inside the one before.
  const size_t n = 60000;
  const std::string starts = Repeat(n, [](size_t i) {
    return "<w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"b" + std::to_string(i) + "\"/>";
  });
  const std::string ends = Repeat(n, [&](size_t i) { return R("x") + "<w:bookmarkEnd w:id=\"" + std::to_string(n - 1 - i) + "\"/>"; });
  const Result marks = ImportBody(P(starts + ends), kHostKeeps);
  ASSERT_EQ(marks.code, 0);
  ASSERT_EQ(marks.documentBookmarks.size(), n);
  EXPECT_EQ(marks.documentBookmarks.front(), (Range{0, static_cast<uint32_t>(n), u"b0"}));
}

TEST(FieldLimits, MoreBookmarkNamesThanAReferenceReaches) {
  // Each bookmark a range of its own name: the 65536th name has no 16-bit reference.
  for (size_t n : {65535u, 65536u}) {
    SCOPED_TRACE(n);
    const std::string starts = Repeat(n, [](size_t i) {
      return "<w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"n" + std::to_string(i) + "\"/>";
    });
    const std::string ends = Repeat(n, [](size_t i) { return "<w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"" + std::to_string(i) + "\"/>"; });
    const Result r = ImportBody(P(starts + ends), kRanges);
    EXPECT_EQ(r.code, n > 65535 ? 2 : 0);
  }
}

TEST(FieldLimits, TheFieldNameListIsBounded) {
  for (size_t n : {1024u, 1025u}) {
    SCOPED_TRACE(n);
    Package p;
    p.body = P(R("x"));
    Settings s;
    s.options = kKeep;
    s.fieldNames = std::vector<std::u16string>(n, u"DATE");
    EXPECT_EQ(Import(p.Build(), s).code, n > 1024 ? 1 : 0);
    // Outside keep-fields mode the list is not read.
    s.options = 0;
    EXPECT_EQ(Import(p.Build(), s).code, 0);
  }
}

TEST(FieldLimits, ABlockHoldsAtMost65535FieldRecords) {
  kw::ParagraphBuilder b;
  buildertest::Append(b, {{u"x\n"}});
  b.AppendFinalParagraph();
  for (uint32_t id = 1; id <= 65536; ++id) {
    kw::FieldDataRecord r;
    r.id = id;
    b.AddFieldData(r, 0);
  }
  kw::TBlockList blocks;
  uint32_t code = 0;
  try {
    b.BuildTextBlock(blocks);
  } catch (const kw::exception& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 2u);
}

}  // namespace
