// Record layouts of the classic (one-disk, non-ZIP64) ZIP format: signatures, sizes and
// field offsets shared by the entry and the archive code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipfmt {

inline constexpr uint32_t kLocalSignature = 0x04034B50;
inline constexpr uint32_t kCentralSignature = 0x02014B50;
inline constexpr uint32_t kEndSignature = 0x06054B50;
// The digital-signature record that may follow the last central header.
inline constexpr uint32_t kDigitalSignature = 0x05054B50;

inline constexpr size_t kLocalSize = 30;
inline constexpr size_t kCentralSize = 46;
inline constexpr size_t kEndSize = 22;

inline constexpr uint16_t kVersion20 = 20;
inline constexpr uint16_t kVersion10 = 10;

// A "version made by" or "version needed" field: the low byte is the version (major * 10 +
// minor), the high byte the system the entry was written on (0 MS-DOS, 3 Unix, ...).
constexpr uint8_t VersionNumber(uint16_t field) noexcept { return static_cast<uint8_t>(field & 0xFF); }

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;
inline constexpr uint32_t kExternalArchive = 0x20;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDescriptor = 0x0008;
inline constexpr uint16_t kFlagStrongEncryption = 0x0040;

// Local file header.
namespace local {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionNeeded = 4;
inline constexpr size_t kFlags = 6;
inline constexpr size_t kMethod = 8;
inline constexpr size_t kTime = 10;
inline constexpr size_t kDate = 12;
inline constexpr size_t kCrc = 14;
inline constexpr size_t kCompressedSize = 18;
inline constexpr size_t kUncompressedSize = 22;
inline constexpr size_t kNameLength = 26;
inline constexpr size_t kExtraLength = 28;
}  // namespace local

// Central directory header.
namespace central {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionMadeBy = 4;
inline constexpr size_t kVersionNeeded = 6;
inline constexpr size_t kFlags = 8;
inline constexpr size_t kMethod = 10;
inline constexpr size_t kTime = 12;
inline constexpr size_t kDate = 14;
inline constexpr size_t kCrc = 16;
inline constexpr size_t kCompressedSize = 20;
inline constexpr size_t kUncompressedSize = 24;
inline constexpr size_t kNameLength = 28;
inline constexpr size_t kExtraLength = 30;
inline constexpr size_t kCommentLength = 32;
inline constexpr size_t kDiskStart = 34;
inline constexpr size_t kInternalAttributes = 36;
inline constexpr size_t kExternalAttributes = 38;
inline constexpr size_t kLocalOffset = 42;
}  // namespace central

// End of central directory record.
namespace end {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kDisk = 4;
inline constexpr size_t kDirectoryDisk = 6;
inline constexpr size_t kDiskEntries = 8;
inline constexpr size_t kTotalEntries = 10;
inline constexpr size_t kDirectorySize = 12;
inline constexpr size_t kDirectoryOffset = 16;
inline constexpr size_t kCommentLength = 20;
}  // namespace end

}  // namespace zipfmt
