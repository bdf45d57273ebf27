// kw::CExport: the export object of one QX_Export call. It holds the arguments, the
// package under construction, the reading state of the host document and everything the
// part writers build, and drives the parts in their fixed order (ExportDocument).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export/controls/control_state.h"
#include "drawing/export/object_export_state.h"
#include "export/export_formats.h"
#include "export/fields/field_state.h"
#include "export/lists/list_formats.h"
#include "export/marks/mark_state.h"
#include "export/property_writers.h"
#include "export/tables/table_model.h"
#include "frame/global_block.h"
#include "host/export_host_state.h"
#include "parts/doc_protection.h"
#include "parts/font_registry.h"
#include "util/unique_string_table.h"
#include "xml/vocabulary.h"

namespace kw {

class CWmlDomNode;
class CWmlDomTree;
class CWmlPackage;
class CWmlPackagePart;
class CWmlPackageRelation;
class HostBlockReader;
class SharedByteBuffer;
enum class ContentType : int32_t;
struct ExportArguments;
struct HostSectionState;

// Flag word bits of the exporter.
namespace expflag {
inline constexpr uint32_t kToFile = 0x8;
inline constexpr uint32_t kLookAhead = 0x10;
inline constexpr uint32_t kBorderFromText = 0x20;
inline constexpr uint32_t kBorderFromPage = 0x40;
inline constexpr uint32_t kBorderNotHeader = 0x80;
inline constexpr uint32_t kBorderNotFooter = 0x100;
inline constexpr uint32_t kTableCut = 0x200;
inline constexpr uint32_t kZOrder = 0x400;
inline constexpr uint32_t kEvenOddHeaders = 0x800;
inline constexpr uint32_t kRowPermissions = 0x1000;
inline constexpr uint32_t kEditableRanges = 0x2000;
inline constexpr uint32_t kFormFieldOpen = 0x8000;
inline constexpr uint32_t kPictureShapeType = 0x10000;
inline constexpr uint32_t kInCell = 0x20000;
inline constexpr uint32_t kFieldOpen = 0x40000;
inline constexpr uint32_t kControlOpen = 0x80000;
inline constexpr uint32_t kControlReachesBlockEnd = 0x100000;
inline constexpr uint32_t kControlContinues = 0x200000;
inline constexpr uint32_t kPlaceholderSpaces = 0x400000;
}  // namespace expflag

// The user's language for font names in several languages: the filter has no locale of
// its own, so that an export gives the same package on every machine.
inline constexpr uint16_t kUserLanguage = 0x0409;

// Story kinds.
inline constexpr uint32_t kStoryMain = 0;
inline constexpr uint32_t kStoryHeaderFooter = 2;
inline constexpr uint32_t kStoryFrame = 6;  // the content of a text box or frame

// Part types that CreatePart makes, with where their relationship comes from.
enum class ExportPartType {
  kCustomProperties,
  kExtendedProperties,
  kFontTable,
  kFooter,
  kHeader,
  kNumbering,
  kSettings,
  kStyles,
  kCoreProperties,
};

class CExport {
 public:
  explicit CExport(const ExportArguments& args);
  // A nested exporter for the content of a text frame: it reads the frame's own host
  // document and writes into its parent's package through the root.
  CExport(CExport& parent, ExportObject& frame);
  CExport(const CExport&) = delete;
  CExport& operator=(const CExport&) = delete;
  ~CExport();

  // Writes the whole package and delivers it (to the file or the caller's block).
  void ExportDocument();

  // The DOM tree of a new part related as its type says, or null; the relationship goes
  // to `relation` when given.
  CWmlDomTree* CreatePart(std::u16string_view name, ExportPartType type, CWmlPackageRelation** relation = nullptr);

  // ---- State the part writers share ---------------------------------------------------
  uint32_t Flags() const noexcept { return m_flags; }
  HostExportState& Host() noexcept { return m_host; }
  ExportFontTable& Fonts() noexcept { return m_fonts; }
  uint32_t SymbolFont() const noexcept { return m_symbolFont; }
  CWmlPackage* Package() const noexcept { return m_package.get(); }
  CWmlPackagePart* MainPart() const noexcept { return m_mainPart; }
  // Next value of the running mark-id counter (bookmarks, editable ranges, w:ins, w:del).
  uint32_t NextMarkId() noexcept { return m_markIds++; }
  // Whether a styles part was written: only then are styles referred to and compared with.
  bool StylesWritten() const noexcept { return m_root->m_stylesWritten; }
  std::vector<ExportStyleView>& Styles() noexcept { return m_root->m_styles; }
  // The list formats of the whole document (kept on the root exporter).
  ExportListTable& Lists() noexcept { return m_root->m_lists; }
  // The document protection the settings part writes (read from the settings record).
  DocProtection& Protection() noexcept { return m_root->m_protection; }

 private:
  // Driver steps.
  void CreateDocumentPart();
  void CreatePackageWithMainPart();
  bool SavePackage();
  size_t CopyArchive(GlobalBlock& block);
  void WriteDocumentProperties();
  void WriteStylesPart();
  void WriteNumberingPart();
  void WriteListLevel(CWmlDomNode* parent, const ExportListLevel& level,
                      const std::array<ExportListLevel, kListLevels>& levels, const ExportList& list);
  void WriteSettingsPart();
  void SaveAndDeliver();

  // Objects (drawing/export/): the pass over the object records before the body, and
  // their runs, which the body writer asks for.
  void WriteAllObjectParts();
  void WriteObjectParts(const HostBlockReader* block, ObjectList list, uint32_t storyIndex, int32_t storyKind,
                        HeadForm form, bool insideFrame, std::span<const uint8_t> records, size_t recordOffset,
                        uint32_t recordCount, int64_t storyTop,
                        std::vector<std::unique_ptr<ExportObject>>* into = nullptr);
  std::unique_ptr<ExportObject> MakeExportObject(std::span<const uint8_t> record, HeadForm form,
                                                 const HostBlockReader* block, size_t index, int64_t storyTop,
                                                 bool insideFrame);
  // The picture of an object (a picture record, or none); false when it is dropped.
  bool WritePicturePart(ExportObject& object, std::span<const uint8_t> record, std::u16string_view stem,
                        uint32_t number);
  // The OLE object's embedding and picture from the host's item around its storage.
  bool WriteOleParts(std::span<const uint8_t> item, uint32_t storageLength, ExportObject& object);
  void AddObjectPart(ExportObject& object, std::u16string_view folder, std::u16string_view stem, uint32_t number,
                     std::u16string_view extension, ContentType type, std::span<const uint8_t> borrowed,
                     SharedByteBuffer* owned, PackageUri& partName, size_t relationship);
  void CollectFrameObjects(ExportObject& object, std::span<const uint8_t> body);
  bool WriteTextFrame(CWmlDomNode* paragraph, ExportObject& frame);
  // The page-level frame: the first frame record of the leading records, kept on the page.
  void FindPageFrame();
  void KeepPageFrameOnPage(ExportObject& frame);
  void WritePageFrame(CWmlDomNode* paragraph);
  void WriteTextBoxContent(CWmlDomNode* textBox, ExportObject& frame);
  // Entry of a nested exporter: the frame's story into the node.
  void WriteTextBoxBody(CWmlDomNode* parent);
  int64_t StoryTop(const HostSectionState& state, size_t slot, size_t blockOffset) const;
  void AssignZOrder();
  void ReleaseObjects();
  std::vector<std::unique_ptr<ExportObject>>& ObjectListOf(int listKind, bool anchored, size_t*& cursor);
  bool InCurrentStory(const ExportObject& object) const noexcept;
  // 0 when the list has no further object of the story being written, else 1.
  int WriteNextObject(CWmlDomNode* parent, int listKind, bool anchored);
  void SkipNextObject(int listKind);
  // The anchored objects due in the current paragraph.
  void WriteParagraphObjects(CWmlDomNode* paragraph, int listKind);
  void EndStoryObjects(int listKind);
  bool WriteDrawingObject(CWmlDomNode* paragraph, ExportObject& object);
  void WriteObjectExtension(CWmlDomNode* parent, const ExportObject& object, int index, bool writeId, bool writePict);
  void WriteObjectExtensionEntry(CWmlDomNode* extensionList, const ExportObject& object, int index, bool writeId,
                                 bool writePict);
  bool AddObjectRelationships(CWmlDomNode* node, const ExportObject& object);
  // VML runs (text boxes, OLE objects).
  bool WriteOleObject(CWmlDomNode* paragraph, ExportObject& object);
  void WritePictureShapeType(CWmlDomNode* objectNode);
  void WriteOleErrorBox(CWmlDomNode* paragraph, const ExportObject& object, std::u16string_view text);
  // The v:textbox of a text box of the given border width (twips) and fill colour.
  CWmlDomNode* WriteTextBoxShape(CWmlDomNode* paragraph, const ExportObject& object, int32_t border, uint32_t fill,
                                 bool pageFrame);
  std::u16string BuildVmlStyle(const ExportObject& object, int64_t width, int64_t height, int64_t left, int64_t top,
                               bool textBox, bool pageFrame);

  // Fonts.
  void RegisterDefaultFonts();
  void RegisterBlockFonts();

  // Document root, headers, footers, sections.
  void WriteHeadersFooters();
  uint32_t EmptyStoryPart(bool header, size_t section, std::array<uint32_t, 2>& made);
  void WriteDocumentBody(CWmlDomNode* parent);
  int WriteSectionProperties(CWmlDomNode* parent, size_t sectionIndex);

  // Body writer.
  void WriteTextRange(CWmlDomNode* parent, int objectListKind, size_t storyOffset, size_t blockCount);
  void WriteBlockParagraphs(bool moreBlocks);
  // The list of the current paragraph, numbered with the run at its first character.
  void RegisterParagraphList();
  bool SelectParagraph(size_t index);
  void SelectRunFormat(size_t index);
  CWmlDomNode* StartRun(CWmlDomNode* parent);
  CWmlDomNode* WriteRevisionMark(CWmlDomNode* parent, El element, uint32_t author, uint64_t date);
  bool FlushTextRun(CWmlDomNode* paragraph, CWmlDomNode** run = nullptr);
  void WriteBreak(CWmlDomNode* paragraph, std::u16string_view type);
  void WriteSoftHyphen(CWmlDomNode* paragraph);
  CWmlDomNode* WriteSectionBreakParagraph();
  void FinishBodyContent();
  void AdvanceSection(const HostSectionRange& range, bool first);
  const ExportStyleView* ParagraphStyle() const noexcept { return m_paraStyle; }
  // The field of a run that the writer reaches: ends the open field when it differs and
  // starts the run's (no run: none).
  void TakeRunField(CWmlDomNode* runContainer, const HostExportRun* run);
  // Whether paragraph `index` is the last one written from the block.
  bool IsLastWrittenParagraph(size_t index) const;

  // ---- Bookmarks and pending marks (export/marks/) ------------------------------------
  // The block's collapsed bookmarks; the story's bookmark events from the document record
  // (main story) or from records of the story's first block.
  void BuildBookmarkMarks();
  void BuildBookmarkEvents(std::span<const HostBookmark> records, std::span<const std::u16string> names);
  void BuildStoryBookmarkEvents();
  // The number of a new bookmark name in the root's table: unique, within 40 units.
  uint32_t AddBookmarkName(std::u16string_view name);
  bool WriteBookmarkStart(CWmlDomNode* node, uint32_t id, uint32_t nameIndex);
  bool WriteBookmarkEnd(CWmlDomNode* node, uint32_t id);
  bool WriteBookmarkEvent(size_t index, uint32_t tableDepth, CWmlDomNode* node);
  void WriteBookmarkField(CWmlDomNode* parent, const ExportField& field);
  enum class MarkDue { kBefore, kAtOrBefore, kAll };
  bool IsMarkDue(uint32_t position, MarkDue due) const noexcept;
  void FlushBookmarkMarks(CWmlDomNode* node, MarkDue due);
  void FlushBookmarkEvents(CWmlDomNode* node, MarkDue due);
  void FlushPermissions(CWmlDomNode* node, MarkDue due);
  void FlushBookmarkMarksBefore(CWmlDomNode* node);
  void FlushBookmarkMarksAt(CWmlDomNode* node);
  void FlushAllBookmarkMarks(CWmlDomNode* node);
  void FlushBookmarkEventsBefore(CWmlDomNode* node);
  void FlushBookmarkEventsAt(CWmlDomNode* node);
  void FlushAllBookmarkEvents(CWmlDomNode* node);
  // The combined flushes: permissions, collapsed bookmarks, bookmark events (the "all"
  // form in the reverse order, so that bookmark ends come before permission ends).
  void FlushPendingMarksBefore(CWmlDomNode* node);
  void FlushPendingMarksAt(CWmlDomNode* node);
  void FlushAllPendingMarks(CWmlDomNode* node);
  // Whether a mark of any list is due before (at or before) the current position.
  bool HasMarkBeforePosition() const noexcept;
  bool HasMarkAtOrBeforePosition() const noexcept;
  // The depth of tables the writer is in (0 outside tables).
  uint32_t TableDepth() const noexcept { return m_tables.depth; }
  // Inside tables (built with the table writer, export/tables/): the marks due in a cell,
  // the bookmark events at a cell's end and inside a table.
  void FlushPendingMarksInTable(CWmlDomNode* node);
  void FlushBookmarkEventsAtCellEnd(CWmlDomNode* node);
  void FlushBookmarkEventsInTable(CWmlDomNode* node);
  // Bookmark events due where a table ends, or a row (`lastRow`: the table's last one).
  void FlushBookmarkEventsLeavingTable(CWmlDomNode* node, bool lastRow);

  // ---- Editable ranges (export/marks/) -------------------------------------------------
  // The story's ranges from its blocks, merged where they run on into the next block.
  void CollectPermissionRanges(size_t storyOffset, size_t blockCount);
  struct CollectedPermission {
    uint32_t start = 0, end = 0;
    uint32_t id = 0;
    uint32_t editor = 0;
  };
  void BuildPermissionEvents(std::span<const CollectedPermission> records);
  // At each block: drops the events written and splits the ranges that cross table cells
  // into one pair per cell, which the table writer writes at each row.
  void AdvancePermissionEvents();
  void SplitPermissionsOverCells();
  void SkipMovedPermissions();
  bool WritePermStart(PermissionRange& event, CWmlDomNode* node);
  bool WritePermEnd(const PermissionRange& event, CWmlDomNode* node);
  void FlushPermissionsBefore(CWmlDomNode* node);
  void FlushPermissionsAt(CWmlDomNode* node);
  void FlushAllPermissions(CWmlDomNode* node);
  // The row events of the current table: its starts once the row is selected (flag
  // kRowPermissions), and without that test (its ends at the row's end).
  void FlushRowPermissions(CWmlDomNode* node);
  void FlushPermissionsInTable(CWmlDomNode* node);
  void WriteRowPermissions(exp::CTable& table, CWmlDomNode* node);

  // ---- Fields (export/fields/) -----------------------------------------------------------
  void CollectFields();
  bool ClassifyFieldInstruction(ExportField& field);
  void WriteFieldStart(CWmlDomNode* parent, bool placeholder);
  void WriteFieldEnd(CWmlDomNode* parent);
  void WriteGenericField(CWmlDomNode* parent, const ExportField& field);
  void WriteHyperlinkField(CWmlDomNode* parent, const ExportField& field);
  void WritePageField(CWmlDomNode* parent, const ExportField& field);
  void WriteNumPagesField(CWmlDomNode* parent, const ExportField& field);
  void WriteTypedField(CWmlDomNode* parent, const ExportField& field);
  // type 0 begin, 1 end, 2 separate; null when nothing was written.
  CWmlDomNode* WriteFieldChar(CWmlDomNode* parent, uint32_t type);
  void WriteFieldSeparate(CWmlDomNode* parent);
  bool WriteInstrText(CWmlDomNode* parent, std::u16string_view text);
  // The begin and the instruction of a field (an instruction that cannot be written ends
  // the export with code 9).
  void BeginField(CWmlDomNode* parent, std::u16string_view instruction);

  // Tables (export/tables/): the models of the block, opened at their first paragraph,
  // cell by cell as the body writer reaches each cell's end.
  void StartTablesAtParagraph();
  uint32_t AdvanceTableCell();
  void WriteTable();
  void WriteTableGrid(const exp::CTable& table, CWmlDomNode* grid);
  void WriteTableRow();
  void WriteTableCell();
  bool SelectRowRevision();
  void LeaveTableCell();
  void SetNextTables(size_t depth, exp::CTable* table);
  void CloseOpenTables();
  void FinishTableRows();
  CWmlDomNode* StartCellParagraph(CWmlDomNode* container, CWmlDomNode** pPr, int32_t markSize);
  void WriteEmptyCellParagraph(CWmlDomNode* container);
  void SelectRowPermissionRanges();
  void FlushRowMarks(CWmlDomNode* node);
  void FlushMarksAfterRow(CWmlDomNode* node);
  void FlushMarksAfterTable(CWmlDomNode* node);
  // Content controls around a table (level block, opened one table level up), a row or a
  // cell: opened when the found control starts at the current position at that depth.
  void OpenTableLevelControl(uint32_t level, uint32_t depth);
  // Closes an open control of the level opened at that depth (`whenEnded`: only once its
  // end is reached); the container returns to the control's parent.
  void CloseTableLevelControl(uint32_t level, uint32_t depth, bool whenEnded);

  // ---- Legacy form fields and content controls (export/controls/) --------------------------
  // The whole field start of a legacy form field from the form-field record.
  bool WriteFormField(CWmlDomNode* parent);
  void WriteCheckBoxFormField(CWmlDomNode* parent, const ExportField& field);
  void WriteDropDownFormField(CWmlDomNode* parent, const ExportField& field, bool placeholder);
  void WriteTextFormField(CWmlDomNode* parent, const ExportField& field, bool placeholder);
  void WriteEmptyTextFormField(CWmlDomNode* parent, bool placeholder);
  void WriteEmptyTextFieldResult(CWmlDomNode* parent);
  // The text of a field's runs from its first run on, into the following blocks while it
  // continues there.
  std::u16string FieldText(const ExportField& field);
  // The block's paragraphs and tables as the control placement sees them.
  void BuildControlBlockView();
  // A host form field of a level that fits becomes a content-control field (kind 7).
  void ConvertFieldToContentControl(ExportField& field);
  void ResetContentControlState();
  // Finds and prepares the next control of the block's field list; 0 when a control that
  // continues from the previous block cannot go on (it is to be closed).
  int FindNextContentControl(bool blockStart);
  bool ParseContentControlXml(const ExportField& field);
  CWmlDomNode* OpenContentControl(CWmlDomNode* parent);
  void CloseContentControl();
  // At a paragraph: opens a block control that starts here (dropping those passed).
  void OpenPendingBlockContentControl();
  // Whether an inline control starts at the position (dropping those passed).
  bool IsAtInlineContentControlStart();
  bool IsAtBlockContentControlEnd() const noexcept;
  bool IsPastInlineContentControlEnd() const noexcept;
  bool IsAtInlineContentControlEnd() const noexcept;
  // Leaves an open control: the container (block) or run parent (inline) returns to the
  // control's parent, and the control is closed.
  CWmlDomNode* LeaveContentControl();

  // ---- Arguments and output -------------------------------------------------------------
  QxHandle m_hostDocument;
  QxFile m_outFile;
  QxHandle* m_outBlock;
  void* m_settings;
  uint32_t* m_outSize;
  CExport* m_root;
  CExport* m_parent = nullptr;       // a nested exporter's parent
  ExportObject* m_frame = nullptr;   // and the frame whose content it writes
  uint32_t m_flags = 0;
  GlobalBlock m_output;
  uint32_t m_packageSize = 0;

  // ---- Package ----------------------------------------------------------------------------
  std::shared_ptr<CWmlPackage> m_package;
  CWmlPackagePart* m_mainPart = nullptr;
  CWmlDomNode* m_container = nullptr;
  CWmlDomNode* m_storyParent = nullptr;
  CWmlDomNode* m_bodyFinished = nullptr;  // the story parent's last child already finished

  // ---- Host document --------------------------------------------------------------------
  HostExportState m_host;
  uint32_t m_storyKind = kStoryMain;

  // ---- Body cursor ------------------------------------------------------------------------
  uint32_t m_blockIndex = 0;
  uint32_t m_paraFirst = 0;
  uint32_t m_paraLast = 0;
  HostParagraphExt m_paraAttr;
  size_t m_runIndex = 0;  // next run of the block to select
  HostExportRun m_run;
  HostFontSpec m_charFormat{};
  ExportRunValues m_runValues;
  uint32_t m_absPos = 0;
  uint32_t m_blockFirstAbs = 0;
  uint32_t m_blockLastAbs = 0;
  uint32_t m_blockPos = 0;
  uint32_t m_runEnd = 0;
  uint32_t m_lineBreakMarker = 0;
  std::vector<uint32_t> m_paragraphReach;  // of the block: the furthest last position from each paragraph on
  std::u16string m_text;  // text of the current run not yet written

  // ---- Fonts ------------------------------------------------------------------------------
  ExportFontTable m_fonts;
  std::vector<uint32_t> m_blockFontMap;  // host font n (0-based) -> export index
  uint32_t m_symbolFont = 0;

  // ---- Sections ---------------------------------------------------------------------------
  size_t m_section = 0;  // 0-based index of the current section state
  size_t m_sectionRange = 0;  // next section range of the block that is due
  uint32_t m_sectionDueAt = 0;  // block position at which it is due, 0 = none
  uint32_t m_sectionLast = 0;   // the current section's last position in this block
  std::vector<std::array<uint32_t, kHostStoryKindCount>> m_storyRelations;  // per section state

  // ---- Styles and formats -----------------------------------------------------------------
  std::vector<ExportStyleView> m_styles;
  bool m_stylesWritten = false;
  const ExportStyleView* m_paraStyle = nullptr;
  const ExportStyleView* m_charStyle = nullptr;
  ExportParagraphFormat m_paraFormat;

  // ---- Lists ------------------------------------------------------------------------------
  ExportListTable m_lists;

  // ---- Document protection -------------------------------------------------------------
  DocProtection m_protection;

  // ---- Objects ---------------------------------------------------------------------------
  ObjectExportState m_objects;
  uint32_t m_objectStoryIndex = 0;   // the story being written: 0 main, else its section
  int32_t m_objectStoryKind = -1;    // -1 main, else the header/footer slot
  uint32_t m_objectBlockIndex = 0;   // the block the object pass reads
  bool m_pageFrameWritten = false;

  // ---- Tables -----------------------------------------------------------------------------
  ExportTableState m_tables;

  // ---- Fields, bookmarks, editable ranges ----------------------------------------------------
  ExportFieldState m_fields;
  ExportControlState m_controls;  // the empty-list name counter is the root's
  ExportBookmarkState m_bookmarks;      // the name table and counter are the root's
  ExportPermissionState m_permissions;  // the editor table is the root's

  // ---- Names and ids ----------------------------------------------------------------------
  UniqueStringTable m_objectNames;
  LanguageTagCache m_languages;
  PropertyContext m_props;
  uint32_t m_markIds = 0;
};

}  // namespace kw
