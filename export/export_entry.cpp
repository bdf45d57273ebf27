#include "export/export_entry.h"

#include <memory>

#include "export/export.h"

namespace kw {

// The exporter is destroyed on the way out, also when the export raises.
void RunExport(const ExportArguments& args) {
  auto exporter = std::make_unique<CExport>(args);
  exporter->ExportDocument();
}

}  // namespace kw
