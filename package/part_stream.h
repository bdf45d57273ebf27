// The data of an entry to be written, compressed as it comes in pieces: a large part is
// never held whole, uncompressed, beside its compressed bytes. What it leaves in the entry
// (bytes, CRC, sizes, method) is what Part::SetData makes of the same bytes in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "package/zip_part.h"

class PartStream {
 public:
  // Sizes an entry can record without ZIP64.
  static constexpr uint64_t kMaxEntryBytes = UINT32_MAX;

  // Empties `part` (a stored entry of no bytes, its name kept) and takes its data from here
  // on. `maxCompressed` and `maxLength` bound the entry's compressed and uncompressed bytes.
  explicit PartStream(Part& part, uint64_t maxCompressed = kMaxEntryBytes, uint64_t maxLength = kMaxEntryBytes);
  PartStream(const PartStream&) = delete;
  PartStream& operator=(const PartStream&) = delete;
  ~PartStream();

  // Compresses `length` more bytes. After a failure the entry is empty again, further
  // bytes are ignored and the first failure's status is kept.
  ZipStatus Append(const void* data, size_t length) noexcept;
  // Ends the data: kOk with the entry complete (no bytes at all leave it stored and empty),
  // or the first failure's status with the entry empty.
  ZipStatus Finish() noexcept;
  ZipStatus Status() const noexcept { return m_status; }

 private:
  struct Deflater;
  ZipStatus Run(const uint8_t* data, size_t length, bool finish);
  void Fail(ZipStatus status) noexcept;

  Part& m_part;
  uint64_t m_maxCompressed;
  uint64_t m_maxLength;
  uint64_t m_length = 0;
  uint32_t m_crc = 0;
  bool m_finished = false;
  ZipStatus m_status = ZipStatus::kOk;
  std::unique_ptr<Deflater> m_deflater;  // made with the first byte
};
