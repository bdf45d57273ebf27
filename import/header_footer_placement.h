// Drawing objects anchored in headers and footers: relative positions and sizes (to the
// page, the margins, the header or footer text) turned into the absolute values the host
// keeps in the objects' records. Where a position depends on the height of the header or
// footer text, the host measures the story.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "host/host_format.h"
#include "import/import_section.h"
#include "import/text_block.h"

namespace kw {

inline constexpr int32_t kUnsetPercent = std::numeric_limits<int32_t>::min();

// What the placement needs of a drawing object of a header or footer story.
struct PlacedObject {
  enum Align : int32_t { kNone, kStart, kCentre, kEnd, kInside, kOutside };
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // twips
  // Horizontal: 0 margin, 1 page, 3 character, 4 left margin, 5 right margin, 6 inside and
  // 7 outside margin; others: the anchor paragraph's column. Vertical: 0 margin, 1 page,
  // 4 top margin, 5 bottom margin, 6 inside, 7 outside; 2 and 3 (paragraph, line) stay.
  int32_t horizontalReference = 0, verticalReference = 1;
  int32_t horizontalAlign = kNone, verticalAlign = kNone;
  int32_t offsetX = 0, offsetY = 0;  // the offset from the reference when not aligned
  int32_t horizontalPercent = kUnsetPercent, verticalPercent = kUnsetPercent;  // x 1000
  // Relative size in thousandths of a percent; reference 0 margin, 1 page, 2 left or top
  // margin, 3 right or bottom margin, 4 inside, 5 outside.
  int32_t relativeWidth = kUnsetPercent, relativeHeight = kUnsetPercent;
  int32_t widthReference = 0, heightReference = 0;
  uint32_t anchorPosition = 0;
  uint32_t recordIndex = 0;  // 1-based in the story's object records; 0: no record
  std::vector<PlacedObject> children;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// One story of the pair being placed.
struct PlacementStory {
  const TBlock* text = nullptr;                           // the story's block; null: no text
  std::vector<PlacedObject>* objects = nullptr;           // objects anchored in it
  std::vector<std::vector<uint8_t>>* records = nullptr;   // its serialised object records
  bool hasObjectsToPlace = false;                         // its kind is marked for placement
};

// The anchor paragraph's area and first-line start, for objects placed by character or column.
struct AnchorArea {
  int32_t left = 0, right = 0;
  int32_t leftIndent = 0, firstLineIndent = 0;
  bool rightToLeft = false;
};

struct PlacementServices {
  // The height of a story block set in the given width, as the host measures it.
  std::function<int32_t(const TBlock&, int32_t width)> measure;
  // The area of the paragraph an object is anchored in; without it, the text column.
  std::function<bool(const PlacementStory&, const PlacedObject&, AnchorArea&)> locateAnchor;
};

// The paragraph of a story block that holds the 1-based position `anchor`: its indents and
// direction, in the text column `left`..`right`. False (area unchanged) when no paragraph
// holds the position.
bool LocateAnchorParagraph(const TBlock& block, uint32_t anchor, AnchorArea& area);

// Places the objects of the header and footer of one pair (first-page, default or even-page)
// of a section. Even-page stories count as left-hand pages for inside and outside.
void PlaceHeaderFooterObjects(const ImportSection& section, HostStoryKind headerKind, PlacementStory& header,
                              PlacementStory& footer, const PlacementServices& services);

// Object record head fields (36-byte heads of the section's object lists).
void SetObjectRecordWidth(std::vector<uint8_t>& record, int32_t width);
void SetObjectRecordHeight(std::vector<uint8_t>& record, int32_t height);
void SetObjectRecordPosition(std::vector<uint8_t>& record, bool vertical, int32_t position);

}  // namespace kw
