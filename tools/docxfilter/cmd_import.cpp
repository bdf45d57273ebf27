// `docxfilter import [--options WORD] IN.docx OUT.host`: converts a package to a host
// document the way a host calls the filter: the package in a memory block, a settings
// record asking for format version 1800 with the option word, the result block written
// to the output file.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "import_options.h"

namespace docxtool {

int Cmd_import(Args args) {
  static const char* kUsage = "import [--options WORD] IN.docx OUT.host";
  if (args.size() == 1 && IsHelp(args[0])) {
    std::printf("usage: docxfilter %s\n", kUsage);
    return kExitOk;
  }
  std::vector<char*> rest;
  ImportOptions options;
  int exitCode = kExitOk;
  if (!TakeImportOptions(args, rest, options, kUsage, exitCode)) return exitCode;
  if (rest.size() != 2) return UsageError("import takes an input and an output file", kUsage);
  BlockGuard input(ReadFileToBlock(rest[0], exitCode));
  if (!input.Get()) return exitCode;

  uint64_t slot = 0;
  const uint16_t code = ImportPackage(input.Get(), slot, options);
  if (code != 0) return FailResult(code, std::string("import of ") + rest[0]);
  BlockGuard output(slot);
  if (int rc = WriteBlockToFile(output.Get(), rest[1]); rc != 0) return rc;
  std::printf("%s: %llu bytes\n", rest[1], static_cast<unsigned long long>(HostGlobalSize(output.Get())));
  return kExitOk;
}

}  // namespace docxtool
