// The document record of the import's result (kw::CDocData): page settings, title and
// location texts, the style part, the name list and the main story's bookmarks, with an
// exact running count of its serialised bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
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
  // The document tables (the styles) and strings (the names) of `from`, for the document
  // record of a text frame, which shares them with the document's.
  void SetTables(const CDocData& from) { SetStyles(from.m_styles, from.m_header.styleCount); }
  void SetStrings(const CDocData& from) { SetNames(from.m_names); }
  // The four inner margins of a text frame's record (left, top, right, bottom; twips,
  // below 0 taken as 0) and its border width (u16 at byte 34).
  void SetFrameMargins(const std::array<int32_t, 4>& margins);
  void SetBorderWidth(uint16_t twips) { m_header.reserved34 = twips; }
  // Keeps the bookmarks in step when the characters at the 1-based story positions
  // (sorted, each once) leave the story, as one removal after another from the last to
  // the first would: a bookmark loses one position at its end for each removed position
  // at or before its last, one at its start for each at or before its first, and a
  // bookmark whose removed characters were all of (first, last] goes. One pass, a binary
  // search per bookmark.
  void DeleteBookmarkPositions(std::span<const uint32_t> positions);
  // The same when characters are added: `positions` (sorted) are where each new character
  // stands in the story as it was before any was added. A bookmark gains one position at
  // its end for each at or before its last, one at its start for each at or before its
  // first.
  void InsertBookmarkPositions(std::span<const uint32_t> positions);
  size_t BookmarkCount() const { return m_bookmarks.size(); }
  const std::vector<HostBookmark>& Bookmarks() const { return m_bookmarks; }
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
