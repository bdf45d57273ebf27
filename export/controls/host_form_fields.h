// The host's own form fields (check boxes, lists, text and date inputs) written as legacy
// form fields: the form-field record each kind fills from its field data, its runs and
// their fonts, before w:ffData is written from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kw {

struct FormFieldRecord;

// Bits of a form field's run attribute byte.
namespace formflag {
inline constexpr uint8_t kLocked = 1;    // lists: the control's lock
inline constexpr uint8_t kDisabled = 2;  // check boxes and text: not enabled; lists: a drop-down list
}  // namespace formflag

// The longest list entry a legacy drop-down keeps.
inline constexpr size_t kLegacyListEntry = 50;

// The size of a check box from its run's font height (negative: the character height in
// twips), in half-points, at least 1; none for a height that is not negative.
std::optional<uint32_t> CheckBoxSizeFromHeight(int16_t height);

// Kind 14. `fieldText` is the text of the field's runs; the heights are those of the
// fonts of its first run and of the run before it (none: no run or no font). The box is
// sized automatically unless its first run's size differs from the text before it.
void PrepareCheckBoxRecord(FormFieldRecord& record, uint8_t attributeByte, char16_t checkedChar,
                           std::u16string_view fieldText, std::optional<int16_t> firstRunHeight,
                           std::optional<int16_t> previousRunHeight);

// Kind 15. `data` holds the entries, each ended by U+0000 (none without a field-data
// record); `fieldText` (ignored for a placeholder) selects the entry equal to it. Without
// entries the field is named "QXDDEmpty" and the next value of `nameCounter`.
void PrepareDropDownRecord(FormFieldRecord& record, std::optional<std::u16string_view> data, bool placeholder,
                           std::u16string_view fieldText, uint32_t& nameCounter);

// Kind 16: a text input without data.
void PrepareTextInputRecord(FormFieldRecord& record, uint8_t attributeByte);

// Kind 17: a date input; `data` is a FILETIME and a date picture ended by U+0000. The date
// (unless the field shows its placeholder) is written after the picture, or the locale's
// short date, in the run's language `lcid` (0: the system default).
void PrepareDateRecord(FormFieldRecord& record, uint8_t attributeByte, std::span<const uint8_t> data, bool placeholder,
                       uint16_t lcid);

}  // namespace kw
