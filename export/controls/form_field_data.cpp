/*
 * Writes one form-field record out as the w:ffData subtree of a w:fldChar. WriteFormFieldData
 * first writes the properties shared by the three field types, then one group for the text input,
 * check box or drop-down list. It changes nothing in the record, so the record must be filled for
 * the same field type beforehand. Strings pass through CutAtCodePoint on the way out, which keeps
 * the cut text valid UTF-16.
 */
#include "export/controls/form_field_data.h"

#include <algorithm>
#include <array>

#include "export/wml_out.h"
#include "frame/error.h"
#include "host/form_field_record.h"
#include "util/field_names.h"

namespace kw {

namespace {

using wml::Add;
using wml::AddVal;
using wml::AddValInt;
using wml::Set;

constexpr std::array<std::u16string_view, 6> kTextTypes{u"regular",     u"number",      u"date",
                                                        u"currentDate", u"currentTime", u"calculated"};

void AddText(CWmlDomNode* parent, El element, std::u16string_view text, size_t limit) {
  AddVal(parent, element, CutAtCodePoint(text, limit));
}

}  // namespace

std::u16string_view CutAtCodePoint(std::u16string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  // The last kept unit must not be a high surrogate whose partner is cut off: with limit 20 and a
  // high surrogate at index 19, 19 units remain. The test on n covers a limit of 0.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return text.substr(0, n);
}

void WriteFormFieldData(const FormFieldRecord& r, uint32_t fieldType, CWmlDomNode* fldChar) {
  // Checked before a node is added, so the final else below can only mean a drop-down list.
  if (fieldType != Id(FieldType::FormText) && fieldType != Id(FieldType::FormCheckBox) &&
      fieldType != Id(FieldType::FormDropDown))
    ThrowError(err::kInternal);
  CWmlDomNode* ff = Add(fldChar, El::ffData);
  if (!ff) return;
  AddText(ff, El::name, r.name, fflimit::kName);
  CWmlDomNode* enabled = Add(ff, El::enabled);
  // The element without w:val means true, so only false needs the attribute.
  if (!(r.flags & FormFieldRecord::kEnabled)) Set(enabled, At::val, u"0");
  CWmlDomNode* calc = Add(ff, El::calcOnExit);
  if (!(r.flags & FormFieldRecord::kCalcOnExit)) Set(calc, At::val, u"0");
  if (!r.entryMacro.empty()) AddText(ff, El::entryMacro, r.entryMacro, fflimit::kMacro);
  if (!r.exitMacro.empty()) AddText(ff, El::exitMacro, r.exitMacro, fflimit::kMacro);
  auto text = [&](El element, const std::u16string& value, uint32_t isText, size_t limit) {
    if (value.empty()) return;
    CWmlDomNode* e = Add(ff, element);
    Set(e, At::type, (r.flags & isText) ? u"text" : u"autoText");
    Set(e, At::val, CutAtCodePoint(value, limit));
  };
  text(El::helpText, r.helpText, FormFieldRecord::kHelpTextIsText, fflimit::kHelpText);
  text(El::statusText, r.statusText, FormFieldRecord::kStatusTextIsText, fflimit::kStatusText);

  if (fieldType == Id(FieldType::FormText)) {
    CWmlDomNode* input = Add(ff, El::textInput);
    // Index 0, "regular", is the format's default and is not written; an index outside the table
    // writes no w:type either.
    if (r.textInputType > 0 && static_cast<size_t>(r.textInputType) < kTextTypes.size())
      AddVal(input, El::type, kTextTypes[static_cast<size_t>(r.textInputType)]);
    if (!r.defaultText.empty()) AddText(input, El::default_, r.defaultText, fflimit::kDefaultText);
    if (r.maxLength != 0) AddValInt(input, El::maxLength, std::min(r.maxLength, fflimit::kMaxLength));
    if (!r.format.empty()) AddText(input, El::format, r.format, fflimit::kFormat);
  } else if (fieldType == Id(FieldType::FormCheckBox)) {
    CWmlDomNode* box = Add(ff, El::checkBox);
    if (r.flags & FormFieldRecord::kAutoSize) Add(box, El::sizeAuto);
    else AddValInt(box, El::size, r.checkBoxSize);
    AddVal(box, El::default_, r.defaultState == 1 ? u"1" : u"0");
    if (r.checked != FormFieldRecord::kNotGiven) {
      CWmlDomNode* checked = Add(box, El::checked);
      if (r.checked == 0) Set(checked, At::val, u"0");
    }
  } else {
    CWmlDomNode* list = Add(ff, El::ddList);
    const size_t entries = std::min(r.entries.size(), fflimit::kListEntries);
    // For a list, checked holds the selected index. With 30 entries only 25 are written, so a
    // result of 27 is left out, while 0 is written.
    if (r.checked != FormFieldRecord::kNotGiven && r.checked < entries) AddValInt(list, El::result, r.checked);
    if (r.defaultState != 0 && r.defaultState != FormFieldRecord::kNotGiven && r.defaultState < entries)
      AddValInt(list, El::default_, r.defaultState);
    for (size_t i = 0; i < entries; ++i) AddText(list, El::listEntry, r.entries[i], fflimit::kListEntry);
  }
}

}  // namespace kw
