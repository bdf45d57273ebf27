// The host's text of a legacy form field (a typed field FORMTEXT, FORMCHECKBOX or
// FORMDROPDOWN): the field name, U+0000, then one item per property, each ended by U+0000,
// read into the form-field record.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

struct FormFieldRecord;

// Resets the record for the field type (70, 71 or 83), then reads the items after the
// text's first U+0000 up to an empty item or the end of the text. An item is prefixed
// ("w:name w:val=\"...\"", attribute values in either quote with character references) or
// plain ("\\name value" or "name \"value\""); unknown names and unreadable items are
// skipped.
void ParseFormFieldText(FormFieldRecord& record, uint32_t fieldType, std::u16string_view text);

}  // namespace kw
