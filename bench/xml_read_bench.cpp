// Reading a large document.xml: a bare libxml2 SAX2 pass, bare expat passes, our reader
// with its prefix binding, and the whole engine with handlers that take every element.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_documents.h"
#include "read_passes.h"
#include "xml/sax_engine.h"
#include "xml/sax_reader.h"

namespace {

const std::string& Document() {
  static const std::string xml = kw::bench::GenerateDocumentXml(40u << 20);
  return xml;
}

void Report(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// --- libxml2 SAX2, the yardstick.
void BM_Libxml2Sax2(benchmark::State& state) {
  const std::string& xml = Document();
  for (auto _ : state)
    if (!kw::bench::Libxml2Sax2Pass(xml)) std::abort();
  Report(state, xml.size());
}
BENCHMARK(BM_Libxml2Sax2)->Unit(benchmark::kMillisecond);

// --- expat, plain and in namespace mode.
void RunExpat(benchmark::State& state, bool namespaces) {
  const std::string& xml = Document();
  for (auto _ : state)
    if (!kw::bench::ExpatPass(xml, namespaces)) std::abort();
  Report(state, xml.size());
}
void BM_ExpatBare(benchmark::State& state) { RunExpat(state, false); }
void BM_ExpatNamespaceMode(benchmark::State& state) { RunExpat(state, true); }
BENCHMARK(BM_ExpatBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatNamespaceMode)->Unit(benchmark::kMillisecond);

// --- our reader with empty handlers: expat plus prefix binding and attribute lists.
void BM_SaxReaderEmptyHandlers(benchmark::State& state) {
  const std::string& xml = Document();
  kw::SAXContentHandlerImpl handler;
  for (auto _ : state) {
    kw::SaxReader reader;
    reader.SetContentHandler(&handler);
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    if (reader.Parse(bytes) != kw::SaxResult::Done) std::abort();
  }
  Report(state, xml.size());
}
BENCHMARK(BM_SaxReaderEmptyHandlers)->Unit(benchmark::kMillisecond);

// --- the engine: frames, ids, handler stacks, markup compatibility; the handler takes
// every element and does nothing else.
void BM_EngineEmptyHandlers(benchmark::State& state) {
  const std::string& xml = Document();
  for (auto _ : state) kw::bench::EnginePass(xml);
  Report(state, xml.size());
}
BENCHMARK(BM_EngineEmptyHandlers)->Unit(benchmark::kMillisecond);

}  // namespace
