// The options a host passes with an import, as the driver's commands take them, shared by
// `import`, `roundtrip` and `bench import`, so that `import` then `export` gives what
// `roundtrip` gives:
//   --options WORD          the settings record's option word (offset 194): hexadecimal,
//                           or names joined by "," (hyperlink-fields 0x400, keep-fields
//                           0x80000, bookmarks 0x04000000, form-fields 0x20000000)
//   --field-names A,B       the field types kept in keep-fields mode (offset 314); an
//                           empty value is an empty list, which keeps nothing
//   --link-folder DIR       the folder absolute link targets move into (offset 4)
//   --document-folder DIR   the document's folder, base of relative targets (offset 12)
//   --document-path FILE    the document's own path (offset 210)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "host/import_handback_dump.h"

namespace docxtool {

// The usage text of the options above, for the commands' usage lines.
#define DOCXTOOL_IMPORT_OPTIONS                                                             \
  "[--options WORD] [--field-names A,B] [--link-folder DIR] [--document-folder DIR] " \
  "[--document-path FILE]"

struct ImportOptions {
  uint32_t optionWord = 0;  // the settings record's option word (offset 194)
  // Without --field-names no list is passed; with an empty value an empty one.
  std::optional<std::vector<std::u16string>> fieldNames;
  std::u16string linkFolder, documentFolder, documentPath;  // empty: not passed
};

// Moves the options above out of `args` into `options` and every other argument into
// `rest`. On a bad value prints a usage error, sets `exitCode` and returns false.
bool TakeImportOptions(Args args, std::vector<char*>& rest, ImportOptions& options,
                       const char* usage, int& exitCode);

// The settings record a host passes with these options: format version 1800, the option
// word, the texts' pointers (into `texts`, which must outlive the record's use), everything
// else zero.
std::vector<uint8_t> MakeImportSettings(const ImportOptions& options, std::vector<std::u16string>& texts);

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
