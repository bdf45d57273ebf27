// The object tree of an import's drawing objects: linking members into groups, the
// anchor context every member shares with its top-level object, the placement defaults,
// and the layout of groups into host coordinates before their objects are written.
// Trees are walked with explicit stacks: group nesting comes from the document.
#pragma once

#include <cstdint>

#include "drawing/drawing_objects.h"

namespace kw {

// Appends `child` to `parent`'s children: its parent, 1-based index and depth, the
// parent's text position, kHasParent and, when the parent has it, kPageAnchored.
void AddChild(CFIShape& parent, const std::shared_ptr<CFIShape>& child);
// Removes null children and numbers the others 1, 2, 3 ... again.
void CompactChildren(CFIShape& node);

// Stores the anchor context on the node and every descendant; a top-level object of a
// header or footer then takes kPageAnchored from its vertical reference.
void SetTextPosition(CFIShape& node, uint32_t storyKind, uint32_t headerFooterKind, uint32_t sectionIndex,
                     uint32_t anchorPosition);
// Stores the vertical reference; a top-level object of a header or footer is page-anchored
// with its whole tree for the references 0, 1, 4, 5, 6 and 7, and not for any other.
void SetVerticalRelativeFrom(CFIShape& node, int32_t code);
void SetPageAnchored(CFIShape& node, bool on);

// Unset references become column and paragraph; an alignment clears the percentage, and
// neither gives alignment 0 (absolute offset).
void FinishPlacementDefaults(CFIShape& node);

// Multiplies the child space and every member's rectangle (down through member groups) by
// numX / denX and numY / denY, rounded; the results are clamped into 32 bits. A zero
// denominator leaves that direction alone.
void RescaleTree(CFIShape& node, int32_t numX, int32_t denX, int32_t numY, int32_t denY);

// A text box with an outline grows by half the line width on each side (left and top by
// lineWidth / 2 rounded down, right and bottom by the rest).
void ApplyLineAllowance(CFIShape& node);

// The member of a group that the host wraps text around: it takes the group's wrap mode
// and, where they are larger than its own, the group's wrap distances carried over to it.
void TakeOverGroupWrap(const CFIShape& group, CFIShape& member);

// Lays a top-level group or canvas out before output: the members move from the child
// space into the group's rectangle and get their host position; when the group wraps
// text, the first member with text or a picture wraps for it. A single object gets its
// line allowance and its rectangle's corner as position.
void LayoutGroup(CFIShape& group);

struct PlacedMembers {
  // Bounds of all placed members in host coordinates (posX, posY and their sizes); empty
  // (left > right) when there are none.
  int32_t left = 1, top = 1, right = 0, bottom = 0;
  // The first member with text blocks or a picture, null when none.
  CFIShape* wrappingMember = nullptr;
  bool Empty() const noexcept { return left > right; }
};
// Places the members once the group's own position is known.
PlacedMembers PlaceGroupMembers(CFIShape& group);
// Moves every member of the group down by dy.
void ShiftGroup(CFIShape& group, int32_t dy);

// Whether an object of a header or footer fits: false for an ignored object; true for no
// object, an object outside headers and footers, or a member; a page-anchored object gets
// wrap mode 3 and fits; any other is ignored (false) when its bottom or its height is more
// than half the section's page height.
bool CheckHeaderFooterFit(CFIShape* node, int64_t sectionPageHeight);

// EMU to twips: (emu + 317) / 635 truncated toward zero, in 64 bits.
int64_t EmuToTwips64(int64_t emu) noexcept;
// 64-bit twips clamped into the 32-bit rectangle range.
int32_t ClampTwips(int64_t value) noexcept;

}  // namespace kw
