// The whole import of a large generated document (paragraphs and runs only) against the
// bare work it cannot avoid: inflating word/document.xml and one SAX pass over it (libxml2
// SAX2 and expat). The import parses the main document twice by design.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "read_passes.h"
#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "import/import_entry.h"
#include "package/zip_package.h"

namespace {

// One document in its three forms: the XML text, the archive built from it, and the opened zip
// with its main part. The zip is opened on the buffer of `archive`, which nothing changes
// afterwards.
struct BenchPackage {
  std::string documentXml;
  std::vector<uint8_t> archive;
  Part documentPart;
  ZipPackage zip;
};

// Built on the first call and shared by the benchmarks below. Each calls it ahead of its timing
// loop, so generating and zipping the text is not measured. The object is never deleted, so the
// reference holds until exit.
const BenchPackage& Package() {
  static BenchPackage* p = [] {
    auto* b = new BenchPackage;
    b->documentXml = kw::bench::GenerateParagraphs(24u << 20);
    b->archive = kw::bench::MinimalPackage(b->documentXml);
    if (b->archive.empty()) std::abort();
    if (!b->zip.OpenFromMemory(b->archive.data(), b->archive.size())) std::abort();
    if (!b->zip.FindPart(std::string_view("word/document.xml"), b->documentPart)) std::abort();
    return b;
  }();
  return *p;
}

void Report(benchmark::State& state) {
  // Bytes are counted as uncompressed XML, not archive size, so the rates of the three benchmarks
  // compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Package().documentXml.size()));
  state.counters["document_xml_MB"] = static_cast<double>(Package().documentXml.size()) / (1 << 20);
}

void BM_ImportWhole(benchmark::State& state) {
  const auto& p = Package();
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  // `args` carries the archive's address but no length; the length goes here, as 32 bits, so the
  // archive must stay under 4 GB.
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(p.archive.size()));
  for (auto _ : state) {
    uint64_t slot = 0;
    const kw::ImportArguments args{0, QX_INVALID_FILE, p.archive.data(), &slot, settings.data(), 0};
    if (kw::RunConversionFrame([&] { kw::RunImport(args); }) != 0) std::abort();
    // Freed inside the timed loop, so results do not pile up across iterations; the cost of
    // freeing is part of the figure.
    HostGlobalFree(slot);
  }
  Report(state);
}
BENCHMARK(BM_ImportWhole)->Unit(benchmark::kMillisecond);

void BM_InflateAndLibxml2Sax2(benchmark::State& state) {
  const auto& p = Package();
  for (auto _ : state) {
    // A new vector each time, so every pass pays for allocation as well as inflation.
    std::vector<uint8_t> bytes;
    if (p.documentPart.GetData(bytes) != ZipStatus::kOk) std::abort();
    if (!kw::bench::Libxml2Sax2Pass(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      std::abort();
  }
  Report(state);
}
BENCHMARK(BM_InflateAndLibxml2Sax2)->Unit(benchmark::kMillisecond);

// Inflates exactly as the libxml2 benchmark does, so the gap between the two comes from the
// parsers.
void BM_InflateAndExpat(benchmark::State& state) {
  const auto& p = Package();
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    if (p.documentPart.GetData(bytes) != ZipStatus::kOk) std::abort();
    if (!kw::bench::ExpatPass(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false))
      std::abort();
  }
  Report(state);
}
BENCHMARK(BM_InflateAndExpat)->Unit(benchmark::kMillisecond);

}  // namespace
