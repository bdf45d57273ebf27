// The options a host passes with an import, as the driver's commands take them: one
// `--options WORD` shared by `import`, `roundtrip` and `bench import`, so that `import`
// then `export` gives what `roundtrip` gives.
#pragma once

#include <cstdint>
#include <vector>

#include "driver.h"
#include "host/import_handback_dump.h"

namespace docxtool {

struct ImportOptions {
  uint32_t optionWord = 0;  // the settings record's option word (offset 194)
};

// Moves "--options WORD" (hexadecimal, "0x" optional) out of `args` into `options` and
// every other argument into `rest`. On a bad value prints a usage error, sets
// `exitCode` and returns false.
bool TakeImportOptions(Args args, std::vector<char*>& rest, ImportOptions& options,
                       const char* usage, int& exitCode);

// The settings record a host passes with these options: format version 1800, the
// option word, everything else zero.
std::vector<uint8_t> MakeImportSettings(const ImportOptions& options);

// Imports the package in `input` as a host asking for format version 1800 does: the
// filter's result code, and on success the new host document in `slot`. When
// `settings` is given it receives the record after the call (what the import wrote back,
// the blocks it handed back included: free them with TakeHandBack); otherwise those
// blocks are freed here.
uint16_t ImportPackage(QxHandle input, uint64_t& slot, const ImportOptions& options = {},
                       std::vector<uint8_t>* settings = nullptr);

// The blocks an import handed back in `settings` (title, document information, custom
// properties, protection text): their units into `out` when given, then each block is
// freed and its handle cleared.
void TakeHandBack(std::vector<uint8_t>& settings, kw::ImportHandBack* out);

}  // namespace docxtool
