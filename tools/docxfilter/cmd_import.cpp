// `docxfilter import [--options WORD] [--handback FILE.json] IN.docx OUT.host`: converts a
// package to a host document the way a host calls the filter: the package in a memory
// block, a settings record asking for format version 1800 with the option word, the
// result block written to the output file. With --handback, what the import handed back
// through the settings record (title, document information, custom properties, protection
// flags and text, as the option word asks for them) is written as JSON.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host/import_handback_dump.h"
#include "import_options.h"

namespace docxtool {

int Cmd_import(Args args) {
  static const char* kUsage = "import " DOCXTOOL_IMPORT_OPTIONS " [--handback FILE.json] IN.docx OUT.host";
  if (args.size() == 1 && IsHelp(args[0])) {
    std::printf("usage: docxfilter %s\n", kUsage);
    return kExitOk;
  }
  std::vector<char*> withOptions;
  ImportOptions options;
  int exitCode = kExitOk;
  if (!TakeImportOptions(args, withOptions, options, kUsage, exitCode)) return exitCode;
  std::vector<char*> rest;
  const char* handBackPath = nullptr;
  for (size_t i = 0; i < withOptions.size(); ++i) {
    if (std::strcmp(withOptions[i], "--handback") != 0) {
      rest.push_back(withOptions[i]);
      continue;
    }
    if (i + 1 >= withOptions.size()) return UsageError("--handback takes a file name", kUsage);
    handBackPath = withOptions[++i];
  }
  if (rest.size() != 2) return UsageError("import takes an input and an output file", kUsage);
  BlockGuard input(ReadFileToBlock(rest[0], exitCode));
  if (!input.Get()) return exitCode;

  uint64_t slot = 0;
  std::vector<uint8_t> settings;
  const uint16_t code = ImportPackage(input.Get(), slot, options, &settings);
  kw::ImportHandBack handBack;
  TakeHandBack(settings, &handBack);
  if (code != 0) return FailResult(code, std::string("import of ") + rest[0]);
  BlockGuard output(slot);
  if (int rc = WriteBlockToFile(output.Get(), rest[1]); rc != 0) return rc;
  if (handBackPath) {
    const std::string json = kw::ImportHandBackJson(handBack);
    std::ofstream out(handBackPath, std::ios::binary | std::ios::trunc);
    out.write(json.data(), static_cast<std::streamsize>(json.size()));
    if (!out) return Fail(kExitCannotWrite, std::string("cannot write ") + handBackPath);
  }
  std::printf("%s: %llu bytes\n", rest[1], static_cast<unsigned long long>(HostGlobalSize(output.Get())));
  return kExitOk;
}

}  // namespace docxtool
