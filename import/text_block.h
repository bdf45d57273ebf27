// One host text block of the import's output (a whole story or one piece of a long one),
// kept in per-story lists by shared pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/shared_byte_buffer.h"

namespace kw {

class CFIShape;

class TBlock {
 public:
  uint32_t ByteSize() const noexcept { return bytes.Size(); }

  SharedByteBuffer bytes;      // the serialised block
  uint32_t objectCount = 0;    // object anchors in the block's text
  uint32_t firstPosition = 0;  // story position of the first character (set by the result writer)
  uint32_t lastPosition = 0;   // first position + L
  std::vector<std::shared_ptr<CFIShape>> anchoredShapes;
  // Filled and emptied while the result writer lays out the block's objects.
  std::vector<std::shared_ptr<CFIShape>> inlineObjects;
  std::vector<std::shared_ptr<CFIShape>> positionedObjects;
};

using TBlockList = std::vector<std::shared_ptr<TBlock>>;

}  // namespace kw
