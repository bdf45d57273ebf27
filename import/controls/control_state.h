// What the import keeps of content controls (w:sdt): one record per control of the story,
// made with its properties and its decision by the structure pass and found again by the
// content pass, and the state of the control whose host field is open. One member of
// kw::CImport.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xml/vocabulary.h"

namespace kw {

// Where a control stands, and the field type (SDTCELL, SDTRUN, SDTBLOCK, SDTROW) under
// which a captured control is kept.
namespace sdtlevel {
inline constexpr uint32_t kCell = 0;  // around cells of a row
inline constexpr uint32_t kRun = 1;
inline constexpr uint32_t kBlock = 2;
inline constexpr uint32_t kRow = 3;  // around rows of a table
}  // namespace sdtlevel

// What a control becomes.
namespace sdtaction {
inline constexpr uint32_t kPlain = 0;          // undecided, or plain because it holds a host field
inline constexpr uint32_t kCapture = 1;        // a typed field holding the control's markup
inline constexpr uint32_t kHostField = 2;      // a host form field
inline constexpr uint32_t kInCaptured = 3;     // inside a captured control
inline constexpr uint32_t kInHostField = 4;    // inside a host-field control
inline constexpr uint32_t kNotKept = 5;        // plain: its field type is not kept
}  // namespace sdtaction

// The state of the content pass.
namespace sdtstate {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kCaptured = 1;   // a capture runs, or the captured control is open
inline constexpr uint32_t kHostField = 2;  // a host-field control is open
}  // namespace sdtstate

struct SdtListItem {
  std::u16string displayText;
  std::u16string value;
};

struct ContentControlRecord {
  static constexpr uint32_t kNoRecord = UINT32_MAX;

  uint32_t parent = kNoRecord;  // index of the enclosing control's record
  uint32_t type = static_cast<uint32_t>(Id(El::richText));  // element id of the type element
  uint32_t level = 0;
  uint32_t fieldType = 0;
  uint32_t depth = 0;   // 1 for a control not inside another
  uint32_t index = 0;   // records made before it in the story
  uint32_t serial = 0;  // element serial of its w:sdt
  uint32_t action = sdtaction::kPlain;
  uint8_t hostCapable = 1;
  uint8_t textLike = 1;
  uint8_t finished = 0;  // the decision has been made
  uint8_t ended = 0;     // its w:sdt has ended in the structure pass
  std::u16string alias;
  std::u16string tag;
  int32_t id = INT32_MIN;
  int32_t lock = -1;  // 0 contentLocked, 1 sdtContentLocked, 2 sdtLocked, 3 unlocked
  std::u16string placeholder;
  uint8_t temporary = 0;
  uint8_t showingPlaceholder = 0;
  uint8_t webExtensionCreated = 0;
  uint8_t webExtensionLinked = 0;
  uint8_t multiLine = 0;
  std::u16string prefixMappings;
  std::u16string xpath;
  std::u16string storeItemId;
  int32_t label = INT32_MIN;
  uint32_t tabIndex = 0xFFFFFFFFu;
  uint32_t colour = 0xFF000000u;  // 0x00BBGGRR, or not given
  uint32_t themeColour = 14;      // none
  int32_t themeShade = -1;
  int32_t themeTint = -1;
  int32_t appearance = -1;  // 0 boundingBox, 1 hidden, 2 tags
  std::vector<SdtListItem> listItems;
  std::u16string lastValue;
  std::u16string checkedFont;
  uint32_t checkedCharacter = 0;
  std::u16string uncheckedFont;
  uint32_t uncheckedCharacter = 0;
  uint32_t checked = 0;
  std::u16string fullDate;
  std::u16string dateFormat;
  uint32_t calendar = 0;
  // The records of the controls directly inside it, in order.
  std::vector<uint32_t> children;

  void SetType(El type);
  bool Is(El e) const noexcept { return type == static_cast<uint32_t>(Id(e)); }
};

struct ImportControlState {
  // Made by the structure pass of the story, in document order.
  std::vector<ContentControlRecord> records;
  std::vector<uint32_t> openByDepth;  // the open record at each depth (slot 0 unused)
  uint32_t current = ContentControlRecord::kNoRecord;
  uint32_t depth = 0;
  // The content pass: the next record to match, the record current at each depth, the
  // field type of the open control, its state and the depth at which it was entered.
  size_t nextRecord = 0;
  std::vector<uint32_t> contentStack;
  uint32_t contentDepth = 0;
  uint32_t fieldType = 0;
  uint32_t state = sdtstate::kNone;
  uint32_t stateDepth = 0;

  const ContentControlRecord* ContentRecord() const {
    const uint32_t i = contentDepth < contentStack.size() ? contentStack[contentDepth] : ContentControlRecord::kNoRecord;
    return i < records.size() ? &records[i] : nullptr;
  }
};

}  // namespace kw
