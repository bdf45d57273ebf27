// What the builder does at a table cell's end: the paragraph that closes a cell after a
// nested table goes, and a formula field that is the cell's whole content becomes the
// cell's formula (with its number format and its direction bits); and white automatic text
// on dark cells.
#include <algorithm>
#include <array>

#include "import/fields/format_keywords.h"
#include "import/import.h"
#include "import/paragraph_builder.h"
#include "import/tables/table_model.h"
#include "util/field_names.h"

namespace kw {

namespace {

constexpr uint32_t kFormulaFieldType = 34;

// Strips U+0020 only. The result is a view into the caller's text, so it must be copied before
// that text changes.
std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

bool IsUpperAscii(char16_t c) { return c >= u'A' && c <= u'Z'; }
char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

}  // namespace

// Returns one bit for each direction that is the sole argument of a listed function. In "=SUM(
// Above )" the direction is found at index 6, the walk back passes "(" at 4 and reads SUM from 1
// to 3, and the walk forward meets ")" at 12, giving kFormulaAbove. "SUM(LEFT,ABOVE)" gives 0.
uint32_t TestTableFormula(std::u16string_view text) {
  static constexpr std::array<std::u16string_view, 6> kFunctions{u"AVERAGE", u"COUNT", u"MAX", u"MIN", u"PRODUCT", u"SUM"};
  static constexpr std::array<std::u16string_view, 4> kDirections{u"ABOVE", u"BELOW", u"LEFT", u"RIGHT"};
  // Must stay in the order of kDirections, as both are indexed by d.
  static constexpr std::array<uint32_t, 4> kBits{tcell::kFormulaAbove, tcell::kFormulaBelow, tcell::kFormulaLeft,
                                                 tcell::kFormulaRight};
  std::u16string upper(text);
  // Only ASCII letters change and the length stays the same, so an index found in upper is valid
  // in text. The function name is checked in text itself: "sum(ABOVE)" does not match.
  for (char16_t& c : upper) c = UpperAscii(c);
  uint32_t mask = 0;
  for (size_t d = 0; d < kDirections.size(); ++d) {
    size_t from = 0;
    for (;;) {
      const size_t i = upper.find(kDirections[d], from);
      if (i == std::u16string::npos) break;
      // Resuming one character on lets a later occurrence match after this one fails a test below.
      from = i + 1;
      if (i == 0) continue;
      // Before it: spaces, "(", spaces, then a run of upper-case letters naming a function.
      size_t p = i;
      while (p > 0 && text[p - 1] <= u' ') --p;
      if (p == 0 || text[p - 1] != u'(') continue;
      --p;
      while (p > 0 && text[p - 1] <= u' ') --p;
      size_t nameEnd = p;
      while (p > 0 && IsUpperAscii(text[p - 1])) --p;
      if (p == nameEnd) continue;
      const std::u16string_view name = text.substr(p, nameEnd - p);
      if (std::find(kFunctions.begin(), kFunctions.end(), name) == kFunctions.end()) continue;
      // After it: characters up to U+0020, then ")".
      size_t q = i + kDirections[d].size();
      while (q < text.size() && text[q] >= 1 && text[q] <= u' ') ++q;
      if (q >= text.size() || text[q] != u')') continue;
      mask |= kBits[d];
      // One match is enough for this direction; the others are still searched, so
      // "SUM(LEFT)+SUM(ABOVE)" sets two bits.
      break;
    }
  }
  return mask;
}

uint32_t ParagraphBuilder::EndTableCell() {
  // With the nested table ending at 20 and a text length of 21, only the closing paragraph's mark
  // follows, and position 21 is deleted. A tableEnd of 0 means no nested table.
  if (tableEnd != 0 && tableEnd + 1 == TextLength()) DeleteTextRange(TextLength(), TextLength(), 0, 0);
  tableEnd = 0;
  // Runs before EndCell because it may delete the field's text, and the cell must be closed at the
  // final length.
  ConvertCellFormula();
  if (CTbl* table = m_tables.Current()) table->EndCell(TextLength());
  return TextLength();
}

void ParagraphBuilder::ConvertCellFormula() {
  const uint32_t id = m_formulaField;
  if (id == 0) return;
  // Cleared before the checks, so a field that fails them is not tried again in a later cell.
  m_formulaField = 0;
  CTbl* table = m_tables.Current();
  CImport* owner = m_tables.Owner();
  if (!table || !owner || !table->CurrentCell()) return;
  TableCell& cell = *table->CurrentCell();
  const FieldRuns runs = FindFieldRuns(id);
  // The field must begin at the cell's first position and leave just one character after it. With
  // a cell from 10 and a length of 19, it must span 10 to 18.
  if (!runs.Found() || runs.firstPosition != cell.entry.first || runs.lastPosition + 1 != TextLength()) return;
  const FieldDataRecord* record = m_fieldData1.Find(id);
  if (!record || record->data.empty()) return;
  // The instruction's words.
  std::vector<std::u16string> words;
  {
    std::u16string word;
    for (size_t i = 0; i + 1 < record->data.size(); i += 2) {
      // The data is UTF-16 with the low byte first; a zero unit ends a word, and an odd last byte
      // is ignored.
      const char16_t c = static_cast<char16_t>(record->data[i] | (record->data[i + 1] << 8));
      if (c != 0) {
        word.push_back(c);
        continue;
      }
      const std::u16string_view t = Trimmed(word);
      if (!t.empty()) words.emplace_back(t);
      word.clear();
    }
    const std::u16string_view t = Trimmed(word);
    if (!t.empty()) words.emplace_back(t);
  }
  if (words.size() < 2 || FindFieldType(words[0]) != kFormulaFieldType) return;
  size_t k = 1;
  std::u16string formula = words[k++];
  // Words up to the next one starting with a backslash belong to the formula and are rejoined with
  // single spaces. Empty words were not kept, so front() is valid.
  for (; k < words.size() && words[k].front() != u'\\'; ++k) formula += u' ' + words[k];
  // Tested on the formula as written, before its separators are normalised below.
  table->CurrentCell()->flags |= TestTableFormula(formula);
  std::u16string numberFormat;
  while (k < words.size()) {
    std::u16string sw = words[k++];
    for (; k < words.size() && words[k].front() != u'\\'; ++k) sw += u' ' + words[k];
    // The first number-format switch that yields text wins. From \# "0.00" the rest is trimmed,
    // loses its quotes and leaves 0.00.
    if (numberFormat.empty() && sw.size() > 2 && sw[1] == u'#') {
      std::u16string_view rest = Trimmed(std::u16string_view(sw).substr(2));
      if (rest.size() > 2 && rest.front() == u'"' && rest.back() == u'"') rest = rest.substr(1, rest.size() - 2);
      numberFormat = rest;
    }
  }
  const NumberSeparators& separators = owner->Fields().separators;
  UniqueStringTable& texts = owner->Tables().cellTexts;
  CellEntry& e = table->CurrentCell()->entry;
  if (!numberFormat.empty()) {
    NormalizeNumberSeparators(numberFormat, separators);
    e.numberFormatText = texts.FindOrAdd(numberFormat);
  }
  NormalizeNumberSeparators(formula, separators);
  e.formulaText = texts.FindOrAdd(formula);
  e.option = 1;
  if (!owner->RemoveHostField(id, true)) {
    // When the owner did not remove the field, its text is deleted here. The positions are looked
    // up again, and the earlier ones serve only if the field is no longer found.
    const FieldRuns still = FindFieldRuns(id);
    const uint32_t first = still.Found() ? still.firstPosition : runs.firstPosition;
    const uint32_t last = still.Found() ? still.lastPosition : runs.lastPosition;
    if (first >= 1 && first <= last && last <= TextLength()) DeleteTextRange(first, last, 0, 0);
  }
  (void)cell;
}

void ParagraphBuilder::WhitenAutomaticText(uint32_t first, uint32_t last) {
  ChangeRunsIn(
      first, last, [](const RunRecord& r) { return r.colour == 0x40000000u && r.background == 0x50000000u; },
      &ParagraphBuilder::WhitenAndMerge);
}

size_t ParagraphBuilder::WhitenAndMerge(size_t index) {
  m_runs[index].colour = 0x00FFFFFFu;
  // The new colour can make the run equal to a neighbour, so it is merged at once.
  return MergeWithNeighbours(index);
}

}  // namespace kw
