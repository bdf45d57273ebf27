// Inline object records inserted into a block while its objects are placed: the record
// and its entry (host/host_block_object_edits.h) and the anchors of the block's drawing
// objects moved behind the new character.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "drawing/drawing_objects.h"

namespace kw {

// InsertObjectRecord on the block's bytes; unless the anchor was in the text already,
// every object of the block that is not ignored and is anchored after `position` moves
// one character on, and one anchored at `position` too when it is a text box placed in
// the line that has not been written yet and is not a member. Returns the record's offset.
size_t InsertBlockRecord(std::vector<uint8_t>& block, std::span<const std::shared_ptr<CFIShape>> objects,
                         uint32_t position, uint32_t recordSize, uint32_t nameId, int32_t opacity, int32_t width,
                         int32_t height, bool anchorPresent);

}  // namespace kw
