/*
 * Edits a text block in place, working from the offsets of a single parse. BlockEdit parses the
 * buffer, patches fields at once, queues deletions and closes the gaps in Commit, so until then
 * offsets refer to the block at its old length. Removing characters turns the positions into a
 * sorted list, wraps it in a PositionMap and passes the tables that hold positions through it
 * before one Commit. Inserting an object record goes another way: InsertInlineObject makes the
 * room and the fields are filled afterwards. Each removal parses the block anew, and offsets a
 * caller took before a call may no longer hold after it.
 */
#include "host/host_block_object_edits.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "host/host_objects.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

using RunBytes = std::array<uint8_t, BlockFormatting::kRunSize>;

// The block must fill the buffer exactly: parsing starts at offset 0 and has to end at the last
// byte. The check for two-byte characters is what lets the text edits below find character p at
// byte 2 * (p - 1) of the text.
HostBlockReader MapAlone(const std::vector<uint8_t>& block) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kInsertionPoints | HostBlockReader::kCollectNames);
  if (r.End() != block.size()) ThrowError(err::kInconsistentData);
  if (r.CharWidth() != 2) ThrowError(err::kInternal);  // the import writes UTF-16 text only
  return r;
}

// Changes of one block: fields patched in place at once, regions deleted when the edit
// is committed (one pass, whatever their number), the size word following them.
class BlockEdit {
 public:
  explicit BlockEdit(std::vector<uint8_t>& block) : m_block(block), m_reader(MapAlone(block)) {}
  const HostBlockReader& R() const { return m_reader; }

  void Put16(size_t at, uint16_t v) {
    if (!InRange(m_block.size(), at, 2)) ThrowError(err::kInternal);
    StoreLE16(m_block.data() + at, v);
  }
  void Put32(size_t at, uint32_t v) {
    if (!InRange(m_block.size(), at, 4)) ThrowError(err::kInternal);
    StoreLE32(m_block.data() + at, v);
  }
  // Only queues the region, so offsets from the reader stay usable for later Put and Delete calls.
  // Regions may be queued in any order but must not overlap, which Commit checks; a zero length is
  // ignored.
  void Delete(size_t at, size_t length) {
    if (!length) return;
    if (!InRange(m_block.size(), at, length)) ThrowError(err::kInternal);
    m_deletions.emplace_back(at, length);
  }
  void SetCount(HostCount c, size_t value) {
    if (value > 0xFFFF) ThrowError(err::kInternal);
    Put16(m_reader.FormatHeaderOffset() + textblk::kCounts + 2 * static_cast<size_t>(c), static_cast<uint16_t>(value));
  }
  void SetFlags(uint16_t flags) { Put16(m_reader.FormatHeaderOffset() + textblk::kFlags, flags); }

  void Commit() {
    // Patched fields are already in the block, so without deletions nothing is left to do and the
    // size word stays right.
    if (m_deletions.empty()) return;
    std::sort(m_deletions.begin(), m_deletions.end());
    const size_t sizeWord = m_reader.FormatHeaderOffset();
    uint64_t afterHeader = 0;
    // Sorted regions may touch but not overlap: after 20 bytes at 40, the next may start at 60 but
    // not at 59. Regions behind the size word add to afterHeader; those in front, such as text
    // characters, must end before it and leave the stored size alone. A region that cuts into the
    // size word itself is an error.
    for (size_t i = 0; i < m_deletions.size(); ++i) {
      const auto [at, n] = m_deletions[i];
      if (i > 0 && at < m_deletions[i - 1].first + m_deletions[i - 1].second) ThrowError(err::kInternal);
      if (at >= sizeWord + 4) afterHeader += n;
      else if (at + n > sizeWord) ThrowError(err::kInternal);
    }
    const uint32_t s = LoadLE32(m_block.data() + sizeWord);
    if (afterHeader > s) ThrowError(err::kInternal);
    // Stored before the copy because sizeWord is an offset in the old layout; the copy then
    // carries the new value along.
    StoreLE32(m_block.data() + sizeWord, static_cast<uint32_t>(s - afterHeader));
    std::vector<uint8_t> out;
    out.reserve(m_block.size());
    size_t from = 0;
    // Copies the stretches between the deleted regions, so each kept byte moves once however many
    // regions there are.
    for (const auto& [at, n] : m_deletions) {
      out.insert(out.end(), m_block.begin() + static_cast<std::ptrdiff_t>(from),
                 m_block.begin() + static_cast<std::ptrdiff_t>(at));
      from = at + n;
    }
    out.insert(out.end(), m_block.begin() + static_cast<std::ptrdiff_t>(from), m_block.end());
    m_block = std::move(out);
    m_deletions.clear();
  }

 private:
  // The caller's vector, not a copy. Once Commit has removed something, the offsets known to
  // m_reader no longer fit it, so further edits need a new BlockEdit.
  std::vector<uint8_t>& m_block;
  HostBlockReader m_reader;
  std::vector<std::pair<size_t, size_t>> m_deletions;
};

uint16_t RunFont(const RunBytes& r) { return LoadLE16(r.data()); }
uint16_t RunFirst(const RunBytes& r) { return LoadLE16(r.data() + 2); }
uint16_t RunLength(const RunBytes& r) { return LoadLE16(r.data() + 4); }
uint16_t RunFieldId(const RunBytes& r) { return LoadLE16(r.data() + 12); }

size_t RunEntry(const HostBlockReader& r, size_t i) { return r.PartEntries(HostBlockPart::kRuns) + i * recsize::kRun; }

// The extension table runs parallel to the runs by index, so entry i must go from both or later
// runs would take on their neighbours' extensions.
void DeleteRun(BlockEdit& e, size_t i) {
  const HostBlockReader& r = e.R();
  e.Delete(RunEntry(r, i), recsize::kRun);
  if (r.HasPart(HostBlockPart::kRunExtensions))
    e.Delete(r.PartEntries(HostBlockPart::kRunExtensions) + i * recsize::kRunExt, recsize::kRunExt);
}

void DeleteFont(BlockEdit& e, size_t i) {
  const HostBlockReader& r = e.R();
  e.Delete(r.PartEntries(HostBlockPart::kFonts) + i * recsize::kFont, recsize::kFont);
  if (r.HasPart(HostBlockPart::kFontExtensions))
    e.Delete(r.PartEntries(HostBlockPart::kFontExtensions) + i * recsize::kFontExt, recsize::kFontExt);
}

// Offset of field-data record i and its length.
std::pair<size_t, size_t> FieldDataRecord(const HostBlockReader& r, size_t i) {
  const HostBlockReader::FieldData fd = r.FieldDataAt(i);
  // The reader gives only the data bytes, as a span into its buffer; the distance from the
  // buffer's start is their offset, and the record's head lies directly before them.
  const size_t data = static_cast<size_t>(fd.data.data() - r.Buffer().data());
  return {data - recsize::kFieldDataHead, recsize::kFieldDataHead + fd.data.size()};
}

// Removes the field-data records whose key is in `keys`.
void DeleteFieldData(BlockEdit& e, const std::set<uint16_t>& keys) {
  if (keys.empty()) return;
  const HostBlockReader& r = e.R();
  size_t removed = 0;
  for (size_t i = 0; i < r.FieldDataCount(); ++i) {
    if (!keys.count(r.FieldDataAt(i).head.fieldId)) continue;
    const auto [at, n] = FieldDataRecord(r, i);
    e.Delete(at, n);
    ++removed;
  }
  if (removed) e.SetCount(HostCount::kFieldData, r.FieldDataCount() - removed);
}

// Positions after the removal of the sorted positions `removed`: a first position (or a
// point) moves down for every removed character before it, a last position for every one
// up to and including it.
struct PositionMap {
  // A view of the caller's list, which must be sorted, free of duplicates and outlive the map.
  // With {3, 7} removed, First(8) is 6 and Last(7) is 5; the range 3..3 becomes 3..2, and a last
  // below the first is how an emptied range shows.
  std::span<const uint32_t> removed;
  // How many removed positions lie before v.
  uint32_t Before(uint32_t v) const {
    return static_cast<uint32_t>(std::lower_bound(removed.begin(), removed.end(), v) - removed.begin());
  }
  uint32_t First(uint32_t v) const { return v - Before(v); }
  uint32_t Last(uint32_t v) const {
    return v - static_cast<uint32_t>(std::upper_bound(removed.begin(), removed.end(), v) - removed.begin());
  }
};

// Works on record types that start with two 32-bit positions, first and last, which are patched at
// offsets 0 and 4. A cleared part flag goes only into `flags`; the caller writes it to the block
// after the last section.
template <class Rec>
void ShiftRangeSection(BlockEdit& e, HostBlockPart part, size_t size, uint16_t flag, const PositionMap& map,
                       uint16_t& flags) {
  const HostBlockReader& r = e.R();
  if (!r.HasPart(part)) return;
  const uint32_t n = r.PartCount(part);
  uint32_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = r.PartEntries(part) + i * size;
    ByteReader rd(r.Buffer());
    rd.Seek(at);
    Rec rec = Rec::Read(rd);
    const uint32_t first = map.First(rec.First()), last = map.Last(rec.Last());
    // Drops just the ranges this edit emptied. With 5 removed, 5..5 becomes 5..4 and goes, while a
    // range stored as 5..4 from the start is kept.
    if (rec.First() <= rec.Last() && last < first) {
      e.Delete(at, size);
      continue;
    }
    ++kept;
    e.Put32(at, first);
    e.Put32(at + 4, last);
  }
  if (kept == n) return;
  // With no record left, the part's two-byte count word goes too and the flag that announces the
  // part is cleared; both must happen together, or a reader would look for a part that is not
  // there. A part that had no records to begin with has returned above and stays.
  if (kept == 0) {
    e.Delete(r.PartOffset(part), 2);
    flags = static_cast<uint16_t>(flags & ~flag);
  } else {
    e.Put16(r.PartOffset(part), static_cast<uint16_t>(kept));
  }
}

void ShiftTableCells(BlockEdit& e, const PositionMap& map) {
  const HostBlockReader& r = e.R();
  for (HostTableList list : {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain}) {
    for (size_t t = 0; t < r.TableCount(list); ++t) {
      const HostTableHead head = r.Table(list, t);
      for (size_t c = 0; c < head.CellCount(); ++c) {
        const HostTableCell cell = r.TableCell(list, t, c);
        const size_t at = r.TableOffset(list, t) + recsize::kTableHead + c * recsize::kTableCell;
        // Cell positions are 16-bit words, first then last, at the start of the cell record. Cells
        // are never deleted here, so the table heads keep their cell counts.
        e.Put16(at, static_cast<uint16_t>(map.First(cell.first)));
        e.Put16(at + 2, static_cast<uint16_t>(map.Last(cell.last)));
      }
    }
  }
}

}  // namespace

BlockFormatting LoadBlockFormatting(const HostBlockReader& block) {
  BlockFormatting f;
  // The new arrays are zero-filled, so without the extension part the last 18 bytes of each run
  // are equal and do not disturb SameRunAttributes.
  f.runs.resize(block.RunCount());
  const std::span<const uint8_t> buffer = block.Buffer();
  for (size_t i = 0; i < f.runs.size(); ++i) {
    ByteReader r(buffer);
    std::copy_n(r.BytesAt(RunEntry(block, i), recsize::kRun).begin(), recsize::kRun, f.runs[i].begin());
    if (block.HasPart(HostBlockPart::kRunExtensions)) {
      auto ext = r.BytesAt(block.PartEntries(HostBlockPart::kRunExtensions) + i * recsize::kRunExt, recsize::kRunExt);
      std::copy(ext.begin(), ext.end(), f.runs[i].begin() + recsize::kRun);
    }
  }
  f.fonts.reserve(block.Count(HostCount::kFonts));
  for (size_t i = 0; i < block.Count(HostCount::kFonts); ++i) f.fonts.push_back(block.LoadFont(i));
  return f;
}

bool SameRunAttributes(const RunBytes& a, const RunBytes& b) noexcept {
  // Skips the three leading 16-bit words: font, first position and length. The field id at offset
  // 12 is compared, so runs with different field data never count as alike; callers compare the
  // font themselves.
  return std::memcmp(a.data() + 6, b.data() + 6, BlockFormatting::kRunSize - 6) == 0;
}

uint8_t TransparencyByte(int32_t opacity) noexcept {
  if (opacity >= 0x10000) return 0;
  // The difference is taken in 64 bits because a very negative opacity would overflow 32. Opacity
  // 0 gives 255; a negative one, such as -0x10000, would give 510 and is clamped to 255.
  return static_cast<uint8_t>(std::clamp<int64_t>(MulDiv64(0x10000 - int64_t{opacity}, 255, 0x10000), 0, 255));
}

size_t InsertObjectRecord(std::vector<uint8_t>& block, uint32_t position, uint32_t recordSize, uint32_t nameId,
                          int32_t opacity, int32_t width, int32_t height, bool anchorPresent) {
  // Both checks come before the block is touched. Without this one the subtraction of the head
  // size below would wrap around to a huge length.
  if (recordSize < recsize::kInlineHead) ThrowError(err::kInternal);
  if (nameId > 0xFFFF) ThrowError(err::kInconsistentData);
  size_t entry = 0;
  const size_t record = InsertInlineObject(block, position, recordSize - recsize::kInlineHead, anchorPresent, &entry);
  // The spans are made only after the insertion, since growing the vector can move its storage.
  std::span<uint8_t> head(block.data() + record, recsize::kInlineHead);
  SetHeadField(head, HeadForm::kInline, HeadField::kNaturalWidth, width);
  SetHeadField(head, HeadForm::kInline, HeadField::kNaturalHeight, height);
  if (!InRange(block.size(), entry, recsize::kInlineEntry)) ThrowError(err::kInternal);
  std::span<uint8_t> e(block.data() + entry, recsize::kInlineEntry);
  SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNameId, nameId);
  SetHeadField(e, HeadForm::kInlineEntry, HeadField::kTransparency, TransparencyByte(opacity));
  SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNaturalWidth, std::max(width, 0));
  SetHeadField(e, HeadForm::kInlineEntry, HeadField::kNaturalHeight, std::max(height, 0));
  return record;
}

uint32_t RemoveAnchorCharacters(std::vector<uint8_t>& block, std::span<const uint32_t> positions) {
  if (positions.empty()) return 0;
  BlockEdit e(block);
  const HostBlockReader& r = e.R();
  const uint32_t L = r.RawTextLength();
  std::vector<uint32_t> removed;
  removed.reserve(positions.size());
  for (uint32_t p : positions) {
    // Unsuitable positions are skipped without an error and do not count in the result. Paragraph
    // ends stay so that the number of paragraphs still matches the text.
    if (p == 0 || p > L) continue;
    const char16_t c = r.Text()[p - 1];
    if (c == kReplacedAnchor || c == kParagraphEnd) continue;
    removed.push_back(p);
  }
  std::sort(removed.begin(), removed.end());
  // A position given twice would queue the same two bytes twice, which Commit rejects as an
  // overlap, and would shift everything behind it one too far.
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  if (removed.empty()) return 0;
  const PositionMap map{removed};
  uint16_t flags = r.Flags();

  // The text and its length word (UTF-16 mark in the high half).
  for (uint32_t p : removed) e.Delete(textblk::kText + 2 * size_t{p - 1}, 2);
  e.Put32(textblk::kLengthWord, (L - static_cast<uint32_t>(removed.size())) | (textblk::kUtf16Marker << 16));

  // Runs: shrink, drop the emptied ones, merge the neighbours they leave alike.
  BlockFormatting fmt = LoadBlockFormatting(r);
  const size_t runCount = fmt.runs.size();
  std::vector<bool> emptied(runCount, false), merged(runCount, false);
  std::vector<uint32_t> length(runCount);
  for (size_t i = 0; i < runCount; ++i) {
    const uint32_t first = RunFirst(fmt.runs[i]), len = RunLength(fmt.runs[i]);
    // Takes off the removed positions that lie in first .. first + len - 1. A run of 3 at position
    // 5 with 6 removed gives 3 - (1 - 0) = 2. Runs that had length 0 before are not marked as
    // emptied.
    length[i] = len - (map.Before(first + len) - map.Before(first));
    emptied[i] = len > 0 && length[i] == 0;
  }
  size_t previous = SIZE_MAX;
  bool gap = false;
  for (size_t i = 0; i < runCount; ++i) {
    if (emptied[i]) {
      gap = true;
      continue;
    }
    // Merges only across a gap left by emptied runs; equal neighbours that were already side by
    // side stay separate. Lengths 5, 1, 3 with the middle run emptied and the outer two alike
    // become one run of 8, and the third record is deleted.
    if (gap && previous != SIZE_MAX && RunFont(fmt.runs[previous]) == RunFont(fmt.runs[i]) &&
        SameRunAttributes(fmt.runs[previous], fmt.runs[i])) {
      length[previous] += length[i];
      merged[i] = true;
    } else {
      previous = i;
    }
    gap = false;
  }
  // A font or field key is given up only if an emptied run used it and no remaining run does.
  // Fonts that no run used before the edit are left alone. Merged runs count as kept, which
  // changes nothing because they share font and key with the run that absorbs them.
  std::set<uint16_t> goneFields, keptFields, goneFonts, keptFonts;
  for (size_t i = 0; i < runCount; ++i) {
    if (emptied[i]) {
      if (RunFieldId(fmt.runs[i])) goneFields.insert(RunFieldId(fmt.runs[i]));
      goneFonts.insert(RunFont(fmt.runs[i]));
    } else {
      if (RunFieldId(fmt.runs[i])) keptFields.insert(RunFieldId(fmt.runs[i]));
      keptFonts.insert(RunFont(fmt.runs[i]));
    }
  }
  std::vector<uint16_t> deadFonts;  // 1-based, ascending
  for (uint16_t f : goneFonts)
    if (!keptFonts.count(f) && f >= 1 && f <= r.Count(HostCount::kFonts)) deadFonts.push_back(f);
  size_t runsLeft = 0;
  for (size_t i = 0; i < runCount; ++i) {
    if (emptied[i] || merged[i]) {
      DeleteRun(e, i);
      continue;
    }
    ++runsLeft;
    const uint16_t font = RunFont(fmt.runs[i]);
    // Each deleted font with a lower number moves this one down by one: with 2 and 4 deleted, font
    // 5 becomes 3 and font 3 becomes 2. The binary search relies on the ascending order that the
    // set gave deadFonts.
    const auto below = std::lower_bound(deadFonts.begin(), deadFonts.end(), font) - deadFonts.begin();
    const size_t at = RunEntry(r, i);
    e.Put16(at, static_cast<uint16_t>(font - below));
    e.Put16(at + 2, static_cast<uint16_t>(map.First(RunFirst(fmt.runs[i]))));
    e.Put16(at + 4, static_cast<uint16_t>(length[i]));
  }
  e.SetCount(HostCount::kRuns, runsLeft);
  for (uint16_t f : deadFonts) DeleteFont(e, f - 1u);
  e.SetCount(HostCount::kFonts, r.Count(HostCount::kFonts) - deadFonts.size());
  std::set<uint16_t> deadFields;
  for (uint16_t id : goneFields)
    if (!keptFields.count(id)) deadFields.insert(id);
  DeleteFieldData(e, deadFields);

  // Paragraphs, section ranges and table cells.
  for (size_t i = 0; i < r.ParagraphCount(); ++i) {
    const HostParagraph p = r.Paragraph(i);
    const size_t at = r.PartEntries(HostBlockPart::kParagraphs) + i * recsize::kParagraph;
    e.Put16(at + 2, static_cast<uint16_t>(map.First(p.first)));
    e.Put16(at + 4, static_cast<uint16_t>(map.Last(p.last)));
  }
  for (size_t i = 0; i < r.PartCount(HostBlockPart::kSectionRanges); ++i) {
    const HostSectionRange s = r.SectionRange(i);
    const size_t at = r.PartEntries(HostBlockPart::kSectionRanges) + i * recsize::kSectionRange;
    e.Put16(at + 2, static_cast<uint16_t>(map.First(s.first)));
    e.Put16(at + 4, static_cast<uint16_t>(map.Last(s.last)));
  }
  ShiftTableCells(e, map);

  // Anchors of positioned objects and inline entries, and marks.
  for (size_t i = 0; i < r.PositionedObjectCount(); ++i) {
    const auto rec = r.PositionedObject(i);
    const size_t head = static_cast<size_t>(rec.data() - r.Buffer().data());
    const size_t at = head + PlaceOf(HeadForm::kPositioned, HeadField::kAnchorPosition).offset;
    // Anchors are points, so First applies: one on a removed character keeps its place in the text
    // and now stands at the character that followed. With 4 removed, anchor 4 stays 4 and anchor 5
    // also becomes 4.
    e.Put32(at, map.First(LoadLE32(block.data() + at)));
  }
  if (r.HasPart(HostBlockPart::kInlineEntries)) {
    for (size_t i = 0; i < r.PartCount(HostBlockPart::kInlineEntries); ++i) {
      const size_t at = r.PartEntries(HostBlockPart::kInlineEntries) + i * recsize::kInlineEntry +
                        PlaceOf(HeadForm::kInlineEntry, HeadField::kAnchorPosition).offset;
      e.Put32(at, map.First(LoadLE32(block.data() + at)));
    }
  }
  for (size_t i = 0; i < r.MarkCount(); ++i) {
    const size_t at = r.PartEntries(HostBlockPart::kMarks) + i * recsize::kMark;
    e.Put32(at, map.First(r.Mark(i).Position()));
  }

  // The range records; an emptied one goes, and the last of its kind with its part.
  ShiftRangeSection<HostBookmark>(e, HostBlockPart::kBookmarks, recsize::kBookmark, blkflag::kBookmarks, map, flags);
  ShiftRangeSection<HostPermissionRange>(e, HostBlockPart::kEditableRanges, recsize::kPermission,
                                         blkflag::kEditableRanges, map, flags);
  ShiftRangeSection<HostRevisionMark>(e, HostBlockPart::kTrackedChanges, recsize::kRevision, blkflag::kTrackedChanges,
                                      map, flags);
  // Must come after the three range sections, which may clear bits in `flags`, and before Commit,
  // while the header offset still holds.
  e.SetFlags(flags);
  e.Commit();
  return static_cast<uint32_t>(removed.size());
}

bool RemoveAnchorCharacter(std::vector<uint8_t>& block, uint32_t position) {
  const uint32_t p[1] = {position};
  return RemoveAnchorCharacters(block, p) == 1;
}

// The runs are not looked at, so the caller must know that none still needs the key. If no record
// has it, the block stays as it was.
void RemoveRunDataRecord(std::vector<uint8_t>& block, uint16_t key) {
  BlockEdit e(block);
  DeleteFieldData(e, {key});
  e.Commit();
}

void RemoveUnusedFont(std::vector<uint8_t>& block, uint16_t font) {
  BlockEdit e(block);
  const HostBlockReader& r = e.R();
  if (font == 0 || font > r.Count(HostCount::kFonts)) return;
  // The whole search comes before the first Put16, because patches take effect at once and a font
  // still in use must leave the block unchanged.
  for (size_t i = 0; i < r.RunCount(); ++i)
    if (r.Run(i).fontIndex == font) return;
  for (size_t i = 0; i < r.RunCount(); ++i) {
    const uint16_t f = r.Run(i).fontIndex;
    // Keeps the runs pointing at the same fonts once the table closes up: with font 2 removed, a
    // run using 3 now says 2.
    if (f > font) e.Put16(RunEntry(r, i), static_cast<uint16_t>(f - 1));
  }
  DeleteFont(e, font - 1u);
  e.SetCount(HostCount::kFonts, r.Count(HostCount::kFonts) - 1u);
  e.Commit();
}

}  // namespace kw
