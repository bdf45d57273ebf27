// Extracting a large document.xml from a package: our entry extraction (one inflate into the
// exact size, then the CRC) against `unzip -p` on the same archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "package/zip_package.h"

namespace {

constexpr const char* kEntry = "word/document.xml";

struct Archive {
  std::string xml;
  std::vector<uint8_t> bytes;
  std::string path;
};

// The generated body repeats itself and deflates about 170:1, far better than real text.
// The second form scrambles the letters of the text between tags, so that the archive
// deflates about as well as a real document does.
std::string ScrambleText(std::string xml) {
  uint32_t state = 12345;
  bool inText = false;
  for (char& c : xml) {
    if (c == '<') {
      inText = false;
    } else if (c == '>') {
      inText = true;
    } else if (inText && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>('a' + (state >> 16) % 26);
    }
  }
  return xml;
}

Archive MakeArchive(bool scrambled) {
  Archive a;
  a.xml = kw::bench::GenerateDocumentXml(40u << 20);
  if (scrambled) a.xml = ScrambleText(std::move(a.xml));
  Part part;
  part.SetNameUtf8(kEntry);
  if (part.SetData(reinterpret_cast<const uint8_t*>(a.xml.data()), static_cast<uint32_t>(a.xml.size())) !=
      ZipStatus::kOk) {
    std::abort();
  }
  ZipPackage zip;
  zip.AddPart(part);
  if (!zip.WriteArchive(a.bytes)) std::abort();
  a.path = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
           (scrambled ? "/docx_inflate_bench_text.docx" : "/docx_inflate_bench.docx");
  std::ofstream(a.path, std::ios::binary)
      .write(reinterpret_cast<const char*>(a.bytes.data()), static_cast<std::streamsize>(a.bytes.size()));
  return a;
}

const Archive& BigArchive(bool scrambled) {
  static const Archive repeated = MakeArchive(false);
  static const Archive text = MakeArchive(true);
  return scrambled ? text : repeated;
}

void Report(benchmark::State& state, const Archive& a) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(a.xml.size()));
  state.counters["ratio"] = static_cast<double>(a.xml.size()) / static_cast<double>(a.bytes.size());
}

void BM_InflatePart(benchmark::State& state) {
  const Archive& a = BigArchive(state.range(0) != 0);
  // Caps high enough for every iteration: the benchmark extracts the same part many times.
  ZipPackage zip(ZipLimits{.maxPartBytes = uint64_t{1} << 30, .maxPackageBytes = ~uint64_t{0}});
  if (!zip.OpenFromMemory(a.bytes.data(), a.bytes.size())) std::abort();
  Part part;
  if (!zip.FindPart(std::string_view(kEntry), part)) std::abort();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (part.GetData(out) != ZipStatus::kOk) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, a);
}
BENCHMARK(BM_InflatePart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: Info-ZIP's extraction of the same entry to a pipe (process start included,
// a few milliseconds against the tens that the inflate takes).
void BM_UnzipPipe(benchmark::State& state) {
  const Archive& a = BigArchive(state.range(0) != 0);
  if (std::system("unzip -v >/dev/null 2>&1") != 0) {
    state.SkipWithError("unzip is not installed");
    return;
  }
  const std::string command = "unzip -p '" + a.path + "' " + kEntry + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) std::abort();
  }
  Report(state, a);
}
BENCHMARK(BM_UnzipPipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
