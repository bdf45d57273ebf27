// Capture of a requested element with its subtree as XML text. The captured root carries
// every declaration in scope, inner elements keep their own, so the text parses alone.
// A content control's capture ends before its sdtContent and is rewritten to the
// Transitional namespaces.
#include "xml/sax_engine.h"

#include <exception>
#include <new>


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
  if (!(m_modeFlags & kModeCaptureAvailable) || (m_modeFlags & kModeCaptureRunning)) return;
  const int32_t elementId = CurrentFrame().elementId;
  const bool contentControl = elementId == Id(El::sdt);
  try {
    m_captureDepth = m_depth;
    m_captureElementId = elementId;
    m_captureWriter.Begin(!contentControl);
    m_captureUri.assign(contentControl ? ToTransitional(name.uri) : name.uri);
    m_captureLocalName.assign(name.localName);
    m_captureQualifiedName.assign(name.qualifiedName);
    m_captureWriter.StartElement(m_captureQualifiedName);
    SetCaptureNamespaces(contentControl);
    m_modeFlags |= kModeCaptureRunning;
  } catch (const std::bad_alloc&) {
    // Best effort: without memory the subtree is skipped and its markup lost.
    ResetCapture();
    if (m_captureSink) m_captureSink->AbandonCapture(elementId);
  }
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
    std::string markup = m_captureWriter.Finish();
    ResetCapture();
    if (!m_captureSink) return;
    try {
      m_captureSink->TakeCapture(elementId, std::move(markup));
    } catch (const std::exception&) {
      // Ending a capture never fails the part: the captured markup is lost instead.
    }
    return;
  }
  ResetCapture();
}

}  // namespace kw
