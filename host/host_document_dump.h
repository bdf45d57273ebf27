// A readable JSON dump of a host document, as a developer or a host vendor wants to see
// what the filter produced or received.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kw {

// The dump never reads outside `doc`; a part that cannot be read is shown with its
// error code ("error") where the walk stopped.
std::string DumpHostDocument(std::span<const uint8_t> doc);

}  // namespace kw
