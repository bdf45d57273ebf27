// The bare libxml2 and expat passes and the engine pass.
#include "read_passes.h"

#include <expat.h>
#include <libxml/parser.h>

#include <climits>

#include "xml/sax_engine.h"

namespace kw::bench {
namespace {

// Registered even though they do nothing, so that the parser still prepares the names, namespaces
// and attributes and makes each call.
void XmlStartNs(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                const xmlChar**) {}
void XmlEndNs(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void XmlCharacters(void*, const xmlChar*, int) {}

void XMLCALL ExStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ExEnd(void*, const XML_Char*) {}
void XMLCALL ExChars(void*, const XML_Char*, int) {}

class TakeAll final : public kw::SaxEngine {
 public:
  // The handlers have to be in place before ParseXml, which makes the whole pass within this call.
  void Run(std::string_view xml) {
    m_passCode = kContentPass;
    m_startHandler = Handler(&TakeAll::OnStart);
    SetVmlChoiceHandler(Handler(&TakeAll::OnStart));
    ParseXml(xml);
  }
  // Installs itself again for the children of the element it is called on, so the handler follows
  // the document down through its levels.
  void OnStart() { InstallChildHandler(Handler(&TakeAll::OnStart), &SaxEngine::RestoreParentHandler); }
};

}  // namespace

bool Libxml2Sax2Pass(std::string_view xml) {
  // xmlParseChunk takes an int length, so a size above INT_MAX is refused before the cast below
  // could change it.
  if (xml.size() > INT_MAX) return false;
  xmlSAXHandler sax{};
  // libxml2 calls the namespace-aware startElementNs and endElementNs only when this mark is set.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = XmlStartNs;
  sax.endElementNs = XmlEndNs;
  sax.characters = XmlCharacters;
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (!ctxt) return false;
  // Without NOERROR and NOWARNING libxml2 runs slower on these documents.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING);
  // The whole document goes in as one chunk; the final 1 ends the input, so an unclosed element is
  // reported here.
  const int rc = xmlParseChunk(ctxt, xml.data(), static_cast<int>(xml.size()), 1);
  const bool ok = rc == 0 && ctxt->wellFormed;
  xmlFreeParserCtxt(ctxt);
  return ok;
}

bool ExpatPass(std::string_view xml, bool namespaces) {
  if (xml.size() > INT_MAX) return false;
  // In namespace mode expat reports a name as URI, '|' and local name.
  XML_Parser parser = namespaces ? XML_ParserCreateNS(nullptr, '|') : XML_ParserCreate(nullptr);
  if (!parser) return false;
  XML_SetElementHandler(parser, ExStart, ExEnd);
  XML_SetCharacterDataHandler(parser, ExChars);
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

void EnginePass(std::string_view xml) {
  TakeAll engine;
  engine.Run(xml);
}

}  // namespace kw::bench
