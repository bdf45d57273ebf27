// The import object of one QX_Import call: the SAX content handler of every part it reads
// and the holder of everything the import builds (package, structure, formats, builder,
// sections, document data and the result block).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/global_block.h"
#include "frame/shared_byte_array.h"
#include "host/host_records.h"
#include "drawing/drawing_import.h"
#include "import/controls/control_state.h"
#include "import/detail/attribute_values.h"
#include "import/doc_data.h"
#include "import/fields/field_state.h"
#include "import/format_records.h"
#include "util/format_table.h"
#include "import/import_entry.h"
#include "import/import_section.h"
#include "import/list_number_runs.h"
#include "import/property_list.h"
#include "import/paragraph_builder.h"
#include "import/permissions/permission_state.h"
#include "import/revisions/revision_state.h"
#include "import/tables/table_state.h"
#include "import/text_block.h"
#include "import/value_lists.h"
#include "package/zip_package.h"
#include "xml/sax_recording.h"
#include "parts/font_list.h"
#include "parts/numbering_import.h"
#include "parts/styles_import.h"
#include "parts/theme_colors.h"
#include "util/sorted_table.h"
#include "util/unique_string_table.h"
#include "util/uri.h"
#include "util/value_parsers.h"
#include "xml/sax_engine.h"

namespace kw {

class CFIShape;
struct DocumentHandBack;
namespace ooxml {
struct BodyProperties;
struct CT_BlipFillProperties;
struct CT_LineProperties;
struct CT_NonVisualDrawingProps;
struct EG_FillProperties;
struct GraphicFrameLocks;
struct GroupShapeProperties;
struct ShapeProperties;
}  // namespace ooxml

// An Override or Default of [Content_Types].xml.
struct ContentTypeEntry {
  std::u16string name;  // part name (Override) or extension (Default)
  int32_t contentType = -1;
};

struct RelationshipEntry {
  std::u16string id;
  int32_t type = -1;
  std::u16string target;
  int32_t targetMode = 1;  // 0 External, 1 Internal, -1 other
};

// A folder from the settings, parsed once for the link targets: its normalised text and
// components. Absent (empty text, kind 0) when it did not parse.
struct ParsedFolder {
  std::u16string text;
  UriComponents components;
  bool Present() const { return components.kind != UriKind::kNotAccepted; }
};

struct RelatedPart {
  std::u16string name;
  uint32_t contentType = 0;
};

// Slots of the related-part list.
enum class RelatedSlot : size_t {
  kMainDocument, kStyles, kTheme, kSettings, kFontTable, kCoreProperties, kExtendedProperties,
  kCustomProperties, kNumbering, kCount
};

// Pass codes of the parts.
namespace pass {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kContentTypes = 1;
inline constexpr uint32_t kPackageRelationships = 2;
inline constexpr uint32_t kPartRelationships = 3;
inline constexpr uint32_t kStructure = 4;
inline constexpr uint32_t kContent = 5;
inline constexpr uint32_t kStyles = 6;
inline constexpr uint32_t kTheme = 7;
inline constexpr uint32_t kSettings = 8;
inline constexpr uint32_t kFonts = 9;
inline constexpr uint32_t kCoreProperties = 10;
inline constexpr uint32_t kExtendedProperties = 11;
inline constexpr uint32_t kCustomProperties = 12;
inline constexpr uint32_t kNumbering = 13;
}  // namespace pass

// Destination modes of committed stories.
namespace dest {
inline constexpr uint32_t kMain = 0;
inline constexpr uint32_t kHeaderFooter = 2;
inline constexpr uint32_t kMainTextFrame = 6;
inline constexpr uint32_t kHeaderTextFrame = 7;
}  // namespace dest

// Bits of the mode word that the body import uses.
namespace mode {
inline constexpr uint32_t kStyleMode = 1u << 0;
inline constexpr uint32_t kStylesUnresolved = 1u << 2;
inline constexpr uint32_t kStylesPart = 1u << 3;  // the styles part and its defaults are read
inline constexpr uint32_t kStoryClosed = 1u << 4;
inline constexpr uint32_t kListNumberWritten = 1u << 5;
inline constexpr uint32_t kParagraphState6 = 1u << 6;
inline constexpr uint32_t kFramedPageNumber = 1u << 7;
inline constexpr uint32_t kProducerVersionKnown = 1u << 11;  // the document names this filter's version
inline constexpr uint32_t kSectionBreak = 1u << 12;
inline constexpr uint32_t kNoHtmlAutoSpacing = 1u << 18;
inline constexpr uint32_t kConstructed = 1u << 19;  // cleared for documents of version 14.0.100.500
inline constexpr uint32_t kEvenOddHeaders = 1u << 20;
inline constexpr uint32_t kControlFieldClosed = 1u << 22;  // a captured control's field was closed early
}  // namespace mode

// Paragraph state flags, cleared when a w:p starts and ends.
namespace pstate {
inline constexpr uint32_t kFormatFlushed = 1u << 0;
inline constexpr uint32_t kListApplied = 1u << 1;
inline constexpr uint32_t kMarkProperties = 1u << 2;
inline constexpr uint32_t kMarkInsertion = 1u << 3;
inline constexpr uint32_t kMarkDeletion = 1u << 4;
inline constexpr uint32_t kStyleApplied = 1u << 5;
inline constexpr uint32_t kRunStarted = 1u << 6;
inline constexpr uint32_t kCarryBookmark = 1u << 7;
inline constexpr uint32_t kMarkRevisionsMoved = 1u << 8;
}  // namespace pstate

class CImport : public SaxEngine, private TextRangeObserver, private BlockObjectWriter, private CaptureSink {
 public:
  explicit CImport(const ImportArguments& args);
  ~CImport() override;
  CImport(const CImport&) = delete;
  CImport& operator=(const CImport&) = delete;

  // The whole import, in the fixed order of its passes.
  void ImportDocument();

  // ---- Source ------------------------------------------------------------------------
  void OpenImportSource();
  void OpenInputFromGlobalBlock();
  void OpenInputFromFile();
  void OpenInputFromMemory();
  void OpenPackageBytes(const uint8_t* bytes, size_t length);
  void InstallParagraphBuilder();

  // ---- Package structure -------------------------------------------------------------
  void ReadContentTypes();
  void ReadContentTypesRoot();
  void ReadContentTypeEntry();
  int32_t GetPartContentType(std::u16string_view name) const;
  bool ReadPartByName(std::u16string_view name, Part& out) const;
  void ReadPackageRelationships();
  void ReadPartRelationships(std::u16string_view name);
  void ReadRelationshipsRoot();
  void ReadRelationship();
  bool FindRelationship(std::u16string_view id, RelationshipEntry& out) const;
  void ResolveRelationshipTarget(std::u16string& target) const;
  void LocateMainDocument();
  void ParsePart(const Part& part);
  void InflatePart(const Part& part, std::vector<uint8_t>& bytes);
  void InflatePart(const Part& part, PageBytes& bytes);

  // ---- Document passes ---------------------------------------------------------------
  void ReadDocumentPart(uint32_t passCode);
  void ReadDocumentRoot();
  // Parses the link folder and the document folder (with its fallbacks) and gives the
  // document record its location text (document_location.cpp).
  void SetDocumentLocation();
  const ParsedFolder& LinkFolder() const { return m_linkFolder; }
  const ParsedFolder& DocumentFolder() const { return m_documentFolder; }

  // ---- Structure pass ----------------------------------------------------------------
  void PrepassBody();
  void PrepassBlock();
  void PrepassBlockChildren();
  void PrepassParagraph();
  void EndPrepassParagraph();
  void PrepassParagraphChild();
  void PrepassParagraphPropertiesChild();
  void PrepassRunChild();
  void PrepassRunText(const char16_t* text, size_t length);
  void EndPrepassRunText();
  void PrepassInline();
  void EndPrepassBody();
  void BeginSectionProperties();
  void EndSectionProperties();
  void ReadSectionProperty();
  void ReadSectionColumn();
  void BeginSection();

  // ---- Sections, settings and the header and footer pass (section_parts.cpp) ---------
  void BeginPageBorders(ImportSection& section);
  void ReadPageBorderSide();
  void EndPageBorders();
  void ReadStoryReference(ImportSection& section);
  void ImportSettingsPart();
  void ReadHeadersFooters();
  void ReadHeaderFooterRoot();
  void PrepassTextBoxBody();
  void ReadNumPrChild();
  void ApplyListLevelOnce();
  // List-number runs (list_number_members.cpp), called around the numbering import's work.
  void BeginListNumber();
  void StartListNumberRun(char16_t c);
  bool SetListNumberKind(int64_t start, uint32_t numberFormat);
  void EndListNumber();
  ListNumberRun& ListNumber() { return m_listNumber; }
  // Recorded property lists (property_recording.cpp): the start handlers that the style,
  // numbering and table-style readers install for the children of w:pPr and w:rPr.
  void RecordParagraphProperty();
  void RecordRunProperty();
  void RecordBorderSide();
  void RecordTabStop();
  void RecordNumPrChild();
  void EndRecordedGroup();
  PropertyList& PendingPropertyList() { return m_pendingList; }
  // Where run properties mark their presence while the document defaults are read.
  void SetRunPropertyMarks(RunPropertyMarks* marks) { m_runMarks = marks; }
  // ---- Numbering part (parts/numbering_import.cpp) -------------------------------------
  void ImportNumberingPart();
  void ReadNumberingRoot();
  void ReadNumberingChildren();
  void ReadAbstractNum();
  void ReadAbstractNumChildren();
  void EndAbstractNum();
  void ReadNum();
  void ReadLevelOverride();
  void ReadLevelOverrideChild();
  void EndLevelOverride();
  void EndNum();
  void ReadLevel();
  void ReadLevelChildren();
  void EndLevelParagraphProperties();
  void EndLevelRunProperties();
  void EndLevel();
  void FinishNumbering();
  NumberingState& Numbering() { return m_numbering; }
  // ---- Styles part (parts/styles_import.cpp, parts/style_host_records.cpp) -------------
  void ImportStylesPart();
  void ReadStylesRoot();
  void ReadStyleElement();
  void ReadDocDefaultsChild();
  void ReadParagraphDefaultsChild();
  void ReadRunDefaultsChild();
  void EndParagraphDefaults();
  void EndRunDefaults();
  void ReadStyleChildren();
  void ReadTableStyleConditionChild();
  void EndStyleParagraphProperties();
  void EndStyleRunProperties();
  void EndConditionParagraphProperties();
  void EndConditionRunProperties();
  void EndTableStyleCondition();
  void EndStyleElement();
  void EndStyles();
  // Appends the host record of a kept style, its list strings re-interned into `docNames`.
  void AppendHostStyle(const StyleRecord& style, uint16_t parent, uint16_t next, UniqueStringTable& docNames,
                       ByteSink& out);
  void SetDocumentStyles(std::vector<uint8_t> block, uint16_t count, const UniqueStringTable& names) {
    m_docData.SetStyles(std::move(block), count);
    m_docData.SetNames(names);
  }
  void ClearDocumentStyles() {
    m_docData.ClearStyles();
    m_docData.ClearNames();
  }
  StylesState& Styles() { return m_styles; }
  const StylesState& Styles() const { return m_styles; }
  // What the document-level readers fill and the result hands back to the host.
  // (document_info_members.cpp; made on first use)
  DocumentHandBack& HandBack();
  const DocumentHandBack& HandBack() const;
  // The number separators of the document (w:decimalSymbol, w:listSeparator); after the
  // settings pass every one is set, unset ones to ".", "," and ",".
  void ResolveNumberSeparators();
  char16_t DecimalSymbol() const { return m_decimalSymbol; }
  char16_t ThousandsSeparator() const { return m_thousandsSeparator; }
  char16_t ListSeparator() const { return m_listSeparator; }
  // The hyperlink base of the extended properties, empty when there is none.
  std::u16string_view HyperlinkBase() const;
  // The name of a part related to the main document, empty when there is none.
  const std::u16string& RelatedPartName(RelatedSlot slot) const { return m_related[static_cast<size_t>(slot)].name; }
  uint32_t PassCode() const { return m_passCode; }
  // The settings record's option word (0 without a record).
  uint32_t OptionWord() const { return m_optionWord; }

  // ---- Font table, theme and drawing colours (parts/font_table_import.cpp,
  //      parts/theme_import.cpp, drawing/color_choice.cpp) ---------------------------------
  // Parses the part of a related-part slot with `root` as the handler of its document
  // element under `passCode`; false when the slot is empty or the package lacks the part.
  bool ParseRelatedPart(RelatedSlot slot, uint32_t passCode, SaxHandler root);
  void ReadFontsRoot();
  void ReadFontElement();
  void ReadFontChildren();
  void EndFontElement();
  void ReadThemeRoot();
  void ReadThemeElements();
  void ReadThemeSchemes();
  void ReadColorScheme();
  void ReadFontScheme();
  void ReadThemeFont();
  // The children of the current element are a DrawingML colour choice read into `target`;
  // `end` runs when the element ends (RestoreParentHandler for ReadColorChoice).
  void ReadColorChoice(DrawingColor& target);
  void PushColorChoiceHandler(DrawingColor& target, SaxHandler end);
  void ReadColorChoiceElement();
  void ReadColorTransform();
  ThemeData& Theme() { return m_theme; }
  const ThemeData& Theme() const { return m_theme; }
  // The theme's formatting scheme (parts/theme_import.cpp).
  void ReadFormatScheme();
  void ReadFillStyleEntry();
  void ReadBackgroundFillStyleEntry();
  void ReadLineStyleEntry();

  // ---- DrawingML shape properties, geometry, fills and lines (drawing/dml/) ---------
  // Called by the start handler of the element named; each reads the element into the
  // record and installs the handlers of its children.
  void BeginShapeProperties(ooxml::ShapeProperties& spPr);         // spPr, pic:spPr
  void ReadGroupShapeProperties(ooxml::GroupShapeProperties& grpSpPr);  // grpSpPr
  // Any fill element (a:noFill, a:solidFill, a:gradFill, a:blipFill, a:pattFill,
  // a:grpFill) into `fill`; false, and the fill mark (kTakenMark16) left clear, for
  // another element.
  bool ReadFillProperties(ooxml::EG_FillProperties& fill);
  void ReadBlipFill(ooxml::CT_BlipFillProperties& blipFill);  // a:blipFill, pic:blipFill
  // a:ln; `end` runs when it ends (ReadLineFromElement: RestoreParentHandler).
  void ReadLineProperties(ooxml::CT_LineProperties& line, SaxHandler end);
  void ReadLineFromElement(ooxml::CT_LineProperties& line);
  // At the end of a shape or canvas: what the current drawing object's host object
  // carries of its fill (colour and opacity) and outline (width), the model resolved in
  // place (gradients averaged, defaults written into the line).
  void ApplyShapeFill(ooxml::EG_FillProperties& fill);
  void ApplySolidFill(ooxml::EG_FillProperties& fill);
  void ApplyShapeLine(ooxml::CT_LineProperties& line);
  // The child handlers behind them.
  void ReadShapeProperties();
  void ReadOffsetExtent();
  void ReadGroupShapePropertiesChild();
  void ReadGroupOffsetExtent();
  void ReadAdjustValueList();
  void ReadGuide();
  void ReadCustomGeometry();
  void ReadAdjustHandleList();
  void ReadHandlePosition();
  void ReadConnectionSite();
  void ReadPath();
  void ReadPathCommand();
  void ReadPathPoint();
  void ReadGradientFillChild();
  void ReadGradientStopList();
  void ReadPathShade();
  void ReadBlipFillChild();
  void ReadStretch();
  void ReadPatternColors();
  void ReadLinePropertiesChild();
  void ReadDashStop();

  // ---- Drawing objects: frames and pictures (drawing/frames/, drawing/shapes/) ---------
  // The drawing cursor (drawing/frames/drawing_cursor.cpp). BeginDrawingObject makes the
  // next object (or turns a fresh inline frame into the group that fills it); the end
  // handlers return to the parent.
  void BeginDrawingObject(uint32_t flags);
  // The start of a picture or shape element: its object, or the frame's object when it is
  // the frame's graphic; true when it sits in an object whose text is dropped, and the
  // element's object then only waits for its end.
  bool BeginGraphicElement(bool asFrame);
  void CheckObjectName();
  void FinishDrawingObject();
  void SetCurrentDrawingObject(const std::shared_ptr<CFIShape>& object);
  void RemoveDrawingObject(CFIShape* object);
  void AttachPendingOleObject(CFObj& hostObject, uint32_t key, bool drawingML);
  // A finished top-level object into the paragraph: inline (U+0001 and the inline host
  // objects, inside a link field when it has a hyperlink) or floating (anchored objects).
  void PlaceInlineObject(CFIShape& object, bool openLink);
  void PlaceFloatingObject(CFIShape& object);
  // An inline text box (also a member of an inline group or canvas): marked as one, an
  // object anchor (U+FDD0) appended and the box anchored at it; the caller hands the
  // box to the anchored objects. The object output turns the anchor into the frame's
  // U+0001.
  void PlaceInlineTextBox(CFIShape& object);
  void AppendAnchoredShape(const std::shared_ptr<CFIShape>& object);
  // A link field around an inline object when its host object has a hyperlink and no
  // field is open; the field's id (0: none opened).
  uint32_t OpenObjectLink(const CFObj& hostObject);
  // The page height of a section of this story (twips), for the header and footer check.
  int64_t CurrentSectionPageHeight(uint32_t sectionIndex) const;
  // w:drawing with wp:anchor and wp:inline (drawing/frames/frame_readers.cpp).
  void ReadDrawing();
  void ReadDrawingChild();
  void EndDrawing();
  void ReadAnchor();
  void ReadAnchorChild();
  void ApplyAnchor();
  void ReadInline();
  void ReadInlineChild();
  void ApplyInline();
  void ApplyFrameProperties(const ooxml::CT_NonVisualDrawingProps& docPr, const ooxml::GraphicFrameLocks& locks);
  void ReadPositionHChild();
  void ReadPositionVChild();
  void ReadPositionChild(bool horizontal);
  void EndPositionChild();
  void ReadWrapChild();
  void ReadSizeRelChild();
  void EndSizeRelPercent();
  void ReadGraphicFramePrChild();
  void ReadNonVisualProps(ooxml::CT_NonVisualDrawingProps& props);
  void ReadNonVisualPropsChild();
  void ReadGraphicChild();
  void ReadGraphicDataPicture();
  void ReadGraphicDataShape();
  // wps:wsp (drawing/shapes/shape_reader.cpp).
  void ReadShape(bool asFrame);
  void ReadShapeChild();
  void ReadShapeNonVisualProps();
  void ReadBodyProperties(ooxml::BodyProperties& body);
  void ReadAutofit();
  void ReadShapeStyle();
  void EndStyleReference();
  void EndShapeStyle();
  bool ApplyShapeNonVisual();
  void EndShape();
  // pic:pic (drawing/shapes/picture_reader.cpp).
  void ReadPicture(bool asFrame);
  void ReadPictureChild();
  void ReadNonVisualPictureProps();
  void ReadPictureLocksParent();
  bool LoadPictureData();
  void EndPicture();
  // wpg:wgp and wpc:wpc (drawing/shapes/group_reader.cpp): groups are dissolved into their
  // members at their end, canvases split into one stored drawing and their own objects.
  // The VML groups place their members through the same steps.
  void ReadGraphicDataGroup();
  void ReadGraphicDataCanvas();
  void ReadGroup(bool asFrame);
  void ReadGroupChild();
  bool ReadMemberObject(const ElementFrame& f);
  void ReadGroupLocksParent();
  bool ApplyGroupNonVisual();
  void EndGroup();
  void ReadCanvas(bool asFrame);
  void ReadCanvasChild();
  void ReadCanvasBackgroundChild();
  void ReadCanvasWholeChild();
  void EndCanvas();
  void PlaceTextBoxMember(const std::shared_ptr<CFIShape>& member, bool inlineContainer);
  // The page objects of a section's header and footer pair onto the page
  // (drawing/output/page_objects.cpp), the hook of the story assembly.
  void PlacePageObjects(ImportSection& section, HostStoryKind headerKind, HostStoryKind footerKind);
  // VML in w:pict and w:object, OLE references (drawing/vml/vml_readers.cpp). Run content
  // and the VML choice of markup compatibility start at ReadPictOrObject.
  void ReadPictOrObject();
  void ReadPict();
  void ReadObject();
  void BeginPictOrObject();
  void ReadPictChild();
  void ReadObjectChild();
  void ReadVmlContainerChild(bool objectElement);
  void EndPictOrObject();
  void ExamineObjectName(CFIShape& object);
  bool ReadVmlCommonAttribute(CFIShape& object);
  void ReadVmlFillStrokeAttribute(CFIShape& object, bool fillOnly);
  void ApplyShapeType(CFIShape& object, std::u16string_view name);
  void ReadVmlShapeAttributes(CFIShape& object, bool shapeElement);
  void ReadVmlShape(int32_t element);
  void ReadVmlShapeChild();
  void EndVmlObject();
  void ReadVmlShapeType();
  void EndVmlShapeType();
  void ReadVmlGroup();
  void ReadVmlGroupChild();
  void EndVmlGroup();
  void ReadVmlTextBox(bool newObject);
  void ReadVmlImageData();
  void ReadOleReference(bool objectEmbed);
  // What the object output needs of the import (drawing/output/).
  // ---- Body and story ----------------------------------------------------------------
  void ReadDocumentChild();
  void ReadBodyChild();
  void ReadStoryChild();
  void EndStory();
  void EndBackground();
  void ReadBackgroundChild();
  void EndSection(bool last);
  void UpdateColumnWidth();

  // ---- Block and inline dispatch -----------------------------------------------------
  void ReadBlockContent();
  void ReadParagraphContent();
  void ReadInlineContent();
  void ReadRevisionAndPermissionMarks();
  void ReadRangeMarks();
  void ReadCustomXmlBlockChild();
  void ReadCustomXmlRunChild();
  void ReadSmartTagChild();

  // ---- Paragraphs and runs -----------------------------------------------------------
  void BeginParagraph();
  void ReadParagraphChild();
  void EndParagraphElement();
  void BeginRun();
  void ReadRunContent();
  bool CanAddRunText();
  void AppendText(const char16_t* text, size_t length);
  void AppendTextHandler(const char16_t* text, size_t length) { AppendText(text, length); }
  void EndRunText();
  void AppendRunCharacter(char16_t c);
  void AppendCharacter(char16_t c, bool flush);
  // Appends an object anchor (U+FDD0) where the drawing import anchors an object.
  void AppendObjectAnchor();
  // Handlers that the drawing import provides (w:drawing children, a:extLst).
  void InstallDrawingHandlers();
  void ReadExtensionListChild();
  void EndExtensionList();
  // Called by a DrawingML reader that takes an a:extLst: the element holding the list
  // becomes its owner, and the list's children go to ReadExtensionListChild.
  void OpenExtensionList();
  // The start handler for the children of a host-object extension (the drawing import's).
  void ReadMarkupObject();
  uint32_t ExtensionListOwner() const noexcept { return m_extensionListOwner; }
  uint32_t ExtensionListNesting() const noexcept { return m_extensionListNesting; }
  // The drawing object being read, set by the drawing import while it reads one.
  std::shared_ptr<CFIShape>& CurrentDrawing() noexcept { return m_currentDrawing; }
  // The drawing import's own state (drawing/drawing_import.h).
  DrawingImportState& Drawing() noexcept { return m_drawing; }
  // The screen's dots per inch (at least 96 each), for the pixel size of OLE items.
  uint32_t ScreenDpiX() const noexcept { return m_dpiX; }
  uint32_t ScreenDpiY() const noexcept { return m_dpiY; }
  // The host window the settings record named (0: none registered), and the host format
  // version the import writes.
  QxWindow HostWindow() const noexcept { return m_hostWindow; }
  uint16_t RequestedVersion() const noexcept { return static_cast<uint16_t>(m_requestedVersion); }
  void ReadBidiOverride();
  void ReadBidiEmbedding();
  void EndBidiRun();

  // ---- Properties --------------------------------------------------------------------
  void ReadParagraphProperties();
  void EndParagraphProperties();
  void ApplyCurrentParagraphStyle();
  void ReadParagraphStyle();
  void ReadTabStop();
  void ReadBorderSide();
  void EndParagraphBorders();
  void ReadParagraphMarkRunProperty();
  void EndParagraphMarkRunProperties();
  void ReadRunProperties();
  void EndRunProperties();
  void ReadShading(Shading& shading);
  void ReadBorder(BorderLine& line);
  uint32_t ResolveShadingColor(const Shading& shading, uint32_t defaultColour) const;

  // ---- Flush -------------------------------------------------------------------------
  void FlushParagraphFormat();
  void FlushCharacterFormat(uint32_t flushMode);
  void EmitParagraph();
  void EndParagraph(bool final);
  uint32_t CurrentParagraphStyle() const;
  void SetDefaultTabStop(uint32_t distance);

  // ---- Story commit and result -------------------------------------------------------
  bool FinishStory();
  void CommitStory();
  void ReleaseBuilder();
  void ResetStoryState();
  uint32_t AssembleStories();
  void WriteImportResult();
  void WriteBackSettings();
  void WriteDocumentInfoToHost();

  // ---- Fields, links, bookmarks and form fields (import/fields/) ----------------------
  // The field road (field_road.cpp): w:fldChar, w:instrText, w:fldSimple and the host
  // field they make.
  void ReadFldChar();
  void ReadFldCharChild();
  void ReadInstrText();
  void AppendInstructionText(const char16_t* text, size_t length);
  void EndInstrText();
  void ReadFldSimple();
  bool PushField(uint32_t fieldCharacter);
  void EndField();
  uint32_t BeginHostField(uint8_t kind, uint8_t flags);
  uint32_t EndHostField();
  bool RemoveHostField(uint32_t id, bool dropEmpty);
  void FinishHostField(uint32_t options);
  void AddFieldData(uint32_t fieldType);
  void ResumeFieldResult();
  void CarryBookmarkOverParagraphEnd();
  void AbandonOpenFields();
  // Instructions (field_instruction.cpp).
  void ParseFieldInstruction();
  void ReadKeptFieldTypes(const std::optional<std::vector<std::u16string>>& names);
  bool IsFieldTypeKept(uint32_t type) const;
  void BuildFieldDataText(uint32_t type, std::u16string_view arguments);
  void ImportPageNumberField(uint32_t code, bool paragraphStart, bool pgNum);
  void ImportPageCountField(uint32_t code);
  // Whether a character was inserted (the field's result is then dropped).
  bool ImportSymbolField(std::u16string_view arguments);
  bool ImportHyperlinkField(std::u16string_view arguments);
  // The document's number separators, from what the settings part gave.
  void TakeNumberSeparators();
  // Hyperlinks and link targets (hyperlinks.cpp, link_targets.cpp).
  void ReadHyperlink();
  uint32_t ConvertLinkTarget(std::u16string& target, uint32_t& options) const;
  // Bookmarks (bookmarks.cpp).
  void ReadBookmarkStart();
  void ReadBookmarkEnd();
  void FlushBookmarks();
  // Legacy form fields (form_fields.cpp).
  void ReadFfData();
  void ReadFfCheckBox();
  void ReadFfDropDownList();
  void ReadFfTextInput();
  void BuildFormFieldText(uint32_t type);
  void ImportTextFormField();
  void ImportCheckBoxFormField();
  void ImportDropDownFormField();
  // Host form fields (host_form_fields.cpp).
  void BeginFieldContent();
  void BeginFormFieldHostField(uint8_t kind, uint8_t flags);
  void InsertResultPlaceholder();
  void OnCellEndInField(uint32_t cellEnd);
  void SettlePendingPlaceholder();
  void SetPendingPlaceholder(uint32_t id);
  void FinishTextField(bool contentControl);
  void FinishListField(bool contentControl);
  void FinishLegacyDateField();
  void FinishCheckBoxField();
  bool ReplaceEnSpaces(uint32_t first, uint32_t id);
  bool ReplaceShowingPlaceholder(bool contentControl, uint32_t id);
  ImportFieldState& Fields() { return m_fields; }
  const ImportFieldState& Fields() const { return m_fields; }

  // ---- Tables (import/tables/) --------------------------------------------------------
  // The structure pass (table_prepass.cpp).
  void ResetTablePrepass();
  void PrepassTable();
  void PrepassTableChild();
  void PrepassCustomXmlTableChild();
  void EndPrepassTable();
  void PrepassRow();
  void PrepassRowChild();
  void PrepassCustomXmlRowChild();
  void EndPrepassRow();
  void PrepassCellChild();
  void EndPrepassCell();
  void PrepassPlainTableContent();
  void EndPrepassPlainTable();
  // The content pass (table_handlers.cpp).
  void ReadTable();
  void ReadTableChild();
  void ReadGridColumn();
  void EndTable();
  void ReadTableLevelContent();
  void ReadCustomXmlRowChild();
  void ReadSdtRowChild();
  void ReadRow();
  void ReadRowChild();
  void EndRow();
  void ReadRowLevelContent();
  void ReadCustomXmlCellChild();
  void ReadSdtCellChild();
  void ReadCell();
  void ReadCellChild();
  void EndCell();
  void ReadPlainTableContent();
  void EndPlainTable();
  // The serial of the last paragraph that starts in the current cell (0 outside cells).
  uint32_t CurrentCellLastParagraph() const;
  // Direct properties (table_properties.cpp).
  void ReadTableProperties();
  void ReadTablePropertyExceptions();
  void ReadRowProperties();
  void ReadCellProperties();
  void ReadCellExtension();
  void EndCellExtensionText();
  // The sides of a w:tblBorders or w:tcBorders (unset at first), of a w:tblCellMar or
  // w:tcMar (from the given margins), then `end`.
  void BeginTableBorderSides(SaxHandler end);
  void BeginTableMarginSides(const CellMargins& from, bool strictSides, SaxHandler end);
  void ReadTableBorderSide();
  void ReadTableMarginSide();
  void EndTableBorders();
  void EndTableMargins();
  void EndRowBorders();
  void EndRowMargins();
  void EndCellBorders();
  void EndCellMargins();
  // The row-end hooks (import/permissions/, import/revisions/): editable ranges waiting
  // for a column of the row are closed over their cell, the marks of the row's cells get
  // their row and cell numbers, and the row's own change is added.
  void ClosePendingColumnRanges(CTbl& table);
  void RecordRowRevisionMarks(CTbl& table);
  // Table styles (table_style_lists.cpp): the recorders the styles import installs.
  void RecordTableProperty();
  void RecordRowProperty();
  void RecordCellProperty();
  void RecordMarginSide();
  void EndStyleTableProperties();
  void EndStyleRowProperties();
  void EndStyleCellProperties();
  void EndConditionTableProperties();
  void EndConditionRowProperties();
  void EndConditionCellProperties();
  // The innermost open table of the current story, null outside tables.
  CTbl* CurrentTable() const;
  ImportTableState& Tables() { return m_tables; }
  const ImportTableState& Tables() const { return m_tables; }
  uint32_t AvailableWidth() const { return m_availableWidth; }

  // ---- Content controls (import/controls/) ------------------------------------------
  // The structure pass (control_properties.cpp): a record per w:sdt with its properties
  // and what the control becomes.
  void PushContentControlPrepass(uint32_t level);
  void PopContentControlPrepass();
  void ReadSdtBlockPrepass();
  void ReadSdtRunPrepass();
  void ReadSdtCellPrepass();
  void ReadSdtRowPrepass();
  void ReadSdtPrepassChild(SaxHandler contentHandler);
  void ReadSdtPr();
  void ReadSdtListItem();
  void ReadSdtDateChild();
  void ReadSdtCheckboxChild();
  void FinishSdtProperties();
  uint8_t ContentControlLockFlags(const ContentControlRecord& record) const;
  // The content pass (control_content.cpp).
  void BeginContentControl(SaxHandler contentHandler);
  void EndContentControl();
  void ReadSdtBlockChild();
  void ReadSdtRunChild();
  void FinishCapturedContentControl(std::string&& markup);
  void ResetContentControlCapture();
  bool CloseCapturedControlForPageField();
  void ResetContentControls();
  // Whether the control whose result is being finished shows its placeholder text.
  bool ShowingPlaceholder() const;
  const ImportControlState& Controls() const { return m_controls; }
  // A test seam: while set on a thread, taking a finished capture there raises out of
  // memory, as a failed allocation would.
  static void SetCaptureFailureForTesting(bool fail) noexcept;

  // ---- Tracked changes and editing permissions (import/revisions/, import/permissions/)
  bool ReadRevisionAttributes(RevisionMark& mark);
  void ReadRevisionElement();
  void EndRevisionElement();
  // Offered every child of a paragraph mark's run properties first; true when it took it.
  bool ReadParagraphMarkRevision();
  // w:ins and w:del of a row's properties; false when the change has no id.
  bool ReadRowRevision(El element);
  uint32_t AddAuthorName(std::u16string_view name);
  const UniqueStringTable& Authors() const { return m_revisions.authors; }
  void ReadPermissionStart();
  void ReadPermissionEnd();
  const UniqueStringTable& Editors() const { return m_permissions.editors; }

  // ---- Text-box stories (import/text_boxes/) ------------------------------------------
  // Parses the captured text-box content of every object anchored in the blocks, each into
  // its object's own story, in destination mode 6 (main story) or 7 (headers and footers).
  void ParseDeferredObjects(uint32_t destinationMode, const TBlockList& blocks);
  void ParseGroupObjects(CFIShape& group);
  void ParseTextBoxContent(const std::shared_ptr<CFIShape>& object);
  void ReadTextBoxContentRoot();
  void AppendFrameBlock(CFIShape& frame, std::shared_ptr<TBlock> block);
  bool SkipEmptyFrameText(const CFIShape& frame, uint32_t textLength) const;
  // A new document record for the text frame `object` (replacing any it had), with the
  // document's styles and names (drawing/frames/text_box_content.cpp).
  std::shared_ptr<CDocData> CreateObjectDocData(CFIShape& object);
  // The one entry for the content of a text box, whatever reader meets it (wps:txbx of a
  // shape, alone or in a group or canvas; v:textbox of a VML shape or w:pict): with the
  // text box as the current drawing object (CurrentDrawing()), install it as the start
  // handler of the text-box element's children,
  //   InstallChildHandler(Handler(&CImport::ReadTextBoxContent), <the element's end>);
  // its w:txbxContent child (Transitional, Strict or the 2006 namespace) is captured onto
  // the text box (kCapturedText, capturedMarkup), and after the story the text-box pass
  // (import/text_boxes/) reads it into the text box's own story, which the object output
  // writes as a text frame. Other children are skipped. Nothing is captured while the
  // content of a text box is itself being read, or inside a capture already running.
  void ReadTextBoxContent();

  // ---- Access for the document-level services and tests ------------------------------
  ParagraphBuilder* Builder() const { return m_currentBuilder; }
  ImportFontList& Fonts() { return m_fonts; }
  // The import's name table (list strings, object names), which text blocks re-index.
  UniqueStringTable& Names() { return m_names; }
  const ParagraphFormat& DefaultParagraphFormat() const { return m_defaultParaFormat; }
  const CharacterFormat& DefaultCharacterFormat() const { return m_defaultCharFormat; }
  const ImportFontList& Fonts() const { return m_fonts; }
  CharacterFormat& CurrentCharacterFormat() { return m_charFormat; }
  CharacterFormat& DefaultCharacterFormat() { return m_defaultCharFormat; }
  ParagraphFormat& CurrentParagraphFormat() { return m_paraFormat; }
  uint32_t ModeFlags() const { return m_modeFlags; }
  uint32_t& ModeWord() { return m_modeFlags; }
  uint32_t DestinationMode() const { return m_destination; }
  const CDocData& DocData() const { return m_docData; }
  CDocData& DocData() { return m_docData; }
  const std::vector<ImportSection>& Sections() const { return m_sections; }
  std::vector<ImportSection>& Sections() { return m_sections; }
  const TBlockList& MainStory() const { return m_mainStory; }
  uint32_t ImportCodePage() const { return m_importCodePage; }
  // The font-signature bit of the default code page (0 when it is not installed).
  uint32_t ImportCodePageSignature() const { return m_codePageSignature; }
  void SetImportCodePage(uint32_t cp, uint32_t signatureMask) {
    m_importCodePage = cp;
    m_codePageSignature = signatureMask;
  }
  QxHandle ResultHandle() const { return m_output.Handle(); }
  const ParagraphFormatTable::Record& HostParagraphFormatRecord() const { return m_hostParaFormat; }
  // Set by the settings part (w:noTabHangInd turns it off).
  void SetHangingIndentTab(bool on) { m_hangingIndentTab = on; }

 private:
  // Element tests for the current frame.
  int32_t WordElement() const;  // element id when the element is in a w namespace, else -1
  bool IsWordElement(El e) const { return WordElement() == Id(e); }
  void Take() { m_parseFlags |= kTakenMark16; }
  bool Taken() const { return (m_parseFlags & kTakenMark16) != 0; }
  bool IsMainStory() const { return m_destination == dest::kMain; }
  bool InTableCell() const { return m_currentBuilder && m_currentBuilder->tableDepth != 0; }
  ImportSection* CurrentSection() { return m_currentSection < m_sections.size() ? &m_sections[m_currentSection] : nullptr; }
  bool IsLastParagraphOfStory() const;
  // The host character format and run values of the current character format.
  void ComposeRunFormat(CharacterFormatTable::Record& rec, RunRecord& run) const;
  // The list-number part of the host paragraph format back to "no number".
  void ResetParagraphExtension();
  // After a part failed that the import goes on without: no handler of it stays installed.
  void ResetParserFrames();
  void ReadSettingsRecord();
  void ParseRelationshipPart(const std::u16string& name, uint32_t passCode);
  void FillSlot(RelatedSlot slot, std::initializer_list<int32_t> types, uint32_t contentType,
                bool fromPackage, bool resolve);

  // Arguments and input.
  GlobalBlock m_inputBlock;
  QxFile m_inputFile;
  const void* m_inputMemory;
  uint64_t* m_versionSlot;
  uint8_t* m_settings;
  uint64_t m_reserved;
  SharedByteArray m_inputCopy;
  QxWindow m_hostWindow = 0;
  uint32_t m_optionWord = 0;
  uint32_t m_requestedVersion = 0;
  uint32_t m_inputSize = 0;

  // Package structure.
  ZipPackage m_package;
  std::vector<ContentTypeEntry> m_overrides;
  std::vector<ContentTypeEntry> m_defaults;
  std::vector<RelationshipEntry> m_packageRelationships;
  std::vector<RelationshipEntry> m_partRelationships;
  // Ids of the part's relationships to their entries, made on the first look-up (the
  // entries do not move once the part's relationships are read).
  mutable std::unordered_map<std::u16string_view, size_t> m_partRelationshipIndex;
  mutable bool m_partRelationshipsIndexed = false;
  std::u16string m_currentPart;
  std::u16string m_currentFolder = u"/";
  std::u16string m_relsSuffix = u".rels";
  std::array<RelatedPart, static_cast<size_t>(RelatedSlot::kCount)> m_related;

  // Document-level state kept by the document-level parts.
  ImportFontList m_fonts;
  ThemeData m_theme;
  uint32_t m_importCodePage = 1252;
  uint32_t m_codePageSignature = 0;
  UniqueStringTable m_names;
  uint32_t m_windowColour = 0x00FFFFFF;
  uint32_t m_windowTextColour = 0x00000000;
  bool m_hangingIndentTab = true;
  uint32_t m_defaultTabDistance = 720;
  std::array<HostTabStop, kHostTabStopCount> m_leftTabs{};
  std::array<HostTabStop, kHostTabStopCount> m_rightTabs{};

  // Formats.
  ParagraphFormat m_paraFormat;
  ParagraphFormat m_defaultParaFormat;
  CharacterFormat m_charFormat;
  CharacterFormat m_defaultCharFormat;
  CharacterFormat m_runBaseFormat;
  CharacterFormat m_markFormat;
  CharacterFormat m_savedRunFormat;
  BorderSet m_tempBorders{109};
  ParagraphFormatTable::Record m_hostParaFormat{};
  CharacterFormatTable::Record m_hostCharFormat{};
  uint32_t m_paragraphState = 0;
  uint32_t m_paragraphSerial = 0;
  bool m_capsSuspended = false;

  // Builder and stories.
  std::unique_ptr<ParagraphBuilder> m_builder;
  ParagraphBuilder* m_currentBuilder = nullptr;
  TBlockList m_mainStory;
  uint32_t m_destination = dest::kMain;
  uint32_t m_storyKind = 0;
  std::shared_ptr<CFIShape> m_currentTextFrame;
  std::shared_ptr<CFIShape> m_currentDrawing;
  DrawingImportState m_drawing;
  // The element-stack depth of the element whose a:extLst is open (0: none) and how many
  // extension lists are open below it.
  uint32_t m_extensionListOwner = 0;
  uint32_t m_extensionListNesting = 0;
  uint32_t m_availableWidth = 0;
  uint32_t m_dpiX = 96, m_dpiY = 96;

  // Sections and the structure pass.
  std::vector<ImportSection> m_sections;
  size_t m_currentSection = 0;
  uint32_t m_pageBorderOptions = 6;
  bool m_sectionBreakMode = false;
  uint32_t m_lastParagraphSerial = 0;
  uint32_t m_bodyLastParagraph = 0;
  uint32_t m_prepassTableDepth = 0;
  bool m_bodySeen = false;
  ImportSection* m_sectionBeingRead = nullptr;
  BorderSet m_pageBorderScratch{0xFFFFFFFEu};  // sides a w:pgBorders gives
  ListNumberRun m_listNumber;
  NumberingState m_numbering;
  StylesState m_styles;
  PropertyList m_pendingList;
  RunPropertyMarks* m_runMarks = nullptr;
  std::unique_ptr<DocumentHandBack, void (*)(DocumentHandBack*)> m_handBack{nullptr, nullptr};
  char16_t m_decimalSymbol = 0;
  char16_t m_thousandsSeparator = 0;
  char16_t m_listSeparator = 0;

  // The base folders of link targets (SetDocumentLocation).
  ParsedFolder m_linkFolder;
  ParsedFolder m_documentFolder;

  // Document data and the page background.
  CDocData m_docData;
  Shading m_background{30, 0x80000000u, kNoColour};
  uint32_t m_pageColour = 0x80000000u;

  // The main document's bytes, inflated once, and the parser's events of its structure
  // pass, which the content pass reads again instead of parsing the bytes a second time.
  PageBytes m_mainDocumentBytes;
  SaxRecording m_mainDocumentEvents;

  // Content controls, tracked changes, editing permissions and the text-box stand-in.
  ImportControlState m_controls;
  ImportRevisionState m_revisions;
  ImportPermissionState m_permissions;
  void TakeCapture(int32_t elementId, std::string&& markup) override;
  void AbandonCapture(int32_t elementId) override;
  void DecideContentControl(ContentControlRecord& record);
  void BeginControlHostField(const ContentControlRecord& record);

  // Fields, links, bookmarks and form fields.
  ImportFieldState m_fields;
  // The inline object records of a block (drawing/objects/block_object_writer.cpp).
  uint32_t MeasureBlockObjects(std::span<const std::shared_ptr<CFObj>> objects, bool& hasName) override;
  void RemapBlockObjectNames(std::span<const std::shared_ptr<CFObj>> objects, UniqueStringTable& blockNames) override;
  void WriteBlockObjects(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) override;
  void FillBlockObjectEntries(ByteWriter& out, std::span<const std::shared_ptr<CFObj>> objects) override;
  void OnTextRangeDeleted(uint32_t first, uint32_t last, uint32_t n) override;
  void OnTextRangesDeleted(const std::vector<std::pair<uint32_t, uint32_t>>& ranges) override;

  // Tables.
  ImportTableState m_tables;
  void SettlePendingPlaceholderOf(bool dropBreak);
  void FinishFormFieldEnding(char ending);
  void ResetFormFieldResult();
  void TakeOutCellEnds();
  void ApplyTableRule();
  void AppendPlaceholder();
  void DeleteFirstPlaceholderOf(uint32_t id);
  std::optional<std::vector<std::u16string>> m_fieldNames;

  // Result.
  GlobalBlock m_output;
};

}  // namespace kw
