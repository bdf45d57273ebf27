// The reader of host-object markup in DrawingML extensions. It takes none of the
// extension's children yet, so they are skipped with their content; the drawing import
// reads the stored object here when it lands.
#include "import/import.h"

namespace kw {

void CImport::ReadMarkupObject() {}

}  // namespace kw
