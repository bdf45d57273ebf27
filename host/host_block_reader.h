// HostBlockReader: maps one host text block in place inside the buffer that holds it.
// Every table and part is placed from counts and embedded lengths and checked against
// the block's end and the buffer's size; nothing is read outside them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/host_records.h"

namespace kw {

class UniqueStringTable;

// The tables and optional parts of a text block, in block order.
enum class HostBlockPart : uint8_t {
  kRuns, kFonts, kParagraphs, kParagraphFormats, kInlineObjects, kTableList, kCellFormats, kFieldData,
  kFontExtensions, kCodePage, kParagraphFormatExtensions, kRunExtensions, kParagraphExtensions,
  kFurtherTables, kPositionedObjects, kSectionRanges, kNames, kInlineEntries, kCellFormatExtensions,
  kTables, kBookmarks, kEditableRanges, kTrackedChanges, kSecondFlagWord, kCellExtras, kExtraData, kMarks,
  kCount
};
inline constexpr size_t kHostBlockPartCount = static_cast<size_t>(HostBlockPart::kCount);

// Which list of tables: table 6, the flag-0x0020 part or the flag-0x0800 part.
enum class HostTableList : uint8_t { kTable6, kFurther, kMain };

class HostBlockReader {
 public:
  // Mapping options.
  static constexpr uint32_t kCollectNames = 0x1;
  static constexpr uint32_t kInsertionPoints = 0x2;

  HostBlockReader() = default;
  // Maps `count` blocks one after another from `offset` (the last one stays mapped).
  HostBlockReader(std::span<const uint8_t> buffer, size_t offset, size_t count);

  // The buffer every later mapping is checked against (the locked host block, whole).
  void SetBuffer(std::span<const uint8_t> buffer) { m_buffer = buffer; }
  // The code an overrun raises (2 unless the caller's container names another).
  void SetOverrunCode(uint32_t code) { m_overrunCode = code; }
  std::span<const uint8_t> Buffer() const { return m_buffer; }

  // Maps the block at `offset`, or at the current position when none is given.
  void Read(std::optional<size_t> offset, uint32_t options = 0);
  // Sets the position and maps n blocks in turn; returns the position after the last.
  size_t SkipBlocks(size_t offset, size_t n);
  // Forgets the mapping, converted text, names and the own section-range copy.
  void Reset();
  bool Mapped() const { return m_mapped; }

  // ---- The mapped block -----------------------------------------------------------
  size_t Start() const { return m_start; }
  size_t End() const { return m_end; }  // also the current position
  size_t Position() const { return m_position; }
  size_t BlockSize() const { return m_end - m_start; }
  std::span<const uint8_t> BlockBytes() const { return m_buffer.subspan(m_start, m_end - m_start); }
  // Characters before the final one, in UTF-16 units: L, except for one-byte text in a
  // multi-byte code page, whose L counts bytes.
  uint32_t TextLength() const { return m_text.empty() ? 0 : static_cast<uint32_t>(m_text.size() - 1); }
  uint32_t RawTextLength() const { return m_textLength; }  // L of the length word
  uint32_t CharWidth() const { return m_charWidth; }
  // The L + 1 characters, converted to UTF-16 when the block holds one-byte text.
  std::u16string_view Text() const { return m_text; }
  std::span<const uint8_t> OneByteText() const;  // empty for UTF-16 text
  uint32_t CodePage() const { return m_codePage; }
  size_t FormatHeaderOffset() const { return m_formatHeader; }
  const HostBlockFormatHeader& FormatHeader() const { return m_header; }
  uint16_t Count(HostCount c) const { return m_header.Count(c); }
  uint16_t Flags() const { return m_header.flags; }
  uint16_t SecondFlags() const { return m_secondFlags; }
  size_t TotalCells() const { return m_totalCells; }

  bool HasPart(HostBlockPart p) const { return m_parts[Index(p)].present; }
  // Offset of the part in the buffer (of its u16 count for counted parts); for an absent
  // part, with kInsertionPoints, the place where it would be inserted.
  size_t PartOffset(HostBlockPart p) const { return m_parts[Index(p)].offset; }
  size_t PartEntries(HostBlockPart p) const;  // offset of the first entry
  size_t PartBytes(HostBlockPart p) const { return m_parts[Index(p)].bytes; }  // entries only
  uint32_t PartCount(HostBlockPart p) const { return m_parts[Index(p)].count; }

  // ---- Records (0-based indexes) --------------------------------------------------
  uint32_t RunCount() const { return Count(HostCount::kRuns); }
  HostRun Run(size_t i) const;
  std::optional<HostRunExt> RunExt(size_t i) const;
  HostFontEntry Font(size_t i) const;
  std::optional<HostFontExt> FontExt(size_t i) const;
  uint32_t ParagraphCount() const { return Count(HostCount::kParagraphs); }
  HostParagraph Paragraph(size_t i) const;
  std::optional<HostParagraphExt> ParagraphExt(size_t i) const;
  HostParagraphFormat ParagraphFormat(size_t i) const;
  std::optional<HostParagraphFormatExt> ParagraphFormatExt(size_t i) const;
  std::span<const uint8_t> InlineObject(size_t i) const;  // whole record
  std::optional<HostInlineEntry> InlineEntry(size_t i) const;
  HostCellFormat CellFormat(size_t i) const;
  struct FieldData {
    HostFieldDataHead head;
    std::span<const uint8_t> data;
  };
  uint32_t FieldDataCount() const { return Count(HostCount::kFieldData); }
  FieldData FieldDataAt(size_t i) const;
  uint32_t TableCount(HostTableList list) const;
  HostTableHead Table(HostTableList list, size_t t) const;
  HostTableCell TableCell(HostTableList list, size_t t, size_t cell) const;
  size_t TableOffset(HostTableList list, size_t t) const;
  uint32_t PositionedObjectCount() const { return PartCount(HostBlockPart::kPositionedObjects); }
  std::span<const uint8_t> PositionedObject(size_t i) const;
  uint32_t SectionRangeCount() const;
  HostSectionRange SectionRange(size_t i) const;
  uint32_t NameCount() const { return PartCount(HostBlockPart::kNames); }
  // Names collected under kCollectNames (index 0 = name 1).
  const std::vector<std::u16string>& Names() const { return m_names; }
  // Name n (1-based) when collected; empty when out of range.
  std::u16string NameAt(uint32_t n) const;
  uint32_t BookmarkCount() const { return PartCount(HostBlockPart::kBookmarks); }
  HostBookmark Bookmark(size_t i) const;
  uint32_t PermissionCount() const { return PartCount(HostBlockPart::kEditableRanges); }
  HostPermissionRange Permission(size_t i) const;
  uint32_t RevisionCount() const { return PartCount(HostBlockPart::kTrackedChanges); }
  HostRevisionMark Revision(size_t i) const;
  HostCellExtra CellExtra(size_t i) const;
  uint32_t MarkCount() const { return PartCount(HostBlockPart::kMarks); }
  HostMark Mark(size_t i) const;
  // The joined 130-byte font n (0-based) as LoadFontRecord makes it.
  HostFontSpec LoadFont(size_t i) const;

  // ---- Own section ranges ---------------------------------------------------------
  // Copies the section ranges into the reader (once per mapping); later reads see the copy.
  void DetachSectionRanges();
  // Sets the last position of range `index`; following ranges are moved to start right
  // after it, and dropped when nothing is left of them. Reports the 1-based numbers in
  // the block (as mapped, whatever earlier calls dropped) of the first and the last
  // dropped range, 0 when none.
  void SetSectionRangeEnd(size_t index, uint16_t newLast, uint32_t& firstDropped, uint32_t& lastDropped);

 private:
  struct PartInfo {
    size_t offset = 0;
    size_t bytes = 0;
    uint32_t count = 0;
    bool present = false;
  };
  static size_t Index(HostBlockPart p) { return static_cast<size_t>(p); }
  ByteReader At(size_t offset) const;  // reader over the block, positioned
  size_t Entry(HostBlockPart p, size_t i, size_t size) const;
  template <class T>
  T RecordAt(HostBlockPart p, size_t i) const;  // entry i of part p, read as T
  template <class T>
  std::optional<T> OptionalRecordAt(HostBlockPart p, size_t i) const;  // none without the part
  void ConvertOneByteText();

  std::span<const uint8_t> m_buffer;
  uint32_t m_overrunCode = err::kInconsistentData;
  bool m_mapped = false;
  size_t m_position = 0;
  size_t m_start = 0;
  size_t m_end = 0;
  uint32_t m_textLength = 0;
  uint32_t m_charWidth = 2;
  uint32_t m_codePage = 0;
  size_t m_formatHeader = 0;
  HostBlockFormatHeader m_header;
  uint16_t m_secondFlags = 0;
  size_t m_totalCells = 0;
  std::array<PartInfo, kHostBlockPartCount> m_parts{};
  std::vector<size_t> m_inlineObjects;      // record offsets of table 5
  std::vector<size_t> m_fieldData;          // record offsets of table 8
  std::array<std::vector<size_t>, 3> m_tables;  // table offsets by HostTableList
  std::vector<size_t> m_positioned;         // record offsets of part 0x0040
  std::u16string m_text;
  std::vector<std::u16string> m_names;
  std::optional<std::vector<HostSectionRange>> m_ownRanges;
  std::vector<uint32_t> m_ownRangeNumbers;  // each own range's 1-based number in the block
};

// Maps the block at `offset` (or at the reader's position) with the given options.
void ReadHostBlock(HostBlockReader& reader, std::optional<size_t> offset, uint32_t options);

// The offset after the block that starts at `offset` of `buffer`.
size_t GetBlockEnd(std::span<const uint8_t> buffer, size_t offset);
// The block's names (1-based in the list); returns their number.
size_t ReadBlockNames(std::span<const uint8_t> block, std::vector<std::u16string>& names);
// The first position at or after `start` (1 when start is 0) whose character is an
// object anchor (U+FDD0..U+FDEF); 0 when there is none.
uint32_t FindAnchorCharacter(std::span<const uint8_t> block, uint32_t start);

// ---- Editors of a block held alone in a buffer ----------------------------------------
// Inserts an inline object of `dataSize` body bytes at character `position`; with
// `replaceAnchor` the anchor at position - 1 becomes U+0001 instead of a new character
// being inserted. The record and its entry take the place in their tables that the
// character has among the block's U+0001 characters. Returns the offset of the new (zeroed) table-5 record; *entryOffset
// receives that of its 42-byte entry when one is made (asked for by a non-null pointer).
size_t InsertInlineObject(std::vector<uint8_t>& block, uint32_t position, uint32_t dataSize, bool replaceAnchor,
                          size_t* entryOffset = nullptr, uint32_t* pendingAnchors = nullptr);
// Appends a zeroed positioned-object record of `size` bytes (> 60); returns its offset, or
// 0 when the size is too small.
size_t AppendPositionedObject(std::vector<uint8_t>& block, uint32_t size);
// Appends whole positioned records (each more than the 60-byte head) in one edit; the
// offset of the first, 0 for none. More than 65535 positioned objects in the block are
// code 2.
size_t AppendPositionedObjects(std::vector<uint8_t>& block, std::span<const std::vector<uint8_t>> records);
// Replaces the block's name list.
void RewriteBlockNames(std::vector<uint8_t>& block, const std::vector<std::u16string>& names);
// Name `index` (1-based) of `table` found or added in the block's names; index becomes
// its number there (0 when index is 0 or out of range).
void RemapBlockName(std::vector<uint8_t>& block, const UniqueStringTable& table, uint32_t& index);

// The joined font n (0-based) from table 2 and, when given, the extension part.
HostFontSpec LoadFontRecord(std::span<const uint8_t> table2, std::span<const uint8_t> extensions, size_t n);

}  // namespace kw
