/*
 * Keeps the last inflated picture part and its name in the import's drawing state and answers
 * repeated requests for that name from there. The returned reference points into this shared
 * buffer, so reading a part of another name or releasing the bytes ends its use.
 */
#include "drawing/pictures/picture_bytes.h"

#include "frame/error.h"
#include "import/import.h"

namespace kw {

const std::vector<uint8_t>& ReadPictureBytes(CImport& import, std::u16string_view name, const Part& part) {
  DrawingImportState& state = import.Drawing();
  if (state.cachedPartName == name && !state.cachedPartBytes.empty()) return state.cachedPartBytes;
  state.cachedPartName.clear();
  state.cachedPartBytes.clear();
  import.InflatePart(part, state.cachedPartBytes);
  // The name is stored last, so a throw while inflating leaves the partial bytes without their
  // name.
  state.cachedPartName = name;
  return state.cachedPartBytes;
}

const std::vector<uint8_t>& ReadPictureBytes(CImport& import, std::u16string_view name) {
  DrawingImportState& state = import.Drawing();
  if (state.cachedPartName == name && !state.cachedPartBytes.empty()) return state.cachedPartBytes;
  Part part;
  if (!import.ReadPartByName(name, part)) ThrowError(err::kRead);
  return ReadPictureBytes(import, name, part);
}

void ReleaseLargePictureBytes(CImport& import) noexcept {
  DrawingImportState& state = import.Drawing();
  if (state.cachedPartBytes.size() <= kMaxKeptPictureBytes) return;
  state.cachedPartName.clear();
  std::vector<uint8_t>().swap(state.cachedPartBytes);
}

}  // namespace kw
