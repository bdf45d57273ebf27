// Private window messages to the host: 1300 has the host measure a one-block document.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "docxfilter.h"

namespace kw {

inline constexpr uint32_t kMsgMeasureDocument = 1300;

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

}  // namespace kw
