/*
 * Computes the edges of the drawing objects of a header and footer pair and writes them into the
 * object records. One PageLayoutContext, filled from the section, serves both stories; x counts
 * from the left edge of the text and y from the top of the page. PlaceStory makes a horizontal
 * pass, then a vertical pass that sets aside objects depending on a text height not yet known.
 * Measure supplies the missing heights and those objects are tried again. The context passes from
 * the header's objects to the footer's, so a story is measured at most once per pair.
 */
#include "import/header_footer_placement.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_objects.h"

namespace kw {

namespace {

// Records shorter than this are left untouched by the setters below.
constexpr size_t kHeadSize = 36;

// The layout of the page for one story pair.
struct PageLayoutContext {
  int64_t pageWidth = 0, pageHeight = 0;
  int64_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  int64_t textWidth = 0;
  uint32_t columns = 1;
  int64_t columnWidth = 0, columnGap = 0;
  int64_t headerDistance = 0, headerHeight = 0, bodyTop = 0;
  int64_t footerDistance = 0, footerHeight = 0, bodyBottom = 0;
  bool headerMeasured = false, footerMeasured = false;
  // PlaceVertically raises these flags when it lacks a height; Measure clears them once it has
  // supplied it.
  bool headerWanted = false, footerWanted = false;
  bool leftHandPage = false;

  int64_t BodyHeight() const { return bodyBottom - bodyTop; }
};

// Sums are done in 64 bits and saturate here, so an extreme offset ends at the 32-bit limit
// instead of wrapping round.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Handles just the stories that are wanted and not yet measured, so calling it again costs
// nothing. Besides the height it updates the body edge that depends on it.
void Measure(PageLayoutContext& c, const PlacementStory& header, const PlacementStory& footer,
             const PlacementServices& services) {
  const int32_t width = Clamp32(c.textWidth);
  if (c.headerWanted && !c.headerMeasured) {
    c.headerHeight = header.text && services.measure ? std::max(0, services.measure(*header.text, width)) : 0;
    // A tall header pushes the body down. With a top margin of 1440, a header distance of 720 and
    // a height of 1000, the body starts at 1720; with a height of 500 it stays at 1440.
    c.bodyTop = std::max(c.marginTop, c.headerDistance + c.headerHeight);
    c.headerMeasured = true;
    c.headerWanted = false;
  }
  if (c.footerWanted && !c.footerMeasured) {
    c.footerHeight = footer.text && services.measure ? std::max(0, services.measure(*footer.text, width)) : 0;
    // The footer pushes the body's end up in the same way. On a page 15840 high with distance 720,
    // height 1000 and bottom margin 1440, the candidates are 14120 and 14400, and the smaller one
    // wins.
    c.bodyBottom = std::min(c.pageHeight - c.footerDistance - c.footerHeight, c.pageHeight - c.marginBottom);
    c.footerMeasured = true;
    c.footerWanted = false;
  }
}

// Moves an object and all its children (walked without recursion).
template <class Fn>
void ForEachInTree(PlacedObject& root, Fn fn) {
  // The stack holds pointers into the children vectors, so fn may change an object's values but
  // must not add or remove objects. A parent is visited before its children.
  std::vector<PlacedObject*> stack{&root};
  while (!stack.empty()) {
    PlacedObject* o = stack.back();
    stack.pop_back();
    fn(*o);
    for (PlacedObject& child : o->children) stack.push_back(&child);
  }
}

// Children hold coordinates in the same system as their parent, so the whole tree shifts by the
// same amount.
void MoveBy(PlacedObject& o, int64_t dx, int64_t dy) {
  ForEachInTree(o, [&](PlacedObject& x) {
    x.left = Clamp32(x.left + dx);
    x.right = Clamp32(x.right + dx);
    x.top = Clamp32(x.top + dy);
    x.bottom = Clamp32(x.bottom + dy);
  });
}

// Scales an object and its children about the object's left (or top) edge.
void ScaleTo(PlacedObject& o, bool vertical, int64_t newSize) {
  // Origin and old size are taken before the walk, because the root is visited first and its edges
  // are overwritten while the children still need the old values.
  const int64_t origin = vertical ? o.top : o.left;
  const int64_t oldSize = vertical ? o.Height() : o.Width();
  ForEachInTree(o, [&](PlacedObject& x) {
    int32_t& a = vertical ? x.top : x.left;
    int32_t& b = vertical ? x.bottom : x.right;
    if (oldSize <= 0) {
      // An object without extent has no ratio to scale by: the root just gets its new far edge,
      // the children stay as they are, and the division below is avoided.
      if (&x == &o) b = Clamp32(origin + newSize);
      return;
    }
    // Distances from the origin are scaled, not the coordinates themselves. With origin 100 and a
    // size going from 1000 to 500, a child at 300 to 500 moves to 200 to 300.
    a = Clamp32(origin + (a - origin) * newSize / oldSize);
    b = Clamp32(origin + (b - origin) * newSize / oldSize);
  });
}

// Returns null as well when the story has no record list or the index lies past its end, so
// callers test the pointer before writing.
std::vector<uint8_t>* RecordOf(const PlacementStory& story, const PlacedObject& o) {
  // Objects without a record (index 0) have nothing to update, whatever their position.
  if (o.recordIndex == 0 || !story.records || o.recordIndex > story.records->size()) return nullptr;
  return &(*story.records)[o.recordIndex - 1];
}

// Percentages are in thousandths, so 100000 is the whole area: 50000 of 9000 gives 4500. Fractions
// are cut off.
int64_t PercentOf(int64_t area, int32_t percent) { return area * percent / 100000; }

// Resolves inside and outside to start or end for the page side.
int32_t SideAlign(int32_t align, bool leftHand) {
  if (align == PlacedObject::kInside) return leftHand ? PlacedObject::kEnd : PlacedObject::kStart;
  if (align == PlacedObject::kOutside) return leftHand ? PlacedObject::kStart : PlacedObject::kEnd;
  return align;
}

// An unknown reference gives 0, which makes the computed width 0, and PlaceHorizontally then keeps
// the width the object has.
int64_t ReferenceWidth(const PageLayoutContext& c, int32_t reference) {
  switch (reference) {
    case 0: return c.textWidth;
    case 1: return c.pageWidth;
    case 2: return c.marginLeft;
    case 3: return c.marginRight;
    case 4: return c.leftHandPage ? c.marginRight : c.marginLeft;
    case 5: return c.leftHandPage ? c.marginLeft : c.marginRight;
    default: return 0;
  }
}

// The size is settled first because centring and end alignment use the final width. The position
// is then computed as an absolute left edge, and the object is moved there together with its
// children.
void PlaceHorizontally(PageLayoutContext& c, PlacementStory& story, PlacedObject& o, const PlacementServices& services) {
  if (o.relativeWidth != kUnsetPercent) {
    const int64_t w = PercentOf(ReferenceWidth(c, o.widthReference), o.relativeWidth);
    if (w >= 1 && w != o.Width()) {
      ScaleTo(o, false, w);
      if (auto* r = RecordOf(story, o)) SetObjectRecordWidth(*r, Clamp32(w));
    }
  }
  const int64_t width = o.Width();
  int32_t reference = o.horizontalReference;
  // Inside and outside margins are turned into the left (4) or right (5) margin for this page
  // side, so the switch below needs no cases for them.
  if (reference == 6) reference = c.leftHandPage ? 5 : 4;  // inside margin
  if (reference == 7) reference = c.leftHandPage ? 4 : 5;  // outside margin
  const int32_t align = SideAlign(o.horizontalAlign, c.leftHandPage);
  int64_t origin = 0, area = 0, left = 0;
  bool character = false;
  switch (reference) {
    case 0: origin = 0; area = c.textWidth; break;
    // The page edge lies one left margin before the text edge, hence the negative origin.
    case 1: origin = -c.marginLeft; area = c.pageWidth; break;
    case 4: origin = -c.marginLeft; area = c.marginLeft; break;
    case 5: origin = c.textWidth; area = c.marginRight; break;
    default: {
      // The text column, or the first column's width when there are several, is the starting area.
      // The results of both lookups are ignored: if LocateAnchorParagraph finds nothing, these
      // defaults stand.
      AnchorArea a{0, static_cast<int32_t>(c.columns > 1 ? c.columnWidth : c.textWidth), 0, 0, false};
      if (services.locateAnchor) services.locateAnchor(story, o, a);
      else if (story.text) LocateAnchorParagraph(*story.text, o.anchorPosition, a);
      if (reference == 3) {
        // Character placement works from a point, the start of the anchor paragraph's first line,
        // and has no area. In right-to-left paragraphs that point is counted back from the right
        // edge.
        character = true;
        origin = a.rightToLeft ? int64_t{a.right} - a.leftIndent - a.firstLineIndent
                               : int64_t{a.left} + a.leftIndent + a.firstLineIndent;
      } else {
        origin = a.left;
        area = std::max<int64_t>(0, int64_t{a.right} - a.left);
      }
    }
  }
  if (character) {
    switch (align) {
      case PlacedObject::kCentre: left = origin - width / 2; break;
      case PlacedObject::kEnd: left = origin - width; break;
      case PlacedObject::kStart: left = origin; break;
      default: left = origin + o.offsetX;
    }
  } else if (o.horizontalPercent != kUnsetPercent && align == PlacedObject::kNone) {
    // A percentage counts only when no alignment is set; an alignment wins over it.
    left = origin + PercentOf(area, o.horizontalPercent);
  } else {
    switch (align) {
      case PlacedObject::kStart: left = origin; break;
      case PlacedObject::kCentre: left = origin + (area - width) / 2; break;
      // In the left margin the object's right edge lands on x 0, where the text begins.
      case PlacedObject::kEnd: left = reference == 4 ? -width : origin + area - width; break;
      default: left = origin + o.offsetX;
    }
  }
  MoveBy(o, left - o.left, 0);
  if (auto* r = RecordOf(story, o)) SetObjectRecordPosition(*r, false, o.left);
}

// Vertical placement of one object; false when it waits for a measurement.
bool PlaceVertically(PageLayoutContext& c, PlacementStory& story, PlacedObject& o) {
  // Notes which heights are missing and tells whether the caller can go on. Both are noted at
  // once, so a single Measure call can supply them.
  auto need = [&](bool header, bool footer) {
    const bool missing = (header && !c.headerMeasured) || (footer && !c.footerMeasured);
    if (missing) {
      if (header && !c.headerMeasured) c.headerWanted = true;
      if (footer && !c.footerMeasured) c.footerWanted = true;
    }
    return !missing;
  };
  if (o.relativeHeight != kUnsetPercent) {
    int64_t reference = 0;
    switch (o.heightReference) {
      case 0:
        // The body height depends on both stories, since the header sets its top and the footer
        // its bottom.
        if (!need(true, true)) return false;
        reference = c.BodyHeight();
        break;
      case 1: reference = c.pageHeight; break;
      case 2: reference = c.marginTop; break;
      case 3: reference = c.marginBottom; break;
      case 4: reference = c.leftHandPage ? c.marginBottom : c.marginTop; break;
      case 5: reference = c.leftHandPage ? c.marginTop : c.marginBottom; break;
      default: break;
    }
    const int64_t h = PercentOf(reference, o.relativeHeight);
    // If the position below has to wait, the second call finds the height already equal to h and
    // does not scale the object again.
    if (h >= 1 && h != o.Height()) {
      ScaleTo(o, true, h);
      if (auto* r = RecordOf(story, o)) SetObjectRecordHeight(*r, Clamp32(h));
    }
  }
  int32_t reference = o.verticalReference;
  // A relative height has been applied by now, so these objects may be resized though they are not
  // moved.
  if (reference == 2 || reference == 3) return true;  // paragraph and line keep their position
  if (reference == 6) reference = c.leftHandPage ? 5 : 4;
  if (reference == 7) reference = c.leftHandPage ? 4 : 5;
  const int32_t align = SideAlign(o.verticalAlign, c.leftHandPage);
  const bool percent = o.verticalPercent != kUnsetPercent && align == PlacedObject::kNone;
  int64_t origin = 0, end = 0;
  switch (reference) {
    case 0:
      // The top of the body is enough for start alignment and plain offsets. Centre, end and
      // percentages also use its bottom, and so need the footer.
      if (!need(true, align == PlacedObject::kCentre || align == PlacedObject::kEnd || percent)) return false;
      origin = c.bodyTop;
      end = c.bodyBottom;
      break;
    case 1: origin = 0; end = c.pageHeight; break;
    case 4:
      // Start alignment and a plain offset count from the page top and need no measurement; the
      // other cases use the lower end of this area, which the header height decides.
      if (!(align == PlacedObject::kNone && !percent) && align != PlacedObject::kStart && !need(true, false)) return false;
      origin = 0;
      end = c.bodyTop;
      break;
    case 5:
      // This area begins where the body ends, so even a plain offset has to wait for the footer.
      if (!need(false, true)) return false;
      origin = c.bodyBottom;
      end = c.pageHeight;
      break;
    default: return true;
  }
  const int64_t height = o.Height();
  // The offset is the result when neither a percentage nor an alignment applies. As an example of
  // centring, an area from 1440 to 14400 and a height of 960 give 1440 + (12960 - 960) / 2 = 7440.
  int64_t top = origin + o.offsetY;
  if (percent) top = origin + PercentOf(end - origin, o.verticalPercent);
  else if (align == PlacedObject::kStart) top = origin;
  else if (align == PlacedObject::kCentre) top = origin + (end - origin - height) / 2;
  else if (align == PlacedObject::kEnd) top = end - height;
  MoveBy(o, 0, top - o.top);
  if (auto* r = RecordOf(story, o)) SetObjectRecordPosition(*r, true, o.top);
  return true;
}

// Objects that can be placed without a text height are finished in the first vertical pass. The
// waiting list points into the story's object vector, which must not grow or shrink until the
// second pass is over.
void PlaceStory(PageLayoutContext& c, PlacementStory& story, PlacementStory& header, PlacementStory& footer,
                const PlacementServices& services) {
  if (!story.hasObjectsToPlace || !story.objects) return;
  for (PlacedObject& o : *story.objects) PlaceHorizontally(c, story, o, services);
  std::vector<PlacedObject*> waiting;
  for (PlacedObject& o : *story.objects)
    if (!PlaceVertically(c, story, o)) waiting.push_back(&o);
  if (waiting.empty()) return;
  Measure(c, header, footer, services);
  // The result needs no check: a failed attempt has requested the heights it lacked, and Measure
  // has just marked them as measured.
  for (PlacedObject* o : waiting) PlaceVertically(c, story, *o);
}

// The extension of a 36-byte head, when the record has one: its offset, else 0.
size_t ExtensionOffset(const std::vector<uint8_t>& r) {
  if (r.size() < kHeadSize) return 0;
  const uint32_t extent = LoadLE32(r.data());
  const uint32_t data = LoadLE32(r.data() + 22);
  // Both comparisons must hold before the subtraction below, which would otherwise go negative.
  if (!(data >= extent && extent >= 44)) return 0;
  const uint64_t at = kHeadSize + uint64_t{data} - extent;
  // The setters write four bytes at 18 and at 22 of the extension, so 26 bytes must fit. A found
  // offset is at least 36, which leaves 0 free to mean none.
  return at + 26 <= r.size() ? static_cast<size_t>(at) : 0;
}

}  // namespace

bool LocateAnchorParagraph(const TBlock& block, uint32_t anchor, AnchorArea& area) {
  if (block.bytes.Empty()) return false;
  HostBlockReader reader;
  reader.SetBuffer(std::span<const uint8_t>(block.bytes.Data(), block.bytes.Size()));
  reader.Read(size_t{0});
  for (uint32_t i = 0; i < reader.ParagraphCount(); ++i) {
    const HostParagraph p = reader.Paragraph(i);
    // Both ends of a paragraph's range belong to it.
    if (anchor < p.first || anchor > p.last) continue;
    // Format indexes are 1-based, and 0 means the paragraph has no format to read indents from.
    if (p.formatIndex == 0) return false;
    const HostParagraphFormat f = reader.ParagraphFormat(p.formatIndex - 1u);
    area.leftIndent = f.leftIndent;
    area.firstLineIndent = f.firstLineIndent;
    area.rightToLeft = (f.flags & 0x0100) != 0;
    return true;
  }
  return false;
}

// The width is kept twice, in the head and in the extension if there is one; both must be written
// or the record contradicts itself.
void SetObjectRecordWidth(std::vector<uint8_t>& record, int32_t width) {
  if (record.size() < kHeadSize) return;
  SetHeadField(record, HeadForm::kList, HeadField::kWidth, width);
  if (const size_t ext = ExtensionOffset(record)) StoreLE32(record.data() + ext + 18, static_cast<uint32_t>(width));
}

void SetObjectRecordHeight(std::vector<uint8_t>& record, int32_t height) {
  if (record.size() < kHeadSize) return;
  SetHeadField(record, HeadForm::kList, HeadField::kHeight, height);
  if (const size_t ext = ExtensionOffset(record)) StoreLE32(record.data() + ext + 22, static_cast<uint32_t>(height));
}

// x is 16-bit in the head; y is the 32-bit position the host reads at 10.
void SetObjectRecordPosition(std::vector<uint8_t>& record, bool vertical, int32_t position) {
  if (record.size() < kHeadSize) return;
  SetHeadField(record, HeadForm::kList, vertical ? HeadField::kY : HeadField::kX, position);
}

// Fills the shared context, then places the header's objects before the footer's. Nothing is
// measured or written when neither story has objects to place.
void PlaceHeaderFooterObjects(const ImportSection& section, HostStoryKind headerKind, PlacementStory& header,
                              PlacementStory& footer, const PlacementServices& services) {
  if (!header.hasObjectsToPlace && !footer.hasObjectsToPlace) return;
  PageLayoutContext c;
  c.leftHandPage = headerKind == HostStoryKind::kEvenHeader;
  c.pageWidth = section.pageWidth;
  c.pageHeight = section.pageHeight;
  c.marginLeft = section.margins[0];
  c.marginTop = section.margins[1];
  c.marginRight = section.margins[2];
  c.marginBottom = section.margins[3];
  c.textWidth = std::max<int64_t>(0, c.pageWidth - c.marginLeft - c.marginRight);
  c.columns = std::max<uint32_t>(1, section.columnCount);
  if (c.columns > 1) {
    c.columnGap = section.columnSpacings[0];
    // The gaps are taken off before dividing: a text width of 9360 with two columns and a gap of
    // 720 gives columns of 4320. The first spacing stands for all gaps.
    c.columnWidth = std::max<int64_t>(0, (c.textWidth - (c.columns - 1) * c.columnGap) / c.columns);
  }
  c.headerDistance = section.headerDistance;
  c.footerDistance = section.footerDistance;
  // Provisional body edges, as if both texts had no height. They remain valid for a story without
  // text, which Measure skips.
  c.bodyTop = std::max(c.marginTop, c.headerDistance);
  c.bodyBottom = std::min(c.pageHeight - c.footerDistance, c.pageHeight - c.marginBottom);
  // A story without text needs no measurement.
  c.headerMeasured = header.text == nullptr;
  c.footerMeasured = footer.text == nullptr;
  // The footer's height is fetched up front when the footer has objects, while the header is
  // measured when an object first needs it.
  if (footer.hasObjectsToPlace) c.footerWanted = true;
  Measure(c, header, footer, services);
  PlaceStory(c, header, header, footer, services);
  PlaceStory(c, footer, header, footer, services);
}

}  // namespace kw
