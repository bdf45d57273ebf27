// One ZIP entry: reading its headers, extracting and compressing its data. Every inflate
// and deflate has its own z_stream; zlib keeps nothing else between calls, so entries may
// be handled on several threads at once.
#include "package/zip_part.h"

#include <zlib.h>

#include <algorithm>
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

// Deflate cannot expand data by more than about 1032:1; output beyond this bound for a
// given compressed size is impossible, so it bounds what a lying header can make us allocate.
constexpr uint64_t kMaxInflateRatio = 1040;
// Keeps the bound from being too tight for tiny inputs: 10 compressed bytes may yield up to 10 *
// 1040 + 4096 = 14496 bytes.
constexpr uint64_t kInflateSlack = 4096;

// Checks the offset first, so the subtraction cannot wrap. An empty range exactly at the end of
// the archive is accepted, which lets an empty entry stand there.
bool InArchive(std::span<const uint8_t> archive, uint64_t offset, uint64_t length) noexcept {
  return offset <= archive.size() && length <= archive.size() - offset;
}

// True when `c` is an ASCII letter.
bool IsAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Gives a part built from scratch the signatures of both headers and version 2.0, one of the two
// that ReadData accepts.
Part::Part() {
  StoreLE32(m_central.data() + zipfmt::central::kSignature, zipfmt::kCentralSignature);
  StoreLE16(m_central.data() + zipfmt::central::kVersionMadeBy, zipfmt::kVersion20);
  StoreLE16(m_central.data() + zipfmt::central::kVersionNeeded, zipfmt::kVersion20);
  StoreLE32(m_local.data() + zipfmt::local::kSignature, zipfmt::kLocalSignature);
  StoreLE16(m_local.data() + zipfmt::local::kVersionNeeded, zipfmt::kVersion20);
}

Part::~Part() = default;

// These getters read the central header image, which is the authority for method, flags, CRC and
// sizes throughout the class; a change made to the local image alone would not show here.
uint16_t Part::Method() const noexcept { return LoadLE16(m_central.data() + zipfmt::central::kMethod); }
uint16_t Part::Flags() const noexcept { return LoadLE16(m_central.data() + zipfmt::central::kFlags); }
uint32_t Part::Crc32() const noexcept { return LoadLE32(m_central.data() + zipfmt::central::kCrc); }
uint32_t Part::CompressedSize() const noexcept {
  return LoadLE32(m_central.data() + zipfmt::central::kCompressedSize);
}
uint32_t Part::UncompressedSize() const noexcept {
  return LoadLE32(m_central.data() + zipfmt::central::kUncompressedSize);
}

// Adapts a copy to what WriteArchiveTo emits: header, name and data, with no extra field and no
// data descriptor. If the descriptor flag stayed set, a reader would expect a descriptor after the
// data. The CRC and sizes are already in the local image, because ReadHeaders fills them in for
// entries that had one.
std::array<uint8_t, 30> Part::LocalImageForArchive() const noexcept {
  std::array<uint8_t, 30> local = m_local;
  StoreLE16(local.data() + zipfmt::local::kNameLength, static_cast<uint16_t>(m_name.size()));
  StoreLE16(local.data() + zipfmt::local::kExtraLength, 0);
  StoreLE16(local.data() + zipfmt::local::kFlags,
            static_cast<uint16_t>(LoadLE16(local.data() + zipfmt::local::kFlags) & ~zipfmt::kFlagDescriptor));
  return local;
}

// The counterpart for the directory. Extra field and comment are not carried over, so their
// lengths must be zero or a reader would step to the wrong place for the next header. The offset
// comes from the caller, as the position in the new archive differs from the one read.
std::array<uint8_t, 46> Part::CentralImageForArchive(uint32_t localOffset) const noexcept {
  std::array<uint8_t, 46> central = m_central;
  StoreLE16(central.data() + zipfmt::central::kFlags, static_cast<uint16_t>(Flags() & ~zipfmt::kFlagDescriptor));
  StoreLE16(central.data() + zipfmt::central::kNameLength, static_cast<uint16_t>(m_name.size()));
  StoreLE16(central.data() + zipfmt::central::kExtraLength, 0);
  StoreLE16(central.data() + zipfmt::central::kCommentLength, 0);
  StoreLE16(central.data() + zipfmt::central::kDiskStart, 0);
  StoreLE32(central.data() + zipfmt::central::kLocalOffset, localOffset);
  return central;
}

// The bytes as they stand in an archive, still compressed if deflated. Borrowed data is returned
// as a view into the opened archive, and a range reaching outside it gives an empty span. For a
// stored entry the uncompressed size is used, as in ReadData.
std::span<const uint8_t> Part::StoredBytes() const noexcept {
  if (m_owned) return m_ownedData;
  uint64_t size = Method() == zipfmt::kMethodStored ? UncompressedSize() : CompressedSize();
  if (!InArchive(m_archive, m_dataOffset, size)) return {};
  return m_archive.subspan(static_cast<size_t>(m_dataOffset), static_cast<size_t>(size));
}

// Fills the part from a central header and the local header it points to, without touching the
// data. The header images are overwritten before the last checks, so after a failure the part is
// half changed and should be discarded, as ReadCentralDirectory does.
ZipStatus Part::ReadHeaders(std::span<const uint8_t> archive, uint64_t centralOffset) {
  if (!InArchive(archive, centralOffset, zipfmt::kCentralSize)) return ZipStatus::kNoCentralHeader;
  const uint8_t* central = archive.data() + centralOffset;
  if (LoadLE32(central) != zipfmt::kCentralSignature) return ZipStatus::kBadSignature;
  std::memcpy(m_central.data(), central, zipfmt::kCentralSize);

  uint64_t localOffset = LoadLE32(central + zipfmt::central::kLocalOffset);
  if (!InArchive(archive, localOffset, zipfmt::kLocalSize)) return ZipStatus::kNoLocalHeader;
  const uint8_t* local = archive.data() + localOffset;
  std::memcpy(m_local.data(), local, zipfmt::kLocalSize);
  if (LoadLE32(local) != zipfmt::kLocalSignature) return ZipStatus::kBadSignature;

  uint64_t nameLength = LoadLE16(local + zipfmt::local::kNameLength);
  uint64_t extraLength = LoadLE16(local + zipfmt::local::kExtraLength);
  // Name and data are located by the local header's own lengths, because its extra field may
  // differ from the central one. A local header at 100 with an 8-byte name and a 4-byte extra
  // field puts the name at 130 and the data at 142.
  uint64_t nameOffset = localOffset + zipfmt::kLocalSize;
  // The name and the extra field must lie inside the archive; the data is checked on extraction.
  if (!InArchive(archive, nameOffset, nameLength + extraLength)) return ZipStatus::kNoLocalHeader;

  // From here on the part borrows the archive's bytes, so any data it owned earlier is dropped.
  m_archive = archive;
  m_dataOffset = nameOffset + nameLength + extraLength;
  m_ownedData.clear();
  m_owned = false;
  m_name.assign(reinterpret_cast<const char*>(archive.data() + nameOffset),
                static_cast<size_t>(nameLength));

  m_descriptorCrc = LoadLE32(local + zipfmt::local::kCrc);
  m_descriptorCompressed = LoadLE32(local + zipfmt::local::kCompressedSize);
  m_descriptorUncompressed = LoadLE32(local + zipfmt::local::kUncompressedSize);
  if (LoadLE16(local + zipfmt::local::kFlags) & zipfmt::kFlagDescriptor) {
    // The values stand in a data descriptor after the data; the central header has them too.
    m_descriptorCrc = Crc32();
    m_descriptorCompressed = CompressedSize();
    m_descriptorUncompressed = UncompressedSize();
    // Patches the local image with the central values. Without this the header comparison in
    // ReadData would reject such entries when their local fields are zero, and
    // LocalImageForArchive would write those zeros out.
    StoreLE32(m_local.data() + zipfmt::local::kCrc, m_descriptorCrc);
    StoreLE32(m_local.data() + zipfmt::local::kCompressedSize, m_descriptorCompressed);
    StoreLE32(m_local.data() + zipfmt::local::kUncompressedSize, m_descriptorUncompressed);
  }
  return ZipStatus::kOk;
}

// Both overloads go through the same template, so limits, checks and statuses are the same for
// either kind of buffer.
ZipStatus Part::GetData(std::vector<uint8_t>& out) const { return ReadData(out); }

ZipStatus Part::GetData(PageBytes& out) const { return ReadData(out); }

// Checks method, version, encryption and header agreement before touching the data, then extracts
// under the budget, charges it, and verifies length and CRC. On any failure `out` ends up empty,
// so a caller does not see partial data.
template <class Bytes>
ZipStatus Part::ReadData(Bytes& out) const {
  out.clear();
  const uint16_t method = Method();
  if (method != zipfmt::kMethodDeflate && method != zipfmt::kMethodStored) return ZipStatus::kUnsupported;
  // Version 1.0 or 2.0, whichever the method: writers mark stored entries with either, and
  // JSZip (the ZIP writer of npm's docx package, among others) marks deflated ones 1.0. A
  // higher version (4.5 for ZIP64, 5.1 for AES...) asks for what this reader does not do.
  // Taken from the central header, as everything here; the system byte is no concern.
  const uint8_t version = zipfmt::VersionNumber(LoadLE16(m_central.data() + zipfmt::central::kVersionNeeded));
  if (version != zipfmt::kVersion10 && version != zipfmt::kVersion20) return ZipStatus::kUnsupported;
  // Encrypted data would only inflate to garbage.
  if ((Flags() | LoadLE16(m_local.data() + zipfmt::local::kFlags)) &
      (zipfmt::kFlagEncrypted | zipfmt::kFlagStrongEncryption)) {
    return ZipStatus::kUnsupported;
  }

  // One size for allocation, extraction and CRC: the two headers must agree.
  const uint32_t crc = Crc32();
  const uint64_t declared = UncompressedSize();
  const uint64_t compressed = CompressedSize();
  // Owned data skips this comparison: SetSizes writes the same values into both headers.
  if (!m_owned && (LoadLE32(m_local.data() + zipfmt::local::kCrc) != crc ||
                   LoadLE32(m_local.data() + zipfmt::local::kCompressedSize) != compressed ||
                   LoadLE32(m_local.data() + zipfmt::local::kUncompressedSize) != declared)) {
    return ZipStatus::kCrcMismatch;
  }

  // A part that did not come from an opened archive has no shared budget, so it is measured
  // against the default caps and nothing is charged.
  const ZipBudget fallback{};
  const ZipBudget& budget = m_budget ? *m_budget : fallback;
  // The tightest of three bounds. An entry declaring 300 MiB with a 256 MiB entry cap and 1 GiB
  // remaining gets a limit of 256 MiB, and is then refused.
  const uint64_t limit = std::min({declared, budget.maxPartBytes, budget.remaining});
  std::span<const uint8_t> source = m_owned ? std::span<const uint8_t>(m_ownedData) : m_archive;
  const uint64_t dataOffset = m_owned ? 0 : m_dataOffset;

  uint64_t produced = 0;
  ZipStatus status = ZipStatus::kOk;
  try {
    if (method == zipfmt::kMethodStored) {
      if (!InArchive(source, dataOffset, declared)) {
        status = ZipStatus::kStreamFailed;
      } else if (declared > limit) {
        // Exceeding a cap is reported with the same status as a failed allocation.
        status = ZipStatus::kOutOfMemory;
      } else {
        const uint8_t* begin = source.data() + dataOffset;
        out.assign(begin, begin + declared);
        produced = declared;
      }
    } else {
      // Even empty content takes a few bytes once deflated, so a compressed size of zero cannot be
      // a valid stream.
      if (compressed == 0 || !InArchive(source, dataOffset, compressed)) {
        status = ZipStatus::kStreamFailed;
      } else {
        status = Inflate(source.subspan(static_cast<size_t>(dataOffset), static_cast<size_t>(compressed)),
                         limit, out, produced);
      }
    }
  } catch (const std::bad_alloc&) {
    status = ZipStatus::kOutOfMemory;  // reported as a status, as every entry failure is
  }
  // Charged on failure too, since Inflate reports what it produced before it judges the result;
  // otherwise repeated reads of a broken entry would cost nothing. Taking the minimum keeps the
  // unsigned remainder from wrapping below zero.
  if (m_budget) m_budget->remaining -= std::min(produced, m_budget->remaining);

  if (status == ZipStatus::kOk) {
    // After a successful Inflate this holds by itself: the room is at most the declared size, and
    // the stream produced exactly that many bytes.
    if (out.size() != declared) {
      status = ZipStatus::kStreamFailed;
    } else if (static_cast<uint32_t>(crc32_z(0L, out.data(), out.size())) != crc) {
      status = ZipStatus::kCrcMismatch;  // over exactly the bytes extracted
    }
  }
  if (status != ZipStatus::kOk) {
    out.clear();
    // Asks for the memory back as well, because clear() alone would keep a buffer that may be very
    // large.
    out.shrink_to_fit();
  }
  return status;
}

// Inflates in one call into a buffer of fixed size. `produced` is set whenever zlib has run, even
// if the stream turns out bad, so that ReadData can charge the budget.
template <class Bytes>
ZipStatus Part::Inflate(std::span<const uint8_t> input, uint64_t limit, Bytes& out, uint64_t& produced) const {
  const uint64_t declared = UncompressedSize();
  // Sizes the buffer by what the input could really yield. 1000 compressed bytes that declare 4 GB
  // get at most 1000 * 1040 + 4096 = 1044096 bytes.
  const uint64_t possible = input.size() * kMaxInflateRatio + kInflateSlack;
  const uint64_t room = std::min(limit, possible);
  out.resize(static_cast<size_t>(room));

  z_stream stream{};
  // Negative window bits select raw deflate, the form ZIP entries use, without zlib's own header
  // and checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return ZipStatus::kZlibInit;
  uint8_t none = 0;  // zlib wants a non-null output pointer even for an empty entry
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = room ? out.data() : &none;
  // The cast holds because the room does not exceed the declared size, a 32-bit field.
  stream.avail_out = static_cast<uInt>(room);
  const int result = inflate(&stream, Z_FINISH);
  // Has to be read before the stream is torn down.
  produced = stream.total_out;
  inflateEnd(&stream);

  if (result == Z_STREAM_END) {
    if (produced != declared) return ZipStatus::kStreamFailed;  // the stream lies about its size
    return ZipStatus::kOk;
  }
  if (result == Z_MEM_ERROR) return ZipStatus::kOutOfMemory;
  // Output full before the stream ended: a cap was reached when it, not the declared size
  // or the data itself, set the room.
  if (stream.avail_out == 0 && room == limit && limit < declared) return ZipStatus::kOutOfMemory;
  // Covers corrupt or truncated input, and also a stream that still has output left once the full
  // declared size is filled: there the limit equals the declared size, so no cap is to blame.
  return ZipStatus::kStreamFailed;
}

// Turns the part into an empty stored entry that owns its data, cutting any tie to a borrowed
// archive. The name is kept, so name and data can be set in either order. It serves both as the
// starting state of SetData and as its state after a failure.
void Part::ResetToStored() noexcept {
  m_ownedData.clear();
  m_ownedData.shrink_to_fit();
  m_archive = {};
  m_dataOffset = 0;
  m_owned = true;
  StoreLE16(m_local.data() + zipfmt::local::kMethod, zipfmt::kMethodStored);
  StoreLE16(m_central.data() + zipfmt::central::kMethod, zipfmt::kMethodStored);
  StoreLE32(m_central.data() + zipfmt::central::kExternalAttributes, 0);
  SetSizes(0, 0, 0);
}

// Called once compression has succeeded, so a failed attempt does not leave a deflate method on
// data that is not deflated. The sizes are left to SetData.
void Part::MarkDeflated() noexcept {
  StoreLE16(m_local.data() + zipfmt::local::kMethod, zipfmt::kMethodDeflate);
  StoreLE16(m_central.data() + zipfmt::central::kMethod, zipfmt::kMethodDeflate);
  StoreLE32(m_central.data() + zipfmt::central::kExternalAttributes, zipfmt::kExternalArchive);
}

// Replaces the content with a compressed copy, so the caller's bytes are not needed afterwards. A
// null pointer is refused with the part unchanged, even for length 0; a non-null pointer with
// length 0 gives an empty stored entry whose CRC and sizes are zero.
ZipStatus Part::SetData(const uint8_t* data, uint32_t length) {
  if (!data) return ZipStatus::kNoLocalHeader;
  ResetToStored();
  if (length == 0) return ZipStatus::kOk;

  ZipStatus status = ZipStatus::kOk;
  try {
    status = Deflate(data, length);
  } catch (const std::bad_alloc&) {
    status = ZipStatus::kOutOfMemory;
  }
  // Deflate may have left a full-size, partly written buffer behind; resetting drops it, so the
  // part does not keep bytes that disagree with its headers.
  if (status != ZipStatus::kOk) {
    ResetToStored();
    return status;
  }
  // The CRC covers the original bytes, not the compressed ones, which is what ReadData compares
  // after extraction.
  uint32_t crc = static_cast<uint32_t>(crc32(0L, data, length));
  SetSizes(crc, static_cast<uint32_t>(m_ownedData.size()), length);
  return ZipStatus::kOk;
}

// Compresses into m_ownedData and leaves it trimmed to the exact compressed length, which SetData
// then records. CRC and sizes are not set here.
ZipStatus Part::Deflate(const uint8_t* data, uint32_t length) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return ZipStatus::kZlibInit;
  }
  // The worst-case output size for this input, so a single deflate call with Z_FINISH has room to
  // complete.
  const uLong bound = deflateBound(&stream, length);
  if (bound > std::numeric_limits<uInt>::max()) {
    deflateEnd(&stream);
    return ZipStatus::kStreamFailed;  // the compressed size could not be recorded in 32 bits
  }
  try {
    m_ownedData.resize(bound);
  } catch (...) {
    // The stream's internal memory has to be released before the exception leaves, since SetData
    // catches it without access to the stream.
    deflateEnd(&stream);
    throw;
  }
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = length;
  stream.next_out = m_ownedData.data();
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  deflateEnd(&stream);
  // Any result but the end of the stream means incomplete output, which must not be recorded as an
  // entry.
  if (result != Z_STREAM_END) return ZipStatus::kStreamFailed;
  m_ownedData.resize(produced);
  m_ownedData.shrink_to_fit();
  MarkDeflated();
  return ZipStatus::kOk;
}

// Keeps the three places that hold CRC and sizes in step: the descriptor fields, the local image
// and the central image. Changing one alone would make the getters and the written local header
// disagree.
void Part::SetSizes(uint32_t crc, uint32_t compressed, uint32_t uncompressed) noexcept {
  m_descriptorCrc = crc;
  m_descriptorCompressed = compressed;
  m_descriptorUncompressed = uncompressed;
  StoreLE32(m_local.data() + zipfmt::local::kCrc, crc);
  StoreLE32(m_local.data() + zipfmt::local::kCompressedSize, compressed);
  StoreLE32(m_local.data() + zipfmt::local::kUncompressedSize, uncompressed);
  StoreLE32(m_central.data() + zipfmt::central::kCrc, crc);
  StoreLE32(m_central.data() + zipfmt::central::kCompressedSize, compressed);
  StoreLE32(m_central.data() + zipfmt::central::kUncompressedSize, uncompressed);
}

// Accepts relative paths with forward slashes, such as "word/media/a.png". Refused are "/a",
// "C:a", "a//b", "a/", "../a" and "a./b". The length cap comes first, before SetNameUtf8 narrows
// the size to 16 bits.
bool Part::IsSafeEntryName(std::string_view name) noexcept {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  if (name.front() == '/') return false;                                     // absolute
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;  // drive letter
  size_t segmentStart = 0;
  // Runs one step past the end so that the last segment is closed by the same test as those ending
  // in a slash. This is also how "a/" is caught: its final segment is empty.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (i == segmentStart) return false;           // empty segment
      // The index is valid because the segment is known to be non-empty here, so i is at least 1.
      if (name[i - 1] == '.') return false;          // ".", ".." and names with a trailing dot
      segmentStart = i + 1;
      continue;
    }
    // Without the unsigned conversion, bytes of multi-byte UTF-8 characters could be negative
    // where char is signed, and would be refused as control characters.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

// A refused name leaves the previous one in place. The length goes into both header images so that
// they match the stored name.
bool Part::SetNameUtf8(std::string_view name) {
  if (!IsSafeEntryName(name)) return false;
  m_name.assign(name);
  const auto length = static_cast<uint16_t>(name.size());
  StoreLE16(m_local.data() + zipfmt::local::kNameLength, length);
  StoreLE16(m_central.data() + zipfmt::central::kNameLength, length);
  return true;
}

// Converts to UTF-8 (code page 65001) before checking, so the length cap counts bytes rather than
// UTF-16 units: "é" counts as two.
bool Part::SetName(std::u16string_view name) {
  if (name.empty()) return false;
  return SetNameUtf8(kw::NarrowString(name, 65001));
}
