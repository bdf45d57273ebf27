// The object tree: members linked into groups, the anchor context a tree shares, the
// placement defaults, rescaling, the layout of groups into host coordinates and the fit
// of header and footer objects.
#include "drawing/objects/object_tree.h"

#include <gtest/gtest.h>

#include <memory>

#include "import/text_block.h"

namespace kw {
namespace {

// Builds small trees of shapes in memory, runs one tree operation on them and checks the resulting
// coordinates, flags and links. Box makes a leaf and Group a shape with a second rectangle that
// gives its members' coordinate space. AddChild ties them together: the parent shares ownership of
// the member, and the member points back and takes over the parent's anchor context. Layout then
// works from the top down, because members are placed with values already computed for their
// group.
std::shared_ptr<CFIShape> Box(int32_t l, int32_t t, int32_t r, int32_t b) {
  auto s = std::make_shared<CFIShape>();
  s->left = l;
  s->top = t;
  s->right = r;
  s->bottom = b;
  return s;
}

// The first rectangle places the group in its parent's space; the second is the space in which the
// members' coordinates are given. Layout moves a member by the difference of the two origins, so
// with left 0 and childLeft 1000 a member at 1000 ends up at 0.
std::shared_ptr<CFIShape> Group(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cl, int32_t ct, int32_t cr,
                                int32_t cb) {
  auto g = Box(l, t, r, b);
  g->flags |= CFIShape::kGroup;
  g->childLeft = cl;
  g->childTop = ct;
  g->childRight = cr;
  g->childBottom = cb;
  return g;
}

// One empty block is enough to make a shape count as having text.
void GiveText(CFIShape& s) { s.textBlocks.push_back(std::make_shared<TBlock>()); }

TEST(ObjectTree, NewObjectsTakeTheirDefaults) {
  const CFIShape plain, inCell(true);
  EXPECT_EQ(plain.flags, CFIShape::kHasLine | CFIShape::kHasFill);
  EXPECT_EQ(inCell.flags, CFIShape::kHasLine | CFIShape::kHasFill | CFIShape::kLayoutInCell);
  EXPECT_EQ(plain.leftInset, 144);
  EXPECT_EQ(plain.topInset, 72);
  EXPECT_EQ(plain.wrapDistance.left, 180);
  EXPECT_EQ(plain.wrapDistance.top, 0);
  // Half of this default width is what a text box grows by on each side during layout.
  EXPECT_EQ(plain.lineWidth, 15);
  EXPECT_EQ(plain.wrapMode, 3);
  EXPECT_EQ(plain.opacity, 0x10000);
  EXPECT_EQ(plain.coordSizeWidth, 1000);
  // Here -1 stands for "not given". FinishPlacementDefaults later turns it into 2, so code that
  // runs before that call must expect -1.
  EXPECT_EQ(plain.hRelativeFrom, -1);
  EXPECT_EQ(plain.hPct, kUnsetPercent32);
  EXPECT_EQ(plain.widthRelativeFrom, 1);
  const CFObj obj;
  EXPECT_EQ(obj.format, -1);
  EXPECT_EQ(obj.scaleX, 100);
  EXPECT_EQ(obj.xmlHeader.version, 100u);
  EXPECT_EQ(obj.xmlHeader.offset, 16u);
  EXPECT_EQ(obj.transparentColor, kNoTransparentColour);
  EXPECT_EQ(obj.placeableHeader[0], 0xD7);
  EXPECT_EQ(obj.placeableHeader[3], 0x9A);
}

TEST(ObjectTree, ChildrenTakeTheParentsContextAndAreNumberedAgainWhenCompacted) {
  auto group = Group(0, 0, 100, 100, 0, 0, 100, 100);
  // The context is assigned directly and therefore has to be complete before the members are
  // added, since AddChild copies it at that moment.
  group->storyKind = 2;
  group->headerFooterKind = 4;
  group->sectionIndex = 3;
  group->anchorPosition = 17;
  group->flags |= CFIShape::kPageAnchored;
  auto a = Box(0, 0, 1, 1), b = Box(0, 0, 1, 1), c = Box(0, 0, 1, 1);
  AddChild(*group, a);
  AddChild(*group, b);
  AddChild(*group, c);
  EXPECT_EQ(b->parent, group.get());
  // Member indexes count from 1, and a member of a top-level group has depth 2.
  EXPECT_EQ(b->index, 2u);
  EXPECT_EQ(b->depth, 2);
  EXPECT_EQ(b->storyKind, 2u);
  EXPECT_EQ(b->headerFooterKind, 4u);
  EXPECT_EQ(b->sectionIndex, 3u);
  EXPECT_EQ(b->anchorPosition, 17u);
  EXPECT_TRUE(b->Has(CFIShape::kHasParent));
  EXPECT_TRUE(b->Has(CFIShape::kPageAnchored));
  // Members are removed in two steps: clear the slot, then compact. Compacting closes the gap and
  // renumbers what follows, so c goes from index 3 to 2.
  group->children[1] = nullptr;
  CompactChildren(*group);
  ASSERT_EQ(group->children.size(), 2u);
  EXPECT_EQ(c->index, 2u);
  // Once there are members, the anchor must be changed through this setter, which carries the
  // value down the tree; assigning the field would leave the members behind.
  group->SetAnchorPosition(40);
  EXPECT_EQ(c->anchorPosition, 40u);
}

TEST(ObjectTree, TopLevelHeaderAndFooterObjectsArePageAnchoredByTheirVerticalReference) {
  struct Case {
    uint32_t storyKind;
    int32_t code;
    bool pageAnchored;
  };
  // In a header or footer story the codes 2, 3 and -1 leave the object anchored to its paragraph,
  // and the other codes listed anchor it to the page. In the main story, kind 0, code 1 does not
  // set the mark.
  const Case cases[] = {{2, 0, true}, {2, 1, true}, {2, 2, false}, {2, 3, false}, {2, 4, true}, {2, 7, true},
                        {2, -1, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storyKind << "/" << c.code);
    auto top = Group(0, 0, 10, 10, 0, 0, 10, 10);
    auto member = Box(0, 0, 1, 1);
    AddChild(*top, member);
    SetTextPosition(*top, c.storyKind, 1, 0, 5);
    SetVerticalRelativeFrom(*top, c.code);
    EXPECT_EQ(top->Has(CFIShape::kPageAnchored), c.pageAnchored);
    EXPECT_EQ(member->Has(CFIShape::kPageAnchored), c.pageAnchored);
    EXPECT_EQ(member->storyKind, c.storyKind);
    // A member's own reference changes nothing.
    SetVerticalRelativeFrom(*member, c.pageAnchored ? 2 : 1);
    EXPECT_EQ(member->Has(CFIShape::kPageAnchored), c.pageAnchored);
  }
  // The anchor context given after the reference derives the mark too.
  auto late = Box(0, 0, 1, 1);
  // Assigning the field derives nothing. The mark appears when SetTextPosition supplies the story
  // kind, so the two facts may arrive in either order.
  late->vRelativeFrom = 1;
  SetTextPosition(*late, 2, 0, 0, 1);
  EXPECT_TRUE(late->Has(CFIShape::kPageAnchored));
}

TEST(ObjectTree, PlacementDefaults) {
  struct Case {
    int32_t align, pct;
    int32_t wantAlign, wantPct;
  };
  const Case cases[] = {
      {-1, kUnsetPercent32, 0, kUnsetPercent32},  // neither: absolute offset
      {2, 50000, 2, kUnsetPercent32},             // both: the alignment wins
      {-1, 50000, -1, 50000},
      {3, kUnsetPercent32, 3, kUnsetPercent32},
  };
  for (const Case& c : cases) {
    CFIShape s;
    s.hAlign = s.vAlign = c.align;
    s.hPct = s.vPct = c.pct;
    FinishPlacementDefaults(s);
    EXPECT_EQ(s.hAlign, c.wantAlign);
    EXPECT_EQ(s.hPct, c.wantPct);
    EXPECT_EQ(s.vAlign, c.wantAlign);
    EXPECT_EQ(s.vPct, c.wantPct);
    EXPECT_EQ(s.hRelativeFrom, 2);
    EXPECT_EQ(s.vRelativeFrom, 2);
  }
  // A header object page-anchored before the defaults is paragraph-anchored after them.
  CFIShape header;
  header.storyKind = 2;
  header.flags |= CFIShape::kPageAnchored;
  // The vertical reference was never given, so it becomes 2, and the page mark is derived again
  // from that value. Code that needs the final mark must read it after this call.
  FinishPlacementDefaults(header);
  EXPECT_FALSE(header.Has(CFIShape::kPageAnchored));
  CFIShape kept;
  kept.hRelativeFrom = 5;
  // A reference of 0 is a real value and must not be mistaken for a missing one.
  kept.vRelativeFrom = 0;
  FinishPlacementDefaults(kept);
  EXPECT_EQ(kept.hRelativeFrom, 5);
  EXPECT_EQ(kept.vRelativeFrom, 0);
}

TEST(ObjectTree, RescalingReachesEveryLevelAndStaysIn32Bits) {
  auto top = Group(0, 0, 2000, 1000, 0, 0, 1000, 1000);
  auto inner = Group(100, 100, 300, 300, 0, 0, 200, 200);
  auto leaf = Box(10, 20, 30, 41);
  AddChild(*inner, leaf);
  AddChild(*top, inner);
  // The arguments are numerator and denominator for x, then for y. Here x doubles and y stays, and
  // a group's child space is scaled along with its rectangle, so the inner childRight goes from
  // 200 to 400.
  RescaleTree(*top, 2000, 1000, 1, 1);
  EXPECT_EQ(top->childRight, 2000);
  EXPECT_EQ(inner->left, 200);
  EXPECT_EQ(inner->right, 600);
  EXPECT_EQ(inner->top, 100);
  EXPECT_EQ(inner->childRight, 400);
  EXPECT_EQ(leaf->left, 20);
  EXPECT_EQ(leaf->right, 60);
  // The leaf's bottom is 41, and half of it, 20.5, becomes 21.
  RescaleTree(*top, 1, 2, 1, 2);  // rounded half away from zero
  EXPECT_EQ(leaf->bottom, 21);
  RescaleTree(*top, INT32_MAX, 1, 7, 0);  // clamped; a zero denominator leaves y alone
  EXPECT_EQ(leaf->right, INT32_MAX);
  EXPECT_EQ(leaf->bottom, 21);
}

TEST(ObjectTree, GroupLayoutMovesMembersIntoTheGroupsRectangle) {
  auto group = Group(0, 0, 2000, 2000, 1000, 1000, 3000, 3000);
  auto member = Box(1000, 1000, 1500, 1400);
  AddChild(*group, member);
  // The child origin 1000 maps to the group's left edge 0, so the member's left goes from 1000 to
  // 0 and its right from 1500 to 500.
  LayoutGroup(*group);
  EXPECT_EQ(member->posX, 0);
  EXPECT_EQ(member->posY, 0);
  EXPECT_EQ(member->right, 500);

  // Nested groups: the inner one moves with its child space; its members follow it.
  auto outer = Group(500, 200, 2500, 1200, 0, 0, 2000, 1000);
  auto inner = Group(100, 100, 600, 400, 1000, 1000, 1500, 1300);
  auto leaf = Box(1100, 1000, 1200, 1050);
  AddChild(*inner, leaf);
  AddChild(*outer, inner);
  // The inner group moves by 500 in x and 200 in y, and its child origin moves by the same
  // amounts, to 1500 and 1200. The leaf is then placed with these updated values: 1100 + 600 -
  // 1500 = 200 and 1000 + 300 - 1200 = 100. Visiting a member before its group would use the old
  // origin.
  LayoutGroup(*outer);
  EXPECT_EQ(outer->posX, 500);
  EXPECT_EQ(inner->left, 600);
  EXPECT_EQ(inner->childLeft, 1500);
  EXPECT_EQ(leaf->posX, 1100 + 600 - 1500);
  EXPECT_EQ(leaf->posY, 1000 + 300 - 1200);
}

TEST(ObjectTree, TextBoxesGrowByHalfTheirOutline) {
  auto box = Box(100, 100, 200, 200);
  GiveText(*box);
  LayoutGroup(*box);  // a single object
  // Half of the 15-wide outline is 7.5. The edges 92.5 and 207.5 come out as 93 and 208, so the
  // box grows by the whole 15, and its position follows the new left edge. The growth needs both a
  // line and text, as the next two shapes show.
  EXPECT_EQ(box->left, 93);
  EXPECT_EQ(box->top, 93);
  EXPECT_EQ(box->right, 208);
  EXPECT_EQ(box->bottom, 208);
  EXPECT_EQ(box->posX, 93);
  auto noLine = Box(100, 100, 200, 200);
  GiveText(*noLine);
  noLine->flags &= ~CFIShape::kHasLine;
  LayoutGroup(*noLine);
  EXPECT_EQ(noLine->left, 100);
  auto noText = Box(100, 100, 200, 200);
  LayoutGroup(*noText);
  EXPECT_EQ(noText->right, 200);
}

TEST(ObjectTree, AWrappingGroupWrapsThroughItsFirstMemberWithTextOrPicture) {
  auto group = Group(1000, 1000, 5000, 3000, 0, 0, 4000, 2000);
  group->wrapMode = 2;
  group->wrapDistance.left = 100;
  group->wrapDistance.top = 50;
  group->wrapDistance.right = 120;
  group->wrapDistance.bottom = 60;
  auto shape = Box(0, 0, 1000, 1000);
  auto pictured = Box(1000, 500, 2000, 1500);
  pictured->picture = std::make_shared<CFObj>();
  pictured->wrapDistance.top = 5000;  // its own larger distance stays
  auto later = Box(0, 0, 500, 500);
  GiveText(*later);
  // The order matters here. The first shape has neither text nor picture and is passed over, so
  // the pictured one is chosen before the later one with text.
  for (auto& m : {shape, pictured, later}) AddChild(*group, m);
  LayoutGroup(*group);
  EXPECT_EQ(shape->wrapDistance.left, 0);  // members do not push text aside
  EXPECT_EQ(shape->wrapDistance.right, 0);
  EXPECT_EQ(pictured->wrapMode, 2);
  // The group's distance is extended by the gap between the member and the group's edge: 100 +
  // 1000 on the left, 120 + (4000 - 2000) on the right and 60 + (2000 - 1500) at the bottom. The
  // top would be 50 + 500 = 550, which is less than the member's own 5000.
  EXPECT_EQ(pictured->wrapDistance.left, 100 + 1000);
  EXPECT_EQ(pictured->wrapDistance.top, 5000);
  EXPECT_EQ(pictured->wrapDistance.right, 120 + 2000);
  EXPECT_EQ(pictured->wrapDistance.bottom, 60 + 500);
  EXPECT_EQ(later->wrapMode, 3);
  // Without wrapping the members keep their distances.
  auto open = Group(0, 0, 10, 10, 0, 0, 10, 10);
  auto kept = Box(0, 0, 5, 5);
  AddChild(*open, kept);
  LayoutGroup(*open);
  EXPECT_EQ(kept->wrapDistance.left, 180);
}

TEST(ObjectTree, PlacedMembersReportTheirBoundsAndTheWrappingMember) {
  auto group = Group(0, 0, 4000, 2000, 100, 100, 4100, 2100);
  group->posX = 3000;
  group->posY = 600;
  auto a = Box(100, 300, 600, 800);
  auto inner = Group(1100, 100, 2100, 1100, 0, 0, 1000, 1000);
  auto b = Box(0, 0, 200, 300);
  b->picture = std::make_shared<CFObj>();
  AddChild(*inner, b);
  AddChild(*group, a);
  AddChild(*group, inner);
  // Members are placed from the group's posX and posY, which the caller sets beforehand, and not
  // from its rectangle. For a this gives 3000 + 100 - 100 = 3000 and 600 + 300 - 100 = 800.
  const PlacedMembers placed = PlaceGroupMembers(*group);
  EXPECT_EQ(a->posX, 3000);
  EXPECT_EQ(a->posY, 800);
  EXPECT_EQ(inner->posX, 4000);
  EXPECT_EQ(b->posX, 4000);
  EXPECT_EQ(b->posY, 600);
  EXPECT_EQ(placed.wrappingMember, b.get());
  // The bounds come from the two leaves: a covers 3000 to 3500 by 800 to 1300, and b covers 4000
  // to 4200 by 600 to 900. The inner group's own rectangle would reach 5000 by 1600 and is not
  // counted.
  EXPECT_EQ(placed.left, 3000);
  EXPECT_EQ(placed.top, 600);
  EXPECT_EQ(placed.right, 4200);
  EXPECT_EQ(placed.bottom, 1300);
  // Moves the members at all levels down by 50 but leaves the group's own posY as it was, so a
  // caller that wants the group moved too must do that itself.
  ShiftGroup(*group, 50);
  EXPECT_EQ(b->posY, 650);
  EXPECT_EQ(group->posY, 600);
  auto empty = Group(0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_TRUE(PlaceGroupMembers(*empty).Empty());
}

TEST(ObjectTree, HeaderAndFooterObjectsMustFitHalfThePage) {
  struct Case {
    const char* what;
    uint32_t storyKind;
    int32_t top, bottom;
    bool pageAnchored, member, ignored;
    bool fits, ignoredAfter;
    int32_t wrapAfter;
  };
  // The page height used below is 15840, so the limit is 7920. The third case is just 30 high but
  // ends at 7930, which shows that the bottom edge counts and not only the height.
  const Case cases[] = {
      {"small header object", 2, 0, 7000, false, false, false, true, false, 2},
      {"taller than half the page", 2, 0, 8000, false, false, false, false, true, 2},
      {"ends below half the page", 2, 7900, 7930, false, false, false, false, true, 2},
      {"page-anchored: kept, wraps not", 2, 0, 8000, true, false, false, true, false, 3},
      {"a member", 2, 0, 8000, false, true, false, true, false, 2},
      {"the main story", 0, 0, 15000, false, false, false, true, false, 2},
      {"ignored already", 0, 0, 10, false, false, true, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFIShape s;
    s.storyKind = c.storyKind;
    s.top = c.top;
    s.bottom = c.bottom;
    s.wrapMode = 2;
    if (c.pageAnchored) s.flags |= CFIShape::kPageAnchored;
    if (c.member) {
      // The member is faked by its depth and flag alone; no parent is linked, and the check does
      // not need one.
      s.depth = 2;
      s.flags |= CFIShape::kHasParent;
    }
    if (c.ignored) s.flags |= CFIShape::kDropText;
    EXPECT_EQ(CheckHeaderFooterFit(&s, 15840), c.fits);
    EXPECT_EQ(s.Has(CFIShape::kDropText), c.ignoredAfter);
    EXPECT_EQ(s.wrapMode, c.wrapAfter);
  }
  // A missing object counts as fitting, so callers need no test for null.
  EXPECT_TRUE(CheckHeaderFooterFit(nullptr, 15840));
}

TEST(ObjectTree, OleReferencesAreKeptOnlyWhenTheyCanBeStored) {
  struct Case {
    const char* what;
    uint32_t shapeId;
    bool embedded;
    int32_t type, aspect, relType;
    const char16_t* part;
    bool usable;
  };
  // The first row is accepted, and the refused rows depart from it. The link changes just the
  // type, for instance, and the last row just the part name. The embedded row shows that a missing
  // shape id is no obstacle for an embedded object.
  const Case cases[] = {
      {"with a shape id", 5, false, COleObject::kEmbed, COleObject::kContent, 118, u"/word/embeddings/o.bin", true},
      {"embedded", 0, true, COleObject::kEmbed, COleObject::kContent, 40, u"/word/embeddings/o.bin", true},
      {"neither", 0, false, COleObject::kEmbed, COleObject::kContent, 118, u"/word/embeddings/o.bin", false},
      {"a link", 5, false, COleObject::kLink, COleObject::kContent, 118, u"/word/embeddings/o.bin", false},
      {"drawn as an icon", 5, false, COleObject::kEmbed, COleObject::kIcon, 118, u"/word/embeddings/o.bin", false},
      {"another relationship", 5, false, COleObject::kEmbed, COleObject::kContent, 110, u"/word/media/o.png", false},
      {"no part", 5, false, COleObject::kEmbed, COleObject::kContent, 118, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    COleObject o(c.embedded);
    o.shapeId = c.shapeId;
    o.type = c.type;
    o.drawAspect = c.aspect;
    o.relType = c.relType;
    o.partName = c.part;
    EXPECT_EQ(o.IsUsable(), c.usable);
  }
}

TEST(ObjectTree, DeepTreesAreWalkedAndReleasedWithoutRecursion) {
  auto top = Group(0, 0, 10, 10, 0, 0, 10, 10);
  // A plain pointer is enough while the tree is being built, because each group is owned by its
  // parent once it has been added. It must not be used after top is released.
  CFIShape* last = top.get();
  for (int i = 0; i < 200000; ++i) {
    auto g = Group(0, 0, 10, 10, 0, 0, 10, 10);
    AddChild(*last, g);
    last = g.get();
  }
  SetTextPosition(*top, 0, 0, 0, 9);
  EXPECT_EQ(last->anchorPosition, 9u);
  LayoutGroup(*top);
  RescaleTree(*top, 2, 1, 2, 1);
  // The group origins are all 0, so layout leaves the deepest group's right edge at 10 and the
  // rescaling doubles it. The value 20 proves that both walks got to the last level.
  EXPECT_EQ(last->right, 20);
  top.reset();  // the destructor must not recurse 200000 levels
}

}  // namespace
}  // namespace kw
