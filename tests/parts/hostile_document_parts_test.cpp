// Hostile font tables and themes: huge counts import in linear time and memory, bad XML
// fails with code 2.
#include <gtest/gtest.h>

#include "parts/document_parts_support.h"

namespace kw {
namespace {

using namespace partstest;

// The scope takes the address of the service, so the service must be declared first: members are
// destroyed in reverse order, and the scope goes while the service is still alive.
class HostileParts : public testing::Test {
 protected:
  FakeFontService m_service{StandardFonts(), 0};
  ScopedFontService m_scope{&m_service};
};

TEST_F(HostileParts, HundredThousandFontsInTheTableAndInTheRuns) {
  std::string fonts, body = "<w:p>";
  for (int i = 0; i < 100'000; ++i) {
    fonts += "<w:font w:name=\"Face " + std::to_string(i) + "\"><w:charset w:val=\"CC\"/></w:font>";
    // Every even i adds a run whose face is not in the table, so 50,000 further names reach the
    // import besides the table's 100,000.
    if (i % 2 == 0) body += "<w:r><w:rPr><w:rFonts w:ascii=\"Run Face " + std::to_string(i) + "\"/></w:rPr><w:t>a</w:t></w:r>";
  }
  body += "<w:r><w:sym w:font=\"Face 99999\" w:char=\"F041\"/></w:r></w:p>";
  auto import = PartsImport::Open(DocumentParts(body, FontTable(fonts), ""));
  import->ReadFontsAndTheme();
  EXPECT_EQ(import->Fonts().tableFonts, 100'000u);
  // The queries stay within a fixed limit however many names come in. They are read here, before
  // the whole import below can add its own.
  EXPECT_LE(m_service.Queries(), kMaxImportFontQueries);
  EXPECT_EQ(importtest::ImportParts(DocumentParts(body, FontTable(fonts), "")).code, 0);
}

TEST_F(HostileParts, HundredThousandColourElementsAndAMillionModifiers) {
  std::string many = "<a:clrScheme name=\"x\"><a:dk1>";
  for (int i = 0; i < 100'000; ++i) many += "<a:srgbClr val=\"" + std::string(i % 2 ? "102030" : "405060") + "\"/>";
  many += "</a:dk1></a:clrScheme>";
  // A slot with a million modifiers, then scheme colours that copy it and add their own:
  // copies share the list instead of copying it.
  std::string modifiers = "<a:clrScheme name=\"x\"><a:accent2><a:srgbClr val=\"808080\">";
  for (int i = 0; i < 1'000'000; ++i) modifiers += "<a:lumMod val=\"99999\"/>";
  modifiers += "</a:srgbClr></a:accent2>";
  // Each accent1 replaces the one before, so the last holds accent2's 1,000,000 modifiers and its
  // own lumOff, 1,000,001 in all. A full copy per element would mean 20,000 times 1,000,000
  // entries.
  for (int i = 0; i < 20'000; ++i) modifiers += R"(<a:accent1><a:schemeClr val="accent2"><a:lumOff val="1"/></a:schemeClr></a:accent1>)";
  modifiers += "</a:clrScheme>";
  for (const std::string* theme : {&many, &modifiers}) {
    auto import = PartsImport::Open(DocumentParts("<w:p/>", "", Theme(*theme)));
    import->ReadFontsAndTheme();
    EXPECT_TRUE(import->Theme().partRead);
    if (theme == &modifiers) {
      EXPECT_EQ(import->Theme().Colour(theme::kAccent1).modifiers.size(), 1'000'001u);
    }
    EXPECT_EQ(importtest::ImportParts(DocumentParts("<w:p/>", "", Theme(*theme))).code, 0);
  }
}

TEST_F(HostileParts, MalformedFontTableFailsWithCodeTwo) {
  EXPECT_EQ(importtest::ImportParts(DocumentParts("<w:p/>", FontTable("<w:font w:name=\"a\">"), "")).code, 2);
  // Here the root's own start tag is cut off, while the line above leaves a w:font open inside the
  // root.
  EXPECT_EQ(importtest::ImportParts(DocumentParts("<w:p/>", "<w:fonts", "")).code, 2);
}

}  // namespace
}  // namespace kw
