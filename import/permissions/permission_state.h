// What the import keeps of editable ranges beyond the builder: the table of editor names
// that the ranges of every story refer to. One member of kw::CImport.
#pragma once

#include "util/unique_string_table.h"

namespace kw {

struct ImportPermissionState {
  UniqueStringTable editors;  // 1-based; an empty name is never added
};

}  // namespace kw
