// Expat drives this reader in its plain (namespace-unaware) mode; prefixes are bound here,
// where each binding keeps its namespace id, so no URI is looked up per element.
#include "xml/sax_reader.h"

#include <expat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#include "frame/error.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";
constexpr size_t kMaxFeed = size_t{1} << 30;  // XML_Parse takes an int length

XML_Parser P(void* parser) { return static_cast<XML_Parser>(parser); }

// "xmlns" or "xmlns:..." as an attribute name (checked without measuring the name).
bool IsDeclarationName(const char* name) {
  return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

}  // namespace

// The C callbacks: no exception may cross expat, so each one catches and stops the parse.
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
      XML_StopParser(P(self->m_parser), XML_FALSE);
    }
  }
  static void Start(void* ud, const XML_Char* name, const XML_Char** atts) {
    Guard(ud, [&](SaxReader& r) { r.StartElement(name, atts); });
  }
  static void End(void* ud, const XML_Char* name) {
    Guard(ud, [&](SaxReader& r) { r.EndElement(name); });
  }
  static void Characters(void* ud, const XML_Char* s, int len) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_content && !r.m_content->characters(std::string_view(s, static_cast<size_t>(len))))
        r.Stop();
    });
  }
  static void Instruction(void* ud, const XML_Char* target, const XML_Char* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_content && !r.m_content->processingInstruction(target, data ? data : "")) r.Stop();
    });
  }
  static void Comment(void* ud, const XML_Char* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_lexical && !r.m_lexical->comment(data)) r.Stop();
    });
  }
  static void Doctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Guard(ud, [&](SaxReader& r) { r.Fail("a document type declaration is not accepted"); });
  }
};

SaxReader::SaxReader(const SaxReaderSettings& settings) : m_settings(settings) {}

SaxReader::~SaxReader() {
  if (m_parser) XML_ParserFree(P(m_parser));
}

SaxResult SaxReader::Parse(std::span<const uint8_t> bytes) {
  return Run(bytes.data(), bytes.size(), nullptr);
}

SaxResult SaxReader::Parse(std::u16string_view text) {
  static_assert(std::endian::native == std::endian::little);
  return Run(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t),
             "UTF-16LE");
}

SaxResult SaxReader::Run(const uint8_t* data, size_t size, const char* encoding) {
  if (m_parser) XML_ParserFree(P(m_parser));
  m_parser = XML_ParserCreate(encoding);
  if (!m_parser) ThrowError(err::kOutOfMemory);
  XML_Parser p = P(m_parser);
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, &Callbacks::Start, &Callbacks::End);
  XML_SetCharacterDataHandler(p, &Callbacks::Characters);
  XML_SetProcessingInstructionHandler(p, &Callbacks::Instruction);
  if (m_lexical) XML_SetCommentHandler(p, &Callbacks::Comment);
  XML_SetStartDoctypeDeclHandler(p, &Callbacks::Doctype);
  // No external-entity handler and no parameter-entity parsing: nothing outside is read.

  m_finished = false;
  m_result = SaxResult::Done;
  m_exception = nullptr;
  m_depth = 0;
  m_bindings.clear();
  m_bindings.push_back({"xml", std::string(kXmlUri), Id(Ns::Xml)});
  ++m_bindingsVersion;
  m_bindMarks.clear();

  if (m_content && !m_content->startDocument()) return SaxResult::Stopped;

  size_t chunk = m_settings.chunkSize ? std::min(m_settings.chunkSize, kMaxFeed) : kMaxFeed;
  size_t pos = 0;
  bool ok = true;
  do {
    size_t n = std::min(chunk, size - pos);
    bool last = pos + n == size;
    if (XML_Parse(p, reinterpret_cast<const char*>(data + pos), static_cast<int>(n),
                  last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    pos += n;
  } while (pos < size);

  if (m_exception) std::rethrow_exception(std::exchange(m_exception, nullptr));
  if (!ok && !m_finished) {
    XML_Error code = XML_GetErrorCode(p);
    if (code == XML_ERROR_NO_MEMORY) ThrowError(err::kOutOfMemory);
    m_finished = true;
    m_result = SaxResult::Malformed;
    if (m_error) {
      SaxError e{XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p), XML_ErrorString(code)};
      m_error->fatalError(e);
    }
  }
  if (ok && m_content && !m_content->endDocument()) m_result = SaxResult::Stopped;
  return m_result;
}

void SaxReader::Fail(std::string_view message) {
  if (m_finished) return;
  m_finished = true;
  m_result = SaxResult::Malformed;
  XML_Parser p = P(m_parser);
  if (m_error) {
    SaxError e{XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p), message};
    m_error->fatalError(e);
  }
  XML_StopParser(p, XML_FALSE);
}

void SaxReader::Stop() {
  if (m_finished) return;
  m_finished = true;
  m_result = SaxResult::Stopped;
  XML_StopParser(P(m_parser), XML_FALSE);
}

// Most names of a part share one or two prefixes: the last hit is remembered until the
// bindings change.
const SaxReader::Binding* SaxReader::FindBinding(std::string_view prefix) noexcept {
  if (m_hitVersion == m_bindingsVersion && m_hitIndex < m_bindings.size() && m_hitPrefix == prefix) {
    return &m_bindings[m_hitIndex];
  }
  for (size_t i = m_bindings.size(); i-- > 0;) {
    if (m_bindings[i].prefix == prefix) {
      m_hitVersion = m_bindingsVersion;
      m_hitIndex = i;
      m_hitPrefix = m_bindings[i].prefix;
      return &m_bindings[i];
    }
  }
  return nullptr;
}

// Splits a qualified name and binds its prefix. Unprefixed attributes have no namespace;
// unprefixed elements take the default namespace. False (after Fail) on a bad name.
bool SaxReader::ResolveName(std::string_view qualified, bool isAttribute, SaxName& out) {
  out.qualifiedName = qualified;
  size_t colon = qualified.find(':');
  if (colon == std::string_view::npos) {
    out.localName = qualified;
    out.uri = {};
    out.nsId = kNoNamespace;
    if (!isAttribute) {
      if (const Binding* b = FindBinding({}); b && !b->uri.empty()) {
        out.uri = b->uri;
        out.nsId = b->nsId;
      }
    }
    return true;
  }
  std::string_view prefix = qualified.substr(0, colon);
  out.localName = qualified.substr(colon + 1);
  if (prefix.empty() || out.localName.empty() || out.localName.find(':') != std::string_view::npos) {
    Fail("a name is not a valid qualified name");
    return false;
  }
  if (prefix == "xmlns") {
    Fail("the prefix xmlns is reserved");
    return false;
  }
  const Binding* b = FindBinding(prefix);
  if (!b || b->uri.empty()) {
    Fail("unbound prefix");
    return false;
  }
  out.uri = b->uri;
  out.nsId = b->nsId;
  return true;
}

void SaxReader::StartElement(const char* name, const char** atts) {
  if (++m_depth > m_settings.maxDepth) {
    Fail("the elements are nested too deeply");
    return;
  }
  m_bindMarks.push_back(static_cast<uint32_t>(m_bindings.size()));
  m_attributes.m_items.clear();
  m_attributes.m_declarations.clear();

  // Declarations first: they apply to the element's own name and attributes.
  for (const char** a = atts; *a; a += 2) {
    if (!IsDeclarationName(a[0])) continue;
    std::string_view qn = a[0];
    std::string_view uri = a[1];
    std::string_view prefix = qn.size() > 5 ? qn.substr(6) : std::string_view{};
    if (qn.size() > 5) {
      if (prefix.empty() || prefix.find(':') != std::string_view::npos) {
        return Fail("a namespace declaration has a bad prefix");
      }
      if (uri.empty()) return Fail("a prefix cannot be undeclared");
      if (prefix == "xmlns") return Fail("the prefix xmlns cannot be declared");
      if ((prefix == "xml") != (uri == kXmlUri)) {
        return Fail("the prefix xml is bound to its own namespace only");
      }
    } else if (uri == kXmlUri) {
      return Fail("the XML namespace cannot be the default namespace");
    }
    if (uri == kXmlnsUri) return Fail("the xmlns namespace cannot be declared");
    m_bindings.push_back({std::string(prefix), std::string(uri), LookupNamespace(uri)});
    ++m_bindingsVersion;
    m_attributes.m_declarations.push_back({qn, prefix, uri, m_bindings.back().nsId});
  }

  SaxName element;
  if (!ResolveName(name, false, element)) return;

  size_t prefixed = 0;
  for (const char** a = atts; *a; a += 2) {
    std::string_view qn = a[0];
    SaxAttribute attr;
    attr.value = a[1];
    if (IsDeclarationName(a[0])) {
      attr.qualifiedName = qn;
      attr.uri = kXmlnsUri;
      attr.nsId = Id(Ns::Xmlns);
      attr.isDeclaration = true;
    } else {
      SaxName n;
      if (!ResolveName(qn, true, n)) return;
      attr.qualifiedName = n.qualifiedName;
      attr.localName = n.localName;
      attr.uri = n.uri;
      attr.nsId = n.nsId;
      prefixed += !attr.uri.empty();
    }
    m_attributes.m_items.push_back(attr);
  }
  // Two prefixes bound to one URI may not name the same attribute twice; expat has already
  // refused repeated qualified names.
  if (prefixed > 1) {
    const auto& items = m_attributes.m_items;
    if (prefixed <= 8) {
      for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].uri.empty() || items[i].isDeclaration) continue;
        for (size_t j = i + 1; j < items.size(); ++j) {
          if (!items[j].isDeclaration && items[j].localName == items[i].localName && items[j].uri == items[i].uri) {
            return Fail("an attribute is repeated in one namespace");
          }
        }
      }
    } else {
      m_nameScratch.clear();
      for (const SaxAttribute& a : items)
        if (!a.uri.empty() && !a.isDeclaration) m_nameScratch.emplace_back(a.uri, a.localName);
      std::sort(m_nameScratch.begin(), m_nameScratch.end());
      if (std::adjacent_find(m_nameScratch.begin(), m_nameScratch.end()) != m_nameScratch.end()) {
        return Fail("an attribute is repeated in one namespace");
      }
    }
  }

  if (!m_content) return;
  for (const SaxNamespaceDecl& d : m_attributes.m_declarations) {
    if (!m_content->startPrefixMapping(d)) return Stop();
  }
  if (!m_content->startElement(element, m_attributes)) Stop();
}

void SaxReader::EndElement(const char* name) {
  SaxName element;
  if (!ResolveName(name, false, element)) return;
  if (m_content && !m_content->endElement(element)) return Stop();
  uint32_t mark = m_bindMarks.back();
  m_bindMarks.pop_back();
  if (m_content) {
    for (size_t i = m_bindings.size(); i-- > mark;) {
      if (!m_content->endPrefixMapping(m_bindings[i].prefix)) {
        m_bindings.resize(mark);
        ++m_bindingsVersion;
        return Stop();
      }
    }
  }
  if (m_bindings.size() != mark) {
    m_bindings.resize(mark);
    ++m_bindingsVersion;
  }
  --m_depth;
}

}  // namespace kw
