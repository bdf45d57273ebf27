// Layout of the host's binary document format (version 1800): the containers (document
// block, text block, document record, section record) as named offsets, sizes and flags.
// The records inside a text block are in host/host_records.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kw {

inline constexpr uint16_t kHostFormatVersion = 1800;

// Colours with a special meaning (0x00BBGGRR otherwise).
inline constexpr uint32_t kAutoTextColour = 0x40000000;
inline constexpr uint32_t kAutoBackground = 0x50000000;
inline constexpr uint32_t kAutoPageColour = 0x80000000;
inline constexpr uint32_t kUnsetColour = 0xFF000000;

// Characters of host text.
inline constexpr char16_t kParagraphEnd = 0x000A;
inline constexpr char16_t kStoryEnd = 0x0000;
inline constexpr char16_t kPlaceholderChar = 0x0002;
inline constexpr char16_t kReplacedAnchor = 0x0001;
inline constexpr char16_t kFirstAnchorChar = 0xFDD0;
inline constexpr char16_t kLastAnchorChar = 0xFDEF;
constexpr bool IsAnchorChar(char16_t c) noexcept { return c >= kFirstAnchorChar && c <= kLastAnchorChar; }

// ---- Document block -------------------------------------------------------------------
// Header (14), the main story's text blocks, reserved u32, u32 D + document record,
// u16 section count, section records.
namespace hostdoc {
inline constexpr size_t kHeaderSize = 14;
inline constexpr size_t kVersion = 0;             // u16
inline constexpr size_t kBlockCount = 2;          // u16, not 0
inline constexpr size_t kFirstBlockOffset = 4;    // u32, >= 14
inline constexpr size_t kLeadingObjectCount = 8;  // u16
inline constexpr size_t kLeadingObjectOffset = 10;  // u32
inline constexpr size_t kMinExportSize = 15;      // the export refuses anything shorter
inline constexpr size_t kSmallestDocumentSize = 318;
}  // namespace hostdoc

// ---- Document record (serialised document data) --------------------------------------
namespace docrec {
inline constexpr size_t kHeaderSize = 48;
inline constexpr size_t kHeaderLength = 0;    // u16, >= 48
inline constexpr size_t kPageWidth = 4;       // u32
inline constexpr size_t kPageHeight = 8;      // u32
inline constexpr size_t kMarginLeft = 12;     // u16 x 4: left, top, right, bottom
inline constexpr size_t kMarginTop = 14;
inline constexpr size_t kMarginRight = 16;
inline constexpr size_t kMarginBottom = 18;
inline constexpr size_t kPageColour = 20;     // u32
inline constexpr size_t kTitleLength = 28;    // u16 bytes incl. NUL
inline constexpr size_t kLocationLength = 30; // u16 bytes incl. NUL
inline constexpr size_t kStyleCount = 32;     // u16
inline constexpr size_t kNameCount = 36;      // u16
inline constexpr size_t kNameListLength = 38; // u32 bytes
inline constexpr size_t kBookmarkCount = 42;  // u16

inline constexpr uint32_t kDefaultPageWidth = 12240;
inline constexpr uint32_t kDefaultPageHeight = 15840;
inline constexpr uint16_t kDefaultMarginLeftRight = 1800;
inline constexpr uint16_t kDefaultMarginTopBottom = 1440;

// Style record: u32 total size at 0, u32 name byte length at 246, UTF-16 name at 274.
// Between them (all little-endian): u16 type (1 paragraph, 2 character), i16 1-based
// parent and next style indexes, the style's font request (a font entry whose 32-byte
// face, in the import code page, sits at 28), its character values, the number colours
// of its list, its 62-byte paragraph format, its list record and the border and shading
// colours its paragraph format uses under flag 0x200.
inline constexpr size_t kStyleSize = 0;
inline constexpr size_t kStyleType = 4;
inline constexpr size_t kStyleBuiltinIndex = 6;    // u16: built-in style index + 1, 0 none
inline constexpr size_t kStyleParent = 8;           // i16, 1-based, 0 none
inline constexpr size_t kStyleFontRequest = 10;     // 50 bytes, to 59
inline constexpr size_t kStyleFontRequestSize = 50;
inline constexpr size_t kStyleFontFace = 28;        // 32 bytes inside the request
inline constexpr size_t kStyleFontFaceSize = 32;
inline constexpr size_t kStyleCharValues = 60;      // 48 bytes, to 107
inline constexpr size_t kStyleCharValuesSize = 48;
// Inside the character values: u32 text colour, u32 background, i16 baseline offset
// (twips), u16 language, u16 mask of the character properties the style sets (0x1 fonts,
// 0x2 size, 0x4 bold, 0x8 italic, 0x10 underline, 0x20 strike, 0x40 position, 0x80
// colour, 0x100 shading; 0x1FF all), u16 run flags (0x1 no proofing); the rest is 0.
inline constexpr size_t kStyleColour = 60;
inline constexpr size_t kStyleBackground = 64;
inline constexpr size_t kStyleBaseline = 68;
inline constexpr size_t kStyleLanguage = 70;
inline constexpr size_t kStylePropertyMask = 72;
inline constexpr size_t kStyleRunFlags = 74;
inline constexpr size_t kStyleValue140 = 140;       // u16 passed with the list source
inline constexpr size_t kStyleNumberColour = 142;   // u32
inline constexpr size_t kStyleNumberShading = 146;  // u32
inline constexpr size_t kStyleParaFormat = 150;     // 62 bytes, to 211
inline constexpr size_t kStyleParaFormatSize = 62;
inline constexpr size_t kStyleListRecord = 212;     // u16 list flag first, to 235
inline constexpr size_t kStyleBorderColour = 236;   // u32
inline constexpr size_t kStyleShadingColour = 240;  // u32
inline constexpr size_t kStyleNext = 244;           // i16, 1-based, 0 none
inline constexpr size_t kStyleNameLength = 246;
inline constexpr size_t kStyleName = 274;
inline constexpr size_t kStyleFixedSize = 274;
}  // namespace docrec

// ---- Section record --------------------------------------------------------------------
namespace secrec {
inline constexpr size_t kHeaderSize = 50;
inline constexpr size_t kTotalSize = 0;        // u32
inline constexpr size_t kHeaderLength = 4;     // u32
inline constexpr size_t kStoryFlags = 8;       // u16
inline constexpr size_t kHeaderDistance = 14;  // i16
inline constexpr size_t kFirstHeaderDistance = 16;
inline constexpr size_t kFooterDistance = 18;
inline constexpr size_t kFirstFooterDistance = 20;
inline constexpr size_t kPageWidth = 22;       // u32
inline constexpr size_t kPageHeight = 26;      // u32
inline constexpr size_t kMarginLeft = 30;      // i16 x 4
inline constexpr size_t kMarginTop = 32;
inline constexpr size_t kMarginRight = 34;
inline constexpr size_t kMarginBottom = 36;
inline constexpr size_t kSectionFlags = 38;    // u32
inline constexpr size_t kLinkDefaultHeader = 42;  // u16 x 4
inline constexpr size_t kLinkFirstHeader = 44;
inline constexpr size_t kLinkDefaultFooter = 46;
inline constexpr size_t kLinkFirstFooter = 48;

inline constexpr size_t kColumnRecordSize = 28;
inline constexpr size_t kColumnCount = 0;     // u16
inline constexpr size_t kColumnLine = 2;      // u16, 15 = line between
inline constexpr size_t kColumnSpacing = 8;   // u32
inline constexpr size_t kPageBorderSize = 44;
inline constexpr size_t kSmallestSectionSize = kHeaderSize + kColumnRecordSize + kPageBorderSize;  // 122

inline constexpr int16_t kDefaultHeaderFooterDistance = 567;

// Story flags (u16 at 8).
inline constexpr uint16_t kColumnWidthsPresent = 0x1000;
inline constexpr uint16_t kColumnSpacingsPresent = 0x2000;
inline constexpr uint16_t kPageBorderPresent = 0x4000;

// Section flags (u32 at 38).
inline constexpr uint32_t kEqualColumns = 0x00000020;
inline constexpr uint32_t kContinuous = 0x00000100;
inline constexpr uint32_t kNewPage = 0x00000200;
inline constexpr uint32_t kPageNumberRestart = 0x00000400;
inline constexpr uint32_t kPageNumberContinue = 0x00000800;
inline constexpr uint32_t kLandscape = 0x40000000;
inline constexpr uint32_t kPortrait = 0x80000000;
inline constexpr uint32_t kFirstSectionTakenOver = 0x003F0000;
}  // namespace secrec

// The six header and footer stories, numbered as the host numbers them.
enum class HostStoryKind : uint8_t {
  kEvenHeader = 0,
  kDefaultHeader = 1,
  kEvenFooter = 2,
  kDefaultFooter = 3,
  kFirstHeader = 4,
  kFirstFooter = 5,
};
inline constexpr size_t kHostStoryKindCount = 6;

struct HostStoryFlags {
  uint16_t text;        // story flag of the story's text block
  uint16_t objectList;  // story flag of its object list
  uint32_t takenOver;   // section flag: taken over from the previous section
};
// Indexed by HostStoryKind.
inline constexpr HostStoryFlags kHostStoryFlags[kHostStoryKindCount] = {
    {0x0080, 0x0010, 0x00100000}, {0x0001, 0x0100, 0x00010000}, {0x8000, 0x0020, 0x00200000},
    {0x0004, 0x0400, 0x00040000}, {0x0002, 0x0200, 0x00020000}, {0x0008, 0x0800, 0x00080000},
};
constexpr const HostStoryFlags& StoryFlags(HostStoryKind k) noexcept {
  return kHostStoryFlags[static_cast<size_t>(k)];
}
// Order of the story texts and object lists in items 1 and 2 of a section record.
inline constexpr HostStoryKind kHeaderFooterOrder[4] = {
    HostStoryKind::kDefaultHeader, HostStoryKind::kFirstHeader, HostStoryKind::kDefaultFooter,
    HostStoryKind::kFirstFooter};
// Order of the even-page stories in items 7 and 8.
inline constexpr HostStoryKind kEvenOrder[2] = {HostStoryKind::kEvenHeader, HostStoryKind::kEvenFooter};

// ---- Text block ----------------------------------------------------------------------
// u32 length word, (L+1) characters, 22-byte format header at H, tables 1-8, optional parts.
namespace textblk {
inline constexpr size_t kLengthWord = 0;
inline constexpr size_t kText = 4;
inline constexpr uint32_t kUtf16Marker = 2;  // high half of the length word
inline constexpr uint32_t kMaxTextLength = 65534;  // L + 1 must fit a u16 position
inline constexpr size_t kFormatHeaderSize = 22;
// Offsets inside the format header.
inline constexpr size_t kSize = 0;      // u32 S: bytes after this u32 to the block end
inline constexpr size_t kCounts = 4;    // u16 x 8: c1..c8
inline constexpr size_t kFlags = 20;    // u16
inline constexpr size_t kEmptyParagraphBlockSize = 246;
}  // namespace textblk

// Index of the eight counts of the format header.
enum class HostCount : uint8_t {
  kRuns = 0, kFonts, kParagraphs, kParagraphFormats, kInlineObjects, kTables, kCellFormats, kFieldData,
};

// Flag word of a text block: the optional parts, in their block order.
namespace blkflag {
inline constexpr uint16_t kFontExtensions = 0x0001;
inline constexpr uint16_t kCodePage = 0x0002;
inline constexpr uint16_t kParagraphFormatExtensions = 0x0004;
inline constexpr uint16_t kRunExtensions = 0x0008;
inline constexpr uint16_t kParagraphExtensions = 0x0010;
inline constexpr uint16_t kFurtherTables = 0x0020;
inline constexpr uint16_t kPositionedObjects = 0x0040;
inline constexpr uint16_t kSectionRanges = 0x0080;
inline constexpr uint16_t kNameList = 0x0100;
inline constexpr uint16_t kInlineObjectEntries = 0x0200;
inline constexpr uint16_t kCellFormatExtensions = 0x0400;
inline constexpr uint16_t kTables = 0x0800;
inline constexpr uint16_t kBookmarks = 0x1000;
inline constexpr uint16_t kEditableRanges = 0x2000;
inline constexpr uint16_t kTrackedChanges = 0x4000;
inline constexpr uint16_t kSecondFlagWord = 0x8000;
// The import's block always carries these four extensions.
inline constexpr uint16_t kImportBase = 0x001D;
// Second flag word.
inline constexpr uint16_t kCellExtras = 0x0001;
inline constexpr uint16_t kExtraData = 0x0002;
inline constexpr uint16_t kMarks = 0x0004;
}  // namespace blkflag

// Entry sizes of the record tables and parts.
namespace recsize {
inline constexpr size_t kRun = 20;
inline constexpr size_t kRunExt = 18;
inline constexpr size_t kRunJoined = 42;
inline constexpr size_t kFont = 50;
inline constexpr size_t kFontExt = 80;
inline constexpr size_t kFontSpec = 130;
inline constexpr size_t kParagraph = 6;
inline constexpr size_t kParagraphExt = 18;
inline constexpr size_t kParagraphFormat = 62;
inline constexpr size_t kParagraphFormatExt = 32;
inline constexpr size_t kParagraphFormatJoined = 94;
inline constexpr size_t kInlineHead = 20;
inline constexpr size_t kListHead = 36;
inline constexpr size_t kPositionedHead = 60;
inline constexpr size_t kTableHead = 12;
inline constexpr size_t kTableCell = 18;
inline constexpr size_t kCellExtra = 20;
inline constexpr size_t kCellFormat = 28;
inline constexpr size_t kCellFormatExt = 52;
inline constexpr size_t kCellFormatJoined = 80;
inline constexpr size_t kFieldDataHead = 14;
inline constexpr size_t kCodePageRecord = 20;
inline constexpr size_t kSectionRange = 22;
inline constexpr size_t kBookmark = 37;
inline constexpr size_t kPermission = 37;
inline constexpr size_t kRevision = 45;
inline constexpr size_t kMark = 32;
inline constexpr size_t kInlineEntry = 42;
}  // namespace recsize

// Body-length fields of the three object record heads.
inline constexpr size_t kInlineHeadBodyLength = 16;
inline constexpr size_t kListHeadBodyLength = 22;
inline constexpr size_t kPositionedHeadBodyLength = 56;

// Host field kinds and flags carried by runs.
namespace hostfield {
inline constexpr uint8_t kLinkExternal = 1;
inline constexpr uint8_t kLinkBookmark = 2;
inline constexpr uint8_t kPageNumber = 3;
inline constexpr uint8_t kBookmark = 4;
inline constexpr uint8_t kTyped = 7;
inline constexpr uint8_t kInstruction = 8;  // the stored instruction text
inline constexpr uint8_t kPageCount = 9;
inline constexpr uint8_t kCheckBox = 14;
inline constexpr uint8_t kDropDown = 15;
inline constexpr uint8_t kTextFormField = 16;
inline constexpr uint8_t kDateFormField = 17;
inline constexpr uint8_t kFlagNoDelete = 1;
inline constexpr uint8_t kFlagNoEdit = 2;
inline constexpr uint8_t kFlagFormField = 16;
inline constexpr uint8_t kFlagHasFieldData = 0x80;
inline constexpr uint16_t kPlaceholderWidth = 567;
}  // namespace hostfield

// Tracked-change kinds (u16 at 27 of a revision mark).
inline constexpr uint16_t kRevisionInsertion = 0x1000;
inline constexpr uint16_t kRevisionDeletion = 0x2000;

// Host object types (u16/u32 type of an object record head).
namespace hostobj {
inline constexpr uint32_t kPicture = 0x8000;
inline constexpr uint32_t kOleObject = 0x8001;
inline constexpr uint32_t kTextFrame = 0x8007;
inline constexpr uint32_t kPageTextFrame = 0x8008;
inline constexpr uint32_t kChart = 0x8009;
inline constexpr uint32_t kBarcode = 0x8010;
inline constexpr uint32_t kDrawing = 0x8011;
inline constexpr uint16_t kAbsolutePosition = 0x1000;  // 36-byte head flags at 20
}  // namespace hostobj

}  // namespace kw
