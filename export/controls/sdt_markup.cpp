/*
 * Builds the text of a w:sdt element with its w:sdtPr for one form field, by appending to a single
 * string passed from step to step. BuildFormFieldControlData picks the steps by field kind:
 * AppendSdtStart empties the string and leaves w:sdtPr open, one type-specific function adds its
 * element, and AppendSdtEnd closes both. The order matters, because a start tag or attribute left
 * open by one call is finished by the next. Values taken from the field pass through
 * AppendAttributeText, while numbers and fixed words are appended directly.
 */
#include "export/controls/sdt_markup.h"

#include <cstring>

#include "util/date_time.h"
#include "util/field_names.h"
#include "util/formatters.h"

namespace kw {

namespace {

constexpr std::u16string_view kW = u"w";
constexpr std::u16string_view kW14 = u"w14";

void AppendName(std::u16string& text, std::u16string_view prefix, std::u16string_view name) {
  if (!prefix.empty()) {
    text += prefix;
    text += u':';
  }
  text += name;
}

// A whole attribute: " prefix:name=\"value\"".
void AppendAttribute(std::u16string& text, std::u16string_view prefix, At name, std::u16string_view value) {
  text += u' ';
  AppendName(text, prefix, AttributeName(name));
  text += u"=\"";
  AppendAttributeText(text, value);
  text += u'"';
}

// Reads the value little-endian: bytes 01 02 give 0x0201. With fewer than eight bytes the missing
// high ones count as zero.
uint64_t FileTimeOf(std::span<const uint8_t> bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8 && i < bytes.size(); ++i) v |= uint64_t{bytes[i]} << (8 * i);
  return v;
}

}  // namespace

void AppendMarkupTag(std::u16string& text, std::u16string_view prefix, El element, TagMode mode) {
  text += mode == TagMode::kEnd ? u"</" : u"<";
  AppendName(text, prefix, ElementName(element));
  if (mode == TagMode::kStart || mode == TagMode::kEnd) text += u'>';
  else if (mode == TagMode::kEmpty) text += u"/>";
}

void AppendValAttributeStart(std::u16string& text, std::u16string_view prefix) {
  text += u' ';
  AppendName(text, prefix, u"val");
  text += u"=\"";
}

// Stops inside the quotes, so the caller must append the value and then the closing quote and
// "/>". The value gets no escaping on this path, so it suits only numbers and fixed words.
void AppendMarkupTagWithVal(std::u16string& text, std::u16string_view prefix, El element) {
  AppendMarkupTag(text, prefix, element, TagMode::kOpenStart);
  AppendValAttributeStart(text, prefix);
}

void AppendAttributeText(std::u16string& text, std::u16string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    switch (c) {
      case u'&': text += u"&amp;"; continue;
      case u'<': text += u"&lt;"; continue;
      case u'>': text += u"&gt;"; continue;
      case u'"': text += u"&quot;"; continue;
      // An XML parser turns a literal TAB, LF or CR in an attribute value into a space; the
      // character references keep them through a reload.
      case u'\t': text += u"&#9;"; continue;
      case u'\n': text += u"&#10;"; continue;
      case u'\r': text += u"&#13;"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) continue;
    // A valid surrogate pair is copied whole and the index moves past its second half, which would
    // otherwise be taken for a lone surrogate on the next pass.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      text += c;
      text += value[++i];
      continue;
    }
    text += (c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c;
  }
}

void AppendSdtStart(std::u16string& text, std::u16string_view prefix, uint32_t id, uint32_t lock,
                    bool showingPlaceholder, bool withW14) {
  text.clear();
  AppendMarkupTag(text, prefix, El::sdt, TagMode::kOpenStart);
  text += u" xmlns:";
  text += prefix;
  text += u"=\"";
  text += NamespaceUri(Ns::WordMain);
  text += u'"';
  // The check box elements carry the w14 prefix, so their caller must ask for this declaration or
  // the prefix stays unbound.
  if (withW14) {
    text += u" xmlns:w14=\"";
    text += NamespaceUri(Ns::Word2010);
    text += u'"';
  }
  text += u'>';
  AppendMarkupTag(text, prefix, El::sdtPr, TagMode::kStart);
  AppendMarkupTagWithVal(text, prefix, El::id);
  text += FormatUnsigned(id);
  text += u"\"/>";
  static constexpr std::u16string_view kLocks[] = {u"", u"sdtLocked", u"contentLocked", u"sdtContentLocked"};
  // Only the low two bits count, and zero writes no w:lock at all.
  if ((lock & 3) != 0) {
    AppendMarkupTagWithVal(text, prefix, El::lock);
    text += kLocks[lock & 3];
    text += u"\"/>";
  }
  if (showingPlaceholder) AppendMarkupTag(text, prefix, El::showingPlcHdr, TagMode::kEmpty);
}

void AppendSdtCheckBox(const SdtMarkupSource& s, std::u16string& text) {
  AppendMarkupTag(text, kW14, El::checkbox, TagMode::kStart);
  AppendMarkupTagWithVal(text, kW14, El::checked);
  text += s.firstChar == s.checkedChar ? u"1" : u"0";
  text += u"\"/>";
  auto state = [&](El element, char16_t c) {
    // A state with neither character nor font is left out; with only one of them, just that
    // attribute is written.
    if (c == 0 && s.font.empty()) return;
    AppendMarkupTag(text, kW14, element, TagMode::kOpenStart);
    if (c != 0) AppendAttribute(text, kW14, At::val, FormatHex4(c));
    if (!s.font.empty()) AppendAttribute(text, kW14, At::font, s.font);
    text += u"/>";
  };
  state(El::checkedState, s.checkedChar);
  state(El::uncheckedState, s.uncheckedChar);
  AppendMarkupTag(text, kW14, El::checkbox, TagMode::kEnd);
}

void AppendSdtListItems(const SdtMarkupSource& s, std::u16string& text) {
  // Bit 1 chooses the list type here, which is why BuildFormFieldControlData keeps it out of the
  // lock: byte 3 gives a dropDownList with lock 1.
  const El list = (s.attributeByte & 2) ? El::dropDownList : El::comboBox;
  AppendMarkupTag(text, kW, list, TagMode::kStart);
  const std::u16string_view data = s.data;
  size_t at = 0;
  // Each entry ends with U+0000. An empty entry ends the list, and a tail without its terminator
  // is not written. "A\0B\0\0" gives items A and B, then stops with one unit left.
  while (data.size() - at >= 2) {
    const size_t end = data.find(u'\0', at);
    if (end == std::u16string_view::npos || end == at) break;
    const std::u16string_view entry = data.substr(at, end - at);
    AppendMarkupTag(text, kW, El::listItem, TagMode::kOpenStart);
    AppendAttribute(text, kW, At::displayText, entry);
    AppendAttribute(text, kW, At::value, entry);
    text += u"/>";
    at = end + 1;
  }
  AppendMarkupTag(text, kW, list, TagMode::kEnd);
}

void AppendSdtRichText(const SdtMarkupSource&, std::u16string& text) {
  AppendMarkupTag(text, kW, El::richText, TagMode::kEmpty);
}

void AppendSdtDate(const SdtMarkupSource& s, std::u16string& text) {
  AppendMarkupTag(text, kW, El::date, TagMode::kOpenStart);
  // Zero stands for no date, whether the data is too short or holds zero, and then w:fullDate is
  // left out.
  const uint64_t fileTime = s.bytes.size() >= 8 ? FileTimeOf(s.bytes) : 0;
  if (fileTime != 0) {
    std::u16string when;
    if (DateTime(fileTime, 0, 5).FormatW3CDTF(when, 0)) AppendAttribute(text, kW, At::fullDate, when);
  }
  // The date format after the FILETIME, up to its NUL inside the data.
  std::u16string_view format;
  if (s.bytes.size() > 10 && s.data.size() > 4) {
    // The eight FILETIME bytes take four UTF-16 units, so the format starts at unit 4.
    const std::u16string_view rest = s.data.substr(4);
    const size_t end = rest.find(u'\0');
    if (end != std::u16string_view::npos) format = rest.substr(0, end);
  }
  if (format.empty()) {
    text += u"/>";
    return;
  }
  text += u'>';
  AppendMarkupTag(text, kW, El::dateFormat, TagMode::kOpenStart);
  AppendAttribute(text, kW, At::val, format);
  text += u"/>";
  AppendMarkupTag(text, kW, El::date, TagMode::kEnd);
}

void AppendSdtEnd(std::u16string& text, std::u16string_view prefix) {
  AppendMarkupTag(text, prefix, El::sdtPr, TagMode::kEnd);
  AppendMarkupTag(text, prefix, El::sdt, TagMode::kEnd);
}

std::u16string BuildFormFieldControlData(uint8_t kind, const SdtMarkupSource& s) {
  std::u16string text;
  const uint32_t lock = kind == fieldkind::kDropDown ? (s.attributeByte & 1u) : (s.attributeByte & 3u);
  switch (kind) {
    case fieldkind::kCheckBox:
      AppendSdtStart(text, kW, s.id, lock, s.placeholder, true);
      AppendSdtCheckBox(s, text);
      break;
    case fieldkind::kDropDown:
      AppendSdtStart(text, kW, s.id, lock, s.placeholder, false);
      AppendSdtListItems(s, text);
      break;
    case fieldkind::kTextInput:
      AppendSdtStart(text, kW, s.id, lock, s.placeholder, false);
      AppendSdtRichText(s, text);
      break;
    case fieldkind::kDate:
      AppendSdtStart(text, kW, s.id, lock, s.placeholder, false);
      AppendSdtDate(s, text);
      break;
    default:
      return {};
  }
  AppendSdtEnd(text, kW);
  // The leading U+0000 goes in last because AppendSdtStart clears the string.
  text.insert(text.begin(), u'\0');
  text.push_back(u'\0');
  return text;
}

}  // namespace kw
