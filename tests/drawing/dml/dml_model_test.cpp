// The DrawingML model's helpers: deep copies that share nothing, merges that fill in only
// what the child left unset, the order of gradient stops, and fillRef / lnRef resolved
// against the theme's style lists.
#include <gtest/gtest.h>

#include <random>

#include "drawing/dml/dml_names.h"
#include "drawing/dml/dml_reader.h"
#include "parts/theme_colors.h"

namespace kw {
namespace {

using namespace dmltest;
using namespace ooxml;

std::shared_ptr<CT_GradientStop> MakeStop(uint32_t pos, uint32_t rgb) {
  auto stop = std::make_shared<CT_GradientStop>();
  stop->pos = pos;
  stop->color.SetRgb(rgb);
  return stop;
}

TEST(DmlModel, DeepCopiesShareNothing) {
  DmlReader reader;
  EG_FillProperties source = reader.Fill(Element(
      "gradFill", R"(flip="x")",
      R"(<a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"><a:lumMod val="50000"/></a:srgbClr></a:gs></a:gsLst>)"
      R"(<a:path path="rect"><a:fillToRect l="1"/></a:path><a:tileRect b="7"/>)"));
  source.solidFill = std::make_shared<CT_SolidColorFillProperties>();  // a record of another kind

  EG_FillProperties copy;
  copy.blipFill = std::make_shared<CT_BlipFillProperties>();
  DeepCopy(copy, source);
  EXPECT_EQ(copy.kind, Id(El::gradFill));
  EXPECT_FALSE(copy.solidFill) << "only the record of the fill's kind is copied";
  EXPECT_FALSE(copy.blipFill) << "the target's old records are released";
  ASSERT_TRUE(copy.gradFill && copy.gradFill->gsLst && copy.gradFill->shade);
  EXPECT_NE(copy.gradFill, source.gradFill);
  EXPECT_NE(copy.gradFill->gsLst, source.gradFill->gsLst);
  EXPECT_NE(copy.gradFill->gsLst->gs[0], source.gradFill->gsLst->gs[0]);
  EXPECT_NE(copy.gradFill->shade, source.gradFill->shade);
  EXPECT_EQ(copy.gradFill->flip, 1);
  EXPECT_EQ(copy.gradFill->tileRect.b, 7);
  EXPECT_EQ(copy.gradFill->shade->path.fillToRect.l, 1);
  const DrawingColor& colour = copy.gradFill->gsLst->gs[0]->color;
  EXPECT_EQ(colour.Packed(), source.gradFill->gsLst->gs[0]->color.Packed());
  EXPECT_EQ(colour.modifiers.size(), 1u);
  // Changing the source leaves the copy alone.
  source.gradFill->gsLst->gs[0]->color.SetRgb(0x00FF00);
  source.gradFill->gsLst->gs.clear();
  EXPECT_EQ(copy.gradFill->gsLst->gs.size(), 1u);

  DeepCopy(copy, copy);  // onto itself: nothing happens
  EXPECT_TRUE(copy.gradFill && copy.gradFill->gsLst);

  // A fill whose kind has no record, and a kind whose record is missing.
  EG_FillProperties noRecord;
  noRecord.kind = Id(El::pattFill);
  DeepCopy(copy, noRecord);
  EXPECT_EQ(copy.kind, Id(El::pattFill));
  EXPECT_FALSE(copy.pattFill || copy.gradFill);

  CT_BlipFillProperties blip;
  blip.blip = std::make_shared<CT_Blip>(CT_Blip{u"rId1", u"rId2"});
  blip.tile.sx = 5;
  blip.dpi = 300;
  CT_BlipFillProperties blipCopy;
  blipCopy.srcRect.l = 9;
  DeepCopy(blipCopy, blip);
  ASSERT_TRUE(blipCopy.blip);
  EXPECT_NE(blipCopy.blip, blip.blip);
  EXPECT_EQ(blipCopy.blip->link, u"rId2");
  EXPECT_EQ(blipCopy.tile.sx, 5);
  EXPECT_EQ(blipCopy.dpi, 300);
  EXPECT_EQ(blipCopy.srcRect.l, kUnset32) << "the target is reset first";

  CT_LineProperties line = reader.Line(Element(
      "ln", R"(w="100" cap="sq")", R"(<a:solidFill><a:srgbClr val="0000FF"/></a:solidFill><a:custDash><a:ds d="5" sp="6"/></a:custDash>)"
      R"(<a:miter lim="5"/><a:tailEnd type="oval"/>)"));
  CT_LineProperties lineCopy;
  DeepCopy(lineCopy, line);
  EXPECT_EQ(lineCopy.w, 100);
  EXPECT_EQ(lineCopy.cap, 2);
  EXPECT_EQ(lineCopy.join.lim, 5);
  EXPECT_EQ(lineCopy.tailEnd.type, 3);
  ASSERT_TRUE(lineCopy.fill.solidFill && lineCopy.dash.custDash);
  EXPECT_NE(lineCopy.fill.solidFill, line.fill.solidFill);
  EXPECT_NE(lineCopy.dash.custDash, line.dash.custDash);
  EXPECT_EQ(lineCopy.dash.custDash->ds[0].sp, 6);
  EXPECT_EQ(lineCopy.fill.solidFill->color.Packed(), 0xFF0000u);
}

TEST(DmlModel, FillMergesTakeOnlyWhatTheChildLeftUnset) {
  DmlReader reader;
  const EG_FillProperties parentPattern = reader.Fill(Element(
      "pattFill", R"(prst="wave")",
      R"(<a:fgClr><a:srgbClr val="FF0000"><a:alpha val="40000"/></a:srgbClr></a:fgClr><a:bgClr><a:srgbClr val="00FF00"/></a:bgClr>)"));
  EG_FillProperties pattern = reader.Fill(Element("pattFill", "", R"(<a:fgClr><a:srgbClr val="0000FF"/></a:fgClr><a:bgClr/>)"));
  MergeFill(pattern, parentPattern);
  EXPECT_EQ(pattern.pattFill->fgClr.Packed(), 0xFF0000u) << "the child's own colour stays";
  EXPECT_EQ(pattern.pattFill->fgClr.alpha, 40000u) << "its unset alpha comes from the parent";
  EXPECT_EQ(pattern.pattFill->bgClr.Packed(), 0x00FF00u);
  EXPECT_EQ(pattern.pattFill->prst, 49);

  // A child of another kind stays as it is.
  const EG_FillProperties gradient = reader.Fill(Element("gradFill", "", "<a:gsLst/>"));
  EG_FillProperties solid = reader.Fill(Element("solidFill", "", ""));
  MergeFill(solid, gradient);
  EXPECT_EQ(solid.kind, Id(El::solidFill));
  EXPECT_FALSE(solid.gradFill);
  EXPECT_FALSE(solid.solidFill->color.Defined());

  // A child without fill takes the parent's whole fill, its records shared.
  EG_FillProperties unset;
  MergeFill(unset, gradient);
  EXPECT_EQ(unset.kind, Id(El::gradFill));
  EXPECT_EQ(unset.gradFill, gradient.gradFill);

  // Gradients: the stop list when the child has none, the shade's unset parts, the tile
  // rectangle when all of the child's four are unset, flip and rotWithShape.
  const EG_FillProperties parent = reader.Fill(Element(
      "gradFill", R"(flip="y" rotWithShape="1")",
      R"(<a:gsLst><a:gs pos="0"/></a:gsLst><a:lin ang="60000" scaled="1"/><a:tileRect l="1" t="2" r="3" b="4"/>)"));
  EG_FillProperties child = reader.Fill(Element("gradFill", "", R"(<a:lin scaled="0"/>)"));
  MergeFill(child, parent);
  EXPECT_EQ(child.gradFill->gsLst, parent.gradFill->gsLst);
  EXPECT_EQ(child.gradFill->shade->lin.ang, 60000);
  EXPECT_EQ(child.gradFill->shade->lin.scaled, 0);
  EXPECT_EQ(child.gradFill->tileRect.r, 3);
  EXPECT_EQ(child.gradFill->flip, 3);
  EXPECT_EQ(child.gradFill->rotWithShape, 1);
  EG_FillProperties ownTile = reader.Fill(Element("gradFill", "", R"(<a:tileRect/><a:path path="shape"/>)"));
  MergeFill(ownTile, parent);
  EXPECT_EQ(ownTile.gradFill->tileRect.r, 0) << "a rectangle the child gave stays";
  EXPECT_EQ(ownTile.gradFill->shade->kind, Id(El::path)) << "a shade of another kind stays";

  DrawingColor colour;
  SetDefaultColor(colour, 0x000000, 50000);
  EXPECT_TRUE(colour.Defined()) << "black is a colour";
  EXPECT_EQ(colour.alpha, 50000u);
  SetDefaultColor(colour, 0xFFFFFF, 10);
  EXPECT_EQ(colour.Packed(), 0u);
  EXPECT_EQ(colour.alpha, 50000u);
}

TEST(DmlModel, LineMerges) {
  DmlReader reader;
  const CT_LineProperties parent = reader.Line(Element(
      "ln", R"(w="9525" cap="rnd" cmpd="dbl" algn="in")",
      R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:prstDash val="dash"/><a:miter lim="900000"/>)"
      R"(<a:headEnd type="arrow" w="sm" len="lg"/><a:tailEnd type="oval" w="sm"/>)"));
  struct Case {
    std::string attributes, children;
    std::function<void(const CT_LineProperties&)> check;
  } cases[] = {
      {"", "",
       [&](const CT_LineProperties& l) {
         EXPECT_EQ(l.w, 9525);
         EXPECT_EQ(l.cap, 1);
         EXPECT_EQ(l.cmpd, 0);
         EXPECT_EQ(l.algn, 1);
         EXPECT_EQ(l.fill.solidFill, parent.fill.solidFill);
         EXPECT_EQ(l.dash.prstDash, 0);
         EXPECT_EQ(l.join.lim, 900000);
         EXPECT_EQ(l.headEnd.len, 0);
       }},
      {R"(w="1" cap="flat")", R"(<a:solidFill/><a:prstDash/><a:miter/><a:headEnd type="arrow" w="lg"/><a:tailEnd type="diamond"/>)",
       [&](const CT_LineProperties& l) {
         EXPECT_EQ(l.w, 1);
         EXPECT_EQ(l.cap, 0);
         EXPECT_EQ(l.fill.solidFill->color.Packed(), 0x0000FFu) << "an empty solid fill takes the colour";
         EXPECT_EQ(l.dash.prstDash, 0);
         EXPECT_EQ(l.join.lim, 900000);
         EXPECT_EQ(l.headEnd.w, 0) << "the same end keeps its own width";
         EXPECT_EQ(l.headEnd.len, 0);
         EXPECT_EQ(l.tailEnd.type, 1) << "another end type keeps all its fields";
         EXPECT_EQ(l.tailEnd.w, -1);
       }},
      {"", R"(<a:custDash/><a:round/>)",
       [&](const CT_LineProperties& l) {
         EXPECT_EQ(l.dash.kind, Id(El::custDash));
         EXPECT_EQ(l.dash.prstDash, -1);
         EXPECT_EQ(l.join.kind, Id(El::round));
         EXPECT_EQ(l.join.lim, -1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes + c.children);
    CT_LineProperties child = reader.Line(Element("ln", c.attributes, c.children));
    MergeLine(child, parent);
    c.check(child);
  }
}

// The stop order as a walk over adjacent pairs would make it: move on while ascending,
// drop the next of two equal ones, move a smaller one in front and start again.
std::vector<uint32_t> WalkedOrder(std::vector<uint32_t> v) {
  size_t i = 0;
  while (i + 1 < v.size()) {
    if (v[i] < v[i + 1]) {
      ++i;
    } else if (v[i] == v[i + 1]) {
      v.erase(v.begin() + static_cast<ptrdiff_t>(i) + 1);
    } else {
      const uint32_t next = v[i + 1];
      v.erase(v.begin() + static_cast<ptrdiff_t>(i) + 1);
      v.insert(v.begin() + static_cast<ptrdiff_t>(i), next);
      i = 0;
    }
  }
  return v;
}

TEST(DmlModel, GradientStopsAreSortedWithoutEqualPositions) {
  CT_GradientStopList list;
  for (uint32_t pos : {50000u, 0u, 50000u, kUnsetPosition, 100000u}) list.gs.push_back(MakeStop(pos, pos & 0xFFFFFF));
  list.gs[2]->color.SetRgb(0x123456);
  NormalizeGradientStops(list);
  ASSERT_EQ(list.gs.size(), 4u);
  EXPECT_EQ(list.gs[0]->pos, 0u);
  EXPECT_EQ(list.gs[1]->pos, 50000u);
  EXPECT_EQ(list.gs[1]->color.Packed(), 50000u & 0xFFFFFF) << "the first of equal positions stays";
  EXPECT_EQ(list.gs[2]->pos, 100000u);
  EXPECT_EQ(list.gs[3]->pos, kUnsetPosition) << "a stop without position goes last";

  // The same stops, in the same order, as the pairwise walk gives; the identity of each
  // stop is its colour (the position in the input).
  std::mt19937 random(7);
  const uint32_t positions[] = {0, 10000, 50000, 100000, kUnsetPosition};
  for (int round = 0; round < 2000; ++round) {
    const size_t n = random() % 9;
    std::vector<uint32_t> input;
    CT_GradientStopList stops;
    for (size_t i = 0; i < n; ++i) {
      input.push_back(positions[random() % 5]);
      stops.gs.push_back(MakeStop(input.back(), static_cast<uint32_t>(i)));
    }
    NormalizeGradientStops(stops);
    const std::vector<uint32_t> walked = WalkedOrder(input);
    ASSERT_EQ(stops.gs.size(), walked.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      EXPECT_EQ(stops.gs[i]->pos, walked[i]);
      // The stop kept for a position is its first in the input.
      const auto first = std::find(input.begin(), input.end(), walked[i]) - input.begin();
      EXPECT_EQ(stops.gs[i]->color.Packed(), static_cast<uint32_t>(first));
    }
  }
  // Long lists take n log n, not a walk that restarts for every stop.
  CT_GradientStopList many;
  for (uint32_t i = 0; i < 200000; ++i) many.gs.push_back(MakeStop(200000 - i, 0));
  NormalizeGradientStops(many);
  EXPECT_EQ(many.gs.size(), 200000u);
  EXPECT_EQ(many.gs.front()->pos, 1u);
}

// The fill, line and background styles of Word's 2007 theme, with its colours.
const std::string kOfficeTheme =
    R"(<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>)"
    R"(<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
    R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2></a:clrScheme>)"
    R"(<a:fmtScheme name="Office"><a:fillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="35000"><a:schemeClr val="phClr"><a:tint val="37000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="accent2"><a:tint val="15000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill>)"
    R"(<a:pattFill prst="cross"><a:fgClr><a:schemeClr val="phClr"/></a:fgClr></a:pattFill>)"
    R"(</a:fillStyleLst><a:lnStyleLst>)"
    R"(<a:ln w="9525" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"><a:shade val="95000"/><a:satMod val="105000"/></a:schemeClr></a:solidFill><a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>)"
    R"(</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>)"
    R"(<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:shade val="50000"/></a:schemeClr></a:gs></a:gsLst></a:gradFill>)"
    R"(</a:bgFillStyleLst></a:fmtScheme>)";

// A colour as the theme's modifiers make it when the reference colour is written in its place.
DrawingColor Expected(DmlReader& reader, const std::string& colour) {
  return reader.Colour(Element("solidFill", "", colour));
}

TEST(DmlModel, FillReferencesResolveAgainstTheThemeStyles) {
  DmlReader reader;
  reader.ReadTheme(kOfficeTheme);
  const ThemeData& theme = reader.Theme();
  ASSERT_EQ(theme.fillStyles.size(), 3u);
  ASSERT_EQ(theme.backgroundFillStyles.size(), 3u);

  CT_ShapeStyle style;
  style.fillRef.idx = 2;
  style.fillRef.color = Expected(reader, R"(<a:schemeClr val="accent1"/>)");
  ASSERT_TRUE(ResolveFillReference(style, theme));
  ASSERT_EQ(style.fill.kind, Id(El::gradFill));
  const auto& stops = style.fill.gradFill->gsLst->gs;
  ASSERT_EQ(stops.size(), 3u);
  // The placeholder becomes the reference colour with the theme stop's modifiers applied.
  const DrawingColor first = Expected(reader, R"(<a:srgbClr val="4F81BD"><a:tint val="50000"/><a:satMod val="300000"/></a:srgbClr>)");
  EXPECT_EQ(stops[0]->color.Packed(), first.Packed());
  EXPECT_EQ(stops[1]->color.Packed(),
            Expected(reader, R"(<a:srgbClr val="4F81BD"><a:tint val="37000"/><a:satMod val="300000"/></a:srgbClr>)").Packed());
  // A stop that names its own colour keeps it.
  EXPECT_EQ(stops[2]->color.Packed(), Expected(reader, R"(<a:srgbClr val="C0504D"><a:tint val="15000"/></a:srgbClr>)").Packed());
  for (const auto& s : stops) EXPECT_TRUE(s->color.modifiers.empty()) << "the colours are final";
  EXPECT_EQ(style.fill.gradFill->shade->lin.ang, 16200000);
  // The theme's entry is left as it was.
  EXPECT_TRUE(IsPlaceholderColor(theme.fillStyles[1]->gradFill->gsLst->gs[0]->color));
  EXPECT_EQ(theme.fillStyles[1]->gradFill->gsLst->gs[0]->color.modifiers.size(), 2u);

  struct Case {
    int32_t idx;
    bool resolved;
    int32_t kind;
    uint32_t packed;
  } cases[] = {
      {1, true, Id(El::solidFill), Rgb(0x4F81BD)},
      {3, true, Id(El::pattFill), kNoDrawingColour},  // pattern colours are not replaced
      {1001, true, Id(El::solidFill), Rgb(0x4F81BD)},
      {1002, true, Id(El::solidFill), Rgb(0x00FF00)},
      {1003, true, Id(El::gradFill), kNoDrawingColour},
      {0, false, -1, 0}, {1000, false, -1, 0}, {4, false, -1, 0}, {1004, false, -1, 0}, {-1, false, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idx);
    CT_ShapeStyle s;
    s.fillRef.idx = c.idx;
    s.fillRef.color = style.fillRef.color;
    EXPECT_EQ(ResolveFillReference(s, theme), c.resolved);
    EXPECT_EQ(s.fill.kind, c.kind);
    if (c.kind == Id(El::solidFill)) {
      EXPECT_EQ(s.fill.solidFill->color.Packed(), c.packed);
    }
    if (c.kind == Id(El::pattFill)) {
      EXPECT_TRUE(IsPlaceholderColor(s.fill.pattFill->fgClr));
    }
    if (c.idx == 1003) {
      EXPECT_EQ(s.fill.gradFill->gsLst->gs[0]->color.Packed(),
                Expected(reader, R"(<a:srgbClr val="4F81BD"><a:shade val="50000"/></a:srgbClr>)").Packed());
    }
  }

  // Without a colour on the reference the placeholder stays, modifiers and all.
  CT_ShapeStyle plain;
  plain.fillRef.idx = 2;
  ASSERT_TRUE(ResolveFillReference(plain, theme));
  EXPECT_TRUE(IsPlaceholderColor(plain.fill.gradFill->gsLst->gs[0]->color));
  EXPECT_EQ(plain.fill.gradFill->gsLst->gs[0]->color.modifiers.size(), 2u);

  // The shape's own fill, merged with the resolved one: an unset fill takes it whole, an
  // empty solid fill of the same kind takes its colour.
  CT_ShapeStyle solid;
  solid.fillRef.idx = 1;
  solid.fillRef.color = Expected(reader, R"(<a:srgbClr val="FF0000"/>)");
  ASSERT_TRUE(ResolveFillReference(solid, theme));
  EG_FillProperties own = reader.Fill(Element("solidFill", "", ""));
  MergeFill(own, solid.fill);
  EXPECT_EQ(own.solidFill->color.Packed(), 0x0000FFu);
}

TEST(DmlModel, LineReferencesResolveAgainstTheThemeStyles) {
  DmlReader reader;
  reader.ReadTheme(kOfficeTheme);
  const ThemeData& theme = reader.Theme();
  ASSERT_EQ(theme.lineStyles.size(), 2u);
  CT_ShapeStyle style;
  style.lnRef.idx = 1;
  style.lnRef.color = Expected(reader, R"(<a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr>)");
  ASSERT_TRUE(ResolveLineReference(style, theme));
  EXPECT_EQ(style.ln.w, 9525);
  EXPECT_EQ(style.ln.cmpd, names::kCompoundSingle);
  EXPECT_EQ(style.ln.dash.prstDash, names::kDashSolid);
  ASSERT_EQ(style.ln.fill.kind, Id(El::solidFill));
  EXPECT_EQ(style.ln.fill.solidFill->color.Packed(),
            Expected(reader, R"(<a:srgbClr val="4F81BD"><a:shade val="50000"/><a:shade val="95000"/><a:satMod val="105000"/></a:srgbClr>)")
                .Packed());
  EXPECT_TRUE(style.ln.fill.solidFill->color.modifiers.empty());

  for (int32_t idx : {0, 3, -1}) {
    CT_ShapeStyle s;
    s.lnRef.idx = idx;
    EXPECT_FALSE(ResolveLineReference(s, theme)) << idx;
    EXPECT_EQ(s.ln.w, kUnset32);
  }

  // The resolved line under a shape's own: the shape's values stay, the rest come from it.
  CT_LineProperties own = reader.Line(Element("ln", R"(w="38100")", ""));
  MergeLine(own, style.ln);
  EXPECT_EQ(own.w, 38100);
  EXPECT_EQ(own.cap, names::kCapFlat);
  EXPECT_EQ(own.fill.kind, Id(El::solidFill));
}

// A style list entry is copied for every reference to it: what references may copy in one
// import is bounded, so that a huge entry named by many shapes cannot cost their product.
TEST(DmlModel, StyleResolutionIsBounded) {
  DmlReader reader;
  std::string stops;
  for (int i = 0; i < 10; ++i) stops += R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="1"/><a:shade val="2"/></a:schemeClr></a:gs>)";
  reader.ReadTheme("<a:fmtScheme><a:fillStyleLst><a:gradFill><a:gsLst>" + stops +
                   R"(</a:gsLst></a:gradFill><a:noFill/></a:fillStyleLst><a:lnStyleLst><a:ln><a:custDash><a:ds/><a:ds/></a:custDash></a:ln></a:lnStyleLst></a:fmtScheme>)");
  const ThemeData& theme = reader.Theme();
  EXPECT_EQ(theme.styleResolutionBudget, ThemeData::kStyleResolutionBudget);
  CT_ShapeStyle style;
  style.fillRef.idx = 1;
  ASSERT_TRUE(ResolveFillReference(style, theme));
  // One for the entry, one per stop, two modifiers per placeholder stop.
  EXPECT_EQ(theme.styleResolutionBudget, ThemeData::kStyleResolutionBudget - 31);
  style.lnRef.idx = 1;
  ASSERT_TRUE(ResolveLineReference(style, theme));
  EXPECT_EQ(theme.styleResolutionBudget, ThemeData::kStyleResolutionBudget - 34);

  theme.styleResolutionBudget = 70;
  EXPECT_TRUE(ResolveFillReference(style, theme));
  EXPECT_TRUE(ResolveFillReference(style, theme));
  EXPECT_FALSE(ResolveFillReference(style, theme)) << "31 more than the 8 left";
  style.fillRef.idx = 2;
  EXPECT_FALSE(ResolveFillReference(style, theme)) << "once spent, nothing more resolves";
  EXPECT_FALSE(ResolveLineReference(style, theme));

  // A 100,000-stop style named 100,000 times costs what the budget allows (a smaller one
  // here, for the test's time), not their product.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += R"(<a:gs pos="5"><a:schemeClr val="phClr"><a:tint val="1"/></a:schemeClr></a:gs>)";
  DmlReader big;
  big.ReadTheme("<a:fmtScheme><a:fillStyleLst><a:gradFill><a:gsLst>" + many + "</a:gsLst></a:gradFill></a:fillStyleLst></a:fmtScheme>");
  big.Theme().styleResolutionBudget = uint64_t{1} << 20;
  size_t resolved = 0;
  for (int i = 0; i < 100000; ++i) {
    CT_ShapeStyle s;
    s.fillRef.idx = 1;
    s.fillRef.color.SetRgb(0x0000FF);
    s.fillRef.color.kind = Id(El::srgbClr);
    resolved += ResolveFillReference(s, big.Theme());
  }
  EXPECT_EQ(resolved, 5u);  // 2^20 / 200,001
}

}  // namespace
}  // namespace kw
