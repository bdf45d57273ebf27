// Validation of a host document: walks the same layout and cursor code as the readers
// and collects every violation with its byte offset instead of stopping at the first.
#include "host/host_document_check.h"

#include <algorithm>
#include <optional>

#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_format.h"
#include "host/host_objects.h"

namespace kw {

namespace {

// Walks a host document and gathers each violation with its byte offset, so that one damaged part
// does not hide the others. Run reads the header, then the document record and the section
// records, because the section ranges in the main story's blocks are compared with the section
// count. The text blocks follow, then the stories of the sections, and the list is sorted by
// offset at the end. A text frame holds a host document of its own, which a new Checker one level
// deeper goes through, its findings moved to the outer document's offsets. An instance serves one
// Run, as its list is not cleared.
class Checker {
 public:
  // A text frame's own host document is checked as one at `depth` (0 for the document).
  explicit Checker(std::span<const uint8_t> doc, uint32_t depth = 0) : m_doc(doc), m_depth(depth) {}
  std::vector<HostViolation> Run();

 private:
  // Offsets count from the start of m_doc, so callers add the base of the block or record they are
  // in.
  void Add(size_t offset, std::string message) { m_out.push_back({offset, std::move(message)}); }
  // Maps a block; on failure records why and returns false.
  bool Map(HostBlockReader& r, std::span<const uint8_t> buffer, size_t offset, size_t base, const char* what);
  // `base` is where the buffer given to the block reader starts in m_doc. `mainStory` turns on the
  // section range checks, and `blockNumber` is 1-based there; section stories pass 0.
  void CheckBlock(const HostBlockReader& r, size_t base, bool mainStory, uint32_t blockNumber);
  void CheckRecord(std::span<const uint8_t> rec, size_t at);
  void CheckSection(const HostParsedSection& s, uint32_t number);
  // The host document that a text frame's record holds.
  void CheckFrames(const HostBlockReader& r, size_t base, const std::string& where);

  // The document has depth 0, so frames are opened at depths 1 to 8 and one found at depth 8 is
  // reported instead. This bounds the recursion, since each level runs a whole Checker on the
  // stack.
  static constexpr uint32_t kMaxFrameDepth = 8;
  // A view, not a copy: the bytes must outlive the checker.
  std::span<const uint8_t> m_doc;
  uint32_t m_depth = 0;
  std::vector<HostViolation> m_out;
  // The count the document states, not the number of sections read. It stays 0 when the count
  // cannot be reached, and every section range of the main story is then reported.
  size_t m_sectionCount = 0;
  size_t m_mainBlocksWithoutRanges = 0;
};

std::string Str(uint64_t v) { return std::to_string(v); }

// Turns a reader's kw::exception into a violation at the block's start, so the caller can go on
// with other parts. After false, `r` must not be used.
bool Checker::Map(HostBlockReader& r, std::span<const uint8_t> buffer, size_t offset, size_t base, const char* what) {
  try {
    r.SetBuffer(buffer);
    r.Read(offset, HostBlockReader::kCollectNames);
    return true;
  } catch (const kw::exception& e) {
    Add(base + offset, std::string(what) + " cannot be read (code " + Str(e.code) + ")");
    return false;
  }
}

void Checker::CheckBlock(const HostBlockReader& r, size_t base, bool mainStory, uint32_t blockNumber) {
  const size_t at = base + r.Start();
  const uint32_t L = r.TextLength();
  // Position of the end character after the L text characters. With L = 5 the runs cover 1..5
  // while the paragraphs cover 1..6.
  const uint32_t end = L + 1;
  auto text = r.Text();
  const std::string where = "block at " + Str(at) + ": ";
  // Runs: contiguous from 1 and covering the L characters.
  uint32_t expect = 1;
  for (size_t i = 0; i < r.RunCount(); ++i) {
    HostRun run = r.Run(i);
    if (run.first != expect)
      Add(r.PartEntries(HostBlockPart::kRuns) + base + i * recsize::kRun,
          where + "run " + Str(i + 1) + " starts at " + Str(run.first) + ", expected " + Str(expect));
    // Taken from the run's own start, not from the expected one, so a single gap is reported once
    // and not again for each later run. Runs 1+3 and 4+2 give 4, then 6, which is `end` for L = 5.
    expect = run.first + run.length;
    if (run.fontIndex == 0 || run.fontIndex > r.Count(HostCount::kFonts))
      Add(r.PartEntries(HostBlockPart::kRuns) + base + i * recsize::kRun,
          where + "run " + Str(i + 1) + " names font " + Str(run.fontIndex));
  }
  if (expect != end && !(L == 0 && expect == 1))
    Add(at, where + "runs end at " + Str(expect) + ", the text has " + Str(L) + " characters");
  // Paragraphs: contiguous, covering L + 1, inner ones ending on a paragraph end.
  expect = 1;
  for (size_t i = 0; i < r.ParagraphCount(); ++i) {
    HostParagraph p = r.Paragraph(i);
    size_t pAt = r.PartEntries(HostBlockPart::kParagraphs) + base + i * recsize::kParagraph;
    if (p.first != expect) Add(pAt, where + "paragraph " + Str(i + 1) + " starts at " + Str(p.first));
    // Must come before the text lookup: a last position of 0 would index text[-1], and one beyond
    // `end` would read past the text. A valid last position of 4 looks at text[3].
    if (p.last == 0 || p.last < p.first || p.last > end) Add(pAt, where + "paragraph " + Str(i + 1) + " ends at " + Str(p.last));
    else if (i + 1 < r.ParagraphCount() && text[p.last - 1] != kParagraphEnd)
      Add(pAt, where + "paragraph " + Str(i + 1) + " does not end on U+000A");
    if (p.formatIndex == 0 || p.formatIndex > r.Count(HostCount::kParagraphFormats))
      Add(pAt, where + "paragraph " + Str(i + 1) + " names format " + Str(p.formatIndex));
    expect = p.last + 1;
  }
  // The count is tested first because ParagraphCount() - 1 would wrap around in a block without
  // paragraphs.
  if (r.ParagraphCount() && r.Paragraph(r.ParagraphCount() - 1).last != end)
    Add(at, where + "the last paragraph does not end at " + Str(end));
  // Objects at characters: one U+0001 per record of table 5. The anchors of objects
  // (U+FDD0..U+FDEF) are placeholders of the import that a finished block no longer holds.
  const auto characters = text.substr(0, L);
  const size_t objects = std::count(characters.begin(), characters.end(), kReplacedAnchor);
  if (objects != r.Count(HostCount::kInlineObjects))
    Add(at, where + Str(objects) + " object characters (U+0001) for " + Str(r.Count(HostCount::kInlineObjects)) +
                " inline objects");
  for (size_t i = 0; i < characters.size(); ++i) {
    if (IsAnchorChar(characters[i])) {
      // Nothing before `i` was an anchor, so counting from here gives the block's total. The break
      // keeps it to one violation per block.
      const size_t left = std::count_if(characters.begin() + static_cast<std::ptrdiff_t>(i), characters.end(),
                                        [](char16_t c) { return IsAnchorChar(c); });
      Add(at, where + Str(left) + " object anchors (U+FDD0..U+FDEF) left in the text, the first at " + Str(i + 1));
      break;
    }
  }
  // Name indexes are 1-based and 0 passes as no name, so the tests below need only the upper
  // limit.
  const uint32_t names = r.NameCount();
  CheckFrames(r, base, where);
  // Bookmarks, editable ranges and tracked changes start at the position before their
  // first character, which is 0 at the start of a block.
  auto range = [&](const char* what, size_t i, uint32_t first, uint32_t last, uint16_t name, uint32_t lowest = 1) {
    // With L = 5 and `lowest` 0, the range 0..5 passes, 4..3 is reversed and 0..7 runs past the
    // end character at 6.
    if (first < lowest || first > last || last > end)
      Add(at, where + what + " " + Str(i + 1) + " covers " + Str(first) + ".." + Str(last));
    if (name > names) Add(at, where + what + " " + Str(i + 1) + " names name " + Str(name));
  };
  for (size_t i = 0; i < r.BookmarkCount(); ++i) {
    HostBookmark b = r.Bookmark(i);
    range("bookmark", i, b.First(), b.Last(), b.NameIndex(), 0);
  }
  for (size_t i = 0; i < r.PermissionCount(); ++i) {
    HostPermissionRange b = r.Permission(i);
    range("editable range", i, b.First(), b.Last(), b.NameIndex(), 0);
  }
  for (size_t i = 0; i < r.RevisionCount(); ++i) {
    HostRevisionMark b = r.Revision(i);
    range("tracked change", i, b.First(), b.Last(), b.AuthorIndex(), 0);
  }
  for (size_t i = 0; i < r.MarkCount(); ++i) {
    HostMark m = r.Mark(i);
    if (m.Position() > end) Add(at, where + "mark " + Str(i + 1) + " at " + Str(m.Position()));
    if (m.NameIndex() > names) Add(at, where + "mark " + Str(i + 1) + " names name " + Str(m.NameIndex()));
  }
  for (HostTableList list : {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain}) {
    for (size_t t = 0; t < r.TableCount(list); ++t) {
      HostTableHead head = r.Table(list, t);
      for (size_t c = 0; c < head.CellCount(); ++c) {
        HostTableCell cell = r.TableCell(list, t, c);
        // Byte offset of this cell's entry: the cells follow their table's head without gaps, so
        // the third one is two entries behind it.
        size_t cAt = base + r.TableOffset(list, t) + recsize::kTableHead + c * recsize::kTableCell;
        // An empty cell stands where its text would: first = last + 1.
        const bool empty = cell.first == uint32_t{cell.last} + 1;
        // First 8 with last 7 is an empty cell and passes; first 9 with last 7 is reported.
        if (cell.first < 1 || (cell.first > cell.last && !empty) || cell.last > end)
          Add(cAt, where + "table cell covers " + Str(cell.first) + ".." + Str(cell.last));
        if (cell.formatIndex > r.Count(HostCount::kCellFormats))
          Add(cAt, where + "table cell names cell format " + Str(cell.formatIndex));
        if (cell.nameIndex > names) Add(cAt, where + "table cell names name " + Str(cell.nameIndex));
      }
    }
  }
  if (r.HasPart(HostBlockPart::kCellExtras)) {
    // The extras are numbered through all tables of the block, hence the total and not a count per
    // table.
    for (size_t c = 0; c < r.TotalCells(); ++c) {
      HostCellExtra x = r.CellExtra(c);
      if (x.formulaName > names || x.numberFormatName > names)
        Add(at, where + "cell extra " + Str(c + 1) + " names name " + Str(std::max(x.formulaName, x.numberFormatName)));
    }
  }
  // Section ranges of the main story.
  if (!mainStory) return;
  uint32_t n = r.SectionRangeCount();
  // The first block may go without section ranges, but a later one may not.
  if (n == 0) {
    if (blockNumber > 1) Add(at, where + "a later block of the main story has no section ranges");
    ++m_mainBlocksWithoutRanges;
    return;
  }
  expect = 1;
  for (size_t i = 0; i < n; ++i) {
    HostSectionRange s = r.SectionRange(i);
    size_t sAt = base + r.PartEntries(HostBlockPart::kSectionRanges) + i * recsize::kSectionRange;
    if (s.first != expect) Add(sAt, where + "section range " + Str(i + 1) + " starts at " + Str(s.first));
    if (s.last == 0 || s.last < s.first || s.last > end)
      Add(sAt, where + "section range " + Str(i + 1) + " ends at " + Str(s.last));
    // Relies on Run having stored the section count before it checks any block.
    if (s.section == 0 || s.section > m_sectionCount)
      Add(sAt, where + "section range " + Str(i + 1) + " names section " + Str(s.section) + " of " + Str(m_sectionCount));
    expect = s.last + 1;
  }
}

void Checker::CheckFrames(const HostBlockReader& r, size_t base, const std::string& where) {
  const auto one = [&](std::span<const uint8_t> record, HeadForm form, const char* kind, size_t i) {
    // Size of the head in front of the object's data, which depends on whether the object is
    // inline or positioned.
    const size_t head = kHeadFormSize[static_cast<size_t>(form)];
    std::optional<int64_t> type, length;
    try {
      type = GetHeadField(record, form, HeadField::kType);
      length = GetHeadField(record, form, HeadField::kLength);
    } catch (const kw::exception&) {
      return;  // a head too short is the object record reader's to report
    }
    if (!type || (*type != hostobj::kTextFrame && *type != hostobj::kPageTextFrame)) return;
    // Pointer difference, valid only while the record lies inside m_doc. Blocks must therefore be
    // mapped from m_doc itself and not from a copy.
    const size_t at = static_cast<size_t>(record.data() - m_doc.data());
    const std::string what = where + kind + " " + Str(i + 1) + ", a text frame: ";
    // The size test comes before the subtraction, which would otherwise wrap. The cast turns a
    // negative length into a huge one, so it is refused as well. A 100-byte record with a 60-byte
    // head can hold a length of up to 40.
    if (!length || record.size() < head || static_cast<uint64_t>(*length) > record.size() - head) {
      Add(at, what + "its host text runs past its record");
      return;
    }
    if (m_depth + 1 > kMaxFrameDepth) {
      Add(at, what + "text frames nested deeper than " + Str(kMaxFrameDepth));
      return;
    }
    const std::span<const uint8_t> body = record.subspan(head, static_cast<size_t>(*length));
    // Nested offsets count from the frame's body: offset 14 in a frame whose record is at 1000
    // with a 60-byte head becomes 1074. Run returns its list by value, so the loop does not depend
    // on the temporary Checker.
    for (HostViolation& v : Checker(body, m_depth + 1).Run()) Add(at + head + v.offset, what + v.message);
  };
  // A record that cannot be fetched ends the walk over both object lists, with one violation for
  // the block.
  try {
    for (size_t i = 0; i < r.Count(HostCount::kInlineObjects); ++i)
      one(r.InlineObject(i), HeadForm::kInline, "inline object", i);
    for (size_t i = 0; i < r.PositionedObjectCount(); ++i)
      one(r.PositionedObject(i), HeadForm::kPositioned, "positioned object", i);
  } catch (const kw::exception& e) {
    Add(base + r.Start(), where + "object records cannot be read (code " + Str(e.code) + ")");
  }
}

// The parts lie one after another: header, title, location, styles, names, bookmarks. Each start
// is the sum of the stated lengths before it, and the direct reads below depend on
// ValidateDocRecord having accepted the record.
void Checker::CheckRecord(std::span<const uint8_t> rec, size_t at) {
  if (!ValidateDocRecord(rec)) {
    Add(at, "document record is not valid: the export ignores its styles, names and bookmarks");
    return;
  }
  ByteReader hr(rec);
  HostDocRecordHeader h = HostDocRecordHeader::Read(hr);
  // Lengths are in bytes and the text is in 16-bit units, so the search steps by two and ignores
  // an odd last byte: 5 bytes give units at 0 and 2. A length of 0 needs no terminator.
  auto textEnds = [&](const char* what, size_t off, size_t bytes) {
    if (!bytes) return;
    bool found = false;
    for (size_t i = 0; i + 1 < bytes && !found; i += 2) found = LoadLE16(rec.data() + off + i) == 0;
    if (!found) Add(at + off, std::string(what) + " has no terminating zero within its length");
  };
  textEnds("title", h.headerSize, h.titleLength);
  textEnds("document location", size_t{h.headerSize} + h.titleLength, h.locationLength);
  size_t pos = size_t{h.headerSize} + h.titleLength + h.locationLength;
  for (size_t i = 0; i < h.styleCount; ++i) {
    uint32_t size = LoadLE32(rec.data() + pos);
    // The name length is read only if the record reaches past that field. A shorter record takes 0
    // here and fails the fixed-size test next.
    uint32_t nameBytes = size >= docrec::kStyleNameLength + 4 ? LoadLE32(rec.data() + pos + docrec::kStyleNameLength) : 0;
    // Added in 64 bits, since a name length near 2^32 would wrap and make a short record look long
    // enough.
    if (size < docrec::kStyleFixedSize || uint64_t{size} < uint64_t{docrec::kStyleFixedSize} + nameBytes) {
      Add(at + pos, "style record " + Str(i + 1) + " of " + Str(size) + " bytes is shorter than its name needs");
    } else {
      // The parent and next styles are 1-based indexes into the style list, 0 for none.
      for (const auto& [field, what] : {std::pair{docrec::kStyleParent, "parent"}, std::pair{docrec::kStyleNext, "next"}}) {
        const uint16_t index = LoadLE16(rec.data() + pos + field);
        if (index > h.styleCount)
          Add(at + pos + field, "style record " + Str(i + 1) + " names " + what + " style " + Str(index) + " of " +
                                    Str(h.styleCount));
      }
    }
    // Steps by the stated size even after a violation, because the position of the next record
    // follows from it.
    pos += size;
  }
  std::vector<std::u16string> names;
  try {
    LoadNameList(rec, names);
  } catch (const kw::exception&) {
    // Without the names the bookmarks' indexes have no limit to be compared with, so the check of
    // the record ends here.
    Add(at + pos, "name list runs past its stated length");
    return;
  }
  // The names walked must use up the stated length.
  size_t used = 0;
  // Each name takes its units and a terminating zero, two bytes apiece: "ab" uses 6 bytes, an
  // empty name 2.
  for (const auto& n : names) used += 2 * (n.size() + 1);
  if (used != h.nameListLength)
    Add(at + pos, "name list holds " + Str(used) + " bytes of names, states " + Str(h.nameListLength));
  // Follows the stated length, not the bytes the names used, so the bookmarks are found even when
  // the two differ.
  size_t bm = pos + h.nameListLength;
  for (size_t i = 0; i < h.bookmarkCount; ++i) {
    ByteReader br(rec);
    br.Seek(bm + i * recsize::kBookmark);
    HostBookmark b = HostBookmark::Read(br);
    if (b.First() > b.Last()) Add(at + bm + i * recsize::kBookmark, "bookmark " + Str(i + 1) + " ends before it starts");
    if (b.NameIndex() > names.size())
      Add(at + bm + i * recsize::kBookmark, "bookmark " + Str(i + 1) + " names name " + Str(b.NameIndex()));
  }
}

void Checker::CheckSection(const HostParsedSection& s, uint32_t number) {
  const std::string where = "section " + Str(number) + ": ";
  uint16_t flags = s.header.storyFlags;
  // The double negation reduces each masked bit to true or false; the two bits differ in value and
  // could not be compared directly.
  if (!!(flags & secrec::kColumnWidthsPresent) != !!(flags & secrec::kColumnSpacingsPresent))
    Add(s.offset + secrec::kStoryFlags, where + "column widths and spacings flags do not come together");
  if (s.header.headerLength < secrec::kHeaderSize)
    Add(s.offset + secrec::kHeaderLength, where + "header of " + Str(s.header.headerLength) + " bytes");
  // A page border the reader refuses makes it ignore the rest of the record.
  uint16_t raw = s.totalSize >= secrec::kStoryFlags + 2 && s.header.headerLength >= secrec::kStoryFlags + 2
                     ? LoadLE16(m_doc.data() + s.offset + secrec::kStoryFlags)
                     : 0;
  if ((raw & secrec::kPageBorderPresent) && !s.pageBorder)
    Add(s.offset, where + "page border record shorter than 44 bytes or beyond the record: the rest is ignored");
  for (size_t k = 0; k < kHostStoryKindCount; ++k) {
    uint16_t link = s.links[k];
    // Section 3 may link to 1 or 2, but not to itself or a later one, so links that pass cannot
    // form a loop. 0 means no link.
    if (link && link >= number)
      Add(s.offset, where + "link of story kind " + Str(k) + " to section " + Str(link) + " is not to an earlier section");
    if (s.storyBlock[k]) {
      HostBlockReader r;
      // Section stories are not the main story, so no section ranges are expected in their blocks.
      // The block offset counts from the document's start, hence base 0.
      if (Map(r, m_doc, s.storyBlock[k], 0, "story block")) CheckBlock(r, 0, false, 0);
    }
  }
}

std::vector<HostViolation> Checker::Run() {
  if (m_doc.size() < hostdoc::kHeaderSize) {
    Add(0, "shorter than the 14-byte header");
    return m_out;
  }
  ByteReader hr(m_doc);
  HostDocHeader h = HostDocHeader::Read(hr);
  // A wrong version is noted and the walk goes on, as do the header checks after it; only a
  // document too short for its header stops Run at once.
  if (h.version != kHostFormatVersion) Add(hostdoc::kVersion, "format version " + Str(h.version) + ", not 1800");
  if (h.blockCount == 0) Add(hostdoc::kBlockCount, "no text blocks");
  if (h.firstBlockOffset < hostdoc::kHeaderSize)
    Add(hostdoc::kFirstBlockOffset, "first block at " + Str(h.firstBlockOffset) + ", inside the header");

  // Locate the record and the sections first: the blocks' section ranges need the count.
  size_t reserved = 0;
  bool located = true;
  try {
    reserved = LocateReservedWord(m_doc, h);
  } catch (const kw::exception& e) {
    Add(h.leadingObjectCount ? h.leadingObjectOffset : h.firstBlockOffset,
        "the document record cannot be located (code " + Str(e.code) + ")");
    // Skips the record and the sections, but the main story is still walked from the header's
    // first block offset.
    located = false;
  }
  std::vector<HostParsedSection> sections;
  if (located) {
    ByteReader r(m_doc);
    // The 8 bytes are the reserved word and the record's size, a U32 each.
    if (!InRange(m_doc.size(), reserved, 8)) {
      Add(reserved, "document ends before the document record's size");
    } else {
      r.Seek(reserved);
      if (r.U32() != 0) Add(reserved, "reserved word is not 0");
      uint32_t D = r.U32();
      size_t recAt = r.Position();
      if (!InRange(m_doc.size(), recAt, D)) {
        Add(recAt - 4, "document record of " + Str(D) + " bytes runs past the document");
      } else {
        CheckRecord(m_doc.subspan(recAt, D), recAt);
        r.Skip(D);
        if (r.Remaining() < 2) {
          Add(r.Position(), "document ends before the section count");
        } else {
          uint16_t n = r.U16();
          m_sectionCount = n;
          size_t at = r.Position();
          for (uint32_t i = 0; i < n; ++i) {
            std::vector<HostParsedSection> one;
            try {
              // Sections are read one at a time so that those before a damaged one are kept. `at`
              // is assigned only on success, so in the handler it still points to the start of the
              // failing record.
              at = ReadSectionTable(one, m_doc, at, 1);
            } catch (const kw::exception& e) {
              Add(at, "section record " + Str(i + 1) + " cannot be read (code " + Str(e.code) + ")");
              break;
            }
            sections.push_back(one[0]);
          }
          // Only when all records were read is `at` the end of the last one; after a break the
          // remaining bytes would be counted wrongly.
          if (sections.size() == n && at != m_doc.size())
            Add(at, Str(m_doc.size() - at) + " bytes after the last section record");
        }
      }
    }
  }
  // The main story.
  if (h.firstBlockOffset >= hostdoc::kHeaderSize) {
    size_t at = h.firstBlockOffset;
    for (uint32_t b = 1; b <= h.blockCount; ++b) {
      HostBlockReader r;
      // A block's start is known only from the end of the one before it, so an unreadable block
      // ends the walk.
      if (!Map(r, m_doc, at, 0, m_depth == 0 ? "main-story block" : "frame block")) break;
      // A frame's text lies in its anchor's section: its blocks have no section ranges.
      CheckBlock(r, 0, m_depth == 0, b);
      at = r.End();
    }
  }
  for (size_t i = 0; i < sections.size(); ++i) CheckSection(sections[i], static_cast<uint32_t>(i + 1));
  // Many violations of a block share its start offset; the stable sort keeps those in the order
  // they were found.
  std::stable_sort(m_out.begin(), m_out.end(),
                   [](const HostViolation& a, const HostViolation& b) { return a.offset < b.offset; });
  return m_out;
}

}  // namespace

// An empty result means that no check found a violation. The bytes are needed only during the
// call.
std::vector<HostViolation> CheckHostDocument(std::span<const uint8_t> doc) { return Checker(doc).Run(); }

}  // namespace kw
