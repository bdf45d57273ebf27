// Imports the input as a .docx package from memory through the import entry point, with a
// settings record that asks for everything the import hands back (title, document
// information, custom properties, protection). Whatever the bytes, the import ends with an
// error code or a host document; a result must be a block whose header names format 1800
// and whose size the block writer computed, the handed-back blocks are the caller's to
// free, and no block may be left behind on failure.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "import/import_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (16u << 20)) return 0;
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(size));
  kw::StoreLE32(settings.data() + 194, 0x1A000080u);
  constexpr size_t kHandBack[] = {36, 350, 358, 366};
  const uint64_t before = HostGlobalCount();
  uint64_t slot = 0;
  const kw::ImportArguments args{0, QX_INVALID_FILE, data, &slot, settings.data(), 0};
  const uint16_t code = kw::RunConversionFrame([&] { kw::RunImport(args); });
  if (code == 0) {
    if (slot == 0) std::abort();
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    if (!p || HostGlobalSize(slot) < 14 || kw::LoadLE16(p) != 1800) std::abort();
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
    for (size_t off : kHandBack)
      if (const uint64_t h = kw::LoadLE64(settings.data() + off)) HostGlobalFree(h);
  } else if (slot != 0 || code == 9) {
    // A failure leaves nothing in the slot; an internal error from input alone is a finding.
    std::abort();
  } else {
    for (size_t off : kHandBack)
      if (kw::LoadLE64(settings.data() + off) != 0) std::abort();  // nothing handed back either
  }
  if (HostGlobalCount() != before) std::abort();
  return 0;
}
