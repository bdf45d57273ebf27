// docxfilter: runs the filter's exports from the command line, the way a host does.
// Exit status: 0 on success, else the filter's result code or a driver outcome (--help).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "docxfilter_version.h"
#include "version_info.h"

namespace docxtool {

// Binary search by name, so kCommands must stay sorted in ascending byte order or some commands
// can't be found. lower_bound stops at the first name not less than the one asked for, so the
// equality test is what rejects a mere prefix such as "imp" for "import".
const Command* FindCommand(std::string_view name) {
  auto it = std::lower_bound(kCommands.begin(), kCommands.end(), name,
                             [](const Command& c, std::string_view n) { return c.name < n; });
  return it != kCommands.end() && it->name == name ? &*it : nullptr;
}

namespace {

void PrintHelp() {
  std::printf("usage: docxfilter COMMAND [ARGS]\n\n"
              "Calls the filter's exports (libdocxfilter.so) the way a host does.\n\n"
              "commands:\n");
  // The field pads a usage to 34 columns; a longer one is not cut, it only pushes its summary to
  // the right.
  for (const Command& c : kCommands) std::printf("  %-34s %s\n", c.usage, c.summary);
  // This text is a printf format with one %s, for the module version; a literal percent sign added
  // here must be doubled.
  std::printf(
      "\n`docxfilter COMMAND --help` shows one command's usage.\n\n"
      "options:\n"
      "  -h, --help                         this text\n"
      "  -V, --version                      the library's version and soname, the host format version\n\n"
      "exit status:\n"
      "  0      success\n"
      "  1-10   the filter's result code: 1 bad argument or unusable input, 2 inconsistent\n"
      "         data, 3 out of memory, 4 read error, 5 write error, 9 internal error,\n"
      "         10 unsupported host format version\n"
      "  2      check: violations found\n"
      "  4      the input file cannot be read\n"
      "  5      the output file cannot be written\n"
      "  64     usage error\n"
      "  65     password: the password does not verify\n"
      "  66     roundtrip: the documents differ\n"
      "  67     memory: the self-check failed\n"
      "On failure a line \"docxfilter: error N: <meaning>\" goes to stderr.\n\n"
      "The export writes word/settings.xml with the module file version %s as its version\n"
      "mark (qx24:qxVer; the build setting DOCXFILTER_MODULE_VERSION), and with a settings\n"
      "record (export --settings) the document and custom properties and the protection.\n",
      DOCXFILTER_MODULE_VERSION_STRING);
}

}  // namespace
}  // namespace docxtool

int main(int argc, char** argv) {
  using namespace docxtool;
  if (argc < 2) return UsageError("no command given", "COMMAND [ARGS], see --help");
  // Help and version are tested before the table lookup, so a table entry named "help" would not
  // be reached from here.
  if (IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return kExitOk;
  }
  if (IsVersion(argv[1])) return PrintVersion();
  const Command* command = FindCommand(argv[1]);
  if (!command) return UsageError(std::string("unknown command '") + argv[1] + "'", "--help");
  // Skips the program and command names. argc is at least 2 here, so the size can't go below zero;
  // a command alone gets an empty Args.
  const Args args(argv + 2, static_cast<size_t>(argc - 2));
  // Only the first argument is tested; a --help further on reaches the command as an ordinary
  // argument.
  if (!args.empty() && IsHelp(args[0])) {
    std::printf("usage: docxfilter %s\n  %s\n", command->usage, command->summary);
    return kExitOk;
  }
  return command->run(args);
}
