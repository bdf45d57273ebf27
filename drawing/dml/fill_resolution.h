// Reducing a DrawingML fill or outline to what a host object carries: one colour with an
// opacity, one line width. Gradients are put in order, completed and averaged.
#pragma once

#include <memory>

#include "drawing/dml/dml_model.h"

namespace kw {

// Stops in order without equal positions, at least two, the first black and the second
// white where they have no colour, positions and alphas filled in, the list cut before
// the first further stop without colour or position; flip none and rotWithShape on when
// unset.
void NormalizeGradientFill(ooxml::CT_GradientFillProperties& gradient);

// One colour for a stop list (each stop a colour at 0..100000): the integral of the
// piecewise linear colour over 0..100000, the first stop's colour held from 0, the last
// one's up to 100000, divided by 100000. `out` is a new colour (no colour with fewer than
// two stops); the stop list is released.
void AverageGradientColor(std::shared_ptr<ooxml::CT_GradientStopList>& stops, DrawingColor& out);

// twips = (emu + 317) / 635 toward zero, limited to the 32-bit range.
int32_t EmuToTwips32(int64_t emu) noexcept;

}  // namespace kw
