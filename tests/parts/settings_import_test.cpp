// The settings pass: what word/settings.xml leaves in the import's words and records, and
// the producing version of this filter read from it or from the Application text.
#include "parts/settings_import.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/error.h"
#include "import/import.h"

namespace kw {
namespace {

// The Transitional namespace, which Settings binds to the w prefix unless a test passes another
// one. The Strict namespace below exists because some elements are honoured in both and some only
// in this one.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kStrictW = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// One settings part read with the import's start values (the mode word as the import
// object has it after construction, both page-border bits set).
struct Settings {
  // A member named mode does not hide the namespace of the same name here, because a name before
  // :: is looked up only among namespaces and types.
  uint32_t mode = mode::kConstructed;
  // Bit 2 stands for the header and bit 4 for the footer, so 6 is both. A "do not surround"
  // element that is on clears its bit: the header's leaves 4, the footer's leaves 2, both leave 0.
  uint32_t borders = 6;
  DocumentSettings settings;
  ImportedProtection protection;
  // The pass writes its results into the four members above, so it must be declared after them.
  // The tests then read some results from those members and others, such as the tab stop and the
  // separators, from the pass itself.
  SettingsPass pass{mode, borders, settings, protection};

  // Wraps the body in a root element bound to the given namespace and parses it at once, so a
  // constructed object already holds the results. The body goes in unescaped and must be well
  // formed, since a parse error would throw out of this constructor. The qx24 and qx25 prefixes
  // are declared for bodies that use the extension elements.
  explicit Settings(const std::string& body, const char* ns = kW, const char* root = "settings") {
    const std::string xml = std::string("<w:") + root + " xmlns:w=\"" + ns +
                            "\" xmlns:qx24=\"http://schemas.docxfilter.invalid/qx/2400\""
                            " xmlns:qx25=\"http://schemas.docxfilter.invalid/qx/2500\">" +
                            body + "</w:" + root + ">";
    ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), pass);
  }
  bool EvenAndOdd() const { return (mode & mode::kEvenOddHeaders) != 0; }
  bool NoHtmlSpacing() const { return (mode & mode::kNoHtmlAutoSpacing) != 0; }
  // The flag has the opposite sense of its element: it is set from the start, and w:noTabHangInd
  // clears it.
  bool TabAtHangingIndent() const { return (settings.documentFlags & DocumentSettings::kTabAtHangingIndent) != 0; }
};

TEST(SettingsPass, DefaultsWithoutSettings) {
  const Settings s("");
  EXPECT_FALSE(s.EvenAndOdd());
  // An absent element leaves the optional empty, which keeps "not given" apart from a given
  // distance of 0.
  EXPECT_FALSE(s.pass.defaultTabStop.has_value());
  EXPECT_TRUE(s.TabAtHangingIndent());
  EXPECT_EQ(s.borders, 6u);
  // Comparing the whole word, not single bits, also shows that an empty part sets no other mode
  // bit.
  EXPECT_EQ(s.mode, mode::kConstructed);
  EXPECT_EQ(s.settings.trackingFlags, 0u);
  EXPECT_EQ(s.pass.decimalSymbol, 0);
  EXPECT_FALSE(s.protection.read);
}

TEST(SettingsPass, ValuesTable) {
  const Settings s(
      R"(<w:zoom w:percent="100"/><w:evenAndOddHeaders/><w:bordersDoNotSurroundHeader/>)"
      R"(<w:defaultTabStop w:val="708"/><w:compat><w:noTabHangInd w:val="true"/>)"
      R"(<w:doNotUseHTMLParagraphAutoSpacing/></w:compat>)");
  EXPECT_TRUE(s.EvenAndOdd());
  EXPECT_EQ(s.borders, 4u);
  ASSERT_TRUE(s.pass.defaultTabStop.has_value());
  EXPECT_EQ(*s.pass.defaultTabStop, 708u);
  EXPECT_FALSE(s.TabAtHangingIndent());
  EXPECT_TRUE(s.NoHtmlSpacing());

  const Settings off(R"(<w:evenAndOddHeaders w:val="0"/><w:bordersDoNotSurroundFooter w:val="1"/>)"
                     R"(<w:defaultTabStop w:val="0"/>)");
  EXPECT_FALSE(off.EvenAndOdd());
  // Only the footer's bit goes: 6 without 4 is 2.
  EXPECT_EQ(off.borders, 2u);
  // A distance of 0 is taken: it is how a document asks for no default stops.
  ASSERT_TRUE(off.pass.defaultTabStop.has_value());
  EXPECT_EQ(*off.pass.defaultTabStop, 0u);
}

TEST(SettingsPass, OnOffElementsSetAndClearTheirFlags) {
  struct Case {
    const char* xml;
    // Expected tracking bits: w:trackRevisions is 0x1, and the formatting and moves switches
    // together make 0x6. Elements apply in document order, so a later one that is off clears what
    // an earlier one set.
    uint32_t tracking;
    uint32_t borders;
    bool evenAndOdd;
  } cases[] = {
      {R"(<w:trackRevisions/>)", 0x1, 6, false},
      {R"(<w:trackRevisions/><w:trackRevisions w:val="false"/>)", 0, 6, false},
      {R"(<w:doNotTrackFormatting/><w:doNotTrackMoves w:val="on"/>)", 0x6, 6, false},
      {R"(<w:doNotTrackMoves w:val="off"/>)", 0, 6, false},
      // "Do not surround" off puts the bit back.
      {R"(<w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundHeader w:val="0"/>)", 0, 6, false},
      {R"(<w:bordersDoNotSurroundHeader/><w:bordersDoNotSurroundFooter/>)", 0, 0, false},
      {R"(<w:evenAndOddHeaders w:val="yes"/>)", 0, 6, true},  // any other text counts as on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // A new object for each case, so that no flag carries over from the row before.
    const Settings s(c.xml);
    EXPECT_EQ(s.settings.trackingFlags, c.tracking);
    EXPECT_EQ(s.borders, c.borders);
    EXPECT_EQ(s.EvenAndOdd(), c.evenAndOdd);
  }
}

// The two compatibility switches count only as children of w:compat, in the Transitional
// namespace: a direct child of w:settings, or a Strict one, changes nothing.
TEST(SettingsPass, CompatibilitySwitchesCountOnlyInsideCompat) {
  struct Case {
    const char* what;
    const char* ns;
    const char* body;
    // True here and false in the next field is also the state with no switch read, so the rows
    // expecting it show that the elements had no effect or were off.
    bool tabAtHangingIndent;
    bool noHtmlSpacing;
  } cases[] = {
      {"inside w:compat", kW, "<w:compat><w:noTabHangInd/><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>", false, true},
      {"direct children", kW, "<w:noTabHangInd/><w:doNotUseHTMLParagraphAutoSpacing/>", true, false},
      {"off inside w:compat", kW,
       R"(<w:compat><w:noTabHangInd w:val="0"/><w:doNotUseHTMLParagraphAutoSpacing w:val="false"/></w:compat>)", true,
       false},
      {"Strict part", kStrictW, "<w:compat><w:noTabHangInd/><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>", true,
       false},
      {"nested deeper", kW, "<w:compat><w:compatSetting><w:noTabHangInd/></w:compatSetting></w:compat>", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The namespace matters for these two switches in particular: w:evenAndOddHeaders is honoured
    // in a Strict part as well.
    const Settings s(c.body, c.ns);
    EXPECT_EQ(s.TabAtHangingIndent(), c.tabAtHangingIndent);
    EXPECT_EQ(s.NoHtmlSpacing(), c.noHtmlSpacing);
  }
}

TEST(SettingsPass, DefaultTabStopReadsTwipsMeasures) {
  struct Case {
    const char* xml;
    // Twips are 1440 to the inch, so 1cm is 1440 / 2.54 = 566.9, rounded to 567, and 0.5in is 720.
    // A val that is present but unreadable gives 720, while a missing one gives nullopt.
    std::optional<uint32_t> twips;
  } cases[] = {
      {R"(<w:defaultTabStop w:val="720"/>)", 720},
      {R"(<w:defaultTabStop w:val="1cm"/>)", 567},
      {R"(<w:defaultTabStop w:val="0.5in"/>)", 720},
      // Unreadable gives the usual half inch.
      {R"(<w:defaultTabStop w:val="abc"/>)", 720},
      {R"(<w:defaultTabStop w:val="-5"/>)", 720},
      {R"(<w:defaultTabStop w:val=""/>)", 720},
      // Without a val in a WordprocessingML namespace nothing is set.
      {R"(<w:defaultTabStop/>)", std::nullopt},
      {R"(<w:defaultTabStop xmlns:x="urn:x" x:val="300"/>)", std::nullopt},
      {R"(<w:defaultTabStop xmlns:x="urn:x" x:val="300" w:val="400"/>)", 400},
      {R"(<w:defaultTabStop w:val="400"/><w:defaultTabStop w:val="500"/>)", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Settings(c.xml).pass.defaultTabStop, c.twips);
  }
}

TEST(SettingsPass, SeparatorsTakeTheFirstUnit) {
  // Only the first unit of ",x" is kept, so the symbol is the comma.
  const Settings s(R"(<w:decimalSymbol w:val=",x"/><w:listSeparator w:val=";"/>)");
  EXPECT_EQ(s.pass.decimalSymbol, u',');
  EXPECT_EQ(s.pass.listSeparator, u';');
  const Settings empty(R"(<w:decimalSymbol w:val=""/><w:listSeparator xmlns:x="urn:x" x:val=";"/>)");
  // An empty val leaves 0, the same value as when the element is absent. The list separator stays
  // 0 because its val is in a foreign namespace.
  EXPECT_EQ(empty.pass.decimalSymbol, 0);
  EXPECT_EQ(empty.pass.listSeparator, 0);
}

TEST(SettingsPass, ColorSchemeMappingListsSlotCopiesInOrder) {
  const Settings s(
      R"(<w:clrSchemeMapping w:bg1="light2" w:t1="dark1" w:accent1="accent1" w:hyperlink="bogus" )"
      R"(w:accent6="followedHyperlink" w:bg2="light1" w:t2="dark2" w:followedHyperlink="hyperlink"/>)");
  // Each pair is the slot to fill, then the slot to copy from, in the order of the attributes:
  // w:bg1="light2" gives {6, 13}. Slot 10, followedHyperlink, is the source for accent6 in {5, 10}
  // and the target in {10, 11}. Two attributes give no pair: accent1, which maps to itself, and
  // hyperlink, whose value names no slot.
  const std::vector<ThemeSlotCopy> want{{6, 13}, {15, 8}, {5, 10}, {7, 12}, {16, 9}, {10, 11}};
  EXPECT_EQ(s.pass.themeSlotCopies, want);
}

TEST(SettingsPass, StrictNamespaceAndForeignRoot) {
  EXPECT_TRUE(Settings("<w:evenAndOddHeaders/>", kStrictW).EvenAndOdd());
  // Under a root other than w:settings the same child element is ignored.
  EXPECT_FALSE(Settings("<w:evenAndOddHeaders/>", kW, "document").EvenAndOdd());
}

TEST(SettingsPass, MalformedXmlFailsWithCode2) {
  // The inner element is still open when the root's end tag comes, so the text is not well-formed
  // XML.
  const std::string bad = "<w:settings xmlns:w=\"x\"><w:evenAndOddHeaders></w:settings>";
  uint32_t mode = 0, borders = 6;
  DocumentSettings settings;
  ImportedProtection protection;
  // Built by hand instead of through Settings, so that the try block covers just the parse.
  SettingsPass pass{mode, borders, settings, protection};
  try {
    ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()), pass);
    // Reached only when nothing was thrown, which would otherwise let the test pass without
    // checking the code.
    FAIL();
  } catch (const kw::exception& e) {
    EXPECT_EQ(e.code, 2u);
  }
}

// ---- The producing version --------------------------------------------------------------

TEST(ProducerVersion, ReadOncePerImport) {
  using V = std::array<uint32_t, 4>;
  struct Case {
    const char* what;
    std::u16string text;
    // Chooses the form of the text: the extension element holds the bare version, the Application
    // text needs the "QX_WML " prefix before it.
    bool fromExtension;
    bool known;
    V version;
    bool constructedCleared;
  } cases[] = {
      {"this filter's Application text", u"QX_WML 24.1.310.0", false, true, {24, 1, 310, 0}, false},
      {"spaces around", u"  QX_WML 25.0.400.7 beta ", false, true, {25, 0, 400, 7}, false},
      {"another application", u"Microsoft Office Word", false, false, {}, false},
      {"prefix is case-sensitive", u"qx_wml 24.1.310.0", false, false, {}, false},
      {"the old version clears the construction bit", u"QX_WML 14.0.100.500", false, true, {14, 0, 100, 500}, true},
      {"unparsed version: marked, no version", u"QX_WML 24.1", false, true, {}, false},
      {"empty", u"   ", false, false, {}, false},
      {"extension element", u"24.1.310.0", true, true, {24, 1, 310, 0}, false},
      {"extension with a build below 310", u"24.0.309.0", true, false, {}, false},
      {"extension with a major below 24", u"23.9.999.0", true, false, {}, false},
      {"extension not parsed", u"24..310.0", true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The word starts without the known bit, since a version already known would make the call
    // ignore its text.
    uint32_t mode = mode::kConstructed;
    DocumentSettings s;
    ReadProducerVersion(c.text, c.fromExtension, mode, s);
    EXPECT_EQ((mode & mode::kProducerVersionKnown) != 0, c.known);
    EXPECT_EQ((s.documentFlags & DocumentSettings::kWrittenByThisFilter) != 0, c.known);
    EXPECT_EQ(s.producerVersion, c.version);
    EXPECT_EQ((mode & mode::kConstructed) == 0, c.constructedCleared);
  }
  // Once known, a later text changes nothing.
  uint32_t mode = 0;
  // The same mode word and settings go through both calls, because the known bit left by the first
  // is what makes the second do nothing.
  DocumentSettings s;
  ReadProducerVersion(u"QX_WML 24.1.310.0", false, mode, s);
  ReadProducerVersion(u"14.0.100.500", true, mode, s);
  EXPECT_EQ(s.producerVersion, (V{24, 1, 310, 0}));
}

TEST(ProducerVersion, ExtensionElementOfTheSettings) {
  const Settings s(R"(<qx24:qxVer qx24:val="24.2.311.1"/>)");
  EXPECT_EQ(s.settings.producerVersion, (std::array<uint32_t, 4>{24, 2, 311, 1}));
  EXPECT_TRUE(s.mode & mode::kProducerVersionKnown);
  // Only the val of the extension's own namespace counts.
  EXPECT_FALSE(Settings(R"(<qx24:qxVer w:val="24.2.311.1"/>)").mode & mode::kProducerVersionKnown);
}

}  // namespace
}  // namespace kw
