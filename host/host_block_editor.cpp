// Editors of a host text block held alone in a buffer: inline and positioned objects and
// the name list. Every offset comes from a checked mapping of the block.
#include <algorithm>

#include "host/host_block_reader.h"
#include "util/unique_string_table.h"

namespace kw {

namespace {

// Pending insertions, applied from the back so that earlier offsets stay valid; at
// equal offsets the one with the lower order ends up first, so orders follow the block
// order of the parts (text, runs, table 5, run extensions, inline-object entries).
struct Splice {
  // Counted in the block as it is before any of the pending insertions.
  size_t offset;
  std::vector<uint8_t> bytes;
  int order;
};

// Applies the insertions; returns the final offset of each, in input order.
std::vector<size_t> ApplySplices(std::vector<uint8_t>& block, const std::vector<Splice>& splices) {
  std::vector<size_t> idx(splices.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    // Of two insertions at offset 100, order 1 with 4 bytes and order 2 with 6, order 2 goes in
    // first and is then pushed back by order 1. They end up at 104 and 100.
    if (splices[a].offset != splices[b].offset) return splices[a].offset > splices[b].offset;
    return splices[a].order > splices[b].order;
  });
  for (size_t i : idx) {
    const Splice& s = splices[i];
    if (s.offset > block.size()) ThrowError(err::kInternal);
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(s.offset), s.bytes.begin(), s.bytes.end());
  }
  std::vector<size_t> finals(splices.size());
  for (size_t i = 0; i < splices.size(); ++i) {
    size_t shift = 0;
    for (size_t j = 0; j < splices.size(); ++j) {
      if (j == i) continue;
      // Counts the bytes that landed in front of this insertion. Two insertions with the same
      // offset and the same order would get one and the same result, so a caller must give them
      // different orders.
      if (splices[j].offset < splices[i].offset ||
          (splices[j].offset == splices[i].offset && splices[j].order < splices[i].order))
        shift += splices[j].bytes.size();
    }
    finals[i] = splices[i].offset + shift;
  }
  return finals;
}

// The buffer must hold exactly one block, with nothing behind it. The reader points into the
// vector, so what it returns holds only until the block changes its size; the editors take their
// offsets first and insert last.
HostBlockReader MapAlone(const std::vector<uint8_t>& block) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, HostBlockReader::kInsertionPoints | HostBlockReader::kCollectNames);
  if (r.End() != block.size()) ThrowError(err::kInconsistentData);
  return r;
}

// Keeps the 32-bit size value at the start of the format header in step with the bytes added or
// removed behind it. The sum is checked in 64 bits, since the delta can be negative when names are
// removed.
void AddToS(std::vector<uint8_t>& block, size_t formatHeader, int64_t delta) {
  ByteWriter w(block);
  int64_t s = int64_t{LoadLE32(block.data() + formatHeader)} + delta;
  if (s < 0 || s > 0xFFFFFFFFll) ThrowError(err::kInternal);
  w.U32At(formatHeader, static_cast<uint32_t>(s));
}

// Overwrites a record with one of the same size, so offsets taken from the mapping stay valid.
template <class T>
void Patch(std::vector<uint8_t>& block, size_t offset, const T& rec) {
  auto bytes = RecordBytes(rec);
  if (!InRange(block.size(), offset, bytes.size())) ThrowError(err::kInternal);
  std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Positions and lengths are 16-bit in the block; one that cannot grow throws instead of wrapping
// to 0.
uint16_t Up(uint32_t v) {
  if (v >= 0xFFFF) ThrowError(err::kInternal);
  return static_cast<uint16_t>(v + 1);
}

// Cells entirely after the position move up; the first cell that reaches it grows.
void ShiftTableCells(std::vector<uint8_t>& block, const HostBlockReader& r, HostTableList list, uint32_t pos) {
  for (size_t t = 0; t < r.TableCount(list); ++t) {
    HostTableHead head = r.Table(list, t);
    bool grown = false;
    for (size_t c = 0; c < head.CellCount(); ++c) {
      HostTableCell cell = r.TableCell(list, t, c);
      size_t at = r.TableOffset(list, t) + recsize::kTableHead + c * recsize::kTableCell;
      if (cell.first > pos) {
        cell.first = Up(cell.first);
        cell.last = Up(cell.last);
      } else if (!grown && cell.last >= pos) {
        cell.last = Up(cell.last);
        grown = true;
      } else {
        continue;
      }
      Patch(block, at, cell);
    }
  }
}

// For position 5, the range 1-4 stays, 3-7 becomes 3-8 and 5-9 becomes 6-10. Unlike a table cell,
// a range that starts at the position moves on and leaves the new character outside.
template <class Rec>
void ShiftRanges(std::vector<uint8_t>& block, const HostBlockReader& r, HostBlockPart part, size_t size,
                 uint32_t pos) {
  for (size_t i = 0; i < r.PartCount(part); ++i) {
    size_t at = r.PartEntries(part) + i * size;
    ByteReader rd(block);
    rd.Seek(at);
    Rec rec = Rec::Read(rd);
    if (rec.Last() < pos) continue;
    rec.SetLast(rec.Last() + 1);
    if (rec.First() >= pos) rec.SetFirst(rec.First() + 1);
    Patch(block, at, rec);
  }
}

}  // namespace

// Adds an inline object and returns the offset of its record, whose body is left zeroed for the
// caller. Either an anchor character already in the text is turned into the object character, or a
// new character is inserted and the ranges that count text positions are adjusted. Changes in
// place come first and insertions last, because an insertion moves what lies behind it.
size_t InsertInlineObject(std::vector<uint8_t>& block, uint32_t position, uint32_t dataSize, bool replaceAnchor,
                          size_t* entryOffset, uint32_t* pendingAnchors) {
  HostBlockReader r = MapAlone(block);
  if (r.CharWidth() != 2) ThrowError(err::kInternal);
  const size_t H = r.FormatHeaderOffset();
  const uint32_t L = r.RawTextLength();
  const uint16_t c5 = r.Count(HostCount::kInlineObjects);
  const bool hasEntries = r.HasPart(HostBlockPart::kInlineEntries);
  // The entries run parallel to the objects, so a block that has them needs one more even when the
  // caller does not ask for its offset.
  const bool makeEntries = hasEntries || entryOffset != nullptr;
  if (uint64_t{dataSize} + recsize::kInlineHead > 0xFFFFFFFFull - block.size()) ThrowError(err::kInternal);
  std::vector<Splice> splices;
  // Collects the growth behind the format header. The two bytes of a new text character lie in
  // front of it and are not counted.
  size_t room = recsize::kInlineHead + dataSize;
  uint16_t flags = r.Flags();
  uint16_t c1 = r.Count(HostCount::kRuns);

  if (replaceAnchor) {
    if (position == 0 || position > L + 1 || r.Text()[position - 1] != kFirstAnchorChar) ThrowError(err::kInternal);
    // One unit replaces another, so no run, paragraph or range has to move.
    StoreLE16(block.data() + textblk::kText + 2 * (position - 1), kReplacedAnchor);
    if (pendingAnchors && *pendingAnchors) --*pendingAnchors;
  } else {
    if (L + 1 > textblk::kMaxTextLength) ThrowError(err::kInternal);
    // Position 0 is taken as 1, and a position past the end as the place right after the text.
    uint32_t pos = std::clamp<uint32_t>(position, 1, L + 1);
    // Runs.
    size_t containing = c1;
    for (size_t i = 0; i < c1; ++i) {
      HostRun run = r.Run(i);
      if (run.length && run.first <= pos && pos < uint32_t{run.first} + run.length) {
        containing = i;
        break;
      }
    }
    for (size_t i = 0; i < c1; ++i) {
      HostRun run = r.Run(i);
      size_t at = r.PartEntries(HostBlockPart::kRuns) + i * recsize::kRun;
      // With a containing run the later runs move by their index; without one, those that start
      // behind the position move.
      if (i == containing) run.length = Up(run.length);
      else if (containing < c1 ? i > containing : run.first > pos) run.first = Up(run.first);
      else continue;
      Patch(block, at, run);
    }
    if (containing == c1) {
      HostRun last = r.Run(c1 - 1);
      // When no run contains the position, the last run grows over the new character. If that run
      // belongs to a field, a copy without the field data is added instead, so that the object
      // stays outside the field.
      if (last.fieldId == 0) {
        last.length = Up(last.length);
        Patch(block, r.PartEntries(HostBlockPart::kRuns) + (c1 - 1) * recsize::kRun, last);
      } else {
        HostRun added = last;
        added.first = static_cast<uint16_t>(pos);
        added.length = 1;
        added.fieldId = 0;
        added.fieldKind = 0;
        added.fieldFlags = 0;
        splices.push_back({r.PartEntries(HostBlockPart::kRuns) + r.PartBytes(HostBlockPart::kRuns),
                           RecordBytes(added), 1});
        room += recsize::kRun;
        // Extensions go with the runs one to one, so an added run needs its own, also freed of
        // field data.
        if (auto ext = r.RunExt(c1 - 1)) {
          ext->fieldByte = 0;
          ext->fieldWord = 0;
          ext->fieldByte2 = 0;
          splices.push_back({r.PartEntries(HostBlockPart::kRunExtensions) + r.PartBytes(HostBlockPart::kRunExtensions),
                             RecordBytes(*ext), 3});
          room += recsize::kRunExt;
        }
        ++c1;
      }
    }
    // Paragraphs.
    bool grown = false;
    for (size_t i = 0; i < r.ParagraphCount(); ++i) {
      HostParagraph p = r.Paragraph(i);
      size_t at = r.PartEntries(HostBlockPart::kParagraphs) + i * recsize::kParagraph;
      if (grown) {
        p.first = Up(p.first);
        p.last = Up(p.last);
      } else if (p.last >= pos || i + 1 == r.ParagraphCount()) {
        p.last = Up(p.last);
        grown = true;
      } else {
        continue;
      }
      Patch(block, at, p);
    }
    ShiftTableCells(block, r, HostTableList::kTable6, pos);
    ShiftTableCells(block, r, HostTableList::kFurther, pos);
    ShiftTableCells(block, r, HostTableList::kMain, pos);
    grown = false;
    for (size_t i = 0; i < r.PartCount(HostBlockPart::kSectionRanges); ++i) {
      HostSectionRange sr = r.SectionRange(i);
      size_t at = r.PartEntries(HostBlockPart::kSectionRanges) + i * recsize::kSectionRange;
      if (grown) {
        sr.first = Up(sr.first);
        sr.last = Up(sr.last);
      } else if (sr.last >= pos || i + 1 == r.PartCount(HostBlockPart::kSectionRanges)) {
        sr.last = Up(sr.last);
        grown = true;
      } else {
        continue;
      }
      Patch(block, at, sr);
    }
    ShiftRanges<HostBookmark>(block, r, HostBlockPart::kBookmarks, recsize::kBookmark, pos);
    ShiftRanges<HostPermissionRange>(block, r, HostBlockPart::kEditableRanges, recsize::kPermission, pos);
    ShiftRanges<HostRevisionMark>(block, r, HostBlockPart::kTrackedChanges, recsize::kRevision, pos);
    std::vector<uint8_t> ch(2);
    StoreLE16(ch.data(), kReplacedAnchor);
    splices.push_back({textblk::kText + 2 * size_t{pos - 1}, ch, 0});
    // The length shares its 32-bit word with the marker: length in the low half, marker in the
    // high half.
    StoreLE32(block.data(), (L + 1) | (textblk::kUtf16Marker << 16));
  }

  // The table-5 record and its entry, in the table at the place of the object's
  // character among the block's U+0001 characters (the records follow them in order).
  const std::u16string_view text = r.Text();
  const size_t before = std::min<size_t>(replaceAnchor ? position - 1 : std::clamp<uint32_t>(position, 1, L + 1) - 1,
                                         text.size());
  // With objects at positions 2 and 8 and a new one at 5, one object character lies before it, so
  // k is 1 and the record goes between the two. The limit c5 keeps the index within the table when
  // the text has more such characters than records.
  const size_t k = std::min<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(before),
                                               kReplacedAnchor),
                                    c5);
  const size_t recordAt =
      k < c5 ? static_cast<size_t>(r.InlineObject(k).data() - block.data())
             : r.PartEntries(HostBlockPart::kInlineObjects) + r.PartBytes(HostBlockPart::kInlineObjects);
  std::vector<uint8_t> record(recsize::kInlineHead + dataSize, 0);
  StoreLE32(record.data() + kInlineHeadBodyLength, dataSize);
  size_t recordIndex = splices.size();
  splices.push_back({recordAt, std::move(record), 2});
  size_t entryIndex = SIZE_MAX;
  if (makeEntries) {
    if (hasEntries) {
      entryIndex = splices.size();
      splices.push_back({r.PartEntries(HostBlockPart::kInlineEntries) + k * recsize::kInlineEntry,
                         std::vector<uint8_t>(recsize::kInlineEntry, 0), 4});
      room += recsize::kInlineEntry;
    } else {
      // A new part: zeroed entries for every object, the new one last.
      entryIndex = splices.size();
      // The part has no count of its own; its length follows from the number of objects, which is
      // why it needs c5 + 1 entries at once.
      splices.push_back({r.PartOffset(HostBlockPart::kInlineEntries),
                         std::vector<uint8_t>(recsize::kInlineEntry * (size_t{c5} + 1), 0), 4});
      room += recsize::kInlineEntry * (size_t{c5} + 1);
      flags |= blkflag::kInlineObjectEntries;
    }
  }
  // Header: S, c1, c5, flags (the header sits before every splice but the text one).
  AddToS(block, H, static_cast<int64_t>(room));
  ByteWriter w(block);
  w.U16At(H + textblk::kCounts + 2 * static_cast<size_t>(HostCount::kRuns), c1);
  if (c5 == 0xFFFF) ThrowError(err::kInternal);
  w.U16At(H + textblk::kCounts + 2 * static_cast<size_t>(HostCount::kInlineObjects), static_cast<uint16_t>(c5 + 1));
  w.U16At(H + textblk::kFlags, flags);

  auto finals = ApplySplices(block, splices);
  if (entryOffset && entryIndex != SIZE_MAX) {
    *entryOffset = finals[entryIndex] + (hasEntries ? 0 : recsize::kInlineEntry * k);
  }
  return finals[recordIndex];
}

// Adds one zeroed record of `size` bytes, which the caller fills at the returned offset. A size
// that leaves nothing behind the record head changes nothing and returns 0.
size_t AppendPositionedObject(std::vector<uint8_t>& block, uint32_t size) {
  if (size <= recsize::kPositionedHead) return 0;
  HostBlockReader r = MapAlone(block);
  const size_t H = r.FormatHeaderOffset();
  std::vector<Splice> splices;
  if (r.HasPart(HostBlockPart::kPositionedObjects)) {
    uint32_t n = r.PartCount(HostBlockPart::kPositionedObjects);
    if (n == 0xFFFF) ThrowError(err::kInternal);
    ByteWriter w(block);
    w.U16At(r.PartOffset(HostBlockPart::kPositionedObjects), static_cast<uint16_t>(n + 1));
    AddToS(block, H, size);
    splices.push_back({r.PartEntries(HostBlockPart::kPositionedObjects) + r.PartBytes(HostBlockPart::kPositionedObjects),
                       std::vector<uint8_t>(size, 0), 0});
    return ApplySplices(block, splices)[0];
  }
  ByteWriter w(block);
  // A block without the part gets the flag and a new part that starts with a 16-bit count of 1.
  // For a size of 60 the block grows by 62 bytes, and the result skips the two count bytes.
  w.U16At(H + textblk::kFlags, static_cast<uint16_t>(r.Flags() | blkflag::kPositionedObjects));
  AddToS(block, H, int64_t{size} + 2);
  std::vector<uint8_t> part(size_t{size} + 2, 0);
  StoreLE16(part.data(), 1);
  splices.push_back({r.PartOffset(HostBlockPart::kPositionedObjects), std::move(part), 0});
  return ApplySplices(block, splices)[0] + 2;
}

// Adds all records with a single mapping and a single insertion. Returns the offset of the first;
// the others follow without a gap, so a caller finds them by adding up the sizes. No records give
// 0.
size_t AppendPositionedObjects(std::vector<uint8_t>& block, std::span<const std::vector<uint8_t>> records) {
  size_t total = 0;
  for (const auto& record : records) {
    // All records are checked before the block is touched.
    if (record.size() <= recsize::kPositionedHead) ThrowError(err::kInternal);
    total += record.size();
  }
  if (records.empty()) return 0;
  HostBlockReader r = MapAlone(block);
  const bool hadPart = r.HasPart(HostBlockPart::kPositionedObjects);
  // The records in one piece; a new part starts with its u16 count.
  const size_t lead = hadPart ? 0 : 2;
  total += lead;
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  // Leaves two zero bytes in front for the count of a new part, which is stored once the total is
  // known.
  bytes.resize(lead);
  for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  const size_t H = r.FormatHeaderOffset();
  std::vector<Splice> splices;
  const uint32_t had = hadPart ? r.PartCount(HostBlockPart::kPositionedObjects) : 0;
  // The block counts its positioned objects in 16 bits.
  if (uint64_t{had} + records.size() > 0xFFFF) ThrowError(err::kInconsistentData);
  const auto count = static_cast<uint16_t>(had + records.size());
  ByteWriter w(block);
  if (hadPart) {
    w.U16At(r.PartOffset(HostBlockPart::kPositionedObjects), count);
    AddToS(block, H, static_cast<int64_t>(bytes.size()));
    splices.push_back({r.PartEntries(HostBlockPart::kPositionedObjects) + r.PartBytes(HostBlockPart::kPositionedObjects),
                       std::move(bytes), 0});
    return ApplySplices(block, splices)[0];
  }
  w.U16At(H + textblk::kFlags, static_cast<uint16_t>(r.Flags() | blkflag::kPositionedObjects));
  AddToS(block, H, static_cast<int64_t>(bytes.size()));
  StoreLE16(bytes.data(), count);
  splices.push_back({r.PartOffset(HostBlockPart::kPositionedObjects), std::move(bytes), 0});
  return ApplySplices(block, splices)[0] + 2;
}

// Replaces the whole name part; an empty list removes the part together with its flag. Indexes
// stored elsewhere count by position in this list, so a caller that keeps them must keep the order
// of the names.
void RewriteBlockNames(std::vector<uint8_t>& block, const std::vector<std::u16string>& names) {
  HostBlockReader r = MapAlone(block);
  const size_t H = r.FormatHeaderOffset();
  const bool had = r.HasPart(HostBlockPart::kNames);
  if (!had && names.empty()) return;
  if (names.size() > 0xFFFF) ThrowError(err::kInternal);
  std::vector<uint8_t> part;
  if (!names.empty()) {
    ByteSink s(part);
    s.U16(static_cast<uint16_t>(names.size()));
    // The names "ab" and "c" take 2 bytes for the count, 6 for the first with its zero and 4 for
    // the second, 12 in all.
    for (const auto& n : names) {
      s.U16String(n);
      s.U16(0);
    }
  }
  size_t at = r.PartOffset(HostBlockPart::kNames);
  // The 2 is the count in front of the names, which PartBytes leaves out.
  size_t oldSize = had ? 2 + r.PartBytes(HostBlockPart::kNames) : 0;
  uint16_t flags = r.Flags();
  if (names.empty()) flags = static_cast<uint16_t>(flags & ~blkflag::kNameList);
  else flags |= blkflag::kNameList;
  ByteWriter w(block);
  w.U16At(H + textblk::kFlags, flags);
  AddToS(block, H, static_cast<int64_t>(part.size()) - static_cast<int64_t>(oldSize));
  auto pos = block.begin() + static_cast<std::ptrdiff_t>(at);
  block.erase(pos, pos + static_cast<std::ptrdiff_t>(oldSize));
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
}

// Turns a 1-based index into the shared table into a 1-based index into the block's own names. An
// index of 0 or past the table becomes 0, no name.
void RemapBlockName(std::vector<uint8_t>& block, const UniqueStringTable& table, uint32_t& index) {
  if (index == 0 || index > table.Count()) {
    index = 0;
    return;
  }
  std::vector<std::u16string> names;
  ReadBlockNames(block, names);
  const std::u16string& name = table.At(index);
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) {
    index = static_cast<uint32_t>(it - names.begin() + 1);
    return;
  }
  // A new name goes to the end, so indexes already in the block keep their meaning: with two names
  // present it becomes 3. The block grows here, so offsets taken earlier behind the name part no
  // longer hold.
  names.push_back(name);
  index = static_cast<uint32_t>(names.size());
  RewriteBlockNames(block, names);
}

}  // namespace kw
