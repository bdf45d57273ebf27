// How direct formatting reaches the host records: alignment, indents, spacing, borders,
// tab stops, fonts and colours, with the 16-bit fields clamped rather than wrapped.
#include <gtest/gtest.h>

#include "import/import.h"
#include "import/import_test_support.h"

namespace {

using namespace importtest;

// The first block of an imported one-paragraph document.
struct Imported {
  std::vector<uint8_t> bytes;
  kw::HostBlockReader reader;
  std::vector<uint8_t> settings;
};

std::unique_ptr<Imported> ImportBody(const std::string& body) {
  auto out = std::make_unique<Imported>();
  auto r = ImportParts(MinimalParts(body));
  EXPECT_EQ(r.code, 0);
  out->bytes = std::move(r.block);
  out->settings = std::move(r.settings);
  if (out->bytes.empty()) return out;
  out->reader.SetBuffer(out->bytes);
  out->reader.Read(size_t{14});
  return out;
}

TEST(FormatFlush, ParagraphPropertiesTable) {
  struct Case {
    const char* pPr;
    uint16_t flags;
    int16_t left, right, first;
    uint16_t before, after, line;
  } cases[] = {
      {"<w:jc w:val=\"right\"/>", 0x4020, 0, 0, 0, 0, 0, 100},
      {"<w:bidi/><w:jc w:val=\"right\"/>", 0x0120, 0, 0, 0, 0, 0, 100},
      {"<w:bidi/><w:jc w:val=\"start\"/>", 0x4120, 0, 0, 0, 0, 0, 100},
      {"<w:jc w:val=\"both\"/><w:keepNext/><w:keepLines/><w:widowControl w:val=\"0\"/>", 0xC009, 0, 0, 0, 0, 0, 100},
      {"<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", 0x20, 0, 0, 0, 0, 0, 150},
      {"<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>", 0x22, 0, 0, 0, 0, 0, 0x8000 | 360},
      {"<w:spacing w:line=\"-360\"/>", 0x22, 0, 0, 0, 0, 0, 0x8000 | 360},
      {"<w:spacing w:line=\"0\" w:lineRule=\"atLeast\"/>", 0x20, 0, 0, 0, 0, 0, 100},
      {"<w:ind w:left=\"720\" w:hanging=\"1080\"/>", 0x20, 720, 0, -720, 0, 0, 100},
      {"<w:ind w:firstLine=\"720\" w:hanging=\"360\"/>", 0x20, 0, 0, 0, 0, 0, 100},
      {"<w:ind w:left=\"-200\" w:right=\"300\"/>", 0x20, 0, 300, 0, 0, 0, 100},
      // Values beyond the 16-bit fields are clamped, not wrapped.
      {"<w:ind w:left=\"40000\" w:right=\"70000\" w:hanging=\"50000\"/>", 0x20, 32767, 32767, -32767, 0, 0, 100},
      {"<w:spacing w:before=\"70000\" w:after=\"65536\"/>", 0x20, 0, 0, 0, 32767, 32767, 100},
      {"<w:spacing w:before=\"240\" w:beforeAutospacing=\"1\" w:after=\"120\"/>", 0x20, 0, 0, 0, 0, 120, 100},
      {"<w:spacing w:line=\"100000\" w:lineRule=\"exact\"/>", 0x22, 0, 0, 0, 0, 0, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pPr);
    auto doc = ImportBody(std::string("<w:p><w:pPr>") + c.pPr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
    const auto f = doc->reader.ParagraphFormat(0);
    EXPECT_EQ(f.flags, c.flags);
    EXPECT_EQ(f.leftIndent, c.left);
    EXPECT_EQ(f.rightIndent, c.right);
    EXPECT_EQ(f.firstLineIndent, c.first);
    EXPECT_EQ(f.spaceBefore, c.before);
    EXPECT_EQ(f.spaceAfter, c.after);
    EXPECT_EQ(f.lineSpacing, c.line);
  }
}

TEST(FormatFlush, BorderWidthFollowsItsFormula) {
  struct Case {
    const char* side;
    uint16_t word, width;
  } cases[] = {
      // (6 * 20 + 4) / 8 = 15, double lines clear the single-line bit.
      {"<w:bottom w:val=\"double\" w:sz=\"6\"/>", 0x0200 | 0x40 | 0x08 | 0x80, 15},
      {"<w:top w:val=\"single\" w:sz=\"1\"/>", 0x0220 | 0x04 | 0x80, 5},
      {"<w:left w:val=\"thick\" w:sz=\"4\"/>", 0x0220 | 0x01 | 0x80, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    auto doc = ImportBody(std::string("<w:p><w:pPr><w:pBdr>") + c.side + "</w:pBdr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
    const auto f = doc->reader.ParagraphFormat(0);
    EXPECT_EQ(f.borderWord, c.word);
    EXPECT_EQ(f.borderWidth, c.width);
  }
}

TEST(FormatFlush, TabStops) {
  auto doc = ImportBody(
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"center\" w:pos=\"1000\"/><w:tab w:val=\"right\" w:pos=\"2000\"/>"
      "<w:tab w:val=\"bar\" w:pos=\"3000\"/><w:tab w:val=\"decimal\" w:pos=\"3000\"/></w:tabs></w:pPr>"
      "<w:r><w:t>x</w:t></w:r></w:p>");
  const auto f = doc->reader.ParagraphFormat(0);
  EXPECT_EQ(f.tabs[0], (kw::HostTabStop{3, 1000}));
  EXPECT_EQ(f.tabs[1], (kw::HostTabStop{2, 2000}));
  EXPECT_EQ(f.tabs[2], (kw::HostTabStop{4, 3000}));
  // Default stops follow the last explicit one at the next multiple of 720.
  EXPECT_EQ(f.tabs[3], (kw::HostTabStop{1, 3600}));
  EXPECT_EQ(f.tabs[13], (kw::HostTabStop{1, 10800}));
}

TEST(FormatFlush, RightTabAtTheTextEdgeIsARightEdgeStop) {
  // 12240 - 2 * 1440 = 9360 twips of text width in the default section.
  auto doc = ImportBody(
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"right\" w:pos=\"9360\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
  const auto f = doc->reader.ParagraphFormat(0);
  EXPECT_EQ(f.tabs[0], (kw::HostTabStop{5, 0}));
  EXPECT_EQ(f.tabs[1], kw::kEmptyTabStop);
}

// The indent's stop pushes a right-edge stop off full slots: no other stop is zeroed for it.
TEST(FormatFlush, RightEdgeStopPushedOffByTheIndentStop) {
  std::string tabs;
  for (int i = 1; i <= 13; ++i) tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(i * 100) + "\"/>";
  tabs += "<w:tab w:val=\"right\" w:pos=\"9360\"/>";
  auto doc = ImportBody("<w:p><w:pPr><w:tabs>" + tabs + "</w:tabs><w:ind w:left=\"650\"/></w:pPr>"
                        "<w:r><w:t>x</w:t></w:r></w:p>");
  const auto f = doc->reader.ParagraphFormat(0);
  for (size_t i = 0; i < 14; ++i) {
    const uint16_t expected = i < 6 ? (i + 1) * 100 : i == 6 ? 650 : i * 100;
    EXPECT_EQ(f.tabs[i], (kw::HostTabStop{1, expected})) << i;
  }
}

// A default tab distance of 0 gives no default stops instead of dividing by zero.
TEST(FormatFlush, ZeroDefaultTabDistanceGivesNoDefaultStops) {
  kw::ImportArguments args{};
  args.file = QX_INVALID_FILE;
  kw::CImport import(args);
  import.SetDefaultTabStop(0);
  import.SetHangingIndentTab(false);
  auto& pf = import.CurrentParagraphFormat();
  pf.leftIndent = 720;
  pf.hanging = 720;
  import.FlushParagraphFormat();
  const auto& rec = import.HostParagraphFormatRecord();
  EXPECT_EQ(kw::LoadLE16(rec.data() + 6), static_cast<uint16_t>(-720));
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(rec[20 + 3 * i], 1) << i;
    EXPECT_EQ(kw::LoadLE16(rec.data() + 21 + 3 * i), 32767) << i;
  }
  pf.tabStops.clear();
  pf.AddTabStop(5, 1000);
  import.FlushParagraphFormat();
  EXPECT_EQ(kw::LoadLE16(rec.data() + 21), 1000);
  EXPECT_EQ(kw::LoadLE16(rec.data() + 24), 32767);
}

// The stop at the left indent goes in position order; with all fourteen slots taken the last
// one falls off, and that is the indent's own stop when every explicit stop lies left of it.
TEST(FormatFlush, HangingIndentStopWithFullSlots) {
  struct Case {
    int32_t left;
    size_t slot;  // where the indent's stop lands; 14 none
  };
  for (const Case c : {Case{2000, 14}, Case{650, 6}, Case{1450, 14}}) {
    kw::ImportArguments args{};
    args.file = QX_INVALID_FILE;
    kw::CImport import(args);
    import.SetDefaultTabStop(720);
    import.SetHangingIndentTab(true);
    auto& pf = import.CurrentParagraphFormat();
    pf.leftIndent = c.left;
    for (int32_t i = 1; i <= 14; ++i) pf.AddTabStop(5, i * 100);
    import.FlushParagraphFormat();
    const auto& rec = import.HostParagraphFormatRecord();
    for (size_t i = 0; i < 14; ++i) {
      const uint16_t expected = i < c.slot ? (i + 1) * 100 : i == c.slot ? c.left : i * 100;
      EXPECT_EQ(rec[20 + 3 * i], 1) << c.left << " " << i;
      EXPECT_EQ(kw::LoadLE16(rec.data() + 21 + 3 * i), expected) << c.left << " " << i;
    }
  }
}

TEST(FormatFlush, RunFormats) {
  auto doc = ImportBody(
      "<w:p><w:r><w:rPr><w:i/><w:u w:val=\"double\"/><w:sz w:val=\"24\"/><w:color w:val=\"FF0000\"/></w:rPr>"
      "<w:t>a</w:t></w:r><w:r><w:rPr><w:strike/><w:u w:val=\"dash\"/><w:vertAlign w:val=\"superscript\"/>"
      "</w:rPr><w:t>b</w:t></w:r><w:r><w:rPr><w:sz w:val=\"4000\"/><w:position w:val=\"-300\"/>"
      "<w:highlight w:val=\"darkBlue\"/><w:lang w:val=\"de-DE\"/></w:rPr><w:t>c</w:t></w:r></w:p>");
  auto& r = doc->reader;
  ASSERT_GE(r.RunCount(), 3u);
  const auto a = r.Run(0), b = r.Run(1), c = r.Run(2);
  const auto fa = r.Font(a.fontIndex - 1), fb = r.Font(b.fontIndex - 1), fc = r.Font(c.fontIndex - 1);
  EXPECT_EQ(fa.height, -240);
  EXPECT_EQ(fa.italic, 1);
  EXPECT_EQ(fa.underline, 2);
  EXPECT_EQ(a.colour, 0x000000FFu);
  EXPECT_EQ(fb.underline, 0);  // dashed underlines are not shown
  EXPECT_EQ(fb.strike, 1);
  EXPECT_EQ(b.baseline, 50);  // a quarter of the 20 half-point size, times 10
  // A very large size is clamped to the height field, not wrapped.
  EXPECT_EQ(fc.height, -32768);
  EXPECT_EQ(c.baseline, -960);
  EXPECT_EQ(c.background, 0x00800000u);
  EXPECT_EQ(c.colour, 0x00FFFFFFu);  // automatic text on a dark background turns white
  EXPECT_EQ(r.RunExt(2)->lcid, 0x0407);
}

TEST(FormatFlush, MarginsBeyondTheSettingsFieldAreClamped) {
  const auto r = ImportParts(MinimalParts(
      R"(<w:p/><w:sectPr><w:pgSz w:w="90000" w:h="90000"/><w:pgMar w:left="40000" w:right="100" w:top="-720" w:bottom="0"/></w:sectPr>)"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(kw::LoadLE32(r.settings.data() + 20), 90000u);
  EXPECT_EQ(static_cast<int16_t>(kw::LoadLE16(r.settings.data() + 28)), 32767);
  EXPECT_EQ(kw::LoadLE16(r.settings.data() + 30), 0);  // a negative margin becomes 0
  EXPECT_EQ(kw::LoadLE16(r.settings.data() + 32), 100);
}

}  // namespace
