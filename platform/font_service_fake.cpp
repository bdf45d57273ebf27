// The table-driven font service used by tests.
#include "platform/font_service_fake.h"

namespace kw {
namespace {

// Folds ASCII letters only, so "arial" matches "ARIAL" while accented letters must match exactly.
bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

void PutBE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Keeps a reference into the service's m_fonts, so a face must not outlive the service that
// created it. The text face is a separate copy because a fallback font without names reports the
// requested name instead.
class FakeFace final : public FontFace {
 public:
  FakeFace(const FakeFont& font, std::u16string textFace) : m_font(font), m_textFace(std::move(textFace)) {}

  std::u16string TextFace() const override { return m_textFace; }
  std::vector<std::u16string> FamilyNames() const override {
    std::vector<std::u16string> out{m_textFace};
    // The comparison is exact, so names that differ from the text face only in case are still
    // listed, and repeats among the other names are kept.
    for (const FakeFontName& n : m_font.names)
      if (n.name != m_textFace) out.push_back(n.name);
    return out;
  }
  bool GetTable(uint32_t tag, std::vector<uint8_t>& out) const override {
    out.clear();
    // The output is already cleared here, so a refused tag leaves an empty vector rather than the
    // caller's old bytes.
    if (tag != kNameTableTag || !m_font.outline) return false;
    out = FakeFontService::BuildNameTable(m_font.names);
    return true;
  }
  FontSignatureInfo CharsetInfo() const override { return m_font.signature; }
  bool OutlineMetrics(FontMetrics& metrics, std::array<uint8_t, 10>& panose) const override {
    if (!m_font.outline) return false;
    metrics = m_font.metrics;
    panose = m_font.panose;
    return true;
  }
  bool TextMetrics(FontMetrics& metrics) const override {
    if (!m_font.textMetrics) return false;
    metrics = m_font.metrics;
    return true;
  }
  bool HasGlyph(char32_t c) const override {
    for (const auto& [first, last] : m_font.glyphs)
      if (c >= first && c <= last) return true;
    return false;
  }

 private:
  const FakeFont& m_font;
  std::u16string m_textFace;
};

}  // namespace

FakeFontService::FakeFontService(std::vector<FakeFont> fonts, int fallback)
    : m_fonts(std::move(fonts)), m_fallback(fallback) {}

std::unique_ptr<FontFace> FakeFontService::CreateFont(const FontRequest& request) {
  // Counted before any check, so requests that end in null are included.
  ++m_queries;
  // Names are cut before matching: a 40-unit request is compared by its first 32 units, and a font
  // name longer than 32 units can't match.
  std::u16string face = request.face.substr(0, 32);
  if (face.empty()) return nullptr;
  // Like the system: the text face is the font's own first name, whichever of its names
  // it was asked by.
  for (const FakeFont& font : m_fonts)
    for (const FakeFontName& n : font.names)
      if (EqualsFolded(n.name, face)) return std::make_unique<FakeFace>(font, font.names[0].name);
  // An index past the end of the table acts like -1: unknown names get null.
  if (m_fallback < 0 || static_cast<size_t>(m_fallback) >= m_fonts.size()) return nullptr;
  const FakeFont& fallback = m_fonts[static_cast<size_t>(m_fallback)];
  return std::make_unique<FakeFace>(fallback, fallback.names.empty() ? face : fallback.names[0].name);
}

std::vector<uint8_t> FakeFontService::BuildNameTable(const std::vector<FakeFontName>& names) {
  std::vector<uint8_t> table;
  const auto count = static_cast<uint16_t>(names.size());
  // Strings start after the 6-byte header and one 12-byte record per name. Two names give 6 + 24 =
  // 30.
  const uint16_t storage = static_cast<uint16_t>(6 + 12 * count);
  PutBE16(table, 0);
  PutBE16(table, count);
  PutBE16(table, storage);
  std::vector<uint8_t> strings;
  for (const FakeFontName& n : names) {
    PutBE16(table, 3);  // Windows
    PutBE16(table, 1);  // Unicode BMP
    PutBE16(table, n.language);
    PutBE16(table, 1);  // family name
    PutBE16(table, static_cast<uint16_t>(n.name.size() * 2));
    // The offset counts from the start of the string storage and is taken before this name is
    // appended. For "Ab" and "Cde" the records hold length 4 at offset 0 and length 6 at offset 4,
    // and the whole table is 30 + 10 = 40 bytes.
    PutBE16(table, static_cast<uint16_t>(strings.size()));
    for (char16_t c : n.name) PutBE16(strings, c);
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

}  // namespace kw
