// The objects anchored in a story's blocks on their way into the host document: the
// blocks laid end to end, the floating objects ranked by z-order, placed against their
// anchor paragraph and section, and written into their block as positioned records; text
// frames in the line at their anchor characters (drawing/output/text_frame_output.cpp);
// objects of headers and footers placed against the page as page-level records of their
// section.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/anchored_objects.h"
#include "drawing/drawing_objects.h"
#include "drawing/objects/object_records.h"
#include "drawing/objects/object_tree.h"
#include "drawing/output/text_frame_output.h"
#include "drawing/pictures/picture_loader.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "frame/shared_byte_buffer.h"
#include "host/host_block_object_edits.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "import/doc_data.h"
#include "import/import.h"
#include "import/import_section.h"
#include "util/code_pages.h"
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

// What the anchor paragraph gives the placement: its indents and, for an object made in
// a table cell, the cell (its left edge from the left margin, its width, its insets).
struct AnchorContext {
  int64_t li = 0, ri = 0;
  bool layoutCell = false;  // a layoutInCell object in its cell: the cell is the reference
  int64_t x0 = 0, w = 0;
  int64_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
};

// The offsets of a group's members from the group's own corner (the top-left of their
// bounding box); 0, 0 for a single object.
struct Offsets {
  int64_t x = 0, y = 0;
};

Offsets GroupOffsets(const CFIShape& group) {
  Offsets b;
  if (!group.IsGroup()) return b;
  bool any = false;
  struct Level {
    const CFIShape* group;
    int64_t dx, dy;  // where the group's child space starts in the top group's space
  };
  std::vector<Level> pending{{&group, -int64_t{group.childLeft}, -int64_t{group.childTop}}};
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    for (const auto& m : level.group->children) {
      if (!m || m->Has(CFIShape::kDropText)) continue;
      const int64_t x = level.dx + m->left, y = level.dy + m->top;
      if (m->IsGroup()) {
        pending.push_back({m.get(), x - m->childLeft, y - m->childTop});
        continue;
      }
      b.x = any ? std::min(b.x, x) : x;
      b.y = any ? std::min(b.y, y) : y;
      any = true;
    }
  }
  return b;
}

// Horizontal position from the left text edge (from the cell's left edge inside a layout
// cell). `b` is the group's member offset.
int64_t HorizontalPosition(CFIShape& o, const PageFrame& p, const AnchorContext& c, bool firstCharacter, int64_t b) {
  const int64_t w = o.Width();
  const int64_t left = o.left;
  const bool pct = o.hAlign <= 0 && o.hPct != kUnsetPercent32;
  const int32_t a = pct ? -1 : o.hAlign;  // 0 none, 1 left, 2 centre, 3 right, 4 inside, 5 outside
  const bool lowSide = a == 1 || a == 4, highSide = a == 3 || a == 5, centre = a == 2;
  const bool group = o.IsGroup();
  // Inside a layout cell the cell's text area (its width within its inner distances)
  // stands for the text area and the column.
  const int64_t cellText = c.w - c.insetLeft - c.insetRight;
  const int64_t t = c.layoutCell ? cellText : p.textWidth;
  const int64_t x0 = c.layoutCell ? 0 : c.x0;
  const int64_t width = c.layoutCell ? cellText : c.w;
  const int64_t inset = c.insetLeft;
  const int64_t pageLeft = p.left + x0;
  auto flag = [&](int32_t f) {
    if (!group) o.hostAlignFlags |= f;
  };
  switch (o.hRelativeFrom) {
    case 0:
      if (pct) return left + Percent(t, o.hPct) - x0 + b;
      if (lowSide) return left - x0;
      if (centre) return (t - w) / 2 - x0 + b;
      if (highSide) return t - w - x0 + b;
      return left + b;
    case 1:
    case 4:
    case 7: {
      const bool page = o.hRelativeFrom == 1;
      if (pct) return left + Percent(page ? p.pageWidth : p.left, o.hPct) - pageLeft + b;
      if (lowSide) return left - pageLeft;
      if (page) {
        if (centre) return (p.pageWidth - w) / 2 - pageLeft + b;
        if (highSide) return p.pageWidth - w - pageLeft + b;
      } else {
        if (centre) return left - (w + p.left) / 2;
        if (highSide) return left - w;
      }
      return left - inset - pageLeft + b;
    }
    case 5:
    case 6:
      if (pct) return left + Percent(p.right, o.hPct) + t + b;
      if (lowSide) return left + t;
      if (centre) return left + (p.right - w) / 2 + t;
      if (highSide) return left - w + t + p.right;
      return left - inset + t + b;
    case 3:
      if (firstCharacter && !pct) {
        if (a <= 0) return left + c.li + b;
        if (centre) return c.li + b - w / 2;
        if (highSide) return c.li + b - w;
      }
      return c.li + b;
    default:  // column
      if (pct) return p.columnWidth > 0 ? left + Percent(p.columnWidth, o.hPct) + b : c.li + b;
      if (lowSide) {
        flag(2);
        return c.li + b;
      }
      if (centre) {
        flag(8);
        return (width - 2 * c.ri - w - x0) / 2 + b;
      }
      if (highSide) {
        flag(4);
        return width - w - x0 - c.ri + b;
      }
      return left;
  }
}

// Vertical position from the anchor paragraph; sets the page target of an object placed
// against the margin or the page.
int64_t VerticalPosition(CFIShape& o, const PageFrame& p, int64_t b, int64_t& target) {
  const int64_t h = o.Height();
  const int32_t a = o.vAlign;  // 0 none, 1 top, 2 centre, 3 bottom, 4 inside, 5 outside
  int64_t y = a <= 0 && o.vRelativeFrom == 2 ? int64_t{o.top} : b;
  target = 0;
  if (o.vRelativeFrom == 0 || o.vRelativeFrom == 1) {
    o.flags |= CFIShape::kPagePositioned;
    const bool margin = o.vRelativeFrom == 0;
    const int64_t base = margin ? p.top : 0;
    const int64_t room = margin ? p.pageHeight - p.top - p.bottom : p.pageHeight;
    if (a <= 0) target = int64_t{o.top} + b + base;
    else if (a == 1 || a == 4) target = b + base;
    else if (a == 2) target = b + base + (room - h) / 2;
    else target = margin ? b + p.pageHeight - h - p.bottom : b + p.pageHeight - h;
    y = 0;
  }
  return y;
}

// The paragraph of the block holding `position` (its index; the count when none does).
size_t ParagraphIndex(const HostBlockReader& r, uint32_t position) {
  const size_t n = r.ParagraphCount();
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (r.Paragraph(mid).last < position) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The innermost table cell of the block whose text holds `position`; false when none.
bool FindCell(const HostBlockReader& r, uint32_t position, HostTableCell& found) {
  bool have = false;
  uint32_t span = 0;
  for (HostTableList list : {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain}) {
    for (size_t t = 0; t < r.TableCount(list); ++t) {
      const size_t cells = r.Table(list, t).CellCount();
      for (size_t i = 0; i < cells; ++i) {
        const HostTableCell cell = r.TableCell(list, t, i);
        if (cell.first > position || cell.last < position) continue;
        const uint32_t s = uint32_t{cell.last} - cell.first;
        if (!have || s < span) {
          found = cell;
          span = s;
          have = true;
        }
      }
    }
  }
  return have;
}

AnchorContext ContextOf(const HostBlockReader& r, size_t paragraph, const CFIShape& o, const PageFrame& p) {
  AnchorContext c;
  c.w = p.textWidth;
  if (paragraph < r.ParagraphCount()) {
    const HostParagraph hp = r.Paragraph(paragraph);
    if (hp.formatIndex >= 1 && hp.formatIndex <= r.Count(HostCount::kParagraphFormats)) {
      const HostParagraphFormat f = r.ParagraphFormat(hp.formatIndex - 1u);
      c.li = f.leftIndent;
      c.ri = f.rightIndent;
    }
  }
  HostTableCell cell;
  if (!o.Has(CFIShape::kParagraphContext) || !FindCell(r, o.anchorPosition, cell)) return c;
  c.x0 = static_cast<int32_t>(cell.left);
  c.w = static_cast<int32_t>(cell.width);
  if (o.Has(CFIShape::kLayoutInCell)) {
    c.layoutCell = true;
    if (cell.formatIndex >= 1 && cell.formatIndex <= r.Count(HostCount::kCellFormats)) {
      const HostCellFormat f = r.CellFormat(cell.formatIndex - 1u);
      c.insetLeft = f.distances[0];
      c.insetTop = f.distances[1];
      c.insetRight = f.distances[2];
      c.insetBottom = f.distances[3];
    }
  }
  return c;
}

// The block's name table while its objects are written: a name is looked up through an
// index, and the table is written back once, so that many named objects cost no more
// than one look-up each.
class BlockNames {
 public:
  explicit BlockNames(const std::vector<uint8_t>& block) {
    ReadBlockNames(block, m_names);
    for (size_t i = 0; i < m_names.size(); ++i) m_index.emplace(m_names[i], static_cast<uint32_t>(i + 1));
  }
  // The block's number of the document's name `index` (added when new); 0 for none.
  uint32_t Map(const UniqueStringTable& table, uint32_t index) {
    if (index == 0 || index > table.Count()) return 0;
    const std::u16string& name = table.At(index);
    const auto [it, added] = m_index.emplace(name, static_cast<uint32_t>(m_names.size() + 1));
    if (added) {
      m_names.push_back(name);
      m_changed = true;
    }
    return it->second;
  }
  void WriteBack(std::vector<uint8_t>& block) const {
    if (m_changed) RewriteBlockNames(block, m_names);
  }

 private:
  std::vector<std::u16string> m_names;
  std::unordered_map<std::u16string, uint32_t> m_index;
  bool m_changed = false;
};

// What a block receives of its floating objects: their names and their positioned
// records, added in one edit each when the block is done.
struct BlockOutput {
  BlockNames names;
  std::vector<std::vector<uint8_t>> records;
};

// The positioned record of one picture object at its placed position.
void WritePicture(CImport& import, BlockOutput& output, CFIShape& o) {
  std::shared_ptr<CFObj> picture = std::move(o.picture);
  if (!picture) return;
  bool hasName = false;
  const uint32_t size = GetHostObjectRecordSize(import, *picture, hasName, HeadForm::kPositioned);
  if (size <= recsize::kPositionedHead) return;
  const uint32_t nameId = output.names.Map(import.Names(), hasName ? picture->nameIndex : o.nameId);
  std::vector<uint8_t> record(size, 0);
  const std::span<uint8_t> head(record.data(), recsize::kPositionedHead);
  const auto set = [&](HeadField f, int64_t v) { SetHeadField(head, HeadForm::kPositioned, f, v); };
  int32_t width = o.Width(), height = o.Height();
  SetPositionedPlacement(head, o, nameId);
  UpdateScaleFromSize(*picture, width, height);
  set(HeadField::kWidth, width);
  set(HeadField::kHeight, height);
  ByteWriter out(record.data(), record.size());
  WriteHostObjectRecord(import, out, *picture, HeadForm::kPositioned);
  output.records.push_back(std::move(record));
}

// A floating text frame's positioned record, added with the block's other records.
void WriteFloatingFrame(CImport& import, BlockOutput& output, std::vector<uint8_t>& bytes, CFIShape& frame,
                        std::span<const std::shared_ptr<CFIShape>> blockObjects) {
  FrameRecordSink sink;
  sink.mapName = [&](uint32_t id) { return output.names.Map(import.Names(), id); };
  sink.records = &output.records;
  uint32_t added = 0;
  WriteTextFrame(import, frame, bytes, blockObjects, added, &sink);
}

// The members of a placed group that carry a picture or are text frames, in document
// order, each at the position PlaceGroupMembers gave it.
void WriteGroupObjects(CImport& import, BlockOutput& output, std::vector<uint8_t>& bytes, CFIShape& group,
                       std::span<const std::shared_ptr<CFIShape>> blockObjects) {
  std::vector<CFIShape*> pending;
  auto pushMembers = [&](CFIShape& g) {
    for (auto it = g.children.rbegin(); it != g.children.rend(); ++it)
      if (*it && !(*it)->Has(CFIShape::kDropText)) pending.push_back(it->get());
  };
  pushMembers(group);
  while (!pending.empty()) {
    CFIShape* m = pending.back();
    pending.pop_back();
    if (m->IsGroup()) pushMembers(*m);
    else if (m->picture) WritePicture(import, output, *m);
    else if (IsWrittenAsTextFrame(*m)) WriteFloatingFrame(import, output, bytes, *m, blockObjects);
  }
}

// The extension that ends a page-level record: 44 bytes with the name's length (its NUL
// counted) at 8 and the full width and height at 18 and 22, then the name (the document's
// name `nameId` in the import's code page) and a NUL.
std::vector<uint8_t> PageRecordExtension(CImport& import, uint32_t nameId, int32_t width, int32_t height) {
  const UniqueStringTable& names = import.Names();
  const std::string name =
      nameId != 0 && nameId <= names.Count() ? NarrowString(names.At(nameId), import.ImportCodePage()) : std::string();
  std::vector<uint8_t> extension(44 + name.size() + 1, 0);
  StoreLE32(extension.data() + 8, static_cast<uint32_t>(name.size() + 1));
  StoreLE32(extension.data() + 18, static_cast<uint32_t>(width));
  StoreLE32(extension.data() + 22, static_cast<uint32_t>(height));
  std::copy(name.begin(), name.end(), extension.begin() + 44);
  return extension;
}

// The head fields of every page-level record (a picture's or a text frame's): its
// extension's size, its wrap, its box (the position from the page; the sizes clamped by
// the head), its alignment with the absolute-position flag, and its wrap distances.
void SetPageRecordHead(std::span<uint8_t> head, const CFIShape& o, size_t extensionSize, int32_t width,
                       int32_t height) {
  const auto set = [&](HeadField f, int64_t v) { SetHeadField(head, HeadForm::kList, f, v); };
  set(HeadField::kExtensionSize, static_cast<int64_t>(extensionSize));
  set(HeadField::kWrapCode, WrapCode(o.wrapMode));
  set(HeadField::kX, o.posX);
  set(HeadField::kY, o.posY);
  set(HeadField::kWidth, width);
  set(HeadField::kHeight, height);
  // The position is the page's, not one below the story's top.
  set(HeadField::kFlags, static_cast<uint32_t>(o.hostAlignFlags) | hostobj::kAbsolutePosition);
  set(HeadField::kDistanceLeft, std::clamp(o.wrapDistance.left, 0, 0xFFFF));
  set(HeadField::kDistanceTop, std::clamp(o.wrapDistance.top, 0, 0xFFFF));
  set(HeadField::kDistanceRight, std::clamp(o.wrapDistance.right, 0, 0xFFFF));
  set(HeadField::kDistanceBottom, std::clamp(o.wrapDistance.bottom, 0, 0xFFFF));
}

// The page-level record of a picture placed against the page in a header or footer: a
// 36-byte head with the object's box (its position from the page, clamped sizes), the
// picture record, and the extension with the full size and the name; handed to the
// section's object list of the story's kind.
void WritePagePicture(CImport& import, ImportSection& section, uint32_t kind, CFIShape& o) {
  std::shared_ptr<CFObj> picture = std::move(o.picture);
  if (!picture) return;
  bool hasName = false;
  const uint32_t size = GetHostObjectRecordSize(import, *picture, hasName, HeadForm::kList);
  if (size == 0) return;
  int32_t width = o.Width(), height = o.Height();
  UpdateScaleFromSize(*picture, width, height);
  const std::vector<uint8_t> extension =
      PageRecordExtension(import, hasName ? picture->nameIndex : o.nameId, width, height);
  std::vector<uint8_t> record(uint64_t{size} + extension.size());
  const std::span<uint8_t> head(record.data(), recsize::kListHead);
  SetPageRecordHead(head, o, extension.size(), width, height);
  SetHeadField(head, HeadForm::kList, HeadField::kScaleX, std::clamp(picture->scaleX, 0, 0xFFFF));
  SetHeadField(head, HeadForm::kList, HeadField::kScaleY, std::clamp(picture->scaleY, 0, 0xFFFF));
  ByteWriter out(record.data(), record.size());
  WriteHostObjectRecord(import, out, *picture, HeadForm::kList);
  if (out.Position() != size) ThrowError(err::kInternal);
  out.Bytes(extension);
  o.pageRecord = section.AddStoryBlock(std::move(record), kind, true);
}

// The page-level record of a text frame placed against the page in a header or footer:
// the 36-byte head of a text frame (scales 100), the frame's host text, and the extension
// with the full size and the frame's name; handed to the section like a page picture.
void WritePageFrame(CImport& import, ImportSection& section, uint32_t kind, CFIShape& frame) {
  // The record is made around the host text: the head before it, the extension after.
  const size_t extensionSize = PageRecordExtension(import, frame.nameId, 0, 0).size();
  std::optional<std::vector<uint8_t>> text = PrepareFrameText(import, frame, recsize::kListHead, extensionSize);
  if (!text) return;
  const int32_t width = frame.Width(), height = frame.Height();
  const std::vector<uint8_t> extension = PageRecordExtension(import, frame.nameId, width, height);
  // The host text is below 2 GiB (BuildFrameHostText); its record follows a 32-bit length.
  std::vector<uint8_t> record = std::move(*text);
  const size_t length = record.size() - recsize::kListHead + extension.size();
  record.insert(record.end(), extension.begin(), extension.end());
  const std::span<uint8_t> head(record.data(), recsize::kListHead);
  SetPageRecordHead(head, frame, extension.size(), width, height);
  SetHeadField(head, HeadForm::kList, HeadField::kType, hostobj::kTextFrame);
  SetHeadField(head, HeadForm::kList, HeadField::kScaleX, 100);
  SetHeadField(head, HeadForm::kList, HeadField::kScaleY, 100);
  SetHeadField(head, HeadForm::kList, HeadField::kLength, static_cast<int64_t>(length));
  frame.flags |= CFIShape::kWritten;
  frame.pageRecord = section.AddStoryBlock(std::move(record), kind, true);
}

// An object of a header or footer placed against the page: laid out (a group with its
// members), listed with the section's page objects of its story, and its pictures and
// text frames (a group's: its members') written as page-level records, which the
// section's placement then moves onto the page.
void WritePageObject(CImport& import, const std::shared_ptr<CFIShape>& shape) {
  CFIShape& o = *shape;
  LayoutGroup(o);
  // The story being laid out names its section and kind (a first-page story may have
  // moved to a later section); outside that layout the object's own.
  DrawingImportState& drawing = import.Drawing();
  auto& sections = import.Sections();
  ImportSection* target = drawing.pageSection;
  const uint32_t kind = target ? drawing.pageKind : o.headerFooterKind;
  if (!target && o.sectionIndex < sections.size()) target = &sections[o.sectionIndex];
  if (!target || kind >= kHostStoryKindCount) {
    o.picture.reset();
    return;
  }
  ImportSection& section = *target;
  section.pageObjects[kind].push_back(shape);
  if (!o.IsGroup()) {
    if (o.picture) WritePagePicture(import, section, kind, o);
    else if (IsWrittenAsTextFrame(o)) WritePageFrame(import, section, kind, o);
    return;
  }
  std::vector<CFIShape*> pending;
  auto pushMembers = [&](CFIShape& g) {
    for (auto it = g.children.rbegin(); it != g.children.rend(); ++it)
      if (*it && !(*it)->Has(CFIShape::kDropText)) pending.push_back(it->get());
  };
  pushMembers(o);
  while (!pending.empty()) {
    CFIShape* m = pending.back();
    pending.pop_back();
    if (m->IsGroup()) pushMembers(*m);
    else if (m->picture) WritePagePicture(import, section, kind, *m);
    else if (IsWrittenAsTextFrame(*m)) WritePageFrame(import, section, kind, *m);
  }
}

// A member that gives a record: a picture or a text frame.
bool HasWrittenMember(const CFIShape& group) {
  std::vector<const CFIShape*> pending{&group};
  while (!pending.empty()) {
    const CFIShape* g = pending.back();
    pending.pop_back();
    for (const auto& m : g->children) {
      if (!m || m->Has(CFIShape::kDropText)) continue;
      if (m->picture || IsWrittenAsTextFrame(*m)) return true;
      if (m->IsGroup()) pending.push_back(m.get());
    }
  }
  return false;
}

bool StandsInText(const CFIShape& o) { return o.Has(CFIShape::kAsCharacter) || o.Has(CFIShape::kInlineObject); }

// What writing a block's objects did to its text: the block positions where characters
// were added (each as the text stood before any was added) and those removed afterwards.
struct BlockTextEdits {
  std::vector<uint32_t> added;
  std::vector<uint32_t> removed;
};

// The object anchors still in the text (objects that did not stay in the line, or that
// produced nothing) leave it.
void RemoveLeftAnchors(std::vector<uint8_t>& bytes, BlockTextEdits& edits) {
  HostBlockReader r;
  r.SetBuffer(bytes);
  r.Read(0, 0);
  const std::u16string_view text = r.Text();
  std::vector<uint32_t> anchors;
  for (size_t i = 0; i < text.size(); ++i)
    if (IsAnchorChar(text[i])) anchors.push_back(static_cast<uint32_t>(i + 1));
  if (anchors.empty()) return;
  RemoveAnchorCharacters(bytes, anchors);
  edits.removed.insert(edits.removed.end(), anchors.begin(), anchors.end());
}

}  // namespace

void OrderObjects(std::span<const std::shared_ptr<TBlock>> blocks) {
  struct Entry {
    CFIShape* object;
    int64_t key;
  };
  std::vector<Entry> front, wrappedBehind, otherBehind;
  auto rank = [&](CFIShape& object, const CFIShape& decider, int64_t key, bool wrapped) {
    const Entry e{&object, key};
    if (!decider.Has(CFIShape::kBehindText)) front.push_back(e);
    else if (wrapped) wrappedBehind.push_back(e);
    else otherBehind.push_back(e);
  };
  for (const auto& block : blocks) {
    if (!block) continue;
    for (const auto& shape : block->anchoredShapes) {
      if (!shape || shape->Has(CFIShape::kDropText)) continue;
      if (!shape->IsGroup()) {
        // Pictures and floating text frames take a rank; frames in the line do not.
        const bool frame = IsWrittenAsTextFrame(*shape) && !IsInlineTextFrame(*shape);
        if (shape->picture || frame) rank(*shape, *shape, shape->relativeHeight, shape->wrapMode != 3);
        continue;
      }
      // A group takes no rank itself: its members are ranked with its key.
      CFIShape& group = *shape;
      int32_t memberWrap = -1;  // -1: the members keep their own
      if (group.wrapMode == 3) {
        if (StandsInText(group)) group.wrapMode = memberWrap = 2;
        else memberWrap = 3;
      }
      std::vector<CFIShape*> pending{&group};
      while (!pending.empty()) {
        CFIShape* g = pending.back();
        pending.pop_back();
        for (const auto& m : g->children) {
          if (!m || m->Has(CFIShape::kDropText)) continue;
          if (memberWrap >= 0) m->wrapMode = memberWrap;
          if (m->IsGroup()) {
            pending.push_back(m.get());
            continue;
          }
          if (m->picture || IsWrittenAsTextFrame(*m)) rank(*m, group, group.relativeHeight, group.wrapMode != 3);
        }
      }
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

// The objects of one block: the text frames in the line written at their anchors (the
// last first, so that a character one of them adds moves no anchor still to be written);
// the floating ones placed against their anchor paragraph and section (a group with its
// members) and added to the block as positioned records (pictures and text frames);
// objects placed against the page of a header or footer as page-level records; then the
// anchors of objects that did not stay in the line leave the text.
static void WriteBlockObjects(CImport& import, TBlock& block, BlockTextEdits& edits) {
  std::vector<CFIShape*> objects, inlineFrames;
  for (const auto& shape : block.anchoredShapes) {
    if (!shape || shape->Has(CFIShape::kDropText)) continue;
    const bool frame = IsWrittenAsTextFrame(*shape);
    if (shape->IsGroup() ? !HasWrittenMember(*shape) : !shape->picture && !frame) continue;
    FinishPlacementDefaults(*shape);
    if (shape->Has(CFIShape::kPageAnchored)) {
      WritePageObject(import, shape);
      continue;
    }
    // A single text box grows by its line.
    if (frame) ApplyLineAllowance(*shape);
    if (frame && IsInlineTextFrame(*shape)) inlineFrames.push_back(shape.get());
    else objects.push_back(shape.get());
  }
  std::vector<uint8_t> bytes(block.bytes.Data(), block.bytes.Data() + block.bytes.Size());
  std::stable_sort(inlineFrames.begin(), inlineFrames.end(),
                   [](const CFIShape* a, const CFIShape* b) { return a->anchorPosition > b->anchorPosition; });
  for (CFIShape* f : inlineFrames) {
    uint32_t added = 0;
    WriteTextFrame(import, *f, bytes, block.anchoredShapes, added);
    if (added != 0) edits.added.push_back(added);
  }
  HostBlockReader r;
  r.SetBuffer(bytes);
  r.Read(0, 0);
  // What the block's records give each object, read before any record is appended.
  struct Placed {
    CFIShape* object;
    uint32_t paragraphStart;
    AnchorContext context;
  };
  std::vector<Placed> placed;
  placed.reserve(objects.size());
  for (CFIShape* o : objects) {
    const size_t paragraph = ParagraphIndex(r, o->anchorPosition);
    const uint32_t start = paragraph < r.ParagraphCount() ? r.Paragraph(paragraph).first : 0;
    placed.push_back({o, start, ContextOf(r, paragraph, *o, FrameOf(import, o->sectionIndex))});
  }
  BlockOutput output{BlockNames(bytes), {}};
  uint32_t lastAnchor = 0;
  int64_t lastTarget = 0;
  bool havePrevious = false;
  for (const Placed& entry : placed) {
    CFIShape* o = entry.object;
    const bool firstCharacter = o->anchorPosition == entry.paragraphStart;
    o->SetAnchorPosition(entry.paragraphStart);
    const PageFrame page = FrameOf(import, o->sectionIndex);
    const AnchorContext& context = entry.context;
    const bool group = o->IsGroup();
    if (group && o->wrapMode == 3 && StandsInText(*o)) o->wrapMode = 2;
    const Offsets b = GroupOffsets(*o);
    int64_t x = HorizontalPosition(*o, page, context, firstCharacter, b.x);
    if (context.layoutCell && o->wrapMode != 3) {
      const int64_t most = context.w - o->Width() - context.insetLeft - context.insetRight;
      const int64_t least = -context.insetLeft;
      if (x > most || x < least) {
        x = x > most ? std::max(most, least) : least;
        o->hostAlignFlags = 0;
      }
    }
    o->posX = ClampTwips(x);
    int64_t target = 0;
    int64_t y = VerticalPosition(*o, page, b.y, target);
    if (o->Has(CFIShape::kPagePositioned)) {
      if (havePrevious && lastAnchor == o->anchorPosition && target < lastTarget) y += lastTarget - target;
      lastAnchor = o->anchorPosition;
      lastTarget = target;
      havePrevious = true;
      y += target;
    }
    o->posY = ClampTwips(y);
    if (group) {
      const PlacedMembers members = PlaceGroupMembers(*o);
      if (o->wrapMode != 3 && members.wrappingMember) TakeOverGroupWrap(*o, *members.wrappingMember);
      WriteGroupObjects(import, output, bytes, *o, block.anchoredShapes);
    } else if (o->picture) {
      WritePicture(import, output, *o);
    } else {
      WriteFloatingFrame(import, output, bytes, *o, block.anchoredShapes);
    }
  }
  if (!output.records.empty()) {
    output.names.WriteBack(bytes);
    AppendPositionedObjects(bytes, output.records);
  }
  RemoveLeftAnchors(bytes, edits);
  // The block takes the edited bytes whole: its old ones need not be kept.
  uint8_t* data = block.bytes.Resize(static_cast<uint32_t>(bytes.size()), SharedByteBuffer::kDiscardContents);
  std::copy(bytes.begin(), bytes.end(), data);
}

uint32_t WriteAnchoredObjects(CImport& import, TBlockList& blocks, bool maintainBookmarks) {
  OrderObjects(blocks);
  uint64_t total = 0;
  uint32_t position = 1;
  for (const auto& block : blocks) {
    if (!block) continue;
    int64_t length = int64_t{block->lastPosition} - block->firstPosition;
    block->firstPosition = position;
    if (!block->anchoredShapes.empty() || block->objectCount != 0) {
      BlockTextEdits edits;
      if (block->anchoredShapes.empty()) {
        std::vector<uint8_t> bytes(block->bytes.Data(), block->bytes.Data() + block->bytes.Size());
        RemoveLeftAnchors(bytes, edits);
        if (!edits.removed.empty())
          std::copy(bytes.begin(), bytes.end(),
                    block->bytes.Resize(static_cast<uint32_t>(bytes.size()), SharedByteBuffer::kDiscardContents));
      } else {
        WriteBlockObjects(import, *block, edits);
      }
      length += static_cast<int64_t>(edits.added.size()) - static_cast<int64_t>(edits.removed.size());
      block->objectCount = 0;
      if (maintainBookmarks) {
        // Story positions of the characters added and removed, for the document's bookmarks.
        const auto toStory = [&](std::vector<uint32_t>& v) {
          for (uint32_t& p : v) p = position - 1 + p;
          std::sort(v.begin(), v.end());
          v.erase(std::unique(v.begin(), v.end()), v.end());
        };
        toStory(edits.added);
        toStory(edits.removed);
        import.DocData().InsertBookmarkPositions(edits.added);
        import.DocData().DeleteBookmarkPositions(edits.removed);
      }
    }
    block->lastPosition = static_cast<uint32_t>(std::max<int64_t>(position + length, position));
    position = block->lastPosition;
    total += block->ByteSize();
  }
  if (total > 0xFFFFFFFFu) ThrowError(err::kOutOfMemory);
  return static_cast<uint32_t>(total);
}

}  // namespace kw
