// The builder of one story: its UTF-16 text, one record per paragraph and per character
// run, the interned host formats they point to, section marks and the other per-story
// lists, turned into host text blocks (kw::TBlock) when the story is committed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/shared_byte_buffer.h"
#include "import/format_table.h"
#include "import/text_block.h"
#include "util/unique_string_table.h"

namespace kw {

class CFObj;
class CFIShape;

// Written as a 6-byte entry plus the 18 bytes from the style index on. The format index is
// the story's in memory (a story of numbered paragraphs has one format per number) and the
// block's own, in 16 bits, once the story is cut into blocks.
struct ParagraphRecord {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t formatIndex = 0;
  uint16_t styleIndex = 0;
  std::array<uint8_t, 16> reserved{};
};

// 42 bytes in memory; written as a 20-byte host run plus the 18-byte extension.
struct RunRecord {
  uint32_t first = 0;
  uint32_t length = 0;
  uint16_t formatIndex = 0;
  int16_t vertical = 0;
  uint32_t colour = 0;
  uint16_t fieldId = 0;
  uint8_t fieldFlags = 0;
  uint8_t fieldKind = 0;
  uint32_t background = 0;
  uint16_t styleIndex = 0;
  uint8_t dataByte = 0;
  uint8_t reserved27 = 0;
  uint16_t language = 0;
  uint32_t dataWord = 0;
  uint8_t dataByte2 = 0;
  uint16_t placeholderWidth = 0;
  std::array<uint8_t, 5> reserved37{};

  // Equal attributes (bytes 8..41): positions and lengths do not take part.
  bool SameAttributes(const RunRecord& o) const;
};

struct SectionMark {
  uint32_t section = 0;  // 1-based
  uint32_t first = 0;
  uint32_t last = 0;  // 0 until the section ends
};

// Serialised field-data records of one kind family and their count. Fields are not
// imported yet; the lists stay empty and are written only when they hold records.
struct FieldDataList {
  SharedByteBuffer bytes;
  uint32_t count = 0;
  void Clear() {
    bytes.Release();
    count = 0;
  }
  void RemoveById(uint16_t fieldId);
};

// The table part of a builder. Tables are not imported yet; the lists stay empty.
struct TableRecords {
  std::vector<std::array<uint8_t, 20>> tables;
  std::vector<std::array<uint8_t, 54>> cells;
  CellFormatTable cellFormats;
  void Clear() {
    tables.clear();
    cells.clear();
    cellFormats.Clear();
  }
  bool Empty() const { return tables.empty(); }
};

class ParagraphBuilder {
 public:
  // Blocks address characters with 16-bit positions: at most this many characters may
  // stand before a block's final mark, so that the final mark itself is still addressable.
  static constexpr uint32_t kMaxBlockCharacters = 65534;
  // A story longer than this fails cleanly instead of wrapping 32-bit positions.
  static constexpr uint32_t kMaxStoryLength = 0x7FFFFFF0u;

  // `names` is the document's name table that paragraph formats refer to (may be null).
  explicit ParagraphBuilder(const UniqueStringTable* names = nullptr);

  void Reserve();
  void Clear();

  // Text -----------------------------------------------------------------------------
  void AppendUnit(char16_t c);
  void AppendUnits(const char16_t* units, size_t count);
  uint32_t TextLength() const { return static_cast<uint32_t>(m_text.size()); }
  // Cuts the text back to `length` units (a list number's text that the host keeps elsewhere).
  void CutText(uint32_t length) {
    if (length < m_text.size()) m_text.resize(length);
  }
  const std::u16string& Text() const { return m_text; }

  // Paragraphs and runs --------------------------------------------------------------
  void AddParagraph(ParagraphRecord record, const ParagraphFormatTable::Record& format);
  void AddRun(RunRecord run);
  uint32_t InternCharacterFormat(const CharacterFormatTable::Record& format, bool findOnly) {
    return m_charFormats.FindOrAdd(format, findOnly);
  }
  bool AppendFinalParagraph();
  void ReleaseParagraphFormat(uint32_t index);
  void ReleaseCharacterFormat(uint32_t index);
  void CompactParagraphFormats(bool force);
  void CompactCharacterFormats(bool force);
  void RemoveEmptyRuns();
  void DropTrailingEmptyRuns();
  bool TrailingEmptyFieldRun(uint8_t& kind) const;

  // Section marks ----------------------------------------------------------------------
  void AddSectionMark(SectionMark mark) { m_sectionMarks.push_back(mark); }
  std::vector<SectionMark>& SectionMarks() { return m_sectionMarks; }

  // Blocks -----------------------------------------------------------------------------
  // Appends exactly one block made of the whole builder and clears the builder.
  void BuildTextBlock(TBlockList& blocks);
  // Cuts a story of more than 20000 characters into pieces and makes one block per piece.
  void SplitIntoBlocks(TBlockList& blocks);
  // Shortens the story to at most `limit` characters before its final mark, cutting at
  // the last paragraph end that fits (headers and footers travel in one block).
  void TruncateStory(uint32_t limit);

  // State the handlers keep in the builder.
  uint32_t paragraphEnd = 0;
  uint32_t runStart = 0;
  uint32_t tableEnd = 0;
  uint32_t objectCount = 0;
  uint32_t sectionEnd = 0;
  uint32_t tableDepth = 0;

  const std::vector<ParagraphRecord>& Paragraphs() const { return m_paragraphs; }
  const std::vector<RunRecord>& Runs() const { return m_runs; }
  const ParagraphFormatTable& ParagraphFormats() const { return m_paraFormats; }
  const CharacterFormatTable& CharacterFormats() const { return m_charFormats; }

 private:
  friend class StorySplitter;

  const UniqueStringTable* m_names;
  std::u16string m_text;
  std::vector<ParagraphRecord> m_paragraphs;
  ParagraphFormatTable m_paraFormats;
  std::vector<RunRecord> m_runs;
  CharacterFormatTable m_charFormats;
  FieldDataList m_fieldData0;
  FieldDataList m_fieldData1;
  uint32_t m_formulaField = 0;
  std::vector<SectionMark> m_sectionMarks;
  std::vector<std::shared_ptr<CFObj>> m_objects;
  std::vector<std::shared_ptr<CFIShape>> m_anchoredShapes;
  std::vector<std::array<uint8_t, 37>> m_bookmarks;
  UniqueStringTable m_bookmarkNames;
  std::vector<uint32_t> m_indexMap;
  TableRecords m_tables;
  std::vector<std::array<uint8_t, 40>> m_revisionMarks;
  uint8_t m_revisionsPending = 0;
};

// The first drawing object with this id among `shapes` and their children, depth first:
// by host object id among objects marked for it (flag bit 27), else by shape id among the
// others (an id of 0 then finds nothing).
std::shared_ptr<CFIShape> FindObjectNode(const std::vector<std::shared_ptr<CFIShape>>& shapes, uint32_t id,
                                         bool byHostObjectId);

}  // namespace kw
