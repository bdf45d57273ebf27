// Dispatch of the reader's callbacks to the handlers of each depth, with skipping of
// subtrees that no handler takes and the mapping of handler failures to error codes.
#include "xml/sax_engine.h"

#include <new>

#include "frame/error.h"
#include "xml/detail/utf16_text.h"

namespace kw {
namespace {

constexpr uint32_t kInitialStack = 20;
constexpr uint32_t kStackGrowth = 10;

// Sets the pass code to 0 however the parse ends.
struct PassCodeReset {
  uint32_t& passCode;
  ~PassCodeReset() { passCode = 0; }
};

}  // namespace

SaxEngine::SaxEngine() : m_elementStack(kInitialStack), m_handlerStack(kInitialStack) {}

SaxEngine::~SaxEngine() = default;

void SaxEngine::ProbeMsxmlVersion() {
  m_msxmlVersion = 0;
  m_modeFlags |= kModeCaptureAvailable;
}

void SaxEngine::PrepareParse() {
  m_startCount = 0;
  m_endCount = 0;
  m_markCount = 0;
  m_parseFlags = 0;
  m_errorCode = 0;
  // A part that ended early must not leave its markup-compatibility or capture state to
  // the next part.
  m_mcLevel = 0;
  m_mcTaken = false;
  m_mcOuterTaken.clear();
  m_modeFlags &= ~kModeChoiceEvaluation;
  ResetCapture();
  m_cursor = AttributeCursor{};
}

void SaxEngine::FinishParse(SaxResult result) {
  m_cursor.list = nullptr;
  if (m_errorCode != 0) ThrowError(m_errorCode);
  if (result == SaxResult::Malformed || (m_parseFlags & kParseFailed)) {
    ThrowError(err::kInconsistentData);
  }
  // Stopped without a recorded failure: a start tag met no handler; the part is done.
}

void SaxEngine::ParseXml(std::span<const uint8_t> bytes) {
  PassCodeReset reset{m_passCode};
  PrepareParse();
  SaxReader reader(m_readerSettings);
  reader.SetContentHandler(this);
  reader.SetErrorHandler(this);
  FinishParse(reader.Parse(bytes));
}

void SaxEngine::ParseXml(std::span<const uint8_t> bytes, SaxRecording& recording) {
  PassCodeReset reset{m_passCode};
  PrepareParse();
  SaxReader reader(m_readerSettings);
  reader.SetContentHandler(this);
  reader.SetErrorHandler(this);
  reader.SetRecording(&recording);
  FinishParse(reader.Parse(bytes));
}

void SaxEngine::ReplayXml(const SaxRecording& recording) {
  PassCodeReset reset{m_passCode};
  PrepareParse();
  SaxReader reader(m_readerSettings);
  reader.SetContentHandler(this);
  reader.SetErrorHandler(this);
  FinishParse(reader.Replay(recording));
}

void SaxEngine::ParseXml(std::span<const std::byte> bytes) {
  ParseXml(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void SaxEngine::ParseXml(std::u16string_view text) {
  PassCodeReset reset{m_passCode};
  PrepareParse();
  SaxReader reader(m_readerSettings);
  reader.SetContentHandler(this);
  reader.SetErrorHandler(this);
  FinishParse(reader.Parse(text));
}

void SaxEngine::InstallChildHandler(SaxHandler child, SaxHandler end) {
  m_handlerStack[m_depth] = {m_startHandler, end};
  m_startHandler = child;
  m_skipDepth = 0;
}

void SaxEngine::InstallEndCallback(SaxHandler end) {
  m_handlerStack[m_depth] = {m_startHandler, end};
  m_startHandler = nullptr;
}

void SaxEngine::CollectElementText(SaxHandler end) {
  m_collectedText.clear();
  m_textTarget = &m_collectedText;
  m_charHandler = &SaxEngine::AppendElementText;
  InstallEndCallback(end);
}

void SaxEngine::AppendElementText(const char16_t* text, size_t length) {
  if (m_textTarget) m_textTarget->append(text, length);
}

void SaxEngine::ClearTextHandler() {
  m_textTarget = nullptr;
  m_charHandler = nullptr;
}

void SaxEngine::RestoreParentHandler() {
  HandlerPair& pair = m_handlerStack[m_depth];
  if (pair.savedStart) {
    m_startHandler = pair.savedStart;
    pair = {};
  }
}

// Skips the current element with its subtree; the parent's handler comes back at its end.
void SaxEngine::SkipElement() {
  m_handlerStack[m_depth] = {m_startHandler, &SaxEngine::RestoreParentHandler};
  m_startHandler = nullptr;
}

int32_t SaxEngine::GetAncestorElement(bool parentOnly) const noexcept {
  if (m_depth < 2) return -1;
  if (parentOnly) return m_elementStack[m_depth - 1].elementId;
  for (uint32_t d = m_depth - 1; d >= 1; --d) {
    const ElementFrame& f = m_elementStack[d];
    bool mcWrapper = f.nsId == Id(Ns::MarkupCompatibility) &&
                     (f.elementId == Id(El::AlternateContent) || f.elementId == Id(El::Choice) ||
                      f.elementId == Id(El::Fallback));
    if (!mcWrapper) return f.elementId;
  }
  return -1;
}

void SaxEngine::GrowStacks() {
  m_elementStack.resize(m_depth + kStackGrowth);
  m_handlerStack.resize(m_depth + kStackGrowth);
}

void SaxEngine::DecodeElementFrame(ElementFrame& frame, const SaxName& name,
                                   const SaxAttributes& attributes) {
  frame.elementId = name.elementId != SaxName::kIdNotKnown ? name.elementId
                                                           : LookupElement(name.localName);
  frame.nsId = name.nsId;
  if (frame.nsId == kUnlistedNamespace) {
    frame.unlistedUri.assign(name.uri);
  } else {
    frame.unlistedUri.clear();
  }
  // Every element's declarations are kept, whatever its handler reads: the choice rules and
  // the capture look them up later.
  frame.declarations.clear();
  for (const SaxNamespaceDecl& d : attributes.Declarations()) {
    bool replaced = false;
    for (auto& [qn, uri] : frame.declarations) {
      if (qn == d.qualifiedName) {
        uri.assign(d.uri);
        replaced = true;
      }
    }
    if (!replaced) frame.declarations.emplace_back(std::string(d.qualifiedName), std::string(d.uri));
  }
}

bool SaxEngine::startDocument() {
  m_depth = 0;
  m_skipDepth = 0;
  // The object current when the parse began is current again after the document element.
  m_elementStack[0].savedObject = m_currentObject;
  return true;
}

bool SaxEngine::endDocument() {
  if (m_modeFlags & kModeCaptureRunning) EndCapture();
  m_passCode = 0;
  m_startHandler = nullptr;
  return true;
}

bool SaxEngine::startElement(const SaxName& name, const SaxAttributes& attributes) {
  try {
    return DispatchStart(name, attributes);
  } catch (const kw::exception& e) {
    m_errorCode = e.code;
  } catch (const std::bad_alloc&) {
    m_errorCode = err::kOutOfMemory;
  } catch (const std::exception&) {
    m_errorCode = err::kInternal;
  }
  m_cursor.list = nullptr;
  m_parseFlags |= kParseFailed;
  return false;
}

bool SaxEngine::DispatchStart(const SaxName& name, const SaxAttributes& attributes) {
  ++m_startCount;
  ++m_depth;
  if (m_depth >= m_elementStack.size()) GrowStacks();
  ElementFrame& frame = m_elementStack[m_depth];
  frame.savedObject = m_currentObject;
  DecodeElementFrame(frame, name, attributes);

  if (m_modeFlags & kModeCaptureRunning) ForwardStartTag(name, attributes);

  if (m_skipDepth != 0 && m_depth > m_skipDepth) return true;
  m_skipDepth = m_depth;
  if (!m_startHandler) return false;  // no handler: the rest of the part is not read
  m_parseFlags &= ~(kTakenMark16 | kTakenMark32);
  if (frame.nsId == kUnlistedNamespace) return true;

  BeginAttributeCursor(&attributes);
  if (frame.nsId == Id(Ns::MarkupCompatibility)) {
    HandleMarkupCompatibility();
  } else {
    (this->*m_startHandler)();
  }
  m_cursor.list = nullptr;  // attributes are readable only inside the start handler

  if (m_parseFlags & (kParseFailed | kCaptureRequested)) {
    m_parseFlags &= ~kCaptureRequested;
    if (m_parseFlags & kParseFailed) return false;
    BeginCapture(name);
  }
  return true;
}

// Inside a skipped subtree (and no capture running) a start tag only counts and keeps the
// depth: no handler will see its frame, so its names are never resolved.
bool SaxEngine::skipsNextStart() {
  return (m_modeFlags & kModeCaptureRunning) == 0 && m_skipDepth != 0 && m_depth >= m_skipDepth;
}

bool SaxEngine::startSkippedElement() {
  if (m_depth + 1 >= m_elementStack.size()) {
    try {
      GrowStacks();
    } catch (const std::bad_alloc&) {
      m_errorCode = err::kOutOfMemory;
      m_parseFlags |= kParseFailed;
      return false;
    }
  }
  ++m_startCount;
  ++m_depth;
  m_elementStack[m_depth].savedObject = m_currentObject;
  return true;
}

// Only the capture writes end tags by name.
bool SaxEngine::readsEndName() { return (m_modeFlags & kModeCaptureRunning) != 0; }

bool SaxEngine::endElement(const SaxName& name) {
  ++m_endCount;
  bool runEnd = true;
  if (m_modeFlags & kModeCaptureRunning) {
    m_captureWriter.EndElement(name.qualifiedName);
    if (m_depth <= m_captureDepth) {
      EndCapture();
    } else if (m_captureElementId != Id(El::sdt)) {
      runEnd = false;
    }
  }
  if (runEnd && m_skipDepth != 0) {
    if (m_depth > m_skipDepth) {
      runEnd = false;
    } else if (m_depth == m_skipDepth) {
      m_skipDepth = 0;
    }
  }
  if (runEnd) {
    HandlerPair& pair = m_handlerStack[m_depth];
    if (SaxHandler end = pair.end) {
      pair.end = nullptr;
      m_endScratch = end;
      (this->*end)();
      m_endScratch = nullptr;
      HandlerPair& after = m_handlerStack[m_depth];
      if (after.savedStart) {
        m_startHandler = after.savedStart;
        after = {};
      }
    }
  }
  --m_depth;
  m_currentObject = m_elementStack[m_depth].savedObject;
  return true;
}

bool SaxEngine::characters(std::string_view text) {
  if (m_modeFlags & kModeCaptureRunning) {
    m_captureWriter.Characters(text);
    return true;
  }
  if (m_charHandler && !text.empty()) {
    detail::AssignUtf16(m_textScratch, text);
    (this->*m_charHandler)(m_textScratch.data(), m_textScratch.size());
  }
  return true;
}

void SaxEngine::fatalError(const SaxError& /*error*/) {
  m_parseFlags |= kParseFailed;
  if (m_errorCode == 0) m_errorCode = err::kInconsistentData;
}

}  // namespace kw
