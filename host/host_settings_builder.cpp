// The text form of settings records and the record with its blocks.
#include "host/host_settings_builder.h"

#include <charconv>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "frame/global_block.h"
#include "frame/utf16.h"

namespace kw {

namespace {

// Thrown by the line helpers for a malformed line and caught in ParseHostSettingsDescription, the
// one place that knows the line number.
struct BadLine {};

// The first word of the line and the rest after the blanks that follow it.
std::string_view Word(std::string_view line, std::string_view& rest) {
  // Both results are views into `line`, which must outlive them. Blanks at the end stay in `rest`,
  // so "options 5 " later fails in Number.
  size_t i = 0;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  std::string_view word = line.substr(0, i);
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  rest = line.substr(i);
  return word;
}

uint32_t Number(std::string_view s) {
  int base = 10;
  // from_chars takes no "0x" itself, so the prefix is removed here. A bare "0x" is too short for
  // this branch and fails below as decimal.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The whole text must be used up: "12a" stops early and 4294967296 overflows, and both are bad
  // lines.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) throw BadLine{};
  return v;
}

// UTF-8 with the escapes \n \t \\ \uXXXX; any other backslash is itself.
std::u16string Text(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    // Copies the run up to the next backslash in one go. A backslash byte never occurs inside a
    // UTF-8 multi-byte sequence, so the split can't cut a character.
    const size_t slash = s.find('\\', i);
    const std::string_view plain = s.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    if (!AppendUtf8(plain, out)) throw BadLine{};
    if (slash == std::string_view::npos) break;
    i = slash;
    // A backslash at the very end gives 0 here and falls through to the last branch, which keeps
    // it as text.
    const char e = i + 1 < s.size() ? s[i + 1] : 0;
    if (e == 'n' || e == 't' || e == '\\') {
      out.push_back(e == 'n' ? u'\n' : e == 't' ? u'\t' : u'\\');
      i += 2;
    } else if (e == 'u' && i + 6 <= s.size()) {
      uint32_t v = 0;
      auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, v, 16);
      if (ec != std::errc() || p != s.data() + i + 6) throw BadLine{};
      // One escape is one UTF-16 unit, so a character above U+FFFF takes two escapes, its
      // surrogates.
      out.push_back(static_cast<char16_t>(v));
      i += 6;
    } else {
      out.push_back(u'\\');
      ++i;
    }
  }
  return out;
}

void Line(HostSettingsDescription& d, std::string_view line) {
  std::string_view rest;
  const std::string_view word = Word(line, rest);
  const auto text = [&](std::u16string& field, uint32_t bit) {
    // The bit is set only after the text was decoded. An empty rest counts as present with an
    // empty value.
    field = Text(rest);
    d.info.presence |= bit;
  };
  const auto date = [&](DateTime& field, uint32_t bit) {
    if (!field.ParseW3CDTF(Text(rest), DateTime::kZoneOptional)) throw BadLine{};
    d.info.presence |= bit;
  };
  if (word == "options") {
    // Several option lines add up, while a second protectionflags line replaces the first.
    d.optionWord |= Number(rest);
  } else if (word == "pagecolour") {
    if (rest == "auto") {
      d.pageColour = 0x80000000;
    } else {
      // Number would also take fewer digits, so the length is checked here.
      if (rest.size() != 6) throw BadLine{};
      const uint32_t rgb = Number("0x" + std::string(rest));
      // Swaps red and blue: FF8000 becomes 0x0080FF.
      d.pageColour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);  // as 0x00BBGGRR
    }
  } else if (word == "folder") {
    d.folder = Text(rest);
  } else if (word == "title") {
    d.info.title = Text(rest);
    d.hasTitle = true;
  } else if (word == "creator") {
    text(d.info.creator, DocumentInfo::kCreator);
  } else if (word == "subject") {
    text(d.info.subject, DocumentInfo::kSubject);
  } else if (word == "keywords") {
    text(d.info.keywords, DocumentInfo::kKeywords);
  } else if (word == "application") {
    text(d.info.application, DocumentInfo::kApplication);
  } else if (word == "created") {
    date(d.info.created, DocumentInfo::kCreated);
  } else if (word == "modified") {
    date(d.info.modified, DocumentInfo::kModified);
  } else if (word == "property") {
    std::string_view nameAndValue;
    const std::string_view type = Word(rest, nameAndValue);
    // The separator is the first blank followed by '=', so a name may contain '=' itself: "a=b =
    // c" gives the name "a=b" and the value "c".
    const size_t equals = nameAndValue.find(" =");
    if (type.empty() || equals == std::string_view::npos) throw BadLine{};
    std::string_view value = nameAndValue.substr(equals + 2);
    // Only one blank belongs to the separator; further ones are part of the value.
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    CustomProperty p;
    p.name = Text(nameAndValue.substr(0, equals));
    // The type name is taken unchecked and typeIndex stays kNoType. That is enough here, because
    // WriteHostText uses only the three texts.
    p.typeName = Text(type);
    p.valueText = Text(value);
    d.properties.push_back(std::move(p));
  } else if (word == "protectionflags") {
    d.protectionFlags = Number(rest);
  } else if (word == "protection") {
    // A protection file and a password exclude each other; the password branch makes the same
    // test, so the order of the lines doesn't matter.
    if (rest.empty() || d.passwordFromInput) throw BadLine{};
    d.protectionFile = std::string(rest);
  } else if (word == "password") {
    // The word stands alone: a password written on the line is refused, and only the wish for one
    // is recorded.
    if (!rest.empty() || !d.protectionFile.empty()) throw BadLine{};
    d.passwordFromInput = true;
  } else {
    throw BadLine{};
  }
}

// Adds no terminator, so `units` must already hold its zeros. The caller owns the returned handle
// and has to free it.
QxHandle TextBlock(std::u16string_view units) {
  GlobalBlock block;
  block.Allocate(units.size() * 2);
  ByteWriter w(static_cast<uint8_t*>(block.Lock()), block.Size());
  w.U16String(units);
  block.Unlock();
  return block.Detach();
}

// Stores the address only; what it points to must stay alive and unmoved as long as the record is
// used.
void StorePointer(std::vector<uint8_t>& record, size_t offset, const void* p) {
  StoreLE64(&record[offset], static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

}  // namespace

HostSettingsDescription ParseHostSettingsDescription(std::string_view text, size_t* errorLine) {
  HostSettingsDescription d;
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Advanced before the `continue` below, which would otherwise loop on the same line forever.
    // Blank and comment lines are counted too, so the reported number matches the text.
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    try {
      Line(d, line);
    } catch (const BadLine&) {
      if (errorLine) *errorLine = number;
      ThrowError(err::kBadArgument);
    }
  }
  return d;
}

// The record starts as zeros, so a pointer or handle that isn't set below reads as null. Option
// bits and flags are gathered in locals and stored at the end, since each block adds its own bit.
HostSettingsRecord::HostSettingsRecord(const HostSettingsDescription& d) : m_record(settings::kSize, 0) {
  StoreLE16(&m_record[settings::kVersion], 1800);
  // The document's page size and margins: 0 and -1 leave them to the document.
  for (size_t i = 0; i < 4; ++i) StoreLE16(&m_record[settings::kMargins + 2 * i], 0xFFFF);
  StoreLE32(&m_record[settings::kPageColour], d.pageColour);
  uint32_t options = d.optionWord;
  uint32_t flags = d.protectionFlags;
  if (!d.folder.empty()) {
    // The pointer must refer to the member's copy, as the description may be gone before the
    // record is used.
    m_folder = d.folder;
    StorePointer(m_record, settings::kDocumentFolder, m_folder.c_str());
  }
  // The destructor doesn't run when a constructor throws, so the blocks made so far are freed in
  // the handler.
  try {
    if (d.hasTitle) {
      options |= settings::kTitleExchange;
      m_blocks.push_back(TextBlock(d.info.title + u'\0'));
      StoreLE64(&m_record[settings::kTitleBlock], m_blocks.back());
    }
    // The title and the custom properties have blocks of their own, so their presence bits don't
    // call for this one.
    constexpr uint32_t kInfoItems = DocumentInfo::kCreated | DocumentInfo::kModified | DocumentInfo::kCreator |
                                    DocumentInfo::kSubject | DocumentInfo::kApplication | DocumentInfo::kKeywords;
    if (d.info.presence & kInfoItems) {
      options |= settings::kDocumentInfoExchange;
      m_blocks.push_back(TextBlock(MakeDocumentInfoBlockText(d.info)));
      StoreLE64(&m_record[settings::kDocumentInfoBlock], m_blocks.back());
    }
    if (!d.properties.empty()) {
      options |= settings::kCustomPropertyExchange;
      // Starts at 1 for the U+0000 that ends the list; one property of 11 units makes a block of
      // 24 bytes.
      size_t units = 1;
      for (const CustomProperty& p : d.properties) units += p.HostTextUnits();
      GlobalBlock block;
      block.Allocate(units * 2);
      ByteWriter w(static_cast<uint8_t*>(block.Lock()), block.Size());
      for (const CustomProperty& p : d.properties) p.WriteHostText(w);
      block.Unlock();
      m_blocks.push_back(block.Detach());
      StoreLE64(&m_record[settings::kCustomPropertyBlock], m_blocks.back());
    }
  } catch (...) {
    for (QxHandle h : m_blocks) HostGlobalFree(h);
    throw;
  }
  if (!d.protectionFile.empty()) {
    flags |= settings::kProtectionIsText;
    m_protection = d.protectionText;
  } else if (d.passwordFromInput) {
    // With both bits off, ReadExportProtection takes the text as a plain password.
    flags &= ~(settings::kProtectionIsText | settings::kProtectionIgnoreText);
    m_protection = d.password;
  }
  // An empty secret leaves the pointer null instead of pointing to an empty text.
  if (!m_protection.Empty()) StorePointer(m_record, settings::kProtectionText, m_protection.CStr());
  StoreLE32(&m_record[settings::kOptionWord], options);
  StoreLE32(&m_record[settings::kProtectionFlags], flags);
}

HostSettingsRecord::~HostSettingsRecord() {
  // The handles in the record are valid only while this object lives.
  for (QxHandle h : m_blocks) HostGlobalFree(h);
}

// Read back from the record, so the bits the constructor added for its blocks are included.
uint32_t HostSettingsRecord::OptionWord() const { return LoadLE32(&m_record[settings::kOptionWord]); }
uint32_t HostSettingsRecord::ProtectionFlags() const { return LoadLE32(&m_record[settings::kProtectionFlags]); }

}  // namespace kw
