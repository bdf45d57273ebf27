// What the import keeps while it reads tracked changes: the author table of the document,
// the four revision slots and the changes open around the current element. One member of
// kw::CImport.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "import/revisions/revision_mark.h"
#include "util/unique_string_table.h"

namespace kw {

struct ImportRevisionState {
  // Author names of every change of the import (1-based; "UNKNOWN" is never added).
  UniqueStringTable authors;
  // The changes around runs (w:ins, w:moveTo / w:del, w:moveFrom) and those of the
  // paragraph mark, pending until the paragraph ends.
  RevisionMark insertion;
  RevisionMark deletion;
  RevisionMark markInsertion;
  RevisionMark markDeletion;
  // One entry per open change element: the slot it filled (its kind; 0 for a change taken
  // as accepted) and what that slot held before, given back at its end.
  struct Open {
    uint32_t kind = 0;
    RevisionMark outer;
  };
  std::vector<Open> open;
  // Change dates already read (text to FILETIME): a document repeats few of them, and
  // reading local time asks the system for its zone every time.
  std::unordered_map<std::u16string, uint64_t> dates;
};

}  // namespace kw
