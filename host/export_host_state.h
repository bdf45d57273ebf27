// The export's reading of a host document: arguments and header, document record,
// section records and section states, the block cursor with its look-ahead, field text
// across blocks, runs with tracked changes and default tab stops. The export object
// embeds one HostExportState and calls these readers on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/global_block.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_settings.h"
#include "util/unique_string_table.h"
#include "util/uri.h"

namespace kw {

// One section state per section range of the main story.
struct HostSectionState {
  static constexpr uint32_t kHasFirstPageStory = 1;
  static constexpr uint32_t kPageStartChanged = 2;
  static constexpr uint32_t kHasPageField = 4;
  static constexpr uint32_t kDroppedInTable = 8;
  // A story slot that repeats the story of the state before.
  static constexpr size_t kSameStory = SIZE_MAX;

  uint16_t section = 0;     // 1-based
  uint32_t block = 0;       // 1-based block number of the main story
  uint32_t rangeIndex = 0;  // 1-based within the block
  uint32_t pageWidth = 0, pageHeight = 0;
  std::array<int32_t, 4> margins{};  // left, top, right, bottom
  int32_t textWidth = 0, textHeight = 0;
  int32_t headerDistance = 0, footerDistance = 0;
  HostParsedSection record;
  std::array<size_t, kHostStoryKindCount> stories{};  // text block offsets by HostStoryKind; 0 none
  uint32_t flags = 0;
  int32_t pageNumberFormat = -1;  // export code: 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter
  uint32_t pageNumberStart = 1;
};

// One run of the current block as the body writer sees it.
struct HostExportRun {
  uint32_t first = 0;
  uint32_t length = 0;
  uint16_t fontIndex = 0;
  int16_t baseline = 0;
  uint16_t fieldId = 0;
  uint8_t fieldFlags = 0;
  uint8_t fieldKind = 0;
  uint32_t colour = kAutoTextColour;
  uint32_t background = kAutoBackground;
  uint16_t styleIndex = 0;
  uint16_t lcid = 0;
  uint8_t option = 0;       // run extension byte 2
  uint32_t fieldValue = 0;  // run extension word 6
  uint8_t fieldOption = 0;  // run extension byte 10
  bool inserted = false;
  bool deleted = false;
  uint32_t insertAuthor = 0;  // 1-based in HostExportState::authors
  uint32_t deleteAuthor = 0;
  uint64_t insertDate = 0;  // FILETIME
  uint64_t deleteDate = 0;
};

struct HostStyleName {
  size_t offset = 0;  // of the style record in the document block
  std::u16string name;
};

struct HostExportState {
  // Arguments and header.
  GlobalBlock document;
  std::span<const uint8_t> doc;  // the whole locked block (GlobalSize bytes)
  HostDocHeader header;
  uint16_t version = 0;
  bool outputToFile = false;
  // Settings.
  QxWindow hostWindow = 0;
  uint32_t optionWord = 0;
  uint32_t protectionFlags = 0;
  uint32_t pageWidth = 0, pageHeight = 0;
  std::array<int32_t, 4> margins{-1, -1, -1, -1};
  uint32_t pageColour = kAutoPageColour;
  ExportProtection protection;
  DocumentInfo info;
  std::vector<CustomProperty> customProperties;
  std::u16string documentLocation;
  // The location parsed as a folder: the base of the export's relative link targets.
  std::u16string parsedLocation;
  UriComponents locationUri;
  // Document record.
  bool docRecordValid = false;
  size_t docRecordOffset = 0;
  uint32_t docRecordSize = 0;
  HostDocRecordHeader docRecord;
  std::vector<HostStyleName> styles;
  std::vector<std::u16string> recordNames;  // 1-based by index
  size_t bookmarksOffset = 0;
  uint16_t bookmarkCount = 0;
  // Sections.
  std::vector<HostParsedSection> sections;
  std::vector<HostSectionState> sectionStates;
  uint32_t liveSections = 0;
  bool hasEvenStories = false;
  // Block cursor.
  HostBlockReader current;
  HostBlockReader lookAhead;
  uint32_t blocksLeft = 0;
  uint32_t blockNumber = 0;
  bool lookAheadHoldsNext = false;
  uint32_t lookAheadOptions = 0;
  // Default tab stops: kind 1 (left to right) and kind 2 (right to left).
  uint32_t defaultTab = 0;
  std::array<HostTabStop, kHostTabStopCount> tabs{};
  std::array<HostTabStop, kHostTabStopCount> tabsRtl{};
  // Runs of the current block and the authors of their changes.
  std::vector<HostExportRun> runs;
  UniqueStringTable authors;
};

// Checks and reads the arguments: the host block (>= 15 bytes, else 1), version (10),
// header (1), output (5), and the settings record.
void InitExportFromHost(HostExportState& st, QxHandle hostDocument, QxFile outFile, QxHandle* outBlock,
                        void* settings);
// The document record (page setup, title, location, styles, names, bookmarks) and the
// section records after it.
void ReadDocumentHeader(HostExportState& st);
// Style record names from `offset` of the document block; returns the offset after them.
size_t ReadStyleRecordNames(HostExportState& st, size_t offset);
// The section states of the main story.
void ReadSectionRecords(HostExportState& st);

// A nested exporter (text-box content) takes its parent's parsed document location.
void CopyDocumentLocation(HostExportState& nested, const HostExportState& parent);

// Advances the block cursor (the first call maps the first block, and the look-ahead
// the one after it); false when no block is left.
bool NextMainBlock(HostExportState& st, uint32_t options);
bool FieldContinuesInNextBlock(HostExportState& st, uint16_t fieldId);
uint32_t CollectFieldText(HostExportState& st, uint16_t fieldId, std::u16string& text);
void BuildExportRuns(HostExportState& st);
void SetDefaultTabStop(HostExportState& st, uint32_t distance);
void InitPageDefaults(HostExportState& st);
void DropSectionsInTable(HostExportState& st, size_t rangeIndex, uint16_t lastPosition);

}  // namespace kw
