// Helpers of the tests of tracked changes and editable ranges: the marks of each block of
// the main story (and of the first section's default header or footer) as text ranges.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/utf16.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "import/fields/field_test_support.h"

namespace marktest {

using fieldtest::P;
using fieldtest::R;

inline constexpr const char* kW = fieldtest::kW;

// The positions count from the start of the block the mark was read from, with last just behind
// the covered text. The strings are copies and do not depend on the reader.
struct Change {
  std::string kind;  // "ins" or "del"
  uint32_t first = 0, last = 0;
  std::u16string author;
  uint64_t date = 0;
  std::u16string text;  // the characters it covers
  bool operator==(const Change&) const = default;
};

struct Range {
  uint32_t first = 0, last = 0;
  std::u16string editor;
  std::u16string text;
  bool operator==(const Range&) const = default;
};

struct Block {
  std::u16string text;
  std::vector<Change> changes;
  std::vector<Range> ranges;
};

struct Result {
  // The start value is not 0, so a result that was never filled cannot pass for a successful
  // import.
  uint16_t code = 0xFFFF;
  std::vector<Block> blocks;
  std::vector<Block> story;  // the first section's default header or footer
  fieldtest::Result fields;

  std::u16string Text() const {
    std::u16string t;
    for (const auto& b : blocks) t += b.text;
    return t;
  }
  // The lists of the blocks are put one behind the other without shifting positions. In a story of
  // several blocks the positions start again with each block, so they do not index the joined
  // text.
  std::vector<Change> Changes() const {
    std::vector<Change> all;
    for (const auto& b : blocks) all.insert(all.end(), b.changes.begin(), b.changes.end());
    return all;
  }
  std::vector<Range> Ranges() const {
    std::vector<Range> all;
    for (const auto& b : blocks) all.insert(all.end(), b.ranges.begin(), b.ranges.end());
    return all;
  }
};

// An empty, reversed or overlong range gives an empty string instead of an exception from substr.
// In a text of three characters, 0 to 2 gives the first two and 0 to 4 gives nothing.
inline std::u16string Covered(std::u16string_view text, uint32_t first, uint32_t last) {
  if (last <= first || last > text.size()) return u"";
  return std::u16string(text.substr(first, last - first));
}

// The reader must already stand on a block, read with its names collected, because authors and
// editors are looked up by index.
inline Block ReadMarks(const kw::HostBlockReader& r) {
  Block b;
  b.text = std::u16string(r.Text());
  for (size_t i = 0; i < r.RevisionCount(); ++i) {
    const kw::HostRevisionMark m = r.Revision(i);
    Change c;
    // The insertion bit is tested first, so a mark with both bits counts as an insertion. A mark
    // with neither gives a question mark, which matches no expected kind.
    c.kind = (m.Kind() & kw::kRevisionInsertion) ? "ins" : (m.Kind() & kw::kRevisionDeletion) ? "del" : "?";
    c.first = m.First();
    c.last = m.Last();
    c.author = r.NameAt(m.AuthorIndex());
    c.date = m.DateTime();
    c.text = Covered(b.text, c.first, c.last);
    b.changes.push_back(c);
  }
  for (size_t i = 0; i < r.PermissionCount(); ++i) {
    const kw::HostPermissionRange p = r.Permission(i);
    b.ranges.push_back({p.First(), p.Last(), r.NameAt(p.NameIndex()), Covered(b.text, p.First(), p.Last())});
  }
  return b;
}

inline Result Read(const fieldtest::Result& f) {
  Result out;
  out.code = f.code;
  out.fields = f;
  // A failed import keeps its code and field result but has no blocks to read.
  if (f.code != 0) return out;
  std::span<const uint8_t> all(f.block);
  kw::ByteReader br(all);
  const kw::HostDocHeader h = kw::HostDocHeader::Read(br);
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  size_t offset = h.firstBlockOffset;
  // The blocks follow one another: the header gives the first offset, and each later one is known
  // only after the block before it has been read.
  for (size_t i = 0; i < h.blockCount; ++i) {
    reader.Read(offset, kw::HostBlockReader::kCollectNames);
    out.blocks.push_back(ReadMarks(reader));
    offset = reader.End();
  }
  return out;
}

inline Result ImportBody(const std::string& body, uint32_t options = 0) {
  return Read(fieldtest::ImportBody(body, options));
}

inline Result ImportParts(const importtest::Parts& parts, uint32_t options = 0) {
  fieldtest::Settings s;
  s.options = options;
  return Read(fieldtest::Import(parts, s));
}

// A change element around content.
inline std::string Ins(const std::string& content, const std::string& author = "Ann",
                       const std::string& attrs = " w:id=\"1\" w:date=\"2020-03-01T10:00:00Z\"") {
  // The attributes follow the tag name directly, so they must begin with a space. Content and
  // author go in unescaped, so markup characters in them are the caller's task.
  return "<w:ins" + attrs + " w:author=\"" + author + "\">" + content + "</w:ins>";
}
inline std::string Del(const std::string& content, const std::string& author = "Bob",
                       const std::string& attrs = " w:id=\"2\" w:date=\"2020-03-01T10:00:00Z\"") {
  return "<w:del" + attrs + " w:author=\"" + author + "\">" + content + "</w:del>";
}
// Deleted text has its own element in place of the usual w:t, and xml:space keeps blanks at its
// ends.
inline std::string DelR(const std::string& text) {
  return "<w:r><w:delText xml:space=\"preserve\">" + text + "</w:delText></w:r>";
}

// Lets a failed comparison print the change in readable form; the test library finds the operator
// through the type's namespace.
inline std::ostream& operator<<(std::ostream& os, const Change& c) {
  return os << c.kind << " " << c.first << ".." << c.last << " " << kw::NarrowAscii(c.author) << " " << c.date << " '"
            << kw::NarrowAscii(c.text) << "'";
}
inline std::ostream& operator<<(std::ostream& os, const Range& r) {
  return os << r.first << ".." << r.last << " " << kw::NarrowAscii(r.editor) << " '" << kw::NarrowAscii(r.text) << "'";
}

}  // namespace marktest
