// libxml2's SAX2 push parser drives this reader: it binds prefixes itself and reports each
// element's declarations apart from its attributes. Its lenient spots are closed here:
// namespace errors are fatal, entities are substituted (safe, as every DOCTYPE is refused
// and no entity can be looked up) so that attribute values arrive decoded, and nothing is
// loaded from outside. All state is per parser context; libxml2's own globals are set up
// once per process before the first parse (InitializeXmlLibrary).
#include "xml/sax_reader.h"

#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <utility>

#include "frame/error.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";
constexpr size_t kMaxFeed = size_t{1} << 30;
const unsigned char kXmlnsPrefix[] = "xmlns";

// libxml2 2.9 builds its global state (the thread keys, the dictionary's mutex, the
// encoding handlers) on first use without a lock, and asks a program with several
// threads to call xmlInitParser once before parsing; a library loaded by a host cannot
// know whether the host did. A second call, by us or by the host, is harmless. It is
// never undone here (xmlCleanupParser): the host or another library of the process may
// still parse.
void InitializeXmlLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

xmlParserCtxtPtr C(void* p) { return static_cast<xmlParserCtxtPtr>(p); }
std::string_view V(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view(); }

}  // namespace

struct SaxReader::Callbacks {
  template <typename F>
  static void Guard(void* userData, F&& f) {
    auto* self = static_cast<SaxReader*>(userData);
    if (self->m_finished) return;
    try {
      f(*self);
    } catch (...) {
      self->m_exception = std::current_exception();
      self->m_finished = true;
      xmlStopParser(C(self->m_parser));
    }
  }
  static void Start(void* ud, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                    int nbNs, const xmlChar** ns, int nbAttr, int, const xmlChar** attrs) {
    Guard(ud, [&](SaxReader& r) { r.StartElementNs(local, prefix, uri, nbNs, ns, nbAttr, attrs); });
  }
  static void End(void* ud, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    Guard(ud, [&](SaxReader& r) { r.EndElementNs(local, prefix, uri); });
  }
  static void Characters(void* ud, const xmlChar* s, int len) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_content &&
          !r.m_content->characters(std::string_view(reinterpret_cast<const char*>(s), static_cast<size_t>(len))))
        r.Stop();
    });
  }
  static void Instruction(void* ud, const xmlChar* target, const xmlChar* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_content && !r.m_content->processingInstruction(V(target), V(data))) r.Stop();
    });
  }
  static void Comment(void* ud, const xmlChar* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_lexical && !r.m_lexical->comment(V(data))) r.Stop();
    });
  }
  static void Doctype(void* ud, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guard(ud, [&](SaxReader& r) { r.Fail("a document type declaration is not accepted"); });
  }
  // No entity exists but the predefined ones, which libxml2 resolves before asking.
  static xmlEntityPtr NoEntity(void*, const xmlChar*) { return nullptr; }
  static xmlParserInputPtr NoInput(void*, const xmlChar*, const xmlChar*) { return nullptr; }
  static void Error(void* ud, xmlErrorPtr e) {
    auto* self = static_cast<SaxReader*>(ud);
    if (!e || self->m_finished) return;
    if (e->code == XML_ERR_NO_MEMORY) self->m_outOfMemory = true;
    // Warnings (a relative namespace URI, for one) are not errors; a namespace error, which
    // libxml2 would let pass, is fatal like any other error.
    if (e->level == XML_ERR_WARNING) return;
    self->Fail(e->message ? e->message : "malformed XML");
  }
};

SaxReader::SaxReader(const SaxReaderSettings& settings) : m_settings(settings) {}

SaxReader::~SaxReader() {
  if (m_parser) xmlFreeParserCtxt(C(m_parser));
}

SaxResult SaxReader::Parse(std::span<const uint8_t> bytes) { return Run(bytes.data(), bytes.size(), nullptr); }

SaxResult SaxReader::Parse(std::u16string_view text) {
  static_assert(std::endian::native == std::endian::little);
  return Run(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t), "UTF-16LE");
}

SaxResult SaxReader::Run(const uint8_t* data, size_t size, const char* encoding) {
  if (m_parser) {
    xmlFreeParserCtxt(C(m_parser));
    m_parser = nullptr;
  }
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &Callbacks::Start;
  sax.endElementNs = &Callbacks::End;
  sax.characters = &Callbacks::Characters;
  sax.cdataBlock = &Callbacks::Characters;
  sax.processingInstruction = &Callbacks::Instruction;
  if (m_lexical) sax.comment = &Callbacks::Comment;
  sax.ignorableWhitespace = &Callbacks::Characters;
  sax.internalSubset = &Callbacks::Doctype;
  sax.externalSubset = &Callbacks::Doctype;
  sax.getEntity = &Callbacks::NoEntity;
  sax.getParameterEntity = &Callbacks::NoEntity;
  sax.resolveEntity = &Callbacks::NoInput;
  sax.serror = &Callbacks::Error;

  m_finished = false;
  m_outOfMemory = false;
  m_result = SaxResult::Done;
  m_exception = nullptr;
  m_depth = 0;
  m_declared.clear();
  m_declaredMarks.clear();
  m_uris.assign(kUriSlots, UriEntry{});
  m_lastUri = nullptr;
  for (NameEntry& e : m_names) {
    e.local = nullptr;
    e.prefix = nullptr;
  }
  m_names.resize(kNameSlots);

  InitializeXmlLibrary();
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
  if (!ctxt) ThrowError(err::kOutOfMemory);
  m_parser = ctxt;
  int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (encoding) {
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF16LE);
    options |= XML_PARSE_IGNORE_ENC;
  }
  xmlCtxtUseOptions(ctxt, options);

  if (m_content && !m_content->startDocument()) return SaxResult::Stopped;

  const size_t baseChunk = m_settings.chunkSize ? std::min(m_settings.chunkSize, kMaxFeed) : kMaxFeed;
  size_t chunk = baseChunk;
  size_t pos = 0;
  do {
    size_t n = std::min(chunk, size - pos);
    bool last = pos + n == size;
    xmlParseChunk(ctxt, reinterpret_cast<const char*>(data + pos), static_cast<int>(n), last ? 1 : 0);
    pos += n;
    if (m_finished || ctxt->disableSAX) break;
    // The push parser looks for the end of a token again on every piece, so a token far
    // larger than the pieces (a huge attribute) would cost quadratic time: while one is
    // pending, the pieces double.
    const xmlParserInputPtr in = ctxt->input;
    const size_t pending = in && in->cur && in->end > in->cur ? static_cast<size_t>(in->end - in->cur) : 0;
    chunk = pending >= chunk ? std::min(chunk * 2, kMaxFeed) : baseChunk;
  } while (pos < size);

  if (m_exception) std::rethrow_exception(std::exchange(m_exception, nullptr));
  if (m_outOfMemory) ThrowError(err::kOutOfMemory);
  if (!m_finished && (!ctxt->wellFormed || !ctxt->nsWellFormed)) {
    Fail("malformed XML");
  }
  if (!m_finished && m_content && !m_content->endDocument()) m_result = SaxResult::Stopped;
  return m_result;
}

void SaxReader::Fail(std::string_view message) {
  if (m_finished) return;
  m_finished = true;
  m_result = SaxResult::Malformed;
  xmlParserCtxtPtr ctxt = C(m_parser);
  if (m_error) {
    SaxError e{static_cast<uint64_t>(xmlSAX2GetLineNumber(ctxt)),
               static_cast<uint64_t>(xmlSAX2GetColumnNumber(ctxt)), message};
    m_error->fatalError(e);
  }
  xmlStopParser(ctxt);
}

void SaxReader::Stop() {
  if (m_finished) return;
  m_finished = true;
  m_result = SaxResult::Stopped;
  xmlStopParser(C(m_parser));
}

// libxml2 hands out names and URIs from its dictionary: one pointer per distinct text for
// the whole parse. Their lengths, ids and qualified names are therefore kept by pointer.
// Only texts of the parse's dictionary are kept: they stay put until the parse ends, so a
// pointer seen again is the same text.
bool SaxReader::Interned(const unsigned char* text) const {
  return text == kXmlnsPrefix || xmlDictOwns(C(m_parser)->dict, text) == 1;
}

const SaxReader::UriEntry& SaxReader::Uri(const unsigned char* uri) {
  static const UriEntry kNone{nullptr, {}, kNoNamespace};
  if (!uri || !*uri) return kNone;
  if (m_lastUri && m_lastUri->key == uri) return *m_lastUri;
  size_t h = static_cast<size_t>((reinterpret_cast<uintptr_t>(uri) * 0x9E3779B97F4A7C15ull) >> 40) &
             (kUriSlots - 1);
  for (size_t n = 0; n < kUriSlots; ++n, h = (h + 1) & (kUriSlots - 1)) {
    UriEntry& e = m_uris[h];
    if (e.key == uri) {
      m_lastUri = &e;
      return e;
    }
    if (!e.key && Interned(uri)) {
      std::string_view text = V(uri);
      e = {uri, text, LookupNamespace(text)};
      m_lastUri = &e;
      return e;
    }
  }
  m_uriScratch = {uri, V(uri), LookupNamespace(V(uri))};
  return m_uriScratch;
}

std::string_view SaxReader::QName(const unsigned char* prefix, const unsigned char* local,
                                   std::string_view& localView, int32_t* elementId, int32_t* attributeId) {
  const uint64_t mixed = reinterpret_cast<uintptr_t>(local) * 0x9E3779B97F4A7C15ull ^
                        reinterpret_cast<uintptr_t>(prefix) * 0xC2B2AE3D27D4EB4Full;
  size_t h = static_cast<size_t>(mixed >> 40) & (kNameSlots - 1);
  for (size_t n = 0; n < 16; ++n, h = (h + 1) & (kNameSlots - 1)) {
    NameEntry& e = m_names[h];
    if (e.local == local && e.prefix == prefix && local) {
      localView = std::string_view(e.qname.data() + (e.qname.size() - e.localLength), e.localLength);
      if (elementId) *elementId = e.elementId;
      if (attributeId) *attributeId = e.attributeId;
      return e.qname;
    }
    if (!e.local && Interned(local) && (!prefix || prefix == kXmlnsPrefix || Interned(prefix))) {
      e.local = local;
      e.prefix = prefix;
      e.qname.clear();
      if (prefix) {
        e.qname.append(V(prefix));
        e.qname.push_back(':');
      }
      std::string_view l = V(local);
      e.qname.append(l);
      e.localLength = l.size();
      e.elementId = LookupElement(l);
      e.attributeId = LookupAttribute(l);
      localView = std::string_view(e.qname).substr(e.qname.size() - e.localLength);
      if (elementId) *elementId = e.elementId;
      if (attributeId) *attributeId = e.attributeId;
      return e.qname;
    }
  }
  // A crowded table: build the name for this start tag only.
  std::string& s = m_slowNames.emplace_back();
  if (prefix) {
    s.append(V(prefix));
    s.push_back(':');
  }
  std::string_view l = V(local);
  s.append(l);
  localView = std::string_view(s).substr(s.size() - l.size());
  return s;
}

void SaxReader::StartElementNs(const unsigned char* local, const unsigned char* prefix,
                               const unsigned char* uri, int nbNs, const unsigned char** ns,
                               int nbAttr, const unsigned char** attrs) {
  if (++m_depth > m_settings.maxDepth) return Fail("the elements are nested too deeply");
  if (m_content && m_content->skipsNextStart()) {
    m_declaredMarks.push_back(static_cast<uint32_t>(m_declared.size()));
    if (!m_content->startSkippedElement()) Stop();
    return;
  }
  m_attributes.m_items.clear();
  m_attributes.m_declarations.clear();
  m_slowNames.clear();
  m_slowNames.reserve(static_cast<size_t>(nbNs + nbAttr + 1));

  for (int i = 0; i < nbNs; ++i) {
    const unsigned char* p = ns[2 * i];
    std::string_view pv;
    std::string_view qn = QName(p ? kXmlnsPrefix : nullptr, p ? p : kXmlnsPrefix, pv);
    const UriEntry& u = Uri(ns[2 * i + 1]);
    m_attributes.m_declarations.push_back({qn, p ? pv : std::string_view(), u.text, u.nsId});
    SaxAttribute a;
    a.qualifiedName = qn;
    a.uri = kXmlnsUri;
    a.value = u.text;
    a.nsId = Id(Ns::Xmlns);
    a.isDeclaration = true;
    m_attributes.m_items.push_back(a);
  }
  for (int i = 0; i < nbAttr; ++i) {
    const unsigned char** at = attrs + 5 * i;
    SaxAttribute a;
    a.qualifiedName = QName(at[1], at[0], a.localName, nullptr, &a.attributeId);
    const UriEntry& u = Uri(at[2]);
    a.uri = u.text;
    a.nsId = u.nsId;
    a.value = std::string_view(reinterpret_cast<const char*>(at[3]), static_cast<size_t>(at[4] - at[3]));
    m_attributes.m_items.push_back(a);
  }
  m_declaredMarks.push_back(static_cast<uint32_t>(m_declared.size()));
  for (int i = 0; i < nbNs; ++i) m_declared.push_back(ns[2 * i]);
  SaxName element;
  element.qualifiedName = QName(prefix, local, element.localName, &element.elementId);
  const UriEntry& u = Uri(uri);
  element.uri = u.text;
  element.nsId = u.nsId;
  if (!m_content) return;
  for (const SaxNamespaceDecl& d : m_attributes.m_declarations)
    if (!m_content->startPrefixMapping(d)) return Stop();
  if (!m_content->startElement(element, m_attributes)) Stop();
}

void SaxReader::EndElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri) {
  SaxName element;
  if (!m_content || m_content->readsEndName()) {
    m_slowNames.clear();
    m_slowNames.reserve(1);
    element.qualifiedName = QName(prefix, local, element.localName);
    const UriEntry& u = Uri(uri);
    element.uri = u.text;
    element.nsId = u.nsId;
  }
  if (m_content && !m_content->endElement(element)) return Stop();
  const uint32_t mark = m_declaredMarks.back();
  m_declaredMarks.pop_back();
  for (size_t i = m_declared.size(); i-- > mark;) {
    if (m_content && !m_content->endPrefixMapping(V(m_declared[i]))) return Stop();
  }
  m_declared.resize(mark);
  --m_depth;
}

}  // namespace kw
