// The list-format table of the export: host list records read into levels, and the lists
// and instances that paragraphs and styles join.
#include <gtest/gtest.h>

#include "export/export_harness.h"
#include "export/lists/list_formats.h"
#include "parts/font_registry.h"

namespace kw::test {
namespace {

// A source as the body writer makes it for a paragraph in a 12-point run.
struct Src {
  ListSource s;
  // Host levels count from 1 and export levels from 0, so the default host level 1 gives level 0.
  // The constructor is explicit so that a bare number is not taken for a source.
  explicit Src(uint16_t kind, uint16_t hostLevel = 1) {
    s.record.listKind = kind;
    s.record.listLevel = hostLevel;
    s.record.separator = 9;
    s.record.value11 = u'.';
    // A negative height in twips: 240 twips are 12 points, which the level holds as 24
    // half-points.
    s.number.font.height = -240;
    s.number.font.weight = 400;
    s.leftIndent = 720;
    s.firstLineIndent = -360;
  }
  // The cast keeps the bits of a negative value: -3 is stored as 65533, and the reader has to take
  // the field as signed again to give it the start 0. For a bullet the same field holds a size in
  // twips, so 200 gives 20 half-points.
  Src& Start(int16_t v) { s.record.value14 = static_cast<uint16_t>(v); return *this; }
  // Sets its bit with OR, so Restart and Outline can be chained in either order without one
  // clearing the other.
  Src& Restart() { s.record.value5 |= 1; return *this; }
  Src& Outline() { s.record.value5 |= 8; return *this; }
  Src& Bold() { s.number.font.weight = 700; return *this; }
  Src& Colour(uint32_t c) { s.numberColour = c; return *this; }
  Src& Symbol(uint8_t code) { s.record.value13 = code; return *this; }
  Src& Style(uint32_t index) { s.styleIndex = index; return *this; }
  // Indexes into this list count from 1. The source gets only its address, so the vector has to
  // outlive every use of the source.
  Src& Names(const std::vector<std::u16string>* n) { s.names = n; return *this; }
  // Lets a whole chain be passed where a ListSource is wanted, as in Add(Src(3).Start(1)). The
  // reference points into the Src, so for a temporary it is good only until the end of the full
  // expression.
  operator const ListSource&() const { return s; }
};

// Each test gets a fresh table, so its counters and lists start empty and the order of its Add
// calls stands for the order of the paragraphs. The Symbol font is registered before any of them,
// because a level names its font by index.
class ListTable : public ExportTest {
 protected:
  ListTable() : m_registry(m_fonts.Service(), 0x0409) {
    m_registry.RegisterFontByName(u"Arial", 34, 0, false);
    m_registry.RegisterFontByName(u"Times New Roman", 18, 0, false);
    m_symbol = m_registry.RegisterFontByName(u"Symbol", 18, 2, false);
  }
  // The result depends on the calls before it: a source may join what is there already, fill an
  // unused level, add an instance with an override or begin a list.
  ListResult Add(const ListSource& s) { return m_table.RegisterListFormat(s, m_registry, m_symbol); }
  // The level the result's instance shows: its override or its list's own level.
  const ExportListLevel& Shown(ListResult r) {
    // Instances and lists are numbered from 1, so each number is lowered by one to index its
    // table. An instance of 0 means no list and must not be passed here.
    const ExportListInstance& inst = m_table.Instances().at(r.instance - 1);
    if (const ExportListLevel* o = inst.Override(r.level)) return *o;
    return m_table.Lists().at(inst.list - 1).levels[r.level];
  }
  // Two instances can share one list and differ only in their overrides, so the tests compare
  // lists through this and instances by their own number.
  uint32_t ListOf(ListResult r) { return m_table.Instances().at(r.instance - 1).list; }

  ExportFontTable m_registry;
  uint32_t m_symbol = 0;
  ExportListTable m_table;
};

// Calls the reader without the table. The 7 passed as the Symbol font's index is arbitrary: it
// only has to come back in the fontIndex of the bullets.
TEST_F(ListTable, HostRecordsBecomeLevels) {
  struct Case {
    const char* what;
    Src source;
    bool list;
    // For a number the value is its start; for a bullet it is the character, with a symbol code
    // moved up by 0xF000, so 0xA7 gives 0xF0A7.
    uint32_t level, value;
    int32_t size;
  };
  const Case cases[] = {
      {"kind 1 is no list", Src(1), false, 0, 0, 0},
      {"kind 8 is no list", Src(8), false, 0, 0, 0},
      {"host level 0 stays 0", Src(3, 0).Start(4), true, 0, 4, 24},
      {"host level 9 is the ninth", Src(3, 9).Start(1), true, 8, 1, 24},
      {"a numbered level 10 is no list", Src(3, 10), false, 0, 0, 0},
      {"a bullet level 10 is the ninth", Src(2, 10), true, 8, 0xF0B7, 24},
      {"a symbol code picks the bullet", Src(2).Symbol(0xA7), true, 0, 0xF0A7, 24},
      {"a bullet size in twips", Src(2).Start(200), true, 0, 0xF0B7, 20},
      {"a negative start counts as none", Src(3).Start(-3), true, 0, 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportListLevel level;
    ASSERT_EQ(ReadHostListFormat(level, c.source, 7), c.list);
    if (!c.list) continue;
    EXPECT_EQ(level.level, c.level);
    EXPECT_EQ(level.value, c.value);
    EXPECT_EQ(level.size, c.size);
    EXPECT_TRUE(level.InUse());
    if (level.IsBullet()) {
      EXPECT_EQ(level.fontIndex, 7u) << "bullets are in the Symbol font";
    }
  }
  ExportListLevel level;
  Src tiny(3);
  // One twip is a tenth of a half-point and would divide down to 0.
  tiny.s.number.font.height = -1;
  ASSERT_TRUE(ReadHostListFormat(level, tiny, 7));
  EXPECT_EQ(level.size, 1) << "at least one half-point";
  Src unsized(3);
  unsized.s.number.font.height = 0;
  ASSERT_TRUE(ReadHostListFormat(level, unsized, 7));
  EXPECT_EQ(level.size, 24);
  ASSERT_TRUE(ReadHostListFormat(level, Src(3).Restart().Outline().Style(4), 7));
  EXPECT_EQ(level.flags & (lvlflag::kRestart | lvlflag::kOutline | lvlflag::kStyle),
            lvlflag::kRestart | lvlflag::kOutline | lvlflag::kStyle);
  EXPECT_EQ(level.styleIndex, 4u);
  Src ownFont(2);
  ownFont.s.record.value20 = 0x25CF;
  ASSERT_TRUE(ReadHostListFormat(level, ownFont, 7));
  EXPECT_FALSE(level.flags & lvlflag::kOwnBulletFont) << "a character without a font is no own font";
  ownFont.s.record.nameIndex22 = 1;
  // The flag needs both a character and a font index. No names are set here, so it does not depend
  // on the name being found; an index beyond the names is dealt with when the level is registered.
  ASSERT_TRUE(ReadHostListFormat(level, ownFont, 7));
  EXPECT_TRUE(level.flags & lvlflag::kOwnBulletFont);
}

TEST_F(ListTable, LevelTextsHoldPrefixPlaceholderAndSuffix) {
  ListStringTable strings;
  EXPECT_EQ(strings.FindOrAdd(u"."), 1u) << "the dot is there from the start";
  EXPECT_EQ(strings.FindOrAdd(u""), 0u);
  ExportListLevel l;
  l.type = kListDecimal;
  l.level = 1;
  l.prefix = strings.FindOrAdd(u"(");
  l.suffix = strings.FindOrAdd(u")");
  std::u16string text;
  // The prefix and the placeholder, "(%2", are 3 units; the closing suffix is in the text but not
  // in the length.
  EXPECT_EQ(BuildLevelText(l, strings, text), 3u) << "the length stops after the digit";
  EXPECT_EQ(text, u"(%2)");
  l.type = kListBullet;
  l.value = 0xF0B7;
  EXPECT_EQ(BuildLevelText(l, strings, text), 1u);
  EXPECT_EQ(text, u"\uF0B7");

  std::array<ExportListLevel, kListLevels> levels{};
  for (uint32_t k = 0; k < kListLevels; ++k) {
    levels[k].level = k;
    levels[k].suffix = 1;
  }
  std::array<size_t, kListLevels> ends{};
  // Only the first two levels go in. Here each end counts the suffix too: "%1." ends at 3 and
  // "%1.%2." at 6.
  BuildCompoundLevelText(levels, strings, text, ends, 2);
  EXPECT_EQ(text, u"%1.%2.");
  EXPECT_EQ(ends[0], 3u);
  EXPECT_EQ(ends[1], 6u);
  EXPECT_EQ(NumberFormatName(2), u"bullet");
  EXPECT_EQ(NumberFormatName(7), u"lowerRoman");
  EXPECT_EQ(NumberFormatName(9), u"none");
}

TEST_F(ListTable, EqualNumbersShareAnInstanceAndARestartMakesANewList) {
  const ListResult a = Add(Src(3).Start(1));
  const ListResult b = Add(Src(3).Start(1));
  EXPECT_EQ(a.instance, b.instance);
  EXPECT_EQ(Shown(a).value, 1u) << "the list keeps the first start value";
  const ListResult c = Add(Src(3).Start(10).Restart());
  EXPECT_NE(ListOf(c), ListOf(a));
  EXPECT_EQ(Shown(c).value, 10u);
  // The start of 1 differs from the list's 10 but comes without the restart bit, so it does not
  // matter and the latest numbered list is joined.
  const ListResult d = Add(Src(3).Start(1));
  EXPECT_EQ(d.instance, c.instance) << "the restarted list goes on";
  EXPECT_EQ(Add(Src(1)).instance, 0u) << "no list";
  EXPECT_EQ(m_table.Lists().size(), 2u);
}

TEST_F(ListTable, DeeperLevelsJoinTheListAndSkippedLevelsStartAnother) {
  const ListResult top = Add(Src(3, 1).Start(1));
  const ListResult sub = Add(Src(4, 2).Start(1));
  EXPECT_EQ(sub.instance, top.instance) << "level 1 fills the unused level of the list";
  EXPECT_EQ(sub.level, 1u);
  EXPECT_TRUE(m_table.Lists()[0].flags & listflag::kMultilevel);
  EXPECT_EQ(Add(Src(3, 1).Start(1)).instance, top.instance);

  // Level 0, then level 2: level 1 was skipped, so a level-1 paragraph starts anew.
  const ListResult deep = Add(Src(3, 3).Start(1));
  EXPECT_EQ(deep.instance, top.instance);
  const ListResult skipped = Add(Src(4, 2).Start(1));
  EXPECT_NE(ListOf(skipped), ListOf(top));
  // That new list continues level 0 where it stands (the counter is at 2).
  const ExportList& made = m_table.Lists()[ListOf(skipped) - 1];
  // Two paragraphs stood at level 0, the one of top and the plain repeat of it, and brought the
  // counter to this value.
  EXPECT_EQ(made.levels[0].value, 2u);
  EXPECT_TRUE(made.levels[0].InUse());
}

TEST_F(ListTable, BulletsShareListsAndLeaveTheNumbersAlone) {
  const ListResult n1 = Add(Src(3).Start(1));
  const ListResult b1 = Add(Src(2));
  const ListResult b2 = Add(Src(2));
  EXPECT_EQ(b1.instance, b2.instance);
  // Another bullet character at a level in use makes another list, not an override as another
  // weight does for numbers.
  const ListResult other = Add(Src(2).Symbol(0xA7));
  EXPECT_NE(ListOf(other), ListOf(b1));
  // The first list that matches wins over a later one and over a new list.
  EXPECT_EQ(Add(Src(2)).instance, b1.instance);
  EXPECT_EQ(Add(Src(2).Symbol(0xA7)).instance, other.instance);
  // A bullet at level 1 fills the first bullet list whose level 1 is unused.
  const ListResult deep = Add(Src(2, 2).Symbol(0x6F));
  EXPECT_EQ(ListOf(deep), ListOf(b1));
  EXPECT_EQ(Add(Src(2, 2).Symbol(0x6F)).instance, b1.instance);
  // Numbering goes on across the bullets.
  const ListResult n2 = Add(Src(3).Start(1));
  EXPECT_EQ(n2.instance, n1.instance);
}

TEST_F(ListTable, ANewLookOverridesWithoutChangingNumbersWrittenBefore) {
  // bold, plain, bold: the plain number gets an instance of its own; the bold ones keep
  // the list's own level (an override on the first instance would restyle them).
  const ListResult bold = Add(Src(3).Start(1).Bold());
  // Only the weight differs, so the list stays the same and the new look is held as an override on
  // a second instance.
  const ListResult plain = Add(Src(3).Start(1));
  const ListResult again = Add(Src(3).Start(1).Bold());
  EXPECT_EQ(ListOf(plain), ListOf(bold));
  EXPECT_NE(plain.instance, bold.instance);
  EXPECT_EQ(again.instance, bold.instance);
  EXPECT_EQ(Shown(bold).weight, 700u);
  EXPECT_EQ(Shown(plain).weight, 400u);
  EXPECT_TRUE(m_table.Instances()[bold.instance - 1].overrides.empty()) << "the first instance stands for the list";
  EXPECT_EQ(Shown(plain).value, 1u) << "an override takes the start of the level it replaces";

  // Looks met before find their instance; a new one makes another instance.
  EXPECT_EQ(Add(Src(3).Start(1)).instance, plain.instance);
  const ListResult red = Add(Src(3).Start(1).Colour(0x0000FF));
  EXPECT_NE(red.instance, plain.instance);
  EXPECT_EQ(Add(Src(3).Start(1)).instance, plain.instance);
  EXPECT_EQ(Add(Src(3).Start(1).Colour(0x0000FF)).instance, red.instance);
  // Another kind of number is another list.
  EXPECT_NE(ListOf(Add(Src(4).Start(1))), ListOf(bold));
}

TEST_F(ListTable, AnInstanceTakesAnOverrideOnlyWhereNoNumberShowsItsList) {
  const ListResult top = Add(Src(3, 1).Start(1));
  const ListResult redTop = Add(Src(3, 1).Start(1).Colour(0x0000FF));  // instance 2, override at 0
  ASSERT_NE(redTop.instance, top.instance);
  // Level 1 under the red number: the list's level 1 fills through the list's own instance.
  const ListResult sub = Add(Src(4, 2).Start(1));
  EXPECT_EQ(sub.instance, top.instance);
  // Instance 2 now shows the list's level 1 for a paragraph of its own.
  Add(Src(3, 1).Start(1).Colour(0x0000FF));
  const ListResult subOfRed = Add(Src(4, 2).Start(1));
  EXPECT_EQ(subOfRed.instance, redTop.instance);
  // A green level 1 may not restyle instance 2's level 1: it gets an instance of its own.
  const ListResult green = Add(Src(4, 2).Start(1).Colour(0x00FF00));
  EXPECT_NE(green.instance, redTop.instance);
  EXPECT_NE(green.instance, top.instance);
  // Checked after green was added, since an override put on the shared instance would change this
  // earlier number too.
  EXPECT_EQ(Shown(subOfRed).colour, kAutoTextColour);
  EXPECT_EQ(Shown(green).colour, 0x00FF00u);
}

TEST_F(ListTable, StylesMakeTheirOwnListsAndClearTheCounters) {
  const ListResult para = Add(Src(3).Start(1));
  const ListResult style = Add(Src(3).Start(3).Style(2));
  EXPECT_NE(ListOf(style), ListOf(para));
  EXPECT_EQ(Shown(style).value, 3u) << "a style keeps the host value";
  EXPECT_TRUE(m_table.Lists()[ListOf(style) - 1].flags & listflag::kStyleList);
  // The counters were cleared, and lists before the style list are not joined.
  const ListResult after = Add(Src(3).Start(1));
  EXPECT_NE(ListOf(after), ListOf(para));
  EXPECT_NE(ListOf(after), ListOf(style));
  EXPECT_EQ(Shown(after).value, 1u);
}

TEST_F(ListTable, StoryStartsRestartTheCounters) {
  const ListResult a = Add(Src(3).Start(1));
  m_table.ResetListState();
  // The source is the same and has no restart bit, so the new list comes from the reset alone.
  const ListResult b = Add(Src(3).Start(1));
  EXPECT_NE(ListOf(a), ListOf(b));
}

TEST_F(ListTable, BulletsWithTheirOwnFont) {
  const std::vector<std::u16string> names = {u"Courier New", u"Symbol", u"(", u")"};
  Src courier(2);
  courier.s.record.value20 = u'o';
  courier.s.record.nameIndex22 = 1;
  courier.Names(&names);
  const ListResult r = Add(courier);
  const ExportListLevel& l = Shown(r);
  // The fixture did not register this font, so its entry was added together with the bullet. The
  // letter o keeps its own code, with no private-use offset.
  EXPECT_EQ(m_registry.Entry(l.fontIndex)->face, u"Courier New");
  EXPECT_EQ(l.value, static_cast<uint32_t>(u'o'));
  EXPECT_FALSE(l.flags & lvlflag::kBullet);

  Src symbol(2);
  symbol.s.record.value20 = 0xB7;
  symbol.s.record.nameIndex22 = 2;
  symbol.Names(&names);
  const ExportListLevel& s = Shown(Add(symbol));
  EXPECT_EQ(s.fontIndex, m_symbol);
  EXPECT_EQ(s.value, 0xF0B7u) << "a symbol font takes the private-use character";
  EXPECT_TRUE(s.flags & lvlflag::kBullet);

  Src missing(2);
  missing.s.record.value20 = u'o';
  missing.s.record.nameIndex22 = 9;  // beyond the list: no font of its own
  missing.Names(&names);
  // Without a usable font the character is dropped too: the level takes the Symbol font and the
  // default bullet instead of the letter o.
  const ExportListLevel& m = Shown(Add(missing));
  EXPECT_EQ(m.fontIndex, m_symbol);
  EXPECT_EQ(m.value, 0xF0B7u);
}

TEST_F(ListTable, PrefixAndSuffixComeFromNamesOrLiteralCharacters) {
  const std::vector<std::u16string> names = {u"Art. ", u" -"};
  struct Case {
    const char* what;
    uint16_t prefixIndex, suffixIndex, before, after;
    std::u16string prefix, suffix;
  };
  const Case cases[] = {
      {"names", 1, 2, u'(', u')', u"Art. ", u" -"},
      {"literal characters", 0, 0, u'(', u')', u"(", u")"},
      {"indexes beyond the list fall back", 7, 8, u'[', u']', u"[", u"]"},
      {"characters below 2 are none", 0, 0, 1, 0, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Src s(3);
    s.s.record.nameIndex16 = c.prefixIndex;
    s.s.record.nameIndex18 = c.suffixIndex;
    s.s.record.value9 = c.before;
    s.s.record.value11 = c.after;
    s.Names(&names);
    // The restart gives each case a list of its own; without it a later case could be matched
    // against the list of an earlier one.
    const ExportListLevel& l = Shown(Add(s.Restart()));
    const ListStringTable& strings = m_table.Strings();
    // String 0 is the empty one and means no prefix or suffix, so it is not looked up.
    EXPECT_EQ(l.prefix ? strings.At(l.prefix) : u"", c.prefix);
    EXPECT_EQ(l.suffix ? strings.At(l.suffix) : u"", c.suffix);
  }
  EXPECT_EQ(m_table.Strings().At(1), u".") << "the table starts with the dot";
}

}  // namespace
}  // namespace kw::test
