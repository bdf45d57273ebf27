// Builds host documents (format 1800) from a compact description, so that the export and
// the host reader can be tested with readable fixtures. Positions in a description are
// 1-based positions in the text of the block that holds them, as in the format itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "host/host_block_reader.h"
#include "host/host_records.h"

namespace kw {

struct HostDescFont {
  std::u16string face = u"Arial";
  int16_t heightTwips = 240;  // stored negative
  bool bold = false;
  bool italic = false;
  uint8_t underline = 0;
  bool strike = false;
  uint8_t charset = 0;
  bool wideName = true;  // false: the font's wide face name is left empty (only the ANSI one)
  HostFontSpec ToSpec() const;
};

struct HostDescRun {
  std::u16string text;
  HostDescFont font;
  uint32_t colour = kAutoTextColour;
  uint32_t background = kAutoBackground;
  int16_t baseline = 0;
  uint16_t fieldId = 0;
  uint8_t fieldFlags = 0;
  uint8_t fieldKind = 0;
  HostRunExt ext;  // style index, language, field data ...
};

// The paragraph format a description starts from: the default one without tab stops,
// every entry empty as the import writes it.
inline HostParagraphFormat HostDescDefaultFormat() {
  HostParagraphFormat f;
  f.tabs.fill(kEmptyTabStop);
  return f;
}

// The texts a list record names: prefix, suffix and bullet font (empty: none). The builder
// interns them into the names of the paragraph's block, or of the document record for a
// style, and sets the record's 1-based indexes (16, 18, 22) to them.
struct HostDescListTexts {
  std::u16string prefix;
  std::u16string suffix;
  std::u16string bulletFont;
  bool Empty() const { return prefix.empty() && suffix.empty() && bulletFont.empty(); }
};

struct HostDescParagraph {
  std::vector<HostDescRun> runs;
  HostParagraphFormat format = HostDescDefaultFormat();
  std::optional<HostParagraphFormatExt> formatExt;  // none: the default extension
  HostDescListTexts listTexts;                      // with formatExt
  uint16_t styleIndex = 0;
  uint16_t section = 0;  // 1-based section of this paragraph; 0 = as the one before (1 first)
  bool endBlock = false;  // the story continues in a new text block after this paragraph
};

struct HostDescRange {
  uint32_t first = 1;
  uint32_t last = 1;
  std::u16string name;  // bookmark, user or author name (interned into the block's names)
};

struct HostDescRevision {
  uint32_t first = 1;
  uint32_t last = 1;
  std::u16string author;
  uint64_t fileTime = 0;
  uint16_t kind = kRevisionInsertion;
};

struct HostDescMark {
  uint32_t position = 1;
  std::u16string name;
};

// One cell of a table given cell by cell. Its text is paragraphs `paragraph` to
// `lastParagraph` of the block (0-based; -1: the same one); an empty cell (`paragraph` -1)
// stands where its text would: first = last + 1 right after the cell before it (or before
// the next cell with text when it is the table's first). `positions` replaces both.
struct HostDescCell {
  int32_t paragraph = -1;
  int32_t lastParagraph = -1;
  std::optional<std::pair<uint32_t, uint32_t>> positions;  // first, last as written
  std::optional<uint32_t> left;   // default: the widths of the cells before it in the row
  std::optional<uint32_t> width;  // default: the table's column width
  std::optional<uint16_t> format;  // 1-based into the block's cell formats; default the table's
  uint16_t mergeFlags = 0;
  std::u16string name, formula, numberFormat;  // interned into the block's names
  // Raw 1-based name indexes instead of the texts (hostile fixtures).
  std::optional<uint16_t> nameIndex, formulaIndex, numberFormatIndex;
  uint8_t option = 0;  // the cell extra's option byte
};

// A table of the block. Without `cells` its cells are consecutive paragraphs of the block,
// row-major from `firstParagraph`; with them, rows x columns cells as they say.
struct HostDescTable {
  uint16_t rows = 1;
  uint16_t columns = 1;
  uint32_t firstParagraph = 0;  // 0-based index of the first cell's paragraph in the block
  std::vector<uint32_t> columnWidths;  // default 1440 each
  std::vector<uint16_t> mergeFlags;    // per cell, default 0
  std::vector<std::u16string> cellNames;  // per cell, optional
  HostCellFormat cellFormat;           // one format for all cells
  std::optional<uint16_t> formatIndex;  // instead: this index into the block's cell formats
  HostTableList list = HostTableList::kMain;  // table 6, the flag-0x0020 list or the flag-0x0800 one
  std::vector<HostDescCell> cells;
};

// A name index written into a record instead of its name's (for damaged records): the
// record's place in its list and the index.
struct HostDescRawName {
  size_t record = 0;
  uint16_t index = 0;
};

struct HostDescFieldData {
  uint16_t fieldId = 0;
  uint8_t fieldKind = 0;
  uint32_t value = 0;
  std::vector<uint8_t> data;
  static std::vector<uint8_t> Texts(const std::vector<std::u16string>& items);  // items + U+0000 each
};

// The part of a story that lies in one text block is given by its paragraphs'
// endBlock marks; these extras belong to the block with the given 0-based number.
struct HostDescBlockExtras {
  uint32_t block = 0;
  std::vector<HostDescRange> bookmarks;
  std::vector<HostDescRange> permissions;
  std::vector<HostDescRevision> revisions;
  std::vector<HostDescMark> marks;
  std::vector<HostDescRawName> rawBookmarkNames, rawPermissionNames, rawMarkNames;
  std::vector<HostDescTable> tables;
  // The block's cell formats before those the tables add; with `cellFormatExtensions`
  // false the flag-0x0400 part is left out (readers then take automatic colours).
  std::vector<HostCellFormat> cellFormats;
  bool cellFormatExtensions = true;
  std::vector<HostDescFieldData> fieldData;
  std::vector<std::vector<uint8_t>> inlineObjects;      // whole records with a 20-byte head
  std::vector<HostInlineEntry> inlineEntries;          // one per inline object, or none
  std::vector<std::vector<uint8_t>> positionedObjects;  // whole records with a 60-byte head
  // Names of the objects (by index, empty: none), interned into the block's names; their
  // numbers go to the entry (inline objects) or the 60-byte head.
  std::vector<std::u16string> inlineObjectNames;
  std::vector<std::u16string> positionedObjectNames;
};

struct HostDescStory {
  std::vector<HostDescParagraph> paragraphs;
  std::vector<HostDescBlockExtras> extras;
  bool oneByteText = false;   // write the text one byte per character (Latin-1 units only)
  uint32_t codePage = 0;      // with oneByteText: a code-page record naming it (0 = no record)
  bool sectionRanges = true;  // main story: write section ranges
  // Blocks the story continues after end as the import writes them: the last paragraph's
  // end is one of the block's characters and an entry of its own holds the final one.
  bool continuationEntries = false;
  HostDescBlockExtras& Extras(uint32_t block);
};

struct HostDescSection {
  HostSectionHeader header;  // totalSize and story flags are computed
  std::array<std::optional<HostDescStory>, kHostStoryKindCount> stories;  // by HostStoryKind
  std::array<uint16_t, kHostStoryKindCount> links{};                      // by HostStoryKind
  std::array<std::vector<std::vector<uint8_t>>, kHostStoryKindCount> objectLists;  // 36-byte heads
  HostColumnRecord columns;
  std::vector<uint32_t> columnWidths;
  std::vector<uint32_t> columnSpacings;
  std::optional<HostPageBorder> pageBorder = HostPageBorder{};
};

// One style record. The fields are laid out at the record's offsets (host_format.h); a
// non-empty `body` replaces them all with raw bytes 4..273 (shorter is zero-padded; the
// type still goes to 4), for tests of damaged records.
struct HostDescStyle {
  std::u16string name;
  uint16_t type = 1;  // 1 paragraph, 2 character
  int16_t parent = 0;  // 1-based, 0 none
  int16_t next = 0;    // 1-based, 0 none
  std::optional<HostDescFont> font;  // none: an empty request (no face, character set 0)
  // The character values after the font request, as the import writes a style's.
  uint32_t colour = kAutoTextColour;
  uint32_t background = kAutoBackground;
  int16_t baseline = 0;
  uint16_t propertyMask = 0x1FF;
  HostParagraphFormat format = HostDescDefaultFormat();
  // The list record at 212; its two colours are the ones at 236 and 240.
  HostParagraphFormatExt list;
  HostDescListTexts listTexts;  // interned into the record's names
  uint32_t numberColour = kAutoTextColour;
  uint32_t numberShading = kAutoBackground;
  std::vector<uint8_t> body;
};

struct HostDescDocRecord {
  HostDocRecordHeader header;  // lengths and counts are computed
  std::u16string title;
  std::u16string location;
  std::vector<HostDescStyle> styles;
  std::vector<std::u16string> names;
  std::vector<HostDescRange> bookmarks;  // names interned into `names`
  std::vector<HostDescRawName> rawBookmarkNames;
};

struct HostDescDocument {
  uint16_t version = kHostFormatVersion;
  HostDescStory body;
  HostDescDocRecord record;
  std::vector<HostDescSection> sections;
  std::vector<std::vector<uint8_t>> leadingObjects;  // 36-byte-head records after the body
};

// Where the builder put the containers, for tests that corrupt them.
struct HostDocLayout {
  std::vector<size_t> blockOffsets;
  size_t reservedOffset = 0;
  size_t docRecordOffset = 0;  // of the record itself (after its u32 size)
  size_t sectionCountOffset = 0;
  std::vector<size_t> sectionOffsets;
};

// A story as its text blocks.
std::vector<std::vector<uint8_t>> BuildHostTextBlocks(const HostDescStory& story);
std::vector<uint8_t> BuildHostDocRecord(const HostDescDocRecord& record);
std::vector<uint8_t> BuildHostSectionRecord(const HostDescSection& section);
std::vector<uint8_t> BuildHostDocument(const HostDescDocument& doc, HostDocLayout* layout = nullptr);

// The smallest document: one empty paragraph block, a 48-byte record, no sections (318 bytes).
std::vector<uint8_t> BuildSmallestHostDocument();

// A one-paragraph story of plain text in the default font.
HostDescStory PlainStory(std::u16string_view text);

// The 1-based position, in the text block that holds it, of unit `unit` (0-based) of
// paragraph `paragraph` (0-based in the story); a unit equal to the paragraph's length
// is its end character.
uint32_t StoryPosition(const HostDescStory& story, size_t paragraph, size_t unit);

// The document in a new global memory block, as a host hands it over (the caller owns
// and frees the handle).
QxHandle BuildHostDocumentHandle(const HostDescDocument& doc);

}  // namespace kw
