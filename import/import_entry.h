// What QX_Import hands to the import: its six arguments.
#pragma once

#include <cstdint>

#include "docxfilter.h"

namespace kw {

struct ImportArguments {
  QxHandle block;
  QxFile file;
  const void* memory;
  uint64_t* versionSlot;
  void* settings;
  uint64_t reserved;
};

// Builds the import object from the arguments, runs the import and destroys the
// object; raises kw::exception on failure. Called inside the conversion frame.
void RunImport(const ImportArguments& args);

}  // namespace kw
