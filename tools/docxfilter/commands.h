// The driver's commands. Each lives in cmd_<name>.cpp and defines
//   int Cmd_<name>(docxtool::Args args)   // args: what follows the command name
// returning the exit status. To add one: write the file, then add one line to
// DOCXTOOL_COMMANDS below, keeping the names in byte order (checked at compile time).
#pragma once

#include <array>
#include <string_view>

#include "driver.h"
#include "import_options.h"

// X(name, usage after the name, one-line summary)
#define DOCXTOOL_COMMANDS(X)                                                  \
  X(bench, "bench export FILE.host", "time an export: MB/s, peak memory, deflate for scale\n"  \
    "  bench xml FILE.docx [PART] [-n N]  time reading one part (default word/document.xml):\n"  \
    "                                       inflate, bare libxml2 SAX2, bare expat, the SAX engine\n"  \
    "  bench import " DOCXTOOL_IMPORT_OPTIONS " FILE.docx [-n N]\n"               \
    "                                       time a whole import: MB/s, peak memory, inflate +\n"  \
    "                                       libxml2 for scale (best of N runs, default 5)\n"  \
    "  bench generate [--plain|--parts|--fields|--tables|--review|--drawings|--forms] OUT.docx [MB]\n"       \
    "                                       write a large test package (default 40 MB) with the\n" \
    "                                       mix of a real document: styles, lists, tabs, links,\n" \
    "                                       fields, bookmarks, tracked changes, tables with merged\n" \
    "                                       cells, pictures; --plain paragraphs of direct\n"      \
    "                                       formatting only (the default before); --parts\n" \
    "                                       adds styles, numbering, theme, fonts, settings and\n" \
    "                                       properties, and paragraphs that use them; --fields a\n" \
    "                                       link, a bookmark and a field per paragraph; --tables\n" \
    "                                       tables of 200 rows with merges both ways and nested\n" \
    "                                       tables; --review tracked changes, content controls,\n" \
    "                                       editable ranges and text boxes; --drawings an\n"   \
    "                                       anchored shape, a picture and a VML text box in\n"    \
    "                                       every second paragraph; --forms a content control\n" \
    "                                       or a legacy form field per paragraph\n"             \
    "  bench password [-n N]              time EncryptPassword and failing VerifyPassword calls\n" \
    "                                       at spin count 100000 and at each algorithm's cap") \
  X(build, "build DESC.txt OUT.host", "build a host document from a text description") \
  X(check, "check FILE.host", "validate a host document, every violation with its offset") \
  X(dump, "dump FILE.host", "print a host document as JSON")                 \
  X(export, "export IN.host OUT.docx [--settings FILE]",                              \
    "convert a host document to a .docx package (--settings: the settings record FILE describes)") \
  X(import, "import " DOCXTOOL_IMPORT_OPTIONS " [--handback FILE.json] IN.docx OUT.host", \
    "convert a .docx package to a host document (--handback: what came back, as JSON)") \
  X(info, "info", "print the capability record (GetFilterInfo)")              \
  X(memory, "memory", "self-check: host memory blocks through the C interface") \
  X(password, "password encrypt | password verify FILE",                              \
    "the protection text of the password on stdin, or whether it verifies against FILE's") \
  X(roundtrip, "roundtrip " DOCXTOOL_IMPORT_OPTIONS " IN.docx OUT.docx", "import a .docx package and export it again")

namespace docxtool {

// Turns a table row into a prototype and ignores its texts: the row for info becomes `int
// Cmd_info(Args args);`.
#define DOCXTOOL_DECLARE(name, usage, summary) int Cmd_##name(Args args);
// The prototypes have to come before kCommands, which takes the address of each function. A row
// whose function is defined nowhere therefore compiles but fails to link.
DOCXTOOL_COMMANDS(DOCXTOOL_DECLARE)
#undef DOCXTOOL_DECLARE

struct Command {
  // Made from the row's first argument by `#name`, so the name typed on the command line and the
  // suffix of the Cmd_ function cannot drift apart. It views a string literal and needs no owner.
  std::string_view name;
  // Starts with the command name but leaves out the program name, which UsageError puts in front
  // of such texts.
  const char* usage;
  const char* summary;
  // Gets the arguments after the command name and returns the exit status.
  int (*run)(Args);
};

// Turns the same row into one array element. The comma at the end separates it from the next
// element, and the one after the last row is allowed in a braced list.
#define DOCXTOOL_ENTRY(name, usage, summary) Command{#name, usage, summary, &Cmd_##name},
// Element type and length are deduced from the rows, so a new row needs no count changed here. The
// deduction needs at least one row.
inline constexpr std::array kCommands = {DOCXTOOL_COMMANDS(DOCXTOOL_ENTRY)};
#undef DOCXTOOL_ENTRY

// Runs at compile time over neighbouring pairs, which is enough to prove the order of the whole
// table.
constexpr bool CommandsSorted() {
  // Starts at 1 because each entry is compared with the one before it. The comparison is strict,
  // so two equal names fail as well as two swapped ones: "import" before "info" passes because 'm'
  // is below 'n'.
  for (size_t i = 1; i < kCommands.size(); ++i)
    if (!(kCommands[i - 1].name < kCommands[i].name)) return false;
  return true;
}
// Byte order puts capitals before small letters and a prefix before the longer name. A row in the
// wrong place stops the build of each source file that includes this header.
static_assert(CommandsSorted(), "keep DOCXTOOL_COMMANDS in byte order of the names");

// The command of that name, or null.
const Command* FindCommand(std::string_view name);

}  // namespace docxtool
