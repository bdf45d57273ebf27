// Styles and numbering parts far beyond what documents hold: many styles, long basedOn
// chains, many lists on one template with many numbered paragraphs, a huge level text. Each
// imports (code 0) with the host document the rules give, and passes the driver's check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "parts/styles_test_support.h"

namespace {

using namespace stylestest;

void ExpectCheckPasses(const std::vector<uint8_t>& block, const std::string& name) {
  const std::string out = testing::TempDir() + name + ".host";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
  const std::string command = std::string(DOCX_BIN_DIR) + "/docxfilter check " + out + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

std::string ParagraphStyle(int i, int parent) {
  std::string s = "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"S" +
                  std::to_string(i) + "\"/>";
  if (parent >= 0) s += "<w:basedOn w:val=\"S" + std::to_string(parent) + "\"/>";
  s += "<w:pPr><w:ind w:left=\"" + std::to_string(i % 1000) + "\"/></w:pPr><w:rPr>";
  if (i == 0) s += "<w:b/>";
  return s + "<w:sz w:val=\"" + std::to_string(20 + i % 9) + "\"/></w:rPr></w:style>";
}

TEST(LargeParts, MoreStylesThanTheHostCountsGiveNoStyles) {
  // 100,000 styles, each based on another: more than a 16-bit style index holds.
  std::string styles;
  for (int i = 0; i < 100000; ++i) styles += ParagraphStyle(i, (i * 7919) % 100000);
  const auto doc = Import(P("<w:pStyle w:val=\"S5\"/>"), Styles(styles));
  ASSERT_EQ(doc.code, 0);
  EXPECT_TRUE(doc.styles.empty());
  EXPECT_EQ(doc.paragraphs.front().style, 0);
}

TEST(LargeParts, AsManyStylesAsTheHostCounts) {
  // 65,534 styles and the "Normal" made for them: every host index is used.
  std::string styles;
  for (int i = 0; i < 65534; ++i) styles += ParagraphStyle(i, i ? i - 1 : -1);
  const auto doc = Import(P("<w:pStyle w:val=\"S65533\"/>"), Styles(styles));
  ASSERT_EQ(doc.code, 0);
  ASSERT_EQ(doc.styles.size(), 65535u);
  EXPECT_EQ(doc.styles.back().name, u"Normal");
  EXPECT_EQ(doc.Style(doc.paragraphs.front().style)->name, u"S65533");
  ExpectCheckPasses(doc.block, "as-many-styles");
}

TEST(LargeParts, DeepBasedOnChains) {
  // A chain of 100,000 (more styles than the host counts) and one of 60,000, each given
  // child first, so that one walk goes the whole chain.
  for (const int n : {100000, 60000}) {
    SCOPED_TRACE(n);
    std::string styles;
    for (int i = n - 1; i >= 0; --i) styles += ParagraphStyle(i, i ? i - 1 : -1);
    const auto doc = Import(P("<w:pStyle w:val=\"S64\"/>"), Styles(styles));
    ASSERT_EQ(doc.code, 0);
    if (n > 65535) {
      EXPECT_TRUE(doc.styles.empty());
      continue;
    }
    // Merged over 64 ancestors at most: S64 still takes S0's bold, S65 starts a chain of its own.
    EXPECT_EQ(doc.StyleNamed(u"S64")->font.weight, 700);
    EXPECT_EQ(doc.StyleNamed(u"S64")->parent, doc.StyleNamed(u"S63") - doc.styles.data() + 1);
    EXPECT_EQ(doc.StyleNamed(u"S65")->font.weight, 400);
    EXPECT_EQ(doc.StyleNamed(u"S65")->parent, 0);
    EXPECT_EQ(doc.StyleNamed(u"S130")->parent, 0);
    ExpectCheckPasses(doc.block, "deep-chain");
  }
}

TEST(LargeParts, ManyListsOnOneTemplateAndManyNumberedParagraphs) {
  // One list with nine levels and 100,000 lists that take its levels through w:tmpl, given in
  // descending id order, with 100,000 instances and 100,000 numbered paragraphs.
  constexpr int kLists = 100000;
  std::string levels;
  for (int k = 0; k < 9; ++k)
    levels += "<w:lvl w:ilvl=\"" + std::to_string(k) + "\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%" +
              std::to_string(k + 1) + ".\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (k + 1)) + "\"/></w:pPr></w:lvl>";
  std::string numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:tmpl w:val=\"0409001F\"/>" + levels + "</w:abstractNum>";
  for (int i = kLists; i > 0; --i)
    numbering += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) + "\"><w:tmpl w:val=\"0409001F\"/></w:abstractNum>";
  for (int i = kLists; i > 0; --i)
    numbering += "<w:num w:numId=\"" + std::to_string(i) + "\"><w:abstractNumId w:val=\"" + std::to_string(i) + "\"/></w:num>";
  // The first and the last list share the levels and count apart; the paragraphs of list
  // 1, one format per number, are more than a block's 16-bit format index counts.
  std::string body = P(NumPr(kLists)) + P(NumPr(kLists));
  for (int i = 0; i < 100000; ++i) body += P(NumPr(1));
  const auto r = importtest::ImportParts(PackageParts(body, "", Numbering(numbering)));
  ASSERT_EQ(r.code, 0);
  const auto doc = Read(r);
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 100002u);
  EXPECT_EQ(n[1]->list.value14, 2);
  EXPECT_EQ(n[2]->list.value14, 1);
  EXPECT_EQ(n[65536]->list.value14, 65535);
  // The host counts to 65535; a larger value is stored as 1 (and the list goes on).
  EXPECT_EQ(n[65537]->list.value14, 1);
  EXPECT_EQ(n[65537]->list.value5 & 0x3, 0x2);
  EXPECT_EQ(n[100001]->list.listKind, 3);
  ExpectCheckPasses(r.block, "many-lists");
}

TEST(LargeParts, HugeLevelTextIsKeptToItsFirstUnits) {
  const std::string numbering = Numbering(
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1" +
      std::string(10u << 20, 'x') + "\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>");
  std::string body;
  for (int i = 0; i < 1000; ++i) body += P(NumPr(1));
  const auto doc = Import(body, "", numbering);
  ASSERT_EQ(doc.code, 0);
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 1000u);
  EXPECT_EQ(doc.BlockName(n[0]->list.nameIndex18), std::u16string(253, u'x'));
  EXPECT_EQ(n[999]->list.value14, 1000);
}

}  // namespace
