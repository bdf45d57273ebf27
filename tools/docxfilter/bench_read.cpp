// `docxfilter bench xml`, `bench import` and `bench generate`. Every figure is the best of
// N runs (5 unless `-n N`), over the inflated bytes of the part.
#include "bench_read.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_documents.h"
#include "frame/error.h"
#include "import_options.h"
#include "package/zip_package.h"
#include "read_passes.h"

namespace docxtool {

// Benchmarks the reading of Word packages and writes the generated packages they can be run on.
// The two timing commands share one path: options are stripped from the arguments, the package is
// loaded into memory, PackagePart finds and inflates one part, and Best times the passes over it.
// BenchXml sets the engine's pass against two bare parsers, while BenchImport sets a whole import
// against inflating and parsing the main part. BenchGenerate stands apart: it picks a generator by
// flag, packages the XML and writes the file. Errors travel as exit codes, through `exitCode`
// where a helper returns false.
bool TakeRepeat(Args args, std::vector<char*>& rest, int& repeat, const char* usage, int& exitCode) {
  // Overwrites whatever the caller put in `repeat`; BenchXml and BenchImport start it at 0 and
  // rely on this default.
  repeat = 5;
  for (size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "-n") != 0) {
      rest.push_back(args[i]);
      continue;
    }
    char* end = nullptr;
    // With "-n" as the last argument there is nothing to parse, so n stays 0 and `end` stays null,
    // and the test below refuses it.
    const long n = i + 1 < args.size() ? std::strtol(args[i + 1], &end, 10) : 0;
    // `*end` catches trailing text: "5x" parses as 5 but stops at the x and is refused. A number
    // too large for long comes back as LONG_MAX and fails the upper limit.
    if (n < 1 || n > 1000 || !end || *end) {
      exitCode = UsageError("-n takes a count from 1 to 1000", usage);
      return false;
    }
    repeat = static_cast<int>(n);
    // Skips the count just consumed, so it does not land in `rest` as a file name. If -n is given
    // twice, the later count wins.
    ++i;
  }
  return true;
}

// Keeps the minimum rather than the mean, because interruptions from the rest of the system only
// add time. `repeat` must be at least 1: with 0 nothing runs and the starting value 1e300 comes
// back as the result.
double Best(int repeat, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < repeat; ++i) {
    // steady_clock does not jump when the system time is adjusted, so a difference cannot come out
    // negative.
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// ru_maxrss is a high-water mark, in kilobytes on Linux, and does not fall when memory is freed.
// Only the difference of two readings is useful, and it shows growth beyond the earlier peak.
double PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// The whole file; false with the error printed and `exitCode` set.
bool ReadFile(const char* path, std::vector<uint8_t>& out, int& exitCode) {
  std::ifstream in(path, std::ios::binary);
  if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A failed open sets the fail bit without the end-of-file bit and ends up here. The iterators
  // read the stream's buffer directly and leave its state alone, so an empty file succeeds with an
  // empty vector.
  if (!in && !in.eof()) {
    exitCode = Fail(kExitCannotRead, std::string("cannot read ") + path);
    return false;
  }
  return true;
}

// Opens the package and finds the part; the part's inflate then runs as often as asked
// (the caps are lifted: the same part is extracted many times).
struct PackagePart {
  ZipPackage zip{ZipLimits{.maxPartBytes = uint64_t{1} << 32, .maxPackageBytes = ~uint64_t{0}}};
  Part part;

  // The part is looked up only if the archive opened. Open must succeed before Inflate is called,
  // and both callers declare the archive bytes ahead of this object so that they outlive it.
  bool Open(const std::vector<uint8_t>& archive, const std::string& name) {
    return zip.OpenFromMemory(archive.data(), archive.size()) && zip.FindPart(std::string_view(name), part);
  }
  bool Inflate(std::vector<uint8_t>& out) const { return part.GetData(out) == ZipStatus::kOk; }
};

// A view, not a copy: it holds only while the vector is neither resized nor destroyed.
std::string_view Text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `bytes` is the inflated size, also for the inflate row, so the rates compare directly. For
// example, 10 MB in 0.05 s prints 50.0 ms and 200.0 MB/s, and a yardstick of 0.04 s adds 1.25 x. A
// yardstick of 0 drops the ratio.
void Line(const char* what, double seconds, double bytes, double yardstick) {
  std::printf("%-22s %9.1f ms %9.1f MB/s", what, seconds * 1e3, bytes / kMB / seconds);
  if (yardstick > 0) std::printf("   %5.2f x libxml2 SAX2", seconds / yardstick);
  std::printf("\n");
}

}  // namespace

int BenchXml(Args args) {
  static const char* kUsage = "bench xml FILE.docx [PART] [-n N]";
  std::vector<char*> rest;
  int repeat = 0, exitCode = kExitOk;
  if (!TakeRepeat(args, rest, repeat, kUsage, exitCode)) return exitCode;
  if (rest.empty() || rest.size() > 2) return UsageError("bench xml takes a package and a part name", kUsage);
  const std::string partName = rest.size() == 2 ? rest[1] : "word/document.xml";
  std::vector<uint8_t> archive;
  if (!ReadFile(rest[0], archive, exitCode)) return exitCode;
  PackagePart package;
  std::vector<uint8_t> xml;
  // A broken archive, an absent part and a failed inflate all end in the same message. The bytes
  // inflated here are what the three parser passes below read, so their times contain no
  // decompression.
  if (!package.Open(archive, partName) || !package.Inflate(xml))
    return Fail(kExitCannotRead, std::string(rest[0]) + " has no readable " + partName);
  const double bytes = static_cast<double>(xml.size());

  bool wellFormed = true;
  // The output vector is new in each run, so the time includes growing the buffer as well as
  // decompressing.
  const double inflate = Best(repeat, [&] {
    std::vector<uint8_t> out;
    package.Inflate(out);
  });
  // `&=` evaluates its right side even when the flag is already false, so the parser runs in every
  // repetition; `&&` would skip it and time nothing.
  const double libxml2 = Best(repeat, [&] { wellFormed &= kw::bench::Libxml2Sax2Pass(Text(xml)); });
  const double expat = Best(repeat, [&] { wellFormed &= kw::bench::ExpatPass(Text(xml), false); });
  // Checked before the engine's pass, so the engine is timed only on a part that both bare parsers
  // accepted.
  if (!wellFormed) return Fail(2, partName + " is not well-formed XML");
  double engine = 0;
  try {
    // This pass reports failure by throwing, not by a return value, hence the try block around the
    // whole measurement.
    engine = Best(repeat, [&] { kw::bench::EnginePass(Text(xml)); });
  } catch (const kw::exception& e) {
    return FailResult(static_cast<uint16_t>(e.code), "the engine's pass over " + partName);
  }

  std::printf("%s: %.2f MB (%.2f MB packed), best of %d\n", partName.c_str(), bytes / kMB,
              static_cast<double>(package.part.CompressedSize()) / kMB, repeat);
  Line("inflate", inflate, bytes, libxml2);
  Line("libxml2 SAX2", libxml2, bytes, libxml2);
  Line("expat (no namespaces)", expat, bytes, libxml2);
  Line("SAX engine, empty", engine, bytes, libxml2);
  return kExitOk;
}

int BenchImport(Args args) {
  static const char* kUsage = "bench import " DOCXTOOL_IMPORT_OPTIONS " FILE.docx [-n N]";
  std::vector<char*> withOptions, rest;
  ImportOptions options;
  int repeat = 0, exitCode = kExitOk;
  if (!TakeImportOptions(args, withOptions, options, kUsage, exitCode)) return exitCode;
  // Works on what TakeImportOptions left over, so by now only -n and the package should remain.
  if (!TakeRepeat(Args(withOptions), rest, repeat, kUsage, exitCode)) return exitCode;
  if (rest.size() != 1) return UsageError("bench import takes a package", kUsage);
  BlockGuard input(ReadFileToBlock(rest[0], exitCode));
  if (!input.Get()) return exitCode;

  // The first import alone gives the peak memory, before the inflated part below adds to it.
  const double peakBefore = PeakKilobytes();
  uint16_t code = 0;
  uint32_t hostBytes = 0;
  // One import from the loaded block to a result that is freed again, so repetitions do not pile
  // up memory. The size has to be read before the slot is freed, and a slot filled by a failed
  // import is released too.
  const auto importOnce = [&] {
    uint64_t slot = 0;
    code = ImportPackage(input.Get(), slot, options);
    if (code == 0) hostBytes = HostGlobalSize(slot);
    if (slot) HostGlobalFree(slot);
  };
  importOnce();
  if (code != 0) return FailResult(code, std::string("import of ") + rest[0]);
  // Kilobytes to bytes, to match `bytes` in the ratio printed at the end.
  const double peakGrowth = (PeakKilobytes() - peakBefore) * 1024.0;

  std::vector<uint8_t> archive;
  // The file is read a second time because PackagePart works on plain bytes, whereas the import
  // took a host block.
  if (!ReadFile(rest[0], archive, exitCode)) return exitCode;
  PackagePart package;
  std::vector<uint8_t> xml;
  if (!package.Open(archive, "word/document.xml") || !package.Inflate(xml))
    return Fail(kExitCannotRead, std::string(rest[0]) + " has no readable word/document.xml");
  const double bytes = static_cast<double>(xml.size());

  const double import = Best(repeat, importOnce);
  if (code != 0) return FailResult(code, std::string("import of ") + rest[0]);
  bool wellFormed = true;
  // Unlike in BenchXml, inflating belongs to the timed work here, since an import has to do it as
  // well. `import / bare` is thus the cost over that minimum: 0.30 s against 0.10 s prints 3.00 x.
  const double bare = Best(repeat, [&] {
    std::vector<uint8_t> out;
    package.Inflate(out);
    wellFormed &= kw::bench::Libxml2Sax2Pass(Text(out));
  });
  if (!wellFormed) return Fail(2, "word/document.xml is not well-formed XML");

  std::printf("word/document.xml: %.2f MB (package %.2f MB, host document %.2f MB), best of %d\n", bytes / kMB,
              static_cast<double>(archive.size()) / kMB, hostBytes / kMB, repeat);
  std::printf("%-22s %9.1f ms %9.1f MB/s of document.xml   %5.2f x inflate + libxml2\n", "import", import * 1e3,
              bytes / kMB / import, import / bare);
  std::printf("%-22s %9.1f ms %9.1f MB/s\n", "inflate + libxml2 SAX2", bare * 1e3, bytes / kMB / bare);
  std::printf("%-22s %9.1f MB   (%.2f x document.xml)\n", "peak memory grew", peakGrowth / kMB, peakGrowth / bytes);
  return kExitOk;
}

int BenchGenerate(Args args) {
  static const char* kUsage =
      "bench generate [--plain|--parts|--fields|--tables|--review|--drawings|--forms] OUT.docx [MB]";
  // Without a kind: the mix of a real document.
  enum class Kind { kMixed, kPlain, kParts, kFields, kTables, kReview, kDrawings, kForms };
  static constexpr std::pair<const char*, Kind> kKinds[] = {
      {"--plain", Kind::kPlain},   {"--parts", Kind::kParts},   {"--fields", Kind::kFields},
      {"--tables", Kind::kTables}, {"--review", Kind::kReview}, {"--drawings", Kind::kDrawings},
      {"--forms", Kind::kForms}};
  std::vector<char*> rest;
  Kind kind = Kind::kMixed;
  int kinds = 0;
  for (char* a : args) {
    const auto* k = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const auto& entry) { return std::strcmp(a, entry.first) == 0; });
    // An argument that matches no flag counts as positional, so flags may stand before, between or
    // after the output name and the size.
    if (k == std::end(kKinds)) {
      rest.push_back(a);
    } else {
      kind = k->second;
      // Counts the flags seen, so that two of them are refused instead of the last one quietly
      // winning.
      ++kinds;
    }
  }
  if (rest.empty() || rest.size() > 2 || kinds > 1) return UsageError("bench generate takes an output file", kUsage);
  long megabytes = 40;
  if (rest.size() == 2) {
    char* end = nullptr;
    megabytes = std::strtol(rest[1], &end, 10);
    if (megabytes < 1 || megabytes > 1024 || *end) return UsageError("MB is a size from 1 to 1024", kUsage);
  }
  // Megabytes to bytes: the default 40 becomes 41,943,040.
  const size_t bytes = static_cast<size_t>(megabytes) << 20;
  std::string relationships, xml;
  std::vector<uint8_t> archive;
  switch (kind) {
    case Kind::kMixed:
      // The generator has to run before the packaging call, which takes both its XML and the
      // `relationships` string handed to it.
      xml = kw::bench::GenerateMixedDocument(bytes, relationships);
      archive = kw::bench::PackageWithParts(xml, relationships, kw::bench::SharedPicturePng());
      break;
    case Kind::kDrawings:
      xml = kw::bench::GenerateDrawingParagraphs(bytes);
      archive = kw::bench::PackageWithParts(xml, {}, kw::bench::SharedPicturePng(16, 10));
      break;
    case Kind::kParts:
      xml = kw::bench::GenerateStyledParagraphs(bytes);
      archive = kw::bench::PackageWithParts(xml);
      break;
    case Kind::kFields:
    case Kind::kTables:
    case Kind::kReview:
    case Kind::kForms:
    case Kind::kPlain:
      // The five kinds share MinimalPackage and differ only in their generator; kPlain is the
      // final alternative of the chain.
      xml = kind == Kind::kFields   ? kw::bench::GenerateFieldParagraphs(bytes, relationships)
            : kind == Kind::kTables ? kw::bench::GenerateTables(bytes)
            : kind == Kind::kReview ? kw::bench::GenerateReviewParagraphs(bytes)
            : kind == Kind::kForms  ? kw::bench::GenerateFormParagraphs(bytes)
                                    : kw::bench::GenerateParagraphs(bytes);
      archive = kw::bench::MinimalPackage(xml, relationships);
      break;
  }
  if (archive.empty()) return Fail(3, "the package cannot be written");
  // Opened only once the package exists, so a failed build does not truncate a file already at
  // that path.
  std::ofstream out(rest[0], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  // Covers a failed open as well, since writing to a stream in a failed state does nothing and
  // leaves it failed.
  if (!out) return Fail(kExitCannotWrite, std::string("cannot write ") + rest[0]);
  std::printf("%s: %.2f MB of word/document.xml, package %.2f MB\n", rest[0], static_cast<double>(xml.size()) / kMB,
              static_cast<double>(archive.size()) / kMB);
  return kExitOk;
}

}  // namespace docxtool
