// The document record of the import's result (kw::CDocData): page settings, title and
// location texts, the style part, the name list and the main story's bookmarks, with an
// exact running count of its serialised bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "host/host_records.h"
#include "util/unique_string_table.h"

namespace kw {

class CDocData {
 public:
  CDocData() { InitPageSetup(); }

  // Header defaults: page 12240 x 15840, margins 1800/1440/1800/1440, automatic page colour.
  void InitPageSetup();
  void SetPage(uint32_t width, uint32_t height, const std::array<uint16_t, 4>& margins);
  void SetPageColour(uint32_t colour) { m_header.pageColour = colour; }
  void SetTitle(std::u16string_view text);
  void SetLocation(std::u16string_view text);
  void SetStyles(std::vector<uint8_t> bytes, uint16_t count);
  void ClearStyles() { SetStyles({}, 0); }
  void SetNames(const UniqueStringTable& names);
  void ClearNames();
  // Stores the main story's bookmark ranges, re-indexing each name (index at byte 19)
  // from `names` into the record's own name list.
  void SetBookmarks(const std::vector<HostBookmark>& bookmarks, const UniqueStringTable& names);

  const HostDocRecordHeader& Header() const { return m_header; }
  uint32_t RunningSize() const { return m_runningSize; }
  const std::u16string& Title() const { return m_title; }
  const std::u16string& Location() const { return m_location; }
  const UniqueStringTable& Names() const { return m_names; }

  // The u32 running size and, when it is not 0, the record.
  void Write(ByteWriter& out) const;

 private:
  static uint32_t TextBytes(const std::u16string& s) {
    return s.empty() ? 0 : static_cast<uint32_t>(s.size() * 2 + 2);
  }
  void SyncNames();

  HostDocRecordHeader m_header;
  uint32_t m_runningSize = 48;
  std::u16string m_location;
  std::u16string m_title;
  std::vector<uint8_t> m_styles;
  std::array<uint32_t, 4> m_styleValues{};
  UniqueStringTable m_names;
  std::vector<HostBookmark> m_bookmarks;
};

std::shared_ptr<CDocData> MakeDocData();
// Writes the document record; returns the bytes written (4 + running size).
size_t WriteDocData(const CDocData& data, ByteWriter& out);

}  // namespace kw
