// Shape and group properties as the readers put them into the model: transforms, preset
// geometry (an unknown preset is a rectangle), custom geometry with guides, handles,
// connection sites and paths, and the hand-over of fills and lines.
#include <gtest/gtest.h>

#include "drawing/dml/dml_names.h"
#include "drawing/dml/dml_reader.h"

namespace kw {
namespace {

using namespace dmltest;
using namespace ooxml;

// Each call builds its own reader, so no state passes from one snippet to the next. The reader is
// gone once the call returns, so the tests look at a model that has to stand on its own. The
// attributes go on the spPr element itself, the children inside it.
ShapeProperties ReadSpPr(const std::string& children, const std::string& attributes = "") {
  DmlReader reader;
  return reader.ShapeProperties(Element("spPr", attributes, children));
}

// The cases mix good and refused values in one element, because a refused value must leave its
// neighbours as they are. In the fourth case both units come to one inch, 914400 EMU, the second
// with its sign kept.
TEST(GeometryReaders, Transform) {
  struct Case {
    std::string xfrm;
    // A rotation that is missing or does not parse stays kUnset32, which keeps it apart from an
    // explicit 0. The flips, offsets and sizes have no such mark: when refused they are plain 0.
    int32_t rot;
    uint8_t flipH, flipV;
    int64_t x, y, cx, cy;
  } cases[] = {
      {R"(<a:xfrm rot="5400000" flipH="1" flipV="true"><a:off x="914400" y="-457200"/><a:ext cx="100" cy="200"/></a:xfrm>)",
       5400000, 1, 1, 914400, -457200, 100, 200},
      // Flips are plain booleans: only a value that parses counts.
      {R"(<a:xfrm flipH="yes" flipV="0"/>)", kUnset32, 0, 0, 0, 0, 0, 0},
      // Both coordinates or neither.
      {R"(<a:xfrm><a:off x="5"/><a:ext cx="7" cy="x"/></a:xfrm>)", kUnset32, 0, 0, 0, 0, 0, 0},
      {R"(<a:xfrm rot="-1"><a:off x="1in" y="-2.54cm"/><a:ext cx="12700" cy="27273042316900"/></a:xfrm>)", -1, 0, 0, 914400,
       -914400, 12700, 27273042316900},
      // Sizes below 0 or beyond the coordinate range are refused.
      {R"(<a:xfrm rot="x"><a:off x="-27273042329601" y="0"/><a:ext cx="-1" cy="1"/></a:xfrm>)", kUnset32, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xfrm);
    const ShapeProperties spPr = ReadSpPr(c.xfrm);
    // The element alone creates the transform, even when every value in it is refused. The check
    // has to be an ASSERT, since the lines below dereference the pointer.
    ASSERT_TRUE(spPr.xfrm);
    EXPECT_EQ(spPr.xfrm->rot, c.rot);
    EXPECT_EQ(spPr.xfrm->flipH, c.flipH);
    EXPECT_EQ(spPr.xfrm->flipV, c.flipV);
    EXPECT_EQ(spPr.xfrm->off.x, c.x);
    EXPECT_EQ(spPr.xfrm->off.y, c.y);
    EXPECT_EQ(spPr.xfrm->ext.cx, c.cx);
    EXPECT_EQ(spPr.xfrm->ext.cy, c.cy);
  }
}

// The fill and the line stand between effect, scene and extension elements, which must neither end
// the reading nor disturb what is read after them.
TEST(GeometryReaders, ShapePropertiesHandOnFillsAndLines) {
  const ShapeProperties spPr = ReadSpPr(
      R"(<a:effectLst/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:ln w="12700"/><a:scene3d/><a:extLst/>)",
      R"(bwMode="ltGray")");
  // The mode is kept as a number, and the two tests of it pin 9 for ltGray and 0 for auto. Since 0
  // is a real mode, an unset one has to be -1.
  EXPECT_EQ(spPr.bwMode, 9);
  EXPECT_EQ(spPr.fill.kind, Id(El::solidFill));
  ASSERT_TRUE(spPr.ln);
  EXPECT_EQ(spPr.ln->w, 12700);
  // What the snippet does not mention stays recognisable as absent: a null transform and a
  // geometry kind of -1.
  EXPECT_FALSE(spPr.xfrm);
  EXPECT_EQ(spPr.geometry.kind, -1);
  // Mode names are matched with their case, so this spelling finds nothing and leaves the unset
  // value.
  EXPECT_EQ(ReadSpPr("", R"(bwMode="LtGray")").bwMode, -1);
  // Strict input reads the same.
  DmlReader reader;
  const ShapeProperties strict = reader.ShapeProperties(
      Element("spPr", "", R"(<a:prstGeom prst="ellipse"/><a:noFill/>)", kStrictDrawingNs));
  EXPECT_EQ(strict.geometry.prstGeom.prst, names::Find(u"ellipse", names::kPresetShapes));
  EXPECT_EQ(strict.fill.kind, Id(El::noFill));
}

// The last two rows give the expected index as a bare number instead of looking it up, so they
// also notice when the order of the preset table changes.
TEST(GeometryReaders, PresetGeometry) {
  struct Case {
    std::string prstGeom;
    int32_t prst;
    // A count of 0 is not the same as SIZE_MAX: an empty avLst still creates a list object. In the
    // first case three guides are written but one is kept, because a guide needs both its name and
    // its formula.
    size_t guides;  // SIZE_MAX: no list
  } cases[] = {
      {R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 16667"/><a:gd name="x"/><a:gd fmla="val 1"/></a:avLst></a:prstGeom>)",
       names::Find(u"roundRect", names::kPresetShapes), 1},
      {R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)", names::kShapeRect, 0},
      // An unknown preset, or none, is a rectangle whose adjust values are not read.
      {R"(<a:prstGeom prst="notAShape"><a:avLst><a:gd name="adj" fmla="val 1"/></a:avLst></a:prstGeom>)", names::kShapeRect,
       SIZE_MAX},
      {R"(<a:prstGeom><a:avLst/></a:prstGeom>)", names::kShapeRect, SIZE_MAX},
      {R"(<a:prstGeom prst="Rect"/>)", names::kShapeRect, SIZE_MAX},
      {R"(<a:prstGeom prst="wedgeRoundRectCallout"/>)", 185, SIZE_MAX},
      {R"(<a:prstGeom prst="accentBorderCallout1"/>)", 0, SIZE_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prstGeom);
    const ShapeProperties spPr = ReadSpPr(c.prstGeom);
    // The kind is prstGeom even for an unknown preset, so code that reads the model sees a
    // rectangle and not a shape without geometry.
    EXPECT_EQ(spPr.geometry.kind, Id(El::prstGeom));
    EXPECT_EQ(spPr.geometry.prstGeom.prst, c.prst);
    if (c.guides == SIZE_MAX) {
      EXPECT_FALSE(spPr.geometry.prstGeom.avLst);
    } else {
      ASSERT_TRUE(spPr.geometry.prstGeom.avLst);
      ASSERT_EQ(spPr.geometry.prstGeom.avLst->gd.size(), c.guides);
      // An empty list has no first guide to look at.
      if (c.guides) {
        EXPECT_EQ(spPr.geometry.prstGeom.avLst->gd[0].fmla, u"val 16667");
      }
    }
  }
}

// One snippet fills every part of a custom geometry, with unknown elements placed among the
// handles, paths and commands. The checks follow the order of the snippet.
TEST(GeometryReaders, CustomGeometry) {
  const ShapeProperties spPr = ReadSpPr(
      R"(<a:custGeom><a:avLst><a:gd name="adj" fmla="val 50000"/></a:avLst><a:gdLst><a:gd name="g" fmla="*/ w adj 100000"/></a:gdLst>)"
      R"(<a:ahLst><a:ahXY gdRefX="adj" minX="0" maxX="100000" minY="adj2"><a:pos x="g" y="-12700"/></a:ahXY>)"
      R"(<a:ahPolar gdRefAng="a" minAng="0" maxAng="21599999" minR="" maxR="r"><a:pos x="1" y="2"/></a:ahPolar><a:x/></a:ahLst>)"
      R"(<a:cxnLst><a:cxn ang="cd4"><a:pos x="hc" y="t"/></a:cxn><a:cxn ang="5400000"><a:pos x="0" y="0"/></a:cxn></a:cxnLst>)"
      R"(<a:rect l="l" t="0" r="r" b="1in"/>)"
      R"(<a:pathLst><a:path w="21600" h="21600" fill="none" stroke="0">)"
      R"(<a:moveTo><a:pt x="0" y="0"/><a:pt x="10" y="20"/></a:moveTo>)"
      R"(<a:lnTo><a:pt x="w" y="h"/></a:lnTo>)"
      R"(<a:arcTo wR="wd2" hR="100" stAng="cd2" swAng="-5400000"/>)"
      R"(<a:cubicBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/><a:pt x="3" y="3"/><a:pt x="4" y="4"/></a:cubicBezTo>)"
      R"(<a:quadBezTo><a:pt x="1" y="1"/></a:quadBezTo><a:bogus/><a:close/></a:path>)"
      R"(<a:path/><a:x/></a:pathLst></a:custGeom>)");
  // The kind tells which member of the geometry is filled, so it is checked before custGeom is
  // dereferenced.
  ASSERT_EQ(spPr.geometry.kind, Id(El::custGeom));
  const CT_CustomGeometry2D& g = *spPr.geometry.custGeom;
  ASSERT_TRUE(g.avLst && g.gdLst && g.ahLst && g.cxnLst && g.rect);
  EXPECT_EQ(g.gdLst->gd[0].fmla, u"*/ w adj 100000");

  // The list has three children, but the unknown third one adds no handle. Handles of both kinds
  // share this list in document order.
  ASSERT_EQ(g.ahLst->handles.size(), 2u);
  const AdjustHandle& xy = g.ahLst->handles[0];
  ASSERT_EQ(xy.kind, Id(El::ahXY));
  EXPECT_EQ(xy.xy->gdRefX, u"adj");
  // A coordinate is held in one of two ways: an integer goes to value, any other text goes to
  // guide as a name. With minY="adj2" the guide is set and value stays kUnset64, while the missing
  // maxY has the same unset value.
  EXPECT_EQ(xy.xy->maxX.value, 100000);
  EXPECT_EQ(xy.xy->minY.guide, u"adj2");
  EXPECT_EQ(xy.xy->minY.value, kUnset64);
  EXPECT_EQ(xy.xy->maxY.value, kUnset64);
  EXPECT_EQ(xy.xy->pos.x.guide, u"g");
  EXPECT_EQ(xy.xy->pos.y.value, -12700);
  const AdjustHandle& polar = g.ahLst->handles[1];
  ASSERT_EQ(polar.kind, Id(El::ahPolar));
  EXPECT_EQ(polar.polar->gdRefAng, u"a");
  EXPECT_EQ(polar.polar->maxAng.value, 21599999);
  EXPECT_TRUE(polar.polar->minR.guide.empty()) << "an empty coordinate stays unset";
  EXPECT_EQ(polar.polar->minR.value, kUnset64);
  EXPECT_EQ(polar.polar->maxR.guide, u"r");
  EXPECT_EQ(polar.polar->pos.y.value, 2);

  // Angles take the same two forms as coordinates: cd4 is kept as a guide name, 5400000 as a
  // number.
  ASSERT_EQ(g.cxnLst->cxn.size(), 2u);
  EXPECT_EQ(g.cxnLst->cxn[0].ang.guide, u"cd4");
  EXPECT_EQ(g.cxnLst->cxn[0].pos.x.guide, u"hc");
  EXPECT_EQ(g.cxnLst->cxn[1].ang.value, 5400000);
  EXPECT_EQ(g.rect->l.guide, u"l");
  EXPECT_EQ(g.rect->t.value, 0);
  EXPECT_EQ(g.rect->b.guide, u"1in") << "a coordinate that is no integer is kept as text";

  // The unknown element after the paths adds no path, but the empty one does, so there are two.
  ASSERT_EQ(g.pathLst.size(), 2u);
  const Path2D& path = g.pathLst[0];
  EXPECT_EQ(path.w, 21600);
  EXPECT_EQ(path.h, 21600);
  EXPECT_EQ(path.fill, 4);
  EXPECT_EQ(path.stroke, 0);
  // The snippet does not set extrusionOk, so this is the default, unlike the stroke above it,
  // which was switched off by "0".
  EXPECT_EQ(path.extrusionOk, 1);
  // The path has seven children and gives six commands. The indexes below count commands, so close
  // is at 5 although it is the seventh child.
  ASSERT_EQ(path.commands.size(), 6u) << "an unknown command adds nothing";
  EXPECT_EQ(path.commands[0].kind, Id(El::moveTo));
  EXPECT_EQ(path.commands[0].moveTo.x.value, 10) << "a second point replaces the first";
  EXPECT_EQ(path.commands[1].lnTo.y.guide, u"h");
  EXPECT_EQ(path.commands[2].arcTo.wR.guide, u"wd2");
  EXPECT_EQ(path.commands[2].arcTo.hR.value, 100);
  EXPECT_EQ(path.commands[2].arcTo.stAng.guide, u"cd2");
  EXPECT_EQ(path.commands[2].arcTo.swAng.value, -5400000);
  ASSERT_EQ(path.commands[3].cubicBezTo.size(), 3u) << "a cubic curve keeps its first three points";
  EXPECT_EQ(path.commands[3].cubicBezTo[2].x.value, 3);
  // A curve with fewer points than its kind calls for is kept with the points it has, here a
  // single one.
  EXPECT_EQ(path.commands[4].quadBezTo.size(), 1u);
  EXPECT_EQ(path.commands[5].kind, Id(El::close));
  // A path's defaults when it says nothing.
  EXPECT_EQ(g.pathLst[1].fill, names::kPathFillNorm);
  EXPECT_EQ(g.pathLst[1].stroke, 1);
  EXPECT_EQ(g.pathLst[1].w, 0);
}

// The four coordinate pairs of a group transform hold different numbers wherever they are checked,
// so a child offset or extent stored in the place of the outer one would show.
TEST(GeometryReaders, GroupProperties) {
  DmlReader reader;
  const GroupShapeProperties grpSpPr = reader.GroupProperties(Element(
      "grpSpPr", R"(bwMode="auto")",
      R"(<a:xfrm rot="0" flipV="1"><a:off x="100" y="200"/><a:ext cx="2000000" cy="1000000"/>)"
      R"(<a:chOff x="-5" y="6"/><a:chExt cx="1000000" cy="1000000"/></a:xfrm>)"
      R"(<a:pattFill prst="pct5"/><a:scene3d/><a:extLst><a:ext uri="{x}"/></a:extLst>)"));
  EXPECT_EQ(grpSpPr.bwMode, 0);
  ASSERT_TRUE(grpSpPr.xfrm);
  // An explicit rotation of 0 is stored as 0 and not as kUnset32.
  EXPECT_EQ(grpSpPr.xfrm->rot, 0);
  EXPECT_EQ(grpSpPr.xfrm->flipV, 1);
  EXPECT_EQ(grpSpPr.xfrm->off.y, 200);
  EXPECT_EQ(grpSpPr.xfrm->ext.cx, 2000000);
  EXPECT_EQ(grpSpPr.xfrm->chOff.x, -5);
  EXPECT_EQ(grpSpPr.xfrm->chExt.cy, 1000000);
  EXPECT_EQ(grpSpPr.fill.kind, Id(El::pattFill));
  // The reader counts the extension lists it is inside. A count above 0 here would mean that it
  // still took itself to be in the list after the group had ended.
  EXPECT_EQ(reader.ExtensionListNesting(), 0u) << "the extension list is closed again";
}

}  // namespace
}  // namespace kw
