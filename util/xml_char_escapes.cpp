#include "util/xml_char_escapes.h"

#include <array>

#include "frame/utf16.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

struct Entity {
  std::u16string_view name;
  char16_t unit;
};
constexpr std::array<Entity, 6> kEntities{{
    {u"amp", u'&'}, {u"apos", u'\''}, {u"gt", u'>'}, {u"lt", u'<'}, {u"nbsp", 0x00A0}, {u"quot", u'"'},
}};
static_assert(IsSortedRecords(kEntities));

// "_x" at i followed by four hexadecimal digits and "_": the value, else -1.
int32_t EscapeAt(const std::u16string& s, size_t i) noexcept {
  if (s.size() - i < 7 || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_') return -1;
  int32_t v = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int h = HexDigitValue(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

void AppendEscape(std::u16string& out, char16_t c) {
  constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u"_x";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
  out.push_back(u'_');
}

bool MustEscape(char16_t c, bool escapeTabAndLineFeed) noexcept {
  if (c < 0x20) return (c != u'\t' && c != u'\n') || escapeTabAndLineFeed;
  return (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE;
}

}  // namespace

char16_t DecodeCharacterReference(std::u16string_view reference) {
  if (reference.empty()) return 0;
  if (reference[0] == u'#') {
    const std::u16string_view digits = reference.substr(1);
    if (digits.empty()) return 0;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') return 0;
    }
    const int32_t v = ParseDecimalInt(digits, false);
    return (v < 32 || v > 65535) ? u'X' : static_cast<char16_t>(v);
  }
  const int32_t i = FindSortedRecord(reference, kEntities);
  return i < 0 ? 0 : kEntities[static_cast<size_t>(i)].unit;
}

void DecodeXmlCharEscapes(std::u16string& text, char16_t keepBelow) {
  size_t i = text.find(u"_x");
  if (i == std::u16string::npos) return;
  // One pass into a new string: replacing in place would move the tail once per escape.
  std::u16string out;
  out.reserve(text.size());
  out.append(text, 0, i);
  while (i < text.size()) {
    const int32_t v = text[i] == u'_' ? EscapeAt(text, i) : -1;
    if (v < 0) {
      out.push_back(text[i++]);
      continue;
    }
    if (v < keepBelow) out.append(text, i, 7);
    else out.push_back(static_cast<char16_t>(v));
    i += 7;
  }
  text.swap(out);
}

void EncodeXmlCharEscapes(std::u16string& text, bool escapeTabAndLineFeed) {
  // Protect escapes already in the text: "_xHHHH_" becomes "_x005f_xHHHH_" (in one pass:
  // inserting in place would move the tail once per escape).
  if (size_t i = text.find(u"_x"); i != std::u16string::npos) {
    std::u16string protectedText;
    protectedText.reserve(text.size() + 16);
    protectedText.append(text, 0, i);
    while (i < text.size()) {
      if (text[i] == u'_' && EscapeAt(text, i) >= 0) {
        protectedText += u"_x005f_x";
        protectedText.append(text, i + 2, 5);
        i += 7;
      } else {
        protectedText.push_back(text[i++]);
      }
    }
    text.swap(protectedText);
  }
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        const char16_t low = text[i + 1];
        // A code point ending in FFFE or FFFF is no XML character: escape both units.
        if ((c & 0x3F) == 0x3F && low >= 0xDFFE) {
          AppendEscape(out, c);
          AppendEscape(out, low);
        } else {
          out.push_back(c);
          out.push_back(low);
        }
        ++i;
      }
      continue;  // a high surrogate without its low one is dropped
    }
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // a lone low surrogate
    if (MustEscape(c, escapeTabAndLineFeed)) AppendEscape(out, c);
    else out.push_back(c);
  }
  text.swap(out);
}

void AppendCharacterReferences(std::u16string& out, std::u16string_view value) {
  for (char16_t c : value) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'"': out += u"&quot;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out.push_back(c); break;
    }
  }
}

}  // namespace kw
