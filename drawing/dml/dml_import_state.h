// What the DrawingML fill resolution keeps across the shapes of one import.
#pragma once

#include <cstdint>

namespace kw {

struct DmlImportState {
  // A group member whose fill is grpFill takes a copy of its group's fill; the stops such
  // copies may still take in this import, so that a huge group gradient with many members
  // costs no more than this. Once spent, grpFill gives the default drawing colour.
  uint64_t groupFillBudget = kGroupFillBudget;
  static constexpr uint64_t kGroupFillBudget = uint64_t{1} << 24;
};

}  // namespace kw
