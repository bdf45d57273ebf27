/*
 * Brackets the numbering import's work on one list number. Begin saves the run state and resets
 * the part, SetKind may turn it into a computed number, and End restores the state and tells the
 * caller how to finish the paragraph. The part's kind carries the decision: while it is still
 * kTextKept, the number stays text.
 */
#include "import/list_number_runs.h"

#include "frame/byte_cursor.h"
#include "frame/error.h"

namespace kw {

namespace {
// Indexes among the sorted ST_NumberFormat names.
constexpr uint32_t kFormatBullet = 5;
constexpr uint32_t kFormatLowerLetter = 46;
constexpr uint32_t kFormatLowerRoman = 47;
constexpr uint32_t kFormatNone = 48;
constexpr uint32_t kFormatUpperLetter = 60;
constexpr uint32_t kFormatUpperRoman = 61;
}  // namespace

void ListNumberPart::Reset() {
  bytes.fill(0);
  SetKindValue(kTextKept);
  StoreLE32(bytes.data() + 24, 0x40000000u);
  StoreLE32(bytes.data() + 28, 0x50000000u);
}

void ListNumberPart::SetKindValue(uint16_t kind) { StoreLE16(bytes.data(), kind); }
void ListNumberPart::SetLevel(uint16_t level) { StoreLE16(bytes.data() + 2, level); }
void ListNumberPart::SetStart(uint16_t start) { StoreLE16(bytes.data() + 7, start); }
// Writes two bytes, so it is for the 16-bit fields only: with kSymbolCode (13) it would also
// overwrite byte 14, the start of kSizeOrValue.
void ListNumberPart::Set16(Field f, uint16_t v) { StoreLE16(bytes.data() + f, v); }

void ListNumberRun::Begin(const CharacterFormat& format, const OutputFontState& font, uint32_t textLength) {
  m_savedFormat = format;
  m_savedFont = font;
  m_savedLength = textLength;
  m_part.Reset();
}

bool ListNumberRun::SetKind(int64_t start, uint32_t numberFormat) {
  if (numberFormat == kFormatBullet || numberFormat == kFormatNone) return false;
  // Formats without a case below are numbered as decimal.
  uint16_t kind = ListNumberPart::kDecimal;
  if (numberFormat == kFormatLowerLetter) kind = ListNumberPart::kLowerLetter;
  else if (numberFormat == kFormatUpperLetter) kind = ListNumberPart::kUpperLetter;
  else if (numberFormat == kFormatUpperRoman) kind = ListNumberPart::kUpperRoman;
  else if (numberFormat == kFormatLowerRoman) kind = ListNumberPart::kLowerRoman;
  m_part.SetKindValue(kind);
  const bool roman = kind == ListNumberPart::kUpperRoman || kind == ListNumberPart::kLowerRoman;
  // The host counts from 1 to 65535; roman numbering stops well before 1000.
  const bool usable = start >= 1 && start <= 65535 && !(roman && start >= 1000);
  // An unusable start becomes 1: 0 does, and so does 1200 in roman, while 1200 in decimal is kept.
  m_part.SetStart(usable ? static_cast<uint16_t>(start) : 1);
  return true;
}

ListNumberRun::Ending ListNumberRun::End(CharacterFormat& format, OutputFontState& font, uint32_t textLength,
                                         bool styleMode) const {
  format = m_savedFormat;
  font = m_savedFont;
  if (textLength < m_savedLength) ThrowError(err::kInternal);
  Ending e;
  e.textLength = m_savedLength;
  e.storePart = m_part.KindValue() != ListNumberPart::kTextKept;
  // A separator is only appended after number text that stays in the paragraph, and values 0 and 1
  // mean none.
  if (!e.storePart && !styleMode && m_part.Separator() >= 2) e.separator = m_part.Separator();
  return e;
}

}  // namespace kw
