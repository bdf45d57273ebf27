// The legacy form-field record: what a w:ffData holds, as the import reads it and the
// export writes it back. Both directions share its fields and its reset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

struct FormFieldRecord {
  // Bits of `flags`.
  static constexpr uint32_t kEnabled = 1;
  static constexpr uint32_t kCalcOnExit = 2;
  static constexpr uint32_t kDropDown = 4;
  static constexpr uint32_t kHelpTextIsText = 8;
  static constexpr uint32_t kStatusTextIsText = 16;
  static constexpr uint32_t kAutoSize = 32;
  static constexpr uint32_t kNameUnset = 64;
  // A state or entry that was not given.
  static constexpr uint32_t kNotGiven = 25;
  static constexpr uint8_t kNoType = 0xFF;
  static constexpr uint8_t kText = 0;
  static constexpr uint8_t kCheckBox = 1;
  static constexpr uint8_t kDropDownList = 2;

  std::u16string name;
  std::u16string defaultText;
  std::u16string format;
  std::u16string helpText;
  std::u16string statusText;
  std::u16string entryMacro;
  std::u16string exitMacro;
  uint8_t type = kNoType;
  uint32_t checked = kNotGiven;       // a check box's checked state, a list's selected entry
  uint32_t defaultState = kNotGiven;  // a check box's default state, a list's default entry
  uint32_t flags = kEnabled | kAutoSize;
  int32_t textInputType = 0;  // 0 regular, 1 number, 2 date, 3 currentDate, 4 currentTime, 5 calculated
  uint32_t maxLength = 0;
  uint32_t checkBoxSize = 0;  // half-points
  std::vector<std::u16string> entries;

  // Type none, both states not given, enabled with automatic size, every text and entry
  // emptied.
  void Clear();
  // Clear, then the type of a field of type 70 (FORMTEXT: text, result 0), 71 (FORMCHECKBOX:
  // check box) or 83 (FORMDROPDOWN: drop-down list, flag 4).
  void ResetForType(uint32_t fieldType);
  // Empties the seven texts.
  void ClearStrings();
  // The name becomes `text` and flag 64 is cleared.
  void SetName(std::u16string_view text);
};

}  // namespace kw
