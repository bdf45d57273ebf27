// A font service driven by a table of made-up fonts, so that tests see the same fonts
// on every machine. Each font has family names with their languages (served through a
// real 'name' table built from them), a signature, PANOSE, metrics and glyph ranges.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font_service.h"

namespace kw {

struct FakeFontName {
  std::u16string name;
  uint16_t language = 0x0409;  // Windows language id of the name record
};

struct FakeFont {
  std::vector<FakeFontName> names;  // the first is the text face reported
  FontSignatureInfo signature;      // charset: what the charset query reports
  std::array<uint8_t, 10> panose{};
  FontMetrics metrics;
  bool outline = true;              // has a 'name' table and outline metrics
  bool textMetrics = true;          // text metrics can be read
  std::vector<std::pair<char32_t, char32_t>> glyphs;  // inclusive ranges
};

class FakeFontService final : public FontService {
 public:
  // `fallback`: index of the font that unknown names are substituted with, or -1 to
  // make unknown names fail.
  explicit FakeFontService(std::vector<FakeFont> fonts, int fallback = -1);

  std::unique_ptr<FontFace> CreateFont(const FontRequest& request) override;

  // Number of CreateFont calls so far.
  size_t Queries() const noexcept { return m_queries; }

  // A 'name' table (format 0) holding these family names for platform 3, encoding 1.
  static std::vector<uint8_t> BuildNameTable(const std::vector<FakeFontName>& names);

 private:
  std::vector<FakeFont> m_fonts;
  int m_fallback;
  size_t m_queries = 0;
};

}  // namespace kw
