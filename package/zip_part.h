// One ZIP entry: its central and local headers kept as byte images, its name and its
// data (borrowed from the archive it was read from, or owned once compressed for writing).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/zip_limits.h"
#include "platform/page_memory.h"

// Bytes of a large part held only while it is read: pages of their own (see page_memory.h).
using PageBytes = std::vector<uint8_t, kw::PageAllocator<uint8_t>>;

// Status of the entry operations.
enum class ZipStatus : uint32_t {
  kOk = 0,
  kNoCentralHeader = 1,  // no central header given (or it does not fit in the archive)
  kBadSignature = 2,     // a central or local header without its signature
  kNoLocalHeader = 3,    // no local header given; no input bytes given
  kOutOfMemory = 4,      // no memory, or an extraction cap reached
  kStreamFailed = 5,     // deflate or inflate failed, or the data lies outside the archive
  kUnsupported = 6,      // compression method, version or encryption not supported
  kCrcMismatch = 7,      // CRC-32 differs, or the two headers disagree on CRC or sizes
  kZlibInit = 8,         // zlib could not be initialised
};

class Part {
 public:
  static constexpr size_t kMaxNameBytes = 0xFFFF;

  Part();
  Part(const Part&) = default;
  Part& operator=(const Part&) = default;
  Part(Part&&) noexcept = default;
  Part& operator=(Part&&) noexcept = default;
  virtual ~Part();

  // Fills the entry from the central header at `centralOffset` of `archive` and the local
  // header it names; the entry then borrows its data from `archive`.
  ZipStatus ReadHeaders(std::span<const uint8_t> archive, uint64_t centralOffset);

  // The uncompressed bytes, inflated and CRC-checked; `out` is emptied on any failure.
  ZipStatus GetData(std::vector<uint8_t>& out) const;
  ZipStatus GetData(PageBytes& out) const;

  // Compresses `length` bytes into data owned by the entry and fills both headers.
  // A length of 0 leaves a stored, empty entry.
  ZipStatus SetData(const uint8_t* data, uint32_t length);

  // Sets the UTF-8 name of an entry to be written. Refused (false, nothing changed) for a
  // name that is empty, too long, or that could leave the folder it is unzipped into.
  bool SetName(std::u16string_view name);
  bool SetNameUtf8(std::string_view name);
  std::string GetName() const { return m_name; }
  const std::string& Name() const noexcept { return m_name; }

  // Header fields (from the central image).
  uint16_t Method() const noexcept;
  uint16_t Flags() const noexcept;
  uint32_t Crc32() const noexcept;
  uint32_t CompressedSize() const noexcept;
  uint32_t UncompressedSize() const noexcept;
  std::span<const uint8_t> CentralImage() const noexcept { return m_central; }
  std::span<const uint8_t> LocalImage() const noexcept { return m_local; }

  // Bytes of the entry's data as they stand in the archive (compressed for method 8).
  std::span<const uint8_t> StoredBytes() const noexcept;

  // Used by ZipPackage: the extraction allowance this entry is charged against.
  void SetBudget(std::shared_ptr<ZipBudget> budget) { m_budget = std::move(budget); }
  // The header images as the archive writes them: no extra field, comment or data
  // descriptor, and the local header's offset in the central one.
  std::array<uint8_t, 30> LocalImageForArchive() const noexcept;
  std::array<uint8_t, 46> CentralImageForArchive(uint32_t localOffset) const noexcept;

  // True when the name is acceptable for an entry that is written (see SetNameUtf8).
  static bool IsSafeEntryName(std::string_view name) noexcept;

 private:
  friend class PartStream;
  template <class Bytes>
  ZipStatus ReadData(Bytes& out) const;
  template <class Bytes>
  ZipStatus Inflate(std::span<const uint8_t> input, uint64_t limit, Bytes& out, uint64_t& produced) const;
  ZipStatus Deflate(const uint8_t* data, uint32_t length);
  // An owned, stored, empty entry; the name stays.
  void ResetToStored() noexcept;
  void MarkDeflated() noexcept;
  void SetSizes(uint32_t crc, uint32_t compressed, uint32_t uncompressed) noexcept;

  std::array<uint8_t, 46> m_central{};
  std::array<uint8_t, 30> m_local{};
  // Read entries: the archive and where the data starts in it. Written entries: m_owned.
  std::span<const uint8_t> m_archive;
  uint64_t m_dataOffset = 0;
  std::vector<uint8_t> m_ownedData;
  uint32_t m_descriptorCrc = 0;
  uint32_t m_descriptorCompressed = 0;
  uint32_t m_descriptorUncompressed = 0;
  std::string m_name;
  bool m_owned = false;
  std::shared_ptr<ZipBudget> m_budget;
};
