// DrawingML fills and lines as the readers put them into the model: every fill element
// with its attributes and children, and a:ln with its fill, dash, join and ends.
#include <gtest/gtest.h>

#include "drawing/dml/dml_names.h"
#include "drawing/dml/dml_reader.h"

namespace kw {
namespace {

using namespace dmltest;
using namespace ooxml;

TEST(FillReaders, EachFillElementSetsItsKindAndRecord) {
  struct Case {
    std::string xml;
    El kind;  // El::xfrm: not a fill
  } cases[] = {
      {Element("noFill", "", ""), El::noFill},
      {Element("grpFill", "", ""), El::grpFill},
      {Element("solidFill", "", R"(<a:srgbClr val="FF0000"/>)"), El::solidFill},
      {Element("gradFill", "", ""), El::gradFill},
      {Element("blipFill", "", ""), El::blipFill},
      {Element("pattFill", "", ""), El::pattFill},
      {Element("effectLst", "", ""), El::xfrm},
      {R"(<x:solidFill xmlns:x="urn:other"/>)", El::xfrm},  // same name, other namespace
      {Element("solidFill", "", R"(<a:srgbClr val="00FF00"/>)", kStrictDrawingNs), El::solidFill},
  };
  DmlReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    // Fill() writes this flag only inside its parse callback, and sets it only when the reader
    // both returns true and leaves the fill mark. The initial false is what remains if the handler
    // never runs.
    bool wasFill = false;
    const EG_FillProperties fill = reader.Fill(c.xml, &wasFill);
    // The marker cases must leave the loop body here: the checks below expect the mark and
    // Id(c.kind), while an element that is no fill leaves the kind at -1.
    if (c.kind == El::xfrm) {
      EXPECT_FALSE(wasFill);
      EXPECT_EQ(fill.kind, -1);
      continue;
    }
    EXPECT_TRUE(wasFill) << "the fill mark tells the caller";
    EXPECT_EQ(fill.kind, Id(c.kind));
    // Each comparison works both ways, so a record of the wrong kind fails as surely as a missing
    // one. For noFill and grpFill all four pointers must be null.
    EXPECT_EQ(fill.solidFill != nullptr, c.kind == El::solidFill);
    EXPECT_EQ(fill.gradFill != nullptr, c.kind == El::gradFill);
    EXPECT_EQ(fill.blipFill != nullptr, c.kind == El::blipFill);
    EXPECT_EQ(fill.pattFill != nullptr, c.kind == El::pattFill);
  }
  // Packed() holds red in the low byte, so FF0000 in the XML reads back as 0x0000FF. The indices 2
  // and 8 name the two solidFill cases by position and must move with them when a case is inserted
  // earlier.
  EXPECT_EQ(reader.Fill(cases[2].xml).solidFill->color.Packed(), 0x0000FFu);
  EXPECT_EQ(reader.Fill(cases[8].xml).solidFill->color.Packed(), 0x00FF00u);
}

TEST(FillReaders, Gradient) {
  DmlReader reader;
  const EG_FillProperties fill = reader.Fill(Element(
      "gradFill", R"(flip="xy" rotWithShape="1")",
      R"(<a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100001"><a:srgbClr val="0000FF"/></a:gs>)"
      R"(<a:gs pos="45%"><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:gs><a:x/></a:gsLst>)"
      R"(<a:lin ang="5400000" scaled="0"/><a:tileRect l="-5000" r="50%"/>)"));
  ASSERT_EQ(fill.kind, Id(El::gradFill));
  const CT_GradientFillProperties& g = *fill.gradFill;
  // The flip codes are x 1, xy 2 and y 3, so they are not bits that could be combined.
  EXPECT_EQ(g.flip, 2);
  EXPECT_EQ(g.rotWithShape, 1);
  ASSERT_TRUE(g.gsLst);
  // The unknown a:x child adds no stop, while the stop with the refused position still counts.
  ASSERT_EQ(g.gsLst->gs.size(), 3u);
  // Stops stay in document order here (0, unset, 45000). Sorting is the separate job of
  // NormalizeGradientStops, which would put the unset one last.
  EXPECT_EQ(g.gsLst->gs[0]->pos, 0u);
  EXPECT_EQ(g.gsLst->gs[0]->color.Packed(), 0x0000FFu);
  EXPECT_EQ(g.gsLst->gs[1]->pos, kUnsetPosition) << "a position above 100000 is refused";
  // A percentage is stored in thousandths of a percent: 45% becomes 45 * 1000 = 45000.
  EXPECT_EQ(g.gsLst->gs[2]->pos, 45000u);
  EXPECT_TRUE(IsPlaceholderColor(g.gsLst->gs[2]->color));
  EXPECT_EQ(g.gsLst->gs[2]->color.modifiers.size(), 1u) << "kept to be applied again by a style reference";
  ASSERT_TRUE(g.shade);
  EXPECT_EQ(g.shade->kind, Id(El::lin));
  EXPECT_EQ(g.shade->lin.ang, 5400000);
  EXPECT_EQ(g.shade->lin.scaled, 0);
  // A relative rectangle starts from 0 on all four sides.
  EXPECT_EQ(g.tileRect.l, -5000);
  // The zeros for t and b matter to MergeFill, which takes the parent's tile rectangle only when
  // all four sides of the child's are unset.
  EXPECT_EQ(g.tileRect.t, 0);
  EXPECT_EQ(g.tileRect.r, 50000);
  EXPECT_EQ(g.tileRect.b, 0);

  // This gradient has no flip, stop list or tile rectangle, so it also shows the unset states: -1,
  // a null pointer and kUnset32.
  const EG_FillProperties path = reader.Fill(Element(
      "gradFill", R"(rotWithShape="maybe")", R"(<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)"));
  EXPECT_EQ(path.gradFill->rotWithShape, 1) << "a boolean attribute that is there but unreadable counts as true";
  EXPECT_EQ(path.gradFill->flip, -1);
  EXPECT_FALSE(path.gradFill->gsLst);
  ASSERT_TRUE(path.gradFill->shade);
  EXPECT_EQ(path.gradFill->shade->kind, Id(El::path));
  // Code 0 stands for circle here, so a zero must not be taken for a missing path type.
  EXPECT_EQ(path.gradFill->shade->path.path, 0);
  EXPECT_EQ(path.gradFill->shade->path.fillToRect.b, 50000);
  EXPECT_EQ(path.gradFill->tileRect.l, kUnset32);
}

TEST(FillReaders, PictureAndPattern) {
  DmlReader reader;
  const EG_FillProperties blip = reader.Fill(Element(
      "blipFill", R"(dpi="96" rotWithShape="true")",
      R"(<a:blip r:embed="rId5" r:link="rId6" embed="no"><a:alphaModFix amt="50000"/></a:blip>)"
      R"(<a:srcRect l="10000"/><a:stretch><a:fillRect/></a:stretch>)"
      R"(<a:tile tx="12700" ty="-1in" sx="50%" sy="x" flip="y" algn="tl"/>)"));
  ASSERT_TRUE(blip.blipFill);
  const CT_BlipFillProperties& b = *blip.blipFill;
  ASSERT_TRUE(b.blip);
  // The unprefixed embed="no" comes after r:embed in the element; matching by local name alone
  // would let it overwrite rId5.
  EXPECT_EQ(b.blip->embed, u"rId5");
  EXPECT_EQ(b.blip->link, u"rId6");
  EXPECT_EQ(b.dpi, 96);
  EXPECT_EQ(b.rotWithShape, 1);
  EXPECT_EQ(b.srcRect.l, 10000);
  EXPECT_EQ(b.srcRect.r, 0);
  // An empty fillRect gives zeros, not unset sides. The stretch data also survives the a:tile that
  // follows, which changes the mode.
  EXPECT_EQ(b.stretch.fillRect.l, 0);
  EXPECT_EQ(b.mode, Id(El::tile)) << "the later mode element wins";
  EXPECT_EQ(b.tile.tx, 12700);
  // Lengths with a unit are converted to EMU, 914400 to the inch, and the sign is kept.
  EXPECT_EQ(b.tile.ty, -914400);
  EXPECT_EQ(b.tile.sx, 50000);
  // An unreadable scale leaves only its own field unset; the attributes around it are still read.
  EXPECT_EQ(b.tile.sy, kUnset32);
  EXPECT_EQ(b.tile.flip, 3);
  EXPECT_EQ(b.tile.algn, 7);

  const EG_FillProperties pattern = reader.Fill(Element(
      "pattFill", R"(prst="zigZag")", R"(<a:fgClr><a:prstClr val="red"/></a:fgClr><a:bgClr><a:srgbClr val="000000"/></a:bgClr>)"));
  ASSERT_TRUE(pattern.pattFill);
  EXPECT_EQ(pattern.pattFill->prst, 53);
  EXPECT_EQ(pattern.pattFill->fgClr.Packed(), 0x0000FFu);
  EXPECT_TRUE(pattern.pattFill->bgClr.Defined()) << "black is a colour";
  EXPECT_EQ(pattern.pattFill->bgClr.Packed(), 0u);
  // Preset names are matched by exact case. An unknown name gives -1, but the record is still
  // created, which the dereference here relies on.
  EXPECT_EQ(reader.Fill(Element("pattFill", R"(prst="Cross")", "")).pattFill->prst, -1);
  EXPECT_EQ(reader.Fill(Element("pattFill", R"(prst="pct5")", "")).pattFill->prst, 32);
}

// A later fill element sets the kind; the record of the earlier kind stays.
TEST(FillReaders, LaterFillReplacesTheKindOnly) {
  DmlReader reader;
  // Fill() starts a new record for each parse, so two fills can meet in one record only as
  // children of a parent such as spPr.
  const ShapeProperties spPr = reader.ShapeProperties(
      Element("spPr", "", R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:gradFill/>)"));
  EXPECT_EQ(spPr.fill.kind, Id(El::gradFill));
  // A non-null record therefore does not prove the fill's kind; code has to look at kind first.
  // DeepCopy drops such a leftover.
  ASSERT_TRUE(spPr.fill.solidFill);
  EXPECT_EQ(spPr.fill.solidFill->color.Packed(), 0x0000FFu);
  EXPECT_TRUE(spPr.fill.gradFill);
}

TEST(FillReaders, LineAttributesAndChildren) {
  DmlReader reader;
  const CT_LineProperties line = reader.Line(Element(
      "ln", R"(w="12700" cap="rnd" cmpd="thickThin" algn="in" x:w="1")",
      R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:prstDash val="sysDot"/><a:miter lim="800000"/>)"
      R"(<a:headEnd type="triangle" w="lg" len="sm"/><a:tailEnd type="arrow" w="huge"/><a:extLst/>)"));
  // The x:w attribute belongs to another namespace and must not replace the width with 1.
  EXPECT_EQ(line.w, 12700);
  EXPECT_EQ(line.cap, 1);
  EXPECT_EQ(line.cmpd, 2);
  EXPECT_EQ(line.algn, 1);
  EXPECT_EQ(line.fill.kind, Id(El::solidFill));
  EXPECT_EQ(line.fill.solidFill->color.Packed(), 0x00FF00u);
  EXPECT_EQ(line.dash.kind, Id(El::prstDash));
  EXPECT_EQ(line.dash.prstDash, 10);
  EXPECT_EQ(line.join.kind, Id(El::miter));
  EXPECT_EQ(line.join.lim, 800000);
  EXPECT_EQ(line.headEnd.type, 5);
  // Size code 0 is lg, a real value; a missing or unknown size is -1, as the tail's "huge" shows
  // below.
  EXPECT_EQ(line.headEnd.w, 0);
  EXPECT_EQ(line.headEnd.len, 2);
  EXPECT_EQ(line.tailEnd.type, 0);
  EXPECT_EQ(line.tailEnd.w, -1);

  struct Case {
    std::string attributes, children;
    std::function<void(const CT_LineProperties&)> check;
  } cases[] = {
      {R"(w="1pt")", "", [](const CT_LineProperties& l) { EXPECT_EQ(l.w, 12700); }},
      // A width below 0 is no width.
      {R"(w="-635")", "", [](const CT_LineProperties& l) { EXPECT_EQ(l.w, kUnset32); }},
      {"", "<a:noFill/>", [](const CT_LineProperties& l) { EXPECT_EQ(l.fill.kind, Id(El::noFill)); }},
      {"", R"(<a:gradFill><a:gsLst><a:gs pos="0"/></a:gsLst></a:gradFill>)",
       [](const CT_LineProperties& l) {
         // A failed ASSERT returns from this lambda only, so the remaining cases still run.
         ASSERT_TRUE(l.fill.gradFill && l.fill.gradFill->gsLst);
         EXPECT_EQ(l.fill.gradFill->gsLst->gs.size(), 1u);
       }},
      {"", R"(<a:pattFill prst="dkHorz"><a:bgClr><a:srgbClr val="0000FF"/></a:bgClr></a:pattFill>)",
       [](const CT_LineProperties& l) {
         ASSERT_TRUE(l.fill.pattFill);
         EXPECT_EQ(l.fill.pattFill->prst, 9);
         EXPECT_EQ(l.fill.pattFill->bgClr.Packed(), 0xFF0000u);
       }},
      {"", "<a:blipFill/>", [](const CT_LineProperties& l) { EXPECT_EQ(l.fill.kind, -1) << "a line has no picture fill"; }},
      {"", R"(<a:custDash><a:ds d="400000" sp="300000"/><a:ds d="-1"/><a:x d="1"/></a:custDash>)",
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.dash.kind, Id(El::custDash));
         ASSERT_TRUE(l.dash.custDash);
         // The a:ds with the negative length keeps its place in the list, and only the unknown a:x
         // is skipped.
         ASSERT_EQ(l.dash.custDash->ds.size(), 2u);
         EXPECT_EQ(l.dash.custDash->ds[0].d, 400000);
         EXPECT_EQ(l.dash.custDash->ds[0].sp, 300000);
         EXPECT_EQ(l.dash.custDash->ds[1].d, 0) << "missing or invalid values are 0";
         EXPECT_EQ(l.dash.custDash->ds[1].sp, 0);
       }},
      {"", R"(<a:prstDash val="Dash"/>)",
       [](const CT_LineProperties& l) {
         // The kind is set even though the name is unknown. With the preset left at -1, MergeLine
         // can still take the parent's dash.
         EXPECT_EQ(l.dash.kind, Id(El::prstDash));
         EXPECT_EQ(l.dash.prstDash, -1);
       }},
      {"", "<a:round/><a:bevel/>", [](const CT_LineProperties& l) { EXPECT_EQ(l.join.kind, Id(El::bevel)); }},
      {"", R"(<a:miter/>)", [](const CT_LineProperties& l) { EXPECT_EQ(l.join.lim, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes + c.children);
    // Line() fills a new record on each call, so values from an earlier case cannot hide a field
    // that should be unset.
    c.check(reader.Line(Element("ln", c.attributes, c.children)));
  }
}

}  // namespace
}  // namespace kw
