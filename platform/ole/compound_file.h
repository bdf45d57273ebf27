// Reader of compound files (structured storage, versions 3 and 4) held in memory. The
// files come from documents and host records, so nothing in them is trusted: the header
// is checked against the file size, every sector chain is walked once with a visited set
// and a length bound (no sector serves two chains), the directory is walked iteratively
// (no entry reached twice) up to a settable number of entries, and every stream's bytes
// are known to lie inside the file before Open succeeds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_status.h"

namespace kw::platform {

using ClassId = std::array<uint8_t, 16>;

// The first eight bytes of every compound file.
inline constexpr std::array<uint8_t, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;

enum class CfbEntryType : uint8_t { kStorage = 1, kStream = 2, kRoot = 5 };

struct CfbLimits {
  // Directory entries (slots of the directory chain); a larger directory is refused
  // as too large.
  uint32_t maxEntries = 100000;
};

// One storage or stream reached from the root. Indexes are positions in
// CompoundFile::Entries(), not directory entry numbers.
struct CfbEntry {
  std::u16string name;
  CfbEntryType type = CfbEntryType::kStream;
  ClassId classId{};
  uint32_t stateBits = 0;
  uint64_t creationTime = 0;  // FILETIME values as stored
  uint64_t modifiedTime = 0;
  uint64_t size = 0;  // a stream's length; the root's is the mini stream's
  uint32_t parent = kNoEntry;
  std::vector<uint32_t> children;  // storages: their members in directory order

  // Where the stream's bytes are: sectors [chainBegin, chainBegin + chainLength) of the
  // reader's chain table, in the mini stream or in the file.
  bool inMiniStream = false;
  uint32_t chainBegin = 0;
  uint32_t chainLength = 0;
};

// Orders names as the directory does: the shorter first, then unit by unit upper-cased.
int CompareCfbNames(std::u16string_view a, std::u16string_view b) noexcept;

class CompoundFile {
 public:
  // Reads the file in `bytes`, which must stay alive and unchanged while the reader is
  // used. kMalformed for anything that breaks the format, kTooLarge for a directory over
  // the limit, kOutOfMemory when an allocation fails; the reader is then empty.
  DataStatus Open(std::span<const uint8_t> bytes, const CfbLimits& limits = {}) noexcept;

  bool IsOpen() const noexcept { return !m_entries.empty(); }
  uint16_t MajorVersion() const noexcept { return m_majorVersion; }
  uint32_t SectorSize() const noexcept { return m_sectorSize; }
  // [0] is the root, then the other entries storage by storage.
  const std::vector<CfbEntry>& Entries() const noexcept { return m_entries; }
  const CfbEntry& Root() const noexcept { return m_entries.front(); }

  // The member of `storage` with this name (compared as the directory compares names),
  // kNoEntry when there is none.
  uint32_t FindChild(uint32_t storage, std::u16string_view name) const noexcept;

  // A stream's bytes; kNotFound for an index that is not a stream.
  DataStatus ReadStream(uint32_t entry, std::vector<uint8_t>& out) const noexcept;
  // Copies exactly Entries()[entry].size bytes of a stream to `dest`.
  void CopyStream(uint32_t entry, uint8_t* dest) const noexcept;

 private:
  DataStatus OpenChecked(const CfbLimits& limits);
  void Clear() noexcept;

  std::span<const uint8_t> m_bytes;
  uint16_t m_majorVersion = 0;
  uint32_t m_sectorSize = 0;
  uint32_t m_headerBytes = 0;
  std::vector<CfbEntry> m_entries;
  std::vector<uint32_t> m_chains;     // sector numbers of every stream, stream after stream
  std::vector<uint32_t> m_miniStream;  // the root's sectors, which hold the mini stream
};

}  // namespace kw::platform
