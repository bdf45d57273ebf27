// The containers of a host document outside its text blocks: where the document record
// lies, its validity, its name list, and the section records. Pure functions over the
// document's bytes, shared by the export and the dump and check tools.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host_records.h"

namespace kw {

class UniqueStringTable;

// A read-only list of u32 values whose copies share one store: every section state holds
// a copy of its section record, and a record may list up to 65535 column widths.
class HostU32List {
 public:
  HostU32List() = default;
  explicit HostU32List(std::vector<uint32_t> values)
      : m_values(std::make_shared<const std::vector<uint32_t>>(std::move(values))) {}
  size_t size() const { return m_values ? m_values->size() : 0; }
  bool empty() const { return size() == 0; }
  uint32_t operator[](size_t i) const { return (*m_values)[i]; }
  const uint32_t* begin() const { return m_values ? m_values->data() : nullptr; }
  const uint32_t* end() const { return m_values ? m_values->data() + m_values->size() : nullptr; }
  bool operator==(const std::vector<uint32_t>& other) const {
    return size() == other.size() && (empty() || *m_values == other);
  }

 private:
  std::shared_ptr<const std::vector<uint32_t>> m_values;
};

// One section record as parsed (offsets are into the host document block).
struct HostParsedSection {
  size_t offset = 0;
  uint32_t totalSize = 0;
  HostSectionHeader header;  // the first min(header length, 50) bytes
  std::array<size_t, kHostStoryKindCount> storyBlock{};  // by HostStoryKind; 0 = none
  std::array<uint16_t, kHostStoryKindCount> links{};
  std::array<size_t, kHostStoryKindCount> objectList{};  // offset of the first record; 0 = none
  std::array<uint16_t, kHostStoryKindCount> objectCount{};
  HostColumnRecord columns;
  HostU32List columnWidths;
  HostU32List columnSpacings;
  std::optional<HostPageBorder> pageBorder;
};

// Offset of the reserved u32 before the document record: after the leading object
// records when the header counts some, else after the main story's blocks.
size_t LocateReservedWord(std::span<const uint8_t> doc, const HostDocHeader& header);

// A document record is valid when its header, texts, name list, bookmarks and style
// records (walked one by one) fit inside its D bytes.
bool ValidateDocRecord(std::span<const uint8_t> record);
// Offset (in the record) of the name list.
size_t GetDocRecordTail(std::span<const uint8_t> record);
// The record's names; a name running past the list's stated length is code 9.
void LoadNameList(std::span<const uint8_t> record, std::vector<std::u16string>& names);
void LoadRecordStrings(std::span<const uint8_t> record, UniqueStringTable& table);

// Parses `count` section records from `offset` of the document; returns the offset after
// the last. Parts overrunning a record's size are code 9; a record beyond the document 2.
size_t ReadSectionTable(std::vector<HostParsedSection>& sections, std::span<const uint8_t> doc, size_t offset,
                        uint16_t count);

}  // namespace kw
