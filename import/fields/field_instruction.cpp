// What a field's instruction makes of it: a typed field that keeps its instruction as
// items (keep-fields mode), a page-number or page-count field in headers and footers, a
// symbol, a link, a form field, or nothing (its result imported as text; the results of
// SET and ASK dropped).
#include <algorithm>

#include "frame/error.h"
#include "import/fields/format_keywords.h"
#include "import/frame_properties.h"
#include "import/import.h"
#include "import/value_lists.h"
#include "parts/symbol_character.h"
#include "util/code_pages.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

constexpr uint8_t kSymbolCharset = 2;

// ASCII ranges only, so no locale affects which units count as letters or digits.
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number with checked arithmetic: beyond 32 bits it stays at the largest value.
uint32_t Accumulate(uint32_t value, uint32_t base, uint32_t digit) {
  // The product is formed in 64 bits, where the largest 32-bit value times 16 plus 15 still fits.
  // Once at the limit, further digits keep it there.
  const uint64_t v = uint64_t{value} * base + digit;
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The page-number code of the section's page-number format.
uint32_t SectionPageNumberCode(const ImportSection* s) {
  // Without a section, or with a format index outside the table, the code is 0, as it is for a
  // format name not listed below.
  if (!s || s->pageNumberFormat >= vals::kNumberFormat.size()) return 0;
  const std::u16string_view f = vals::kNumberFormat[s->pageNumberFormat];
  if (f == u"upperRoman") return 1;
  if (f == u"lowerRoman") return 2;
  if (f == u"upperLetter") return 3;
  if (f == u"lowerLetter") return 4;
  return 0;
}

// A token of a SYMBOL or HYPERLINK instruction: a text in double or single quotes, or
// the units up to the next space or control character.
std::u16string ReadFieldToken(std::u16string_view s, size_t& i) {
  while (i < s.size() && s[i] < 0x21) ++i;
  if (i >= s.size()) return {};
  // Either quote character closes only with its own kind, so the other may stand inside. Without a
  // closing quote the text runs to the end. An empty pair of quotes gives the same empty string as
  // the end of the input, which callers treat alike.
  if (s[i] == u'"' || s[i] == u'\'') {
    const char16_t q = s[i];
    const size_t close = s.find(q, i + 1);
    const size_t end = close == std::u16string_view::npos ? s.size() : close;
    std::u16string t(s.substr(i + 1, end - i - 1));
    i = close == std::u16string_view::npos ? s.size() : close + 1;
    return t;
  }
  // Only spaces and control characters end a word; a backslash or a quote inside it is taken
  // along.
  const size_t start = i;
  while (i < s.size() && s[i] >= 0x21) ++i;
  return std::u16string(s.substr(start, i - start));
}

}  // namespace

// ---- Kept types ------------------------------------------------------------------------

void CImport::ReadKeptFieldTypes(const std::optional<std::vector<std::u16string>>& names) {
  ImportFieldState& f = m_fields;
  // The set is emptied first, so with keepFields off no type is kept, whatever names are given.
  f.kept.reset();
  if (!f.keepFields) return;
  if (!names) {
    // Without a list of names nearly everything is kept: the range is filled first and the
    // exceptions are taken out after it. A list that is present but empty, by contrast, keeps
    // nothing.
    for (uint32_t t = 1; t <= 97; ++t) f.kept.set(t);
    for (FieldType t : {FieldType::NumPages, FieldType::Page, FieldType::Symbol, FieldType::Embed,
                        FieldType::IncludePicture, FieldType::Hyperlink, FieldType::Shape})
      f.kept.reset(Id(t));
    for (uint32_t t = 98; t <= 101; ++t) f.kept.set(t);
    // Taking the form types out of the set sends them to the form-field imports in
    // ParseFieldInstruction instead of the typed-field path.
    if (f.hostFormFields)
      for (FieldType t : {FieldType::FormText, FieldType::FormCheckBox, FieldType::FormDropDown}) f.kept.reset(Id(t));
    return;
  }
  for (std::u16string name : *names) {
    TrimSpaces(name);
    if (name.empty()) continue;
    const uint32_t t = FindFieldType(name);
    // Unknown names are passed over, and Embed stays out even when it is named.
    if (t != Id(FieldType::kUnknown) && t != Id(FieldType::Embed)) f.kept.set(t);
  }
}

bool CImport::IsFieldTypeKept(uint32_t type) const {
  // The range check has to precede the lookup in the set.
  if (!m_fields.keepFields || type >= kFieldTypeCount) return false;
  if (m_fields.kept.test(type)) return true;
  // Outside headers and footers ImportPageCountField does nothing, so there a page count counts as
  // kept even when the set lacks it.
  return type == Id(FieldType::NumPages) && m_destination != dest::kHeaderFooter;
}

// ---- Separators ------------------------------------------------------------------------

void CImport::TakeNumberSeparators() {
  // The document's separators as the settings import resolved them (unset ones are the
  // fixed ".", ",", ","); the user's are those fixed ones too, as no locale is read.
  NumberSeparators& s = m_fields.separators;
  s.userDecimal = u'.';
  s.userThousands = u',';
  s.userList = u',';
  // A zero from the document means that none is set, and the user's separator stands in. With
  // decimal "," and list ";" the thousands separator becomes "." and differ is true.
  s.decimal = DecimalSymbol() ? DecimalSymbol() : s.userDecimal;
  s.list = ListSeparator() ? ListSeparator() : s.userList;
  // No document gives a thousands separator: it follows from the other two.
  if (s.decimal == s.userDecimal && s.list == s.userList) s.thousands = s.userThousands;
  else if (s.decimal == u'.' && s.list == u',') s.thousands = u',';
  else if (s.decimal == u',' && s.list == u';') s.thousands = u'.';
  else s.thousands = s.userThousands;
  s.differ = !(s.decimal == u'.' && s.thousands == u',' && s.list == u',');
}

// ---- Parsing ---------------------------------------------------------------------------

void CImport::ParseFieldInstruction() {
  // Runs on the top stack entry once its instruction text is gathered. It splits off the type
  // name, then either opens a typed host field with the instruction as items or passes the
  // arguments to the import for that type. The entry's flags tell the later handling of the result
  // whether to drop it or place it in a host field.
  ImportFieldState& f = m_fields;
  FieldStackEntry* t = f.Top();
  if (!t) return;
  f.record.Clear();
  std::u16string instruction = t->instruction;
  TrimSpaces(instruction);
  bool field = !instruction.empty();
  if (field && instruction[0] == u'\\') {
    std::u16string rest = instruction.substr(1);
    field = TrimSpaces(rest) != 0;
  }
  uint32_t type = 0;
  std::u16string arguments;
  if (field) {
    // A formula has no name to look up: "=1+2" gives the type Formula and the arguments "1+2".
    if (instruction[0] == u'=') {
      type = Id(FieldType::Formula);
      arguments = instruction.substr(1);
    } else {
      // A quote or backslash ends the name as a space does, and stays with the arguments:
      // HYPERLINK"x" splits into HYPERLINK and "x" with its quotes. An instruction that begins
      // with a quote or backslash has no name and is no field.
      const size_t end = instruction.find_first_of(u" \"\\");
      const std::u16string name = instruction.substr(0, end);
      if (name.empty()) {
        field = false;
      } else {
        arguments = end == std::u16string::npos ? std::u16string() : instruction.substr(end);
        type = FindFieldType(name);
        // When fields are kept, an unknown name is read as a reference to a bookmark of that name.
        // The whole instruction becomes the arguments, so the name itself is not lost.
        if (type == Id(FieldType::kUnknown) && f.keepFields) {
          type = Id(FieldType::Ref);
          arguments = instruction;
        }
      }
    }
  }
  if (field) {
    t->type = type;
    // A field nested in an open host field must not overwrite the outer type, which is handed to
    // AddFieldData with the record.
    if (f.currentId == 0) f.typedFieldType = type;
    TrimSpaces(arguments);
    // Only a candidate outside any open host field becomes a typed field; nested ones take the
    // other branch even if their type is kept.
    if ((t->flags & fstack::kCandidate) && f.currentId == 0 && IsFieldTypeKept(type)) {
      // The host field has to be opened before the items are built, because BuildFieldDataText
      // stores the current id in the record. The top entry is then looked up again, so nothing
      // relies on it staying at the same address.
      BeginHostField(fieldkind::kTyped, 0);
      t = f.Top();
      t->flags |= fstack::kHostField | fstack::kTyped;
      BuildFieldDataText(type, arguments);
    } else {
      t->flags &= ~(fstack::kTyped | fstack::kCandidate);
      switch (static_cast<FieldType>(type)) {
        case FieldType::Set:
        case FieldType::Ask:
          t->flags |= fstack::kDropResult;
          break;
        case FieldType::NumPages:
          ImportPageCountField(ParseFieldSwitches(arguments, 0));
          f.Top()->flags |= fstack::kPageField | fstack::kDropResult;
          break;
        case FieldType::Page:
          // The section's own format code goes in as the second argument here, whereas a page
          // count passes 0.
          ImportPageNumberField(ParseFieldSwitches(arguments, SectionPageNumberCode(CurrentSection())), true, false);
          f.Top()->flags |= fstack::kPageField | fstack::kDropResult;
          break;
        case FieldType::Symbol:
          // The result shows the same character again: it goes once the symbol stands.
          if (ImportSymbolField(arguments)) f.Top()->flags |= fstack::kDropResult;
          break;
        case FieldType::FormText:
          ImportTextFormField();
          break;
        case FieldType::FormCheckBox:
          ImportCheckBoxFormField();
          break;
        case FieldType::FormDropDown:
          ImportDropDownFormField();
          break;
        case FieldType::Hyperlink:
          // When no link can be made the flag stays off and the result is imported as plain text.
          if (ImportHyperlinkField(arguments)) f.Top()->flags |= fstack::kHostField;
          break;
        default:
          break;
      }
    }
  }
  t = f.Top();
  // Clearing the text and the pending flag on both paths keeps the same instruction from being
  // parsed a second time.
  t->instruction.clear();
  t->flags &= ~fstack::kParsePending;
  if (!field) t->flags &= ~(fstack::kHostField | fstack::kTyped | fstack::kCandidate);
}

// ---- Typed fields ----------------------------------------------------------------------

void CImport::BuildFieldDataText(uint32_t type, std::u16string_view a) {
  // Builds the type name, then the items, each closed by a zero unit, and one more zero at the
  // end. Arguments of Mark \h give the name, 0, Mark, 0, \h, 0, 0. The form types get their items
  // from BuildFormFieldText instead. The buffer is a member and is cleared at each call.
  ImportFieldState& f = m_fields;
  std::u16string& buf = f.dataText;
  buf.clear();
  buf += FieldTypeName(type);
  buf.push_back(0);
  if (type == Id(FieldType::Set) || type == Id(FieldType::Ask)) {
    if (FieldStackEntry* t = f.Top()) t->flags |= fstack::kDropResult;
  }
  if (type == Id(FieldType::FormText) || type == Id(FieldType::FormCheckBox) || type == Id(FieldType::FormDropDown)) {
    BuildFormFieldText(type);
  } else {
    char16_t sw = 0;   // the open switch, 0 when none
    // Zero can mean "no mark" because the buffer already holds at least the zero unit after the
    // type name, so no switch begins at position 0.
    size_t mark = 0;   // where the open switch's text begins while it has no argument
    auto finish = [&] {
      if (sw == 0) return;
      // A switch that needed an argument and got none is cut off again; otherwise its item is
      // closed with a zero unit.
      if (mark != 0) {
        buf.resize(mark);
        mark = 0;
      } else {
        buf.push_back(0);
      }
    };
    auto appendArgument = [&](std::u16string text, bool quoted) {
      // An empty word adds nothing, but an empty pair of quotes is a real argument and is kept.
      if (text.empty() && !quoted) return;
      mark = 0;
      // After a switch, arguments join its item behind a space, and finish adds the zero later: \@
      // "d.M" becomes one item. Before the first switch each argument is an item of its own.
      if (sw != 0) {
        if (sw == u'*') NormalizeFormatKeyword(text, false);
        buf.push_back(u' ');
      }
      if (quoted) buf.push_back(u'"');
      buf += text;
      if (quoted) buf.push_back(u'"');
      if (sw == 0) buf.push_back(0);
    };
    // A word: up to the next space, control characters dropped; "\\" and "\"" stay
    // together, another backslash after the first unit ends it.
    auto readWord = [&](size_t& i) {
      std::u16string w;
      const size_t start = i;
      while (i < a.size() && a[i] != u' ') {
        const char16_t c = a[i];
        if (c == u'\\') {
          // Both units of the pair are copied, so the escape survives in the stored text and an
          // escaped quote does not open a quoted argument.
          if (i + 1 < a.size() && (a[i + 1] == u'\\' || a[i + 1] == u'"')) {
            w.push_back(c);
            w.push_back(a[i + 1]);
            i += 2;
            continue;
          }
          // A backslash at the very start is taken as part of the word, so that the caller's loop
          // moves on; a later one is left to begin the next switch.
          if (i != start) break;
        }
        if (c >= 0x20 || c == u'\t') w.push_back(c);
        ++i;
      }
      return w;
    };
    size_t i = 0;
    while (i < a.size()) {
      const char16_t c = a[i];
      if (c < 0x21) {
        ++i;
        continue;
      }
      if (c == u'"') {
        // The next quote closes the text; no escape is honoured inside. Control characters other
        // than tabs are dropped.
        const size_t close = a.find(u'"', i + 1);
        const size_t end = close == std::u16string_view::npos ? a.size() : close;
        std::u16string text;
        for (size_t k = i + 1; k < end; ++k)
          if (a[k] >= 0x20 || a[k] == u'\t') text.push_back(a[k]);
        i = close == std::u16string_view::npos ? a.size() : close + 1;
        appendArgument(std::move(text), true);
        continue;
      }
      if (c == u'\\' && i + 1 < a.size()) {
        const char16_t d = a[i + 1];
        if (d == u'!' || d == u'#' || d == u'*' || d == u'@') {
          // The previous switch is finished before sw changes, as finish decides by the state of
          // the switch still open.
          finish();
          sw = d;
          // The switches #, * and @ are dropped when no argument follows, so their start is
          // remembered; \! stands alone and needs no mark.
          if (d != u'!') mark = buf.size();
          buf.push_back(u'\\');
          buf.push_back(d);
          i += 2;
          continue;
        }
        if (IsAsciiLetter(d)) {
          finish();
          sw = d;
          buf.push_back(u'\\');
          buf.push_back(d);
          i += 2;
          // A letter switch may have a second letter, which is copied with it. No mark is set, so
          // it is kept without an argument.
          if (i < a.size() && IsAsciiLetter(a[i])) buf.push_back(a[i++]);
          continue;
        }
        // With \d \; the second backslash is dropped and the item reads \d ; while an escaped
        // quote or backslash keeps its pair.
        if (d != u'"' && d != u'\\' && sw != 0) ++i;  // the word begins after the backslash
      }
      appendArgument(readWord(i), false);
    }
    finish();
  }
  buf.push_back(0);
  // The record takes the id of the host field that is open now, and the text is stored with all
  // its zero units.
  f.record.id = f.currentId;
  f.record.kind = fieldkind::kTyped;
  f.record.value = 0;
  f.record.SetUnits(buf);
  AddFieldData(f.typedFieldType);
}

// ---- Page fields -----------------------------------------------------------------------

void CImport::ImportPageNumberField(uint32_t code, bool paragraphStart, bool pgNum) {
  // Page numbers are made only in headers and footers, and only with a section to take the start
  // from; elsewhere the call leaves everything as it is.
  if (m_destination != dest::kHeaderFooter) return;
  ImportSection* section = CurrentSection();
  if (!section) return;
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  // A page field cannot stand inside another host field: the open one has to be closed first, and
  // if that fails nothing is inserted.
  if (f.currentId != 0 && !CloseCapturedControlForPageField()) return;
  FlushCharacterFormat(0);
  // A last run of length zero that carries a field id stops the insertion, so no second field is
  // put directly behind it. The check follows the flush so that it sees the current runs.
  if (!b.Runs().empty() && b.Runs().back().length == 0 && b.Runs().back().fieldId != 0) return;
  const int32_t h = m_paraFormat.frame.horizontalAlignment;
  if (paragraphStart && (m_paraFormat.paragraphFlags & pflag::kFramed) && b.TextLength() == b.paragraphEnd && h >= 0) {
    // A page number alone in a framed paragraph takes the frame's alignment.
    m_modeFlags |= mode::kFramedPageNumber;
    uint16_t flags = LoadLE16(m_hostParaFormat.data());
    // The masked bits are cleared before one is set, so an earlier alignment does not mix with the
    // new one: 0x4201 becomes 0x8001 for a centred frame. An alignment not tested here leaves the
    // flags alone.
    if (h == xalign::kCenter) flags = static_cast<uint16_t>((flags & ~0xC200u) | 0x8000u);
    else if (h == xalign::kInside) flags = static_cast<uint16_t>(flags & ~0xC200u);
    else if (h == xalign::kOutside || h == xalign::kRight) flags = static_cast<uint16_t>((flags & ~0xC200u) | 0x4000u);
    StoreLE16(m_hostParaFormat.data(), flags);
  }
  f.record.Clear();
  const uint32_t id = BeginHostField(fieldkind::kPageNumber, 0);
  // The start shares a 32-bit word with the format code in the upper half. Capping it at 0xFFFF
  // keeps a start of 70000, stored as 65535, from spilling into the format.
  const uint32_t start = pgNum ? 1u : std::min<uint32_t>(section->pageNumberStart, 0xFFFF);
  f.record.id = id;
  f.record.kind = fieldkind::kPageNumber;
  f.record.value = (PageNumberFormatFromCode(code) << 16) | start;
  AddFieldData(f.typedFieldType);
  FlushCharacterFormat(1);
  EndHostField();
}

void CImport::ImportPageCountField(uint32_t code) {
  // The same guards as for a page number apply, but no section is needed, as a count has no start
  // value; the low half of the value stays zero.
  if (m_destination != dest::kHeaderFooter) return;
  ImportFieldState& f = m_fields;
  ParagraphBuilder& b = *m_currentBuilder;
  if (f.currentId != 0 && !CloseCapturedControlForPageField()) return;
  FlushCharacterFormat(0);
  if (!b.Runs().empty() && b.Runs().back().length == 0 && b.Runs().back().fieldId != 0) return;
  f.record.Clear();
  const uint32_t id = BeginHostField(fieldkind::kPageCount, 0);
  f.record.id = id;
  f.record.kind = fieldkind::kPageCount;
  f.record.value = PageNumberFormatFromCode(code) << 16;
  AddFieldData(f.typedFieldType);
  FlushCharacterFormat(1);
  EndHostField();
}

// ---- Symbols ---------------------------------------------------------------------------

bool CImport::ImportSymbolField(std::u16string_view a) {
  const FieldStackEntry* top = m_fields.Top();
  // The symbol may only go in at the field's start position; once text has been added since, the
  // call declines.
  if (!top || m_currentBuilder->TextLength() != top->start) return false;
  size_t i = 0;
  const std::u16string token = ReadFieldToken(a, i);
  if (token.empty() || !IsDigit(token[0])) return false;
  uint32_t code = 0;
  // Hexadecimal needs at least one unit after the prefix: 0xB7 gives 11 * 16 + 7 = 183. A bare 0x
  // is read as decimal 0 and refused below. In either base the first unit that is no digit ends
  // the number.
  if (token.size() > 2 && token[0] == u'0' && (token[1] == u'x' || token[1] == u'X')) {
    for (size_t k = 2; k < token.size(); ++k) {
      const char16_t c = token[k];
      const int d = IsDigit(c) ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10 : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
      if (d < 0) break;
      code = Accumulate(code, 16, static_cast<uint32_t>(d));
    }
  } else {
    for (size_t k = 0; k < token.size() && IsDigit(token[k]); ++k) code = Accumulate(code, 10, token[k] - u'0');
  }
  // On false the caller does not drop the field's result, so the text the document stored for it
  // is still imported.
  if (code == 0) return false;

  uint32_t codePage = 0;  // 0: the font's
  bool unicode = false;
  uint32_t font = 0;
  uint32_t points = 0;
  // Reads switches until something other than a backslash follows, or a switch has a longer name
  // or lacks a usable value. What was gathered up to then still applies.
  for (;;) {
    while (i < a.size() && a[i] < 0x21) ++i;
    if (i >= a.size() || a[i] != u'\\') break;
    ++i;
    if (i >= a.size()) break;
    std::u16string name;
    if (a[i] == u'#' || a[i] == u'*' || a[i] == u'@') {
      name.push_back(a[i++]);
    } else {
      while (i < a.size() && IsAsciiLetter(a[i])) name.push_back(a[i++]);
    }
    if (name.size() != 1) break;
    // Setting bit 0x20 lowers ASCII letters, so F (0x46) becomes f (0x66); the signs #, * and @
    // match none of the letters tested below.
    const char16_t sw = static_cast<char16_t>(name[0] | 0x20);
    if (sw == u'a') {
      codePage = 1252;
    } else if (sw == u'j') {
      codePage = 932;
    } else if (sw == u'u') {
      unicode = true;
    } else if (sw == u'f') {
      const std::u16string face = ReadFieldToken(a, i);
      if (face.empty()) break;
      font = FindOrAddFont(*this, face);
    } else if (sw == u's') {
      const std::u16string size = ReadFieldToken(a, i);
      if (size.empty()) break;
      uint32_t v = 0;
      // Only the leading digits count, so a size of 12.5 is read as 12.
      for (size_t k = 0; k < size.size() && IsDigit(size[k]); ++k) v = Accumulate(v, 10, size[k] - u'0');
      if (v == 0) break;
      points = v;
    } else if (sw != u'h') {
      // A switch not handled here has its argument skipped, so that the argument is not taken for
      // the end of the switches; \h has none to skip.
      ReadFieldToken(a, i);
    }
  }
  const auto& entries = m_fonts.entries;
  // Font numbers from the switch count from 1, with 0 for none, while the entries count from 0.
  // Without a switch the current character format's font decides, and a position outside the table
  // gives charset 0.
  const size_t fontPosition = font != 0 ? font - 1 : m_charFormat.fonts[CharacterFormat::kAscii];
  const uint8_t charset = fontPosition < entries.size() ? entries[fontPosition].charset : 0;
  char16_t c = u' ';
  if (charset == kSymbolCharset) {
    uint32_t v = code;
    if (!(v >= 0xF020 && v <= 0xF0FF) && (v < 32 || v >= 256)) {
      v &= 0xFF;
      if (v < 32) v = 32;
    }
    c = static_cast<char16_t>(v);
  } else if (unicode) {
    // A code beyond 16 bits does not fit one unit and becomes a space.
    c = code >= 32 && code <= 0xFFFF ? static_cast<char16_t>(code) : u' ';
  } else if (code >= 33 && code <= 255) {
    // The code page comes from the switch, else from the font's charset, else it is 1252, where
    // 150 gives an en dash (U+2013). If the conversion fails or yields a control character, the
    // space set above remains.
    uint32_t cp = codePage;
    if (cp == 0) cp = GdiCharsetToCodePage(charset);
    if (cp == 0) cp = 1252;
    const uint8_t byte = static_cast<uint8_t>(code);
    std::u16string out;
    if (MultiByteToWideString(out, std::span<const uint8_t>(&byte, 1), cp) && !out.empty() && out[0] >= 0x20)
      c = out[0];
  }
  // Doubling is capped at the largest even 32-bit value instead of wrapping; 12 points give 24,
  // and no size gives 0.
  const uint32_t halfPoints = points > 0x7FFFFFFFu ? 0xFFFFFFFEu : points * 2;
  InsertSymbolCharacter(*this, c, font, halfPoints, false);
  return true;
}

// ---- Links -----------------------------------------------------------------------------

bool CImport::ImportHyperlinkField(std::u16string_view a) {
  ImportFieldState& f = m_fields;
  const FieldStackEntry* top = f.Top();
  // A link is opened only outside any other host field, with link import on, and when the entry
  // stands at its separator, behind which the text to be linked follows.
  if (f.currentId != 0 || !f.linkFields || !top || top->character != fchar::kSeparate) return false;
  // A target or location: quoted (double or single) or a word; "\\" stands for "\".
  auto readValue = [&](size_t& i) {
    std::u16string raw;
    if (i < a.size() && (a[i] == u'"' || a[i] == u'\'')) {
      const char16_t q = a[i];
      const size_t close = a.find(q, i + 1);
      const size_t end = close == std::u16string_view::npos ? a.size() : close;
      raw.assign(a.substr(i + 1, end - i - 1));
      i = close == std::u16string_view::npos ? a.size() : close + 1;
    } else {
      const size_t start = i;
      while (i < a.size() && a[i] != u' ') ++i;
      raw.assign(a.substr(start, i - start));
    }
    std::u16string v;
    for (size_t k = 0; k < raw.size(); ++k) {
      v.push_back(raw[k]);
      // The second backslash of a pair is skipped after the first is copied, so C:\\a becomes
      // C:\a; a single one stays.
      if (raw[k] == u'\\' && k + 1 < raw.size() && raw[k + 1] == u'\\') ++k;
    }
    return v;
  };
  auto skipSpaces = [&](size_t& i) {
    while (i < a.size() && a[i] == u' ') ++i;
  };
  size_t i = 0;
  skipSpaces(i);
  std::u16string target, location;
  bool hasTarget = false, hasLocation = false;
  // A leading backslash means there is no target, as in \l "top", which names only a place in the
  // document.
  if (i < a.size() && a[i] != u'\\') {
    target = readValue(i);
    hasTarget = true;
    skipSpaces(i);
  }
  // The location switch is recognised only here, directly after the target; another switch in this
  // place leaves the link without a location.
  if (i + 1 < a.size() && a[i] == u'\\' && (a[i + 1] == u'l' || a[i + 1] == u'L')) {
    i += 2;
    skipSpaces(i);
    location = readValue(i);
    hasLocation = true;
  }
  f.record.Clear();
  std::u16string data;
  uint8_t kind = 0;
  if (hasTarget && !target.empty()) {
    // Target a.htm with location top becomes a.htm#top before the conversion, which thus sees the
    // complete address.
    if (hasLocation) target += u'#' + location;
    uint32_t options = 0;
    const uint32_t length = ConvertLinkTarget(target, options);
    // A length of zero means no usable link. This and the other refusals come before
    // BeginHostField, so a failed call leaves no host field open.
    if (length == 0) return false;
    data = target.substr(0, length);
    kind = fieldkind::kExternalLink;
  } else if (hasLocation && !location.empty()) {
    // With an empty or absent target the location alone makes a bookmark link, stored without the
    // # sign.
    data = location;
    kind = fieldkind::kBookmarkLink;
  } else {
    return false;
  }
  // The closing zero belongs to the stored data: top takes four units, or eight bytes.
  data.push_back(0);
  // Unlike the page fields, the host field is left open on return, so that the result imported
  // next falls inside the link.
  const uint32_t id = BeginHostField(kind, 0);
  f.record.id = id;
  f.record.kind = kind;
  f.record.value = 0;
  f.record.SetUnits(data);
  AddFieldData(Id(FieldType::Hyperlink));
  return true;
}

}  // namespace kw
