// Reading a large document.xml: a bare libxml2 SAX2 pass, bare expat passes, our reader
// with its prefix binding, and the whole engine with handlers that take every element.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <string>

#include "bench_documents.h"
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
void XmlStartNs(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                int, const xmlChar**) {}
void XmlEndNs(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void XmlCharacters(void*, const xmlChar*, int) {}

void BM_Libxml2Sax2(benchmark::State& state) {
  const std::string& xml = Document();
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = XmlStartNs;
  sax.endElementNs = XmlEndNs;
  sax.characters = XmlCharacters;
  for (auto _ : state) {
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    // The options our libxml2-based reader uses; without NOERROR and NOWARNING libxml2 runs
    // slower on this document.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                XML_PARSE_NOWARNING);
    int rc = xmlParseChunk(ctxt, xml.data(), static_cast<int>(xml.size()), 1);
    if (rc != 0 || !ctxt->wellFormed) std::abort();
    xmlFreeParserCtxt(ctxt);
  }
  Report(state, xml.size());
}
BENCHMARK(BM_Libxml2Sax2)->Unit(benchmark::kMillisecond);

// --- expat, plain and in namespace mode.
void XMLCALL ExStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ExEnd(void*, const XML_Char*) {}
void XMLCALL ExChars(void*, const XML_Char*, int) {}

void RunExpat(benchmark::State& state, bool namespaces) {
  const std::string& xml = Document();
  for (auto _ : state) {
    XML_Parser p = namespaces ? XML_ParserCreateNS(nullptr, '|') : XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, ExStart, ExEnd);
    XML_SetCharacterDataHandler(p, ExChars);
    if (XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) std::abort();
    XML_ParserFree(p);
  }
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
class TakeAll final : public kw::SaxEngine {
 public:
  void Run(const std::string& xml) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&TakeAll::OnStart);
    SetVmlChoiceHandler(Handler(&TakeAll::OnStart));
    ParseXml(std::string_view(xml));
  }
  void OnStart() { InstallChildHandler(Handler(&TakeAll::OnStart), &SaxEngine::RestoreParentHandler); }
};

void BM_EngineEmptyHandlers(benchmark::State& state) {
  const std::string& xml = Document();
  TakeAll engine;
  for (auto _ : state) engine.Run(xml);
  Report(state, xml.size());
}
BENCHMARK(BM_EngineEmptyHandlers)->Unit(benchmark::kMillisecond);

}  // namespace
