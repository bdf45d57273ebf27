// `docxfilter export IN.host OUT.docx`: converts a host document to a package the way a
// host calls the filter: the document in a memory block, the output file handed over
// as an open descriptor (the filter cuts it at its position and writes the package).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "commands.h"

namespace docxtool {

int Cmd_export(Args args) {
  static const char* kUsage = "export IN.host OUT.docx";
  if (args.size() != 2) return UsageError("export takes an input and an output file", kUsage);
  int exitCode = kExitOk;
  BlockGuard input(ReadFileToBlock(args[0], exitCode));
  if (!input.Get()) return exitCode;

  const int fd = ::open(args[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(kExitCannotWrite, std::string("cannot write output ") + args[1]);
  uint32_t size = 0;
  const uint16_t code = QX_Export(input.Get(), fd, nullptr, nullptr, &size);
  const bool closed = ::close(fd) == 0;
  if (code != 0) return FailResult(code, std::string("export of ") + args[0]);
  if (!closed) return Fail(kExitCannotWrite, std::string("cannot write output ") + args[1]);
  std::printf("%s: %u bytes\n", args[1], size);
  return kExitOk;
}

}  // namespace docxtool
