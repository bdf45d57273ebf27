// `docxfilter dump FILE.host` prints a host document as JSON: header, blocks with their
// paragraphs, runs and formats decoded by name, document record and section records.
// `docxfilter check FILE.host` lists every violation of the format with its byte offset
// (exit 0 when valid, 2 when not). Both read the file itself, not through the filter.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands.h"
#include "host/host_document_check.h"
#include "host/host_document_dump.h"

namespace docxtool {

namespace {
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

int Cmd_dump(Args args) {
  if (args.size() != 1 || IsHelp(args[0])) return UsageError("dump takes one host document", "dump FILE.host");
  std::vector<uint8_t> doc;
  if (!ReadWholeFile(args[0], doc)) return Fail(4, std::string("cannot read ") + args[0]);
  std::string json = kw::DumpHostDocument(doc);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return kExitOk;
}

int Cmd_check(Args args) {
  if (args.size() != 1 || IsHelp(args[0])) return UsageError("check takes one host document", "check FILE.host");
  std::vector<uint8_t> doc;
  if (!ReadWholeFile(args[0], doc)) return Fail(4, std::string("cannot read ") + args[0]);
  auto violations = kw::CheckHostDocument(doc);
  for (const auto& v : violations) std::printf("%zu (0x%zx): %s\n", v.offset, v.offset, v.message.c_str());
  if (violations.empty()) {
    std::printf("valid host document, %zu bytes\n", doc.size());
    return kExitOk;
  }
  return kExitViolations;
}

}  // namespace docxtool
