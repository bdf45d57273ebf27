// The story builder: runs merge as they are added, empty runs go before a block is made,
// long stories are cut into blocks that 16-bit positions can address.
#include <gtest/gtest.h>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_block_reader.h"
#include "import/import_test_support.h"
#include "import/paragraph_builder.h"

namespace {

using kw::ParagraphBuilder;

kw::ParagraphFormatTable::Record ParaFormat(uint8_t tag) {
  kw::ParagraphFormatTable::Record r{};
  r[0] = tag;
  kw::StoreLE16(r.data() + 62, 1);
  return r;
}
kw::CharacterFormatTable::Record CharFormat(uint8_t tag) {
  kw::CharacterFormatTable::Record r{};
  r[0] = tag;
  return r;
}

// Appends `text` as one run of format `tag`, closed as a paragraph when `end` is set.
void Add(ParagraphBuilder& b, std::u16string_view text, uint8_t tag, bool end = true) {
  for (char16_t c : text) b.AppendUnit(c);
  if (end) b.AppendUnit(u'\n');
  kw::RunRecord run{};
  run.formatIndex = static_cast<uint16_t>(b.InternCharacterFormat(CharFormat(tag), false));
  b.AddRun(run);
  if (end) b.AddParagraph({}, ParaFormat(tag));
}

std::vector<std::u16string> BlockTexts(const kw::TBlockList& blocks) {
  std::vector<std::u16string> out;
  for (const auto& block : blocks) {
    std::span<const uint8_t> bytes(block->bytes.Data(), block->bytes.Size());
    kw::HostBlockReader r;
    r.SetBuffer(bytes);
    r.Read(size_t{0});
    EXPECT_EQ(r.End(), bytes.size());
    out.emplace_back(r.Text());
  }
  return out;
}

TEST(ParagraphBuilder, EqualNeighbouringRunsMerge) {
  ParagraphBuilder b;
  Add(b, u"ab", 1, false);
  Add(b, u"cd", 1);
  Add(b, u"ef", 2);
  ASSERT_EQ(b.Runs().size(), 2u);
  EXPECT_EQ(b.Runs()[0].length, 5u);
  EXPECT_EQ(b.Runs()[1].first, 6u);
  EXPECT_EQ(b.CharacterFormats().Size(), 2u);
}

TEST(ParagraphBuilder, EmptyRunsAreRemovedAndTheirFormatsReleased) {
  ParagraphBuilder b;
  Add(b, u"ab", 1, false);
  Add(b, u"", 2, false);  // a zero-length run between two text runs
  Add(b, u"cd", 3);
  ASSERT_EQ(b.Runs().size(), 3u);
  b.RemoveEmptyRuns();
  ASSERT_EQ(b.Runs().size(), 2u);
  EXPECT_EQ(b.CharacterFormats().Size(), 2u);
  EXPECT_EQ(b.Runs()[1].formatIndex, 2);
  EXPECT_EQ(b.CharacterFormats().At(2)[0], 3);
}

TEST(ParagraphBuilder, FormatsAreInternedByValue) {
  ParagraphBuilder b;
  for (int i = 0; i < 1000; ++i) Add(b, u"x", static_cast<uint8_t>(i % 3));
  EXPECT_EQ(b.CharacterFormats().Size(), 3u);
  EXPECT_EQ(b.ParagraphFormats().Size(), 3u);
  EXPECT_EQ(b.Runs().size(), 1000u);
}

TEST(ParagraphBuilder, StoryEndInsideATextIsRefused) {
  ParagraphBuilder b;
  b.AppendUnit(u'a');
  b.AppendUnit(u'\0');
  Add(b, u"b", 1);
  b.AppendFinalParagraph();
  kw::TBlockList blocks;
  try {
    b.BuildTextBlock(blocks);
    FAIL() << "a U+0000 inside the text was written";
  } catch (const kw::exception& e) {
    EXPECT_EQ(e.code, kw::err::kInternal);
  }
  EXPECT_TRUE(blocks.empty());
}

TEST(ParagraphBuilder, LongStoriesAreSplitAtParagraphEnds) {
  ParagraphBuilder b;
  std::u16string all;
  for (int i = 0; i < 50; ++i) {
    const std::u16string p(999, static_cast<char16_t>(u'a' + i % 26));
    Add(b, p, static_cast<uint8_t>(i % 4));
    all += p + u'\n';
  }
  b.AddSectionMark({1, 1, 0});
  b.AppendFinalParagraph();
  b.SectionMarks().back().last = b.TextLength();
  all += u'\0';
  kw::TBlockList blocks;
  b.SplitIntoBlocks(blocks);
  ASSERT_GE(blocks.size(), 3u);
  std::u16string joined;
  const auto texts = BlockTexts(blocks);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_LE(texts[i].size(), 20001u) << i;
    ASSERT_EQ(texts[i].back(), u'\0');
    // Every piece ends at a paragraph end and gets its own final mark.
    joined += i + 1 < texts.size() ? texts[i].substr(0, texts[i].size() - 1) : texts[i];
  }
  EXPECT_EQ(joined, all);
}

TEST(ParagraphBuilder, OneHugeParagraphIsBrokenAtALineBreakOrForced) {
  for (bool withLineBreak : {true, false}) {
    SCOPED_TRACE(withLineBreak);
    ParagraphBuilder b;
    std::u16string text(70000, u'x');
    if (withLineBreak) text[50000] = 0x000B;
    Add(b, text, 1);
    b.AppendFinalParagraph();
    kw::TBlockList blocks;
    b.SplitIntoBlocks(blocks);
    ASSERT_EQ(blocks.size(), 2u);
    const auto texts = BlockTexts(blocks);
    if (withLineBreak) {
      EXPECT_EQ(texts[0].size(), 50001u + 1);
      EXPECT_EQ(texts[0][50000], u'\n');  // the line break became the paragraph end
    } else {
      EXPECT_EQ(texts[0].size(), 64000u + 2);  // an added paragraph end and the final mark
      EXPECT_EQ(texts[0][64000], u'\n');
    }
    for (const auto& t : texts) EXPECT_LE(t.size(), 65535u);
  }
}

// A header story keeps whole paragraphs and never more than a block can address.
TEST(ParagraphBuilder, TruncationKeepsTheFinalMarkAddressable) {
  ParagraphBuilder b;
  Add(b, std::u16string(30000, u'a'), 1);
  Add(b, std::u16string(35533, u'b'), 2);  // this paragraph ends exactly at 65535
  Add(b, u"c", 3);
  b.AppendFinalParagraph();
  b.TruncateStory(65535);
  EXPECT_EQ(b.TextLength(), 30002u);
  kw::TBlockList blocks;
  b.BuildTextBlock(blocks);
  const auto texts = BlockTexts(blocks);
  EXPECT_EQ(texts[0], std::u16string(30000, u'a') + u"\n" + u'\0');
}

}  // namespace
