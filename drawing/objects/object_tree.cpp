/*
 * Keeps the links and anchor context of CFIShape trees consistent and computes member positions
 * from the child space of their groups. AddChild and the setters spread context downward, while
 * RescaleTree, LayoutGroup and PlaceGroupMembers work on coordinates. The walks handle a group
 * before its members, because a member's values are derived from its owner's. LayoutGroup moves
 * the rectangles themselves, whereas PlaceGroupMembers sets positions and leaves the rectangles in
 * child space apart from the line allowance. Both apply that allowance, so a second layout of the
 * same tree would widen outlined text boxes again.
 */
#include "drawing/objects/object_tree.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "util/value_parsers.h"

namespace kw {

namespace {

constexpr uint32_t kHeaderFooterStory = 2;

bool IsTopLevelHeaderFooterObject(const CFIShape& node) { return node.storyKind == kHeaderFooterStory && node.depth == 1; }

bool PageAnchoringReference(int32_t code) { return code == 0 || code == 1 || (code >= 4 && code <= 7); }

// Calls fn on the node and every descendant, parents before children.
template <class Fn>
void ForTree(CFIShape& node, Fn fn) {
  std::vector<CFIShape*> pending{&node};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    fn(*s);
    // Pushed in reverse, so the first child is popped first and the walk follows document order.
    for (auto it = s->children.rbegin(); it != s->children.rend(); ++it)
      if (*it) pending.push_back(it->get());
  }
}

// The callers test den for zero before they get here.
int32_t Scale(int32_t v, int32_t num, int32_t den) { return ClampTwips(MulDiv64(v, num, den)); }

bool HoldsTextOrPicture(const CFIShape& s) { return s.HasText() || s.picture != nullptr; }

}  // namespace

// Coordinates are summed in 64 bits and saturated here, so extreme document values stop at the
// 32-bit limits instead of wrapping.
int32_t ClampTwips(int64_t value) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void AddChild(CFIShape& parent, const std::shared_ptr<CFIShape>& child) {
  if (!child) return;
  parent.children.push_back(child);
  child->parent = &parent;
  child->index = static_cast<uint32_t>(parent.children.size());
  // Set before SetTextPosition, which treats depth 1 in a header or footer as top level and would
  // work out kPageAnchored from the child's own reference. Descendants keep their depth, so groups
  // have to be linked from the top down.
  child->depth = parent.depth + 1;
  SetTextPosition(*child, parent.storyKind, parent.headerFooterKind, parent.sectionIndex, parent.anchorPosition);
  child->flags |= CFIShape::kHasParent;
  if (parent.Has(CFIShape::kPageAnchored)) child->flags |= CFIShape::kPageAnchored;
}

void CompactChildren(CFIShape& node) {
  // Nulls go first, so the numbering has no gaps: a, null, b becomes a = 1, b = 2.
  std::erase(node.children, nullptr);
  uint32_t n = 0;
  for (auto& c : node.children) {
    c->parent = &node;
    c->index = ++n;
  }
}

void SetTextPosition(CFIShape& node, uint32_t storyKind, uint32_t headerFooterKind, uint32_t sectionIndex,
                     uint32_t anchorPosition) {
  ForTree(node, [&](CFIShape& s) {
    s.storyKind = storyKind;
    s.headerFooterKind = headerFooterKind;
    s.sectionIndex = sectionIndex;
    s.anchorPosition = anchorPosition;
  });
  // SetVerticalRelativeFrom makes the same test, so for a top-level object the flag comes out
  // right whichever of the two is called last.
  if (IsTopLevelHeaderFooterObject(node)) SetPageAnchored(node, PageAnchoringReference(node.vRelativeFrom));
}

void SetVerticalRelativeFrom(CFIShape& node, int32_t code) {
  node.vRelativeFrom = code;
  if (IsTopLevelHeaderFooterObject(node)) SetPageAnchored(node, PageAnchoringReference(code));
}

void SetPageAnchored(CFIShape& node, bool on) {
  ForTree(node, [&](CFIShape& s) { s.Set(CFIShape::kPageAnchored, on); });
}

void FinishPlacementDefaults(CFIShape& node) {
  if (node.hRelativeFrom < 0) node.hRelativeFrom = 2;
  // Goes through the setter, not the field, so that kPageAnchored is brought in line with the new
  // reference.
  if (node.vRelativeFrom < 0) SetVerticalRelativeFrom(node, 2);
  // Afterwards one of the two is in force: alignment 1 with a percentage loses the percentage,
  // alignment -1 with a percentage keeps it, and alignment -1 without one becomes 0.
  if (node.hAlign >= 0) node.hPct = kUnsetPercent32;
  else if (node.hPct == kUnsetPercent32) node.hAlign = 0;
  if (node.vAlign >= 0) node.vPct = kUnsetPercent32;
  else if (node.vPct == kUnsetPercent32) node.vAlign = 0;
}

// The node's own rectangle is not scaled, only its child space and what lies below. A member
// group's rectangle is scaled with its siblings and its child space when it is popped, so each
// value is scaled once. With 3 / 2, a member from 100 to 300 becomes 150 to 450.
void RescaleTree(CFIShape& node, int32_t numX, int32_t denX, int32_t numY, int32_t denY) {
  const bool x = denX != 0, y = denY != 0;
  std::vector<CFIShape*> groups{&node};
  while (!groups.empty()) {
    CFIShape* g = groups.back();
    groups.pop_back();
    if (x) {
      g->childLeft = Scale(g->childLeft, numX, denX);
      g->childRight = Scale(g->childRight, numX, denX);
    }
    if (y) {
      g->childTop = Scale(g->childTop, numY, denY);
      g->childBottom = Scale(g->childBottom, numY, denY);
    }
    for (auto& c : g->children) {
      if (!c) continue;
      if (x) {
        c->left = Scale(c->left, numX, denX);
        c->right = Scale(c->right, numX, denX);
      }
      if (y) {
        c->top = Scale(c->top, numY, denY);
        c->bottom = Scale(c->bottom, numY, denY);
      }
      if (c->IsGroup()) groups.push_back(c.get());
    }
  }
}

void ApplyLineAllowance(CFIShape& node) {
  if (!node.HasText() || !node.Has(CFIShape::kHasLine)) return;
  // A width of 15 moves left and top by 7 and right and bottom by 8, so the box grows by exactly
  // 15. Each call grows it again.
  const int64_t w = node.lineWidth;
  node.left = ClampTwips(node.left - (w >> 1));
  node.top = ClampTwips(node.top - (w >> 1));
  node.right = ClampTwips(node.right + ((w + 1) >> 1));
  node.bottom = ClampTwips(node.bottom + ((w + 1) >> 1));
}

// Both positions must already be in the same coordinates. A group at 1000, 4000 wide, with 100 on
// each side, and a member at 1300, 3000 wide, give 100 + 300 = 400 on the left and 100 + 5000 -
// 4300 = 800 on the right. A member reaching beyond the group can make a value negative; the
// maximum then keeps its own distance.
void TakeOverGroupWrap(const CFIShape& group, CFIShape& member) {
  const int64_t left = int64_t{group.wrapDistance.left} + member.posX - group.posX;
  const int64_t top = int64_t{group.wrapDistance.top} + member.posY - group.posY;
  const int64_t right = int64_t{group.wrapDistance.right} + (int64_t{group.posX} + group.Width()) - (int64_t{member.posX} + member.Width());
  const int64_t bottom =
      int64_t{group.wrapDistance.bottom} + (int64_t{group.posY} + group.Height()) - (int64_t{member.posY} + member.Height());
  member.wrapDistance.left = ClampTwips(std::max<int64_t>(member.wrapDistance.left, left));
  member.wrapDistance.top = ClampTwips(std::max<int64_t>(member.wrapDistance.top, top));
  member.wrapDistance.right = ClampTwips(std::max<int64_t>(member.wrapDistance.right, right));
  member.wrapDistance.bottom = ClampTwips(std::max<int64_t>(member.wrapDistance.bottom, bottom));
  member.wrapMode = group.wrapMode;
}

void LayoutGroup(CFIShape& group) {
  group.posX = group.left;
  group.posY = group.top;
  if (!group.IsGroup()) {
    // The allowance moves the corner, so the position is taken from the rectangle after it.
    ApplyLineAllowance(group);
    group.posX = group.left;
    group.posY = group.top;
    return;
  }
  const bool wraps = group.wrapMode != 3;
  CFIShape* remembered = nullptr;
  // Members in document order; a member group is entered right after it is moved.
  std::vector<CFIShape*> pending;
  auto pushMembers = [&](CFIShape& g) {
    for (auto it = g.children.rbegin(); it != g.children.rend(); ++it)
      if (*it) pending.push_back(it->get());
  };
  pushMembers(group);
  while (!pending.empty()) {
    CFIShape* m = pending.back();
    pending.pop_back();
    const CFIShape& owner = *m->parent;
    // An owner with left 2000 and childLeft 500 shifts by 1500, so its member at 700 lands at
    // 2200.
    const int64_t dx = int64_t{owner.left} - owner.childLeft;
    const int64_t dy = int64_t{owner.top} - owner.childTop;
    // Cleared first because TakeOverGroupWrap keeps the larger value, and an old distance of the
    // member could otherwise win over the group's.
    if (wraps) m->wrapDistance.left = m->wrapDistance.right = 0;
    if (m->IsGroup()) {
      m->left = ClampTwips(m->left + dx);
      m->right = ClampTwips(m->right + dx);
      m->top = ClampTwips(m->top + dy);
      m->bottom = ClampTwips(m->bottom + dy);
      m->childLeft = ClampTwips(m->childLeft + dx);
      m->childRight = ClampTwips(m->childRight + dx);
      m->childTop = ClampTwips(m->childTop + dy);
      m->childBottom = ClampTwips(m->childBottom + dy);
      pushMembers(*m);
      continue;
    }
    ApplyLineAllowance(*m);
    m->left = ClampTwips(m->left + dx);
    m->right = ClampTwips(m->right + dx);
    m->top = ClampTwips(m->top + dy);
    m->bottom = ClampTwips(m->bottom + dy);
    m->posX = m->left;
    m->posY = m->top;
    if (!remembered && HoldsTextOrPicture(*m)) remembered = m;
  }
  if (wraps && remembered) TakeOverGroupWrap(group, *remembered);
}

// The caller sets group.posX and group.posY first. A group at posX 3000 with childLeft 500 places
// its member with left 700 at 3200. Member groups get a position for their own members to build
// on, but do not count in the bounds.
PlacedMembers PlaceGroupMembers(CFIShape& group) {
  PlacedMembers placed;
  const bool wraps = group.wrapMode != 3;
  std::vector<CFIShape*> pending;
  auto pushMembers = [&](CFIShape& g) {
    for (auto it = g.children.rbegin(); it != g.children.rend(); ++it)
      if (*it) pending.push_back(it->get());
  };
  pushMembers(group);
  while (!pending.empty()) {
    CFIShape* m = pending.back();
    pending.pop_back();
    const CFIShape& owner = *m->parent;
    if (!m->IsGroup()) ApplyLineAllowance(*m);
    m->posX = ClampTwips(int64_t{m->left} + owner.posX - owner.childLeft);
    m->posY = ClampTwips(int64_t{m->top} + owner.posY - owner.childTop);
    if (wraps) m->wrapDistance.left = m->wrapDistance.right = 0;
    if (m->IsGroup()) {
      pushMembers(*m);
      continue;
    }
    if (!placed.wrappingMember && HoldsTextOrPicture(*m)) placed.wrappingMember = m;
    const int32_t right = ClampTwips(int64_t{m->posX} + m->Width());
    const int32_t bottom = ClampTwips(int64_t{m->posY} + m->Height());
    // The first member replaces the empty bounds 1 to 0; taking minimum and maximum against them
    // would pull the area towards the origin.
    if (placed.Empty()) {
      placed.left = m->posX;
      placed.top = m->posY;
      placed.right = right;
      placed.bottom = bottom;
    } else {
      placed.left = std::min(placed.left, m->posX);
      placed.top = std::min(placed.top, m->posY);
      placed.right = std::max(placed.right, right);
      placed.bottom = std::max(placed.bottom, bottom);
    }
  }
  return placed;
}

void ShiftGroup(CFIShape& group, int32_t dy) {
  ForTree(group, [&](CFIShape& s) {
    // Positions are absolute, so each descendant is shifted once by the same dy; the group's own
    // posY is left to the caller.
    if (&s != &group) s.posY = ClampTwips(int64_t{s.posY} + dy);
  });
}

bool CheckHeaderFooterFit(CFIShape* node, int64_t sectionPageHeight) {
  if (!node) return true;
  if (node->Has(CFIShape::kDropText)) return false;
  if (node->storyKind != kHeaderFooterStory || node->depth > 1 || node->Has(CFIShape::kHasParent)) return true;
  // Tested before the size, so a page-anchored object is not dropped for being tall.
  if (node->Has(CFIShape::kPageAnchored)) {
    node->wrapMode = 3;
    return true;
  }
  const int64_t height = int64_t{node->bottom} - node->top;
  // Doubling avoids rounding half of an odd height: for a page of 15841, a bottom of 7920 fits and
  // 7921 does not. The flag set here makes later calls return false at once.
  if (2 * int64_t{node->bottom} > sectionPageHeight || 2 * height > sectionPageHeight) {
    node->flags |= CFIShape::kDropText;
    return false;
  }
  return true;
}

}  // namespace kw
