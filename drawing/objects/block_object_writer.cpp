// The import as the writer of a block's inline object records: the builder sizes and
// lays out its block, the object records fill their places.
#include "drawing/objects/object_records.h"
#include "import/import.h"

namespace kw {

uint32_t CImport::MeasureBlockObjects(std::span<const std::shared_ptr<CFObj>> objects, bool& hasName) {
  return MeasureObjectRecords(*this, objects, hasName);
}

void CImport::RemapBlockObjectNames(std::span<const std::shared_ptr<CFObj>> objects, UniqueStringTable& blockNames) {
  RemapObjectNameIds(objects, m_names, blockNames);
}

void CImport::WriteBlockObjects(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) {
  WriteObjectRecords(*this, out, objects);
}

void CImport::FillBlockObjectEntries(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) {
  FillObjectEntries(out, objects);
}

}  // namespace kw
