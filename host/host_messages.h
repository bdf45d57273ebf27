// Private window messages to the host: 1300 has the host measure a one-block document or
// a host text it holds already; 1169, 1625, 1908 and 1301 prepare and drive the host's
// layout of a text frame's host text, and WM_GETMINMAXINFO asks the window's minimum size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "docxfilter.h"

namespace kw {

inline constexpr uint32_t kMsgMeasureDocument = 1300;
inline constexpr uint32_t kMsgPrepareLayout = 1169;    // wParam 16, lParam 0; once per import
inline constexpr uint32_t kMsgAttachHostText = 1625;   // lParam: the 72-byte text request
inline constexpr uint32_t kMsgFrameSize = 1908;        // lParam: the 56-byte frame record
inline constexpr uint32_t kMsgLayoutMode = 1301;       // wParam 21 begin, 11 end (lParam a record)
inline constexpr uint32_t kMsgGetMinMaxInfo = 36;      // WM_GETMINMAXINFO, lParam: 40 bytes
inline constexpr uint64_t kPrepareLayoutWParam = 16;
inline constexpr uint64_t kLayoutModeBegin = 21;
inline constexpr uint64_t kLayoutModeEnd = 11;
// SetWindowPos flags: no move, no z-order change, no activation.
inline constexpr uint32_t kSwpResizeOnly = 0x0002 | 0x0004 | 0x0010;

struct HostExportState;

// The one-block document of the measure message: header {version, 1, 14, 0, 0}, the
// block, reserved 0, u32 D, the D-byte document record, u16 0 sections (block + 24 + D).
std::vector<uint8_t> BuildMeasureDocument(uint16_t version, std::span<const uint8_t> block,
                                          std::span<const uint8_t> docRecord);

// Sends message 1300 with that document in a new global block and a {0, 0, width, 0}
// rectangle; returns bottom - top when the host measured and that is positive, else 0.
// No window, no block or a negative width: nothing is sent, 0. The block is freed after
// the call in every case; a failure to build it gives 0.
int32_t MeasureHostDocument(QxWindow window, uint16_t version, std::span<const uint8_t> block,
                            std::span<const uint8_t> docRecord, int32_t width);

// Export side: the block at `blockOffset` of the host document, with the host's own
// document record and version.
int32_t MeasureTextBlockInHost(const HostExportState& st, size_t blockOffset, int32_t width);

// Import side: a serialised block and the import's serialised document record.
int32_t MeasureBlockInHost(QxWindow window, uint16_t requestedVersion, std::span<const uint8_t> block,
                           std::span<const uint8_t> docRecord, int32_t width);

// ---- Text frames -----------------------------------------------------------------------
// Each request record holds the fields in the order below, little-endian, the rest zero.

// 1625's 72-byte request: u32 host format version at 0, i32 -1 at 4, the u64 handle of
// the host text at 8, u32 10 at 16. The host's reply; 0 when there is no window.
intptr_t SendAttachHostText(QxWindow window, uint16_t version, QxHandle hostText);

// 1908's 56-byte record: i32 text width at 0, i32 text height at 4, u32 result word at 8
// (0), u32 1 at 12 for a frame that grows with its text (else 0), the u64 address of the
// frame at 16. The host's reply.
intptr_t SendFrameSize(QxWindow window, int32_t textWidth, int32_t textHeight, bool growsWithText,
                       const void* frame);

// WM_GETMINMAXINFO's record of five points (40 bytes); the minimum tracking size (the
// point at byte 24) in pixels. False when the host gives none (a size of 0 or less
// counts as none in that direction).
bool GetHostMinTrackSize(QxWindow window, int32_t& width, int32_t& height);

// 1300 for a host text the host holds already (the handle named in 1625), with the
// rectangle {0, 0, width, 0}: the host's reply, and the rectangle it laid the text out in.
intptr_t MeasureHostText(QxWindow window, QxHandle hostText, int32_t width, QxRect& rect);

// 1301 with wParam and a zeroed 16-byte record.
intptr_t SendLayoutMode(QxWindow window, uint64_t wparam);

}  // namespace kw
