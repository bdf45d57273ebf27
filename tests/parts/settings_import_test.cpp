// The settings pass: the values the body import takes from word/settings.xml.
#include "parts/settings_import.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/error.h"

namespace kw {
namespace {

ImportedSettings Read(const std::string& body, const char* ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                      const char* root = "settings") {
  const std::string xml = std::string("<w:") + root + " xmlns:w=\"" + ns + "\">" + body + "</w:" + root + ">";
  return ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
}

TEST(SettingsPass, DefaultsWithoutSettings) {
  const ImportedSettings s = Read("");
  EXPECT_FALSE(s.evenAndOddHeaders);
  EXPECT_FALSE(s.defaultTabStop.has_value());
  EXPECT_FALSE(s.noTabHangInd);
  EXPECT_EQ(s.PageBorderOptions(), 6u);
}

TEST(SettingsPass, ValuesTable) {
  const ImportedSettings s = Read(
      R"(<w:zoom w:percent="100"/><w:evenAndOddHeaders/><w:bordersDoNotSurroundHeader/>)"
      R"(<w:defaultTabStop w:val="708"/><w:noTabHangInd w:val="true"/><w:doNotUseHTMLParagraphAutoSpacing/>)");
  EXPECT_TRUE(s.evenAndOddHeaders);
  EXPECT_TRUE(s.bordersDoNotSurroundHeader);
  EXPECT_FALSE(s.bordersDoNotSurroundFooter);
  EXPECT_EQ(s.PageBorderOptions(), 4u);
  ASSERT_TRUE(s.defaultTabStop.has_value());
  EXPECT_EQ(*s.defaultTabStop, 708u);
  EXPECT_TRUE(s.noTabHangInd);
  EXPECT_TRUE(s.doNotUseHtmlParagraphAutoSpacing);

  const ImportedSettings off = Read(R"(<w:evenAndOddHeaders w:val="0"/><w:bordersDoNotSurroundFooter w:val="1"/>)"
                                    R"(<w:defaultTabStop w:val="0"/>)");
  EXPECT_FALSE(off.evenAndOddHeaders);
  EXPECT_EQ(off.PageBorderOptions(), 2u);
  // A distance of 0 is taken: it is how a document asks for no default stops.
  ASSERT_TRUE(off.defaultTabStop.has_value());
  EXPECT_EQ(*off.defaultTabStop, 0u);
  EXPECT_FALSE(Read(R"(<w:defaultTabStop w:val="wide"/>)").defaultTabStop.has_value());
}

TEST(SettingsPass, StrictNamespaceAndForeignRoot) {
  EXPECT_TRUE(Read("<w:evenAndOddHeaders/>", "http://purl.oclc.org/ooxml/wordprocessingml/main").evenAndOddHeaders);
  EXPECT_FALSE(Read("<w:evenAndOddHeaders/>", "http://schemas.openxmlformats.org/wordprocessingml/2006/main", "document")
                   .evenAndOddHeaders);
}

TEST(SettingsPass, MalformedXmlFailsWithCode2) {
  const std::string bad = "<w:settings xmlns:w=\"x\"><w:evenAndOddHeaders></w:settings>";
  try {
    ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    FAIL();
  } catch (const kw::exception& e) {
    EXPECT_EQ(e.code, 2u);
  }
}

}  // namespace
}  // namespace kw
