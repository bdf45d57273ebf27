// One section of the imported document: what the structure pass reads from its w:sectPr,
// the host section record derived from it, and its header and footer stories.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_records.h"
#include "import/format_records.h"
#include "import/text_block.h"

namespace kw {

class CFIShape;

class ImportSection {
 public:
  static constexpr uint32_t kMaxColumns = 45;
  // Section flags of the import (not the host's).
  static constexpr uint32_t kTitlePage = 1;
  static constexpr uint32_t kEqualColumns = 2;
  static constexpr uint32_t kLineBetween = 4;
  static constexpr uint32_t kRestartNumbering = 8;
  static constexpr uint32_t kBreakHasContent = 16;

  // Derives the host record; `pageBorderOptions` are the import's bits 2 and 4.
  void Finish(uint32_t pageBorderOptions);
  void InheritPageNumberStart(const ImportSection& previous) { pageNumberStart = previous.pageNumberStart; }
  void SetPageNumberFormat(int32_t index);

  // Appends a serialised object record (36-byte head) to the object list of story kind
  // `kind`, keeping the record's total size; with `placeAgainstPage` the kind's text flag
  // goes into the placement word. Returns the list's new length (0 for an empty record).
  uint32_t AddStoryBlock(std::vector<uint8_t> record, uint32_t kind, bool placeAgainstPage);

  // Byte size of the serialised record (the running total of the host header).
  uint32_t RecordSize() const { return host.totalSize; }
  // Writes the record: header, stories, column record, widths, page borders, even-page stories.
  void Write(ByteWriter& out) const;

  uint32_t number = 1;
  uint32_t breakKind = 3;
  uint32_t pageHeight = 15840;
  uint32_t pageWidth = 12240;
  std::array<int32_t, 4> margins{1440, 1440, 1440, 1440};  // left, top, right, bottom
  uint32_t orientation = 1;
  uint32_t columnCount = 1;
  std::array<uint32_t, kMaxColumns> columnWidths{};
  std::array<uint32_t, kMaxColumns> columnSpacings{720};
  uint32_t headerDistance = 720;
  uint32_t footerDistance = 720;
  std::array<std::u16string, 6> storyParts;
  uint32_t pageNumberFormat = 13;
  uint32_t pageNumberStart = 1;
  uint32_t lastParagraph = 0;
  BorderSet pageBorders{109};
  uint32_t borderDisplay = 0;
  uint32_t borderOffset = 1;
  uint32_t borderOrder = 1;
  uint32_t flags = 2;
  uint32_t firstPosition = 0;
  uint32_t lastPosition = 0;

  HostSectionHeader host = DefaultHostHeader();
  HostColumnRecord columns;
  HostPageBorder pageBorder;

  std::array<TBlockList, 6> stories;
  std::array<std::vector<std::vector<uint8_t>>, 6> objectLists;  // by story kind
  std::array<uint32_t, 6> objectListBytes{};
  // The drawing objects placed against the page in each story kind; the records of their
  // pictures are in objectLists (each object's pageRecord is the 1-based number there).
  std::array<std::vector<std::shared_ptr<CFIShape>>, 6> pageObjects;
  std::array<uint32_t, 2> evenLinks{};  // even-page header and footer links
  uint32_t effectiveStoryFlags = 0;
  uint32_t placeholderFlags = 0;
  uint32_t placementWord = 0;

 private:
  static HostSectionHeader DefaultHostHeader() {
    HostSectionHeader h;
    h.totalSize = secrec::kHeaderSize;
    h.headerLength = secrec::kHeaderSize;
    return h;
  }
};

}  // namespace kw
