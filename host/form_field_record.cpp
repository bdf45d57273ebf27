#include "host/form_field_record.h"

namespace kw {

void FormFieldRecord::Clear() {
  for (std::u16string* s : {&name, &defaultText, &format, &helpText, &statusText, &entryMacro, &exitMacro}) s->clear();
  type = kNoType;
  checked = kNotGiven;
  defaultState = kNotGiven;
  flags = kEnabled | kAutoSize;
  textInputType = 0;
  maxLength = 0;
  checkBoxSize = 0;
  entries.clear();
}

void FormFieldRecord::SetName(std::u16string_view text) {
  name.assign(text);
  flags &= ~kNameUnset;
}

}  // namespace kw
