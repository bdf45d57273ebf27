/*
 * Fills a form-field record for a check box, drop-down list, text input or date input from the
 * host's field data, run text and font heights. Each of the Prepare functions starts by resetting
 * the record, directly or through PrepareTextInputRecord, so nothing carries over from the field
 * before. The record is then ready for WriteFormFieldData, which applies its own limits to what is
 * stored here.
 */
#include "export/controls/host_form_fields.h"

#include <string>

#include "export/controls/form_field_data.h"
#include "host/form_field_record.h"
#include "platform/date_format.h"
#include "util/date_time.h"
#include "util/field_names.h"
#include "util/formatters.h"

namespace kw {

namespace {

void ApplyDisabled(FormFieldRecord& r, uint8_t attributeByte) {
  if (attributeByte & formflag::kDisabled) r.flags &= ~FormFieldRecord::kEnabled;
}

}  // namespace

std::optional<uint32_t> CheckBoxSizeFromHeight(int16_t height) {
  if (height >= 0) return std::nullopt;
  // Tenths of a point are rounded to half-points: -240 gives 245 / 10 = 24, or 12 pt. A height of
  // -1 gives 0, which is raised to 1. The 32-bit arithmetic lets -32768 be negated without
  // overflow.
  const int32_t size = (5 - int32_t{height}) / 10;
  return static_cast<uint32_t>(std::max(size, 1));
}

void PrepareCheckBoxRecord(FormFieldRecord& r, uint8_t attributeByte, char16_t checkedChar,
                           std::u16string_view fieldText, std::optional<int16_t> firstRunHeight,
                           std::optional<int16_t> previousRunHeight) {
  r.ResetForType(Id(FieldType::FormCheckBox));
  ApplyDisabled(r, attributeByte);
  r.checked = FormFieldRecord::kNotGiven;
  // The state goes into defaultState, with checked marked as not given, so the box's state is
  // written as w:default alone.
  r.defaultState = !fieldText.empty() && fieldText.front() == checkedChar ? 1 : 0;
  const std::optional<uint32_t> size = firstRunHeight ? CheckBoxSizeFromHeight(*firstRunHeight) : std::nullopt;
  if (!size) {
    r.flags |= FormFieldRecord::kAutoSize;
    return;
  }
  r.checkBoxSize = *size;
  r.flags &= ~FormFieldRecord::kAutoSize;
  // The size of the text before it: the box follows that text's size.
  if (previousRunHeight && CheckBoxSizeFromHeight(*previousRunHeight) == size) r.flags |= FormFieldRecord::kAutoSize;
}

void PrepareDropDownRecord(FormFieldRecord& r, std::optional<std::u16string_view> data, bool placeholder,
                           std::u16string_view fieldText, uint32_t& nameCounter) {
  r.ResetForType(Id(FieldType::FormDropDown));
  r.checked = FormFieldRecord::kNotGiven;
  r.defaultState = FormFieldRecord::kNotGiven;
  if (data && data->size() >= 3) {
    const std::u16string_view units = *data;
    size_t at = 0;
    // The position never passes the end of the data, because it is set to one past a U+0000 that
    // was found, so the subtraction cannot wrap.
    while (r.entries.size() < fflimit::kListEntries && units.size() - at >= 3) {
      const size_t end = units.find(u'\0', at);
      if (end == std::u16string_view::npos || end == at) break;
      const std::u16string_view entry = units.substr(at, end - at);
      // The comparison uses the whole entry, before it is cut to 50 units. The first of several
      // equal entries is selected, and the entry count before the append is its index.
      if (!placeholder && r.checked == FormFieldRecord::kNotGiven && entry == fieldText)
        r.checked = static_cast<uint32_t>(r.entries.size());
      r.entries.emplace_back(CutAtCodePoint(entry, kLegacyListEntry));
      at = end + 1;
    }
  }
  if (r.entries.empty()) {
    // The counter is raised first, so a counter at 0 gives QXDDEmpty1. Nine letters and at most
    // ten digits stay within the 20 units allowed for a name.
    r.name = u"QXDDEmpty" + FormatUnsigned(++nameCounter);
    r.flags |= FormFieldRecord::kNameUnset;
  }
}

void PrepareTextInputRecord(FormFieldRecord& r, uint8_t attributeByte) {
  r.ResetForType(Id(FieldType::FormText));
  ApplyDisabled(r, attributeByte);
}

void PrepareDateRecord(FormFieldRecord& r, uint8_t attributeByte, std::span<const uint8_t> data, bool placeholder,
                       uint16_t lcid) {
  PrepareTextInputRecord(r, attributeByte);
  r.textInputType = 2;  // date
  // Eight bytes of time and one UTF-16 unit are the least that can be used; shorter data leaves a
  // date input without a picture or date from it.
  if (data.size() < 10) return;
  uint64_t fileTime = 0;
  // The time is stored with its lowest byte first.
  for (size_t i = 0; i < 8; ++i) fileTime |= uint64_t{data[i]} << (8 * i);
  std::u16string picture;
  for (size_t i = 8; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    picture.push_back(c);
  }
  // Only the stored format is cut; the date below is formatted with the full picture.
  if (!picture.empty()) r.format.assign(CutAtCodePoint(picture, fflimit::kFormat));
  if (placeholder || fileTime == 0) return;
  SystemTime t;
  if (!FileTimeToSystemTime(fileTime, t)) return;
  const platform::CalendarDate date{t.year, t.month, t.day, t.dayOfWeek};
  std::u16string text;
  if (platform::FormatDatePicture(date, lcid == 0 ? 2048 : lcid, picture, text)) r.defaultText = std::move(text);
}

}  // namespace kw
