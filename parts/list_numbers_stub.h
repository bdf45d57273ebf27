// The list number of a paragraph that names a w:numId. Until the numbering part is read
// there are no list definitions, so no number is written; the paragraph keeps its w:numPr
// values in its format.
#pragma once

namespace kw {

class CImport;

// Writes the current paragraph's list number through the list-number run routines.
void EmitListNumber(CImport& import);

}  // namespace kw
