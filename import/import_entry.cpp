#include "import/import_entry.h"

#include <memory>

#include "import/import.h"

namespace kw {

// The object lives for this call only and is destroyed on success and failure alike;
// only the result block, handed to the caller's slot, outlives it.
void RunImport(const ImportArguments& args) {
  auto import = std::make_unique<CImport>(args);
  import->ImportDocument();
}

}  // namespace kw
