// Legacy form fields: w:ffData read into the form-field record while the begin mark is
// read; at the instruction either the items of a typed field (keep-fields mode) or a host
// form field: text (kind 16) or date (17), check box (14), drop-down list (15).
#include <array>

#include "import/detail/attribute_values.h"
#include "import/import.h"
#include "import/recorded_groups.h"
#include "parts/symbol_character.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"
#include "util/xml_char_escapes.h"

namespace kw {

namespace {

using namespace std::string_view_literals;

// The text-input types in sorted order, and their numbers.
constexpr std::array kTextInputNames{u"calculated"sv, u"currentDate"sv, u"currentTime"sv,
                                     u"date"sv,       u"number"sv,      u"regular"sv};
// Runs parallel to the sorted names: "date" sits at index 3 and has number 2, which the table
// below turns back into "date". A new type needs an entry in all three.
constexpr std::array<int32_t, 6> kTextInputTypes{5, 3, 4, 2, 1, 0};
static_assert(IsSortedOrdinal(kTextInputNames));
constexpr std::array<std::u16string_view, 6> kTextInputByType{u"regular", u"number", u"date",
                                                              u"currentDate", u"currentTime", u"calculated"};

constexpr char16_t kChecked = 0x2612;
constexpr char16_t kUnchecked = 0x2610;

// One item: "w:" element, " w:" attribute, "=", the quoted value, U+0000.
void AppendItem(std::u16string& out, std::u16string_view element, std::u16string_view value,
                std::u16string_view attribute = u"val") {
  out += u"w:";
  out += element;
  out += u" w:";
  out += attribute;
  out += u"=\"";
  AppendCharacterReferences(out, value);
  out += u"\"";
  // Pushed as a character, since a string literal would end at its U+0000 and add nothing.
  out.push_back(0);
}

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string_view Bool(bool v) { return v ? u"true" : u"false"; }

}  // namespace

// ---- w:ffData --------------------------------------------------------------------------

void CImport::ReadFfData() {
  // Called for one child element at a time, all writing into the same record, so a repeated w:name
  // replaces the earlier one. The three type-specific elements pass their children to readers of
  // their own.
  FormFieldRecord& r = m_fields.formField;
  const int32_t el = WordElement();
  auto val = [&](std::u16string& out) {
    while (NextAttribute())
      if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::val)) out = m_cursor.value;
  };
  // The value starts as true, so an element without w:val sets the flag: a bare w:enabled means
  // enabled, while a w:val of "0" clears it.
  auto onOff = [&](uint32_t flag) {
    bool on = true;
    while (NextAttribute())
      if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::val)) on = true, ParseStOnOff(m_cursor.value, on);
    r.flags = on ? (r.flags | flag) : (r.flags & ~flag);
  };
  if (el == Id(El::name)) {
    std::u16string name;
    val(name);
    r.SetName(name);
  } else if (el == Id(El::enabled)) {
    onOff(FormFieldRecord::kEnabled);
  } else if (el == Id(El::calcOnExit)) {
    onOff(FormFieldRecord::kCalcOnExit);
  } else if (el == Id(El::entryMacro)) {
    val(r.entryMacro);
  } else if (el == Id(El::exitMacro)) {
    val(r.exitMacro);
  } else if (el == Id(El::helpText) || el == Id(El::statusText)) {
    bool hasType = false, known = false, isText = true;
    std::u16string text;
    while (NextAttribute()) {
      if (!IsWordNamespaceId(m_cursor.nsId)) continue;
      if (m_cursor.id == Id(At::type)) {
        hasType = true;
        known = m_cursor.value == u"autoText" || m_cursor.value == u"text";
        isText = m_cursor.value == u"text";
      } else if (m_cursor.id == Id(At::val)) {
        text = m_cursor.value;
      }
    }
    // A missing type counts as text, but an unknown one discards the element and leaves the
    // earlier text and flag in place.
    if (hasType && !known) return;
    const uint32_t flag = el == Id(El::helpText) ? FormFieldRecord::kHelpTextIsText : FormFieldRecord::kStatusTextIsText;
    r.flags = isText ? (r.flags | flag) : (r.flags & ~flag);
    (el == Id(El::helpText) ? r.helpText : r.statusText) = std::move(text);
  } else if (el == Id(El::checkBox)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadFfCheckBox), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::ddList)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadFfDropDownList), Handler(&CImport::RestoreParentHandler));
  } else if (el == Id(El::textInput)) {
    Take();
    InstallChildHandler(Handler(&CImport::ReadFfTextInput), Handler(&CImport::RestoreParentHandler));
  }
}

void CImport::ReadFfCheckBox() {
  FormFieldRecord& r = m_fields.formField;
  const int32_t el = WordElement();
  if (el == Id(El::size)) {
    while (NextAttribute()) {
      if (!IsWordNamespaceId(m_cursor.nsId) || m_cursor.id != Id(At::val)) continue;
      uint32_t halfPoints = 0;
      if (detail::ReadHpsMeasure(m_cursor.value, halfPoints)) {
        r.checkBoxSize = halfPoints;
        r.flags &= ~FormFieldRecord::kAutoSize;
      }
    }
  } else if (el == Id(El::sizeAuto)) {
    const bool on = ReadValOnOff();
    r.flags = on ? (r.flags | FormFieldRecord::kAutoSize) : (r.flags & ~FormFieldRecord::kAutoSize);
  } else if (el == Id(El::default_)) {
    r.defaultState = ReadValOnOff() ? 1 : 0;
  } else if (el == Id(El::checked)) {
    // The field's state is carried in its default.
    r.defaultState = ReadValOnOff() ? 1 : 0;
    // With no checked value given, BuildFormFieldText writes no checked item and the default alone
    // tells the state. After w:default 0 and then w:checked 1, defaultState is 1.
    r.checked = FormFieldRecord::kNotGiven;
  }
}

void CImport::ReadFfDropDownList() {
  FormFieldRecord& r = m_fields.formField;
  const int32_t el = WordElement();
  if (el == Id(El::result)) {
    while (NextAttribute()) {
      int32_t v = 0;
      // The member that holds a check box's state serves here as the index of the selected entry.
      // A negative index turns into a huge one, -1 into 4294967295, and fails the range test in
      // ImportDropDownFormField.
      if (m_cursor.id == Id(At::val) && ParseInt32(m_cursor.value, v)) r.checked = static_cast<uint32_t>(v);
    }
  } else if (el == Id(El::default_)) {
    while (NextAttribute()) {
      int32_t v = 0;
      if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::val) && ParseInt32(m_cursor.value, v))
        r.defaultState = static_cast<uint32_t>(v);
    }
  } else if (el == Id(El::listEntry)) {
    std::u16string entry;
    while (NextAttribute())
      if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::val)) entry = m_cursor.value;
    // An entry without w:val is stored empty, so that later entries keep the positions that result
    // and default count by.
    r.entries.push_back(std::move(entry));
  }
}

void CImport::ReadFfTextInput() {
  FormFieldRecord& r = m_fields.formField;
  const int32_t el = WordElement();
  std::u16string value;
  bool has = false;
  if (el == Id(El::type) || el == Id(El::default_) || el == Id(El::maxLength) || el == Id(El::format)) {
    while (NextAttribute())
      if (IsWordNamespaceId(m_cursor.nsId) && m_cursor.id == Id(At::val)) value = m_cursor.value, has = true;
  }
  // Without a w:val the record keeps what it had. Past this point the element is one of the four
  // above, so the last branch can only be w:format.
  if (!has) return;
  if (el == Id(El::type)) {
    const int32_t i = FindSortedName(std::u16string_view(value), kTextInputNames);
    r.textInputType = i < 0 ? 0 : kTextInputTypes[static_cast<size_t>(i)];
  } else if (el == Id(El::default_)) {
    r.defaultText = std::move(value);
  } else if (el == Id(El::maxLength)) {
    int64_t v = 0;
    // A negative length becomes the maximum and 40000 is cut to 32767. A 0 stays 0, for which
    // BuildFormFieldText writes no item.
    if (ParseInt64(value, v)) r.maxLength = v < 0 ? 32767u : static_cast<uint32_t>(std::min<int64_t>(v, 32767));
  } else {
    r.format = std::move(value);
  }
}

// ---- Items of a typed form field ---------------------------------------------------------

void CImport::BuildFormFieldText(uint32_t type) {
  // Appends to dataText without emptying it first, so what is there already stays in front. The
  // items shared by the three types come first, then those of the given type; any other type gets
  // only the shared ones.
  ImportFieldState& f = m_fields;
  const FormFieldRecord& r = f.formField;
  std::u16string& out = f.dataText;
  if (!r.name.empty()) {
    // The bookmark that names the field is the field itself now.
    const uint32_t removed = m_currentBuilder->RemoveBookmarkField(r.name);
    if (removed != 0) {
      // The same bookkeeping as in RemoveHostField, for a field the builder has already removed:
      // it must not take more runs, and the newest id becomes free again.
      if (removed == f.currentId) EndHostField();
      if (removed == f.counter) --f.counter;
    }
    AppendItem(out, u"name", r.name);
  }
  AppendItem(out, u"enabled", Bool(r.flags & FormFieldRecord::kEnabled));
  AppendItem(out, u"calcOnExit", Bool(r.flags & FormFieldRecord::kCalcOnExit));
  if (!r.entryMacro.empty()) AppendItem(out, u"entryMacro", r.entryMacro);
  if (!r.exitMacro.empty()) AppendItem(out, u"exitMacro", r.exitMacro);
  auto textItem = [&](std::u16string_view element, const std::u16string& text, uint32_t isTextFlag) {
    if (text.empty()) return;
    out += u"w:";
    out += element;
    // AppendItem cannot write this item, as w:type may stand before w:val. Plain text needs no
    // type, since ReadFfData takes a missing one as text.
    if ((r.flags & isTextFlag) == 0) out += u" w:type=\"autotext\"";
    out += u" w:val=\"";
    AppendCharacterReferences(out, text);
    out += u"\"";
    out.push_back(0);
  };
  textItem(u"helpText", r.helpText, FormFieldRecord::kHelpTextIsText);
  textItem(u"statusText", r.statusText, FormFieldRecord::kStatusTextIsText);
  if (type == Id(FieldType::FormText)) {
    // Empty texts and a maximum of 0 are left out, whereas enabled and calcOnExit are written for
    // each field.
    if (!r.defaultText.empty()) AppendItem(out, u"default", r.defaultText);
    if (!r.format.empty()) AppendItem(out, u"format", r.format);
    if (r.maxLength != 0) AppendItem(out, u"maxLength", Decimal(r.maxLength));
    if (r.textInputType >= 0 && static_cast<size_t>(r.textInputType) < kTextInputByType.size())
      AppendItem(out, u"type", kTextInputByType[static_cast<size_t>(r.textInputType)]);
  } else if (type == Id(FieldType::FormCheckBox)) {
    if (r.defaultState != FormFieldRecord::kNotGiven) AppendItem(out, u"default", Bool(r.defaultState != 0));
    if (r.checked != FormFieldRecord::kNotGiven) AppendItem(out, u"checked", Bool(r.checked != 0));
    if (r.checkBoxSize != 0) AppendItem(out, u"size", Decimal(r.checkBoxSize));
    AppendItem(out, u"sizeAuto", Bool(r.flags & FormFieldRecord::kAutoSize));
  } else if (type == Id(FieldType::FormDropDown)) {
    // Empty entries are written here too; the host list made by ImportDropDownFormField stops at
    // the first empty one.
    for (const auto& e : r.entries) AppendItem(out, u"listEntry", e);
    AppendItem(out, u"default", Decimal(r.defaultState));
    AppendItem(out, u"result", Decimal(r.checked));
  }
}

// ---- Host form fields at the instruction -------------------------------------------------

void CImport::ImportTextFormField() {
  ImportFieldState& f = m_fields;
  FieldStackEntry* t = f.Top();
  // No form field is made while another host field is current, since beginning one would replace
  // it before it is finished.
  if (!t || f.currentId != 0) return;
  const uint8_t flags = hostfieldflag::kFormField | ((f.formField.flags & FormFieldRecord::kEnabled) ? 0 : hostfieldflag::kReadOnly);
  BeginFieldContent();
  f.flagWord |= fresult::kFormField;
  // Only type 2, "date", becomes a date field; currentDate and currentTime, 3 and 4, stay text
  // inputs. EndField later picks the finisher by the kind set here.
  if (f.formField.textInputType == 2) BeginFormFieldHostField(fieldkind::kDate, flags);
  else BeginHostField(fieldkind::kTextInput, flags);
  // Without this bit EndField would pop the entry and not finish the host field.
  f.Top()->flags |= fstack::kHostField;
}

void CImport::ImportCheckBoxFormField() {
  ImportFieldState& f = m_fields;
  FieldStackEntry* t = f.Top();
  if (!t || f.currentId != 0) return;
  const FormFieldRecord& r = f.formField;
  f.flagWord |= fresult::kFormField;
  BeginFieldContent();
  BeginHostField(fieldkind::kCheckBox,
                 hostfieldflag::kFormField | ((r.flags & FormFieldRecord::kEnabled) ? 0 : hostfieldflag::kReadOnly));
  f.checkedChar = kChecked;
  f.uncheckedChar = kUnchecked;
  f.record.Clear();
  f.record.id = f.currentId;
  f.record.kind = fieldkind::kCheckBox;
  // The unchecked sign goes into the high half and the checked one into the low half: 0x2610 and
  // 0x2612 give 0x26102612.
  f.record.value = (uint32_t{kUnchecked} << 16) | kChecked;
  AddFieldData(f.typedFieldType);
  f.flagWord &= ~fresult::kPlaceholderPending;
  // Only 0 and 1 count as given; any other value gives way to the default. A state other than 1
  // shows the unchecked sign.
  const uint32_t state = (r.checked == 0 || r.checked == 1) ? r.checked : r.defaultState;
  const uint32_t size = (r.flags & FormFieldRecord::kAutoSize) ? 0 : r.checkBoxSize;
  InsertSymbolCharacter(*this, state == 1 ? kChecked : kUnchecked, 0, size, true);
  f.Top()->flags |= fstack::kHostField;
}

void CImport::ImportDropDownFormField() {
  ImportFieldState& f = m_fields;
  FieldStackEntry* t = f.Top();
  if (!t || f.currentId != 0) return;
  const FormFieldRecord& r = f.formField;
  f.flagWord |= fresult::kFormField;
  BeginFieldContent();
  // Read-only whether or not kEnabled is set, unlike the text and check box fields, so the flags
  // are 16 | 2 = 18.
  BeginHostField(fieldkind::kDropDown, hostfieldflag::kFormField | hostfieldflag::kReadOnly);
  // The entries up to the first empty one, each ended by U+0000, and one more U+0000.
  std::u16string data;
  // Entries "A" and "B" give A, 0, B, 0, 0. With "A", "" and "C" the list ends after "A", because
  // an empty entry would read as the end of the list.
  for (const auto& e : r.entries) {
    if (e.empty()) break;
    data += e;
    data.push_back(0);
  }
  // A list without entries still gets two U+0000 in all, one here and the closing one below.
  if (data.empty()) data.push_back(0);
  data.push_back(0);
  f.record.Clear();
  f.record.id = f.currentId;
  f.record.kind = fieldkind::kDropDown;
  f.record.SetUnits(data);
  AddFieldData(f.typedFieldType);
  f.Top()->flags |= fstack::kHostField;
  // The range test must come first, as it guards the index. When it fails or the entry is empty,
  // kDropResult is not set here, so the result in the document can still supply the text.
  if (r.checked < r.entries.size() && !r.entries[r.checked].empty()) {
    // The selected entry stands for the field; a result written after the separator
    // would show it a second time.
    const std::u16string selected = r.entries[r.checked];
    AppendText(selected.data(), selected.size());
    f.Top()->flags |= fstack::kDropResult;
  }
}

}  // namespace kw
