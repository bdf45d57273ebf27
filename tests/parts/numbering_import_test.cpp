// The numbering part and the list numbers of paragraphs: level texts analysed into the
// characters and strings around the number, levels shared through w:tmpl, counters with
// their restarts and start overrides, bullets, and the ids that name no list.
#include "parts/numbering_import.h"

#include <gtest/gtest.h>

#include "parts/styles_test_support.h"
#include "util/unique_string_table.h"

namespace {

using namespace stylestest;
using kw::HostParagraphFormatExt;

// The level always starts at 1 unless `more` holds a second w:start: it is written after the
// first, and the import takes the later one.
std::string Level(int ilvl, const std::string& fmt, const std::string& text, const std::string& more = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + fmt +
         "\"/><w:lvlText w:val=\"" + text + "\"/>" + more + "</w:lvl>";
}
// `more` goes before the levels, which is where the tests put w:tmpl.
std::string Abstract(int id, const std::string& levels, const std::string& more = "") {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + more + levels + "</w:abstractNum>";
}
std::string Num(int numId, int abstractId, const std::string& overrides = "") {
  return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstractId) +
         "\"/>" + overrides + "</w:num>";
}
// Levels 0 and 1: "1." and "a)".
const std::string kTwoLevels = Level(0, "decimal", "%1.") + Level(1, "lowerLetter", "%2)");

// The values of the numbered paragraphs of a document.
std::vector<int> Values(const Imported& doc) {
  std::vector<int> out;
  // The value is read as signed 16 bits, so a stored 65535 would come out as -1. This suits the
  // small counts used here.
  for (const auto* p : doc.Numbered()) out.push_back(static_cast<int16_t>(p->list.value14));
  return out;
}

TEST(LevelText, AnalysedIntoCharactersAndStrings) {
  struct Case {
    const char* text;
    uint32_t ilvl;
    const char* kept;  // the text once deeper placeholders are removed
    // One-based place of the level's own placeholder in the kept text, 0 if it has none. In "Art.
    // %1 -" five characters come before the "%", which gives 6.
    uint32_t position;
    // The single characters next to the placeholder, 0 where there is none or where a placeholder
    // of another level stands between them and the level's own part.
    char16_t before, after;
    // The strings are set only when more than one character stands on that side: "(%1)" needs just
    // the two characters, while "Art. %1 -" gives "Art. " and " -" as well as the blanks beside
    // the number.
    const char16_t* prefix;
    const char16_t* suffix;
    // 0x200 marks a text that also shows a higher level, as "%1.%2." does at level 1; 0x400 marks
    // one that repeats its own placeholder, as "%1-%1." does.
    uint32_t flags;  // 0x200, 0x400
    bool bullet;
  } cases[] = {
      {"%1.", 0, "%1.", 1, 0, u'.', u"", u"", 0, false},
      {"(%1)", 0, "(%1)", 2, u'(', u')', u"", u"", 0, false},
      {"Art. %1 -", 0, "Art. %1 -", 6, u' ', u' ', u"Art. ", u" -", 0, false},
      {"%1.%2.", 1, "%1.%2.", 4, 0, u'.', u"", u"", 0x200, false},
      {"%3%1", 0, "%1", 1, 0, 0, u"", u"", 0, false},
      {"%1-%1.", 0, "%1-%1.", 1, 0, u'-', u"", u"", 0x400, false},
      {"%2.", 0, ".", 0, 0, 0, u"", u"", 0, false},  // a deeper level's only: no number, no bullet
      {"Chapter", 0, "Chapter", 0, 0, 0, u"", u"", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    kw::UniqueStringTable names;
    kw::NumberingLevel level;
    // The legal flag is set beforehand so that the last check of the loop can show that a bullet
    // loses it and any other text keeps it.
    level.flags = kw::lvlflag::kLegal;
    std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    // The text is changed in place: placeholders of deeper levels are taken out, so "%3%1" at
    // level 0 becomes "%1" and the position is counted in that shorter text.
    kw::AnalyseLevelText(level, text, c.ilvl, names);
    EXPECT_EQ(text, std::u16string(c.kept, c.kept + std::char_traits<char>::length(c.kept)));
    EXPECT_EQ(level.position, c.position);
    EXPECT_EQ(level.before, c.before);
    EXPECT_EQ(level.after, c.after);
    // Index 0 stands for no string, so it is not looked up in the table.
    EXPECT_EQ(level.prefix ? names.At(level.prefix) : u"", std::u16string(c.prefix));
    EXPECT_EQ(level.suffixString ? names.At(level.suffixString) : u"", std::u16string(c.suffix));
    EXPECT_EQ(level.flags & 0x600u, c.flags);
    EXPECT_EQ(level.format == kw::numfmt::kBullet, c.bullet);
    EXPECT_EQ((level.flags & kw::lvlflag::kLegal) != 0, !c.bullet);
  }
}

// A start of -4 is raised to 1, and the counter is set from the corrected start, not from the
// value given.
TEST(LevelText, StartBelowOneCountsFromOne) {
  kw::UniqueStringTable names;
  kw::NumberingLevel level;
  level.start = -4;
  std::u16string text = u"%1.";
  kw::AnalyseLevelText(level, text, 0, names);
  EXPECT_EQ(level.start, 1);
  EXPECT_EQ(level.counter, 1);
}

TEST(LevelText, TextsIncludingTheHigherLevelsKeepOnlyTheirOwnPart) {
  kw::UniqueStringTable names;
  kw::AbstractNumbering a;
  const char16_t* texts[] = {u"Chapter %1", u"%1-%2.", u"Chapter %1-%2.%3"};
  std::u16string kept[3];
  for (uint32_t k = 0; k < 3; ++k) {
    auto def = std::make_shared<kw::LevelDefinition>();
    def->text = texts[k];
    // Each text is analysed on its own first; ConvertLevelTexts then compares the levels with each
    // other, so it has to run after all three have their analysis and definition.
    kw::AnalyseLevelText(a.levels[k], def->text, k, names);
    a.levels[k].definition = def;
  }
  kw::ConvertLevelTexts(a, names);
  EXPECT_TRUE(a.flags & kw::listflag::kTextsIncludeHigher);
  // Level 1 writes "-" after the chapter number; level 2 only what level 1 does not write.
  EXPECT_EQ(a.levels[1].before, u'-');
  EXPECT_EQ(a.levels[1].prefix, 0u);
  EXPECT_EQ(a.levels[2].before, u'.');
  EXPECT_EQ(a.levels[0].prefix ? names.At(a.levels[0].prefix) : u"", u"Chapter ");
}

TEST(ListNumbers, CountersRestartAfterAHigherLevel) {
  const std::string numbering = Numbering(Abstract(1, kTwoLevels) + Num(1, 1));
  const auto doc = Import(P(NumPr(1, 0)) + P(NumPr(1, 1)) + P(NumPr(1, 1)) + P(NumPr(1, 0)) + P(NumPr(1, 1)) +
                              P(NumPr(1, 0)),
                          "", numbering);
  ASSERT_EQ(doc.code, 0);
  // Level 0 counts 1, 2, 3 across the document. Level 1 reaches 2, then begins again at 1 because
  // the second level 0 number came between.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 1, 2, 2, 1, 3}));
  const auto numbered = doc.Numbered();
  ASSERT_EQ(numbered.size(), 6u);
  EXPECT_EQ(numbered[1]->list.listKind, 4);  // lower-case letter
  // The stored level is one-based: w:ilvl 1 is stored as 2.
  EXPECT_EQ(numbered[1]->list.listLevel, 2);
  EXPECT_EQ(numbered[0]->list.value11, u'.');
  EXPECT_EQ(numbered[1]->list.value11, u')');
  EXPECT_EQ(numbered[1]->list.separator, 9);
  // The first number of a level starts its list; the next in sequence goes on.
  EXPECT_EQ(numbered[0]->list.value5 & 0x3, 0x1);
  EXPECT_EQ(numbered[2]->list.value5 & 0x3, 0x2);
  // The fifth paragraph is a restart, so it is marked as a start again and not as the next in
  // sequence.
  EXPECT_EQ(numbered[4]->list.value5 & 0x3, 0x1);
}

TEST(ListNumbers, RestartLevelZeroNeverRestarts) {
  const std::string levels =
      Level(0, "decimal", "%1.") + Level(1, "lowerLetter", "%2)", "<w:lvlRestart w:val=\"0\"/>");
  const auto doc = Import(P(NumPr(1, 0)) + P(NumPr(1, 1)) + P(NumPr(1, 0)) + P(NumPr(1, 1)), "",
                          Numbering(Abstract(1, levels) + Num(1, 1)));
  // With w:lvlRestart 0 the second level 1 paragraph goes on to 2, although a level 0 number
  // stands before it; by default it would be 1 again.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 1, 2, 2}));
}

TEST(ListNumbers, StartOverrideRestartsOnceForItsInstance) {
  // Both instances count in the list they share; the override starts its instance at 5 once.
  const std::string numbering =
      Numbering(Abstract(1, kTwoLevels) + Num(1, 1) +
                Num(2, 1, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride>"));
  const auto doc = Import(P(NumPr(1)) + P(NumPr(1)) + P(NumPr(2)) + P(NumPr(2)) + P(NumPr(1)), "", numbering);
  // The override takes the shared counter from 2 to 5, the next paragraph of the same instance
  // gets 6 because the override is spent, and instance 1 goes on from there with 7.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 2, 5, 6, 7}));
  EXPECT_EQ(doc.Numbered()[2]->list.value5 & 0x3, 0x1);
}

TEST(ListNumbers, OverrideLevelReplacesTheLevelsLookNotItsCount) {
  // Instance 2 numbers in its own look and goes on counting with the list; instance 3 also
  // starts again, at its override level's start.
  const std::string roman = Level(0, "upperRoman", "[%1]", "<w:start w:val=\"3\"/>");
  const std::string numbering = Numbering(
      Abstract(1, kTwoLevels) + Num(1, 1) + Num(2, 1, "<w:lvlOverride w:ilvl=\"0\">" + roman + "</w:lvlOverride>") +
      Num(3, 1, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"9\"/>" + roman + "</w:lvlOverride>"));
  const auto doc = Import(P(NumPr(1)) + P(NumPr(2)) + P(NumPr(2)) + P(NumPr(1)) + P(NumPr(3)) + P(NumPr(3)), "", numbering);
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[0]->list.listKind, 3);
  EXPECT_EQ(n[1]->list.listKind, 6);
  EXPECT_EQ(n[1]->list.value9, u'[');
  EXPECT_EQ(n[1]->list.value11, u']');
  EXPECT_EQ(n[3]->list.listKind, 3);
  // Instance 2 takes 2 and 3 from the shared count and its start of 3 plays no part. Instance 3
  // restarts at 3, so the start of the override level goes before the w:startOverride of 9.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 2, 3, 4, 3, 4}));
  EXPECT_EQ(n[4]->list.value5 & 0x3, 0x1);
}

TEST(ListNumbers, TemplateSharesLevelsButNotCounters) {
  // List 2 has no levels of its own and takes those of list 1, which has the same w:tmpl.
  const std::string tmpl = "<w:tmpl w:val=\"0409001F\"/>";
  // List 2 is written before the list it borrows from, so the template can be resolved only once
  // the whole part has been read.
  const std::string numbering =
      Numbering(Abstract(2, "", tmpl) + Abstract(1, Level(0, "upperRoman", "(%1)"), tmpl) + Num(1, 1) + Num(2, 2));
  const auto doc = Import(P(NumPr(1)) + P(NumPr(1)) + P(NumPr(2)) + P(NumPr(2)) + P(NumPr(1)), "", numbering);
  // The third and fourth paragraphs belong to list 2 and count 1, 2; list 1 then goes on to 3 as
  // if they were not there.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 2, 1, 2, 3}));
  for (const auto* p : doc.Numbered()) {
    EXPECT_EQ(p->list.listKind, 6);
    EXPECT_EQ(p->list.value9, u'(');
  }
  kw::NumberingLevel* own = nullptr;
  kw::NumberingLevel* shared = nullptr;
  // The kept import leaves the numbering state open to inspection, which the host document alone
  // does not show.
  KeptImport kept(PackageParts(P(NumPr(1)), "", numbering));
  own = &kept.import->Numbering().FindAbstract(1)->levels[0];
  shared = &kept.import->Numbering().FindAbstract(2)->levels[0];
  // The definition is one shared object, but each list has level objects of its own, because the
  // counters live in them. Sharing those too would make the two lists count together.
  EXPECT_EQ(own->definition, shared->definition);
  EXPECT_NE(own, shared);
}

TEST(ListNumbers, TextIncludingHigherLevelsIsMarked) {
  const std::string levels = Level(0, "decimal", "%1.") + Level(1, "decimal", "%1.%2.");
  const auto doc = Import(P(NumPr(1, 0)) + P(NumPr(1, 1)), "", Numbering(Abstract(1, levels) + Num(1, 1)));
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 2u);
  // The first level goes with the deeper ones, whose numbers the host builds from it.
  EXPECT_EQ(n[0]->list.value5 & 0xC, 0x8);
  EXPECT_EQ(n[1]->list.value5 & 0xC, 0x8);
  // The "." the higher level writes is not written again before the number.
  EXPECT_EQ(n[1]->list.value9, 0);
  EXPECT_EQ(n[1]->list.value11, u'.');
}

TEST(ListNumbers, OnlyTheFirstLevelJoinsTheLevelsThatIncludeTheHigherOnes) {
  // Level 1 shows its own number only; level 2 shows all three.
  const std::string levels =
      Level(0, "decimal", "%1.") + Level(1, "lowerLetter", "%2)") + Level(2, "lowerRoman", "%1.%2.%3.");
  const auto doc =
      Import(P(NumPr(1, 0)) + P(NumPr(1, 1)) + P(NumPr(1, 2)), "", Numbering(Abstract(1, levels) + Num(1, 1)));
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0]->list.value5 & 0xC, 0x8);
  // Level 1 lies between two joined levels but keeps 0x4, since its own text "%2)" shows no higher
  // level.
  EXPECT_EQ(n[1]->list.value5 & 0xC, 0x4);
  EXPECT_EQ(n[2]->list.value5 & 0xC, 0x8);
  // The same first level in a list where no text includes a higher one gets 0x4, so its mark
  // depends on the deeper levels and not on its own text.
  const auto plain = Import(P(NumPr(1, 0)), "", Numbering(Abstract(1, kTwoLevels) + Num(1, 1)));
  EXPECT_EQ(plain.Numbered()[0]->list.value5 & 0xC, 0x4);
}

TEST(ListNumbers, PrefixAndSuffixStringsGoByName) {
  const auto doc = Import(P(NumPr(1)), "", Numbering(Abstract(1, Level(0, "decimal", "Step %1 of 9")) + Num(1, 1)));
  const auto n = doc.Numbered();
  ASSERT_EQ(n.size(), 1u);
  // Strings are stored as indexes into the names of the block, so they have to be looked up there.
  EXPECT_EQ(doc.BlockName(n[0]->list.nameIndex16), u"Step ");
  EXPECT_EQ(doc.BlockName(n[0]->list.nameIndex18), u" of 9");
  EXPECT_EQ(n[0]->list.value11, 0);  // the suffix string stands for it
}

TEST(ListNumbers, LegalLevelsCountInDecimal) {
  const auto doc = Import(P(NumPr(1)), "",
                          Numbering(Abstract(1, Level(0, "lowerRoman", "%1.", "<w:isLgl/>")) +
                                    Abstract(2, Level(0, "lowerRoman", "%1.", "<w:isLgl w:val=\"off\"/>")) +
                                    Num(1, 1) + Num(2, 2)));
  ASSERT_EQ(doc.Numbered().size(), 1u);
  // w:isLgl without w:val is on, as every on/off element is.
  EXPECT_EQ(doc.Numbered()[0]->list.listKind, 3);
  // The format is lowerRoman in both imports: legal numbering turns it into kind 3, decimal, and
  // switching w:isLgl off leaves kind 7.
  const auto off = Import(P(NumPr(2)), "", Numbering(Abstract(2, Level(0, "lowerRoman", "%1.", "<w:isLgl w:val=\"off\"/>")) + Num(2, 2)));
  ASSERT_EQ(off.Numbered().size(), 1u);
  EXPECT_EQ(off.Numbered()[0]->list.listKind, 7);
}

TEST(ListNumbers, UnnumberedLevelKeepsItsTextInTheParagraph) {
  const auto doc = Import(P(NumPr(1), "body"), "", Numbering(Abstract(1, Level(0, "none", "Note:%1")) + Num(1, 1)));
  ASSERT_FALSE(doc.paragraphs.empty());
  EXPECT_FALSE(doc.paragraphs[0].Numbered());
  // The placeholder yields nothing for the format "none", so "Note:%1" leaves "Note:", which goes
  // before the body with a tab between them.
  EXPECT_EQ(doc.paragraphs[0].text, u"Note:\tbody");
}

TEST(ListNumbers, Bullets) {
  struct Case {
    const char* text;
    const char* rPr;
    char16_t character;
    const char16_t* face;
    // The size is -1 where the level gives none. A w:sz of 28 half-points is 14 points, stored as
    // 280 twentieths of a point.
    int16_t size;
  } cases[] = {
      // A face other than Symbol keeps its character; a symbol font's private-use character
      // becomes its byte read as Windows-1252.
      {"&#xF0A7;", "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>", 0xF0A7, u"Arial", -1},
      {"&#xF0A7;", "<w:rFonts w:ascii=\"Wingdings\" w:hAnsi=\"Wingdings\"/>", 0x00A7, u"Wingdings", -1},
      {"&#x2022;", "<w:sz w:val=\"28\"/>", 0x2022, u"Times New Roman", 280},
      // A character outside the 16-bit range gives the Symbol font's bullet.
      {"&#x1F600;", "", 0xB7, u"Symbol", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string levels = Level(0, "bullet", c.text, std::string("<w:rPr>") + c.rPr + "</w:rPr>");
    const auto doc = Import(P(NumPr(1)), "", Numbering(Abstract(1, levels) + Num(1, 1)));
    const auto n = doc.Numbered();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0]->list.listKind, 2);
    EXPECT_EQ(n[0]->list.value20, c.character);
    EXPECT_EQ(doc.BlockName(n[0]->list.nameIndex22), std::u16string(c.face));
    // For a bullet this field holds the size and not a count; the cast brings back the -1 of an
    // unset size.
    EXPECT_EQ(static_cast<int16_t>(n[0]->list.value14), c.size);
  }
}

TEST(ListNumbers, IdsThatNameNoNumber) {
  const std::string numbering = Numbering(Abstract(1, kTwoLevels) + Num(1, 1) + Num(0, 1) + Num(3, 9));
  // In order: id 0 means no list even though a w:num 0 exists, level 9 is past the last level 8,
  // instance 3 points to a list that is not defined, and id 4 has no instance.
  const auto doc =
      Import(P(NumPr(0)) + P(NumPr(1, 9)) + P(NumPr(3)) + P(NumPr(4)) + P(NumPr(1, 0)), "", numbering);
  ASSERT_EQ(doc.code, 0);
  // Only the last paragraph is numbered, and it gets 1, so the four before it used up no number.
  EXPECT_EQ(Values(doc), (std::vector<int>{1}));
}

TEST(ListNumbers, IdsAtTheEndsOfTheir32BitRange) {
  std::string numbering = Abstract(-1, kTwoLevels);
  std::string body;
  // The last id is one that would become -1 if it were wrapped to 32 bits. It would then meet the
  // instance -1 and give a fourth number.
  for (const char* id : {"2147483647", "-2147483648", "-1", "4294967295"}) {
    numbering += std::string("<w:num w:numId=\"") + id + "\"><w:abstractNumId w:val=\"-1\"/></w:num>";
    body += std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + id +
            "\"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  }
  const auto doc = Import(body, "", Numbering(numbering));
  ASSERT_EQ(doc.code, 0);
  // One list counts on through the three ids that are numbers; 4294967295 is none.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 2, 3}));
}

TEST(ListNumbers, FirstDefinitionOfAnIdCounts) {
  const std::string numbering = Numbering(Abstract(1, Level(0, "decimal", "%1.")) +
                                          Abstract(1, Level(0, "upperRoman", "%1.")) + Num(1, 1) + Num(1, 1));
  const auto doc = Import(P(NumPr(1)), "", numbering);
  ASSERT_EQ(doc.Numbered().size(), 1u);
  // Kind 3 is the decimal of the first definition; the upperRoman of the second would be kind 6.
  EXPECT_EQ(doc.Numbered()[0]->list.listKind, 3);
}

TEST(ListNumbers, MalformedNumberingPartFailsTheImport) {
  // Sixty characters end the part before its root element is closed, so the XML is not well
  // formed.
  const auto doc = Import(P(""), "", Numbering(Abstract(1, kTwoLevels)).substr(0, 60));
  EXPECT_EQ(doc.code, 2);
}

TEST(ListNumbers, ResetRestartsOnlyWhatWasUsedAndEverythingUsed) {
  const std::string numbering =
      Numbering(Abstract(1, kTwoLevels) + Abstract(2, Level(0, "decimal", "%1.")) + Num(1, 1) + Num(2, 2));
  KeptImport kept(PackageParts(P(NumPr(1, 0)) + P(NumPr(1, 1)) + P(NumPr(1, 0)), "", numbering));
  kw::NumberingState& s = kept.import->Numbering();
  kw::AbstractNumbering* used = s.FindAbstract(1);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->levels[0].counter, 2);
  EXPECT_TRUE(used->flags & kw::listflag::kStarted);
  // List 2 is defined but no paragraph uses it, so it is not recorded and the reset need not visit
  // it.
  EXPECT_EQ(s.usedAbstracts.size(), 1u);
  kw::ResetListCounters(*kept.import);
  // The counter goes back from 2 to the start of the level. The usage flag, the started flag and
  // the last level are cleared with it, so that no trace of the earlier paragraphs affects the
  // next count.
  EXPECT_EQ(used->levels[0].counter, 1);
  EXPECT_EQ(used->levels[1].counter, 1);
  EXPECT_EQ(used->levels[0].flags & kw::lvlflag::kUsage, 0u);
  EXPECT_FALSE(used->flags & kw::listflag::kStarted);
  EXPECT_EQ(used->lastLevel, 0u);
  // The records of what was used are emptied as well, and the next story begins collecting its
  // own.
  EXPECT_TRUE(s.usedAbstracts.empty());
  EXPECT_TRUE(s.usedInstances.empty());
}

TEST(ListNumbers, EachHeaderStoryCountsFromTheStart) {
  importtest::Parts parts = PackageParts(
      P(NumPr(1)) + P(NumPr(1)) +
          R"(<w:sectPr xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
      "", Numbering(Abstract(1, kTwoLevels) + Num(1, 1)));
  // The header is reached through the relationship rH, which has to go in before the closing tag
  // for the package to stay well formed.
  parts["word/_rels/document.xml.rels"].insert(
      parts["word/_rels/document.xml.rels"].find("</Relationships>"),
      R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)");
  parts["word/header1.xml"] = std::string("<w:hdr ") + kW + ">" + P(NumPr(1)) + "</w:hdr>";
  const auto r = importtest::ImportParts(parts);
  ASSERT_EQ(r.code, 0);
  const auto doc = Read(r);
  // Only the two body paragraphs are listed here; the number of the header is in the section
  // record.
  EXPECT_EQ(Values(doc), (std::vector<int>{1, 2}));
  // The header story's block, first after the section record's header, counts from 1.
  const auto host = importtest::ReadHostDocument(r.block);
  ASSERT_EQ(host.sections.size(), 1u);
  const auto header = kw::HostSectionHeader::FromBytes(host.sections[0]);
  kw::HostBlockReader reader;
  reader.SetBuffer(host.sections[0]);
  // The reader starts at the beginning of the section record, so it must pass over the record's
  // own header to reach the block.
  reader.Read(header.headerLength);
  ASSERT_EQ(reader.ParagraphCount(), 1u);
  // The format index in a paragraph is one-based, so 1 is taken off before the lookup.
  const auto part = reader.ParagraphFormatExt(reader.Paragraph(0).formatIndex - 1);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(part->listKind, 3);
  // If the stories shared a count, this would not be 1 after the body's two numbers or the body
  // would not begin at 1.
  EXPECT_EQ(part->value14, 1);
}

}  // namespace
