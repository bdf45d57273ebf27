// What a VML shape takes from the v:shapetype its "type" attribute names.
#pragma once

namespace kw {

class CFIShape;

// The template's shape type and host object type, its captured-content and wrap-given
// flags (added to the target's), wrap distances, fill colour with the two colour words
// after it, fill type, line width, captured text-box markup (a copy), alignment flags
// with the word after them, and placed position. Nothing when both are one object.
void CopyShapeTypeTemplate(CFIShape& target, const CFIShape& shapeType);

}  // namespace kw
