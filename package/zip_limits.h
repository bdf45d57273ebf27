// Caps on what extracting entries from an untrusted archive may cost, counted on the
// bytes actually inflated or copied out, not on the sizes the headers declare.
#pragma once

#include <cstdint>

struct ZipLimits {
  uint64_t maxPartBytes = uint64_t{256} << 20;     // one entry
  uint64_t maxPackageBytes = uint64_t{1} << 30;    // all extractions from one archive
};

// The extraction allowance of one opened archive, shared by every entry read from it
// (and by the copies handed out by ZipPackage::FindPart).
struct ZipBudget {
  uint64_t maxPartBytes = ZipLimits{}.maxPartBytes;
  uint64_t remaining = ZipLimits{}.maxPackageBytes;
};
