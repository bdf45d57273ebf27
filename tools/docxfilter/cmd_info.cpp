// `docxfilter info`: asks for the capability record as a host does (the buffer's first
// u32 announcing its size) and prints its fields.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace docxtool {

namespace {
uint32_t U32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

int Cmd_info(Args args) {
  if (!args.empty()) return UsageError("info takes no arguments", "info");
  uint8_t record[QX_FILTER_INFO_SIZE + 8] = {};
  const uint32_t announced = sizeof record;  // more than the record: the filter caps it
  std::memcpy(record, &announced, sizeof announced);
  GetFilterInfo(record);
  const uint32_t copied = U32At(record);
  if (copied != QX_FILTER_INFO_SIZE)
    return Fail(kExitSelfCheck, "capability record of unexpected size " + std::to_string(copied));
  std::printf("record size       %" PRIu32 "\n", copied);
  std::printf("format version    %" PRIu32 "\n", U32At(record + 4));
  std::printf("format version    %" PRIu32 "\n", U32At(record + 8));
  std::printf("capabilities      %" PRIu32 " %" PRIu32 " 0x%08" PRIX32 " %u\n", U32At(record + 12),
              U32At(record + 16), U32At(record + 20), U16At(record + 24));
  return kExitOk;
}

}  // namespace docxtool
