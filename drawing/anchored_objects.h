// Layout of the objects anchored in a story's text blocks when the import result is written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "import/text_block.h"

namespace kw {

class CImport;

// Gives the blocks consecutive character ranges, ranks the floating objects of the blocks
// by z-order, places each floating picture and text frame against its anchor paragraph
// and section and writes it into its block as a positioned record, writes each text frame
// that stands in the line at its anchor character, takes the anchors of other objects out
// of the text (keeping the document's bookmarks in step with `maintainBookmarks`), and
// returns the total byte size of the story's blocks (drawing/output/object_output.cpp).
uint32_t WriteAnchoredObjects(CImport& import, TBlockList& blocks, bool maintainBookmarks);

// Replaces the z-order key of every floating picture and text frame of the blocks by its rank: wrapped
// objects behind the text 1 .. k, other objects behind the text -m .. -1, objects in
// front k + 1 on, each group in ascending order of the key as read (ties keep document
// order).
void OrderObjects(std::span<const std::shared_ptr<TBlock>> blocks);

}  // namespace kw
