// w:ffData: the properties of a legacy form field, written from the form-field record under
// the field's w:fldChar begin, within the limits readers of the format hold to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kw {

class CWmlDomNode;
struct FormFieldRecord;

// Lengths beyond which readers refuse a form field's texts, and the most list entries.
namespace fflimit {
inline constexpr size_t kName = 20;
inline constexpr size_t kMacro = 33;
inline constexpr size_t kHelpText = 255;
inline constexpr size_t kStatusText = 140;
inline constexpr size_t kDefaultText = 255;
inline constexpr size_t kFormat = 64;
inline constexpr size_t kListEntry = 255;
inline constexpr size_t kListEntries = 25;
inline constexpr uint32_t kMaxLength = 32767;
}  // namespace fflimit

// The first `limit` units of `text`, one fewer where the cut would split a surrogate pair.
std::u16string_view CutAtCodePoint(std::u16string_view text, size_t limit);

// Appends w:ffData to `fldChar` for a field of type 70 (FORMTEXT), 71 (FORMCHECKBOX) or
// 83 (FORMDROPDOWN); any other type is an internal error (code 9). Children of the three
// property groups are in schema order; a check box has w:size or w:sizeAuto, never both;
// texts beyond their limit are cut, entries after the 25th dropped, and a result or default
// that points past the written entries is left out.
void WriteFormFieldData(const FormFieldRecord& record, uint32_t fieldType, CWmlDomNode* fldChar);

}  // namespace kw
