#include "export/export_entry.h"

#include "frame/error.h"

namespace kw {

// The export road is not wired yet.
void RunExport(const ExportArguments&) { ThrowError(err::kInternal); }

}  // namespace kw
