// Text frames: the frame's own document record and host text, its size as the host lays
// the text out, and its record in the block of its anchor.
#include "drawing/output/text_frame_output.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "drawing/anchored_objects.h"
#include "drawing/drawing_import.h"
#include "drawing/objects/block_objects.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "frame/global_block.h"
#include "host/host_block_object_edits.h"
#include "host/host_block_reader.h"
#include "host/host_format.h"
#include "host/host_messages.h"
#include "host/host_objects.h"
#include "host/host_records.h"
#include "import/doc_data.h"
#include "import/import.h"
#include "platform/host_window.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The growth of one direction onto the frame: the far edge moves, and the wrap distance
// on that side gives up what the frame gained (not below 0), or takes back what it lost
// while it is positive.
void Grow(int32_t& farEdge, int32_t& distance, int64_t growth) {
  if (growth == 0) return;
  farEdge = Clamp32(int64_t{farEdge} + growth);
  if (growth > 0) distance = Clamp32(std::max<int64_t>(int64_t{distance} - growth, 0));
  else if (distance > 0) distance = Clamp32(int64_t{distance} - growth);
}

// Growth found while measuring, applied to the frame when the measuring ends.
struct FrameGrowth {
  int64_t width = 0, height = 0;
  int64_t textWidth = 0, textHeight = 0;  // the room for the text, not below 0
  int64_t allowance = 0;                  // the border's
  bool automaticWidth = false;
};

// The room the frame's rectangle leaves for its text.
void SetTextRoom(const CFIShape& frame, FrameGrowth& g, int64_t& rawWidth, int64_t& rawHeight) {
  rawWidth = int64_t{frame.right} - frame.left - frame.rightInset - frame.leftInset - g.allowance;
  rawHeight = int64_t{frame.bottom} - frame.top - frame.topInset - frame.bottomInset - g.allowance;
  g.textWidth = std::max<int64_t>(rawWidth, 0);
  g.textHeight = std::max<int64_t>(rawHeight, 0);
}

void ApplyGrowth(CFIShape& frame, FrameGrowth& g) {
  Grow(frame.right, frame.wrapDistance.right, g.width);
  Grow(frame.bottom, frame.wrapDistance.bottom, g.height);
  g.width = g.height = 0;
  int64_t w = 0, h = 0;
  SetTextRoom(frame, g, w, h);
}

// 1300 over the host text: the host's size minus the text's (one more when they differ)
// becomes the growth; false when the host did not measure.
bool MeasureText(QxWindow window, QxHandle text, FrameGrowth& g, bool width, bool height) {
  QxRect rect{};
  const intptr_t reply = MeasureHostText(window, text, Clamp32(g.textWidth), rect);
  if ((reply & 0xFFFF) == 0) return false;
  const auto growth = [](int64_t measured, int64_t size) {
    const int64_t d = measured - size;
    return d != 0 ? d + 1 : 0;
  };
  if (width) g.width = growth(int64_t{rect.right} - rect.left, g.textWidth);
  if (height) g.height = growth(int64_t{rect.bottom} - rect.top, g.textHeight);
  return true;
}

// Steps with the host window; the growth they find stays in `g`.
void MeasureWithHost(CImport& import, CFIShape& frame, QxHandle text, FrameGrowth& g) {
  const QxWindow window = import.HostWindow();
  const uint32_t dpiX = import.ScreenDpiX(), dpiY = import.ScreenDpiY();
  DrawingImportState& state = import.Drawing();
  if (!state.hostPrepared) {
    state.hostPrepared = true;
    SendHostMessage(window, kMsgPrepareLayout, kPrepareLayoutWParam, 0);
  }
  if (SendAttachHostText(window, import.RequestedVersion(), text) == 0) return;
  const bool grows = frame.Has(CFIShape::kGrowsWithText);
  if (SendFrameSize(window, Clamp32(g.textWidth), Clamp32(g.textHeight), grows, &frame) == 0) {
    int32_t px = 0, py = 0;
    if (GetHostMinTrackSize(window, px, py)) {
      const int64_t minWidth = px > 0 ? MulDiv64(px, 1440, dpiX) : 0;
      const int64_t minHeight = py > 0 ? MulDiv64(py, 1440, dpiY) : 0;
      if (minWidth - g.textWidth + 1 > 0) g.width += minWidth - g.textWidth + 1;
      if (minHeight - g.textHeight + 1 > 0) g.height += minHeight - g.textHeight + 1;
    }
  }
  if (!g.automaticWidth && !grows) return;
  ApplyGrowth(frame, g);
  if (g.automaticWidth) {
    MeasureText(window, text, g, true, true);
    return;
  }
  // A fixed width that grows in height: the window takes the text's width for the
  // measurement and gets its own size back afterwards.
  QxRect windowRect{}, clientRect{};
  const bool haveRects = GetHostWindowRect(window, windowRect) && GetHostClientRect(window, clientRect);
  const int64_t frameWidth = int64_t{windowRect.right} - windowRect.left;
  const int64_t frameHeight = int64_t{windowRect.bottom} - windowRect.top;
  bool resized = false;
  if (haveRects) {
    const int64_t client = MulDiv64(g.textWidth, dpiX, 1440) + 1;
    const int64_t border = frameWidth - (int64_t{clientRect.right} - clientRect.left);
    resized = SetHostWindowPos(window, 0, 0, Clamp32(client + border), Clamp32(frameHeight), kSwpResizeOnly);
  }
  if (SendLayoutMode(window, kLayoutModeBegin) != 0) {
    MeasureText(window, text, g, false, true);
    SendLayoutMode(window, kLayoutModeEnd);
  }
  // The window is restored also when the host refused the layout mode.
  if (resized) SetHostWindowPos(window, 0, 0, Clamp32(frameWidth), Clamp32(frameHeight), kSwpResizeOnly);
}

// Position of the anchor character of an inline frame: the U+FDD0..U+FDEF at the frame's
// anchor position, else 0.
bool AnchorAt(const std::vector<uint8_t>& block, uint32_t position) {
  HostBlockReader r;
  r.SetBuffer(block);
  r.Read(0, 0);
  const std::u16string_view text = r.Text();
  return position >= 1 && position <= text.size() && IsAnchorChar(text[position - 1]);
}

}  // namespace

uint16_t WrapCode(int32_t wrapMode) { return wrapMode == 3 ? 1 : wrapMode == 1 ? 2 : 3; }

void SetPositionedPlacement(std::span<uint8_t> head, const CFIShape& o, uint32_t nameId) {
  const auto set = [&](HeadField f, int64_t v) { SetHeadField(head, HeadForm::kPositioned, f, v); };
  set(HeadField::kWrapCode, WrapCode(o.wrapMode));
  set(HeadField::kAnchorPosition, o.anchorPosition);
  set(HeadField::kX, int64_t{o.posX} - o.wrapDistance.left);
  set(HeadField::kY, int64_t{o.posY} - o.wrapDistance.top);
  set(HeadField::kFlags, static_cast<uint32_t>(o.hostAlignFlags));
  set(HeadField::kDistanceLeft, std::clamp(o.wrapDistance.left, 0, 0xFFFF));
  set(HeadField::kDistanceTop, std::clamp(o.wrapDistance.top, 0, 0xFFFF));
  set(HeadField::kDistanceRight, std::clamp(o.wrapDistance.right, 0, 0xFFFF));
  set(HeadField::kDistanceBottom, std::clamp(o.wrapDistance.bottom, 0, 0xFFFF));
  set(HeadField::kNameId, nameId);
  set(HeadField::kRelativeHeight, std::clamp<int64_t>(o.relativeHeight, INT32_MIN, INT32_MAX));
  set(HeadField::kTransparency, TransparencyByte(o.opacity));
}

std::vector<uint8_t> BuildFrameHostText(CImport& import, const CFIShape& frame, size_t headRoom, size_t tailRoom) {
  if (frame.textBlocks.size() > 0xFFFF || !frame.docData) ThrowError(err::kInconsistentData);
  const uint32_t recordSize = frame.docData->RunningSize();
  uint64_t size = HostDocHeader::kSize + 4 + 4 + uint64_t{recordSize} + 2;
  for (const auto& block : frame.textBlocks)
    if (block) size += block->ByteSize();
  // The text follows a 32-bit length in the frame's record.
  if (size > 0x7FFFFFFFu) ThrowError(err::kOutOfMemory);
  std::vector<uint8_t> out;
  out.reserve(headRoom + static_cast<size_t>(size) + tailRoom);
  out.resize(headRoom);
  ByteSink s(out);
  HostDocHeader header;
  header.version = import.RequestedVersion();
  header.blockCount = static_cast<uint16_t>(frame.textBlocks.size());
  header.firstBlockOffset = HostDocHeader::kSize;
  header.Write(s);
  for (const auto& block : frame.textBlocks)
    if (block) s.Bytes(std::span<const uint8_t>(block->bytes.Data(), block->bytes.Size()));
  s.U32(0);
  // The document record (its u32 length first) is written in place.
  const size_t at = out.size();
  out.resize(at + 4 + size_t{recordSize});
  ByteWriter w(out.data() + at, 4 + size_t{recordSize});
  WriteDocData(*frame.docData, w);
  s.U16(0);  // no sections: the frame's text lies in its anchor's section
  if (out.size() != headRoom + size) ThrowError(err::kInternal);
  return out;
}

void MeasureFrameInHost(CImport& import, CFIShape& frame, std::span<const uint8_t> hostText) {
  const int64_t dpiX = std::max<uint32_t>(import.ScreenDpiX(), 1);
  FrameGrowth g;
  g.allowance = frame.Has(CFIShape::kHasLine) ? 2 * int64_t{frame.lineWidth} : 0;
  if (g.allowance <= 2880 / dpiX) g.allowance = 2880 / dpiX;
  int64_t rawWidth = 0, rawHeight = 0;
  SetTextRoom(frame, g, rawWidth, rawHeight);
  // No room for the text: an automatic width; what is missing is kept as growth.
  if (rawWidth < 1) {
    g.automaticWidth = true;
    g.width = -rawWidth;
  }
  if (rawHeight < 0) g.height = -rawHeight;
  if (IsHostWindow(import.HostWindow()) && !hostText.empty()) {
    GlobalBlock text;
    bool ready = false;
    try {
      text.Allocate(hostText.size());
      std::memcpy(text.Lock(), hostText.data(), hostText.size());
      text.Unlock();
      ready = true;
    } catch (const std::bad_alloc&) {
      // Measuring is best effort: without the block the frame keeps its own size.
    }
    if (ready) MeasureWithHost(import, frame, text.Handle(), g);
    text.Free();
  }
  Grow(frame.right, frame.wrapDistance.right, g.width);
  Grow(frame.bottom, frame.wrapDistance.bottom, g.height);
}

std::optional<std::vector<uint8_t>> PrepareFrameText(CImport& import, CFIShape& frame, size_t headRoom,
                                                     size_t tailRoom) {
  DrawingImportState& state = import.Drawing();
  if (!IsWrittenAsTextFrame(frame) || state.frameOutputDepth != 0 || frame.Has(CFIShape::kWritten))
    return std::nullopt;
  // The frame's document record: its insets as margins, its fill as the page colour,
  // its line as the border.
  if (!frame.docData) import.CreateObjectDocData(frame);
  CDocData& data = *frame.docData;
  data.SetFrameMargins({frame.leftInset, frame.topInset, frame.rightInset, frame.bottomInset});
  data.SetPageColour(frame.fillColor < 0x1000000u ? frame.fillColor : 0x80000000u);
  data.SetBorderWidth(frame.Has(CFIShape::kHasLine) ? static_cast<uint16_t>(std::clamp(frame.lineWidth, 0, 0xFFFF)) : 0);

  // The objects of the frame's own story, then its host text.
  ++state.frameOutputDepth;
  try {
    WriteAnchoredObjects(import, frame.textBlocks, false);
  } catch (...) {
    --state.frameOutputDepth;
    throw;
  }
  --state.frameOutputDepth;
  std::vector<uint8_t> text = BuildFrameHostText(import, frame, headRoom, tailRoom);
  MeasureFrameInHost(import, frame, std::span<const uint8_t>(text).subspan(headRoom));
  if (!frame.Has(CFIShape::kHasFill)) frame.opacity = 0;
  return text;
}

bool WriteTextFrame(CImport& import, CFIShape& frame, std::vector<uint8_t>& block,
                    std::span<const std::shared_ptr<CFIShape>> blockObjects, uint32_t& insertedAt,
                    FrameRecordSink* sink) {
  insertedAt = 0;
  // Frames placed against the page of a header or footer become page-level records.
  if (frame.Has(CFIShape::kPageAnchored)) return false;
  // A positioned record handed to the sink is made around the host text.
  const bool ownRecord = !IsInlineTextFrame(frame) && sink && sink->records;
  const size_t headRoom = ownRecord ? recsize::kPositionedHead : 0;
  std::optional<std::vector<uint8_t>> prepared = PrepareFrameText(import, frame, headRoom);
  if (!prepared) return false;
  const std::span<const uint8_t> text = std::span<const uint8_t>(*prepared).subspan(headRoom);

  uint32_t nameId = frame.nameId;
  if (nameId != 0) {
    const bool positioned = !IsInlineTextFrame(frame);
    if (positioned && sink && sink->mapName) nameId = sink->mapName(nameId);
    else RemapBlockName(block, import.Names(), nameId);
    if (frame.hostObject) frame.hostObject->flags |= CFObj::kNamed;
  }
  const uint32_t length = static_cast<uint32_t>(text.size());
  const int32_t width = frame.Width(), height = frame.Height();

  if (IsInlineTextFrame(frame)) {
    // Without an anchor character of its own, the frame's character is added where its
    // anchor is: before the character at that position.
    const bool anchorPresent = AnchorAt(block, frame.anchorPosition);
    const uint32_t position = frame.anchorPosition;
    const size_t at = InsertBlockRecord(block, blockObjects, position, recsize::kInlineHead + length, nameId,
                                        frame.opacity, width, height, anchorPresent);
    if (!anchorPresent) {
      insertedAt = position;
      frame.SetAnchorPosition(position);
    }
    frame.flags |= CFIShape::kWritten;
    std::span<uint8_t> head(block.data() + at, recsize::kInlineHead);
    SetHeadField(head, HeadForm::kInline, HeadField::kType, hostobj::kTextFrame);
    SetHeadField(head, HeadForm::kInline, HeadField::kScaleX, 100);
    SetHeadField(head, HeadForm::kInline, HeadField::kScaleY, 100);
    SetHeadField(head, HeadForm::kInline, HeadField::kLength, length);
    std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(at + recsize::kInlineHead));
    // The entry: the anchor and whether the frame stands in the line like a character.
    HostBlockReader r;
    r.SetBuffer(block);
    r.Read(0, 0);
    const std::u16string_view chars = r.Text();
    const size_t index = static_cast<size_t>(
        std::count(chars.begin(), chars.begin() + std::min<size_t>(position - 1, chars.size()), kReplacedAnchor));
    if (const auto entry = r.InlineEntry(index)) {
      const size_t e = r.PartEntries(HostBlockPart::kInlineEntries) + index * recsize::kInlineEntry;
      std::span<uint8_t> bytes(block.data() + e, recsize::kInlineEntry);
      SetHeadField(bytes, HeadForm::kInlineEntry, HeadField::kAnchorPosition, position);
      SetHeadField(bytes, HeadForm::kInlineEntry, HeadField::kFrameFlags, frame.frameFlags & CFIShape::kFrameAsCharacter);
    }
    return true;
  }

  std::vector<uint8_t>& own = *prepared;
  std::vector<uint8_t>& target = ownRecord ? own : block;
  size_t at = 0;
  if (!ownRecord) {
    at = AppendPositionedObject(block, static_cast<uint32_t>(recsize::kPositionedHead + length));
    if (at == 0) return false;
  }
  const std::span<uint8_t> head(target.data() + at, recsize::kPositionedHead);
  const auto set = [&](HeadField f, int64_t v) { SetHeadField(head, HeadForm::kPositioned, f, v); };
  SetPositionedPlacement(head, frame, nameId);
  set(HeadField::kType, hostobj::kTextFrame);
  set(HeadField::kWidth, width);
  set(HeadField::kHeight, height);
  set(HeadField::kScaleX, 100);
  set(HeadField::kScaleY, 100);
  set(HeadField::kLength, length);
  if (ownRecord) sink->records->push_back(std::move(own));
  else std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(at + recsize::kPositionedHead));
  frame.flags |= CFIShape::kWritten;
  return true;
}

}  // namespace kw
