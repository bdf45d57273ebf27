// The import object's side of list-number runs: the run state is kept around the numbering
// import's work, and the number ends up in the paragraph's host format or as text.
#include <algorithm>

#include "frame/error.h"
#include "import/import.h"

namespace kw {

namespace {
constexpr size_t kListPartOffset = 62;  // in the 94-byte host paragraph format
}  // namespace

void CImport::BeginListNumber() {
  m_listNumber.Begin(m_charFormat, m_fonts.output, m_currentBuilder ? m_currentBuilder->TextLength() : 0);
}

void CImport::StartListNumberRun(char16_t c) {
  if (m_currentBuilder) m_currentBuilder->runStart = m_currentBuilder->TextLength();
  SelectFontForCharacter(*this, c);
}

bool CImport::SetListNumberKind(int64_t start, uint32_t numberFormat) { return m_listNumber.SetKind(start, numberFormat); }

void CImport::EndListNumber() {
  ParagraphBuilder* b = m_currentBuilder;
  if (!b) ThrowError(err::kInternal);
  const ListNumberRun::Ending e =
      m_listNumber.End(m_charFormat, m_fonts.output, b->TextLength(), (m_modeFlags & mode::kStyleMode) != 0);
  b->CutText(e.textLength);
  b->runStart = e.textLength;
  if (e.storePart) {
    const auto& part = m_listNumber.Part().bytes;
    std::copy(part.begin(), part.end(), m_hostParaFormat.begin() + kListPartOffset);
  }
  if (e.separator != 0) AppendCharacter(SelectFontForCharacter(*this, e.separator), false);
}

}  // namespace kw
