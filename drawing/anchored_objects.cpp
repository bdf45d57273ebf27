/*
 * Lays a story's blocks end to end in character positions from 1, keeping each length, and returns
 * their summed byte size; null blocks are skipped, and a block with anchored objects raises an
 * internal error.
 */
#include "drawing/anchored_objects.h"

#include "frame/error.h"

namespace kw {

uint32_t WriteAnchoredObjects(CImport& /*import*/, TBlockList& blocks, bool /*maintainBookmarks*/) {
  uint64_t total = 0;
  uint32_t position = 1;
  for (const auto& block : blocks) {
    if (!block) continue;
    if (block->objectCount != 0 || !block->anchoredShapes.empty()) ThrowError(err::kInternal);
    const uint32_t length = block->lastPosition - block->firstPosition;
    block->firstPosition = position;
    block->lastPosition = position + length;
    position = block->lastPosition;
    total += block->ByteSize();
  }
  if (total > 0xFFFFFFFFu) ThrowError(err::kOutOfMemory);
  return static_cast<uint32_t>(total);
}

}  // namespace kw
