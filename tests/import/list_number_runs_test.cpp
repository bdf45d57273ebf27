// The run state around list numbers: kinds and start values, the part's resets, and the
// end that restores the run and either stores the number or appends the separator.
#include "import/list_number_runs.h"

#include <gtest/gtest.h>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/import.h"

namespace kw {
namespace {

TEST(ListNumberRun, KindsAndStartValues) {
  struct Case {
    uint32_t format;  // index among the sorted ST_NumberFormat names
    int64_t start;
    bool stored;
    uint16_t kind, startValue;
  } cases[] = {
      {13, 1, true, 3, 1},        // decimal
      {13, 0, true, 3, 1},        // 0 is outside the host's range
      {13, 65536, true, 3, 1},
      {13, 65535, true, 3, 65535},
      {13, -5, true, 3, 1},
      {46, 3, true, 4, 3},        // lowerLetter
      {60, 2, true, 5, 2},        // upperLetter
      {61, 999, true, 6, 999},    // upperRoman
      {61, 1000, true, 6, 1},
      {47, 4000, true, 7, 1},     // lowerRoman
      {21, 7, true, 3, 7},        // decimalZero counts as decimal
      {5, 1, false, 1, 0},        // bullet
      {48, 1, false, 1, 0},       // none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.start);
    ListNumberRun run;
    run.Begin(CharacterFormat{}, OutputFontState{}, 0);
    EXPECT_EQ(run.SetKind(c.start, c.format), c.stored);
    EXPECT_EQ(run.Part().KindValue(), c.kind);
    EXPECT_EQ(run.Part().Start(), c.startValue);
  }
}

TEST(ListNumberRun, PartResetKeepsTheColours) {
  ListNumberRun run;
  run.Part().bytes.fill(0xAA);
  run.Begin(CharacterFormat{}, OutputFontState{}, 5);
  const auto& b = run.Part().bytes;
  EXPECT_EQ(LoadLE16(b.data()), 1u);
  EXPECT_EQ(LoadLE32(b.data() + 24), 0x40000000u);
  EXPECT_EQ(LoadLE32(b.data() + 28), 0x50000000u);
  EXPECT_EQ(b[4], 0);
}

TEST(ListNumberRun, EndRestoresAndChoosesWhatToKeep) {
  CharacterFormat paragraphRun;
  paragraphRun.size = 22;
  OutputFontState font;
  font.font = 3;
  ListNumberRun run;
  run.Begin(paragraphRun, font, 10);

  // The numbering import writes its text in its own formats...
  CharacterFormat current = paragraphRun;
  current.size = 40;
  OutputFontState currentFont = font;
  currentFont.font = 9;
  run.KeepText(2);  // a bullet and a space kept as text
  run.Part().SetSeparator(9);
  ListNumberRun::Ending e = run.End(current, currentFont, 14, false);
  EXPECT_EQ(current.size, 22u);
  EXPECT_EQ(currentFont.font, 3u);
  EXPECT_EQ(e.textLength, 12u);
  EXPECT_FALSE(e.storePart);
  EXPECT_EQ(e.separator, u'\t');

  // A separator of 0 (or 1) appends nothing, and style mode never appends.
  run.Part().SetSeparator(0);
  EXPECT_EQ(run.End(current, currentFont, 14, false).separator, 0);
  run.Part().SetSeparator(9);
  EXPECT_EQ(run.End(current, currentFont, 14, true).separator, 0);

  // A computed number is stored in the part instead.
  ASSERT_TRUE(run.SetKind(1, 13));
  e = run.End(current, currentFont, 14, false);
  EXPECT_TRUE(e.storePart);
  EXPECT_EQ(e.separator, 0);
}

TEST(ListNumberRun, TextShorterThanWhatWasKeptIsAnInternalError) {
  // Padding the paragraph with the story-end code would end the story inside it.
  ListNumberRun run;
  run.Begin(CharacterFormat{}, OutputFontState{}, 10);
  run.KeepText(5);
  CharacterFormat f;
  OutputFontState s;
  try {
    run.End(f, s, 12, false);
    FAIL();
  } catch (const kw::exception& e) {
    EXPECT_EQ(e.code, err::kInternal);
  }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The import object's routines around a list number, as the numbering import calls them.
struct ListImport {
  CImport import{ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}};
  ListImport() { import.InstallParagraphBuilder(); }
  void Write(std::u16string_view text) {
    for (char16_t c : text) import.Builder()->AppendUnit(c);
  }
};

TEST(ListNumberMembers, ComputedNumberGoesIntoTheParagraphFormat) {
  ListImport t;
  t.Write(u"x");
  t.import.BeginListNumber();
  t.import.StartListNumberRun(u'1');
  t.Write(u"1.");  // the level text, which the host keeps as a number instead
  ASSERT_TRUE(t.import.SetListNumberKind(4, 61));
  t.import.EndListNumber();
  EXPECT_EQ(t.import.Builder()->Text(), u"x");
  const auto& f = t.import.HostParagraphFormatRecord();
  EXPECT_EQ(LoadLE16(f.data() + 62), 6u);  // upper-case roman
  EXPECT_EQ(LoadLE16(f.data() + 62 + 7), 4u);
}

TEST(ListNumberMembers, BulletStaysAsTextWithItsSeparator) {
  ListImport t;
  t.import.CurrentCharacterFormat().size = 22;
  t.import.BeginListNumber();
  t.import.StartListNumberRun(0x2022);
  t.import.CurrentCharacterFormat().size = 40;  // the level's own run format
  t.Write(u"\x2022");
  t.import.ListNumber().KeepText(1);
  t.import.ListNumber().Part().SetSeparator(9);
  EXPECT_FALSE(t.import.SetListNumberKind(1, 5));
  t.import.EndListNumber();
  EXPECT_EQ(t.import.Builder()->Text(), u"\x2022\t");
  EXPECT_EQ(t.import.CurrentCharacterFormat().size, 22u);
  EXPECT_EQ(LoadLE16(t.import.HostParagraphFormatRecord().data() + 62), 1u);  // nothing stored
}

}  // namespace
}  // namespace kw
