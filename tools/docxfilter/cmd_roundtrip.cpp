// `docxfilter roundtrip [import options] IN.docx OUT.docx`: imports a package into a host
// document and exports that again, as a host that opens and saves a document does: the
// export gets the settings record the import wrote back (page set-up and colour, the
// document folder when one was given), and for the exchange bits
// the option word holds (0x80, 0x02000000, 0x08000000, 0x10000000) the blocks the import
// handed back (title, document information, custom properties, protection text with its
// flags), which are freed afterwards.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "import_options.h"

namespace docxtool {

namespace {

// The settings record's protection text for the export (a pointer) and the block the
// import hands it back in.
constexpr size_t kProtectionText = 272;
constexpr size_t kProtectionBlock = 366;
// The record's other texts: the link folder, the document folder, the document path and
// the field names. The import's record pointed them at texts of its own.
constexpr size_t kTextPointers[] = {4, 12, 210, 314};
constexpr size_t kDocumentFolder = 12;

uint64_t Load64(const std::vector<uint8_t>& record, size_t offset) {
  uint64_t v = 0;
  for (int b = 7; b >= 0; --b) v = (v << 8) | record[offset + static_cast<size_t>(b)];
  return v;
}

void Store64(std::vector<uint8_t>& record, size_t offset, uint64_t v) {
  for (size_t b = 0; b < 8; ++b) record[offset + b] = static_cast<uint8_t>(v >> (8 * b));
}

}  // namespace

int Cmd_roundtrip(Args args) {
  static const char* kUsage = "roundtrip " DOCXTOOL_IMPORT_OPTIONS " IN.docx OUT.docx";
  std::vector<char*> rest;
  ImportOptions options;
  int exitCode = kExitOk;
  if (!TakeImportOptions(args, rest, options, kUsage, exitCode)) return exitCode;
  if (rest.size() != 2) return UsageError("roundtrip takes an input and an output file", kUsage);
  args = Args(rest);
  BlockGuard input(ReadFileToBlock(args[0], exitCode));
  if (!input.Get()) return exitCode;

  uint64_t slot = 0;
  std::vector<uint8_t> record;
  uint16_t code = ImportPackage(input.Get(), slot, options, &record);
  if (code != 0) {
    TakeHandBack(record, nullptr);
    return FailResult(code, std::string("import of ") + args[0]);
  }
  BlockGuard host(slot);

  // The texts of the import's record are gone with it; the export reads the document
  // folder (the base of relative links), which the host passes again.
  for (size_t offset : kTextPointers) Store64(record, offset, 0);
  if (!options.documentFolder.empty())
    Store64(record, kDocumentFolder, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(options.documentFolder.c_str())));
  // The protection text comes back in a block; the export takes it through a pointer.
  const QxHandle protection = Load64(record, kProtectionBlock);
  const void* text = protection ? HostGlobalLock(protection) : nullptr;
  Store64(record, kProtectionText, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)));
  QxHandle package = 0;
  uint32_t size = 0;
  code = QX_Export(host.Get(), QX_INVALID_FILE, &package, record.data(), &size);
  Store64(record, kProtectionText, 0);
  if (text) HostGlobalUnlock(protection);
  TakeHandBack(record, nullptr);
  if (code != 0) return FailResult(code, std::string("export of the imported ") + args[0]);
  BlockGuard output(package);
  if (int rc = WriteBlockToFile(output.Get(), args[1]); rc != 0) return rc;
  std::printf("%s: host document of %llu bytes, package of %u bytes\n", args[1],
              static_cast<unsigned long long>(HostGlobalSize(host.Get())), size);
  return kExitOk;
}

}  // namespace docxtool
