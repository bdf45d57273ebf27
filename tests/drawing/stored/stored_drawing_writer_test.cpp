// Stored drawings: the bytes of a shape, group or canvas model as the stored form has
// them (a committed golden file for the plain rectangle), what each element of the form
// holds and leaves out, and that the stored text reads back into the same model.
#include "drawing/stored/stored_drawing_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "drawing/dml/dml_names.h"
#include "drawing/dml/dml_reader.h"

namespace kw {
namespace {

using namespace dmltest;
using namespace ooxml;

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// failed comparison. Binary mode keeps line ends as they are, which a byte-for-byte check needs.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string StoredText(const CFObj& host) {
  const uint8_t* data = host.xmlDocument.Data();
  // The null check matters after a refused write, when the document may hold no data to build a
  // string from.
  return data ? std::string(reinterpret_cast<const char*>(data), host.xmlDocument.Size()) : std::string();
}

// A shape object whose spPr is read from the children given.
std::shared_ptr<CFIShape> ShapeObject(DmlReader& reader, const std::string& spPrChildren, const std::string& spPrAttributes = "") {
  auto object = std::make_shared<CFIShape>();
  // The writer goes by modelKind and the model that belongs to it, so the two are set together.
  // The shape gets no non-visual records; tests that want them add them afterwards.
  object->modelKind = Id(El::wsp);
  object->shapeModel = std::make_shared<CT_WordprocessingShape>();
  object->shapeModel->spPr = reader.ShapeProperties(Element("spPr", spPrAttributes, spPrChildren));
  return object;
}

// What WriteStrictDrawing stores for the object; "" when it refuses.
std::string Store(CFIShape& object) {
  CFObj host;
  // The refusal branch below expects a length of 0, which proves something only if the host did
  // not start out that way.
  host.xmlHeader.length = 77;  // stale values from an earlier write
  if (!WriteStrictDrawing(object, host)) {
    EXPECT_EQ(host.xmlDocument.Size(), 0u);
    EXPECT_EQ(host.xmlHeader.length, 0u);
    return {};
  }
  EXPECT_EQ(host.xmlHeader.version, 100u);
  EXPECT_EQ(host.xmlHeader.offset, 16u);
  // The length counts the bytes of the XML alone, without the 16 that the offset stands for.
  EXPECT_EQ(host.xmlHeader.length, host.xmlDocument.Size());
  return StoredText(host);
}

// The stored text between the drawing root's start tag and the end of the document.
std::string Body(const std::string& stored) {
  // The root's namespace declarations contain "xmlns:wp" but no "<wp:", so the search lands on the
  // first drawing element. The root's end tag stays in the result, which is why the expected texts
  // end in </w:document>.
  const size_t start = stored.find("<wp:");
  return start == std::string::npos ? stored : stored.substr(start);
}

const std::string kRectangle =
    R"(<a:xfrm><a:off x="914400" y="457200"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)"
    R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln>)";

// Builds a new object on each call, because storing changes the model: a second test of the same
// object would start with its offset already cleared.
std::shared_ptr<CFIShape> Rectangle(DmlReader& reader) {
  auto object = ShapeObject(reader, kRectangle);
  object->shapeModel->cNvPr = std::make_shared<CT_NonVisualDrawingProps>();
  object->shapeModel->cNvPr->id = 1;
  object->shapeModel->cNvPr->name = u"Rectangle 1";
  object->shapeModel->cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
  return object;
}

// The red rectangle with a black 12700 EMU line, byte for byte.
TEST(StoredDrawing, RectangleMatchesTheGoldenFile) {
  DmlReader reader;
  auto object = Rectangle(reader);
  const std::string stored = Store(*object);
  EXPECT_EQ(stored, ReadFile(std::string(DOCX_TEST_DATA) + "/drawing/stored_rectangle.xml"));
  EXPECT_EQ(object->shapeModel->spPr.xfrm->off.x, 0) << "the root's offset is cleared in the model too";

  // As the import stores it: after the end of the shape resolved its fill and outline,
  // the line carries its defaults.
  auto resolved = Rectangle(reader);
  // The two calls below work on the reader's current drawing, so it has to be set first for the
  // resolved colour and width to land in this object.
  reader.CurrentDrawing() = resolved;
  reader.ApplyShapeFill(resolved->shapeModel->spPr.fill);
  reader.ApplyShapeLine(*resolved->shapeModel->spPr.ln);
  // The resolved colour has red in its low byte, so FF0000 in the document becomes 0x0000FF.
  EXPECT_EQ(resolved->fillColor, 0x0000FFu);
  // The width is in twentieths of a point: 12700 EMU is one point, or 20, at 635 EMU each.
  EXPECT_EQ(resolved->lineWidth, 20);
  EXPECT_EQ(Store(*resolved), ReadFile(std::string(DOCX_TEST_DATA) + "/drawing/stored_rectangle_resolved.xml"));
}

// The stored form reads back: spPr through the shape-properties reader (the one the
// import uses for "wp:spPr"), and storing what was read gives the same bytes.
class StoredReader : public DmlReader {
 public:
  ooxml::ShapeProperties spPr;
  int32_t rootNamespace = -1;
  std::vector<std::string> shapeChildren;

  // The handlers call each other down the tree: Document accepts the root, DrawingRoot the shape,
  // ShapeChild its children. Each level installs the next one together with RestoreParentHandler,
  // which brings the parent's handler back when the element ends. The pass and the first handler
  // must be set before parsing starts.
  void Read(const std::string& stored) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&StoredReader::Document);
    ParseXml(stored);
  }
  void Document() {
    // Recorded before the element is checked, so the test can see which namespace the root had
    // even when nothing below it is read.
    rootNamespace = CurrentFrame().nsId;
    if (CurrentFrame().elementId == Id(El::document))
      InstallChildHandler(Handler(&StoredReader::DrawingRoot), Handler(&StoredReader::RestoreParentHandler));
  }
  void DrawingRoot() {
    // Both the namespace and the name must match; otherwise spPr and shapeChildren stay empty and
    // the test's comparisons fail.
    if (CurrentFrame().nsId == Id(Ns::StrictWordprocessingDrawing) && CurrentFrame().elementId == Id(El::wsp))
      InstallChildHandler(Handler(&StoredReader::ShapeChild), Handler(&StoredReader::RestoreParentHandler));
  }
  void ShapeChild() {
    // Each direct child is noted in document order, so the list checks the sequence as well as the
    // names. The content of spPr goes straight into the member of that name.
    shapeChildren.emplace_back(ElementNameUtf8(CurrentFrame().elementId));
    if (CurrentFrame().elementId == Id(El::spPr)) BeginShapeProperties(spPr);
  }
};

TEST(StoredDrawing, StoredTextReadsBackIntoTheSameModel) {
  DmlReader reader;
  // The input holds a preset geometry from kRectangle and then a custom one. The model keeps a
  // single geometry and the later one replaces the earlier, as the check on its kind below shows.
  auto object = ShapeObject(
      reader,
      kRectangle +
          R"(<a:custGeom><a:gdLst><a:gd name="g" fmla="val 1"/></a:gdLst><a:ahLst><a:ahPolar gdRefAng="a" minAng="0"><a:pos x="1" y="g"/></a:ahPolar></a:ahLst>)"
          R"(<a:rect l="l" t="t" r="r" b="b"/><a:pathLst><a:path w="10" h="20"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
          R"(<a:cubicBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/><a:pt x="3" y="3"/></a:cubicBezTo><a:close/></a:path></a:pathLst></a:custGeom>)",
      R"(bwMode="gray")");
  const std::string stored = Store(*object);
  StoredReader back;
  back.Read(stored);
  EXPECT_EQ(back.rootNamespace, Id(Ns::StrictWordMain));
  // ShapeObject sets no non-visual records, so nothing stands before spPr.
  EXPECT_EQ(back.shapeChildren, (std::vector<std::string>{"spPr", "bodyPr"}));
  EXPECT_EQ(back.spPr.geometry.kind, Id(El::custGeom));
  // The attribute is held as a number in the model, 5 for "gray", so the text has to be turned
  // into the number and back on the way round.
  EXPECT_EQ(back.spPr.bwMode, 5);
  auto again = std::make_shared<CFIShape>();
  again->modelKind = Id(El::wsp);
  again->shapeModel = std::make_shared<CT_WordprocessingShape>();
  // Only spPr is carried over. The body properties are at their defaults in both objects, so the
  // two stored texts can still be equal byte for byte.
  again->shapeModel->spPr = back.spPr;
  EXPECT_EQ(Store(*again), stored);
}

TEST(StoredDrawing, WhatEachElementHoldsAndLeavesOut) {
  DmlReader reader;
  // One input with the fragments its stored text must and must not contain. The searches run over
  // the whole document, so an absent fragment has to be specific: bodyPr carries rot="0" in each
  // of these shapes, which is why one case looks for "<a:xfrm rot" and not just "rot".
  struct Case {
    std::string spPr;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      // A shape's rotation 0 is written; the root's offset is 0 whatever the document said.
      {R"(<a:xfrm rot="0" flipV="1"><a:off x="5" y="6"/><a:ext cx="7" cy="8"/></a:xfrm>)",
       {R"(<a:xfrm rot="0" flipV="1"><a:off x="0" y="0"/><a:ext cx="7" cy="8"/></a:xfrm>)"}, {"flipH"}},
      {R"(<a:xfrm/>)", {R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>)"}, {"<a:xfrm rot"}},
      // Colours: RGB with an alpha below opaque; no modifiers, no scheme colours.
      {R"(<a:solidFill><a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill>)",
       {R"(<a:solidFill><a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr></a:solidFill>)"}, {}},
      {R"(<a:solidFill><a:srgbClr val="0A0B0C"><a:alpha val="100000"/><a:alphaMod val="100000"/></a:srgbClr></a:solidFill>)",
       {R"(<a:solidFill><a:srgbClr val="0A0B0C"/></a:solidFill>)"}, {"alpha"}},
      {R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)", {"<a:solidFill/>"}, {"schemeClr"}},
      {R"(<a:blipFill><a:blip r:embed="rId1"/></a:blipFill>)", {"<wp:spPr/>"}, {"blip"}},
      {R"(<a:grpFill/>)", {"<a:grpFill/>"}, {}},
      {R"(<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="010203"/></a:fgClr></a:pattFill>)",
       {R"(<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="010203"/></a:fgClr></a:pattFill>)"}, {"bgClr"}},
      {R"(<a:pattFill><a:fgClr><a:schemeClr val="phClr"/></a:fgClr><a:bgClr/></a:pattFill>)",
       {R"(<a:pattFill><a:fgClr/></a:pattFill>)"}, {}},
      {R"(<a:gradFill flip="xy" rotWithShape="0"><a:gsLst><a:gs pos="40000"><a:srgbClr val="FFFFFF"/></a:gs><a:gs/></a:gsLst>)"
       R"(<a:lin ang="5400000" scaled="1"/><a:tileRect l="-1" t="-2" r="-3" b="-4"/></a:gradFill>)",
       {R"(<a:gradFill flip="xy" rotWithShape="0"><a:gsLst><a:gs pos="40000"><a:srgbClr val="FFFFFF"/></a:gs><a:gs/></a:gsLst>)"
        R"(<a:lin ang="5400000" scaled="1"/></a:gradFill>)"},
       {"tileRect"}},
      {R"(<a:gradFill><a:path path="circle"><a:fillToRect l="50000" r="-5"/></a:path><a:tileRect r="0"/></a:gradFill>)",
       {R"(<a:gradFill><a:path path="circle"><a:fillToRect l="50000" t="0" r="-5" b="0"/></a:path><a:tileRect l="0" t="0" r="0" b="0"/></a:gradFill>)"},
       {}},
      // Lines: the ends that are "none" or unset are left out.
      {R"(<a:ln w="9525" cap="rnd" cmpd="tri" algn="ctr"><a:noFill/><a:prstDash val="lgDash"/><a:miter lim="800000"/>)"
       R"(<a:headEnd type="none" w="lg"/><a:tailEnd type="stealth" len="sm"/></a:ln>)",
       {R"(<a:ln w="9525" cap="rnd" cmpd="tri" algn="ctr"><a:noFill/><a:prstDash val="lgDash"/><a:miter lim="800000"/>)"
        R"(<a:tailEnd type="stealth" len="sm"/></a:ln>)"},
       {"headEnd"}},
      {R"(<a:ln><a:custDash><a:ds d="100000" sp="50000"/></a:custDash><a:bevel/><a:headEnd/></a:ln>)",
       {R"(<a:ln><a:custDash><a:ds d="100000" sp="50000"/></a:custDash><a:bevel/></a:ln>)"}, {}},
      {R"(<a:ln><a:prstDash/><a:round/></a:ln>)", {R"(<a:ln><a:prstDash/><a:round/></a:ln>)"}, {}},
      // Geometry.
      {R"(<a:prstGeom prst="nope"/>)", {R"(<a:prstGeom prst="rect"/>)"}, {"avLst"}},
      {R"(<a:prstGeom prst="star5"><a:avLst><a:gd name="adj" fmla="val 19098"/></a:avLst></a:prstGeom>)",
       {R"(<a:prstGeom prst="star5"><a:avLst><a:gd name="adj" fmla="val 19098"/></a:avLst></a:prstGeom>)"}, {}},
      {R"(<a:custGeom><a:avLst/><a:ahLst><a:ahXY gdRefY="y" minX="1" maxY="m"><a:pos x="0" y="0"/></a:ahXY></a:ahLst>)"
       R"(<a:cxnLst><a:cxn ang="0"><a:pos x="l" y="t"/></a:cxn></a:cxnLst><a:pathLst><a:path fill="darken" extrusionOk="0">)"
       R"(<a:lnTo><a:pt x="1" y="2"/></a:lnTo><a:arcTo wR="w" hR="5" stAng="0" swAng="s"/>)"
       R"(<a:quadBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/></a:quadBezTo><a:cubicBezTo/><a:close/></a:path></a:pathLst></a:custGeom>)",
       {R"(<a:custGeom><a:avLst/><a:ahLst><a:ahXY minX="1" gdRefY="y" maxY="m"><a:pos x="0" y="0"/></a:ahXY></a:ahLst>)"
        R"(<a:cxnLst><a:cxn ang="0"><a:pos x="l" y="t"/></a:cxn></a:cxnLst><a:pathLst><a:path w="0" h="0" fill="darken" stroke="1" extrusionOk="0">)"
        R"(<a:lnTo><a:pt x="1" y="2"/></a:lnTo><a:arcTo wR="w" hR="5" stAng="0" swAng="s"/>)"
        R"(<a:quadBezTo><a:pt x="1" y="1"/><a:pt x="2" y="2"/></a:quadBezTo><a:cubicBezTo/><a:close/></a:path></a:pathLst></a:custGeom>)"},
       {}},
      // A path always has its list; a curve without its exact points is written empty.
      {R"(<a:custGeom><a:pathLst><a:path><a:quadBezTo><a:pt x="1" y="1"/></a:quadBezTo></a:path></a:pathLst></a:custGeom>)",
       {R"(<a:quadBezTo/>)"}, {}},
      {R"(<a:custGeom/>)", {R"(<a:custGeom><a:pathLst/></a:custGeom>)"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spPr);
    auto object = ShapeObject(reader, c.spPr);
    const std::string stored = Store(*object);
    // An empty text would pass each check for absent fragments, so a refused write has to stop the
    // test here.
    ASSERT_FALSE(stored.empty());
    for (const std::string& p : c.present) EXPECT_NE(stored.find(p), std::string::npos) << p << "\n" << Body(stored);
    for (const std::string& a : c.absent) EXPECT_EQ(stored.find(a), std::string::npos) << a << "\n" << Body(stored);
  }
}

TEST(StoredDrawing, ShapeLevelElements) {
  DmlReader reader;
  // With no properties read, spPr is still written, as an empty element.
  auto object = ShapeObject(reader, "");
  CT_WordprocessingShape& shape = *object->shapeModel;
  // Without non-visual records: only spPr and bodyPr, bodyPr with every attribute.
  EXPECT_EQ(Body(Store(*object)),
            R"(<wp:wsp><wp:spPr/><wp:bodyPr rot="0" spcFirstLastPara="0" vertOverflow="overflow" horzOverflow="overflow" )"
            R"(vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" numCol="1" spcCol="0" rtlCol="0" )"
            R"(fromWordArt="0" anchor="t" anchorCtr="0" forceAA="0" compatLnSpc="0"/></wp:wsp></w:document>)");

  shape.normalEastAsianFlow = 1;
  shape.cNvPr = std::make_shared<CT_NonVisualDrawingProps>();
  // Above the range of a signed 32-bit number, so an id handled as signed would come out negative.
  shape.cNvPr->id = 4000000000u;
  shape.cNvPr->hidden = 1;
  // The link has no counterpart in the expected text: the stored form leaves it out, as it does
  // the connection set in stCxn further down.
  shape.cNvPr->hlinkClick = u"http://example.com/";
  shape.cNvSpPr = std::make_shared<CT_NonVisualDrawingShapeProps>();
  shape.cNvSpPr->txBox = 1;
  shape.cNvSpPr->spLocks = std::make_shared<CT_ShapeLocking>();
  // The locks are set in a different order from the one they are written in; the output follows a
  // fixed order, with noGrp first.
  shape.cNvSpPr->spLocks->noMove = 1;
  shape.cNvSpPr->spLocks->noTextEdit = 1;
  shape.cNvSpPr->spLocks->noGrp = 1;
  shape.cNvCnPr = std::make_shared<CT_NonVisualConnectorProperties>();
  shape.cNvCnPr->stCxn = {5, 1};
  shape.cNvCnPr->cxnSpLocks = std::make_shared<CT_ConnectorLocking>();
  shape.cNvCnPr->cxnSpLocks->noChangeShapeType = 1;
  BodyProperties& body = shape.bodyPr;
  // Angles are in 60000ths of a degree, so this is -90 degrees, and the sign has to survive.
  body.rot = -5400000;
  // The model holds enumerations as numbers that the writer turns into names: vert 4 becomes
  // "vert270", wrap 0 "none" and anchor 1 "ctr".
  body.vert = 4;
  body.wrap = 0;
  body.anchor = 1;
  // Unlike the other attributes, upright is missing from the default output above and appears only
  // once it is set, between forceAA and compatLnSpc.
  body.upright = 1;
  body.numCol = 2;
  // The autofit choice is not stored: bodyPr is expected as an element without children.
  body.autofit = Id(El::spAutoFit);
  // Zero is a value of its own here and must not be replaced by the default inset of 91440.
  body.lIns = 0;
  EXPECT_EQ(Body(Store(*object)),
            R"(<wp:wsp normalEastAsianFlow="1"><wp:cNvPr id="4000000000" name="" hidden="1"/>)"
            R"(<wp:cNvSpPr txBox="1"><a:spLocks noGrp="1" noMove="1" noTextEdit="1"/></wp:cNvSpPr>)"
            R"(<wp:cNvCnPr><a:cxnSpLocks noChangeShapeType="1"/></wp:cNvCnPr><wp:spPr/>)"
            R"(<wp:bodyPr rot="-5400000" spcFirstLastPara="0" vertOverflow="overflow" horzOverflow="overflow" )"
            R"(vert="vert270" wrap="none" lIns="0" tIns="45720" rIns="91440" bIns="45720" numCol="2" spcCol="0" rtlCol="0" )"
            R"(fromWordArt="0" anchor="ctr" anchorCtr="0" forceAA="0" upright="1" compatLnSpc="0"/></wp:wsp></w:document>)");
}

// Nested groups get the same kind as a root group. The writer picks the element name by position:
// wgp at the root, grpSp inside another group.
std::shared_ptr<CFIShape> GroupObject(DmlReader& reader, const std::string& grpSpPr) {
  auto group = std::make_shared<CFIShape>();
  group->modelKind = Id(El::wgp);
  group->groupModel = std::make_shared<CT_WordprocessingGroup>();
  group->groupModel->grpSpPr = reader.GroupProperties(Element("grpSpPr", "", grpSpPr));
  return group;
}

TEST(StoredDrawing, GroupsHoldTheirMembersInOrder) {
  DmlReader reader;
  // A group's rotation of 0 is left out, whereas a shape keeps it. The offset 100, 200 is cleared
  // because this group is the root, while the child offset and extent are kept.
  auto group = GroupObject(reader, R"(<a:xfrm rot="0"><a:off x="100" y="200"/><a:ext cx="10" cy="20"/><a:chOff x="1" y="2"/><a:chExt cx="3" cy="4"/></a:xfrm><a:noFill/>)");
  group->groupModel->cNvPr = std::make_shared<CT_NonVisualDrawingProps>();
  group->groupModel->cNvPr->id = 9;
  // Quotes, angle brackets and the ampersand must come out as entities, or the attribute would
  // break the XML.
  group->groupModel->cNvPr->name = u"Group \"9\" <&>";
  group->groupModel->grpSpLocks = std::make_shared<CT_GroupLocking>();
  group->groupModel->grpSpLocks->noUngrp = 1;
  auto member = ShapeObject(reader, R"(<a:xfrm><a:off x="11" y="12"/><a:ext cx="1" cy="1"/></a:xfrm>)");
  // The extent and child values that the input leaves out are expected as zeros, and the rotation,
  // being nonzero, is written.
  auto nested = GroupObject(reader, R"(<a:xfrm rot="60000"><a:off x="7" y="8"/></a:xfrm>)");
  auto nestedMember = ShapeObject(reader, "<a:noFill/>");
  // A null child is passed over, and the member after it is still written.
  nested->children = {nullptr, nestedMember};
  // A picture inside a group leaves no trace in the output, and the group is stored all the same.
  // As a root, a picture makes the whole write fail.
  auto picture = std::make_shared<CFIShape>();
  picture->modelKind = Id(El::pic);
  picture->pictureModel = std::make_shared<CT_Picture>();
  auto last = ShapeObject(reader, R"(<a:ln w="1"/>)");
  group->children = {member, picture, nested, last};

  const std::string stored = Store(*group);
  // Every shape in the group ends with the same default body properties, so the text is spelled
  // out once and joined in three times.
  const std::string bodyPr = R"(<wp:bodyPr rot="0" spcFirstLastPara="0" vertOverflow="overflow" horzOverflow="overflow" )"
                             R"(vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" numCol="1" )"
                             R"(spcCol="0" rtlCol="0" fromWordArt="0" anchor="t" anchorCtr="0" forceAA="0" compatLnSpc="0"/>)";
  EXPECT_EQ(Body(stored),
            R"(<wp:wgp><wp:cNvPr id="9" name="Group &quot;9&quot; &lt;&amp;&gt;"/><wp:cNvGrpSpPr><a:grpSpLocks noUngrp="1"/></wp:cNvGrpSpPr>)"
            R"(<wp:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="10" cy="20"/><a:chOff x="1" y="2"/><a:chExt cx="3" cy="4"/></a:xfrm><a:noFill/></wp:grpSpPr>)"
            R"(<wp:wsp><wp:spPr><a:xfrm><a:off x="11" y="12"/><a:ext cx="1" cy="1"/></a:xfrm></wp:spPr>)" +
                bodyPr +
                R"(</wp:wsp>)"
                R"(<wp:grpSp><wp:cNvGrpSpPr/><wp:grpSpPr><a:xfrm rot="60000"><a:off x="7" y="8"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></wp:grpSpPr>)"
                R"(<wp:wsp><wp:spPr><a:noFill/></wp:spPr>)" +
                bodyPr +
                R"(</wp:wsp></wp:grpSp>)"
                R"(<wp:wsp><wp:spPr><a:ln w="1"/></wp:spPr>)" +
                bodyPr + R"(</wp:wsp></wp:wgp></w:document>)");
  EXPECT_EQ(member->shapeModel->spPr.xfrm->off.x, 11) << "members keep their offsets";
  EXPECT_EQ(nested->groupModel->grpSpPr.xfrm->off.x, 7);

  // Groups nested far deeper than any document nests them are written without recursion.
  auto deep = GroupObject(reader, "");
  // A plain pointer is enough to walk down, because each group is owned by its parent's list of
  // children.
  CFIShape* at = deep.get();
  for (int i = 0; i < 20000; ++i) {
    auto inner = GroupObject(reader, "");
    at->children.push_back(inner);
    at = inner.get();
  }
  at->children.push_back(ShapeObject(reader, ""));
  const std::string deepStored = Store(*deep);
  // The only shape sits in the innermost group, so finding it shows that the writer got through
  // all 20000 levels.
  EXPECT_NE(deepStored.find("<wp:wsp>"), std::string::npos);
  // Taken apart from the innermost group outwards, so that the test's own tree does not
  // recurse when it is destroyed.
  std::vector<std::shared_ptr<CFIShape>> chain;
  // Collects an owning pointer to each level by following the last child down to the shape, which
  // has no children.
  for (CFIShape* g = deep.get(); g && !g->children.empty(); g = g->children.back().get()) chain.push_back(g->children.back());
  // While the chain still owns every level, clearing a list only lowers a count and destroys
  // nothing. When the chain goes away, each object has no children left, so no destructor sets off
  // another.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->children.clear();
}

TEST(StoredDrawing, CanvasesHoldBackgroundOutlineAndShapes) {
  DmlReader reader;
  auto canvas = std::make_shared<CFIShape>();
  canvas->modelKind = Id(El::wpc);
  canvas->canvasModel = std::make_shared<CT_WordprocessingCanvas>();
  // Background and outline are optional: a canvas without them and without shapes is a single
  // empty element.
  EXPECT_EQ(Body(Store(*canvas)), "<wp:wpc/></w:document>");

  canvas->canvasModel->bg = std::make_shared<CT_BackgroundFormatting>();
  canvas->canvasModel->bg->fill = reader.Fill(Element("solidFill", "", R"(<a:srgbClr val="FFFFFF"/>)"));
  // The outline record has no line yet, and its element is still written, empty. The record's
  // presence decides about the element, not its content.
  canvas->canvasModel->whole = std::make_shared<CT_WholeE2oFormatting>();
  canvas->children = {ShapeObject(reader, R"(<a:xfrm><a:off x="5" y="5"/></a:xfrm>)")};
  const std::string stored = Body(Store(*canvas));
  // Compares just the part before the first shape, which also fixes the order: background,
  // outline, then shapes.
  EXPECT_EQ(stored.substr(0, stored.find("<wp:wsp>")),
            R"(<wp:wpc><wp:bg><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></wp:bg><wp:whole/>)");
  EXPECT_NE(stored.find(R"(<a:off x="5" y="5"/>)"), std::string::npos) << "canvas members keep their offsets";

  canvas->canvasModel->whole->ln = std::make_shared<CT_LineProperties>();
  canvas->canvasModel->whole->ln->w = 635;
  // A picture fill has no stored form, so the background element stays but loses its content, as
  // spPr does for such a fill in the cases above.
  canvas->canvasModel->bg->fill.kind = Id(El::blipFill);
  EXPECT_NE(Store(*canvas).find(R"(<wp:bg/><wp:whole><a:ln w="635"/></wp:whole>)"), std::string::npos);
}

TEST(StoredDrawing, OnlyShapesGroupsAndCanvasesAreStored) {
  DmlReader reader;
  auto picture = std::make_shared<CFIShape>();
  picture->modelKind = Id(El::pic);
  picture->pictureModel = std::make_shared<CT_Picture>();
  // Store checks on a refusal that the host's document is empty and its length reset, so the empty
  // string stands for those checks too.
  EXPECT_EQ(Store(*picture), "");
  CFIShape none;
  EXPECT_EQ(Store(none), "");
  CFIShape shapeWithoutModel;
  // The kind alone is not enough: without the model that belongs to it there is nothing to store,
  // and the write is refused.
  shapeWithoutModel.modelKind = Id(El::wsp);
  EXPECT_EQ(Store(shapeWithoutModel), "");
  // A write that fails empties what an earlier one stored.
  CFObj host;
  // Uses one host for both writes, unlike Store, which makes a new one each time. The checks on
  // the first write make sure that there is something for the failed one to empty.
  auto shape = ShapeObject(reader, "");
  ASSERT_TRUE(WriteStrictDrawing(*shape, host));
  ASSERT_GT(host.xmlHeader.length, 0u);
  EXPECT_FALSE(WriteStrictDrawing(*picture, host));
  EXPECT_EQ(host.xmlHeader.length, 0u);
  EXPECT_EQ(host.xmlDocument.Size(), 0u);
}

}  // namespace
}  // namespace kw
