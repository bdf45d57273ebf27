// The measure message and the one-block document it carries.
#include "host/host_messages.h"

#include <array>
#include <cstring>
#include <new>

#include "frame/byte_cursor.h"
#include "frame/global_block.h"
#include "host/export_host_state.h"
#include "platform/host_window.h"

namespace kw {

// Turns measuring and layout requests into private host window messages and reads the answers
// back. Measuring a block goes through MeasureHostDocument, which has BuildMeasureDocument wrap
// the block into a small document and passes it to the host in global memory. Text the host
// already holds needs no document: its handle goes into the attach request and later into
// MeasureHostText. The smaller requests are zeroed little-endian records on the stack, so their
// addresses hold only until SendHostMessage returns.
std::vector<uint8_t> BuildMeasureDocument(uint16_t version, std::span<const uint8_t> block,
                                          std::span<const uint8_t> docRecord) {
  std::vector<uint8_t> out;
  // The 24 fixed bytes are the 14-byte header, two u32 words and the closing u16. A 246-byte block
  // with a 48-byte record gives 318 bytes.
  out.reserve(block.size() + 24 + docRecord.size());
  ByteSink s(out);
  HostDocHeader h;
  h.version = version;
  h.Write(s);
  s.Bytes(block);
  s.U32(0);
  s.U32(static_cast<uint32_t>(docRecord.size()));
  s.Bytes(docRecord);
  s.U16(0);
  return out;
}

int32_t MeasureHostDocument(QxWindow window, uint16_t version, std::span<const uint8_t> block,
                            std::span<const uint8_t> docRecord, int32_t width) {
  if (!IsHostWindow(window) || block.empty() || width < 0) return 0;
  GlobalBlock message;
  try {
    std::vector<uint8_t> doc = BuildMeasureDocument(version, block, docRecord);
    message.Allocate(doc.size());
    std::memcpy(message.Lock(), doc.data(), doc.size());
    // Unlocked before sending, since the host receives the handle and not this pointer.
    message.Unlock();
  } catch (const std::bad_alloc&) {
    // Measuring is best effort: without memory the height is unknown (0) and the
    // conversion goes on; the holder frees what was allocated.
    return 0;
  }
  // The host reports through this rectangle. Its height starts at 0, so a host that leaves it
  // untouched yields 0.
  QxRect rect{0, 0, width, 0};
  intptr_t reply = SendHostMessage(window, kMsgMeasureDocument, message.Handle(), reinterpret_cast<intptr_t>(&rect));
  message.Free();
  // Only the low 16 bits of the reply count as success; a reply of 0x10000 still gives 0.
  if ((reply & 0xFFFF) == 0) return 0;
  return rect.bottom > rect.top ? rect.bottom - rect.top : 0;
}

int32_t MeasureTextBlockInHost(const HostExportState& st, size_t blockOffset, int32_t width) {
  // Offset 0 can stand for "no block" because the document header occupies the first 14 bytes.
  if (!st.hostWindow || !st.docRecordValid || blockOffset == 0 || width < 0) return 0;
  size_t end = GetBlockEnd(st.doc, blockOffset);
  return MeasureHostDocument(st.hostWindow, st.version, st.doc.subspan(blockOffset, end - blockOffset),
                             st.doc.subspan(st.docRecordOffset, st.docRecordSize), width);
}

int32_t MeasureBlockInHost(QxWindow window, uint16_t requestedVersion, std::span<const uint8_t> block,
                           std::span<const uint8_t> docRecord, int32_t width) {
  return MeasureHostDocument(window, requestedVersion, block, docRecord, width);
}

intptr_t SendAttachHostText(QxWindow window, uint16_t version, QxHandle hostText) {
  std::array<uint8_t, 72> request{};
  StoreLE32(request.data(), version);
  StoreLE32(request.data() + 4, 0xFFFFFFFFu);
  StoreLE64(request.data() + 8, hostText);
  StoreLE32(request.data() + 16, 10);
  return SendHostMessage(window, kMsgAttachHostText, 0, reinterpret_cast<intptr_t>(request.data()));
}

intptr_t SendFrameSize(QxWindow window, int32_t textWidth, int32_t textHeight, bool growsWithText,
                       const void* frame) {
  std::array<uint8_t, 56> record{};
  StoreLE32(record.data(), static_cast<uint32_t>(textWidth));
  StoreLE32(record.data() + 4, static_cast<uint32_t>(textHeight));
  StoreLE32(record.data() + 12, growsWithText ? 1 : 0);
  // The address travels as a plain 64-bit number; the frame is not read here.
  StoreLE64(record.data() + 16, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(frame)));
  return SendHostMessage(window, kMsgFrameSize, 0, reinterpret_cast<intptr_t>(record.data()));
}

bool GetHostMinTrackSize(QxWindow window, int32_t& width, int32_t& height) {
  std::array<uint8_t, 40> info{};
  // Cleared before the window check, so a false return leaves both sizes at 0.
  width = height = 0;
  if (!IsHostWindow(window)) return false;
  SendHostMessage(window, kMsgGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(info.data()));
  // A point is two 32-bit values, so the fourth one starts at 3 * 8 = 24, with its y at 28.
  width = static_cast<int32_t>(LoadLE32(info.data() + 24));
  height = static_cast<int32_t>(LoadLE32(info.data() + 28));
  // One positive direction is enough for true: 0 by 300 returns true with a width of 0, so callers
  // must test each direction themselves.
  return width > 0 || height > 0;
}

intptr_t MeasureHostText(QxWindow window, QxHandle hostText, int32_t width, QxRect& rect) {
  rect = QxRect{0, 0, width, 0};
  if (!IsHostWindow(window) || hostText == 0) return 0;
  return SendHostMessage(window, kMsgMeasureDocument, hostText, reinterpret_cast<intptr_t>(&rect));
}

intptr_t SendLayoutMode(QxWindow window, uint64_t wparam) {
  std::array<uint8_t, 16> record{};
  return SendHostMessage(window, kMsgLayoutMode, wparam, reinterpret_cast<intptr_t>(record.data()));
}

}  // namespace kw
