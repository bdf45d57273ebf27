// Capture of a requested element with its subtree as XML text. The captured root carries
// every declaration in scope, inner elements keep their own, so the text parses alone.
// A content control's capture ends before its sdtContent and is rewritten to the
// Transitional namespaces.
#include "xml/sax_engine.h"


namespace kw {
namespace {

// The Transitional twin of a Strict URI, else the URI itself.
std::string_view ToTransitional(std::string_view uri) {
  int32_t mapped = StrictToTransitionalId(LookupNamespace(uri));
  return mapped >= 0 ? NamespaceUriUtf8(mapped) : uri;
}

}  // namespace

void SaxEngine::ResetCapture() noexcept {
  m_modeFlags &= ~kModeCaptureRunning;
  m_parseFlags &= ~kCaptureRequested;
  m_captureUri.clear();
  m_captureLocalName.clear();
  m_captureQualifiedName.clear();
  m_captureElementId = -1;
  m_captureDepth = 0;
}

void SaxEngine::SetCaptureNamespaces(bool rewriteToTransitional) {
  NamespaceScope scope;
  BuildNamespaceScope(scope);
  for (const auto& [qn, uri] : scope) {
    m_captureWriter.Attribute(qn, rewriteToTransitional ? ToTransitional(uri) : uri);
  }
}

void SaxEngine::BeginCapture(const SaxName& name) {
  const int32_t elementId = CurrentFrame().elementId;
  if (!(m_modeFlags & kModeCaptureAvailable) || (m_modeFlags & kModeCaptureRunning)) {
    // Only one capture runs at a time: the element is read without one (a content control
    // plainly, any other skipped).
    if (m_captureSink) m_captureSink->AbandonCapture(elementId);
    return;
  }
  const bool contentControl = elementId == Id(El::sdt);
  // A failure (out of memory) is the parse's failure, as a handler's would be: the element
  // is inside startElement's guard.
  struct Abandon {
    SaxEngine& engine;
    bool armed = true;
    ~Abandon() {
      if (armed) engine.ResetCapture();
    }
  } abandon{*this};
  m_captureDepth = m_depth;
  m_captureElementId = elementId;
  m_captureWriter.Begin(!contentControl);
  m_captureUri.assign(contentControl ? ToTransitional(name.uri) : name.uri);
  m_captureLocalName.assign(name.localName);
  m_captureQualifiedName.assign(name.qualifiedName);
  m_captureWriter.StartElement(m_captureQualifiedName);
  SetCaptureNamespaces(contentControl);
  m_modeFlags |= kModeCaptureRunning;
  abandon.armed = false;
}

void SaxEngine::ForwardStartTag(const SaxName& name, const SaxAttributes& attributes) {
  const bool contentControl = m_captureElementId == Id(El::sdt);
  if (contentControl && m_depth == m_captureDepth + 1 &&
      CurrentFrame().elementId == Id(El::sdtContent)) {
    // The properties end here; the content goes through the normal handlers.
    m_captureWriter.EndElement(m_captureQualifiedName);
    EndCapture();
    return;
  }
  m_captureWriter.StartElement(name.qualifiedName);
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    const SaxAttribute& a = attributes.At(i);
    m_captureWriter.Attribute(a.qualifiedName, contentControl && a.isDeclaration
                                                   ? ToTransitional(a.value)
                                                   : a.value);
  }
}

void SaxEngine::EndCapture() {
  if (m_modeFlags & kModeCaptureRunning) {
    const int32_t elementId = m_captureElementId;
    std::string markup;
    {
      struct Reset {
        SaxEngine& engine;
        ~Reset() { engine.ResetCapture(); }
      } reset{*this};
      markup = m_captureWriter.Finish();
    }
    // What the receiver raises (out of memory, a limit of the document) fails the parse
    // as a handler's failure does.
    if (m_captureSink) m_captureSink->TakeCapture(elementId, std::move(markup));
    return;
  }
  ResetCapture();
}

}  // namespace kw
