// Field offsets and special values of the compound-file format, shared by the reader
// and the writer.
#pragma once

#include <cstdint>

namespace kw::platform::cfb {

// Fixes where each field of a compound file's header and directory entry lies, and which sector
// numbers and entry links have a special meaning. Offsets count bytes from the start of the header
// or of the entry. Each is written out by hand instead of being derived from its neighbour, so
// changing one moves nothing else.
inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kHdrMinorVersion = 24;
inline constexpr uint32_t kHdrMajorVersion = 26;
inline constexpr uint32_t kHdrByteOrder = 28;
inline constexpr uint32_t kHdrSectorShift = 30;
inline constexpr uint32_t kHdrMiniSectorShift = 32;
inline constexpr uint32_t kHdrDirectorySectors = 40;
inline constexpr uint32_t kHdrFatSectors = 44;
inline constexpr uint32_t kHdrFirstDirectory = 48;
inline constexpr uint32_t kHdrTransaction = 52;
inline constexpr uint32_t kHdrMiniCutoff = 56;
inline constexpr uint32_t kHdrFirstMiniFat = 60;
inline constexpr uint32_t kHdrMiniFatSectors = 64;
inline constexpr uint32_t kHdrFirstDifat = 68;
inline constexpr uint32_t kHdrDifatSectors = 72;
// The array of 109 four-byte sector numbers runs from here to the header's end: 76 + 109 * 4 =
// 512.
inline constexpr uint32_t kHdrDifat = 76;
inline constexpr uint32_t kHeaderDifatEntries = 109;

inline constexpr uint16_t kMinorVersion = 0x003E;
inline constexpr uint16_t kByteOrderMark = 0xFFFE;
// The header stores this size as a power of two: 1 << 6 is kMiniSectorSize, so the two must change
// together.
inline constexpr uint16_t kMiniSectorShift = 6;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;

// Real sector numbers go no higher than this; the values above it are marks, not positions.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// Same bits as kFreeSector, but used for an entry's sibling and child links.
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Directory entries, 128 bytes each.
inline constexpr uint32_t kDirEntrySize = 128;
inline constexpr uint32_t kDirNameBytes = 64;  // 32 UTF-16 units, the terminator included
inline constexpr uint32_t kDirNameLength = 64;
inline constexpr uint32_t kDirType = 66;
inline constexpr uint32_t kDirColor = 67;
inline constexpr uint32_t kDirLeftSibling = 68;
inline constexpr uint32_t kDirRightSibling = 72;
inline constexpr uint32_t kDirChild = 76;
inline constexpr uint32_t kDirClassId = 80;
inline constexpr uint32_t kDirStateBits = 96;
inline constexpr uint32_t kDirCreationTime = 100;
inline constexpr uint32_t kDirModifiedTime = 108;
inline constexpr uint32_t kDirStart = 116;
inline constexpr uint32_t kDirSize = 120;
inline constexpr uint8_t kRed = 0;
inline constexpr uint8_t kBlack = 1;

}  // namespace kw::platform::cfb
