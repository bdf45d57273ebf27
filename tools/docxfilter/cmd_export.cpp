// `docxfilter export IN.host OUT.docx [--settings FILE]`: converts a host document to a
// package the way a host calls the filter: the document in a memory block, the output file
// handed over as an open descriptor (the filter cuts it at its position and writes the
// package), and with --settings the settings record FILE describes (document information,
// custom properties, page colour, protection; see host/host_settings_builder.h).
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "settings_file.h"

namespace docxtool {

int Cmd_export(Args args) {
  static const char* kUsage = "export IN.host OUT.docx [--settings FILE]";
  std::vector<char*> rest;
  const char* settingsPath = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--settings") != 0) {
      rest.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size() || settingsPath) return UsageError("--settings takes one file", kUsage);
    settingsPath = args[++i];
  }
  if (rest.size() != 2) return UsageError("export takes an input and an output file", kUsage);
  args = Args(rest);
  int exitCode = kExitOk;
  std::unique_ptr<kw::HostSettingsRecord> settings;
  if (settingsPath && !LoadSettingsFile(settingsPath, kUsage, settings, exitCode)) return exitCode;
  BlockGuard input(ReadFileToBlock(args[0], exitCode));
  if (!input.Get()) return exitCode;

  // A file made here is removed again when the export fails, so that no empty or partial
  // package is left behind; one that was there is handed over as it is.
  bool created = true;
  int fd = ::open(args[1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(args[1], O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return Fail(kExitCannotWrite, std::string("cannot write output ") + args[1]);
  uint32_t size = 0;
  const uint16_t code = QX_Export(input.Get(), fd, nullptr, settings ? settings->Data() : nullptr, &size);
  const bool closed = ::close(fd) == 0;
  if ((code != 0 || !closed) && created) ::unlink(args[1]);
  if (code != 0) return FailResult(code, std::string("export of ") + args[0]);
  if (!closed) return Fail(kExitCannotWrite, std::string("cannot write output ") + args[1]);
  std::printf("%s: %u bytes\n", args[1], size);
  return kExitOk;
}

}  // namespace docxtool
