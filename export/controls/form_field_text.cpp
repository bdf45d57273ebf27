/*
 * Reads a form field's property text into a form-field record. ParseFormFieldText resets the
 * record and cuts the text at each U+0000; an ItemReader turns each piece into an Item, and Apply
 * stores that Item under the rules of the field type. Items are applied in text order, so a later
 * one overrides an earlier one of the same property, except list entries, which accumulate. An
 * item that cannot be read leaves the record as it was and does not stop the ones after it.
 */
#include "export/controls/form_field_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "host/form_field_record.h"
#include "util/field_names.h"
#include "util/value_parsers.h"
#include "util/xml_char_escapes.h"

namespace kw {

namespace {

enum class Prop {
  kCalcOnExit, kChecked, kDefault, kEnabled, kEntryMacro, kExitMacro, kFormat, kHelpText, kListEntry,
  kMaxLength, kName, kResult, kSize, kSizeAuto, kStatusText, kType, kNone,
};

struct PropName {
  std::u16string_view name;
  Prop prop;
};
constexpr std::array<PropName, 16> kProps{{
    {u"calcOnExit", Prop::kCalcOnExit}, {u"checked", Prop::kChecked},       {u"default", Prop::kDefault},
    {u"enabled", Prop::kEnabled},       {u"entryMacro", Prop::kEntryMacro}, {u"exitMacro", Prop::kExitMacro},
    {u"format", Prop::kFormat},         {u"helpText", Prop::kHelpText},     {u"listEntry", Prop::kListEntry},
    {u"maxLength", Prop::kMaxLength},   {u"name", Prop::kName},             {u"result", Prop::kResult},
    {u"size", Prop::kSize},             {u"sizeAuto", Prop::kSizeAuto},     {u"statusText", Prop::kStatusText},
    {u"type", Prop::kType},
}};

// The position in this table is the number stored in textInputType, and the writer of w:ffData
// looks it up in a table of the same order, so the two must stay alike.
constexpr std::array<std::u16string_view, 6> kTextTypes{u"regular",     u"number",      u"date",
                                                        u"currentDate", u"currentTime", u"calculated"};

// Folds ASCII letters only, which is enough for the fixed words compared here and does not depend
// on a locale.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Fold(x) == Fold(y);
         });
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// U+0000 is not white space here, since it separates items.
bool IsWhite(char16_t c) { return c >= 1 && c <= 32; }

Prop FindProp(std::u16string_view name) {
  for (const PropName& p : kProps)
    if (EqualsFolded(p.name, name)) return p.prop;
  return Prop::kNone;
}

// A flag word: 1 true, 0 false, -1 no change.
int FlagValue(std::u16string_view value) {
  for (std::u16string_view f : {u"0", u"false", u"off"})
    if (EqualsFolded(value, f)) return 0;
  for (std::u16string_view t : {u"1", u"on", u"true"})
    if (EqualsFolded(value, t)) return 1;
  // An unknown word leaves the flag as it stands instead of clearing it.
  return -1;
}

struct Item {
  Prop prop = Prop::kNone;
  std::u16string value;
  bool hasValue = false;  // a prefixed item had "val" (the plain form always has a value)
  bool plain = false;
  bool autoText = false;  // the value's type is "autotext"
};

// A cursor over one item: m_i only moves forward, and each helper leaves it just after what it
// consumed. The item is held as a view, so its text must outlive the reader.
class ItemReader {
 public:
  explicit ItemReader(std::u16string_view item) : m_s(item) {}

  bool Read(Item& out) {
    SkipSpaces();
    // The "w:" prefix selects the attribute form. Anything else is read as the plain form, whose
    // backslash is optional.
    if (m_i + 1 < m_s.size() && Fold(m_s[m_i]) == u'w' && m_s[m_i + 1] == u':') {
      m_i += 2;
      out.prop = FindProp(Name());
      if (out.prop == Prop::kNone) return false;
      ReadAttributes(out);
      return true;
    }
    out.plain = true;
    out.hasValue = true;
    if (m_i < m_s.size() && m_s[m_i] == u'\\') ++m_i;
    out.prop = FindProp(Name());
    if (out.prop == Prop::kNone) return false;
    while (m_i < m_s.size() && IsWhite(m_s[m_i])) ++m_i;
    if (m_i < m_s.size() && m_s[m_i] == u'"') {
      // The increment steps over the opening quote before both the search and the substr use m_i.
      // Without a closing quote the value runs to the end of the item.
      const size_t close = m_s.find(u'"', ++m_i);
      out.value.assign(m_s.substr(m_i, close == std::u16string_view::npos ? std::u16string_view::npos : close - m_i));
    } else {
      // An unquoted value stops at the first space, so \name First Last gives "First"; a value
      // with spaces needs quotes.
      const size_t space = m_s.find(u' ', m_i);
      out.value.assign(m_s.substr(m_i, space == std::u16string_view::npos ? std::u16string_view::npos : space - m_i));
    }
    return true;
  }

 private:
  void SkipSpaces() {
    while (m_i < m_s.size() && m_s[m_i] == u' ') ++m_i;
  }
  std::u16string_view Name() {
    const size_t from = m_i;
    while (m_i < m_s.size() && IsLetter(m_s[m_i])) ++m_i;
    return m_s.substr(from, m_i - from);
  }

  // Attributes: white space, "w:" (either case), a name, "=", a quoted value.
  void ReadAttributes(Item& out) {
    for (;;) {
      while (m_i < m_s.size() && IsWhite(m_s[m_i])) ++m_i;
      // Reading stops at the first thing that is not a well-formed attribute. Those already read
      // are kept, and Read still reports success.
      if (m_i + 1 >= m_s.size() || Fold(m_s[m_i]) != u'w' || m_s[m_i + 1] != u':') return;
      m_i += 2;
      const std::u16string_view name = Name();
      while (m_i < m_s.size() && m_s[m_i] == u' ') ++m_i;
      if (m_i >= m_s.size() || m_s[m_i] != u'=') return;
      ++m_i;
      while (m_i < m_s.size() && IsWhite(m_s[m_i])) ++m_i;
      if (m_i >= m_s.size() || (m_s[m_i] != u'"' && m_s[m_i] != u'\'')) return;
      const char16_t quote = m_s[m_i++];
      std::u16string value = QuotedValue(quote);
      // Value and type are kept separately, so their order in the item does not matter; attributes
      // with other names are read past and ignored.
      if (EqualsFolded(name, u"val")) {
        out.value = std::move(value);
        out.hasValue = true;
      } else if (EqualsFolded(name, u"type")) {
        out.autoText = EqualsFolded(value, u"autotext");
      }
    }
  }

  // Up to the closing quote (or the item's end); "&...;" decoded where it gives a unit.
  std::u16string QuotedValue(char16_t quote) {
    std::u16string value;
    while (m_i < m_s.size() && m_s[m_i] != quote) {
      const char16_t c = m_s[m_i];
      if (c == u'&') {
        // No reference the decoder knows is longer than this: a value of many '&' and no
        // ';' is read in one pass.
        constexpr size_t kLongestReference = 16;
        // The scan looks for the ";" that ends a reference. For &amp; j stops four units after the
        // "&", and the decoder is given "amp".
        size_t j = m_i + 1;
        while (j < m_s.size() && j - m_i <= kLongestReference && m_s[j] != u';' && m_s[j] != quote) ++j;
        if (j < m_s.size() && m_s[j] == u';') {
          const char16_t decoded = DecodeCharacterReference(m_s.substr(m_i + 1, j - m_i - 1));
          // When decoding gives 0, or no ";" was found, the "&" is kept as an ordinary character
          // and reading goes on with the unit after it.
          if (decoded != 0) {
            value.push_back(decoded);
            m_i = j + 1;
            continue;
          }
        }
      }
      value.push_back(c);
      ++m_i;
    }
    if (m_i < m_s.size()) ++m_i;  // the closing quote
    return value;
  }

  std::u16string_view m_s;
  size_t m_i = 0;
};

void Apply(FormFieldRecord& r, uint32_t fieldType, const Item& item) {
  const bool isText = fieldType == Id(FieldType::FormText);
  const bool isCheckBox = fieldType == Id(FieldType::FormCheckBox);
  const bool isDropDown = fieldType == Id(FieldType::FormDropDown);
  // A flag item: 1 true, 0 false, -1 no change; a prefixed item without a value is true.
  auto flag = [&] {
    if (!item.hasValue) return 1;
    // A plain item such as \enabled with nothing after it changes nothing, unlike the prefixed
    // w:enabled, which means true.
    if (item.plain && item.value.empty()) return -1;
    return FlagValue(item.value);
  };
  auto setFlag = [&](uint32_t bit) {
    const int v = flag();
    if (v == 1) r.flags |= bit;
    else if (v == 0) r.flags &= ~bit;
  };
  int32_t number = 0;
  switch (item.prop) {
    case Prop::kCalcOnExit: setFlag(FormFieldRecord::kCalcOnExit); break;
    case Prop::kEnabled: setFlag(FormFieldRecord::kEnabled); break;
    case Prop::kSizeAuto:
      if (isCheckBox) setFlag(FormFieldRecord::kAutoSize);
      break;
    case Prop::kChecked:
      // For a check box, "checked" and "default" both end up in defaultState, so the later item
      // decides. Marking checked as not given keeps w:checked out of the output.
      if (isCheckBox && flag() >= 0) {
        r.checked = FormFieldRecord::kNotGiven;
        r.defaultState = static_cast<uint32_t>(flag());
      }
      break;
    case Prop::kDefault:
      if (isText) {
        r.defaultText = item.value;
      } else if (isCheckBox) {
        if (flag() >= 0) r.defaultState = static_cast<uint32_t>(flag());
      } else if (isDropDown && TryParseInteger(item.value, number)) {
        // A number outside 0 to 25 clears the default. Whether the entry exists is not known yet,
        // as entries may follow; WriteFormFieldData tests the index against the entries it writes.
        r.defaultState = number < 0 || number > 25 ? FormFieldRecord::kNotGiven : static_cast<uint32_t>(number);
      }
      break;
    case Prop::kEntryMacro: r.entryMacro = item.value; break;
    case Prop::kExitMacro: r.exitMacro = item.value; break;
    case Prop::kFormat: r.format = item.value; break;
    case Prop::kHelpText:
    case Prop::kStatusText: {
      const bool help = item.prop == Prop::kHelpText;
      (help ? r.helpText : r.statusText) = item.value;
      const uint32_t bit = help ? FormFieldRecord::kHelpTextIsText : FormFieldRecord::kStatusTextIsText;
      // The bit marks literal text as opposed to an AutoText name. An empty value clears it, and
      // the plain form, which has no type, counts as literal.
      if (!item.value.empty() && !item.autoText) r.flags |= bit;
      else r.flags &= ~bit;
      break;
    }
    case Prop::kListEntry:
      if (isDropDown) r.entries.push_back(item.value);
      break;
    case Prop::kMaxLength:
      // A negative or unreadable number leaves the length from the reset in place; 40000 is stored
      // as 32767.
      if (isText && TryParseInteger(item.value, number) && number >= 0)
        r.maxLength = static_cast<uint32_t>(std::min(number, 32767));
      break;
    case Prop::kName: r.SetName(item.value); break;
    case Prop::kResult:
      // A result of 40 is stored as 25, which is past the last index of a full list (24), so
      // WriteFormFieldData leaves it out.
      if (isDropDown && TryParseInteger(item.value, number) && number >= 0)
        r.checked = static_cast<uint32_t>(std::min(number, 25));
      break;
    case Prop::kSize:
      if (TryParseInteger(item.value, number) && number >= 0) {
        r.checkBoxSize = static_cast<uint32_t>(number);
        // An explicit size turns automatic sizing off, so between "size" and "sizeAuto" the later
        // item wins.
        r.flags &= ~FormFieldRecord::kAutoSize;
      }
      break;
    case Prop::kType:
      if (isText) {
        // This match is case-sensitive, unlike the property names: "Date" is not found and the
        // type stays unchanged.
        const auto* t = std::find(kTextTypes.begin(), kTextTypes.end(), std::u16string_view(item.value));
        if (t != kTextTypes.end()) r.textInputType = static_cast<int32_t>(t - kTextTypes.begin());
      }
      break;
    case Prop::kNone: break;
  }
}

}  // namespace

void ParseFormFieldText(FormFieldRecord& record, uint32_t fieldType, std::u16string_view text) {
  record.ResetForType(fieldType);
  const size_t nameEnd = text.find(u'\0');
  // Without a U+0000 there are no items, and the record keeps its reset values.
  if (nameEnd == std::u16string_view::npos) return;
  size_t at = nameEnd + 1;
  while (at < text.size()) {
    // A last item without its U+0000 is still read: find then gives npos, which min turns into the
    // text's length.
    const size_t end = std::min(text.find(u'\0', at), text.size());
    if (end == at) break;  // an empty item ends the list
    Item item;
    if (ItemReader(text.substr(at, end - at)).Read(item)) Apply(record, fieldType, item);
    at = end + 1;
  }
}

}  // namespace kw
