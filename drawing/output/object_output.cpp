// The objects anchored in a story's blocks on their way into the host document: the
// blocks laid end to end, the floating objects ranked by z-order, placed against their
// anchor paragraph and section, and written into their block as positioned records.
#include <algorithm>
#include <vector>

#include "drawing/anchored_objects.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_records.h"
#include "drawing/objects/object_tree.h"
#include "drawing/pictures/picture_loader.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_block_object_edits.h"
#include "host/host_block_reader.h"
#include "host/host_objects.h"
#include "import/import.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// The section quantities the placement of one object uses (twips).
struct PageFrame {
  int64_t pageWidth = 12240, pageHeight = 15840;
  int64_t left = 1440, top = 1440, right = 1440, bottom = 1440;
  int64_t textWidth = 0;
  int64_t columnWidth = 0;
};

PageFrame FrameOf(const CImport& import, uint32_t sectionIndex) {
  PageFrame p;
  const auto& sections = import.Sections();
  if (sectionIndex < sections.size()) {
    const ImportSection& s = sections[sectionIndex];
    p.pageWidth = s.pageWidth;
    p.pageHeight = s.pageHeight;
    p.left = s.margins[0];
    p.top = s.margins[1];
    p.right = s.margins[2];
    p.bottom = s.margins[3];
    p.textWidth = std::max<int64_t>(p.pageWidth - p.left - p.right, 0);
    if (s.columnCount > 1) {
      const int64_t spacing = s.columnSpacings[0];
      p.columnWidth = std::max<int64_t>((p.textWidth - int64_t{s.columnCount - 1} * spacing) / s.columnCount, 0);
    }
  } else {
    p.textWidth = p.pageWidth - p.left - p.right;
  }
  return p;
}

int64_t Percent(int64_t whole, int32_t pct) { return MulDiv64(whole, pct, 100000); }

// Horizontal position from the left text edge.
int64_t HorizontalPosition(CFIShape& o, const PageFrame& p, bool firstCharacter) {
  const int64_t w = o.Width();
  const int64_t left = o.left;
  const bool pct = o.hAlign <= 0 && o.hPct != kUnsetPercent32;
  const int32_t a = pct ? -1 : o.hAlign;  // 0 none, 1 left, 2 centre, 3 right, 4 inside, 5 outside
  const bool lowSide = a == 1 || a == 4, highSide = a == 3 || a == 5, centre = a == 2;
  switch (o.hRelativeFrom) {
    case 0:
      if (pct) return left + Percent(p.textWidth, o.hPct);
      if (lowSide) return left;
      if (centre) return (p.textWidth - w) / 2;
      if (highSide) return p.textWidth - w;
      return left;
    case 1:
    case 4:
    case 7: {
      const bool page = o.hRelativeFrom == 1;
      if (pct) return left + Percent(page ? p.pageWidth : p.left, o.hPct) - p.left;
      if (lowSide) return left - p.left;
      if (centre) return page ? (p.pageWidth - w) / 2 - p.left : left - (w + p.left) / 2;
      if (highSide) return page ? p.pageWidth - w - p.left : left - w;
      return left - p.left;
    }
    case 5:
    case 6:
      if (pct) return left + Percent(p.right, o.hPct) + p.textWidth;
      if (lowSide) return left + p.textWidth;
      if (centre) return left + (p.right - w) / 2 + p.textWidth;
      if (highSide) return left - w + p.textWidth + p.right;
      return left + p.textWidth;
    case 3:
      if (a <= 0 || pct) return firstCharacter && !pct ? left : 0;
      if (!firstCharacter) return 0;
      return centre ? -w / 2 : highSide ? -w : 0;
    default:  // column
      if (pct) return p.columnWidth > 0 ? left + Percent(p.columnWidth, o.hPct) : 0;
      if (lowSide) {
        o.hostAlignFlags |= 2;
        return 0;
      }
      if (centre) {
        o.hostAlignFlags |= 8;
        return (p.textWidth - w) / 2;
      }
      if (highSide) {
        o.hostAlignFlags |= 4;
        return p.textWidth - w;
      }
      return left;
  }
}

// Vertical position from the anchor paragraph; sets the page target of an object placed
// against the margin or the page.
int64_t VerticalPosition(CFIShape& o, const PageFrame& p, int64_t& target) {
  const int64_t h = o.Height();
  const int32_t a = o.vAlign;  // 0 none, 1 top, 2 centre, 3 bottom, 4 inside, 5 outside
  int64_t y = a <= 0 && o.vRelativeFrom == 2 ? int64_t{o.top} : 0;
  target = 0;
  if (o.vRelativeFrom == 0 || o.vRelativeFrom == 1) {
    o.flags |= CFIShape::kPagePositioned;
    const bool margin = o.vRelativeFrom == 0;
    const int64_t base = margin ? p.top : 0;
    const int64_t room = margin ? p.pageHeight - p.top - p.bottom : p.pageHeight;
    if (a <= 0) target = int64_t{o.top} + base;
    else if (a == 1 || a == 4) target = base;
    else if (a == 2) target = base + (room - h) / 2;
    else target = margin ? p.pageHeight - h - p.bottom : p.pageHeight - h;
    y = 0;
  }
  return y;
}

uint16_t WrapCode(int32_t wrapMode) { return wrapMode == 3 ? 1 : wrapMode == 1 ? 2 : 3; }

// The paragraph of the block holding `position`: its first position (0 when none does).
uint32_t ParagraphStart(const HostBlockReader& r, uint32_t position) {
  const size_t n = r.ParagraphCount();
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (r.Paragraph(mid).last < position) lo = mid + 1;
    else hi = mid;
  }
  return lo < n ? r.Paragraph(lo).first : 0;
}

}  // namespace

void OrderObjects(std::span<const std::shared_ptr<TBlock>> blocks) {
  struct Entry {
    CFIShape* object;
    int64_t key;
  };
  std::vector<Entry> front, wrappedBehind, otherBehind;
  for (const auto& block : blocks) {
    if (!block) continue;
    for (const auto& shape : block->anchoredShapes) {
      if (!shape || shape->Has(CFIShape::kDropText) || !shape->picture) continue;
      const Entry e{shape.get(), shape->relativeHeight};
      if (!shape->Has(CFIShape::kBehindText)) front.push_back(e);
      else if (shape->wrapMode != 3) wrappedBehind.push_back(e);
      else otherBehind.push_back(e);
    }
  }
  auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  std::stable_sort(front.begin(), front.end(), byKey);
  std::stable_sort(wrappedBehind.begin(), wrappedBehind.end(), byKey);
  std::stable_sort(otherBehind.begin(), otherBehind.end(), byKey);
  const int64_t k = static_cast<int64_t>(wrappedBehind.size());
  const int64_t m = static_cast<int64_t>(otherBehind.size());
  for (int64_t i = 0; i < k; ++i) wrappedBehind[static_cast<size_t>(i)].object->relativeHeight = i + 1;
  for (int64_t i = 0; i < m; ++i) otherBehind[static_cast<size_t>(i)].object->relativeHeight = i - m;
  for (size_t i = 0; i < front.size(); ++i) front[i].object->relativeHeight = k + 1 + static_cast<int64_t>(i);
}

// The positioned pictures of one block: placed, then appended to the block with their
// picture records. Objects of other kinds are not written here.
void WriteBlockObjects(CImport& import, TBlock& block) {
  std::vector<CFIShape*> pictures;
  for (const auto& shape : block.anchoredShapes) {
    if (!shape || shape->Has(CFIShape::kDropText) || !shape->picture) continue;
    FinishPlacementDefaults(*shape);
    // Pictures placed against the page of a header or footer are not carried.
    if (shape->Has(CFIShape::kPageAnchored)) {
      shape->picture.reset();
      continue;
    }
    pictures.push_back(shape.get());
  }
  if (pictures.empty()) return;
  std::vector<uint8_t> bytes(block.bytes.Data(), block.bytes.Data() + block.bytes.Size());
  uint32_t lastAnchor = 0;
  int64_t lastTarget = 0;
  bool havePrevious = false;
  for (CFIShape* o : pictures) {
    std::shared_ptr<CFObj> picture = std::move(o->picture);
    HostBlockReader r;
    r.SetBuffer(bytes);
    r.Read(0, 0);
    const uint32_t start = ParagraphStart(r, o->anchorPosition);
    const bool firstCharacter = o->anchorPosition == start;
    o->SetAnchorPosition(start);
    const PageFrame page = FrameOf(import, o->sectionIndex);
    o->posX = ClampTwips(HorizontalPosition(*o, page, firstCharacter));
    int64_t target = 0;
    int64_t y = VerticalPosition(*o, page, target);
    if (o->Has(CFIShape::kPagePositioned)) {
      if (havePrevious && lastAnchor == o->anchorPosition && target < lastTarget) y += lastTarget - target;
      lastAnchor = o->anchorPosition;
      lastTarget = target;
      havePrevious = true;
      y += target;
    }
    o->posY = ClampTwips(y);

    bool hasName = false;
    const uint32_t size = GetHostObjectRecordSize(import, *picture, hasName, HeadForm::kPositioned);
    if (size == 0) continue;
    uint32_t nameId = hasName ? picture->nameIndex : o->nameId;
    if (nameId != 0) RemapBlockName(bytes, import.Names(), nameId);
    const size_t at = AppendPositionedObject(bytes, size);
    if (at == 0) continue;
    const std::span<uint8_t> head(bytes.data() + at, recsize::kPositionedHead);
    const auto set = [&](HeadField f, int64_t v) { SetHeadField(head, HeadForm::kPositioned, f, v); };
    int32_t width = o->Width(), height = o->Height();
    set(HeadField::kWrapCode, WrapCode(o->wrapMode));
    set(HeadField::kAnchorPosition, o->anchorPosition);
    set(HeadField::kX, int64_t{o->posX} - o->wrapDistance.left);
    set(HeadField::kY, int64_t{o->posY} - o->wrapDistance.top);
    set(HeadField::kFlags, static_cast<uint32_t>(o->hostAlignFlags));
    set(HeadField::kDistanceLeft, std::clamp(o->wrapDistance.left, 0, 0xFFFF));
    set(HeadField::kDistanceTop, std::clamp(o->wrapDistance.top, 0, 0xFFFF));
    set(HeadField::kDistanceRight, std::clamp(o->wrapDistance.right, 0, 0xFFFF));
    set(HeadField::kDistanceBottom, std::clamp(o->wrapDistance.bottom, 0, 0xFFFF));
    set(HeadField::kNameId, nameId);
    set(HeadField::kRelativeHeight, std::clamp<int64_t>(o->relativeHeight, INT32_MIN, INT32_MAX));
    set(HeadField::kTransparency, TransparencyByte(o->opacity));
    UpdateScaleFromSize(*picture, width, height);
    set(HeadField::kWidth, width);
    set(HeadField::kHeight, height);
    ByteWriter out(bytes.data(), bytes.size());
    out.Seek(at);
    WriteHostObjectRecord(import, out, *picture, HeadForm::kPositioned);
  }
  uint8_t* data = block.bytes.Resize(static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), data);
}

uint32_t WriteAnchoredObjects(CImport& import, TBlockList& blocks, bool /*maintainBookmarks*/) {
  OrderObjects(blocks);
  uint64_t total = 0;
  uint32_t position = 1;
  for (const auto& block : blocks) {
    if (!block) continue;
    // Anchor characters come with text frames, which are not written yet.
    if (block->objectCount != 0) ThrowError(err::kInternal);
    const uint32_t length = block->lastPosition - block->firstPosition;
    block->firstPosition = position;
    block->lastPosition = position + length;
    position = block->lastPosition;
    if (!block->anchoredShapes.empty()) WriteBlockObjects(import, *block);
    total += block->ByteSize();
  }
  if (total > 0xFFFFFFFFu) ThrowError(err::kOutOfMemory);
  return static_cast<uint32_t>(total);
}

}  // namespace kw
