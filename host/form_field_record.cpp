/*
 * Resets a legacy form-field record to its defaults before a field type is set, so that nothing of
 * an earlier field survives, and leaves the type at kNoType for a number other than 70, 71 or 83.
 */
#include "host/form_field_record.h"

namespace kw {

void FormFieldRecord::ClearStrings() {
  for (std::u16string* s : {&name, &defaultText, &format, &helpText, &statusText, &entryMacro, &exitMacro}) s->clear();
}

void FormFieldRecord::Clear() {
  ClearStrings();
  type = kNoType;
  checked = kNotGiven;
  defaultState = kNotGiven;
  // Assigned, not merged, so a kDropDown bit of an earlier list goes.
  flags = kEnabled | kAutoSize;
  textInputType = 0;
  maxLength = 0;
  checkBoxSize = 0;
  entries.clear();
}

void FormFieldRecord::ResetForType(uint32_t fieldType) {
  // The host's numbers of the three form-field types (FORMTEXT, FORMCHECKBOX, FORMDROPDOWN).
  Clear();
  if (fieldType == 70) {
    type = kText;
    checked = 0;
  } else if (fieldType == 71) {
    type = kCheckBox;
  } else if (fieldType == 83) {
    type = kDropDownList;
    flags |= kDropDown;
  }
}

void FormFieldRecord::SetName(std::u16string_view text) {
  name.assign(text);
  flags &= ~kNameUnset;
}

}  // namespace kw
