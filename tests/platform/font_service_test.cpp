// The font service: the system one over fontconfig/FreeType (on whatever fonts the
// machine has), the OS/2 reader and the small GDI-style classifications.
#include "platform/font_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font_service_fake.h"

namespace kw {
namespace {

std::unique_ptr<FontFace> SystemFace(std::u16string name) {
  FontRequest request;
  request.face = std::move(name);
  return SystemFontService().CreateFont(request);
}

// A face installed here under exactly this family name, or null.
std::unique_ptr<FontFace> InstalledFace(std::u16string name) {
  auto face = SystemFace(name);
  if (!face || face->TextFace() != name) return nullptr;
  return face;
}

TEST(SystemFontService, ReportsTheSelectedFaceWithItsTablesAndGlyphs) {
  auto face = InstalledFace(u"DejaVu Sans");
  if (!face) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::vector<uint8_t> name;
  ASSERT_TRUE(face->GetTable(kNameTableTag, name));
  EXPECT_GT(name.size(), 6u);
  FontSignatureInfo sig = face->CharsetInfo();
  EXPECT_NE(sig.csb[0] & 1u, 0u) << "Latin 1 code page expected";
  EXPECT_EQ(sig.charset, 0);
  FontMetrics metrics;
  std::array<uint8_t, 10> panose{};
  ASSERT_TRUE(face->OutlineMetrics(metrics, panose));
  EXPECT_EQ(panose[0], 2);
  EXPECT_EQ(metrics.pitchAndFamily, 0x21) << "variable pitch, swiss";
  EXPECT_TRUE(face->HasGlyph(U'A'));
  EXPECT_FALSE(face->HasGlyph(U'\U0010FFFD'));
}

TEST(SystemFontService, MonospacedFaceIsFixedPitchModern) {
  auto face = InstalledFace(u"DejaVu Sans Mono");
  if (!face) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  FontMetrics metrics;
  ASSERT_TRUE(face->TextMetrics(metrics));
  EXPECT_EQ(metrics.pitchAndFamily, 0x30);
}

TEST(SystemFontService, NameIsNeverParsedAsAPattern) {
  // Read as a pattern, the text after ':' would select a different family; as a plain
  // family name nothing is called so, and fontconfig substitutes its default.
  if (!InstalledFace(u"DejaVu Serif") || !InstalledFace(u"DejaVu Sans Mono"))
    GTEST_SKIP() << "DejaVu fonts are not installed";
  for (std::u16string name : {u"DejaVu Serif:family=DejaVu Sans Mono", u"DejaVu Sans Mono:spacing=0",
                               u"DejaVu Sans Mono-12"}) {
    auto face = SystemFace(name);
    if (!face) continue;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_NE(face->TextFace(), u"DejaVu Sans Mono");
    EXPECT_NE(face->TextFace(), name);
  }
}

// A face asked for by a family name that is not its first still lists that name, so a
// caller can tell it from a substitute.
TEST(SystemFontService, ListsEveryFamilyNameOfTheSelectedFace) {
  auto condensed = SystemFace(u"DejaVu Sans Condensed");
  if (!condensed || !InstalledFace(u"DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::vector<std::u16string> families = condensed->FamilyNames();
  ASSERT_FALSE(families.empty());
  EXPECT_EQ(families.front(), condensed->TextFace());
  if (condensed->TextFace() != u"DejaVu Sans Condensed") {
    EXPECT_NE(std::find(families.begin(), families.end(), u"DejaVu Sans Condensed"), families.end());
  }
  auto substitute = SystemFace(u"No Such Face Anywhere");
  ASSERT_NE(substitute, nullptr);
  const auto other = substitute->FamilyNames();
  EXPECT_EQ(std::find(other.begin(), other.end(), u"No Such Face Anywhere"), other.end());
}

TEST(SystemFontService, EmptyAndOverlongNames) {
  EXPECT_EQ(SystemFace(u""), nullptr);
  auto face = SystemFace(std::u16string(5000, u'x') + u"\xD800");
  if (face) {
    EXPECT_LE(face->TextFace().size(), 32u);
  }
}

TEST(ParseOs2Table, EveryReadStaysInsideTheTable) {
  std::vector<uint8_t> os2(86, 0);
  os2[1] = 1;              // version 1
  os2[30] = 8;             // family class: sans serif
  os2[32] = 2, os2[33] = 11;
  os2[45] = 0x7F;          // ulUnicodeRange1 low byte
  os2[81] = 0x01;          // ulCodePageRange1 = 1 (Latin 1)
  FontSignatureInfo sig;
  std::array<uint8_t, 10> panose{};
  int16_t familyClass = 0;
  ASSERT_TRUE(ParseOs2Table(os2, sig, panose, familyClass));
  EXPECT_EQ(sig.usb[0], 0x7Fu);
  EXPECT_EQ(sig.csb[0], 1u);
  EXPECT_EQ(familyClass, 0x800);
  EXPECT_EQ(panose[1], 11);

  // Version 1 claimed, but cut before the code-page ranges: they stay unknown.
  std::vector<uint8_t> cut(os2.begin(), os2.begin() + 80);
  ASSERT_TRUE(ParseOs2Table(cut, sig, panose, familyClass));
  EXPECT_EQ(sig.csb[0], 0u);
  // Too short for the Unicode ranges.
  std::vector<uint8_t> tiny(57, 0);
  EXPECT_FALSE(ParseOs2Table(tiny, sig, panose, familyClass));
  EXPECT_FALSE(ParseOs2Table({}, sig, panose, familyClass));
}

TEST(FontClassification, CodePageBitsGiveTheFirstCharset) {
  struct Case { uint32_t csb0; uint8_t charset; };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{0x3, 0}, Case{0x4, 204}, Case{0x80000000u, 2},
                 Case{0x20000, 128}, Case{0x20000 | 0x80000000u, 128}}) {
    SCOPED_TRACE(c.csb0);
    EXPECT_EQ(CharsetFromCodePageBits(c.csb0), c.charset);
  }
}

TEST(FontClassification, PanoseAndFamilyClassGivePitchAndFamily) {
  struct Case { std::array<uint8_t, 10> panose; int16_t familyClass; bool fixed; uint8_t expect; };
  const Case cases[] = {
      {{2, 11, 6, 4}, 0, false, 0x21},   // sans serif text
      {{2, 2, 6, 3}, 0, false, 0x11},    // serif text
      {{2, 11, 6, 9}, 0, true, 0x30},    // monospaced
      {{3, 0}, 0, false, 0x41},          // script
      {{5, 0}, 0, false, 0x51},          // pictorial
      {{0}, 0x0800, false, 0x21},        // no PANOSE: family class sans
      {{0}, 0x0100, false, 0x11},        // family class old-style serif
      {{0}, 0, true, 0x30},
      {{0}, 0, false, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.panose[0]) << "/" << c.familyClass);
    EXPECT_EQ(PitchAndFamilyFromClass(c.panose, c.familyClass, c.fixed), c.expect);
  }
}

TEST(FakeFontService, SubstitutesUnknownNamesAndServesNameTables) {
  FakeFont a;
  a.names = {{u"Alpha", 0x0409}, {u"\u30A2\u30EB", 0x0411}};
  a.glyphs = {{U'a', U'z'}};
  FakeFontService service({a}, 0);
  FontRequest r;
  r.face = u"ALPHA";
  auto face = service.CreateFont(r);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->TextFace(), u"Alpha");
  EXPECT_EQ(face->FamilyNames(), (std::vector<std::u16string>{u"Alpha", u"\u30A2\u30EB"}));
  EXPECT_TRUE(face->HasGlyph(U'q'));
  EXPECT_FALSE(face->HasGlyph(U'Q'));
  r.face = u"Unknown";
  face = service.CreateFont(r);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->TextFace(), u"Alpha");
  std::vector<uint8_t> table;
  ASSERT_TRUE(face->GetTable(kNameTableTag, table));
  EXPECT_EQ(LoadBE16(table.data() + 2), 2);
  EXPECT_EQ(service.Queries(), 2u);
  FakeFontService strict({a}, -1);
  EXPECT_EQ(strict.CreateFont(r), nullptr);
}

TEST(FontServiceOverride, ReplacesAndRestoresTheSystemService) {
  FakeFontService fake({}, -1);
  FontService* before = SetFontService(&fake);
  EXPECT_EQ(&CurrentFontService(), &fake);
  SetFontService(before);
  EXPECT_EQ(&CurrentFontService(), before ? before : &SystemFontService());
}

}  // namespace
}  // namespace kw
