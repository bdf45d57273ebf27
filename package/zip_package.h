// A ZIP archive: an ordered map from UTF-8 entry name to entry. Opened from bytes held in
// memory for reading (entries borrow those bytes), or filled entry by entry and written out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/global_block.h"
#include "package/zip_limits.h"
#include "package/zip_part.h"

class ZipPackage {
 public:
  static constexpr size_t kMaxEntries = 0xFFFF;

  ZipPackage();
  explicit ZipPackage(const ZipLimits& limits);
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;
  virtual ~ZipPackage();

  // Opens an archive held in memory. The bytes are borrowed: they must outlive the archive
  // and every entry found in it. False when no valid end record is found or the directory
  // cannot be read.
  bool OpenFromMemory(const uint8_t* data, size_t length);

  // Looks a name up (one leading "/" dropped, then exact and case-sensitive on the bytes)
  // and copies the entry into `out`.
  bool FindPart(std::u16string_view name, Part& out) const;
  bool FindPart(std::string_view utf8Name, Part& out) const;

  // Inserts a copy of the entry under its name; false when the name is already there, when
  // the entry has no name, or when the archive already holds as many entries as it can record.
  bool AddPart(Part part);

  // Bytes that WriteArchive produces; 0 without entries or when the archive would not fit
  // the 32-bit fields of the format.
  uint32_t GetArchiveSize() const;

  // Writes the archive into `out` (replacing its contents). False when there is nothing to
  // write or the archive cannot be represented (entries beyond 32-bit offsets).
  bool WriteArchive(std::vector<uint8_t>& out) const;

  // Writes the archive into a new movable, zero-filled global memory block held by `out`
  // (which is freed first) and returns its size; 0, with `out` empty, when there is nothing
  // to write or the block cannot be had.
  uint32_t SaveToGlobal(kw::GlobalBlock& out) const;

  size_t EntryCount() const noexcept { return m_entries.size(); }
  const std::map<std::string, Part, std::less<>>& Entries() const noexcept { return m_entries; }
  // The end-of-central-directory record (as found on opening).
  std::span<const uint8_t> EndRecord() const noexcept { return m_endRecord; }

 private:
  bool IsValidEndRecord(uint64_t position, uint64_t& visits) const;
  void WriteArchiveTo(uint8_t* out, uint32_t size) const;
  bool ReadCentralDirectory();
  uint64_t ComputeArchiveSize() const;

  std::array<uint8_t, 22> m_endRecord{};
  std::map<std::string, Part, std::less<>> m_entries;
  std::span<const uint8_t> m_data;
  ZipLimits m_limits;
  std::shared_ptr<ZipBudget> m_budget;
};
