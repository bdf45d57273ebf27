// DrawingML colours: the six colour elements, every modifier, scheme colours through the
// theme's slots, and the modifier list that copies share.
#include "drawing/drawing_color.h"

#include <gtest/gtest.h>

#include <chrono>

#include "import/import.h"
#include "parts/theme_colors.h"

namespace kw {
namespace {

// The transitional and the strict edition of the standard use different namespaces for the same
// elements, and Read takes either one.
constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kStrictDrawingNs = "http://purl.oclc.org/ooxml/drawingml/main";

// Reads the children of an a:solidFill snippet as a colour choice.
class ColourReader : public CImport {
 public:
  // The import gets no file here. Its input is the string that Read passes to ParseXml.
  ColourReader() : CImport(ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}) { ProbeMsxmlVersion(); }
  // The handler has to be set before ParseXml, which calls Root through it, and Root fills
  // m_colour. Clearing the colour first lets one reader serve many snippets without a refused
  // value showing the result of the one before. The theme is not reset, so a slot set between two
  // reads is there for the second.
  DrawingColor Read(const std::string& children, const char* ns = kDrawingNs) {
    m_colour = DrawingColor{};
    m_passCode = kContentPass;
    m_startHandler = Handler(&ColourReader::Root);
    ParseXml(std::string("<a:solidFill xmlns:a=\"") + ns + "\" xmlns:x=\"urn:other\">" + children + "</a:solidFill>");
    return m_colour;
  }
  void Root() { ReadColorChoice(m_colour); }

 private:
  DrawingColor m_colour;
};

// The value is put in as it stands, so malformed ones such as "FFF" reach the reader unchanged.
std::string Srgb(const char* val, const std::string& modifiers = "") {
  return std::string("<a:srgbClr val=\"") + val + "\">" + modifiers + "</a:srgbClr>";
}

// Packed colours hold red in the lowest byte, so the hex digits of the XML appear in reverse
// order: 102030 gives 0x302010. Half a channel comes out as 0x7F from hslClr but as 0x80 from
// scrgbClr. A scrgbClr part outside its range counts as 0 and is not clamped: b="200000" gives no
// blue.
TEST(DrawingColour, ColourElements) {
  struct Case {
    std::string xml;
    int32_t kind;
    uint32_t packed;  // kNoDrawingColour: no colour
  } cases[] = {
      {Srgb("FF0000"), Id(El::srgbClr), 0x0000FF},
      {Srgb("FF0000AA"), Id(El::srgbClr), 0x0000FF},  // units after the sixth are not read
      {Srgb("0"), Id(El::srgbClr), 0x000000},
      {Srgb("FFF"), Id(El::srgbClr), kNoDrawingColour},
      {R"(<a:prstClr val="red"/>)", Id(El::prstClr), 0x0000FF},
      {R"(<a:prstClr val="Red"/>)", Id(El::prstClr), kNoDrawingColour},
      {R"(<a:prstClr val="ltGoldenrodYellow"/>)", Id(El::prstClr), 0x78FAFA},
      {R"(<a:prstClr x:val="red"/>)", Id(El::prstClr), kNoDrawingColour},  // qualified elsewhere
      {R"(<a:hslClr hue="0" sat="0" lum="0"/>)", Id(El::hslClr), 0x000000},  // black, not "no colour"
      {R"(<a:hslClr hue="0" sat="0" lum="50000"/>)", Id(El::hslClr), 0x7F7F7F},
      {R"(<a:hslClr hue="0" sat="100%" lum="50%"/>)", Id(El::hslClr), 0x0000FF},
      {R"(<a:hslClr hue="0" sat="0" lum="100001"/>)", Id(El::hslClr), 0x000000},  // lum out of range
      {R"(<a:hslClr/>)", Id(El::hslClr), kNoDrawingColour},
      {R"(<a:scrgbClr r="100000" g="0" b="50000"/>)", Id(El::scrgbClr), 0x800000 | 0xFF},
      {R"(<a:scrgbClr r="100%" g="-1" b="200000"/>)", Id(El::scrgbClr), 0x0000FF},
      {R"(<a:sysClr val="windowText" lastClr="FF0000"/>)", Id(El::sysClr), 0x000000},
      {R"(<a:sysClr val="notAColour"/>)", Id(El::sysClr), kNoDrawingColour},
      {R"(<a:blip/>)", -1, kNoDrawingColour},
      // A parent with several colour children: each sets the colour anew.
      {Srgb("00FF00") + R"(<a:prstClr val="blue"/>)", Id(El::prstClr), 0xFF0000},
  };
  ColourReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    const DrawingColor colour = reader.Read(c.xml);
    // A colour element sets the kind even when its value is refused. The kind stays -1 when no
    // colour element was found at all.
    EXPECT_EQ(colour.kind, c.kind);
    EXPECT_EQ(colour.Packed(), c.packed);
    // Whether there is a colour must not be judged by a packed value of 0, because black is a
    // colour too.
    EXPECT_EQ(colour.Defined(), c.packed != kNoDrawingColour);
  }
  // Both DrawingML namespaces.
  EXPECT_EQ(reader.Read(Srgb("102030"), kStrictDrawingNs).Packed(), 0x302010u);
}

// Modifiers work in document order on the result so far: alpha 40000 followed by an offset of
// -50000 ends at 0. Halving the saturation of red gives channels of 0.75 and 0.25, which are cut
// to 0xBF and 0x3F. The channel modifiers round instead: 0x80 plus 10% is 153.5 and becomes 0x9A.
TEST(DrawingColour, EveryModifier) {
  struct Case {
    const char* colour;
    std::string modifiers;
    uint32_t packed;
    // kAlphaUnset means that no alpha modifier took effect, which is kept apart from an explicit
    // 100000.
    uint32_t alpha;
  } cases[] = {
      {"FF0000", R"(<a:alpha val="40000"/>)", 0x0000FF, 40000},
      {"FF0000", R"(<a:alphaMod val="50000"/>)", 0x0000FF, 50000},  // unset alpha counts as opaque
      {"FF0000", R"(<a:alpha val="40000"/><a:alphaOff val="-50000"/>)", 0x0000FF, 0},
      {"FF0000", R"(<a:alphaOff val="30000"/>)", 0x0000FF, 100000},
      {"000000", R"(<a:red val="50000"/><a:green val="100%"/><a:blue val="0"/>)", 0x00FF80, kAlphaUnset},
      {"808080", R"(<a:redMod val="200000"/><a:greenMod val="50000"/><a:blueMod val="0"/>)", 0x0040FF, kAlphaUnset},
      {"808080", R"(<a:redOff val="-60000"/><a:greenOff val="100000"/><a:blueOff val="10%"/>)", 0x9AFF00, kAlphaUnset},
      {"FF0000", R"(<a:hue val="7200000"/>)", 0x00FF00, kAlphaUnset},
      {"FF0000", R"(<a:hueOff val="30000000"/>)", 0x0000FF, kAlphaUnset},  // limited to 1.0: red again
      {"0000FF", R"(<a:hueMod val="50000"/>)", 0x00FF00, kAlphaUnset},
      {"FF0000", R"(<a:sat val="0"/>)", 0x7F7F7F, kAlphaUnset},
      {"FF0000", R"(<a:satMod val="50000"/>)", 0x3F3FBF, kAlphaUnset},
      {"FF0000", R"(<a:satOff val="-50000"/>)", 0x3F3FBF, kAlphaUnset},
      {"FF0000", R"(<a:lum val="25000"/>)", 0x00007F, kAlphaUnset},
      {"FF0000", R"(<a:lumMod val="50000"/>)", 0x00007F, kAlphaUnset},
      {"FF0000", R"(<a:lumOff val="25000"/>)", 0x7F7FFF, kAlphaUnset},
      {"FF0000", R"(<a:shade val="50000"/>)", 0x00007F, kAlphaUnset},
      {"FF0000", R"(<a:tint val="50000"/>)", 0x7F7FFF, kAlphaUnset},
      {"102030", R"(<a:comp/>)", 0x001020, kAlphaUnset},
      {"102030", R"(<a:inv/>)", 0xCFDFEF, kAlphaUnset},
      {"102030", R"(<a:gray/>)", 0x202020, kAlphaUnset},
      {"404040", R"(<a:comp/>)", 0x404040, kAlphaUnset},
      // A negative factor is below 0, not a huge unsigned one: the value clamps to 0.
      {"FF0000", R"(<a:satMod val="-50000"/>)", 0x7F7F7F, kAlphaUnset},
      {"FF0000", R"(<a:lumMod val="-50000"/>)", 0x000000, kAlphaUnset},
      // Black reached through the working colour stays black.
      {"000000", R"(<a:lumMod val="50000"/>)", 0x000000, kAlphaUnset},
      {"FF0000", R"(<a:shade val="0"/>)", 0x000000, kAlphaUnset},
      // Refused values are neither applied nor recorded.
      {"FF0000", R"(<a:lumMod/><a:shade val="100001"/><a:alpha val="-1"/><a:hue val="21600001"/>)", 0x0000FF, kAlphaUnset},
      {"FF0000", R"(<a:gamma/><a:invGamma/><a:unknown val="1"/>)", 0x0000FF, kAlphaUnset},
  };
  ColourReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " " + c.modifiers);
    const DrawingColor colour = reader.Read(Srgb(c.colour, c.modifiers));
    EXPECT_EQ(colour.Packed(), c.packed);
    EXPECT_TRUE(colour.Defined());
    EXPECT_EQ(colour.alpha, c.alpha);
  }
  // A modifier that is refused must also stay out of the list, or replaying the list on another
  // colour would apply it there. Of the three here, comp alone is recorded, with the value 0 as it
  // has no val.
  const DrawingColor refused = reader.Read(Srgb("FF0000", R"(<a:lumMod/><a:shade val="100001"/><a:comp/>)"));
  ASSERT_EQ(refused.modifiers.size(), 1u);
  EXPECT_EQ(refused.modifiers.ToVector()[0], (DrawingColorModifier{Id(El::comp), 0}));
}

// The value "zz" gives a colour element without a colour, so each line shows what one kind of
// modifier makes of nothing.
TEST(DrawingColour, ModifiersOnNoColour) {
  ColourReader reader;
  // comp, gray and inv leave a colour without value alone; a channel gives it one.
  EXPECT_FALSE(reader.Read(R"(<a:srgbClr val="zz"><a:inv/><a:gray/><a:comp/></a:srgbClr>)").Defined());
  // Scaling a missing lightness leaves it missing, whereas the offset in the last line counts it
  // as 0 and adds to it, which gives a mid grey.
  EXPECT_FALSE(reader.Read(R"(<a:srgbClr val="zz"><a:lumMod val="50000"/></a:srgbClr>)").Defined());
  EXPECT_EQ(reader.Read(R"(<a:srgbClr val="zz"><a:red val="100000"/></a:srgbClr>)").Packed(), 0x0000FFu);
  EXPECT_EQ(reader.Read(R"(<a:srgbClr val="zz"><a:lumOff val="50000"/></a:srgbClr>)").Packed(), 0x7F7F7Fu);
}

// The slot is filled through the same reader, because the scheme colour is looked up in that
// reader's theme while it is being read.
TEST(DrawingColour, SchemeColoursCopyTheirThemeSlot) {
  ColourReader reader;
  DrawingColor accent = reader.Read(Srgb("4F81BD", R"(<a:alpha val="90000"/>)"));
  reader.Theme().SetColour(theme::kAccent1, accent);
  const DrawingColor c = reader.Read(R"(<a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr>)");
  EXPECT_EQ(c.kind, Id(El::srgbClr)) << "the slot's own kind";
  // Once the slot's colour has been copied, the result no longer refers to a slot.
  EXPECT_EQ(c.schemeIndex, -1);
  // The slot's own modifier comes first and the one written on the schemeClr after it, the order
  // in which they were applied.
  ASSERT_EQ(c.modifiers.size(), 2u);
  EXPECT_EQ(c.modifiers.ToVector()[0].element, Id(El::alpha));
  EXPECT_EQ(c.modifiers.ToVector()[1].element, Id(El::lumMod));
  // The channels of 4F81BD run from 79 to 189, a lightness of 268/510 or about 0.525, which lumMod
  // takes to about 0.394. The tolerance allows for floating-point rounding.
  EXPECT_NEAR(c.l, accent.l * 0.75, 1e-12);
  EXPECT_EQ(c.alpha, 90000u);
  EXPECT_EQ(reader.Theme().Colour(theme::kAccent1).modifiers.size(), 1u) << "the slot keeps its own list";
  // An empty slot and the placeholder stay scheme colours naming their slot.
  const DrawingColor empty = reader.Read(R"(<a:schemeClr val="accent2"/>)");
  // The kind and index are kept so that the colour can still be told by its slot, although it has
  // no value yet.
  EXPECT_EQ(empty.kind, Id(El::schemeClr));
  EXPECT_EQ(empty.schemeIndex, 1);
  EXPECT_FALSE(empty.Defined());
  const DrawingColor placeholder = reader.Read(R"(<a:schemeClr val="phClr"/>)");
  EXPECT_EQ(placeholder.kind, Id(El::schemeClr));
  EXPECT_EQ(placeholder.schemeIndex, 14);
  EXPECT_EQ(placeholder.Packed(), kNoDrawingColour);
  // An unknown scheme name is still read as a scheme colour and not as a missing element.
  EXPECT_EQ(reader.Read(R"(<a:schemeClr val="nonsense"/>)").kind, Id(El::schemeClr));
}

// After the copy both colours append to the same three entries. Each must then see its own fourth
// entry and none of the other's.
TEST(DrawingColour, CopiesShareTheModifierList) {
  DrawingColor a;
  a.SetRgb(0x102030);
  for (int i = 0; i < 3; ++i) a.modifiers.Append({Id(El::lumMod), i});
  DrawingColor b = a;
  b.modifiers.Append({Id(El::tint), 9});
  a.modifiers.Append({Id(El::shade), 8});
  const auto av = a.modifiers.ToVector(), bv = b.modifiers.ToVector();
  ASSERT_EQ(av.size(), 4u);
  ASSERT_EQ(bv.size(), 4u);
  // ToVector gives the entries in the order they were appended, so the third one holds the 2 from
  // the loop.
  EXPECT_EQ(av[2].value, 2);
  EXPECT_EQ(av[3].element, Id(El::shade));
  EXPECT_EQ(bv[3].element, Id(El::tint));
  // Replaying the list gives what applying it did.
  DrawingColor replay;
  replay.SetRgb(0x0000FF);
  DrawingColor applied = replay;
  const DrawingColorModifierList list = [] {
    DrawingColorModifierList l;
    l.Append({Id(El::lumMod), 50000});
    l.Append({Id(El::alpha), 30000});
    return l;
  }();
  // The whole list is applied at once to one colour and entry by entry to the other. Both start
  // from the same red, so any difference comes from the way the list is walked.
  replay.ApplyModifiers(list);
  for (const auto& m : list.ToVector()) applied.ApplyModifier(m);
  EXPECT_EQ(replay.Packed(), applied.Packed());
  EXPECT_EQ(replay.alpha, 30000u);
}

// A million modifiers on one colour, copied a thousand times with one more each: linear
// work, and the long list is released without recursing down it.
TEST(DrawingColour, MillionModifiersAreCheapToCopyAndToRelease) {
  const auto start = std::chrono::steady_clock::now();
  {
    DrawingColor base;
    base.SetRgb(0x808080);
    for (int i = 0; i < 1'000'000; ++i) {
      const DrawingColorModifier m{Id(El::lumMod), 99999};
      // Applying a modifier changes the colour and appending it records it. These are separate
      // steps, and a colour that is to carry its history needs both.
      base.ApplyModifier(m);
      base.modifiers.Append(m);
    }
    std::vector<DrawingColor> copies;
    for (int i = 0; i < 1000; ++i) {
      // If each copy duplicated the list, this loop would write a thousand million entries. With
      // shared entries a copy costs the same however long the list is.
      copies.push_back(base);
      copies.back().modifiers.Append({Id(El::alpha), i});
    }
    EXPECT_EQ(copies.back().modifiers.size(), 1'000'001u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The table is searched by the short spelling of names, such as dkSeaGreen, and gives colours
// already packed with red in the lowest byte.
TEST(PresetColours, AreSortedAndComplete) {
  EXPECT_EQ(kPresetColours.size(), 140u);
  uint32_t c = 0;
  EXPECT_TRUE(FindPresetColour(u"dkSeaGreen", c));
  EXPECT_EQ(c, 0x8BBC8Fu);
  EXPECT_TRUE(FindPresetColour(u"yellowGreen", c));
  EXPECT_EQ(c, 0x32CD9Au);
  EXPECT_FALSE(FindPresetColour(u"darkBlue", c)) << "a later edition's name";
}

}  // namespace
}  // namespace kw
