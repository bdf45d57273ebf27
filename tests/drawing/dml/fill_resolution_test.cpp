// The end-of-shape resolution: one fill colour with its opacity and one line width per
// drawing object, gradients completed and averaged, group fills taken from the group, and
// the defaults written into the model's line.
#include <gtest/gtest.h>

#include "drawing/dml/dml_names.h"
#include "drawing/dml/dml_reader.h"
#include "drawing/dml/fill_resolution.h"

namespace kw {
namespace {

using namespace dmltest;
using namespace ooxml;

constexpr uint32_t kDefault = DmlReader::kDefaultColour;

std::string Stop(const char* pos, const char* rgb) {
  std::string s = "<a:gs";
  if (pos) s += std::string(" pos=\"") + pos + "\"";
  s += ">";
  if (rgb) s += std::string("<a:srgbClr val=\"") + rgb + "\"/>";
  return s + "</a:gs>";
}
std::string Gradient(const std::string& stops, const std::string& attributes = "") {
  return Element("gradFill", attributes, "<a:gsLst>" + stops + "</a:gsLst>");
}

struct StopValue {
  uint32_t pos;
  uint32_t packed;
};
std::vector<StopValue> Stops(const CT_GradientFillProperties& g) {
  std::vector<StopValue> out;
  for (const auto& s : g.gsLst->gs) out.push_back({s->pos, s->color.Packed()});
  return out;
}

TEST(FillResolution, GradientsAreCompletedBeforeTheyAreAveraged) {
  struct Case {
    std::string stops;
    std::vector<StopValue> expected;
  } cases[] = {
      // One stop gains a white one at the end.
      {Stop("50000", "FF0000"), {{50000, 0x0000FF}, {100000, 0xFFFFFF}}},
      // No stops: black to white.
      {"", {{0, 0x000000}, {100000, 0xFFFFFF}}},
      // A further stop without position is cut.
      {Stop("0", "FF0000") + Stop("50000", "00FF00") + Stop("100000", "0000FF") + Stop(nullptr, "FFFFFF"),
       {{0, 0x0000FF}, {50000, 0x00FF00}, {100000, 0xFF0000}}},
      // So is a further stop without colour, and all after it.
      {Stop("0", "FF0000") + Stop("40000", "00FF00") + Stop("60000", nullptr) + Stop("80000", "0000FF"),
       {{0, 0x0000FF}, {40000, 0x00FF00}}},
      // Order by position; of equal positions the first stays.
      {Stop("50000", "FF0000") + Stop("0", "00FF00") + Stop("50000", "0000FF") + Stop("100000", "FFFFFF"),
       {{0, 0x00FF00}, {50000, 0x0000FF}, {100000, 0xFFFFFF}}},
      // The first stop without colour is black, without position at 0; the second
      // without position ends the gradient at 100000.
      {Stop(nullptr, nullptr) + Stop(nullptr, nullptr), {{0, 0x000000}, {100000, 0xFFFFFF}}},
      {Stop("20000", nullptr) + Stop(nullptr, "FF0000") + Stop(nullptr, "00FF00"), {{20000, 0x000000}, {100000, 0x0000FF}}},
  };
  DmlReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stops);
    EG_FillProperties fill = reader.Fill(Gradient(c.stops));
    NormalizeGradientFill(*fill.gradFill);
    const auto stops = Stops(*fill.gradFill);
    ASSERT_EQ(stops.size(), c.expected.size());
    for (size_t i = 0; i < stops.size(); ++i) {
      EXPECT_EQ(stops[i].pos, c.expected[i].pos) << i;
      EXPECT_EQ(stops[i].packed, c.expected[i].packed) << i;
    }
    for (const auto& s : fill.gradFill->gsLst->gs) EXPECT_EQ(s->color.alpha, 100000u);
    EXPECT_EQ(fill.gradFill->flip, names::kFlipNone);
    EXPECT_EQ(fill.gradFill->rotWithShape, 1);
  }
  EG_FillProperties kept = reader.Fill(Gradient(Stop("0", "FF0000"), R"(flip="x" rotWithShape="0")"));
  NormalizeGradientFill(*kept.gradFill);
  EXPECT_EQ(kept.gradFill->flip, 1);
  EXPECT_EQ(kept.gradFill->rotWithShape, 0);
}

TEST(FillResolution, AverageIsTheIntegralOfTheStops) {
  struct Case {
    std::string stops;
    uint32_t packed;
    uint32_t alpha;
  } cases[] = {
      // Red to blue: half of each.
      {Stop("0", "FF0000") + Stop("100000", "0000FF"), 0x7F007F, 100000},
      // Stops inside extend their colours to the ends.
      {Stop("30000", "FF0000") + Stop("70000", "0000FF"), 0x7F007F, 100000},
      {Stop("0", "FFFFFF") + Stop("50000", "000000") + Stop("100000", "000000"), 0x3F3F3F, 100000},
      // Of two stops at one position the first counts.
      {Stop("0", "FFFFFF") + Stop("50000", "FFFFFF") + Stop("50000", "000000") + Stop("100000", "000000"), 0xBFBFBF, 100000},
      // Black stays black.
      {Stop("0", "000000") + Stop("100000", "000000"), 0x000000, 100000},
      {"<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"><a:alpha val=\"0\"/></a:srgbClr></a:gs>" + Stop("100000", "FF0000"),
       0x0000FF, 50000},
  };
  DmlReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stops);
    EG_FillProperties fill = reader.Fill(Gradient(c.stops));
    NormalizeGradientFill(*fill.gradFill);
    DrawingColor average;
    AverageGradientColor(fill.gradFill->gsLst, average);
    EXPECT_TRUE(average.Defined());
    EXPECT_EQ(average.Packed(), c.packed);
    EXPECT_EQ(average.alpha, c.alpha);
    EXPECT_FALSE(fill.gradFill->gsLst) << "the stop list is released";
  }
  // Fewer than two stops give no colour.
  auto one = std::make_shared<CT_GradientStopList>();
  one->gs.push_back(std::make_shared<CT_GradientStop>());
  DrawingColor none;
  none.SetRgb(0x123456);
  AverageGradientColor(one, none);
  EXPECT_FALSE(none.Defined());
  EXPECT_FALSE(one);
}

TEST(FillResolution, ShapeFillGivesOneColourAndOpacity) {
  struct Case {
    std::string fill;
    bool hasFill;
    uint32_t colour;
    int32_t opacity;
  } cases[] = {
      {Element("solidFill", "", R"(<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>)"), true, 0x0000FF, 0x8000},
      {Element("solidFill", "", R"(<a:srgbClr val="000000"/>)"), true, 0x000000, 0x10000},  // black, not the default
      {Element("solidFill", "", ""), true, kDefault, 0x10000},
      {Element("solidFill", "", R"(<a:schemeClr val="accent1"/>)"), true, kDefault, 0x10000},  // no theme colour
      {Element("pattFill", R"(prst="cross")", R"(<a:fgClr><a:srgbClr val="FF0000"/></a:fgClr>)"), true, kDefault, 0x10000},
      {Element("blipFill", "", R"(<a:blip r:embed="rId1"/>)"), true, kDefault, 0x10000},
      {Element("grpFill", "", ""), true, kDefault, 0x10000},  // a shape outside any group
      {Element("noFill", "", ""), false, 0x80000000, 0x10000},
      {Gradient(Stop("0", "FF0000") + Stop("100000", "0000FF")), true, 0x7F007F, 0x10000},
  };
  DmlReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    EG_FillProperties fill = reader.Fill(c.fill);
    auto shape = reader.NewObject();
    shape->flags = 0;
    reader.ApplyShapeFill(fill);
    EXPECT_EQ((shape->flags & CFIShape::kHasFill) != 0, c.hasFill);
    EXPECT_EQ(shape->fillColor, c.colour);
    EXPECT_EQ(shape->opacity, c.opacity);
    if (c.hasFill) {
      // The model holds the resolved solid fill the stored drawing writes.
      ASSERT_EQ(fill.kind, Id(El::solidFill));
      EXPECT_EQ(fill.solidFill->color.Packed(), c.colour);
    }
  }
  // A shape without a fill element has none.
  EG_FillProperties unset;
  auto shape = reader.NewObject();
  shape->flags = CFIShape::kHasFill;
  reader.ApplyShapeFill(unset);
  EXPECT_EQ(unset.kind, Id(El::noFill));
  EXPECT_EQ(shape->flags & CFIShape::kHasFill, 0u);
}

// A member whose fill is grpFill takes its nearest group's fill.
TEST(FillResolution, GroupFillComesFromTheNearestGroup) {
  DmlReader reader;
  auto outer = std::make_shared<CFIShape>();
  outer->groupModel = std::make_shared<CT_WordprocessingGroup>();
  outer->groupModel->grpSpPr = reader.GroupProperties(
      Element("grpSpPr", "", Gradient(Stop("0", "FF0000") + Stop("100000", "0000FF"))));
  auto inner = std::make_shared<CFIShape>();
  inner->parent = outer.get();
  inner->groupModel = std::make_shared<CT_WordprocessingGroup>();
  inner->groupModel->grpSpPr = reader.GroupProperties(Element("grpSpPr", "", "<a:grpFill/>"));

  struct Case {
    CFIShape* parent;
    std::string groupFill;  // replaces the inner group's fill when not empty
    bool hasFill;
    uint32_t colour;
  } cases[] = {
      {inner.get(), "", true, 0x7F007F},  // inner passes on the outer group's gradient
      {outer.get(), "", true, 0x7F007F},
      {inner.get(), Element("solidFill", "", R"(<a:srgbClr val="00FF00"/>)"), true, 0x00FF00},
      {inner.get(), Element("noFill", "", ""), false, 0x80000000},
      {inner.get(), Element("pattFill", "", ""), true, kDefault},  // a pattern still gives the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groupFill);
    if (!c.groupFill.empty()) inner->groupModel->grpSpPr = reader.GroupProperties(Element("grpSpPr", "", c.groupFill));
    EG_FillProperties fill = reader.Fill(Element("grpFill", "", ""));
    auto member = reader.NewObject(c.parent);
    member->flags = 0;
    reader.ApplyShapeFill(fill);
    EXPECT_EQ((member->flags & CFIShape::kHasFill) != 0, c.hasFill);
    EXPECT_EQ(member->fillColor, c.colour);
  }
  // The groups' own fills are left as read, for the next member and for the stored drawing.
  const CT_GradientFillProperties& outerGradient = *outer->groupModel->grpSpPr.fill.gradFill;
  ASSERT_TRUE(outerGradient.gsLst);
  EXPECT_EQ(outerGradient.gsLst->gs.size(), 2u);
  EXPECT_EQ(outerGradient.flip, -1);
}

// Every grpFill member copies its group's fill: what such copies take in one import is
// bounded, so that a huge group gradient with many members cannot cost their product.
TEST(FillResolution, GroupFillCopiesAreBounded) {
  DmlReader reader;
  std::string stops;
  for (int i = 0; i < 10; ++i) stops += Stop("50000", "FF0000");
  auto group = std::make_shared<CFIShape>();
  group->groupModel = std::make_shared<CT_WordprocessingGroup>();
  group->groupModel->grpSpPr = reader.GroupProperties(Element("grpSpPr", "", Gradient(stops)));
  EXPECT_EQ(reader.Drawing().groupFillBudget, DrawingImportState::kGroupFillBudget);
  reader.Drawing().groupFillBudget = 25;  // one for the fill and one per stop: two copies
  std::vector<uint32_t> colours;
  for (int i = 0; i < 3; ++i) {
    EG_FillProperties fill = reader.Fill(Element("grpFill", "", ""));
    auto member = reader.NewObject(group.get());
    reader.ApplyShapeFill(fill);
    colours.push_back(member->fillColor);
  }
  // Red at 50000 and the white stop added at 100000 average to red with a quarter white.
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x3F3FFF, 0x3F3FFF, kDefault}));
  EXPECT_EQ(reader.Drawing().groupFillBudget, 0u);
}

// Fills shared through a merge are resolved as copies.
TEST(FillResolution, SharedRecordsAreNotChanged) {
  DmlReader reader;
  const EG_FillProperties parent = reader.Fill(Gradient(Stop("60000", "FF0000")));
  EG_FillProperties child;
  MergeFill(child, parent);
  ASSERT_EQ(child.gradFill, parent.gradFill);
  reader.NewObject();
  reader.ApplyShapeFill(child);
  ASSERT_TRUE(parent.gradFill->gsLst);
  EXPECT_EQ(parent.gradFill->gsLst->gs.size(), 1u);
  EXPECT_EQ(parent.gradFill->rotWithShape, kUnset32);

  const EG_FillProperties solidParent = reader.Fill(Element("solidFill", "", ""));
  EG_FillProperties solidChild;
  MergeFill(solidChild, solidParent);
  reader.ApplyShapeFill(solidChild);
  EXPECT_FALSE(solidParent.solidFill->color.Defined());
  EXPECT_EQ(solidChild.solidFill->color.Packed(), kDefault);
}

TEST(FillResolution, LineDefaults) {
  DmlReader reader;
  struct Case {
    std::string attributes, children;
    bool hasLine;
    int32_t width;  // twips
    std::function<void(const CT_LineProperties&)> check;
  } cases[] = {
      {"", "", false, 15,
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.w, 9525);
         EXPECT_EQ(l.fill.kind, Id(El::noFill));
         EXPECT_EQ(l.cap, -1) << "a line without fill gets no cap, compound or alignment";
         EXPECT_EQ(l.cmpd, -1);
         EXPECT_EQ(l.algn, -1);
         EXPECT_EQ(l.dash.prstDash, names::kDashSolid);
         EXPECT_EQ(l.join.kind, Id(El::round));
       }},
      {R"(w="12700")", R"(<a:solidFill><a:srgbClr val="000000"/></a:solidFill>)", true, 20,
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.fill.solidFill->color.Packed(), 0u);
         EXPECT_EQ(l.fill.solidFill->color.alpha, 100000u);
         EXPECT_EQ(l.cap, names::kCapFlat);
         EXPECT_EQ(l.cmpd, names::kCompoundSingle);
         EXPECT_EQ(l.algn, names::kAlignCenter);
         EXPECT_EQ(l.headEnd.type, names::kLineEndNone);
         EXPECT_EQ(l.headEnd.w, names::kLineEndMedium);
         EXPECT_EQ(l.tailEnd.len, names::kLineEndMedium);
       }},
      {R"(w="953")", "<a:solidFill/><a:miter/>", true, 2,
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.fill.solidFill->color.Packed(), kDefault);
         EXPECT_EQ(l.join.lim, 800000);
       }},
      {R"(w="6350" cap="sq")", R"(<a:pattFill prst="cross"/><a:custDash><a:ds d="1" sp="2"/></a:custDash><a:bevel/>)", true, 10,
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.fill.kind, Id(El::solidFill));
         EXPECT_EQ(l.fill.solidFill->color.Packed(), kDefault);
         EXPECT_EQ(l.dash.kind, Id(El::custDash)) << "a custom dash stays";
         EXPECT_EQ(l.join.kind, Id(El::bevel));
         EXPECT_EQ(l.cap, 2);
       }},
      {"", R"(<a:gradFill><a:gsLst>)" + Stop("0", "FF0000") + Stop("100000", "0000FF") + "</a:gsLst></a:gradFill><a:prstDash/>",
       true, 15,
       [](const CT_LineProperties& l) {
         EXPECT_EQ(l.fill.kind, Id(El::solidFill));
         EXPECT_EQ(l.fill.solidFill->color.Packed(), 0x7F007Fu);
         EXPECT_EQ(l.dash.prstDash, names::kDashSolid);
       }},
      // The widest line there is; anything wider is no width.
      {R"(w="20116800")", "<a:solidFill/>", true, 31680, [](const CT_LineProperties&) {}},
      {R"(w="20116801")", "<a:solidFill/>", true, 15, [](const CT_LineProperties&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes + c.children);
    CT_LineProperties line = reader.Line(Element("ln", c.attributes, c.children));
    auto shape = reader.NewObject();
    shape->flags = 0;
    reader.ApplyShapeLine(line);
    EXPECT_EQ((shape->flags & CFIShape::kHasLine) != 0, c.hasLine);
    EXPECT_EQ(shape->lineWidth, c.width);
    c.check(line);
  }
}

TEST(FillResolution, EmuToTwipsTruncatesTowardZeroWithinRange) {
  struct Case {
    int64_t emu;
    int32_t twips;
  } cases[] = {{914400, 1440}, {-317, 0}, {-318, 0}, {-953, -1}, {318, 1}, {317, 0},
               {54546084646500, INT32_MAX}, {-54546084646500, INT32_MIN}, {INT64_MAX, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(EmuToTwips32(c.emu), c.twips) << c.emu;
}

}  // namespace
}  // namespace kw
