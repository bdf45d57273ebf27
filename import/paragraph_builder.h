// The builder of one story: its UTF-16 text, one record per paragraph and per character
// run, the interned host formats they point to, section marks and the other per-story
// lists, turned into host text blocks (kw::TBlock) when the story is committed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame/shared_byte_buffer.h"
#include "host/host_records.h"
#include "import/detail/max_tree.h"
#include "import/fields/field_data_list.h"
#include "import/permissions/range_perm_data.h"
#include "import/revisions/revision_mark.h"
#include "import/tables/table_records.h"
#include "import/text_block.h"
#include "util/format_table.h"
#include "util/unique_string_table.h"

namespace kw {

class CFObj;
class CFIShape;
class ByteWriter;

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
  uint32_t fieldId = 0;  // 32 bits while the story is built; a block keeps the low 16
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
  // The run stops belonging to a field: id, flags, kind, data bytes and word, placeholder.
  void ClearFieldAttributes();
  uint32_t End() const { return first + length; }  // one past the last position
};

struct SectionMark {
  uint32_t section = 0;  // 1-based
  uint32_t first = 0;
  uint32_t last = 0;  // 0 until the section ends
};

// The runs of one field as ParagraphBuilder::FindFieldRuns finds them: 1-based indexes of
// the first run and of the last of the consecutive runs after it that carry the field, and
// the first and last positions they cover (0 each when no run carries it).
struct FieldRuns {
  uint32_t firstRun = 0;
  uint32_t lastRun = 0;
  uint32_t firstPosition = 0;
  uint32_t lastPosition = 0;
  bool Found() const { return firstRun != 0; }
};

// What the story's owner keeps in step with a range deletion (its pending bookmarks and
// the positions of a form field's result).
class TextRangeObserver {
 public:
  virtual void OnTextRangeDeleted(uint32_t first, uint32_t last, uint32_t n) = 0;
  // Sorted, disjoint ranges deleted at once: by default each, from the last one back.
  virtual void OnTextRangesDeleted(const std::vector<std::pair<uint32_t, uint32_t>>& ranges);

 protected:
  ~TextRangeObserver() = default;
};

// Who writes the host records of the inline objects of a block (the import's object
// records): the builder sizes its block with them and leaves the records to it.
class BlockObjectWriter {
 public:
  // The bytes of the objects' records; sets `hasName` when one of them is named.
  virtual uint32_t MeasureBlockObjects(std::span<const std::shared_ptr<CFObj>> objects, bool& hasName) = 0;
  // The objects' names from the document's names into the block's.
  virtual void RemapBlockObjectNames(std::span<const std::shared_ptr<CFObj>> objects,
                                     UniqueStringTable& blockNames) = 0;
  virtual void WriteBlockObjects(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) = 0;
  // One 42-byte entry per object from the writer's position.
  virtual void FillBlockObjectEntries(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) = 0;

 protected:
  ~BlockObjectWriter() = default;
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

  // Fields (import/fields/builder_fields.cpp) -----------------------------------------
  // Kind 0 into the first table, every other kind into the second; a kind-7 record of a
  // formula field (type 34) becomes the formula field.
  void AddFieldData(const FieldDataRecord& record, uint32_t fieldType);
  // Removes the field's records from both tables; whether the second one had any.
  bool RemoveFieldData(uint32_t id);
  // Removes the first bookmark field (kind 4) whose name equals `name` with ASCII letters
  // folded (RemoveField without dropping); its id, 0 when there is none.
  uint32_t RemoveBookmarkField(std::u16string_view name);
  void MergeLastRun();
  // 0 no run carries the field, 1 all its runs are empty, 2 it has text.
  uint32_t FieldRunState(uint32_t id);
  FieldRuns FindFieldRuns(uint32_t id);
  // Clears the field's marks from its runs and removes its data; true when a run was erased.
  bool RemoveField(uint32_t id, bool dropEmpty);
  // RemoveField(id, false) for every id of `order`, in that order, in one pass over the runs.
  void RemoveFields(const std::vector<uint32_t>& order);
  // Gives the fields new ids 1, 2, ... in run order and orders the tables the same way;
  // the next unused id. Code 2 when a story needs more than 65535 ids.
  uint32_t RenumberFields(bool reorder);
  // The characters first..last stop belonging to any field.
  void ClearFieldMarks(uint32_t first, uint32_t last);
  uint32_t FormulaField() const { return m_formulaField; }
  const FieldDataList& FieldData(size_t table) const { return table == 0 ? m_fieldData0 : m_fieldData1; }
  // A run that took over a field outside AddRun (the last run taking an empty field).
  void NoteFieldRun(size_t runIndex);
  RunRecord& LastRun() { return m_runs.back(); }
  // The character at a 1-based position (0 beyond the text) and its replacement.
  char16_t CharAt(uint32_t position) const {
    return position >= 1 && position <= m_text.size() ? m_text[position - 1] : u'\0';
  }
  void SetCharAt(uint32_t position, char16_t c) {
    if (position >= 1 && position <= m_text.size()) m_text[position - 1] = c;
  }
  void SetPlaceholderWidth(size_t runIndex, uint16_t width) {
    if (runIndex < m_runs.size()) m_runs[runIndex].placeholderWidth = width;
  }
  // Whether a section starts or ends inside first..last (other than at its ends): a
  // deletion of that range would take the section boundary with it.
  bool CrossesSection(uint32_t first, uint32_t last) const;
  // Erases the last run (its character format released).
  RunRecord PopLastRun();
  // Erases the last run; the caller releases its character format when it is done.
  RunRecord TakeLastRun();
  // Index of the run holding the 1-based position (the first of several there), or the
  // number of runs.
  size_t RunAt(uint32_t position) const;

  // Range deletion (import/fields/text_range_deletion.cpp) ----------------------------
  // Deletes the characters first..last (1-based, inclusive) and brings every record that
  // refers to positions in line. Options bit 0 keeps the shapes anchored at `first` that
  // carry CFIShape::kKeepAtRangeStart; a field id names a field whose mark stays at
  // `first` as an empty run.
  bool DeleteTextRange(uint32_t first, uint32_t last, uint8_t options, uint32_t fieldId);
  // Deletes sorted, disjoint ranges in one pass over the text and each list, with the
  // result of deleting them one by one (import/tables/table_deletion.cpp).
  void DeleteTextRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges);
  void SetObserver(TextRangeObserver* observer) { m_observer = observer; }
  void SetObjectWriter(BlockObjectWriter* writer) { m_objectWriter = writer; }
  BlockObjectWriter* ObjectWriter() const { return m_objectWriter; }

  // The document's editor and author tables that permissions and revision marks refer to
  // (either may be null).
  void SetMarkNames(const UniqueStringTable* editors, const UniqueStringTable* authors) {
    m_editors = editors;
    m_authors = authors;
  }
  // Finishes the permissions and the revision marks before the story is made into blocks.
  void CloseMarks();

  // Editable ranges (import/permissions/builder_permissions.cpp) ----------------------
  // A new range from the text length on; a range with columns waits for its cell in the
  // current table (or, without one, has no effect).
  void AddPermission(uint32_t id, int32_t editor, int32_t firstColumn, int32_t lastColumn);
  void EndPermission(uint32_t id);
  // A deletion of first..last (1-based), n characters.
  void ShiftPermissions(uint32_t first, uint32_t last, uint32_t n);
  // Drops ranges without effect or end, orders the rest by (first, last, editor rank)
  // and drops duplicates.
  void FinalizePermissions();
  // The story is cut after `position`.
  void TruncatePermissions(uint32_t position);
  // A column range that its row closed over its cell (1-based first and last character),
  // or that the row passed without reaching its column.
  void ClosePermissionOverCell(RangePermData& range, uint32_t cellFirst, uint32_t cellLast);
  void MakePermissionInert(RangePermData& range);
  const std::vector<std::shared_ptr<RangePermData>>& Permissions() const { return m_permissions; }

  // Revision marks (import/revisions/builder_revisions.cpp) ----------------------------
  void AddRevisionMark(const RevisionMark& mark);
  // A table row's own change: into its place by start, taking the place of the marks of
  // the same change that it covers.
  void InsertRevisionMark(const RevisionMark& mark);
  // Joins touching marks of one change within from..to and gives them the row and cell
  // numbers; the index of the first mark starting at or after `to`.
  size_t JoinRevisionMarks(uint32_t from, uint32_t to, uint32_t row, uint32_t cell, size_t startIndex);
  void FinishRevisionMarks();
  void MergeRowRevisionMarks();
  void SeparateRevisionDates();
  void ShiftRevisionMarks(uint32_t first, uint32_t last, uint32_t n);
  // The index of the first mark (in order of start) that ends after `position`: none
  // before it reaches beyond `position`.
  size_t FirstRevisionMarkEndingAfter(uint32_t position);
  void TruncateRevisionMarks(uint32_t limit);
  const std::vector<RevisionMark>& RevisionMarks() const { return m_revisionMarks; }
  bool RevisionsPending() const { return m_revisionsPending != 0; }

  // Bookmark ranges (import/fields/bookmark_ranges.cpp) -------------------------------
  // Adds a range in its order (by first position, longer first, each after the innermost
  // range that contains it); false for a duplicate, a partial overlap or a range that
  // starts before an existing one.
  bool InsertBookmarkRange(const HostBookmark& range);
  // The name's 1-based index in the bookmark-name table; code 2 beyond 65535.
  uint16_t AddBookmarkName(std::u16string_view name);
  const std::vector<HostBookmark>& Bookmarks();
  const UniqueStringTable& BookmarkNames() const { return m_bookmarkNames; }
  void ClearBookmarks();

  // Tables (import/tables/) ----------------------------------------------------------
  TableRecords& Tables() { return m_tables; }
  const TableRecords& Tables() const { return m_tables; }
  // The end of a table cell: the closing paragraph after a nested table goes, a formula
  // that is the cell's whole content becomes the cell's formula; the text length.
  uint32_t EndTableCell();
  void ConvertCellFormula();
  void ClearFormulaField() { m_formulaField = 0; }
  // Runs of first..last with automatic text and background colours get white text.
  void WhitenAutomaticText(uint32_t first, uint32_t last);

  // Objects anchored in the story.
  std::vector<std::shared_ptr<CFObj>>& Objects() { return m_objects; }
  std::vector<std::shared_ptr<CFIShape>>& AnchoredShapes() { return m_anchoredShapes; }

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

  // Runs erased, inserted or merged keep the use counts of the character formats in step
  // once they have been counted, so that releasing a format does not scan every run.
  void EraseRuns(size_t from, size_t to);
  void InsertRun(size_t at, const RunRecord& run);
  void CountCharacterFormatUses();
  void CountParagraphFormatUses();
  void ForgetFormatUses() {
    m_charUsesCounted = false;
    m_paraUsesCounted = false;
  }
  // The index of the field's first run, through the remembered start of each field.
  size_t FirstRunOf(uint32_t id);
  // Clears the run's field marks and merges it with equal neighbours; the index of the
  // run that then holds its text.
  size_t ClearAndMerge(size_t index);
  // Gives the run white text (from automatic) and merges it likewise.
  size_t WhitenAndMerge(size_t index);
  size_t MergeWithNeighbours(size_t index);
  // The runs over characters first..last that `qualifies` takes, split at the range's
  // edges, each changed by `change` (which returns the index of the run that then holds
  // its text).
  void ChangeRunsIn(uint32_t first, uint32_t last, bool (*qualifies)(const RunRecord&),
                    size_t (ParagraphBuilder::*change)(size_t));
  void EraseRunAt(size_t index);
  void SortBookmarks();

  const UniqueStringTable* m_names;
  TextRangeObserver* m_observer = nullptr;
  BlockObjectWriter* m_objectWriter = nullptr;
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
  std::vector<HostBookmark> m_bookmarks;
  UniqueStringTable m_bookmarkNames;
  bool m_bookmarksSorted = true;
  // The ranges containing the latest range start, innermost last (ordered by end, then by
  // start): what a new range may enclose, lie in or overlap.
  std::set<std::pair<int64_t, uint32_t>> m_openRanges;
  uint32_t m_latestRangeStart = 0;
  // Remembered first positions of fields (by id) and the bookmark fields by folded name.
  FieldIdMap m_fieldStarts;
  std::unordered_map<std::u16string, std::vector<uint32_t>> m_bookmarkFields;
  bool m_bookmarkFieldsIndexed = false;
  std::vector<uint32_t> m_charUses, m_paraUses;
  bool m_charUsesCounted = false, m_paraUsesCounted = false;
  std::vector<uint32_t> m_indexMap;
  TableRecords m_tables;
  // Editable ranges, found by id, with the larger of each range's positions in a tree, so
  // that a deletion visits only the ranges it reaches.
  const UniqueStringTable* m_editors = nullptr;
  std::vector<std::shared_ptr<RangePermData>> m_permissions;
  std::unordered_map<uint32_t, size_t> m_permissionById;
  detail::MaxTree m_permissionReach;
  // Revision marks, in order of their start, with the running largest end of the list up to
  // each mark (valid for the first m_revisionReachValid marks).
  const UniqueStringTable* m_authors = nullptr;
  std::vector<RevisionMark> m_revisionMarks;
  std::vector<uint32_t> m_revisionReach;
  size_t m_revisionReachValid = 0;
  uint8_t m_revisionsPending = 0;
  void UpdatePermissionReach(const RangePermData& range);
  // The index of the first mark whose running largest end is at least `position`.
  size_t FirstRevisionMarkReaching(uint32_t position);
  void InvalidateRevisionReach(size_t from) {
    if (from < m_revisionReachValid) m_revisionReachValid = from;
  }
};

// The first drawing object with this id among `shapes` and their children, depth first:
// by host object id among objects marked for it (flag bit 27), else by shape id among the
// others (an id of 0 then finds nothing).
std::shared_ptr<CFIShape> FindObjectNode(const std::vector<std::shared_ptr<CFIShape>>& shapes, uint32_t id,
                                         bool byHostObjectId);

}  // namespace kw
