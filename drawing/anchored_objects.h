// Layout of the objects anchored in a story's text blocks when the import result is written.
#pragma once

#include <cstdint>

#include "import/text_block.h"

namespace kw {

class CImport;

// Gives the blocks consecutive character ranges, serialises the objects anchored in each
// block into it and returns the total byte size of the story's blocks. With
// `maintainBookmarks` the document record's bookmarks follow every anchor taken out of the
// text. Objects are not imported yet, so a block that carries one is an internal error.
uint32_t WriteAnchoredObjects(CImport& import, TBlockList& blocks, bool maintainBookmarks);

}  // namespace kw
