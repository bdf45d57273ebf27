#include "parts/numbering_import.h"

namespace kw {

void ResetListCounters(CImport& /*import*/) {}

}  // namespace kw
