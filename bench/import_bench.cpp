// The whole import of a large generated document (paragraphs and runs only) against the
// bare work it cannot avoid: inflating word/document.xml and one SAX pass over it (libxml2
// SAX2 and expat). The import parses the main document twice by design.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "import/import_entry.h"
#include "package/zip_package.h"

namespace {

// About 24 MB of document.xml: paragraphs of a few runs with direct formatting, some
// breaks and tabs, and a section break now and then.
std::string GenerateParagraphs(size_t targetBytes) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)";
  size_t i = 0;
  while (xml.size() < targetBytes) {
    xml += R"(<w:p><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/>)";
    if (i % 7 == 0) xml += R"(<w:jc w:val="both"/><w:ind w:left="720" w:hanging="360"/>)";
    if (i % 500 == 499) xml += R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    xml += R"(</w:pPr><w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>Paragraph )" + std::to_string(i) +
           R"(</w:t></w:r><w:r><w:t xml:space="preserve"> with plain text that runs on for a while, </w:t></w:r>)"
           R"(<w:r><w:rPr><w:i/><w:color w:val="1F4E79"/></w:rPr><w:t>an italic coloured part</w:t><w:tab/></w:r>)"
           R"(<w:r><w:rPr><w:lang w:val="en-GB"/></w:rPr><w:t>and the end of the paragraph.</w:t>)";
    if (i % 11 == 0) xml += "<w:br/>";
    xml += "</w:r></w:p>";
    ++i;
  }
  return xml + "<w:sectPr/></w:body></w:document>";
}

struct BenchPackage {
  std::string documentXml;
  std::vector<uint8_t> archive;
  Part documentPart;
  ZipPackage zip;
};

const BenchPackage& Package() {
  static BenchPackage* p = [] {
    auto* b = new BenchPackage;
    b->documentXml = GenerateParagraphs(24u << 20);
    const std::string types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    ZipPackage out;
    for (const auto& [name, text] : {std::pair<std::string, const std::string*>{"[Content_Types].xml", &types},
                                     {"_rels/.rels", &rels}, {"word/document.xml", &b->documentXml}}) {
      Part part;
      part.SetNameUtf8(name);
      part.SetData(reinterpret_cast<const uint8_t*>(text->data()), static_cast<uint32_t>(text->size()));
      out.AddPart(part);
    }
    if (!out.WriteArchive(b->archive)) std::abort();
    if (!b->zip.OpenFromMemory(b->archive.data(), b->archive.size())) std::abort();
    if (!b->zip.FindPart(std::string_view("word/document.xml"), b->documentPart)) std::abort();
    return b;
  }();
  return *p;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Package().documentXml.size()));
  state.counters["document_xml_MB"] = static_cast<double>(Package().documentXml.size()) / (1 << 20);
}

void BM_ImportWhole(benchmark::State& state) {
  const auto& p = Package();
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(p.archive.size()));
  for (auto _ : state) {
    uint64_t slot = 0;
    const kw::ImportArguments args{0, QX_INVALID_FILE, p.archive.data(), &slot, settings.data(), 0};
    if (kw::RunConversionFrame([&] { kw::RunImport(args); }) != 0) std::abort();
    HostGlobalFree(slot);
  }
  Report(state);
}
BENCHMARK(BM_ImportWhole)->Unit(benchmark::kMillisecond);

void XmlStartNs(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                const xmlChar**) {}
void XmlEndNs(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void XmlCharacters(void*, const xmlChar*, int) {}

void BM_InflateAndLibxml2Sax2(benchmark::State& state) {
  const auto& p = Package();
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = XmlStartNs;
  sax.endElementNs = XmlEndNs;
  sax.characters = XmlCharacters;
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    if (p.documentPart.GetData(bytes) != ZipStatus::kOk) std::abort();
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (xmlParseChunk(ctxt, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 1) != 0)
      std::abort();
    xmlFreeParserCtxt(ctxt);
  }
  Report(state);
}
BENCHMARK(BM_InflateAndLibxml2Sax2)->Unit(benchmark::kMillisecond);

void XMLCALL ExStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ExEnd(void*, const XML_Char*) {}
void XMLCALL ExChars(void*, const XML_Char*, int) {}

void BM_InflateAndExpat(benchmark::State& state) {
  const auto& p = Package();
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    if (p.documentPart.GetData(bytes) != ZipStatus::kOk) std::abort();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, ExStart, ExEnd);
    XML_SetCharacterDataHandler(parser, ExChars);
    if (XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), XML_TRUE) !=
        XML_STATUS_OK)
      std::abort();
    XML_ParserFree(parser);
  }
  Report(state);
}
BENCHMARK(BM_InflateAndExpat)->Unit(benchmark::kMillisecond);

}  // namespace
