// What the drawing import keeps on the import object of one call: the host object being
// read and the last picture part inflated for a record (documents often show one small
// picture many times).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class CFObj;

struct DrawingImportState {
  std::shared_ptr<CFObj> currentObject;  // the host object of the drawing object being read

  // The bytes of the picture part named `cachedPartName`, as the last record read them.
  std::u16string cachedPartName;
  std::vector<uint8_t> cachedPartBytes;
};

}  // namespace kw
