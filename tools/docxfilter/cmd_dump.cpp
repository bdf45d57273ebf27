// `docxfilter dump FILE.host` prints a host document as JSON: header, blocks with their
// paragraphs, runs and formats decoded by name, document record and section records.
// `docxfilter check FILE.host` lists every violation of the format with its byte offset
// (exit 0 when valid, 2 when not). `docxfilter build DESC.txt OUT.host` writes the host
// document a text description gives (host/host_document_description.h). They work on
// files directly, not through the filter's exports.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "frame/error.h"
#include "host/host_document_check.h"
#include "host/host_document_description.h"
#include "host/host_document_dump.h"

namespace docxtool {

namespace {
// Reads a regular file as the conversion commands do (a directory or a device is refused
// rather than read without end). On failure prints the error and sets `exitCode`.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, int& exitCode) {
  BlockGuard block(ReadFileToBlock(path, exitCode));
  if (!block.Get()) return false;
  const size_t size = HostGlobalSize(block.Get());
  if (size == 0) {
    out.clear();
    return true;
  }
  const auto* p = static_cast<const uint8_t*>(HostGlobalLock(block.Get()));
  if (!p) {
    exitCode = Fail(kExitCannotRead, std::string("cannot read input ") + path);
    return false;
  }
  out.assign(p, p + size);
  HostGlobalUnlock(block.Get());
  return true;
}
}  // namespace

int Cmd_build(Args args) {
  if (args.size() != 2 || IsHelp(args[0]))
    return UsageError("build takes a description and an output file", "build DESC.txt OUT.host");
  std::vector<uint8_t> text;
  int exitCode = kExitOk;
  if (!ReadWholeFile(args[0], text, exitCode)) return exitCode;
  std::vector<uint8_t> doc;
  size_t line = 0;
  try {
    doc = kw::BuildHostDocument(
        kw::ParseHostDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &line));
  } catch (const kw::exception& e) {
    if (line) return Fail(static_cast<int>(e.code), std::string(args[0]) + ":" + std::to_string(line) + ": cannot read this line");
    return FailResult(static_cast<uint16_t>(e.code), "build");
  }
  std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
  if (!out) return Fail(kExitCannotWrite, std::string("cannot write ") + args[1]);
  return kExitOk;
}

int Cmd_dump(Args args) {
  if (args.size() != 1 || IsHelp(args[0])) return UsageError("dump takes one host document", "dump FILE.host");
  std::vector<uint8_t> doc;
  int exitCode = kExitOk;
  if (!ReadWholeFile(args[0], doc, exitCode)) return exitCode;
  std::string json = kw::DumpHostDocument(doc);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return kExitOk;
}

int Cmd_check(Args args) {
  if (args.size() != 1 || IsHelp(args[0])) return UsageError("check takes one host document", "check FILE.host");
  std::vector<uint8_t> doc;
  int exitCode = kExitOk;
  if (!ReadWholeFile(args[0], doc, exitCode)) return exitCode;
  auto violations = kw::CheckHostDocument(doc);
  for (const auto& v : violations) std::printf("%zu (0x%zx): %s\n", v.offset, v.offset, v.message.c_str());
  if (violations.empty()) {
    std::printf("valid host document, %zu bytes\n", doc.size());
    return kExitOk;
  }
  return kExitViolations;
}

}  // namespace docxtool
