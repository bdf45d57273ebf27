// The export's main road through QX_Export: host documents from the builder become
// packages with the right parts, paragraphs and text.
#include <gtest/gtest.h>

#include "export/export_harness.h"
#include "frame/byte_cursor.h"

namespace kw::test {
namespace {

using ExportRoad = ExportTest;

// Sends one-section host documents through the whole export and checks the result code, the
// package's entries and the text of document.xml. Both tests stop at a nonzero code, because the
// checks on the parts mean nothing after a failed export. The second also passes a raw settings
// record whose page values must show in the XML. Para gives an empty text no run at all, so the
// empty paragraph is one without runs.
HostDescParagraph Para(std::u16string text, HostDescFont font = {}) {
  HostDescParagraph p;
  if (!text.empty()) {
    HostDescRun run;
    run.text = std::move(text);
    run.font = std::move(font);
    p.runs.push_back(std::move(run));
  }
  return p;
}

TEST_F(ExportRoad, PlainParagraphsBecomeAPackage) {
  HostDescStory story;
  story.paragraphs = {Para(u"Hello world"), Para(u""), Para(u"Second paragraph")};
  ExportResult r = ExportToMemory(BuildHostDocument(OneSection(story)));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.size, r.package.size());
  ASSERT_FALSE(r.parts.empty());
  EXPECT_TRUE(r.parts.count("[Content_Types].xml"));
  EXPECT_TRUE(r.parts.count("_rels/.rels"));
  EXPECT_TRUE(r.parts.count("word/_rels/document.xml.rels"));
  EXPECT_TRUE(r.parts.count("word/fontTable.xml"));
  const std::string& doc = r.Part("word/document.xml");
  // The harness gives one string per w:p, so a dropped empty paragraph would shorten the list.
  EXPECT_EQ(ParagraphTexts(doc), (std::vector<std::string>{"Hello world", "", "Second paragraph"}));
  EXPECT_NE(doc.find("w:gutter=\"0\""), std::string::npos);
  EXPECT_EQ(doc.find("w:pStyle"), std::string::npos) << "no styles, no style references";
}

TEST_F(ExportRoad, SettingsRecordGivesPageSetupAndColour) {
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  StoreLE32(settings.data() + 20, 10000);  // page width
  StoreLE32(settings.data() + 24, 14000);  // page height
  const int16_t margins[4] = {500, 600, 700, -1};  // left, top, right, bottom (-1: the document's)
  // The margins are 16-bit values in a row from offset 28; the last, -1, is stored as 0xFFFF at
  // offset 34.
  for (int i = 0; i < 4; ++i) StoreLE16(settings.data() + 28 + 2 * i, static_cast<uint16_t>(margins[i]));
  StoreLE32(settings.data() + 44, 0x0000FF00);  // page colour
  ExportResult r = ExportToMemory(BuildHostDocument(OneSection(PlainStory(u"coloured"))), settings.data());
  ASSERT_EQ(r.code, 0);
  const std::string& doc = r.Part("word/document.xml");
  EXPECT_NE(doc.find("<w:background w:color=\"00FF00\"/>"), std::string::npos);
  EXPECT_LT(doc.find("<w:background"), doc.find("<w:body>")) << "the background comes before the body";
  EXPECT_NE(doc.find("<w:pgSz w:w=\"10000\" w:h=\"14000\"/>"), std::string::npos);
  // The XML names the margins in another order than the record. The bottom shows 1440, the
  // document's own value, because -1 left it unset.
  EXPECT_NE(doc.find("w:top=\"600\" w:right=\"700\" w:bottom=\"1440\" w:left=\"500\""), std::string::npos);

  // Automatic page colours write no background.
  for (uint32_t automatic : {0x50000000u, 0x80000000u, 0xFF000000u}) {
    // Only the colour word changes between rounds; the page size and margins set above stay in the
    // record.
    StoreLE32(settings.data() + 44, automatic);
    ExportResult plain = ExportToMemory(BuildHostDocument(OneSection(PlainStory(u"x"))), settings.data());
    ASSERT_EQ(plain.code, 0);
    EXPECT_EQ(plain.Part("word/document.xml").find("w:background"), std::string::npos) << std::hex << automatic;
  }
}

}  // namespace
}  // namespace kw::test
