// Escaping follows what a re-parse needs to give back the same text: '&', '<' and '>' in
// text, also '"' in attribute values, and TAB, LF, CR as references where a parser would
// otherwise normalise them (a literal CR becomes LF; whitespace in attributes becomes spaces).
#include "xml/capture_writer.h"

#include <array>
#include <utility>

namespace kw {
namespace {

// 0: copy; else the replacement, indexed by byte. Expat hands out UTF-8 only, and the bytes
// that need a replacement are all ASCII.
struct EscapeTable {
  std::array<std::string_view, 128> text{};
  std::array<std::string_view, 128> attribute{};
};

constexpr EscapeTable MakeTable() {
  EscapeTable t{};
  t.text['&'] = "&amp;";
  t.text['<'] = "&lt;";
  t.text['>'] = "&gt;";
  t.text['\r'] = "&#13;";
  t.attribute['&'] = "&amp;";
  t.attribute['<'] = "&lt;";
  t.attribute['>'] = "&gt;";
  t.attribute['"'] = "&quot;";
  t.attribute['\t'] = "&#9;";
  t.attribute['\n'] = "&#10;";
  t.attribute['\r'] = "&#13;";
  return t;
}
constexpr EscapeTable kEscapes = MakeTable();

void AppendEscaped(std::string& out, std::string_view s,
                   const std::array<std::string_view, 128>& table) {
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 128 || table[c].empty()) continue;
    out.append(s.data() + run, i - run);
    out.append(table[c]);
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
}

}  // namespace

void CaptureWriter::AppendEscapedText(std::string& out, std::string_view text) {
  AppendEscaped(out, text, kEscapes.text);
}

void CaptureWriter::AppendEscapedAttribute(std::string& out, std::string_view value) {
  AppendEscaped(out, value, kEscapes.attribute);
}

void CaptureWriter::Begin(bool withDeclaration) {
  m_out.clear();
  m_startOpen = false;
  if (withDeclaration) m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
}

void CaptureWriter::CloseStartTag() {
  if (m_startOpen) {
    m_out.push_back('>');
    m_startOpen = false;
  }
}

void CaptureWriter::StartElement(std::string_view qualifiedName) {
  CloseStartTag();
  m_out.push_back('<');
  m_out.append(qualifiedName);
  m_startOpen = true;
}

void CaptureWriter::Attribute(std::string_view qualifiedName, std::string_view value) {
  m_out.push_back(' ');
  m_out.append(qualifiedName);
  m_out.append("=\"");
  AppendEscapedAttribute(m_out, value);
  m_out.push_back('"');
}

void CaptureWriter::Characters(std::string_view text) {
  if (text.empty()) return;
  CloseStartTag();
  AppendEscapedText(m_out, text);
}

void CaptureWriter::EndElement(std::string_view qualifiedName) {
  if (m_startOpen) {
    m_out.append("/>");
    m_startOpen = false;
    return;
  }
  m_out.append("</");
  m_out.append(qualifiedName);
  m_out.push_back('>');
}

std::string CaptureWriter::Finish() {
  CloseStartTag();
  std::string text = std::move(m_out);
  m_out.clear();
  return text;
}

}  // namespace kw
