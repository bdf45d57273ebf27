// The list numbering the body import asks for. No numbering part is read yet, so there
// are no counters to restart.
#pragma once

namespace kw {

class CImport;

// Restarts every list's numbering at its start value.
void ResetListCounters(CImport& import);

}  // namespace kw
