/*
 * Leaves the byte edit to InsertObjectRecord, then shifts the drawing objects' anchors so that
 * they stay with the same text.
 */
#include "drawing/objects/block_objects.h"

#include "host/host_block_object_edits.h"

namespace kw {

size_t InsertBlockRecord(std::vector<uint8_t>& block, std::span<const std::shared_ptr<CFIShape>> objects,
                         uint32_t position, uint32_t recordSize, uint32_t nameId, int32_t opacity, int32_t width,
                         int32_t height, bool anchorPresent) {
  const size_t record = InsertObjectRecord(block, position, recordSize, nameId, opacity, width, height, anchorPresent);
  if (anchorPresent) return record;
  for (const auto& o : objects) {
    if (!o || o->Has(CFIShape::kDropText)) continue;
    // For an insert at 5, an anchor at 6 becomes 7 and one at 4 stays; one at exactly 5 depends on
    // the test below.
    bool moves = o->anchorPosition > position;
    if (o->anchorPosition == position) {
      moves = o->HasText() && (o->flags & (CFIShape::kInlineObject | CFIShape::kAsCharacter)) != 0 &&
              !o->Has(CFIShape::kWritten) && o->depth <= 1;
    }
    if (moves) o->SetAnchorPosition(o->anchorPosition + 1);
  }
  return record;
}

}  // namespace kw
