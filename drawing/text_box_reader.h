// The text boxes of w:pict as the body import needs them before the VML reader reads whole
// pictures: shapes holding text-box content, and the groups around them, become drawing
// objects that keep the content as captured XML.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kw {

class CFIShape;

struct TextBoxReaderState {
  // The objects being read, innermost last; the first is the picture's own object.
  std::vector<std::shared_ptr<CFIShape>> open;
};

}  // namespace kw
