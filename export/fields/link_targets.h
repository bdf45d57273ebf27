// The target of a hyperlink field as the package carries it: relative to the document's
// own location when both lie on the same root, else absolute, file-system paths with
// backslashes and file URLs as the paths they name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/uri.h"

namespace kw {

// Rewrites `target` in place and returns its new length; a target that cannot be taken
// becomes empty and 0 is returned. `location` is the document's folder as ParseUri left it
// (ending in "/") with its components; an unparsed location (kind 0) allows no relative
// form. Relative forms are made for web addresses of the same scheme and authority, and
// for paths (or file URLs naming them) on the same drive or server. A file URL becomes its
// path, percent-decoded, unless decoding would give a control character, '"', or a
// separator from an escape: then it keeps its address form.
uint32_t MakeRelationshipTarget(std::u16string& target, std::u16string_view location,
                                const UriComponents& locationUri);

}  // namespace kw
