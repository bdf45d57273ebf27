// A ZIP archive: finding and validating the end record, reading the central directory,
// and writing entries out in name order.
#include "package/zip_package.h"

#include <cstring>
#include <limits>
#include <new>

#include "frame/byte_cursor.h"
#include "package/detail/zip_format.h"
#include "util/code_pages.h"

namespace {

using kw::LoadLE16;
using kw::LoadLE32;
using kw::StoreLE16;
using kw::StoreLE32;

// All end-record candidates together may walk at most this many central headers, so that a
// buffer full of crafted candidates cannot turn the search quadratic. A real archive walks
// its directory about once.
constexpr uint64_t kMaxDirectoryVisits = uint64_t{4} * 0x10000;

// The length is compared with what remains after the offset, so the sum offset + length is not
// formed and cannot wrap. With 100 bytes, offset 90 and length 20, the test is 20 <= 10 and fails.
bool InBuffer(std::span<const uint8_t> data, uint64_t offset, uint64_t length) noexcept {
  return offset <= data.size() && length <= data.size() - offset;
}

// Distance from one central header to the next: the fixed part plus name, extra field and comment.
// The caller must have checked that the fixed part lies in the buffer, since the three lengths are
// read from it.
uint64_t CentralHeaderLength(const uint8_t* header) noexcept {
  return zipfmt::kCentralSize + uint64_t{LoadLE16(header + zipfmt::central::kNameLength)} +
         LoadLE16(header + zipfmt::central::kExtraLength) +
         LoadLE16(header + zipfmt::central::kCommentLength);
}

}  // namespace

ZipPackage::ZipPackage() : ZipPackage(ZipLimits{}) {}

// Until an archive is opened, EndRecord() shows just this signature followed by zeros; writing an
// archive builds its own record and leaves this one alone.
ZipPackage::ZipPackage(const ZipLimits& limits) : m_limits(limits) {
  StoreLE32(m_endRecord.data(), zipfmt::kEndSignature);
}

ZipPackage::~ZipPackage() = default;

// Searches backwards for the end record, because a comment of unknown length may follow it. A null
// or oversized buffer is refused before the current state changes; later failures have already
// dropped the previous entries.
bool ZipPackage::OpenFromMemory(const uint8_t* data, size_t length) {
  if (!data) return false;
  // Offsets and sizes are 32-bit fields; a larger buffer cannot be a classic archive.
  if (length > std::numeric_limits<uint32_t>::max()) return false;
  m_data = std::span<const uint8_t>(data, length);
  m_entries.clear();
  // One byte more than the record, so that the first search position below is at least 1 and the
  // unsigned subtraction cannot wrap.
  if (length < zipfmt::kEndSize + 1) return false;

  uint64_t visits = 0;
  for (uint64_t p = length - zipfmt::kEndSize; p >= 1; --p) {
    if (LoadLE32(data + p) != zipfmt::kEndSignature) continue;
    if (!IsValidEndRecord(p, visits)) {
      // The visit count runs on across candidates, so once it is used up the whole search ends
      // instead of moving to the next candidate.
      if (visits > kMaxDirectoryVisits) return false;
      continue;
    }
    std::memcpy(m_endRecord.data(), data + p, zipfmt::kEndSize);
    // Each opening gets a fresh allowance. It must exist before the directory is read, as
    // ReadCentralDirectory hands this pointer to every entry it keeps.
    m_budget = std::make_shared<ZipBudget>(ZipBudget{m_limits.maxPartBytes, m_limits.maxPackageBytes});
    return ReadCentralDirectory();
  }
  return false;
}

bool ZipPackage::IsValidEndRecord(uint64_t p, uint64_t& visits) const {
  const uint8_t* end = m_data.data() + p;
  if (LoadLE16(end + zipfmt::end::kDisk) != 0 || LoadLE16(end + zipfmt::end::kDirectoryDisk) != 0) return false;
  const uint32_t total = LoadLE16(end + zipfmt::end::kTotalEntries);
  if (total == 0) return false;
  const uint64_t dirSize = LoadLE32(end + zipfmt::end::kDirectorySize);
  const uint64_t dirOffset = LoadLE32(end + zipfmt::end::kDirectoryOffset);
  // The directory has to end at or before the record. With the record at 1000, offset 900 and size
  // 100 pass, while size 101 fails. The sum is taken in 64 bits, so two 32-bit fields cannot wrap
  // it.
  if (dirSize >= p || dirOffset >= p || dirOffset + dirSize > p) return false;

  uint64_t at = dirOffset;
  uint64_t walked = 0;
  for (uint32_t i = 0; i < total; ++i) {
    if (++visits > kMaxDirectoryVisits) return false;
    if (!InBuffer(m_data, at, 4)) return false;
    const uint32_t signature = LoadLE32(m_data.data() + at);
    // A digital signature ends the walk early and counts as success, even if fewer headers than
    // the declared total were met. ReadCentralDirectory stops by the same rule, so the two must
    // change together.
    if (signature != zipfmt::kCentralSignature) return signature == zipfmt::kDigitalSignature;
    if (!InBuffer(m_data, at, zipfmt::kCentralSize)) return false;
    const uint8_t* header = m_data.data() + at;
    const uint64_t localOffset = LoadLE32(header + zipfmt::central::kLocalOffset);
    if (localOffset >= p) return false;
    // A local header inside the directory's own range would mean overlapping structures, so the
    // candidate is rejected.
    if (localOffset >= dirOffset && localOffset <= dirOffset + dirSize) return false;
    const uint64_t h = CentralHeaderLength(header);
    walked += h;
    // The running sum keeps the walked headers within the declared directory size; a shorter walk
    // is accepted.
    if (h > dirSize || walked > dirSize) return false;
    if (!InBuffer(m_data, localOffset, 4) || LoadLE32(m_data.data() + localOffset) != zipfmt::kLocalSignature) {
      return false;
    }
    at += h;
  }
  return true;
}

bool ZipPackage::ReadCentralDirectory() {
  const uint32_t total = LoadLE16(m_endRecord.data() + zipfmt::end::kTotalEntries);
  uint64_t at = LoadLE32(m_endRecord.data() + zipfmt::end::kDirectoryOffset);
  for (uint32_t i = 0; i < total; ++i) {
    if (!InBuffer(m_data, at, 4)) return false;
    const uint32_t signature = LoadLE32(m_data.data() + at);
    if (signature != zipfmt::kCentralSignature) return signature == zipfmt::kDigitalSignature;
    if (!InBuffer(m_data, at, zipfmt::kCentralSize)) return false;
    Part part;
    // An entry whose headers cannot be read is left out and the walk goes on, so one bad entry
    // does not fail the opening.
    if (part.ReadHeaders(m_data, at) == ZipStatus::kOk) {
      part.SetBudget(m_budget);
      // The name is copied out first because the part itself is moved into the map on the next
      // line.
      std::string name = part.Name();
      m_entries.try_emplace(std::move(name), std::move(part));  // the first of a name is kept
    }
    at += CentralHeaderLength(m_data.data() + at);
  }
  return true;
}

bool ZipPackage::FindPart(std::u16string_view name, Part& out) const {
  // Code page 65001 is UTF-8, the form of the map's keys.
  return FindPart(std::string_view(kw::NarrowString(name, 65001)), out);
}

bool ZipPackage::FindPart(std::string_view utf8Name, Part& out) const {
  // Part names begin with a slash while entry names do not: "/word/document.xml" finds
  // "word/document.xml".
  if (!utf8Name.empty() && utf8Name.front() == '/') utf8Name.remove_prefix(1);
  auto it = m_entries.find(utf8Name);
  if (it == m_entries.end()) return false;
  out = it->second;
  return true;
}

bool ZipPackage::AddPart(Part part) {
  if (part.Name().empty() || m_entries.size() >= kMaxEntries) return false;
  std::string name = part.Name();
  return m_entries.try_emplace(std::move(name), std::move(part)).second;
}

// Must match WriteArchiveTo byte for byte, since the output buffer is sized from it. Names count
// twice, once per header. One entry with a 5-byte name and 10 stored bytes gives 22 + 30 + 46 + 2
// * 5 + 10 = 118.
uint64_t ZipPackage::ComputeArchiveSize() const {
  if (m_entries.empty()) return 0;
  uint64_t size = zipfmt::kEndSize;
  for (const auto& [name, part] : m_entries) {
    size += zipfmt::kLocalSize + zipfmt::kCentralSize + 2 * uint64_t{name.size()} + part.StoredBytes().size();
  }
  return size;
}

uint32_t ZipPackage::GetArchiveSize() const {
  const uint64_t size = ComputeArchiveSize();
  return size > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(size);
}

// Writes the entries first, noting where each starts, then the directory that refers to those
// offsets. Both loops walk the unchanged map, so offsets[i] belongs to the same entry in each. The
// 32-bit casts hold because GetArchiveSize has already refused larger totals.
void ZipPackage::WriteArchiveTo(uint8_t* out, uint32_t size) const {
  kw::ByteWriter writer(out, size);
  std::vector<uint32_t> offsets;
  offsets.reserve(m_entries.size());
  for (const auto& [name, part] : m_entries) {
    offsets.push_back(static_cast<uint32_t>(writer.Position()));
    writer.Bytes(part.LocalImageForArchive());
    writer.Bytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    writer.Bytes(part.StoredBytes());
  }
  const auto directoryOffset = static_cast<uint32_t>(writer.Position());
  size_t i = 0;
  for (const auto& [name, part] : m_entries) {
    writer.Bytes(part.CentralImageForArchive(offsets[i++]));
    writer.Bytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
  }
  // Fields not set below stay zero: the disk numbers, which IsValidEndRecord requires to be zero,
  // and the length of the archive comment.
  std::array<uint8_t, zipfmt::kEndSize> end{};
  StoreLE32(end.data() + zipfmt::end::kSignature, zipfmt::kEndSignature);
  // AddPart stops at kMaxEntries, 0xFFFF, so the count fits these 16-bit fields.
  StoreLE16(end.data() + zipfmt::end::kDiskEntries, static_cast<uint16_t>(m_entries.size()));
  StoreLE16(end.data() + zipfmt::end::kTotalEntries, static_cast<uint16_t>(m_entries.size()));
  StoreLE32(end.data() + zipfmt::end::kDirectorySize, static_cast<uint32_t>(writer.Position() - directoryOffset));
  StoreLE32(end.data() + zipfmt::end::kDirectoryOffset, directoryOffset);
  writer.Bytes(end);
}

bool ZipPackage::WriteArchive(std::vector<uint8_t>& out) const {
  out.clear();
  const uint32_t size = GetArchiveSize();
  if (size == 0) return false;
  out.resize(size);
  WriteArchiveTo(out.data(), size);
  return true;
}

uint32_t ZipPackage::SaveToGlobal(kw::GlobalBlock& out) const {
  out.Free();
  const uint32_t size = GetArchiveSize();
  if (size == 0) return 0;
  // Filled in a holder of our own, so that no half-written block is ever handed out.
  kw::GlobalBlock block;
  try {
    block.Allocate(size);
    WriteArchiveTo(static_cast<uint8_t*>(block.Lock()), size);
    block.Unlock();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Ownership passes to the caller after the block is filled and unlocked; on the earlier returns
  // `out` stays freed.
  out = std::move(block);
  return size;
}
