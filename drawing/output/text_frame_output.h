// Text frames on their way into the host document: a text box with a story of its own
// becomes a frame whose record holds a small host document (the frame's host text: its
// blocks and its document record), sized by the host when a host window is registered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "drawing/drawing_objects.h"

namespace kw {

class CImport;

// The frame's host text: the 14-byte host document header {version, block count, 14, 0,
// 0}, every text block of the frame in order, a u32 0, the frame's document record (u32
// length and the record) and a u16 0 for no section records, as a host document without
// sections is laid out. The frame's blocks must have their objects written. The text
// follows `headRoom` zero bytes (the head of the record that will hold it), and the vector
// has room for `tailRoom` bytes more, so that the record is made around it without a copy.
std::vector<uint8_t> BuildFrameHostText(CImport& import, const CFIShape& frame, size_t headRoom = 0,
                                        size_t tailRoom = 0);

// The host's wrap code of an object's wrap mode: 1 for mode 3, 2 for mode 1, else 3.
uint16_t WrapCode(int32_t wrapMode);

// The placement fields of a positioned record's 60-byte head that pictures and text frames
// share: wrap code, anchor position, the box's corner less its left and top wrap
// distances, the alignment flags, the four wrap distances, the block's name id, the
// z-order rank and the transparency byte.
void SetPositionedPlacement(std::span<uint8_t> head, const CFIShape& o, uint32_t nameId);

// Lets the host lay out the frame's host text and grows the frame's rectangle (and
// takes the growth off its right and bottom wrap distances) so that the text fits: a
// frame without room for its text, or one that grows with its text, asks the host for its
// size. Without a host window only the frame's own minimum (insets and border) applies.
void MeasureFrameInHost(CImport& import, CFIShape& frame, std::span<const uint8_t> hostText);

// What every written frame goes through before its record is made: the frame gets its
// document record (its insets as margins, its fill as the page colour, its line as the
// border), the objects of its own story are written, its host text is built and measured
// (growing the frame), and a frame without fill becomes transparent. Returns the host
// text; nothing for an object that is not written as a text frame, one already written,
// or a frame inside the story of another frame (whose frames are not written). The text
// stands after `headRoom` zero bytes, with room for `tailRoom` more (BuildFrameHostText).
std::optional<std::vector<uint8_t>> PrepareFrameText(CImport& import, CFIShape& frame, size_t headRoom = 0,
                                                     size_t tailRoom = 0);

// Writes the text frame `frame` (an object with text blocks) into `block`, the bytes of the
// text block its anchor lies in: a top-level frame standing in the line (kAsCharacter or
// kInlineObject) becomes an inline object at its anchor character (turning the anchor
// U+FDD0 into U+0001, or adding a U+0001 when there is none; `blockObjects`, the block's
// objects, follow an added character), any other frame a positioned record (60-byte head)
// at its anchor position and posX / posY, which the caller has placed. Gives the frame its
// document record, measures it and writes its objects first (PrepareFrameText). Frames
// placed against the page of a header or footer (the object output writes them as
// page-level records), and frames inside the story of another frame, are not written
// here (false); true when a record was written. `insertedAt` receives the position of
// an added character (0 when none was added).
// With a sink, a positioned record is not appended to `block` but handed to the sink with
// its name mapped by it (the object output adds a block's positioned records and names in
// one edit each).
struct FrameRecordSink {
  std::function<uint32_t(uint32_t)> mapName;  // the document's name id -> the block's
  std::vector<std::vector<uint8_t>>* records = nullptr;
};
bool WriteTextFrame(CImport& import, CFIShape& frame, std::vector<uint8_t>& block,
                    std::span<const std::shared_ptr<CFIShape>> blockObjects, uint32_t& insertedAt,
                    FrameRecordSink* sink = nullptr);

// True for an object the object output writes as a text frame.
inline bool IsWrittenAsTextFrame(const CFIShape& object) noexcept {
  return object.HasText() && !object.Has(CFIShape::kDropText) && !object.IsGroup();
}

// True for a top-level text frame that stands in the line.
inline bool IsInlineTextFrame(const CFIShape& object) noexcept {
  return IsWrittenAsTextFrame(object) && object.depth <= 1 &&
         (object.flags & (CFIShape::kAsCharacter | CFIShape::kInlineObject)) != 0;
}

}  // namespace kw
