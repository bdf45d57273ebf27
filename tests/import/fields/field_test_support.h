// Helpers of the field tests: packages with relationships, headers and footers built in
// memory, the import run with a settings record that names folders and field names, and a
// reader of the stories' runs, field data and bookmarks in the result.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_format.h"
#include "host/host_records.h"
#include "import/fields/field_state.h"
#include "import/import_test_support.h"
#include "util/field_names.h"

namespace fieldtest {

using importtest::Parts;

// Option bits for Settings::options, which Import writes into the settings record. A test joins
// them with |, and 0 stands for a plain import.
inline constexpr uint32_t kLinks = 0x400;
inline constexpr uint32_t kKeep = 0x80000;
inline constexpr uint32_t kRanges = 0x04000000;
inline constexpr uint32_t kFormFields = 0x20000000;
// The union of three bits above: kRanges 0x04000000, kKeep 0x00080000 and kLinks 0x00000400.
// kFormFields is not part of it.
inline constexpr uint32_t kHostKeeps = 0x04080400;

inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Serves twice in Build: as the namespace bound to the r prefix, and as the stem of relationship
// types, where "/hyperlink", "/header" or "/footer" is appended.
inline constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A package: the body, external hyperlink relationships (id, target) and header or footer
// parts named "header1.xml", "footer1.xml" (referenced by the body's last section as
// default header or footer through the relationships "s1", "s2", ...).
struct Package {
  std::string body;
  // Ids and targets are pasted into the XML as they are, so a target holding '&' must already be
  // written as "&amp;". An id must not clash with the "s1", "s2", ... given to stories.
  std::vector<std::pair<std::string, std::string>> links;
  // A name starting with "header" makes a header; every other name makes a footer. Each story is
  // referenced as the default one, so two of the same kind would give the section two default
  // references.
  std::vector<std::pair<std::string, std::string>> stories;  // part name, content of the root
  std::string raw;  // relationships written as they are

  // Takes the minimal package and replaces its content types, its document relationships and its
  // document part. A story needs four matching pieces: a content type override, a relationship, a
  // reference in the section properties and the part itself.
  Parts Build() const {
    Parts parts = importtest::MinimalParts("");
    std::string types = importtest::kContentTypes;
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& [id, target] : links)
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kR + "/hyperlink\" Target=\"" + target + "\" TargetMode=\"External\"/>";
    rels += raw;
    std::string refs;
    int n = 1;
    for (const auto& [name, xml] : stories) {
      const bool header = name.rfind("header", 0) == 0;
      const std::string type = header ? "header" : "footer";
      // The override has to land inside the root element, so the closing tag is searched for again
      // on each pass, as the previous insertion moved it. Should kContentTypes lack that tag,
      // insert would throw.
      types.insert(types.find("</Types>"), "<Override PartName=\"/word/" + name +
                                               "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                                               type + "+xml\"/>");
      const std::string id = "s" + std::to_string(n++);
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kR + "/" + type + "\" Target=\"" + name + "\"/>";
      refs += "<w:" + type + "Reference w:type=\"default\" r:id=\"" + id + "\"/>";
      const std::string root = header ? "hdr" : "ftr";
      parts["word/" + name] = "<w:" + root + " xmlns:w=\"" + kW + "\" xmlns:r=\"" + kR + "\">" + xml + "</w:" + root + ">";
    }
    rels += "</Relationships>";
    parts["[Content_Types].xml"] = types;
    parts["word/_rels/document.xml.rels"] = rels;
    // Only the w and r prefixes are declared on the root, so a body using another prefix must
    // declare it itself. The section properties come last in the body and are left out when there
    // are no stories.
    parts["word/document.xml"] = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                                 "<w:document xmlns:w=\"" + kW + "\" xmlns:r=\"" + kR + "\"><w:body>" + body +
                                 (refs.empty() ? "" : "<w:sectPr>" + refs + "</w:sectPr>") + "</w:body></w:document>";
    return parts;
  }
};

// What the settings record carries beside the option word.
struct Settings {
  uint32_t options = 0;
  // An empty string leaves its pointer in the record at zero, so a test cannot pass a pointer to
  // an empty folder or path.
  std::u16string linkFolder, documentFolder, documentPath;
  // Absent and empty differ: without a value the record's pointer stays zero, while an empty
  // vector gives a pointer to a list holding just its final U+0000.
  std::optional<std::vector<std::u16string>> fieldNames;
};

struct RunInfo {
  // The position counts from 1 and runs on across the blocks of the main story. In "ab", the run
  // of "b" has first 2 and length 1.
  uint32_t first = 0, length = 0, fieldId = 0;
  // The two data bytes and the placeholder width come from the run's extension and stay 0 when the
  // run has none.
  uint8_t kind = 0, flags = 0, dataByte = 0, dataByte2 = 0;
  uint16_t placeholderWidth = 0;
  std::u16string text;
};

struct Data {
  uint32_t id = 0;
  uint8_t kind = 0;
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
  std::u16string Units() const {
    std::u16string u;
    // Pairs of bytes, low byte first; an odd byte at the end is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) u.push_back(static_cast<char16_t>(kw::LoadLE16(bytes.data() + i)));
    return u;
  }
  // Texts ended by U+0000 up to an empty one.
  std::vector<std::u16string> Items() const {
    std::vector<std::u16string> out;
    const std::u16string u = Units();
    size_t pos = 0;
    while (pos < u.size()) {
      const size_t end = u.find(u'\0', pos);
      // Stops at an empty text or at one without its U+0000, which is not returned. "DATE", 0,
      // "x", 0, 0 gives two items, while "DATE", 0, "x" gives only the first.
      if (end == pos || end == std::u16string::npos) break;
      out.push_back(u.substr(pos, end - pos));
      pos = end + 1;
    }
    return out;
  }
};

struct Range {
  uint32_t first = 0, last = 0;
  std::u16string name;
  // Compares both positions and the name, so whole lists of ranges can be checked with one
  // EXPECT_EQ.
  bool operator==(const Range&) const = default;
};

struct Story {
  std::u16string text;  // with its paragraph ends and final U+0000
  std::vector<RunInfo> runs;
  std::vector<Data> data;
  std::vector<Range> ranges;
  std::vector<uint16_t> paragraphFlags;  // the flag word of each paragraph's format
  // Runs of one field in order; the data record of a field.
  std::vector<const RunInfo*> FieldRuns() const {
    // The pointers lead into runs, so they hold only as long as the story lives and its run list
    // does not grow.
    std::vector<const RunInfo*> out;
    for (const auto& r : runs)
      if (r.fieldId != 0) out.push_back(&r);
    return out;
  }
  const Data* DataOf(uint32_t id) const {
    for (const auto& d : data)
      if (d.id == id) return &d;
    return nullptr;
  }
  // The text of the field's runs, and the text without any field.
  std::u16string FieldText(uint32_t id) const {
    std::u16string t;
    for (const auto& r : runs)
      if (r.fieldId == id) t += r.text;
    return t;
  }
  size_t FieldCount() const {
    // Counts changes of id from one field run to the next, passing over runs without a field. Ids
    // 5, 0, 5, 7 give 2, but 5, 7, 5 give 3, as a field that resumes after another counts again.
    std::vector<uint32_t> ids;
    for (const auto& r : runs)
      if (r.fieldId && (ids.empty() || ids.back() != r.fieldId)) ids.push_back(r.fieldId);
    return ids.size();
  }
};

struct Result {
  // Stays 0xFFFF until Read stores the import's code, so a default Result does not look like a
  // success.
  uint16_t code = 0xFFFF;
  Story main;
  std::vector<Range> documentBookmarks;
  Story footer;  // the first section's default footer (or header) when there is one
  std::vector<uint8_t> block;
};

// Appends to the story instead of replacing it, so Read can call it once for each block of the
// main text. The base is the length of the text in the blocks before, and is added to the run
// positions.
inline void ReadBlock(const kw::HostBlockReader& r, Story& s, uint32_t base) {
  const std::u16string_view text = r.Text();
  for (size_t i = 0; i < r.RunCount(); ++i) {
    const kw::HostRun h = r.Run(i);
    RunInfo run;
    run.first = base + h.first;
    run.length = h.length;
    run.fieldId = h.fieldId;
    run.kind = h.fieldKind;
    run.flags = h.fieldFlags;
    if (auto x = r.RunExt(i)) {
      run.dataByte = x->fieldByte;
      run.dataByte2 = x->fieldByte2;
      run.placeholderWidth = x->placeholderWidth;
    }
    // Positions count from 1, so the text starts at first - 1. A run at 0 or reaching past the
    // block's text keeps an empty text instead of making substr throw or return a shortened piece.
    if (h.first >= 1 && size_t{h.first} - 1 + h.length <= text.size()) run.text = std::u16string(text.substr(h.first - 1, h.length));
    s.runs.push_back(run);
  }
  for (size_t i = 0; i < r.FieldDataCount(); ++i) {
    auto fd = r.FieldDataAt(i);
    Data d;
    d.id = fd.head.fieldId;
    d.kind = fd.head.fieldKind;
    d.value = fd.head.value;
    // Copied, so the record no longer depends on the buffer the reader looks into.
    d.bytes.assign(fd.data.begin(), fd.data.end());
    s.data.push_back(std::move(d));
  }
  for (size_t i = 0; i < r.BookmarkCount(); ++i) {
    const kw::HostBookmark b = r.Bookmark(i);
    s.ranges.push_back({b.First(), b.Last(), r.NameAt(b.NameIndex())});
  }
  for (size_t i = 0; i < r.ParagraphCount(); ++i)
    s.paragraphFlags.push_back(r.ParagraphFormat(r.Paragraph(i).formatIndex - 1u).flags);
  s.text += std::u16string(text);
}

inline Result Read(uint16_t code, const std::vector<uint8_t>& block) {
  Result out;
  out.code = code;
  out.block = block;
  // After a failed import or without a block, just the code and the raw bytes are set. Tests
  // therefore assert the code before they look at the stories.
  if (code != 0 || block.empty()) return out;
  std::span<const uint8_t> all(block);
  kw::ByteReader r(all);
  const kw::HostDocHeader h = kw::HostDocHeader::Read(r);
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  size_t offset = h.firstBlockOffset;
  uint32_t base = 0;
  for (size_t i = 0; i < h.blockCount; ++i) {
    // Blocks follow one another: the first offset comes from the header, each later one from
    // End(). After a first block of 10 units, a run at 1 in the second is reported at 11.
    reader.Read(offset, kw::HostBlockReader::kCollectNames);
    ReadBlock(reader, out.main, base);
    base += reader.TextLength();
    offset = reader.End();
  }
  const size_t reserved = kw::LocateReservedWord(all, h);
  // The order of reads matters from here: four bytes are passed over, then come the size of the
  // document record, the record itself, the section count and the section table. The Skip below
  // puts the reader on the count.
  r.Seek(reserved + 4);
  const uint32_t size = r.U32();
  const std::span<const uint8_t> rec = all.subspan(r.Position(), size);
  r.Skip(size);
  kw::ByteReader hr(rec);
  const kw::HostDocRecordHeader dh = kw::HostDocRecordHeader::Read(hr);
  std::vector<std::u16string> names;
  kw::LoadNameList(rec, names);
  // The document's bookmarks stand after the record's tail and its name list, one fixed-size entry
  // after another.
  const size_t bm = kw::GetDocRecordTail(rec) + dh.nameListLength;
  for (size_t i = 0; i < dh.bookmarkCount; ++i) {
    kw::ByteReader br(rec);
    br.Seek(bm + i * kw::recsize::kBookmark);
    const kw::HostBookmark b = kw::HostBookmark::Read(br);
    const uint16_t ni = b.NameIndex();
    // Name indexes count from 1. An index of 0 or one beyond the list gives an empty name instead
    // of a read outside the vector.
    out.documentBookmarks.push_back({b.First(), b.Last(), ni && ni <= names.size() ? names[ni - 1] : u""});
  }
  std::vector<kw::HostParsedSection> sections;
  const uint16_t count = r.U16();
  kw::ReadSectionTable(sections, all, r.Position(), count);
  if (!sections.empty()) {
    for (kw::HostStoryKind k : {kw::HostStoryKind::kDefaultFooter, kw::HostStoryKind::kDefaultHeader}) {
      const size_t at = sections[0].storyBlock[static_cast<size_t>(k)];
      // An offset of 0 means the section has no such story. The footer is tried first, so a header
      // is read only when the first section has no default footer.
      if (at == 0) continue;
      reader.Read(at, kw::HostBlockReader::kCollectNames);
      ReadBlock(reader, out.footer, 0);
      break;
    }
  }
  return out;
}

// Builds the package and a zeroed settings record in memory, runs the import and reads back what
// it returned. The record holds raw addresses of the package's settings strings, so everything it
// points to must stay alive and unchanged until the call returns.
inline Result Import(const Parts& parts, const Settings& s = {}) {
  const std::vector<uint8_t> package = importtest::BuildPackage(parts);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(settings.data(), 1800);
  kw::StoreLE32(settings.data() + 194, s.options);
  kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
  auto pointer = [&](size_t off, const void* p) { kw::StoreLE64(settings.data() + off, reinterpret_cast<uintptr_t>(p)); };
  if (!s.linkFolder.empty()) pointer(4, s.linkFolder.c_str());
  if (!s.documentFolder.empty()) pointer(12, s.documentFolder.c_str());
  if (!s.documentPath.empty()) pointer(210, s.documentPath.c_str());
  std::u16string names;
  if (s.fieldNames) {
    // Each name is ended by U+0000 and the list by one more: "A" and "B" become A, 0, B, 0, 0. The
    // pointer is taken only once the string is complete, since growing it could move its buffer.
    for (const auto& n : *s.fieldNames) names += n + u'\0';
    names.push_back(0);
    pointer(314, names.data());
  }
  uint64_t slot = 0;
  const uint16_t code = importtest::Import(0, QX_INVALID_FILE, package.data(), &slot, settings.data());
  std::vector<uint8_t> block;
  if (slot != 0) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    // The bytes are copied before the handle is unlocked and freed. This depends on the slot and
    // not on the code, so a block handed back along with an error is released as well.
    block.assign(p, p + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return Read(code, block);
}

// The package has no stories and no relationships of its own, so a body that refers to a
// relationship id has to go through Package and Import.
inline Result ImportBody(const std::string& body, uint32_t options = 0) {
  Package p;
  p.body = body;
  Settings s;
  s.options = options;
  return Import(p.Build(), s);
}

// The argument is the content of the footer's root, so it must bring its own paragraphs. The
// results are in Result::footer; main holds only the word "body".
inline Result ImportFooter(const std::string& footer, uint32_t options = 0) {
  Package p;
  p.body = "<w:p><w:r><w:t>body</w:t></w:r></w:p>";
  p.stories = {{"footer1.xml", footer}};
  Settings s;
  s.options = options;
  return Import(p.Build(), s);
}

// Paragraph and run snippets.
inline std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
inline std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
inline std::string Begin(const std::string& inner = "") {
  return "<w:r><w:fldChar w:fldCharType=\"begin\">" + inner + "</w:fldChar></w:r>";
}
// The text is not escaped, so a caller writes '&' and '<' as references. The preserved space
// matters for instructions such as " DATE ".
inline std::string Instr(const std::string& text) { return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>"; }
inline std::string Separate() { return "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"; }
inline std::string End() { return "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"; }
// A complex field: begin, instruction, separate, the result's runs, end.
inline std::string Field(const std::string& instruction, const std::string& result, const std::string& ffData = "") {
  // The form field properties go inside the begin character's element. With an empty result the
  // separator is followed directly by the end, with no run between them.
  return Begin(ffData) + Instr(instruction) + Separate() + result + End();
}
inline std::u16string U(std::string_view s) { return importtest::Utf8ToUtf16(s); }

}  // namespace fieldtest
