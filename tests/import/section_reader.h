// Test helper: the parts of one section record of an imported document (header, story
// texts by kind, column record, page-border record, even-page links).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_records.h"

namespace importtest {

// The stories of one section record, by kind, with the record's fixed parts.
struct SectionStories {
  kw::HostSectionHeader header;
  std::map<kw::HostStoryKind, std::u16string> texts;
  // Indexed in the order of kEvenOrder. Zero means the story's text stands in the record itself;
  // any other value is kept as the link, and texts gets no entry for that kind.
  std::array<uint16_t, 2> evenLinks{};
  kw::HostColumnRecord columns;
  kw::HostPageBorder pageBorder;
  std::vector<uint32_t> columnWidths, columnSpacings;
};

// Strips every trailing newline and NUL, so a text made only of them comes back empty.
inline std::u16string Trimmed(std::u16string_view t) {
  while (!t.empty() && (t.back() == u'\n' || t.back() == u'\0')) t.remove_suffix(1);
  return std::u16string(t);
}

inline SectionStories ReadSection(const std::vector<uint8_t>& bytes) {
  SectionStories s;
  s.header = kw::HostSectionHeader::FromBytes(bytes);
  std::span<const uint8_t> all(bytes);
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  // The blocks follow the header back to back, so a kind whose flag is clear must leave the offset
  // alone.
  size_t offset = s.header.headerLength;
  for (kw::HostStoryKind k : kw::kHeaderFooterOrder) {
    if (!(s.header.storyFlags & kw::StoryFlags(k).text)) continue;
    reader.Read(offset);
    s.texts[k] = Trimmed(reader.Text());
    offset = reader.End();
  }
  kw::ByteReader r(all);
  r.Seek(offset);
  s.columns = kw::HostColumnRecord::Read(r);
  // Either flag brings both arrays: three columns give three widths, then two spacings, 20 bytes
  // in all. A count of 0 or 1 gives no spacings.
  if (s.header.storyFlags & (kw::secrec::kColumnWidthsPresent | kw::secrec::kColumnSpacingsPresent))
  {
    for (uint16_t i = 0; i < s.columns.count; ++i) s.columnWidths.push_back(r.U32());
    for (uint16_t i = 0; i + 1 < s.columns.count; ++i) s.columnSpacings.push_back(r.U32());
  }
  if (s.header.storyFlags & kw::secrec::kPageBorderPresent) s.pageBorder = kw::HostPageBorder::Read(r);
  // An even story starts with a u16 link, and a block follows only when that is zero. The block
  // reader does not move r, so r must seek to the block's end before the next read.
  for (size_t e = 0; e < 2; ++e) {
    const kw::HostStoryKind k = kw::kEvenOrder[e];
    if (!(s.header.storyFlags & kw::StoryFlags(k).text)) continue;
    s.evenLinks[e] = r.U16();
    if (s.evenLinks[e] == 0) {
      reader.Read(r.Position());
      s.texts[k] = Trimmed(reader.Text());
      r.Seek(reader.End());
    }
  }
  EXPECT_EQ(r.Position(), bytes.size()) << "section record fully read";
  return s;
}

}  // namespace importtest
