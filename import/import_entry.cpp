#include "import/import_entry.h"

#include "frame/error.h"

namespace kw {

// The import road is not wired yet.
void RunImport(const ImportArguments&) { ThrowError(err::kInternal); }

}  // namespace kw
