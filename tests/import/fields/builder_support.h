// Builders made by hand for the tests of the builder's field, range and deletion
// operations: segments of text with a format and a field, and a compact description of
// the runs that results ("text/format#field" per run, "|" between runs).
#pragma once

#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "import/paragraph_builder.h"
#include "util/field_names.h"

namespace buildertest {

struct Segment {
  std::u16string text;  // "\n" at its end closes a paragraph
  uint8_t format = 1;   // tag of the character format (first byte)
  uint32_t field = 0;
  uint8_t kind = 0;
};

inline kw::CharacterFormatTable::Record CharFormat(uint8_t tag) {
  kw::CharacterFormatTable::Record r{};
  r[0] = tag;
  return r;
}
inline kw::ParagraphFormatTable::Record ParaFormat(uint8_t tag) {
  kw::ParagraphFormatTable::Record r{};
  r[0] = tag;
  kw::StoreLE16(r.data() + 62, 1);
  return r;
}

// Appends the segments as runs (a segment with a field id adds its field's data when it
// is the field's first); paragraphs close at each "\n" with paragraph format `format`.
inline void Append(kw::ParagraphBuilder& b, const std::vector<Segment>& segments) {
  for (const Segment& s : segments) {
    for (char16_t c : s.text) b.AppendUnit(c);
    kw::RunRecord run{};
    run.formatIndex = static_cast<uint16_t>(b.InternCharacterFormat(CharFormat(s.format), false));
    run.fieldId = s.field;
    run.fieldKind = s.kind;
    b.AddRun(run);
    if (s.field != 0 && kw::FieldKindHasData(s.kind) && !b.FieldData(1).Find(s.field)) {
      kw::FieldDataRecord d;
      d.id = s.field;
      d.kind = s.kind;
      d.SetUnits(std::u16string(u"f") + std::u16string(1, static_cast<char16_t>(u'0' + s.field % 10)));
      b.AddFieldData(d, 0);
    }
    if (!s.text.empty() && s.text.back() == u'\n') b.AddParagraph({}, ParaFormat(s.format));
  }
}

inline std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c == u'\n' ? '/' : c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// "text/format" per run, with "#field" when it carries one, "|" between runs; the
// format shown is the tag of the run's character format.
inline std::string Describe(const kw::ParagraphBuilder& b) {
  std::string out;
  for (const auto& r : b.Runs()) {
    if (!out.empty()) out += '|';
    out += Narrow(std::u16string_view(b.Text()).substr(r.first - 1, r.length));
    out += '/' + std::to_string(b.CharacterFormats().At(r.formatIndex)[0]);
    if (r.fieldId != 0) out += '#' + std::to_string(r.fieldId);
  }
  return out;
}

// The ids of the records of the second field-data table in order.
inline std::vector<uint32_t> DataIds(const kw::ParagraphBuilder& b, size_t table = 1) {
  std::vector<uint32_t> ids;
  b.FieldData(table).ForEach([&](const kw::FieldDataRecord& r) { ids.push_back(r.id); });
  return ids;
}

}  // namespace buildertest
