// The fields of the current host text block as the field writers see them, and the field
// being written (which may have begun in an earlier block).
#pragma once

#include <cstdint>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "host/host_records.h"

namespace kw {

// Flags of an ExportField.
namespace exportfield {
inline constexpr uint32_t kEmpty = 0x1;           // every run of the field has length 0
inline constexpr uint32_t kReachesBlockEnd = 0x2;  // its runs reach the end of the run table
inline constexpr uint32_t kContinues = 0x4;       // the next block's first run carries it on
inline constexpr uint32_t kLevelSettled = 0x8;    // a content-control level was chosen
inline constexpr uint32_t kTextAfter = 0x10;      // the run after it has text and no field
inline constexpr uint32_t kPlaceholder = 0x20;    // one character, U+0002
}  // namespace exportfield

// One field of the block: its runs, its data record, what kind of field it is written as.
struct ExportField {
  bool hasData = false;              // a field-data record was found
  HostFieldDataHead head;            // that record's head (the field id always)
  std::span<const uint8_t> data;     // its data
  uint32_t textLength = 0;           // the data's UTF-16 units (typed fields)
  uint32_t nameLength = 0;           // units of the field name at the data's start
  uint32_t type = 0;                 // the field type of a typed field
  uint8_t kind = 0;                  // 0: the field is not written
  uint32_t firstRun = 0, lastRun = 0;  // 1-based in the block's runs
  uint32_t start = 0, end = 0;         // 1-based block positions, inclusive
  uint32_t flags = 0;
  uint32_t tableDepth = 0;
  // A host form field made a content control: its data text (an empty field name, its NUL,
  // the control's markup, a NUL), which then stands for the field data.
  std::u16string markup;
};

struct ExportFieldState {
  std::vector<ExportField> list;  // of the current block, in run order
  size_t cursor = 0;              // the next record WriteFieldStart matches
  // The field-data records of the block as (id << 8 | kind, record number), sorted, and
  // the record where the last successful search stopped.
  std::vector<std::pair<uint32_t, uint32_t>> dataIndex;
  uint32_t dataCursor = 0;
  // Whether the block's last run carries its field on into the next block.
  bool continuesAfterBlock = false;
  // The field being written: set from the run that opens it, kept across blocks.
  uint16_t id = 0;
  uint8_t kind = 0;
  uint8_t attribute = 0;
  uint32_t type = 0;
  // A bookmark field's start was written with this id; its end is due at the field end.
  bool bookmarkOpen = false;
  uint32_t bookmarkId = 0;
};

}  // namespace kw
