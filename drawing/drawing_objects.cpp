#include "drawing/drawing_objects.h"

#include "import/text_block.h"

namespace kw {

void CFIShape::ResetTextBlocks() {
  if ((flags & kResetTextBlocks) == 0) return;
  flags &= ~kResetTextBlocks;
  textBlocks.clear();
}

void CFIShape::SetAnchorPosition(uint32_t position) {
  // Children of groups are walked with an explicit stack: group nesting comes from the input.
  std::vector<CFIShape*> pending{this};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    s->anchorPosition = position;
    for (const auto& c : s->children)
      if (c) pending.push_back(c.get());
  }
}

}  // namespace kw
