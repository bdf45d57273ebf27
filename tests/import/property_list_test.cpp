// Recorded property lists: w:pPr and w:rPr snippets recorded, then replayed onto fresh
// formats, one table per family; toggling, the size rule and the stopping rule.
#include "import/property_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "import/value_lists.h"
#include "tests/import/element_reader.h"

namespace kw {
namespace {

// Records the children of every w:pPr and w:rPr of a snippet, as a style reader would.
class Recorder : public SaxEngine {
 public:
  Recorder() { ProbeMsxmlVersion(); }
  // Run never clears this, so a second Run on the same Recorder appends to the first one's
  // records.
  PropertyList list;
  // Carries the optional font finder and presence marks; a test sets them before Run, because they
  // are used while recording.
  RunRecording run;

  // The pass code and the root handler have to be in place before ParseXml, which drives the
  // handlers from inside the call.
  void Run(const std::string& body, const char* ns = test::kWordNs) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&Recorder::OnStart);
    ParseXml(test::WordXml(body, ns));
  }
  // Descends through wrapper elements until it meets w:pPr or w:rPr. Each branch installs a child
  // handler, which pairs with the one RestoreParentHandler that OnEnd makes for the element.
  void OnStart() {
    const std::string_view name = ElementNameUtf8(CurrentFrame().elementId);
    if (name == "pPr") InstallChildHandler(Handler(&Recorder::OnParagraphChild), Handler(&Recorder::OnEnd));
    else if (name == "rPr") InstallChildHandler(Handler(&Recorder::OnRunChild), Handler(&Recorder::OnEnd));
    else InstallChildHandler(Handler(&Recorder::OnStart), Handler(&Recorder::OnEnd));
  }
  // The result of RecordParagraphElement says which container was opened. Border sides and tabs
  // are variable-length groups and close through OnEndGroup, which writes a terminator; w:numPr
  // closes through plain OnEnd. Other elements install no handler, so they must not restore one
  // either.
  void OnParagraphChild() {
    switch (RecordParagraphElement(*this, list)) {
      case RecordedChildren::kBorderSides:
        InstallChildHandler(Handler(&Recorder::OnSide), Handler(&Recorder::OnEndGroup));
        break;
      case RecordedChildren::kTabs:
        InstallChildHandler(Handler(&Recorder::OnTab), Handler(&Recorder::OnEndGroup));
        break;
      case RecordedChildren::kNumPr:
        InstallChildHandler(Handler(&Recorder::OnNumPr), Handler(&Recorder::OnEnd));
        break;
      default:
        break;
    }
  }
  void OnRunChild() { RecordRunElement(*this, list, run); }
  void OnSide() { RecordBorderSideElement(*this, list); }
  void OnTab() { RecordTabElement(*this, list); }
  void OnNumPr() { RecordNumPrElement(*this, list); }
  // The terminator tells the replay where the group stops. Without it the keys recorded next, such
  // as w:keepLines after w:pBdr, would be read as further members of the group.
  void OnEndGroup() {
    EndRecordedGroup(list);
    RestoreParentHandler();
  }
  void OnEnd() { RestoreParentHandler(); }
};

// Takes the format by value and replays the records onto that copy, so the caller's format stays
// unchanged. A default start shows what a property does alone; a filled one shows how it acts on
// existing values.
ParagraphFormat ReplayParagraph(const std::string& pPr, ParagraphFormat start = {}, const char* ns = test::kWordNs) {
  Recorder r;
  r.Run("<w:pPr>" + pPr + "</w:pPr>", ns);
  ApplyParagraphPropertyList(start, r.list);
  return start;
}

// Rules the rows pin down: an unknown w:jc falls back to left, outline level 10 comes out as 9,
// and a negative hanging indent loses its sign. Hanging wins over firstLine whichever attribute
// comes first. Colours keep red in the low byte, so FF0000 becomes 0xFF.
TEST(RecordedParagraphProperties, ReplayTable) {
  struct Case {
    const char* pPr;
    std::function<bool(const ParagraphFormat&)> check;
  } cases[] = {
      {"<w:keepNext/><w:widowControl w:val=\"0\"/><w:bidi w:val=\"on\"/>",
       [](auto& f) { return f.flags == (pflag::kKeepNext | pflag::kBidi); }},
      {"<w:jc w:val=\"center\"/>", [](auto& f) { return f.alignment == vals::kJcCenter; }},
      {"<w:jc w:val=\"middle\"/>", [](auto& f) { return f.alignment == vals::kJcLeft; }},
      {"<w:outlineLvl w:val=\"3\"/>", [](auto& f) { return f.outlineLevel == 3; }},
      {"<w:outlineLvl w:val=\"10\"/>", [](auto& f) { return f.outlineLevel == 9; }},
      {"<w:divId w:val=\"77\"/>", [](auto& f) { return f.divId == 77; }},
      {"<w:textAlignment w:val=\"top\"/><w:textDirection w:val=\"tbRl\"/>",
       [](auto& f) { return f.textAlignment == 4 && f.textDirection == 9; }},
      {"<w:ind w:left=\"720\" w:right=\"1in\" w:firstLine=\"360\"/>",
       [](auto& f) { return f.leftIndent == 720 && f.rightIndent == 1440 && f.firstLine == 360 && f.hanging == 0; }},
      {"<w:ind w:start=\"-200\" w:end=\"5\"/>", [](auto& f) { return f.leftIndent == -200 && f.rightIndent == 5; }},
      {"<w:ind w:hanging=\"-360\"/>", [](auto& f) { return f.hanging == 360 && f.firstLine == 0; }},
      {"<w:ind w:hanging=\"360\" w:firstLine=\"720\"/>", [](auto& f) { return f.hanging == 360 && f.firstLine == 0; }},
      {"<w:ind w:firstLine=\"720\" w:hanging=\"360\"/>", [](auto& f) { return f.hanging == 360 && f.firstLine == 0; }},
      {"<w:ind w:hangingChars=\"100\" w:firstLineChars=\"200\" w:leftChars=\"3\"/>",
       [](auto& f) { return f.hangingChars == 100 && f.firstLineChars == 0 && f.leftChars == 3; }},
      {"<w:spacing w:before=\"120\" w:after=\"12pt\" w:line=\"360\" w:lineRule=\"exact\" w:beforeAutospacing=\"1\"/>",
       [](auto& f) {
         // 12pt becomes 240 twips, while the bare 120 and 360 are taken as they are.
         return f.spaceBefore == 120 && f.spaceAfter == 240 && f.line == 360 && f.lineRule == vals::kLineExact &&
                (f.flags & pflag::kBeforeAutospacing);
       }},
      {"<w:spacing w:lineRule=\"sometimes\" w:beforeLines=\"50\"/>",
       [](auto& f) { return f.lineRule == vals::kLineAuto && f.linesBefore == 50; }},
      {"<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>",
       [](auto& f) { return f.listLevel == 2 && f.list == 5; }},
      {"<w:shd w:val=\"pct25\" w:fill=\"FF0000\"/>", [](auto& f) { return f.shading.pattern == 10 && f.shading.fill == 0xFF; }},
      {"<w:tabs><w:tab w:val=\"right\" w:pos=\"9000\"/><w:tab w:val=\"left\" w:pos=\"0.5in\"/></w:tabs>",
       [](auto& f) {
         // The stops come out sorted by position: 9000 is recorded first, but 0.5in, which is 720
         // twips, ends up in front of it.
         return f.tabStops.size() == 2 && f.tabStops[0].position == 720 && f.tabStops[0].kind == vals::kTabLeft &&
                f.tabStops[1].position == 9000;
       }},
      // Sides named start and end go to the left and right slots, and the list goes on.
      {"<w:pBdr><w:start w:val=\"single\" w:sz=\"4\"/><w:end w:val=\"double\" w:space=\"1\"/></w:pBdr><w:keepLines/>",
       [](auto& f) {
         // The border's space is scaled by 20, so 1 becomes 20, while its width stays as written.
         // The w:keepLines flag checked last shows that the border group was closed properly.
         return f.borders.lines[BorderSet::kLeft].style == 143 && f.borders.lines[BorderSet::kLeft].width == 4 &&
                f.borders.lines[BorderSet::kRight].style == 61 && f.borders.lines[BorderSet::kRight].space == 20 &&
                (f.flags & pflag::kKeepLines);
       }},
      {"<w:pBdr><w:top w:val=\"single\" w:sz=\"-4\" w:space=\"-2\"/></w:pBdr>",
       [](auto& f) { return f.borders.lines[BorderSet::kTop].width == 0 && f.borders.lines[BorderSet::kTop].space == 0; }},
      // Not recorded: pStyle, framePr, rPr, sectPr.
      {"<w:pStyle w:val=\"Heading1\"/><w:framePr w:w=\"100\"/>", [](auto& f) { return f.frame.width == 0 && f.style == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pPr);
    EXPECT_TRUE(c.check(ReplayParagraph(c.pPr)));
  }
}

TEST(RecordedParagraphProperties, StrictNamespaceKeepsItsKeys) {
  // Strict has start/end only; its keys replay like the Transitional ones.
  const ParagraphFormat f = ReplayParagraph(R"(<w:ind w:start="400" w:hanging="200"/><w:keepNext/>)",
                                            ParagraphFormat{}, test::kStrictWordNs);
  // w:start fills the same field that w:left fills in a Transitional document.
  EXPECT_EQ(f.leftIndent, 400);
  EXPECT_EQ(f.hanging, 200u);
  EXPECT_TRUE(f.flags & pflag::kKeepNext);
  // w:left in Strict is not recorded at all.
  EXPECT_EQ(ReplayParagraph(R"(<w:ind w:left="400"/>)", ParagraphFormat{}, test::kStrictWordNs).leftIndent, 0);
}

// While recording, the target's stops are not known, so a clear entry has to be kept in the list
// and take effect on replay. It removes the stop at its position and is not added as a stop
// itself.
TEST(RecordedParagraphProperties, ClearTabRemovesTheStopOfTheTarget) {
  ParagraphFormat start;
  start.AddTabStop(vals::kTabLeft, 1440);
  start.AddTabStop(vals::kTabLeft, 2880);
  const ParagraphFormat f = ReplayParagraph(R"(<w:tabs><w:tab w:val="clear" w:pos="1440"/></w:tabs>)", start);
  ASSERT_EQ(f.tabStops.size(), 1u);
  EXPECT_EQ(f.tabStops[0].position, 2880);
}

TEST(RecordedParagraphProperties, UnknownKeyStopsTheReplay) {
  Recorder r;
  r.Run(R"(<w:pPr><w:keepNext/><w:jc w:val="right"/></w:pPr>)");
  // w:keepNext takes two words, its key and its value, so offset 2 is the boundary before the w:jc
  // record.
  PropertyList list = r.list;
  // Between the two: a key the replay does not know.
  list.insert(list.begin() + 2, {Key(Ns::WordMain, El::p), 1});
  ParagraphFormat f;
  ApplyParagraphPropertyList(f, list);
  EXPECT_TRUE(f.flags & pflag::kKeepNext);
  // The right alignment stands after the unknown key and is never reached, so the default remains.
  // What was replayed before that key stays applied.
  EXPECT_EQ(f.alignment, vals::kJcLeft);
  // A truncated list ends quietly.
  list.resize(1);
  // Only the key of w:keepNext is left, without its value; the replay must notice the end before
  // reading that value.
  ApplyParagraphPropertyList(f, list);
}

// Neither xyz nor the two-digit 12 is accepted as a colour. The list must stay completely empty,
// without even a key for the w:shd element.
TEST(RecordedShading, OnlyUnparsableAttributesLeaveNoTrace) {
  Recorder r;
  r.Run(R"(<w:pPr><w:shd w:color="xyz" w:fill="12"/></w:pPr>)");
  EXPECT_TRUE(r.list.empty());
}

// Leaves findFont and marks unset, so tests about those set up a Recorder of their own. The
// options reach only the replay; what is recorded does not depend on them.
CharacterFormat ReplayRun(const std::string& rPr, CharacterFormat start = {}, uint32_t options = 0) {
  Recorder r;
  r.Run("<w:rPr>" + rPr + "</w:rPr>");
  ApplyCharacterPropertyList(start, r.list, options);
  return start;
}

// Rules the rows pin down: an unreadable switch value such as maybe counts as on, an unknown
// underline becomes single, and an unknown w:vertAlign becomes 0. The language 0409 is read as
// hexadecimal, but 99 as decimal, and an unknown tag gives 1024. Sizes are in half points, so 12pt
// is 24, and a complex size of 0 becomes 20.
TEST(RecordedRunProperties, ReplayTable) {
  struct Case {
    const char* rPr;
    std::function<bool(const CharacterFormat&)> check;
  } cases[] = {
      {"<w:b/><w:i w:val=\"0\"/><w:caps w:val=\"maybe\"/>",
       [](auto& f) { return f.flags == (cflag::kBold | cflag::kCaps); }},
      {"<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>",
       [](auto& f) { return f.colour == 0xFF && f.colourTheme.index == 0 && f.colourTheme.shade == 0xBF; }},
      {"<w:color w:val=\"auto\"/>", [](auto& f) { return f.colour == kNoColour; }},
      {"<w:color w:themeColor=\"nope\"/>", [](auto& f) { return f.colourTheme.index == vals::kThemeColorNone; }},
      {"<w:highlight w:val=\"yellow\"/>", [](auto& f) { return f.highlight == 0x0000FFFF; }},
      {"<w:highlight w:val=\"none\"/>", [](auto& f) { return f.highlight == kNoColour; }},
      {"<w:lang w:val=\"0409\" w:eastAsia=\"99\" w:bidi=\"not-a-tag\"/>",
       [](auto& f) { return f.language == 0x409 && f.eastAsianLanguage == 99 && f.complexLanguage == 1024; }},
      {"<w:position w:val=\"-6\"/>", [](auto& f) { return f.position == -6; }},
      {"<w:position/>", [](auto& f) { return f.position == 0; }},
      {"<w:sz w:val=\"12pt\"/><w:szCs w:val=\"0\"/>", [](auto& f) { return f.size == 24 && f.complexSize == 20; }},
      {"<w:u w:val=\"dotted\"/>", [](auto& f) { return f.underline == 8; }},
      {"<w:u w:val=\"sparkly\"/>", [](auto& f) { return f.underline == vals::kUnderlineSingle; }},
      {"<w:vertAlign w:val=\"superscript\"/>", [](auto& f) { return f.verticalAlignment == 2; }},
      {"<w:vertAlign w:val=\"sideways\"/>", [](auto& f) { return f.verticalAlignment == 0; }},
      {"<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"Arial\" w:hint=\"eastAsia\"/>",
       [](auto& f) {
         // With both attributes given, the ascii slot ends with theme font 7 and a font index of
         // 0.
         return f.fonts[CharacterFormat::kAscii] == 0 && f.themeFonts[CharacterFormat::kAscii] == 7 && f.hint == 2;
       }},
      {"<w:rFonts w:cstheme=\"bogus\"/>", [](auto& f) { return f.themeFonts[CharacterFormat::kComplex] == -1; }},
      {"<w:shd w:val=\"solid\" w:color=\"00FF00\"/>", [](auto& f) { return f.shading.pattern == 30 && f.shading.colour == 0xFF00; }},
      {"<w:noProof/><w:rtl/><w:specVanish/>",
       [](auto& f) { return f.flags == (cflag::kNoProof | cflag::kRtl | cflag::kSpecVanish); }},
      // Ignored by the direct reader, so not recorded either.
      {"<w:smallCaps/><w:kern w:val=\"28\"/><w:rStyle w:val=\"X\"/>", [](auto& f) { return f.flags == 0 && f.style == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rPr);
    EXPECT_TRUE(c.check(ReplayRun(c.rPr)));
  }
}

TEST(RecordedRunProperties, FontNamesGoThroughTheFontList) {
  Recorder r;
  std::vector<std::u16string> names;
  // Names are looked up while recording: the replay gets only the list and has no finder to call.
  // The lambda holds names by reference, so names must live through Run.
  r.run.findFont = [&](std::u16string_view n) {
    names.emplace_back(n);
    // The name is already stored when this runs, so the results are 1 + 2 = 3 and then 2 + 2 = 4.
    // Both differ from the unset index 0 and from each other, so a mixed-up slot would show.
    return static_cast<uint32_t>(names.size() + 2);
  };
  r.Run(R"(<w:rPr><w:rFonts w:ascii="Arial" w:cs="Mangal"/></w:rPr>)");
  CharacterFormat f;
  ApplyCharacterPropertyList(f, r.list, 0);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Arial", u"Mangal"}));
  EXPECT_EQ(f.fonts[CharacterFormat::kAscii], 3u);
  EXPECT_EQ(f.fonts[CharacterFormat::kComplex], 4u);
}

TEST(RecordedRunProperties, ToggleAndSizeRule) {
  CharacterFormat bold;
  bold.flags = cflag::kBold | cflag::kStrike;
  // With kToggle, w:b on a format that is already bold switches bold off; without the option, as
  // on the next line, it stays on.
  EXPECT_FALSE(ReplayRun("<w:b/><w:strike/>", bold, replay::kToggle).flags & cflag::kBold);
  EXPECT_TRUE(ReplayRun("<w:b/>", bold, 0).flags & cflag::kBold);
  // dstrike is set, never toggled.
  CharacterFormat ds;
  ds.flags = cflag::kDoubleStrike;
  EXPECT_TRUE(ReplayRun("<w:dstrike/>", ds, replay::kToggle).flags & cflag::kDoubleStrike);

  CharacterFormat s22;
  s22.size = 22;
  // Under the size rule a recorded 24 does not replace the 22 already there. The next two lines
  // show the limits: 24 is taken by a default format, and 28 does replace 22.
  EXPECT_EQ(ReplayRun(R"(<w:sz w:val="24"/>)", s22, replay::kSizeRule).size, 22u);
  EXPECT_EQ(ReplayRun(R"(<w:sz w:val="24"/>)", CharacterFormat{}, replay::kSizeRule).size, 24u);
  EXPECT_EQ(ReplayRun(R"(<w:sz w:val="28"/>)", s22, replay::kSizeRule).size, 28u);
}

TEST(RecordedRunProperties, PresenceMarksOfTheDocumentDefaults) {
  Recorder r;
  RunPropertyMarks marks;
  // The recorder writes the marks through this pointer during Run, so it must be set beforehand.
  r.run.marks = &marks;
  r.Run(R"(<w:rPr><w:rFonts w:ascii="A" w:cstheme="minorBidi"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:b/><w:i/>)"
        R"(<w:u w:val="single"/><w:dstrike/><w:vertAlign w:val="baseline"/><w:color w:val="000000"/><w:shd w:fill="FFFFFF"/></w:rPr>)");
  // Whole words are compared, so a stray bit fails just as a missing one does. A mark means that
  // the property was written, not that it has an effect: baseline and colour 000000 are there to
  // be marked too.
  EXPECT_EQ(marks.first, 0x1u | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100);
  EXPECT_EQ(marks.second, 0x1u | 0x2);
}

}  // namespace
}  // namespace kw

#include "import/import.h"

namespace kw {
namespace {

// A style reader's view: the import object's recording handlers under w:pPr and w:rPr.
class RecordingImport : public CImport {
 public:
  // No package stands behind this import: the file is invalid and the pointers are null. That is
  // enough because Read hands its XML straight to ParseXml and no source is opened.
  RecordingImport() : CImport(ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}) {
    ProbeMsxmlVersion();
  }
  void Read(const std::string& body) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&RecordingImport::Any);
    ParseXml(test::WordXml(body));
  }
  // Finds w:pPr and w:rPr at whatever depth, then leaves their children to the import's own
  // recording handlers. The end handler only restores the parent, so the records stay in the
  // pending list for the test to collect.
  void Any() {
    const std::string_view name = ElementNameUtf8(CurrentFrame().elementId);
    if (name == "pPr") InstallChildHandler(Handler(&CImport::RecordParagraphProperty), Handler(&CImport::RestoreParentHandler));
    else if (name == "rPr") InstallChildHandler(Handler(&CImport::RecordRunProperty), Handler(&CImport::RestoreParentHandler));
    else InstallChildHandler(Handler(&RecordingImport::Any), Handler(&CImport::RestoreParentHandler));
  }
};

TEST(RecordingHandlers, StyleListsReplayOntoFormats) {
  RecordingImport imp;
  imp.Read(R"(<w:style><w:pPr><w:pBdr><w:top w:val="single"/></w:pBdr><w:tabs><w:tab w:val="center" w:pos="4680"/></w:tabs>)"
           R"(<w:numPr><w:numId w:val="3"/></w:numPr><w:jc w:val="right"/></w:pPr></w:style>)");
  // The style reader takes the pending list over at the end of each w:pPr and w:rPr.
  const PropertyList paragraphList = std::move(imp.PendingPropertyList());
  // A moved-from vector has unspecified contents, so it is cleared; otherwise leftover paragraph
  // records could precede the run records of the next Read.
  imp.PendingPropertyList().clear();
  imp.Read(R"(<w:style><w:rPr><w:rFonts w:ascii="Courier New"/><w:b/></w:rPr></w:style>)");
  ParagraphFormat p;
  ApplyParagraphPropertyList(p, paragraphList);
  EXPECT_EQ(p.borders.lines[BorderSet::kTop].style, 143u);
  ASSERT_EQ(p.tabStops.size(), 1u);
  EXPECT_EQ(p.tabStops[0].position, 4680);
  EXPECT_EQ(p.list, 3u);
  // w:jc follows three nested containers, so it arrives only if the handlers of w:pBdr, w:tabs and
  // w:numPr were each taken off again.
  EXPECT_EQ(p.alignment, vals::kJcRight);
  CharacterFormat c;
  ApplyCharacterPropertyList(c, imp.PendingPropertyList(), 0);
  EXPECT_TRUE(c.flags & cflag::kBold);
  // The face went into the import's font list.
  EXPECT_EQ(imp.Fonts().entries.at(c.fonts[CharacterFormat::kAscii]).Face(), u"Courier New");
}

}  // namespace
}  // namespace kw

#include "import/width_value.h"

namespace kw {
namespace {

// Cell margins as the table-property recorders keep them: the container's key, each side's
// key with a width group, and the container's terminator.
class MarginRecorder : public SaxEngine {
 public:
  MarginRecorder() { ProbeMsxmlVersion(); }
  PropertyList list;
  void Run(const std::string& body) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&MarginRecorder::Any);
    ParseXml(test::WordXml(body));
  }
  void Any() {
    if (ElementNameUtf8(CurrentFrame().elementId) == "tcMar") {
      // Writes the container's key before a side is seen, so that key is the first word of the
      // list.
      BeginRecordedMargins(*this, list);
      InstallChildHandler(Handler(&MarginRecorder::Side), Handler(&MarginRecorder::End));
    } else {
      InstallChildHandler(Handler(&MarginRecorder::Any), Handler(&MarginRecorder::Restore));
    }
  }
  void Side() { RecordMarginSideElement(*this, list); }
  void End() { EndRecordedGroup(list); }
  void Restore() { RestoreParentHandler(); }
};

// Walks the raw words instead of replaying them, because the layout itself is under test:
// container key, then a key and a width group for each side, then the terminator. The expected
// widths are converted values: 50% is 50 * 50 = 2500 fiftieths of a percent, and 1in without a
// type is 1440 twips.
TEST(RecordedMargins, SidesWithWidthGroups) {
  MarginRecorder r;
  r.Run(R"(<w:tcMar><w:top w:w="100" w:type="dxa"/><w:start w:w="50%" w:type="pct"/><w:bottom w:w="0"/>)"
        R"(<w:insideH w:w="9"/><w:end w:w="1in"/></w:tcMar>)");
  // ApplyWidthList moves this cursor past the width group it reads, so the next side's key must
  // come directly after it.
  const uint32_t* c = r.list.data();
  const uint32_t* const end = c + r.list.size();
  ASSERT_EQ(*c++, Key(Ns::WordMain, El::tcMar));
  struct Side {
    El element;
    WidthValue width;
  } expected[] = {{El::top, {WidthValue::kDxa, 100}},
                  {El::start, {WidthValue::kPct, 2500}},
                  {El::bottom, {WidthValue::kDxa, 0}},  // no w pair for a zero width
                  {El::end, {WidthValue::kDxa, 1440}}};
  for (const Side& s : expected) {
    ASSERT_LT(c, end);
    // The key keeps the element as written: w:start and w:end are not turned into left and right
    // at this stage.
    EXPECT_EQ(*c++, Key(Ns::WordMain, s.element));
    // A fresh value for each side, so nothing from the previous side can stand in for a word that
    // was not recorded.
    WidthValue w;
    ASSERT_TRUE(ApplyWidthList(w, c, end));
    EXPECT_EQ(w, s.width);
  }
  ASSERT_LT(c, end);
  EXPECT_EQ(*c++, kRecordedGroupEnd);  // insideH is not a margin side
  // Nothing may follow the terminator; a leftover word would mean that a group was longer than its
  // reader expects.
  EXPECT_EQ(c, end);
}

}  // namespace
}  // namespace kw
