// Serialising document nodes as UTF-8 XML.
#include "xml/dom_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "frame/error.h"
#include "xml/detail/dom_text.h"

namespace kw {
namespace {

constexpr std::u16string_view kXmlPrefix = u"xml";
constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view kXmlnsPrefix = u"xmlns";

enum class Escape { kNone, kText, kAttribute };

char* PutCodePoint(char* to, uint32_t c) {
  if (c < 0x80) {
    *to++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *to++ = static_cast<char>(0xC0 | (c >> 6));
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *to++ = static_cast<char>(0xE0 | (c >> 12));
    *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *to++ = static_cast<char>(0xF0 | (c >> 18));
    *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return to;
}

char* PutText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

// Characters copied as they are, by escape mode: printable ASCII other than the markup
// characters, and in text also TAB and LF.
constexpr bool IsPlain(char16_t c, Escape escape) noexcept {
  if (c >= 0x80) return false;
  if (c < 0x20) return escape != Escape::kAttribute && (c == u'\t' || c == u'\n');
  if (escape == Escape::kNone) return true;
  return c != u'&' && c != u'<' && c != u'>' && (c != u'"' || escape != Escape::kAttribute);
}

using PlainTable = std::array<bool, 128>;
constexpr PlainTable MakePlainTable(Escape escape) {
  PlainTable table{};
  for (char16_t c = 0; c < 128; ++c) table[c] = IsPlain(c, escape);
  return table;
}
constexpr std::array<PlainTable, 3> kPlain = {MakePlainTable(Escape::kNone), MakePlainTable(Escape::kText),
                                              MakePlainTable(Escape::kAttribute)};

// No unit of UTF-16 text takes more than this many bytes as written ("&quot;"; a BMP
// character 3, a surrogate pair 4 for its two units).
constexpr size_t kMaxBytesPerUnit = 6;

// Writes `text` at `to`, which has room for kMaxBytesPerUnit bytes per unit; returns the end.
char* AppendTo(char* to, std::u16string_view text, Escape escape) {
  const PlainTable& plain = kPlain[static_cast<size_t>(escape)];
  const size_t n = text.size();
  const char16_t* const data = text.data();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = data[i];
    if (c < 0x80) {
      if (plain[c]) {
        *to++ = static_cast<char>(c);
        continue;
      }
      if (c >= 0x20) {
        if (escape != Escape::kNone) {
          if (c == u'&') {
            to = PutText(to, "&amp;");
            continue;
          }
          if (c == u'<') {
            to = PutText(to, "&lt;");
            continue;
          }
          if (c == u'>') {
            to = PutText(to, "&gt;");
            continue;
          }
          if (c == u'"' && escape == Escape::kAttribute) {
            to = PutText(to, "&quot;");
            continue;
          }
        }
        *to++ = static_cast<char>(c);
      } else if (c == u'\t' || c == u'\n') {
        // In an attribute value a parser would normalise them to spaces.
        if (escape == Escape::kAttribute) {
          to = PutText(to, c == u'\t' ? "&#9;" : "&#10;");
        } else {
          *to++ = static_cast<char>(c);
        }
      } else if (c == u'\r') {
        // A raw CR would be read back as a line feed.
        if (escape != Escape::kNone) {
          to = PutText(to, "&#13;");
        } else {
          *to++ = '\r';
        }
      }
      // Any other control character cannot be carried by XML 1.0, not even as a reference.
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
      to = PutCodePoint(to, 0x10000 + ((uint32_t{c} - 0xD800) << 10) + (uint32_t{data[i + 1]} - 0xDC00));
      ++i;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      to = PutCodePoint(to, 0xFFFD);
      continue;
    }
    if (c == 0xFFFE || c == 0xFFFF) continue;
    to = PutCodePoint(to, c);
  }
  return to;
}

// Through room made for the worst case, a piece of the text at a time (a long text does
// not make room for six times its size); a piece does not end between a surrogate pair.
void Append(std::string& out, std::u16string_view text, Escape escape) {
  constexpr size_t kPiece = 4096;
  while (!text.empty()) {
    size_t piece = std::min(text.size(), kPiece);
    if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    const size_t at = out.size();
    out.resize(at + kMaxBytesPerUnit * piece);
    char* const begin = out.data();
    char* const end = AppendTo(begin + at, text.substr(0, piece), escape);
    out.resize(static_cast<size_t>(end - begin));
    text.remove_prefix(piece);
  }
}

// Comment text may not hold "--" nor end with "-"; a processing instruction may not hold "?>".
std::u16string SafeComment(std::u16string_view text) {
  std::u16string safe;
  for (char16_t c : text) {
    if (c == u'-' && !safe.empty() && safe.back() == u'-') safe.push_back(u' ');
    safe.push_back(c);
  }
  if (!safe.empty() && safe.back() == u'-') safe.push_back(u' ');
  return safe;
}

std::u16string SafeInstruction(std::u16string_view data) {
  std::u16string safe;
  for (char16_t c : data) {
    if (c == u'>' && !safe.empty() && safe.back() == u'?') safe.push_back(u' ');
    safe.push_back(c);
  }
  return safe;
}

std::u16string_view PrefixOf(std::u16string_view qualifiedName) {
  const size_t colon = qualifiedName.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : qualifiedName.substr(0, colon);
}

}  // namespace

void DomWriter::AppendText(std::string& out, std::u16string_view text) { Append(out, text, Escape::kText); }
void DomWriter::AppendAttributeValue(std::string& out, std::u16string_view value) {
  Append(out, value, Escape::kAttribute);
}
void DomWriter::AppendUtf8(std::string& out, std::u16string_view text) { Append(out, text, Escape::kNone); }

std::u16string_view DomWriter::LookupPrefix(std::u16string_view prefix) noexcept {
  if (m_memoGeneration == m_generation && detail::SameText(prefix, m_memoPrefix)) return m_memoUri;
  std::u16string_view uri = prefix == kXmlPrefix ? kXmlNamespace : std::u16string_view();
  for (size_t i = m_bindings.size(); i-- > 0;) {
    if (detail::SameText(m_bindings[i].prefix, prefix)) {
      uri = m_bindings[i].uri;
      break;
    }
  }
  m_memoGeneration = m_generation;
  m_memoPrefix = prefix;
  m_memoUri = uri;
  return uri;
}

void DomWriter::Bind(std::u16string_view prefix, std::u16string_view uri) {
  m_bindings.push_back({prefix, uri});
  ++m_generation;
}

void DomWriter::CloseScope() noexcept {
  if (m_bindings.size() != m_scopeStarts.back()) {
    m_bindings.resize(m_scopeStarts.back());
    ++m_generation;
  }
  m_scopeStarts.pop_back();
}

void DomWriter::Declare(std::u16string_view prefix, std::u16string_view uri) {
  if (!m_silent) {
    m_out += prefix.empty() ? " xmlns" : " xmlns:";
    AppendUtf8(m_out, prefix);
    m_out += "=\"";
    AppendAttributeValue(m_out, uri);
    m_out += '"';
  }
  Bind(prefix, uri);
}

void DomWriter::EnterScope(const DomNode& element) {
  if (!element.IsElement()) return;
  m_silent = true;
  OpenScope(element);
  m_silent = false;
}

void DomWriter::OpenElement(const DomNode& element) {
  m_out += '<';
  m_out += element.NameUtf8();
  OpenScope(element);
  const size_t count = element.AttributeCount();
  for (size_t i = 0; i < count; ++i) {
    m_out += ' ';
    m_out += element.AttributeNameUtf8(i);
    m_out += "=\"";
    AppendAttributeValue(m_out, element.AttributeValue(i));
    m_out += '"';
  }
  if (element.HasChildNodes()) {
    m_out += '>';
  } else {
    m_out += "/>";
    CloseScope();
  }
}

// The element's bindings, its namespace fix-up declarations written as they are made.
void DomWriter::OpenScope(const DomNode& element) {
  m_scopeStarts.push_back(m_bindings.size());

  // The element's own declarations come into scope first.
  const DomDocument& document = element.Document();
  const size_t count = element.AttributeCount();
  bool attributeUris = false;
  for (size_t i = 0; i < count; ++i) {
    attributeUris = attributeUris || element.AttributeHasUri(i);
    const uint32_t kind = document.DeclarationKind(element.AttributeNameId(i));
    if (kind == 1) {
      Bind(std::u16string_view(), element.AttributeValue(i));
    } else if (kind == 2) {
      Bind(std::u16string_view(element.AttributeName(i)).substr(6), element.AttributeValue(i));
    }
  }
  auto declares = [&](std::u16string_view prefix) {
    for (size_t i = m_scopeStarts.back(); i < m_bindings.size(); ++i) {
      if (m_bindings[i].prefix == prefix) return true;
    }
    return false;
  };

  // Namespace fix-up: bind the element's prefix (or the default namespace) to its URI when
  // nothing in scope does, as a DOM does on save. Elements mostly repeat the one before in
  // prefix and (interned) URI under the same bindings, which then needs no declaration.
  const std::u16string_view prefix = element.Prefix();
  const std::u16string_view uri = element.NamespaceUri();
  const bool checked = m_generation == m_fixedGeneration && uri.data() == m_fixedUri.data() &&
                       uri.size() == m_fixedUri.size() && detail::SameText(prefix, m_fixedPrefix);
  if (!checked && prefix != kXmlPrefix && prefix != kXmlnsPrefix && !declares(prefix)) {
    if (!uri.empty()) {
      if (!detail::SameText(LookupPrefix(prefix), uri)) Declare(prefix, uri);
    } else if (prefix.empty() && !LookupPrefix(prefix).empty()) {
      Declare(prefix, uri);  // xmlns="": the element stands in no namespace
    }
    if (m_scopeStarts.back() == m_bindings.size()) {
      // Nothing of the element's own was bound: the answer holds for the next element too.
      m_fixedGeneration = m_generation;
      m_fixedUri = uri;
      m_fixedPrefix = prefix;
    }
  }
  // Prefixed attributes that carry their URI (loaded documents) get their binding too.
  if (!attributeUris) return;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string_view attrUri = element.AttributeUri(i);
    if (attrUri.empty()) continue;
    const std::u16string_view attrPrefix = PrefixOf(element.AttributeName(i));
    if (attrPrefix.empty() || attrPrefix == kXmlPrefix || attrPrefix == kXmlnsPrefix) continue;
    if (!declares(attrPrefix) && !detail::SameText(LookupPrefix(attrPrefix), attrUri)) Declare(attrPrefix, attrUri);
  }
}

void DomWriter::WriteMarkup(const DomNode& markup) {
  // The bytes were written under one scope; under another their declarations would be wrong.
  const DomDocument& document = markup.Document();
  const auto scope = document.MarkupScope(markup);
  bool same = scope.size() == m_bindings.size();
  for (size_t i = 0; same && i < scope.size(); ++i) {
    same = detail::SameText(document.String(scope[i].first), m_bindings[i].prefix) &&
           detail::SameText(document.String(scope[i].second), m_bindings[i].uri);
  }
  if (!same) ThrowError(err::kInternal);
  if (m_sink) {
    Drain();
    m_sink->Write(document.Markup(markup));
  } else {
    m_out += document.Markup(markup);
  }
}

void DomWriter::Drain() {
  if (!m_sink || m_out.empty()) return;
  m_sink->Write(m_out);
  m_out.clear();
}

void DomWriter::CloseElement(const DomNode& element) {
  m_out += "</";
  m_out += element.NameUtf8();
  m_out += '>';
  CloseScope();
}

void DomWriter::WriteLeaf(const DomNode& node) {
  switch (node.Type()) {
    case DomNodeType::kText:
      AppendText(m_out, node.Value());
      break;
    case DomNodeType::kComment:
      m_out += "<!--";
      AppendUtf8(m_out, SafeComment(node.Value()));
      m_out += "-->";
      break;
    case DomNodeType::kProcessingInstruction:
      m_out += "<?";
      AppendUtf8(m_out, node.Name());
      if (!node.Value().empty()) {
        m_out += ' ';
        AppendUtf8(m_out, SafeInstruction(node.Value()));
      }
      m_out += "?>";
      break;
    case DomNodeType::kMarkup:
      WriteMarkup(node);
      break;
    case DomNodeType::kDocument:
    case DomNodeType::kElement:
      break;
  }
}

void DomWriter::Indent(uint8_t indentation) {
  // A line feed and up to 254 TABs, as one piece of this text.
  static constexpr auto kIndentation = [] {
    std::array<char, 256> text{};
    text[0] = '\n';
    for (size_t i = 1; i < text.size(); ++i) text[i] = '\t';
    return text;
  }();
  if (indentation == 0) return;
  m_out.append(kIndentation.data(), indentation);
}

void DomWriter::WriteChildren(const DomNode& parent) {
  for (const DomNode* c = parent.FirstChild(); c; c = c->NextSibling()) {
    Indent(c->IndentBefore());
    WriteNode(*c);
    Indent(c->IndentAfter());
  }
}

void DomWriter::WriteNode(const DomNode& start) {
  if (start.Type() == DomNodeType::kDocument) {
    for (const DomNode* c = start.FirstChild(); c; c = c->NextSibling()) WriteNode(*c);
    return;
  }
  const DomNode* node = &start;
  while (true) {
    DrainWhenFull();
    if (node != &start) Indent(node->IndentBefore());
    if (node->IsElement()) {
      OpenElement(*node);
      if (node->FirstChild()) {
        node = node->FirstChild();
        continue;
      }
    } else {
      WriteLeaf(*node);
    }
    // Climb to the next node in document order, closing the elements left behind.
    while (node != &start && !node->NextSibling()) {
      Indent(node->IndentAfter());
      node = node->Parent();
      CloseElement(*node);
    }
    if (node == &start) return;
    Indent(node->IndentAfter());
    node = node->NextSibling();
  }
}

}  // namespace kw
