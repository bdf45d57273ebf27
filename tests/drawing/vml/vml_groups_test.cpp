// VML groups as the import's object tree holds them: the members in the group's coordinate
// space, rescaled to the group's own box; diagram groups dropped, canvases kept; image
// members leave the group's box alone.
#include <gtest/gtest.h>

#include "import/text_boxes/text_box_test_support.h"

namespace kw {
namespace {

using textboxtest::Importer;

std::vector<std::shared_ptr<CFIShape>> TopLevel(const std::string& pict) {
  fieldtest::Package p;
  p.body = "<w:p><w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\">" + pict + "</w:pict></w:r></w:p>";
  const std::vector<uint8_t> package = importtest::BuildPackage(p.Build());
  Importer imp(package, 0);
  EXPECT_EQ(imp.Run(), 0u);
  std::vector<std::shared_ptr<CFIShape>> out;
  for (const auto& block : imp.MainStory())
    for (const auto& s : block->anchoredShapes) out.push_back(s);
  return out;
}

const std::string kBox = "<v:textbox><w:txbxContent><w:p><w:r><w:t>t</w:t></w:r></w:p></w:txbxContent></v:textbox>";

TEST(VmlGroups, MembersAreRescaledFromTheCoordinateSpaceToTheGroupsBox) {
  // 100 x 50 points = 2000 x 1000 twips over a space of 1000 x 500 from (10, 20).
  const auto objects = TopLevel(
      "<v:group style=\"position:absolute;margin-left:5pt;width:100pt;height:50pt\" coordsize=\"1000,500\" "
      "coordorigin=\"10,20\"><v:image style=\"left:0;top:0;width:9999;height:9999\"/>"
      "<v:rect style=\"position:absolute;left:110;top:70;width:200;height:100\">" + kBox +
      "</v:rect><v:rect style=\"width:0;height:100\"/></v:group>");
  ASSERT_EQ(objects.size(), 1u);
  const CFIShape& group = *objects[0];
  EXPECT_TRUE(group.IsGroup());
  EXPECT_EQ((std::array<int32_t, 4>{group.left, group.top, group.right, group.bottom}),
            (std::array<int32_t, 4>{100, 0, 2100, 1000}));
  EXPECT_EQ((std::array<int32_t, 4>{group.childLeft, group.childTop, group.childRight, group.childBottom}),
            (std::array<int32_t, 4>{20, 40, 2020, 1040}));
  // The member of no width is gone; the other is scaled by two (220, 140, 620, 340), and
  // as the text frame it became, grown by half its 15-twip line on each side.
  ASSERT_EQ(group.children.size(), 1u);
  const CFIShape& member = *group.children[0];
  EXPECT_EQ((std::array<int32_t, 4>{member.left, member.top, member.right, member.bottom}),
            (std::array<int32_t, 4>{220 - 7, 140 - 7, 620 + 8, 340 + 8}));
  EXPECT_EQ(member.depth, 2);
  EXPECT_FALSE(member.textBlocks.empty());
}

TEST(VmlGroups, DiagramGroupsAreDroppedAndCanvasesKept) {
  const std::string members = "<v:rect style=\"position:absolute;left:0;top:0;width:50;height:50\">" + kBox + "</v:rect>";
  for (const char* editas : {"orgchart", "cycle", "radial", "stacked", "venn", "bullseye"}) {
    SCOPED_TRACE(editas);
    EXPECT_TRUE(TopLevel(std::string("<v:group editas=\"") + editas +
                         "\" style=\"width:100pt;height:50pt\" coordsize=\"100,50\">" + members + "</v:group>")
                    .empty());
  }
  const auto canvas =
      TopLevel("<v:group editas=\"canvas\" style=\"width:100pt;height:50pt\" coordsize=\"100,50\">" + members + "</v:group>");
  ASSERT_EQ(canvas.size(), 1u);
  EXPECT_TRUE(canvas[0]->Has(CFIShape::kCanvas));
  // A canvas takes its own size as its coordinate space: its members are not rescaled
  // (its text box keeps its left edge, 0, less half its line).
  EXPECT_EQ(canvas[0]->childRight - canvas[0]->childLeft, 2000);
  ASSERT_EQ(canvas[0]->children.size(), 1u);
  EXPECT_EQ(canvas[0]->children[0]->left, -7);
}

}  // namespace
}  // namespace kw
