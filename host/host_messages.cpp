// The measure message and the one-block document it carries.
#include "host/host_messages.h"

#include <cstring>
#include <new>

#include "frame/byte_cursor.h"
#include "frame/global_block.h"
#include "host/export_host_state.h"
#include "platform/host_window.h"

namespace kw {

std::vector<uint8_t> BuildMeasureDocument(uint16_t version, std::span<const uint8_t> block,
                                          std::span<const uint8_t> docRecord) {
  std::vector<uint8_t> out;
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
    message.Unlock();
  } catch (const std::bad_alloc&) {
    // Measuring is best effort: without memory the height is unknown (0) and the
    // conversion goes on; the holder frees what was allocated.
    return 0;
  }
  QxRect rect{0, 0, width, 0};
  intptr_t reply = SendHostMessage(window, kMsgMeasureDocument, message.Handle(), reinterpret_cast<intptr_t>(&rect));
  message.Free();
  if ((reply & 0xFFFF) == 0) return 0;
  return rect.bottom > rect.top ? rect.bottom - rect.top : 0;
}

int32_t MeasureTextBlockInHost(const HostExportState& st, size_t blockOffset, int32_t width) {
  if (!st.hostWindow || !st.docRecordValid || blockOffset == 0 || width < 0) return 0;
  size_t end = GetBlockEnd(st.doc, blockOffset);
  return MeasureHostDocument(st.hostWindow, st.version, st.doc.subspan(blockOffset, end - blockOffset),
                             st.doc.subspan(st.docRecordOffset, st.docRecordSize), width);
}

int32_t MeasureBlockInHost(QxWindow window, uint16_t requestedVersion, std::span<const uint8_t> block,
                           std::span<const uint8_t> docRecord, int32_t width) {
  return MeasureHostDocument(window, requestedVersion, block, docRecord, width);
}

}  // namespace kw
