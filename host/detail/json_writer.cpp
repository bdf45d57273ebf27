// JSON text for the host-document dump: UTF-16 as UTF-8, controls escaped.
#include "host/detail/json_writer.h"

namespace kw::detail {

namespace {
void Escape(std::string& out, uint32_t c) {
  static const char* kDigits = "0123456789abcdef";
  out += "\\u";
  for (int i = 3; i >= 0; --i) out.push_back(kDigits[(c >> (4 * i)) & 0xF]);
}
}  // namespace

void JsonWriter::Quote(std::string_view s) {
  m_out.push_back('"');
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      m_out.push_back('\\');
      m_out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      Escape(m_out, c);
    } else {
      m_out.push_back(static_cast<char>(c));
    }
  }
  m_out.push_back('"');
}

void JsonWriter::Text(std::string_view key, std::u16string_view text) {
  Prefix(key);
  m_out.push_back('"');
  for (size_t i = 0; i < text.size(); ++i) {
    // Works unit by unit: a surrogate pair leaves as two escapes, which a JSON reader joins again,
    // so three UTF-8 bytes are the longest form needed below. U+20AC gives E2 82 AC.
    uint32_t c = text[i];
    if (c == '"' || c == '\\') {
      m_out.push_back('\\');
      m_out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF)) {
      // Controls, anchors and surrogates stay visible as escapes (a lone surrogate too).
      Escape(m_out, c);
    } else if (c < 0x80) {
      m_out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      m_out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      m_out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      m_out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      m_out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      m_out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  m_out.push_back('"');
}

// Two digits for each byte with nothing between them; n of 0 gives an empty string and data is not
// read.
void JsonWriter::Bytes(std::string_view key, const uint8_t* data, size_t n) {
  Prefix(key);
  static const char* kDigits = "0123456789abcdef";
  m_out.push_back('"');
  for (size_t i = 0; i < n; ++i) {
    m_out.push_back(kDigits[data[i] >> 4]);
    m_out.push_back(kDigits[data[i] & 0xF]);
  }
  m_out.push_back('"');
}

}  // namespace kw::detail
