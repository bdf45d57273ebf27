// Serialises a builder into one host text block: the counts and record tables, the
// extensions the import always writes, the section marks and the block's own name list.
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/paragraph_builder.h"

namespace kw {

namespace {

constexpr uint16_t kBaseFlags = 0x001D;  // font, paragraph-format, run and paragraph extensions
constexpr uint16_t kSectionMarksFlag = 0x0080;
constexpr uint16_t kNameListFlag = 0x0100;
constexpr uint16_t kObjectEntriesFlag = 0x0200;
constexpr uint16_t kBookmarksFlag = 0x1000;
constexpr uint16_t kCellFormatExtensionsFlag = 0x0400;
constexpr uint16_t kTablesFlag = 0x0800;
constexpr uint16_t kPermissionsFlag = 0x2000;
constexpr uint16_t kRevisionsFlag = 0x4000;
constexpr uint16_t kSecondFlagWordFlag = 0x8000;
constexpr uint16_t kCellExtrasBit = 0x0001;  // of the second flag word

uint16_t CheckedCount(size_t n) {
  if (n > 0xFFFF) ThrowError(err::kInconsistentData);
  return static_cast<uint16_t>(n);
}

// Whether the first n units hold a U+0000, tested four units at a time (a lane is zero
// exactly when subtracting one borrows into its top bit while the lane's top bit was clear).
bool HasNulUnit(const char16_t* text, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t x = 0;
    std::memcpy(&x, text + i, sizeof x);
    if ((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) return true;
  }
  for (; i < n; ++i)
    if (text[i] == u'\0') return true;
  return false;
}

void WriteRun(ByteWriter& w, const RunRecord& r) {
  w.U16(r.formatIndex);
  w.U16(static_cast<uint16_t>(r.first));
  w.U16(static_cast<uint16_t>(r.length));
  w.I16(r.vertical);
  w.U32(r.colour);
  w.U16(static_cast<uint16_t>(r.fieldId));  // ids stay below 65536 (RenumberFields)
  w.U8(r.fieldFlags);
  w.U8(r.fieldKind);
  w.U32(r.background);
}

void WriteRunExtension(ByteWriter& w, const RunRecord& r) {
  w.U16(r.styleIndex);
  w.U8(r.dataByte);
  w.U8(r.reserved27);
  w.U16(r.language);
  w.U32(r.dataWord);
  w.U8(r.dataByte2);
  w.U16(r.placeholderWidth);
  w.Bytes(r.reserved37);
}

}  // namespace

void ParagraphBuilder::BuildTextBlock(TBlockList& blocks) {
  const uint64_t t = m_text.size();
  if (t == 0) ThrowError(err::kInternal);
  const uint64_t l = t - 1;
  // A final mark beyond position 65535 could not be addressed: the splitter must have cut.
  if (l > kMaxBlockCharacters) ThrowError(err::kInternal);
  // U+0000 ends a story: one inside the text would cut the story short in the host.
  if (HasNulUnit(m_text.data(), static_cast<size_t>(l))) ThrowError(err::kInternal);

  const uint16_t r = CheckedCount(m_runs.size());
  const uint16_t c = CheckedCount(m_charFormats.Size());
  const uint16_t p = CheckedCount(m_paragraphs.size());
  const uint16_t f = CheckedCount(m_paraFormats.Size());
  const uint16_t marks = CheckedCount(m_sectionMarks.size());

  // Names that the paragraph formats refer to, re-indexed into the block's own list.
  UniqueStringTable blockNames;
  std::vector<ParagraphFormatTable::Record> paraFormats = m_paraFormats.Records();
  for (auto& fmt : paraFormats) {
    for (size_t off : {size_t{78}, size_t{80}, size_t{84}}) {
      const uint16_t ref = LoadLE16(fmt.data() + off);
      uint32_t mapped = 0;
      if (ref != 0 && m_names && ref <= m_names->Count()) mapped = blockNames.FindOrAdd(m_names->At(ref));
      StoreLE16(fmt.data() + off, static_cast<uint16_t>(std::min<uint32_t>(mapped, 0xFFFF)));
    }
  }

  // Bookmark ranges, their names re-indexed into the block's list after those of the
  // paragraph formats; a reference beyond the builder's name table becomes 0.
  std::vector<HostBookmark> bookmarks = Bookmarks();
  if (!m_bookmarkNames.Empty()) {
    for (auto& b : bookmarks) {
      const uint16_t ref = b.NameIndex();
      uint32_t mapped = 0;
      if (ref != 0 && ref <= m_bookmarkNames.Count()) mapped = blockNames.FindOrAdd(m_bookmarkNames.At(ref));
      if (mapped > 0xFFFF) ThrowError(err::kInconsistentData);
      b.SetNameIndex(static_cast<uint16_t>(mapped));
    }
  }
  const uint16_t bookmarkCount = CheckedCount(bookmarks.size());
  // Inline objects: their records sized, their names into the block's list.
  const std::span<const std::shared_ptr<CFObj>> objects(m_objects);
  const uint16_t o = CheckedCount(objects.size());
  uint32_t objectBytes = 0;
  if (o != 0) {
    if (!m_objectWriter) ThrowError(err::kInternal);
    bool named = false;
    objectBytes = m_objectWriter->MeasureBlockObjects(objects, named);
    if (named) m_objectWriter->RemapBlockObjectNames(objects, blockNames);
  }

  // Tables: the cells' name, formula and number-format texts re-indexed into the block's
  // list; the second flag word announces the cell extras when a cell has a formula, a
  // number format or an option byte.
  std::vector<CellEntry> cells = m_tables.cells;
  const bool hasTables = !m_tables.tables.empty();
  uint16_t secondFlags = 0;
  uint16_t cellFormatCount = 0;
  uint16_t tableCount = 0;
  if (hasTables) {
    const UniqueStringTable* texts = m_tables.CellTexts();
    bool extras = false, option = false;
    auto remap = [&](uint32_t ref) -> uint16_t {
      if (ref == 0 || !texts || ref > texts->Count()) return 0;
      const uint32_t mapped = blockNames.FindOrAdd(texts->At(ref));
      return mapped <= 0xFFFF ? static_cast<uint16_t>(mapped) : 0;
    };
    for (CellEntry& cell : cells) {
      cell.name = remap(cell.nameText);
      cell.formula = remap(cell.formulaText);
      cell.numberFormat = remap(cell.numberFormatText);
      extras = extras || cell.formula != 0 || cell.numberFormat != 0;
      option = option || cell.option != 0;
    }
    if (extras || option) secondFlags |= kCellExtrasBit;
    // Cell formats are numbered in 32 bits until here; a block holds at most 65535.
    cellFormatCount = CheckedCount(m_tables.cellFormats.Size());
    for (const CellEntry& cell : cells)
      if (cell.format > cellFormatCount) ThrowError(err::kInternal);
    tableCount = CheckedCount(m_tables.tables.size());
    uint64_t total = 0;
    for (const TableEntry& t : m_tables.tables) {
      CheckedCount(t.rows);
      CheckedCount(t.columns);
      if (uint64_t{t.firstCell} + uint64_t{t.rows} * t.columns > cells.size()) ThrowError(err::kInternal);
      total += uint64_t{t.rows} * t.columns;
    }
    if (total != cells.size()) ThrowError(err::kInternal);
  }
  // Editors of the editable ranges and authors of the revision marks, after them; a range
  // without an editor, or a reference beyond its table, names nothing.
  auto blockName = [&](const UniqueStringTable* table, int64_t ref) -> uint16_t {
    if (ref <= 0 || !table || ref > table->Count()) return 0;
    const uint32_t mapped = blockNames.FindOrAdd(table->At(static_cast<uint32_t>(ref)));
    if (mapped > 0xFFFF) ThrowError(err::kInconsistentData);
    return static_cast<uint16_t>(mapped);
  };
  std::vector<HostPermissionRange> permissions;
  permissions.reserve(m_permissions.size());
  for (const auto& range : m_permissions) {
    HostPermissionRange rec;
    rec.SetFirst(range->first);
    rec.SetLast(range->last);
    rec.SetNameIndex(blockName(m_editors, range->editor));
    permissions.push_back(rec);
  }
  const uint16_t permissionCount = CheckedCount(permissions.size());
  std::vector<HostRevisionMark> revisions;
  revisions.reserve(m_revisionMarks.size());
  for (const RevisionMark& m : m_revisionMarks) {
    HostRevisionMark rec;
    rec.SetFirst(m.first);
    rec.SetLast(m.last);
    rec.SetAuthorIndex(blockName(m_authors, m.author));
    rec.SetDateTime(m.date);
    rec.SetKind(static_cast<uint16_t>(m.kind & 0xFFFF));
    revisions.push_back(rec);
  }
  const uint16_t revisionCount = CheckedCount(revisions.size());
  // Field data: both tables' records, the first table's before the second's.
  const uint16_t fieldDataCount = CheckedCount(uint64_t{m_fieldData0.Count()} + m_fieldData1.Count());

  uint16_t flags = kBaseFlags;
  if (!bookmarks.empty()) flags |= kBookmarksFlag;
  if (o != 0) flags |= kObjectEntriesFlag;
  if (!permissions.empty()) flags |= kPermissionsFlag;
  if (!revisions.empty()) flags |= kRevisionsFlag;
  if (!blockNames.Empty()) flags |= kNameListFlag;
  if (!m_sectionMarks.empty()) flags |= kSectionMarksFlag;
  if (hasTables) flags |= kCellFormatExtensionsFlag | kTablesFlag;
  if (secondFlags != 0) flags |= kSecondFlagWordFlag;
  const uint16_t nameCount = CheckedCount(blockNames.Count());

  uint64_t s = 18 + 6ull * p + 20ull * r + 130ull * c + 62ull * f;
  if (o != 0) s += 42ull * o + objectBytes;
  if (fieldDataCount != 0) s += m_fieldData0.ByteSize() + m_fieldData1.ByteSize();
  s += 32ull * f + 18ull * r + 18ull * p;
  if (flags & kSectionMarksFlag) s += 22ull * marks + 2;
  if (flags & kNameListFlag) s += blockNames.FlatSize() + 2;
  if (flags & kBookmarksFlag) s += 37ull * bookmarkCount + 2;
  if (hasTables) s += 12ull * tableCount + 18ull * cells.size() + 80ull * cellFormatCount + 2;
  if (flags & kSecondFlagWordFlag) s += 2;
  if (secondFlags & kCellExtrasBit) s += 20ull * cells.size();
  if (flags & kPermissionsFlag) s += 37ull * permissionCount + 2;
  if (flags & kRevisionsFlag) s += 45ull * revisionCount + 2;
  const uint64_t total = 2 * t + 8 + s;
  if (total > 0x7FFFFFFFull) ThrowError(err::kInconsistentData);

  auto block = std::make_shared<TBlock>();
  block->objectCount = objectCount;
  block->firstPosition = 0;
  block->lastPosition = static_cast<uint32_t>(l);
  block->anchoredShapes = m_anchoredShapes;
  uint8_t* data = block->bytes.Resize(static_cast<uint32_t>(total), SharedByteBuffer::kZeroContents);
  ByteWriter w(data, static_cast<size_t>(total));

  w.U32(static_cast<uint32_t>(l) | 0x20000u);
  // The story text is the bulk of the block; on a little-endian machine its units are
  // already in the stored order and go in as one copy.
  static_assert(std::endian::native == std::endian::little);
  w.Bytes(std::span(reinterpret_cast<const uint8_t*>(m_text.data()), m_text.size() * sizeof(char16_t)));
  w.U32(static_cast<uint32_t>(s));
  w.U16(r);
  w.U16(c);
  w.U16(p);
  w.U16(f);
  w.U16(o);
  w.U16(0);
  w.U16(cellFormatCount);
  w.U16(fieldDataCount);
  w.U16(flags);
  for (const auto& run : m_runs) WriteRun(w, run);
  for (const auto& fmt : m_charFormats.Records()) w.Bytes(std::span(fmt.data(), 50));
  for (const auto& para : m_paragraphs) {
    if (para.formatIndex > 0xFFFF) ThrowError(err::kInconsistentData);
    w.U16(static_cast<uint16_t>(para.formatIndex));
    w.U16(static_cast<uint16_t>(para.first));
    w.U16(static_cast<uint16_t>(para.last));
  }
  for (const auto& fmt : paraFormats) w.Bytes(std::span(fmt.data(), 62));
  if (objectBytes != 0) {
    const size_t start = w.Position();
    m_objectWriter->WriteBlockObjects(w, objects);
    if (w.Position() - start != objectBytes) ThrowError(err::kInternal);
  }
  if (hasTables)
    for (const auto& fmt : m_tables.cellFormats.Records()) w.Bytes(std::span(fmt.data(), 28));
  if (fieldDataCount != 0) {
    m_fieldData0.Write(w);
    m_fieldData1.Write(w);
  }
  for (const auto& fmt : m_charFormats.Records()) w.Bytes(std::span(fmt.data() + 50, 80));
  for (const auto& fmt : paraFormats) w.Bytes(std::span(fmt.data() + 62, 32));
  for (const auto& run : m_runs) WriteRunExtension(w, run);
  for (const auto& para : m_paragraphs) {
    w.U16(para.styleIndex);
    w.Bytes(para.reserved);
  }
  if (flags & kSectionMarksFlag) {
    w.U16(marks);
    for (const auto& m : m_sectionMarks) {
      w.U16(static_cast<uint16_t>(m.section));
      w.U16(static_cast<uint16_t>(m.first));
      w.U16(static_cast<uint16_t>(m.last));
      w.Zeros(16);
    }
    m_sectionMarks.clear();
  }
  if (flags & kNameListFlag) {
    w.U16(nameCount);
    blockNames.CopyFlat(w);
  }
  if (flags & kObjectEntriesFlag) m_objectWriter->FillBlockObjectEntries(w, objects);
  if (hasTables) {
    for (const auto& fmt : m_tables.cellFormats.Records()) w.Bytes(std::span(fmt.data() + 28, 52));
    w.U16(tableCount);
    for (const TableEntry& t : m_tables.tables) {
      w.U16(static_cast<uint16_t>(t.rows));
      w.U16(static_cast<uint16_t>(t.columns));
      w.Zeros(8);
      const uint64_t end = t.firstCell + uint64_t{t.rows} * t.columns;
      for (uint64_t c = t.firstCell; c < end; ++c) {
        const CellEntry& cell = cells[c];
        w.U16(static_cast<uint16_t>(cell.first));
        w.U16(static_cast<uint16_t>(cell.last));
        w.U32(cell.left);
        w.U32(cell.width);
        w.U16(static_cast<uint16_t>(cell.format));
        w.U16(cell.merge);
        w.U16(cell.name);
      }
    }
  }
  if (flags & kBookmarksFlag) {
    w.U16(bookmarkCount);
    for (const auto& b : bookmarks) w.Bytes(b.raw);
  }
  if (flags & kPermissionsFlag) {
    w.U16(permissionCount);
    for (const auto& p : permissions) w.Bytes(p.raw);
  }
  if (flags & kRevisionsFlag) {
    w.U16(revisionCount);
    for (const auto& m : revisions) w.Bytes(m.raw);
  }
  if (flags & kSecondFlagWordFlag) {
    w.U16(secondFlags);
    if (secondFlags & kCellExtrasBit) {
      for (const CellEntry& cell : cells) {
        w.U16(cell.formula);
        w.U16(cell.numberFormat);
        w.U8(cell.option);
        w.Zeros(15);
      }
    }
  }
  if (w.Position() != total) ThrowError(err::kInternal);
  blocks.push_back(std::move(block));
  Clear();
}

}  // namespace kw
