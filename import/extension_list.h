// Which DrawingML extensions carry host-object markup.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class CFIShape;

// True when an a:ext with this uri, in an extension list owned by `ownerElement`, holds the
// markup of a host object: the picture identifier under pic:cNvPicPr, or the drawing
// identifier under wgp, wpc or wsp while a drawing object (host type 0x8011) is read.
// Identifiers compare without regard to ASCII case.
bool IsHostMarkupExtension(int32_t ownerElement, std::u16string_view uri, const CFIShape* drawing);

}  // namespace kw
