// `docxfilter roundtrip [--options WORD] IN.docx OUT.docx`: imports a package into a host document and
// exports that again, as a host that opens and saves a document does.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "import_options.h"

namespace docxtool {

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
  uint16_t code = ImportPackage(input.Get(), slot, options);
  if (code != 0) return FailResult(code, std::string("import of ") + args[0]);
  BlockGuard host(slot);

  QxHandle package = 0;
  uint32_t size = 0;
  code = QX_Export(host.Get(), QX_INVALID_FILE, &package, nullptr, &size);
  if (code != 0) return FailResult(code, std::string("export of the imported ") + args[0]);
  BlockGuard output(package);
  if (int rc = WriteBlockToFile(output.Get(), args[1]); rc != 0) return rc;
  std::printf("%s: host document of %llu bytes, package of %u bytes\n", args[1],
              static_cast<unsigned long long>(HostGlobalSize(host.Get())), size);
  return kExitOk;
}

}  // namespace docxtool
