// What QX_Export hands to the export: its five arguments.
#pragma once

#include <cstdint>

#include "docxfilter.h"

namespace kw {

struct ExportArguments {
  QxHandle hostDocument;
  QxFile outFile;
  QxHandle* outBlock;
  void* settings;
  uint32_t* outSize;
};

// Builds the export object from the arguments, runs the export and destroys the
// object; raises kw::exception on failure. Called inside the conversion frame.
void RunExport(const ExportArguments& args);

}  // namespace kw
