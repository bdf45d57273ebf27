// mc:AlternateContent on import: a Choice is read only for the drawing namespaces we know,
// in their fixed context and in the content pass; otherwise the Fallback is read. The
// branch content goes to the handler that would read it without the wrapper.
#include "xml/sax_engine.h"

#include "util/code_pages.h"

namespace kw {
namespace {

bool IsChoiceTakenFor(int32_t ns, int32_t context) {
  switch (static_cast<Ns>(ns)) {
    case Ns::WordGroup2008:
    case Ns::WordShape2008:
    case Ns::WordCanvas2010:
    case Ns::WordGroup2010:
    case Ns::WordShape2010:
    case Ns::Vml:
      return context == Id(El::r);
    case Ns::WordDrawing2010:
      return context == Id(El::anchor);
    default:
      return false;
  }
}

}  // namespace

void SaxEngine::HandleMarkupCompatibility() {
  const ElementFrame& frame = CurrentFrame();
  const bool inAlternateContent =
      m_depth >= 2 && m_elementStack[m_depth - 1].elementId == Id(El::AlternateContent) &&
      m_elementStack[m_depth - 1].nsId == Id(Ns::MarkupCompatibility);

  switch (static_cast<El>(frame.elementId)) {
    case El::AlternateContent:
      if (m_mcLevel > 0) {
        if (m_mcOuterTaken.size() < m_mcLevel) m_mcOuterTaken.resize(m_mcLevel);
        m_mcOuterTaken[m_mcLevel - 1] = m_mcTaken;
      }
      ++m_mcLevel;
      m_mcTaken = false;
      m_handlerStack[m_depth] = {m_startHandler, &SaxEngine::EndAlternateContent};
      m_skipDepth = 0;
      return;
    case El::Choice:
      if (inAlternateContent && !m_mcTaken) {
        m_modeFlags |= kModeChoiceEvaluation;
        while (NextAttribute()) {
          if (m_cursor.Key() == Key(Ns::MarkupCompatibility, At::Requires)) {
            EvaluateChoiceRequires(m_cursor.value);
          }
        }
        m_modeFlags &= ~kModeChoiceEvaluation;
        if (m_mcTaken) return;  // the handlers are installed
      }
      SkipElement();
      return;
    case El::Fallback:
      if (inAlternateContent && !m_mcTaken) {
        m_mcTaken = true;
        m_handlerStack[m_depth] = {m_startHandler, &SaxEngine::RestoreParentHandler};
        m_skipDepth = 0;
        return;
      }
      SkipElement();
      return;
    default:
      return;  // not taken: skipped with its subtree
  }
}

void SaxEngine::EvaluateChoiceRequires(std::u16string_view value) {
  if (m_mcTaken) return;
  const int32_t context = GetAncestorElement(false);
  // The whole value must be one declared prefix; a list of prefixes resolves to nothing.
  int32_t ns = -1;
  if (!value.empty()) {
    if (const std::string* uri = FindDeclaration("xmlns:" + NarrowString(value, 65001))) {
      ns = LookupNamespace(*uri);
    }
  }
  if (!IsChoiceTakenFor(ns, context)) return;

  m_mcTaken = true;
  m_handlerStack[m_depth] = {m_startHandler, &SaxEngine::RestoreParentHandler};
  if (m_passCode == kContentPass) {
    m_skipDepth = 0;
    if (ns == Id(Ns::Vml)) m_startHandler = m_vmlChoiceHandler;
  } else {
    m_startHandler = nullptr;  // decided, but read only in the content pass
  }
}

void SaxEngine::EndAlternateContent() {
  if (m_mcLevel > 0) --m_mcLevel;
  m_mcTaken = m_mcLevel > 0 && m_mcLevel - 1 < m_mcOuterTaken.size() && m_mcOuterTaken[m_mcLevel - 1];
  m_modeFlags &= ~kModeChoiceEvaluation;
}

}  // namespace kw
