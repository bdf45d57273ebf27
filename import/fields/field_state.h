// What the import keeps while it reads fields, links, bookmarks and legacy form fields:
// the current host field, the stack of open WordprocessingML fields, the kept field types
// and number separators, the form-field record and the state of a form field's result,
// and the bookmarks collected in the current story. One member of kw::CImport.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/form_field_record.h"
#include "import/fields/field_data_list.h"
#include "util/field_names.h"

namespace kw {

// Bits of FieldStackEntry::flags.
namespace fstack {
inline constexpr uint32_t kDropResult = 0x1;       // the field's result text is not imported
inline constexpr uint32_t kInFormula = 0x4;        // nested directly in a formula's instruction
inline constexpr uint32_t kParsePending = 0x8;     // the instruction still has to be parsed
inline constexpr uint32_t kHostField = 0x10;       // a host field was made for the field
inline constexpr uint32_t kTyped = 0x200;          // that host field is a typed field (kind 7)
inline constexpr uint32_t kCandidate = 0x400;      // may become a typed field
inline constexpr uint32_t kInKeptField = 0x800;    // nested in a field that is kept or made a host field
inline constexpr uint32_t kPageField = 0x1000;     // a page field was made; its result reopens it
inline constexpr uint32_t kDirty = 0x4000;
inline constexpr uint32_t kLocked = 0x8000;
inline constexpr uint32_t kSimple = 0x10000;       // w:fldSimple
inline constexpr uint32_t kFormData = 0x20000;     // the begin mark carried w:ffData
}  // namespace fstack

// Field characters of FieldStackEntry::character.
namespace fchar {
inline constexpr uint32_t kBegin = 19;
inline constexpr uint32_t kSeparate = 20;
inline constexpr uint32_t kEnd = 21;
}  // namespace fchar

// One open WordprocessingML field (or hyperlink, which takes an entry of its own).
struct FieldStackEntry {
  uint32_t character = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  uint32_t start = 0;  // text length when the field began, again when it was separated
  std::u16string instruction;
};

// Bits of the field flag word (a form field's result).
namespace fresult {
inline constexpr uint32_t kFormField = 0x1;          // its runs are not proofed
inline constexpr uint32_t kFollowed = 0x2;           // cell ends are recorded, deletions followed
inline constexpr uint32_t kPlaceholderPending = 0x4;
inline constexpr uint32_t kPlaceholderFirst = 0x8;   // the result begins with an inserted U+0002
inline constexpr uint32_t kEndsTakenOut = 0x10;      // trailing cell or paragraph ends left the result
}  // namespace fresult

// Host field flags.
namespace hostfieldflag {
inline constexpr uint8_t kUndeletable = 1;
inline constexpr uint8_t kReadOnly = 2;
inline constexpr uint8_t kFormField = 16;
}  // namespace hostfieldflag

// The user's and the document's decimal, thousands and list separators.
struct NumberSeparators {
  char16_t userDecimal = u'.', userThousands = u',', userList = u',';
  char16_t decimal = u'.', thousands = u',', list = u',';
  bool differ = false;  // the document's differ from ".", ",", ","
};

// One w:bookmarkStart taken in the current story.
struct PendingBookmark {
  static constexpr uint32_t kOpen = 0x1;
  static constexpr uint32_t kDecorated = 0x8;
  static constexpr uint32_t kColumnFirst = 0x10;
  static constexpr uint32_t kColumnLast = 0x20;
  static constexpr uint32_t kCollapsed = 0x40;
  std::u16string name;
  int32_t id = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t flags = 0;
  uint32_t hostField = 0;
  std::array<uint8_t, 32> tablePosition{};
  bool removed = false;  // taken out by a range deletion
};

struct ImportFieldState {
  // The current host field: the field that runs join when they are flushed.
  uint32_t counter = 0;  // the last id given out in the story
  uint32_t currentId = 0;
  uint8_t currentKind = 0;
  uint8_t currentFlags = 0;
  uint8_t dataByte = 0;
  uint8_t dataByte2 = 0;
  uint32_t dataWord = 0;
  uint32_t typedFieldType = 0;
  uint32_t flagWord = 0;
  FieldDataRecord record;   // the record under construction
  std::u16string dataText;  // the text of a typed field's or a form field's data

  // Open fields: slot 0 unused, the top at `depth`.
  std::vector<FieldStackEntry> stack = std::vector<FieldStackEntry>(21);
  uint32_t depth = 0;
  FieldStackEntry* Top() { return depth == 0 ? nullptr : &stack[depth]; }

  // Kept field types (keep-fields mode) and what the option word asks.
  std::bitset<kFieldTypeCount> kept;
  bool keepFields = false;
  bool hostFormFields = false;  // 0x20000000
  bool linkFields = false;      // 0x400: HYPERLINK fields become links, bookmarks fields
  bool bookmarkRanges = false;  // 0x04000000
  NumberSeparators separators;

  // The legacy form field being read and the state of a form field's result.
  FormFieldRecord formField;
  uint32_t resultStart = 0;
  uint32_t resultEnd = 0;
  uint32_t placeholderWidth = 0;
  uint32_t pendingPlaceholder = 0;
  std::vector<uint32_t> cellEnds;
  char16_t checkedChar = 0;
  char16_t uncheckedChar = 0;

  // Bookmarks of the story, and where each pending id stands.
  std::vector<PendingBookmark> bookmarks;
  std::unordered_map<int32_t, size_t> bookmarkById;
  size_t removedBookmarks = 0;
};

}  // namespace kw
