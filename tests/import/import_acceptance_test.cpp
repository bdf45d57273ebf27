// The main road end to end: a package with two paragraphs becomes a host document whose
// every byte is checked against the layout written out here by hand.
#include <gtest/gtest.h>

#include "import/import_test_support.h"

namespace {

using namespace importtest;

void Font(kw::ByteSink& s, uint16_t weight) {
  s.I16(-200);
  s.Zeros(6);
  s.U16(weight);
  s.U8(0);  // italic
  s.U8(0);  // underline
  s.U8(0);  // strike
  s.U8(0);  // charset
  s.U8(0);
  s.U8(0);
  s.U8(2);   // quality
  s.U8(18);  // pitch and family
  s.Zeros(32);
}

void FontExtension(kw::ByteSink& s) {
  s.Zeros(16);
  std::u16string face = u"Times New Roman";
  face.resize(32, u'\0');
  s.U16String(face);
}

void ParagraphFormat(kw::ByteSink& s, uint16_t borderWord) {
  s.U16(0x0020);  // widow control
  s.Zeros(10);
  s.U16(100);
  s.U16(borderWord);
  s.U16(15);
  s.U16(0);
  for (int i = 1; i <= 14; ++i) {
    s.U8(1);
    s.U16(static_cast<uint16_t>(720 * i));
  }
}

void ParagraphFormatExtension(kw::ByteSink& s) {
  s.U16(1);
  s.Zeros(22);
  s.U32(0x40000000);
  s.U32(0x50000000);
}

std::vector<uint8_t> ExpectedTextBlock() {
  std::vector<uint8_t> b;
  kw::ByteSink s(b);
  s.U32(12 | 0x20000);
  s.U16String(std::u16string(u"Hello\nWorld\n") + u'\0');
  s.U32(638);
  for (uint16_t c : {2, 2, 3, 2, 0, 0, 0, 0}) s.U16(c);
  s.U16(0x009D);
  auto run = [&](uint16_t fmt, uint16_t first, uint16_t len) {
    s.U16(fmt);
    s.U16(first);
    s.U16(len);
    s.I16(0);
    s.U32(0x40000000);
    s.U16(0);
    s.U8(0);
    s.U8(0);
    s.U32(0x50000000);
  };
  run(1, 1, 5);
  run(2, 6, 7);
  Font(s, 700);
  Font(s, 400);
  for (auto [f, a, z] : {std::array<uint16_t, 3>{1, 1, 6}, {1, 7, 12}, {2, 13, 13}}) {
    s.U16(f);
    s.U16(a);
    s.U16(z);
  }
  ParagraphFormat(s, 0x02A0);  // no border between paragraphs
  ParagraphFormat(s, 0x0220);  // the final paragraph's format loses that mark
  FontExtension(s);
  FontExtension(s);
  ParagraphFormatExtension(s);
  ParagraphFormatExtension(s);
  s.Zeros(2 * 18);  // run extensions
  s.Zeros(3 * 18);  // paragraph extensions
  s.U16(1);         // section marks
  s.U16(1);
  s.U16(1);
  s.U16(13);
  s.Zeros(16);
  return b;
}

std::vector<uint8_t> ExpectedSectionRecord() {
  std::vector<uint8_t> b;
  kw::ByteSink s(b);
  s.U32(122);
  s.U32(50);
  s.U16(0x4000);
  s.U32(0);
  for (int i = 0; i < 4; ++i) s.I16(720);
  s.U32(12240);
  s.U32(15840);
  for (int i = 0; i < 4; ++i) s.I16(1440);
  s.U32(0x80000000u | 0x200 | 0x20 | 0x800 | 0x003F0000);
  s.Zeros(8);
  s.U16(1);  // one column
  s.Zeros(26);
  s.U16(44);
  s.Zeros(16);  // widths and distances
  for (int i = 0; i < 4; ++i) s.U32(0x40000000);
  s.U32(7);  // around header and footer, measured from the text
  s.Zeros(6);
  return b;
}

TEST(ImportAcceptance, TwoParagraphsGiveTheExactHostDocument) {
  const auto r = ImportParts(MinimalParts(
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></w:r></w:p>)"));
  ASSERT_EQ(r.code, 0);

  std::vector<uint8_t> expected;
  kw::ByteSink s(expected);
  s.U16(1800);
  s.U16(1);
  s.U32(14);
  s.U16(0);
  s.U32(0);
  const auto block = ExpectedTextBlock();
  ASSERT_EQ(block.size(), 672u);
  s.Bytes(block);
  s.U32(0);   // reserved
  s.U32(48);  // document record
  s.U16(48);
  s.U16(0);
  s.U32(12240);
  s.U32(15840);
  for (int i = 0; i < 4; ++i) s.U16(1440);
  s.U32(0x80000000u);
  s.Zeros(24);
  s.U16(1);  // sections
  s.Bytes(ExpectedSectionRecord());
  ASSERT_EQ(r.block.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r.block[i], expected[i]) << "byte " << i;
}

TEST(ImportAcceptance, PageSettingsAreWrittenBack) {
  const auto r = ImportParts(MinimalParts("<w:p/>"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(kw::LoadLE32(r.settings.data() + 20), 12240u);
  EXPECT_EQ(kw::LoadLE32(r.settings.data() + 24), 15840u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kw::LoadLE16(r.settings.data() + 28 + 2 * i), 1440) << i;
  EXPECT_EQ(kw::LoadLE32(r.settings.data() + 44), 0x80000000u);
}

}  // namespace
