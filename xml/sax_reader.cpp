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
#include <new>
#include <utility>

#include "frame/error.h"
#include "xml/sax_recording.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";
// Largest piece handed to libxml2 at once. xmlParseChunk takes its length as an int, and 2^30
// still fits in a 32-bit one.
constexpr size_t kMaxFeed = size_t{1} << 30;
// Recognized by its address: Interned accepts this array although no dictionary owns it. Passing
// it as the prefix with `w` as the local name makes QName build "xmlns:w"; passing it as the local
// name with a null prefix gives plain "xmlns".
const unsigned char kXmlnsPrefix[] = "xmlns";

// libxml2 2.9 builds its global state (the thread keys, the dictionary's mutex, the
// encoding handlers) on first use without a lock, and asks a program with several
// threads to call xmlInitParser once before parsing; a library loaded by a host cannot
// know whether the host did. A second call, by us or by the host, is harmless. It is
// never undone here (xmlCleanupParser): the host or another library of the process may
// still parse.
void InitializeXmlLibrary() {
  static std::once_flag once;
  // Threads that start their first parse together wait here until the one running the
  // initialization has finished.
  std::call_once(once, [] { xmlInitParser(); });
}

xmlParserCtxtPtr C(void* p) { return static_cast<xmlParserCtxtPtr>(p); }

// Recorded events: a tag byte, then unsigned LEB128 numbers and raw bytes.
enum : char { kStartEvent = 'S', kEndEvent = 'E', kTextEvent = 'T', kInstructionEvent = 'P' };
// Each byte carries 7 bits, so 64 bits need ten bytes (9 * 7 = 63 is one short). The Reserve
// bounds in the Record methods are built on this.
constexpr size_t kMaxNumber = 10;  // bytes of one encoded 64-bit number

// Writes the low 7 bits first and sets the high bit on each byte but the last. 300 becomes 0xAC
// 0x02: its low 7 bits are 44, with the high bit 0xAC, and 300 >> 7 is 2. The caller must have
// reserved up to kMaxNumber bytes; the result is the position after the number.
char* PutNumber(char* p, uint64_t v) noexcept {
  while (v >= 0x80) {
    *p++ = static_cast<char>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

char* PutBytes(char* p, const void* data, size_t length) noexcept {
  p = PutNumber(p, length);
  // A processing instruction without data arrives here as a null pointer with length 0, which must
  // not reach memcpy.
  if (length) std::memcpy(p, data, length);
  return p + length;
}

// Reads what PutNumber wrote and moves p past it: 0xAC 0x02 gives 44 | (2 << 7) = 300. It stops at
// the first byte below 0x80 and knows no end of buffer, so p must stand at the start of a whole
// number.
uint64_t GetNumber(const char*& p) noexcept {
  uint64_t v = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return v;
  }
}

// The view points into the recorded chunk itself and is not a copy, so it holds only while the
// recording keeps that chunk.
std::string_view GetBytes(const char*& p) noexcept {
  const size_t length = static_cast<size_t>(GetNumber(p));
  std::string_view v(p, length);
  p += length;
  return v;
}

size_t Length(const unsigned char* s) { return s ? std::strlen(reinterpret_cast<const char*>(s)) : 0; }
std::string_view V(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view(); }

}  // namespace

// Static functions with the signatures libxml2 expects. They get the reader back from the user
// data pointer and forward to its methods.
struct SaxReader::Callbacks {
  template <typename F>
  static void Guard(void* userData, F&& f) {
    // libxml2 is C code, and an exception must not unwind through its frames. It is therefore
    // stored here, the parser is stopped, and Run throws it again once xmlParseChunk has returned.
    // After a failure or a stop m_finished is set, and a callback that still arrives does nothing.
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
    // The parameter without a name is libxml2's count of defaulted attributes. Defaults come from
    // a DTD, and a DOCTYPE ends the parse, so it is of no use here.
    Guard(ud, [&](SaxReader& r) { r.StartElementNs(local, prefix, uri, nbNs, ns, nbAttr, attrs); });
  }
  static void End(void* ud, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    Guard(ud, [&](SaxReader& r) { r.EndElementNs(local, prefix, uri); });
  }
  static void Characters(void* ud, const xmlChar* s, int len) {
    Guard(ud, [&](SaxReader& r) {
      // Recorded before the handler sees it, and in the same pieces: libxml2 may split one run of
      // text over several calls, and Replay repeats that split.
      if (r.m_recording) r.RecordText(s, static_cast<size_t>(len));
      if (r.m_content &&
          !r.m_content->characters(std::string_view(reinterpret_cast<const char*>(s), static_cast<size_t>(len))))
        r.Stop();
    });
  }
  static void Instruction(void* ud, const xmlChar* target, const xmlChar* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_recording) r.RecordInstruction(target, data);
      if (r.m_content && !r.m_content->processingInstruction(V(target), V(data))) r.Stop();
    });
  }
  static void Comment(void* ud, const xmlChar* data) {
    Guard(ud, [&](SaxReader& r) {
      if (r.m_lexical && !r.m_lexical->comment(V(data))) r.Stop();
    });
  }
  static void Doctype(void* ud, const xmlChar*, const xmlChar*, const xmlChar*) {
    // libxml2 calls internalSubset before it reads the declarations inside the DOCTYPE, so the
    // parse ends before an entity can be declared.
    Guard(ud, [&](SaxReader& r) { r.Fail("a document type declaration is not accepted"); });
  }
  // No entity exists but the predefined ones, which libxml2 resolves before asking.
  static xmlEntityPtr NoEntity(void*, const xmlChar*) { return nullptr; }
  static xmlParserInputPtr NoInput(void*, const xmlChar*, const xmlChar*) { return nullptr; }
  static void Error(void* ud, xmlErrorPtr e) {
    auto* self = static_cast<SaxReader*>(ud);
    if (!e || self->m_finished) return;
    // Noted before Fail runs, since Fail would make this look like malformed XML. Run tests the
    // flag first and throws the out-of-memory code instead of returning Malformed.
    if (e->code == XML_ERR_NO_MEMORY) self->m_outOfMemory = true;
    // Warnings (a relative namespace URI, for one) are not errors; a namespace error, which
    // libxml2 would let pass, is fatal like any other error.
    if (e->level == XML_ERR_WARNING) return;
    self->Fail(e->message ? e->message : "malformed XML");
  }
};

SaxReader::SaxReader(const SaxReaderSettings& settings) : m_settings(settings) {}

SaxReader::~SaxReader() {
  // The context lives on after Run returns, because the URI entries hold views into its
  // dictionary. It is freed here or at the start of the next Run.
  if (m_parser) xmlFreeParserCtxt(C(m_parser));
}

SaxResult SaxReader::Parse(std::span<const uint8_t> bytes) { return Run(bytes.data(), bytes.size(), nullptr); }

SaxResult SaxReader::Parse(std::u16string_view text) {
  static_assert(std::endian::native == std::endian::little);
  // The encoding name works only as a flag: Run tests it for null and then selects UTF-16LE
  // itself. The length is passed in bytes, two per char16_t.
  return Run(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t), "UTF-16LE");
}

SaxResult SaxReader::Run(const uint8_t* data, size_t size, const char* encoding) {
  if (m_parser) {
    xmlFreeParserCtxt(C(m_parser));
    m_parser = nullptr;
  }
  xmlSAXHandler sax{};
  // Without this value libxml2 would use the older SAX1 callbacks and ignore startElementNs,
  // endElementNs and serror.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &Callbacks::Start;
  sax.endElementNs = &Callbacks::End;
  sax.characters = &Callbacks::Characters;
  // CDATA sections, and below them ignorable whitespace, are delivered as ordinary text, so
  // handlers and recordings cannot tell them apart.
  sax.cdataBlock = &Callbacks::Characters;
  sax.processingInstruction = &Callbacks::Instruction;
  // Comments go to the lexical handler alone. They have no recorded event, so Replay does not
  // report them.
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
  // The keys are pointers into the previous context's dictionary. A new dictionary may place
  // another text at the same address, so an old key could match the wrong name. Clearing the keys
  // is enough to free a slot: its name and ids are written again when it is claimed.
  for (NameEntry& e : m_names) {
    e.local = nullptr;
    e.prefix = nullptr;
    e.recorded = kNotRecorded;
  }
  m_names.resize(kNameSlots);
  if (m_recording) {
    m_recording->Clear();
    m_recording->m_maxDepth = m_settings.maxDepth;
    m_lastRecordedUri = nullptr;
    try {
      // Entry 0 stands for "no namespace"; RecordedUri returns 0 for a null or empty URI without
      // looking anything up.
      m_recording->m_uris.push_back({std::string(), kNoNamespace});
      m_recordedSlots.assign(kRecordedSlots, RecordedSlot{});
    } catch (const std::bad_alloc&) {
      // Recording is optional: when memory for its tables runs out it is dropped and the parse
      // continues.
      m_recording = nullptr;
    }
  }

  InitializeXmlLibrary();
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
  if (!ctxt) ThrowError(err::kOutOfMemory);
  m_parser = ctxt;
  int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (encoding) {
    // The text is already UTF-16, whatever its XML declaration says. The encoding is fixed here,
    // and XML_PARSE_IGNORE_ENC keeps a declaration such as encoding="UTF-8" from switching it
    // again.
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF16LE);
    options |= XML_PARSE_IGNORE_ENC;
  }
  xmlCtxtUseOptions(ctxt, options);

  // No document callbacks are installed in the sax table; the reader calls startDocument here and
  // endDocument after the last piece itself.
  if (m_content && !m_content->startDocument()) return SaxResult::Stopped;

  const size_t baseChunk = m_settings.chunkSize ? std::min(m_settings.chunkSize, kMaxFeed) : kMaxFeed;
  size_t chunk = baseChunk;
  size_t pos = 0;
  // The body runs at least once, so empty input still gets one final call with length 0, which
  // tells the parser that the document has ended.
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
    // With a base of 1000 bytes and 1000 still unread the next piece is 2000; with 3000 unread it
    // is 4000. As soon as less than one piece is pending, the size drops back to 1000.
    chunk = pending >= chunk ? std::min(chunk * 2, kMaxFeed) : baseChunk;
  } while (pos < size);

  // The order matters: a handler's own exception comes first, then lack of memory, and only then
  // the check for malformed XML.
  if (m_exception) std::rethrow_exception(std::exchange(m_exception, nullptr));
  if (m_outOfMemory) ThrowError(err::kOutOfMemory);
  // Catches a document that libxml2 marked as not well-formed although Error did not end the
  // parse. Fail then informs the error handler in the usual way.
  if (!m_finished && (!ctxt->wellFormed || !ctxt->nsWellFormed)) {
    Fail("malformed XML");
  }
  // Reached with m_finished unset only after a full parse, so endDocument is not called after a
  // failure or a stop. It can still turn the result into Stopped, which leaves the recording
  // incomplete.
  if (!m_finished && m_content && !m_content->endDocument()) m_result = SaxResult::Stopped;
  if (m_recording) {
    m_recording->m_complete = m_result == SaxResult::Done;
    m_recording = nullptr;
  }
  return m_result;
}

SaxResult SaxReader::Replay(const SaxRecording& recording) {
  // Nesting is not checked during a replay. The limit was applied while recording, so the
  // recording stands for this reader only if both used the same maxDepth.
  if (!recording.Complete() || recording.MaxDepth() != m_settings.maxDepth) ThrowError(err::kInternal);
  m_depth = 0;
  m_declaredViews.clear();
  m_declaredMarks.clear();
  m_openNames.clear();
  if (m_content && !m_content->startDocument()) return SaxResult::Stopped;
  const std::vector<SaxRecording::Name>& names = recording.m_names;
  const std::vector<SaxRecording::Uri>& uris = recording.m_uris;
  const auto local = [](const SaxRecording::Name& n) {
    // A local name is the tail of its qualified name: for "w:pPr" with a local length of 3 this
    // cuts at 5 - 3 = 2 and gives "pPr".
    return std::string_view(n.qualifiedName).substr(n.qualifiedName.size() - n.localLength);
  };
  for (const SaxRecording::Chunk& chunk : recording.m_chunks) {
    const char* p = chunk.data.get();
    const char* const end = p + chunk.size;
    while (p < end) {
      switch (*p++) {
        case kStartEvent: {
          ++m_depth;
          const auto nameIndex = static_cast<uint32_t>(GetNumber(p));
          const auto uriIndex = static_cast<uint32_t>(GetNumber(p));
          // Pushed before the skip test, because an end event carries no name and takes it from
          // this stack, for skipped elements too.
          m_openNames.emplace_back(nameIndex, uriIndex);
          const SaxRecording::Name& name = names[nameIndex];
          const SaxRecording::Uri& space = uris[uriIndex];
          const auto nbNs = static_cast<size_t>(GetNumber(p));
          const auto nbAttr = static_cast<size_t>(GetNumber(p));
          if (m_content && m_content->skipsNextStart()) {
            // The numbers of a skipped element must still be read to reach the next event: two per
            // declaration, and two plus the value bytes per attribute. This must match what
            // RecordStart writes.
            for (size_t i = 0; i < nbNs; ++i) GetNumber(p), GetNumber(p);
            for (size_t i = 0; i < nbAttr; ++i) GetNumber(p), GetNumber(p), GetBytes(p);
            // The mark equals the current size, so the end of this element finds no prefixes to
            // close, just as none were opened.
            m_declaredMarks.push_back(static_cast<uint32_t>(m_declaredViews.size()));
            if (!m_content->startSkippedElement()) return SaxResult::Stopped;
            break;
          }
          m_attributes.m_items.clear();
          m_attributes.m_declarations.clear();
          m_declaredMarks.push_back(static_cast<uint32_t>(m_declaredViews.size()));
          for (size_t i = 0; i < nbNs; ++i) {
            const uint64_t qn = GetNumber(p);
            // The lowest bit tells a prefixed declaration from the default one, and the rest is
            // the name index: 11 means name 5 with a prefix, 10 means name 5 as the default
            // namespace, whose prefix is reported empty.
            const SaxRecording::Name& d = names[qn >> 1];
            const SaxRecording::Uri& u = uris[GetNumber(p)];
            const std::string_view prefix = (qn & 1) ? local(d) : std::string_view();
            m_attributes.m_declarations.push_back({d.qualifiedName, prefix, u.text, u.nsId});
            SaxAttribute a;
            a.qualifiedName = d.qualifiedName;
            a.uri = kXmlnsUri;
            a.value = u.text;
            a.nsId = Id(Ns::Xmlns);
            a.isDeclaration = true;
            m_attributes.m_items.push_back(a);
            m_declaredViews.push_back(prefix);
          }
          for (size_t i = 0; i < nbAttr; ++i) {
            const SaxRecording::Name& n = names[GetNumber(p)];
            const SaxRecording::Uri& u = uris[GetNumber(p)];
            SaxAttribute a;
            a.qualifiedName = n.qualifiedName;
            a.localName = local(n);
            a.attributeId = n.attributeId;
            a.uri = u.text;
            a.nsId = u.nsId;
            a.value = GetBytes(p);
            m_attributes.m_items.push_back(a);
          }
          SaxName element;
          element.qualifiedName = name.qualifiedName;
          element.localName = local(name);
          element.elementId = name.elementId;
          element.uri = space.text;
          element.nsId = space.nsId;
          if (!m_content) break;
          for (const SaxNamespaceDecl& d : m_attributes.m_declarations)
            if (!m_content->startPrefixMapping(d)) return SaxResult::Stopped;
          if (!m_content->startElement(element, m_attributes)) return SaxResult::Stopped;
          break;
        }
        case kEndEvent: {
          // The last opened element is the one being closed. The stack cannot be empty here, as a
          // complete recording comes from a document whose tags were found to match.
          const SaxRecording::Name& name = names[m_openNames.back().first];
          const SaxRecording::Uri& space = uris[m_openNames.back().second];
          m_openNames.pop_back();
          SaxName element;
          if (!m_content || m_content->readsEndName()) {
            element.qualifiedName = name.qualifiedName;
            element.localName = local(name);
            element.uri = space.text;
            element.nsId = space.nsId;
          }
          if (m_content && !m_content->endElement(element)) return SaxResult::Stopped;
          const uint32_t mark = m_declaredMarks.back();
          m_declaredMarks.pop_back();
          // Prefixes are closed in reverse order of declaration, after endElement, as in
          // EndElementNs.
          for (size_t i = m_declaredViews.size(); i-- > mark;) {
            if (m_content && !m_content->endPrefixMapping(m_declaredViews[i])) return SaxResult::Stopped;
          }
          m_declaredViews.resize(mark);
          --m_depth;
          break;
        }
        case kTextEvent: {
          const std::string_view text = GetBytes(p);
          if (m_content && !m_content->characters(text)) return SaxResult::Stopped;
          break;
        }
        case kInstructionEvent: {
          const std::string_view target = GetBytes(p);
          const std::string_view data = GetBytes(p);
          if (m_content && !m_content->processingInstruction(target, data)) return SaxResult::Stopped;
          break;
        }
        default:
          ThrowError(err::kInternal);
      }
    }
  }
  if (m_content && !m_content->endDocument()) return SaxResult::Stopped;
  return SaxResult::Done;
}

void SaxReader::Fail(std::string_view message) {
  // The first outcome stands: a later failure changes neither the result nor calls the error
  // handler again.
  if (m_finished) return;
  m_finished = true;
  m_result = SaxResult::Malformed;
  xmlParserCtxtPtr ctxt = C(m_parser);
  if (m_error) {
    // Line and column are read before xmlStopParser, which discards the input they are taken from.
    SaxError e{static_cast<uint64_t>(xmlSAX2GetLineNumber(ctxt)),
               static_cast<uint64_t>(xmlSAX2GetColumnNumber(ctxt)), message};
    m_error->fatalError(e);
  }
  xmlStopParser(ctxt);
}

// Ends the parse at a handler's wish. Unlike Fail it does not call the error handler, and Run
// returns Stopped.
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
  // Covers elements and attributes without a namespace as well as xmlns="", which takes the
  // default namespace back.
  if (!uri || !*uri) return kNone;
  // Neighbouring names often share a namespace, and this saves them the hash and the probing.
  if (m_lastUri && m_lastUri->key == uri) return *m_lastUri;
  // The low bits of pointers differ little because of alignment, so the product's high bits choose
  // the slot. The mask works only if kUriSlots is a power of two.
  size_t h = static_cast<size_t>((reinterpret_cast<uintptr_t>(uri) * 0x9E3779B97F4A7C15ull) >> 40) &
             (kUriSlots - 1);
  for (size_t n = 0; n < kUriSlots; ++n, h = (h + 1) & (kUriSlots - 1)) {
    UriEntry& e = m_uris[h];
    if (e.key == uri) {
      m_lastUri = &e;
      return e;
    }
    // Entries are not removed during a parse, so an empty slot proves that the URI is not in the
    // table yet. A text the dictionary does not own must not claim it, since its address could
    // later hold something else.
    if (!e.key && Interned(uri)) {
      std::string_view text = V(uri);
      e = {uri, text, LookupNamespace(text)};
      m_lastUri = &e;
      return e;
    }
  }
  // One shared entry for URIs that cannot be kept. The next such lookup overwrites it, so callers
  // copy the text view and the id out before they call Uri again.
  m_uriScratch = {uri, V(uri), LookupNamespace(V(uri))};
  return m_uriScratch;
}

// Returns "prefix:local", or the local name alone without a prefix, and sets localView to its
// tail. The ids are looked up once per distinct name and then come from the table. With
// recordIndex set, the name also gets its index in the recording, so m_recording must not be null
// then.
std::string_view SaxReader::QName(const unsigned char* prefix, const unsigned char* local,
                                   std::string_view& localView, int32_t* elementId, int32_t* attributeId,
                                   uint32_t* recordIndex) {
  const uint64_t mixed = reinterpret_cast<uintptr_t>(local) * 0x9E3779B97F4A7C15ull ^
                        reinterpret_cast<uintptr_t>(prefix) * 0xC2B2AE3D27D4EB4Full;
  size_t h = static_cast<size_t>(mixed >> 40) & (kNameSlots - 1);
  for (size_t n = 0; n < 16; ++n, h = (h + 1) & (kNameSlots - 1)) {
    NameEntry& e = m_names[h];
    const bool found = e.local == local && e.prefix == prefix && local;
    if (!found) {
      // The slot belongs to another name, or this name may not be kept by pointer. In the second
      // case all 16 probes pass and the name is built below.
      if (e.local || !Interned(local) || (prefix && prefix != kXmlnsPrefix && !Interned(prefix))) continue;
      // The slot is claimed only once its name is whole, so that running out of memory
      // leaves no half-built entry behind.
      std::string qname;
      if (prefix) {
        qname.append(V(prefix));
        qname.push_back(':');
      }
      std::string_view l = V(local);
      qname.append(l);
      e.qname = std::move(qname);
      e.localLength = l.size();
      e.elementId = LookupElement(l);
      e.attributeId = LookupAttribute(l);
      e.recorded = kNotRecorded;
      e.local = local;
      e.prefix = prefix;
    }
    localView = std::string_view(e.qname.data() + (e.qname.size() - e.localLength), e.localLength);
    if (elementId) *elementId = e.elementId;
    if (attributeId) *attributeId = e.attributeId;
    m_nameInterned = true;
    if (recordIndex) {
      // A distinct name enters the recording once; later uses share its index.
      if (e.recorded == kNotRecorded) {
        m_recording->m_names.push_back({e.qname, e.localLength, e.elementId, e.attributeId});
        e.recorded = static_cast<uint32_t>(m_recording->m_names.size() - 1);
      }
      *recordIndex = e.recorded;
    }
    return e.qname;
  }
  // A crowded table: build the name for this start tag only.
  m_nameInterned = false;
  std::string& s = m_slowNames.emplace_back();
  if (prefix) {
    s.append(V(prefix));
    s.push_back(':');
  }
  std::string_view l = V(local);
  s.append(l);
  localView = std::string_view(s).substr(s.size() - l.size());
  if (recordIndex) {
    m_recording->m_names.push_back({s, l.size(), SaxName::kIdNotKnown, SaxName::kIdNotKnown});
    *recordIndex = static_cast<uint32_t>(m_recording->m_names.size() - 1);
  }
  return s;
}

// A small table in front of QName that maps a pair of pointers straight to the recorded index. It
// is just a shortcut: if the 8 probes find neither the name nor an empty slot, QName supplies the
// index and nothing is stored.
uint32_t SaxReader::RecordedName(const unsigned char* prefix, const unsigned char* local) {
  const uint64_t mixed = reinterpret_cast<uintptr_t>(local) * 0x9E3779B97F4A7C15ull ^
                         reinterpret_cast<uintptr_t>(prefix) * 0xC2B2AE3D27D4EB4Full;
  size_t h = static_cast<size_t>(mixed >> 50) & (kRecordedSlots - 1);
  RecordedSlot* free = nullptr;
  for (size_t n = 0; n < 8; ++n, h = (h + 1) & (kRecordedSlots - 1)) {
    RecordedSlot& slot = m_recordedSlots[h];
    if (slot.local == local && slot.prefix == prefix && local) return slot.index;
    if (!slot.local) {
      free = &slot;
      break;
    }
  }
  std::string_view localView;
  uint32_t index = 0;
  QName(prefix, local, localView, nullptr, nullptr, &index);
  if (free && m_nameInterned) *free = {local, prefix, index};
  return index;
}

uint32_t SaxReader::RecordedUri(const unsigned char* uri) {
  if (!uri || !*uri) return 0;
  if (uri == m_lastRecordedUri) return m_lastRecordedUriIndex;
  const UriEntry& u = Uri(uri);
  // The shared scratch entry is recognized by its address. Its recorded index would belong to
  // whichever URI used it last, so such a URI is added to the recording again each time.
  if (&u != &m_uriScratch && u.recorded != kNotRecorded) {
    m_lastRecordedUri = uri;
    m_lastRecordedUriIndex = u.recorded;
    return u.recorded;
  }
  m_recording->m_uris.push_back({std::string(u.text), u.nsId});
  const auto index = static_cast<uint32_t>(m_recording->m_uris.size() - 1);
  if (&u != &m_uriScratch) {
    u.recorded = index;
    m_lastRecordedUri = uri;
    m_lastRecordedUriIndex = index;
  }
  return index;
}

// Writes one event; out of memory drops the recording and the parse goes on without it.
template <typename F>
void SaxReader::Record(F&& write) noexcept {
  // Being noexcept, this lets `write` throw nothing but std::bad_alloc. Dropping m_recording here
  // also turns off later recording, as each caller tests it first.
  try {
    write(*m_recording);
  } catch (const std::bad_alloc&) {
    m_recording->Clear();
    m_recording = nullptr;
  }
}

void SaxReader::RecordStart(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri,
                            int nbNs, const unsigned char** ns, int nbAttr, const unsigned char** attrs) {
  Record([&](SaxRecording& rec) {
    const size_t counts = static_cast<size_t>(nbNs) + static_cast<size_t>(nbAttr);
    // Upper limit for the event, so the writes below need no checks: the tag byte, four numbers,
    // and up to three numbers per declaration or attribute. One declaration and two attributes
    // give 1 + 40 + 90 = 131 bytes plus the attribute values.
    size_t bound = 1 + 4 * kMaxNumber + counts * 3 * kMaxNumber;
    for (int i = 0; i < nbAttr; ++i) bound += static_cast<size_t>(attrs[5 * i + 4] - attrs[5 * i + 3]);
    const uint32_t name = RecordedName(prefix, local);
    const uint32_t space = RecordedUri(uri);
    char* p = rec.Reserve(bound);
    *p++ = kStartEvent;
    p = PutNumber(p, name);
    p = PutNumber(p, space);
    p = PutNumber(p, static_cast<uint64_t>(nbNs));
    p = PutNumber(p, static_cast<uint64_t>(nbAttr));
    for (int i = 0; i < nbNs; ++i) {
      const unsigned char* declared = ns[2 * i];
      // The default namespace is stored under the bare name "xmlns" with the low bit clear, a
      // prefixed one as "xmlns:prefix" with the bit set. Replay depends on the bit to tell them
      // apart.
      const uint32_t qn = RecordedName(declared ? kXmlnsPrefix : nullptr, declared ? declared : kXmlnsPrefix);
      p = PutNumber(p, uint64_t{qn} << 1 | (declared ? 1u : 0u));
      p = PutNumber(p, RecordedUri(ns[2 * i + 1]));
    }
    for (int i = 0; i < nbAttr; ++i) {
      // libxml2 passes five pointers per attribute: local name, prefix, URI, and the start and end
      // of the value. The value is not null-terminated, so its length is the difference of the
      // last two.
      const unsigned char** at = attrs + 5 * i;
      p = PutNumber(p, RecordedName(at[1], at[0]));
      p = PutNumber(p, RecordedUri(at[2]));
      p = PutBytes(p, at[3], static_cast<size_t>(at[4] - at[3]));
    }
    rec.Commit(p);
  });
}

// An end tag closes the element opened last (the parser checks that its name matches), so
// it is recorded without its name.
void SaxReader::RecordEnd() {
  Record([&](SaxRecording& rec) {
    char* p = rec.Reserve(1);
    *p++ = kEndEvent;
    rec.Commit(p);
  });
}

void SaxReader::RecordText(const unsigned char* text, size_t length) {
  Record([&](SaxRecording& rec) {
    char* p = rec.Reserve(1 + kMaxNumber + length);
    *p++ = kTextEvent;
    p = PutBytes(p, text, length);
    rec.Commit(p);
  });
}

void SaxReader::RecordInstruction(const unsigned char* target, const unsigned char* data) {
  Record([&](SaxRecording& rec) {
    const size_t targetLength = Length(target), dataLength = Length(data);
    char* p = rec.Reserve(1 + 2 * kMaxNumber + targetLength + dataLength);
    *p++ = kInstructionEvent;
    p = PutBytes(p, target, targetLength);
    p = PutBytes(p, data, dataLength);
    rec.Commit(p);
  });
}

void SaxReader::StartElementNs(const unsigned char* local, const unsigned char* prefix,
                               const unsigned char* uri, int nbNs, const unsigned char** ns,
                               int nbAttr, const unsigned char** attrs) {
  // The document element has depth 1, so with maxDepth 3 a third level is accepted and a fourth
  // fails.
  if (++m_depth > m_settings.maxDepth) return Fail("the elements are nested too deeply");
  // Must come before the skip test: an element this handler skips is still recorded in full,
  // because the handler of a later replay may read it.
  if (m_recording) RecordStart(local, prefix, uri, nbNs, ns, nbAttr, attrs);
  if (m_content && m_content->skipsNextStart()) {
    m_declaredMarks.push_back(static_cast<uint32_t>(m_declared.size()));
    if (!m_content->startSkippedElement()) Stop();
    return;
  }
  m_attributes.m_items.clear();
  m_attributes.m_declarations.clear();
  m_slowNames.clear();
  // Room for each declaration, each attribute and the element itself. The views given to the
  // handler point into these strings, so the container must not reallocate while the names are
  // being collected.
  m_slowNames.reserve(static_cast<size_t>(nbNs + nbAttr + 1));

  for (int i = 0; i < nbNs; ++i) {
    const unsigned char* p = ns[2 * i];
    std::string_view pv;
    std::string_view qn = QName(p ? kXmlnsPrefix : nullptr, p ? p : kXmlnsPrefix, pv);
    const UriEntry& u = Uri(ns[2 * i + 1]);
    // For the default namespace QName's local part is "xmlns" itself, which is not a prefix, so an
    // empty one is reported.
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
  // Remembers where this element's prefixes begin. If the parent declared two and this element
  // one, the mark is 2 and the size becomes 3; the end tag closes entry 2 and cuts the list back
  // to 2.
  m_declaredMarks.push_back(static_cast<uint32_t>(m_declared.size()));
  for (int i = 0; i < nbNs; ++i) m_declared.push_back(ns[2 * i]);
  SaxName element;
  element.qualifiedName = QName(prefix, local, element.localName, &element.elementId);
  const UriEntry& u = Uri(uri);
  element.uri = u.text;
  element.nsId = u.nsId;
  if (!m_content) return;
  // Mappings are announced before startElement, so a handler already knows the prefixes the
  // element itself uses.
  for (const SaxNamespaceDecl& d : m_attributes.m_declarations)
    if (!m_content->startPrefixMapping(d)) return Stop();
  if (!m_content->startElement(element, m_attributes)) Stop();
}

void SaxReader::EndElementNs(const unsigned char* local, const unsigned char* prefix, const unsigned char* uri) {
  if (m_recording) RecordEnd();
  SaxName element;
  // When the handler does not read the name, building it is saved and an empty one is passed.
  if (!m_content || m_content->readsEndName()) {
    m_slowNames.clear();
    m_slowNames.reserve(1);
    element.qualifiedName = QName(prefix, local, element.localName);
    const UriEntry& u = Uri(uri);
    element.uri = u.text;
    element.nsId = u.nsId;
  }
  if (m_content && !m_content->endElement(element)) return Stop();
  // Each start tag that got past the depth check pushed one mark, skipped or not, so there is one
  // to take here. For a skipped element the loop below does nothing.
  const uint32_t mark = m_declaredMarks.back();
  m_declaredMarks.pop_back();
  for (size_t i = m_declared.size(); i-- > mark;) {
    if (m_content && !m_content->endPrefixMapping(V(m_declared[i]))) return Stop();
  }
  m_declared.resize(mark);
  --m_depth;
}

}  // namespace kw
