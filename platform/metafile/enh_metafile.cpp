/*
 * Recognises an enhanced metafile, reads its header, and carries the whole file inside a Windows
 * metafile as a run of comment records. ConvertEnhMetafile validates the header and bounds first,
 * then writes the window, the chunks and a fallback rectangle through MetafileWriter. The comment
 * checksum covers all the chunks, so it is patched into the finished bytes at positions noted
 * while writing. The picture geometry is filled in last, so a failed conversion leaves the
 * caller's geometry untouched.
 */
#include "platform/metafile/enh_metafile.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/le_bytes.h"
#include "platform/metafile/metafile_writer.h"

namespace kw::platform {

namespace {

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// Enough for the fields up to the device size in millimetres, whose last one starts at offset 84.
constexpr uint32_t kMinHeaderSize = 88;

// The embedded-EMF comment: identifier "WMFC", type 1 (EMF), version 0x10000, a
// checksum, flags, then the record count, this chunk's size, the bytes still to come
// and the EMF's whole size, followed by the chunk.
constexpr uint32_t kCommentIdentifier = 0x43464D57;
constexpr uint32_t kCommentEmf = 1;
constexpr uint32_t kCommentVersion = 0x00010000;
// Eight 32-bit fields and the 16-bit checksum: 8 * 4 + 2 = 34. The checksum follows three 32-bit
// fields, hence its offset of 12.
constexpr size_t kCommentHeadBytes = 34;
constexpr size_t kChecksumOffset = 12;  // within the comment
// With the 34-byte head a full comment is 8226 bytes, well within the 16-bit byte count of an
// escape record.
constexpr size_t kMaxChunk = 0x2000;

// The system's MulDiv rounding (half away from zero) in 64 bits; false for c = 0 or a
// result outside 1..INT32_MAX, which the geometry cannot use.
bool UnitsMulDiv(int64_t a, int64_t b, int64_t c, uint32_t& out) noexcept {
  if (c == 0) return false;
  const int64_t p = a * b;
  // Adding half the divisor before dividing rounds to nearest: 254 * 1024 / 271 is about 959.8 and
  // gives 960.
  const int64_t q = (p < 0) == (c < 0) ? (std::abs(p) + std::abs(c) / 2) / std::abs(c)
                                       : -((std::abs(p) + std::abs(c) / 2) / std::abs(c));
  if (q < 1 || q > INT32_MAX) return false;
  out = static_cast<uint32_t>(q);
  return true;
}

bool Fits16(int64_t v) noexcept { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

// The length test comes first, so the fields read afterwards lie within the data. The header's own
// size must fit too, because ReadEnhMetafileHeader cuts its view to it.
bool IsEnhMetafile(std::span<const uint8_t> bytes) noexcept {
  const LeView v(bytes);
  if (bytes.size() < kMinHeaderSize || v.U32(0) != kEmrHeader) return false;
  const uint32_t size = v.U32(4);
  return size >= kMinHeaderSize && size <= bytes.size() && v.U32(40) == kEmfSignature;
}

DataStatus ReadEnhMetafileHeader(std::span<const uint8_t> bytes, EnhMetafileHeader& out) noexcept {
  out = {};
  if (!IsEnhMetafile(bytes)) return DataStatus::kMalformed;
  // The view ends with the header record, not with the data, so in an 88-byte header the later
  // fields read as 0 instead of picking up the next record's bytes.
  const LeView v(bytes.first(GetLE32(bytes.data() + 4)));
  auto rect = [&](size_t at) { return Rect32{v.I32(at), v.I32(at + 4), v.I32(at + 8), v.I32(at + 12)}; };
  EnhMetafileHeader h;
  h.recordSize = v.U32(4);
  h.bounds = rect(8);
  h.frame = rect(24);
  h.version = v.U32(44);
  h.fileBytes = v.U32(48);
  h.records = v.U32(52);
  h.handles = v.U16(56);
  h.descriptionLength = v.U32(60);
  h.descriptionOffset = v.U32(64);
  h.paletteEntries = v.U32(68);
  h.devicePixelsX = v.I32(72);
  h.devicePixelsY = v.I32(76);
  h.deviceMillimetresX = v.I32(80);
  h.deviceMillimetresY = v.I32(84);
  h.pixelFormatSize = v.U32(88);
  h.pixelFormatOffset = v.U32(92);
  h.openGl = v.U32(96);
  h.deviceMicrometresX = v.I32(100);
  h.deviceMicrometresY = v.I32(104);
  // The fields are gathered in a local and copied out only after this check, so a refused header
  // leaves `out` at its defaults.
  if (h.fileBytes < h.recordSize || h.fileBytes > bytes.size()) return DataStatus::kMalformed;
  out = h;
  return DataStatus::kOk;
}

DataStatus ConvertEnhMetafile(std::span<const uint8_t> emf, std::vector<uint8_t>& wmf,
                              PictureGeometry& geometry) noexcept {
  wmf.clear();
  EnhMetafileHeader h;
  DataStatus status = ReadEnhMetafileHeader(emf, h);
  if (status != DataStatus::kOk) return status;
  const int64_t left = h.bounds.left, top = h.bounds.top;
  // The bounds are inclusive, so 0 to 99 becomes right = 100 and a width of 100. The sum is 64-bit
  // because a right edge of INT32_MAX would overflow 32 bits.
  const int64_t right = int64_t{h.bounds.right} + 1, bottom = int64_t{h.bounds.bottom} + 1;
  // The extents need their own test: -20000 and 20000 each fit 16 bits, but the width of 40001
  // does not. Empty bounds such as 0 to -1 give a width of 0 and are refused.
  if (!Fits16(left) || !Fits16(top) || !Fits16(right) || !Fits16(bottom) || right - left < 1 || bottom - top < 1 ||
      !Fits16(right - left) || !Fits16(bottom - top)) {
    return DataStatus::kMalformed;
  }
  // Bytes after the size named in the header are not carried over.
  const std::span<const uint8_t> data = emf.first(h.fileBytes);
  try {
    MetafileWriter m;
    m.SetWindowOrg(static_cast<int16_t>(left), static_cast<int16_t>(top));
    m.SetWindowExt(static_cast<int16_t>(right - left), static_cast<int16_t>(bottom - top));

    // Rounds up: 20000 bytes make 3 chunks of 8192, 8192 and 3616 bytes, with 11808, 3616 and 0
    // bytes still to come after them.
    const uint32_t chunks = static_cast<uint32_t>((data.size() + kMaxChunk - 1) / kMaxChunk);
    std::vector<size_t> commentAt;
    commentAt.reserve(chunks);
    std::vector<uint8_t> comment;
    for (uint32_t k = 0; k < chunks; ++k) {
      const size_t from = size_t{k} * kMaxChunk;
      const size_t n = std::min(kMaxChunk, data.size() - from);
      comment.clear();
      LeWriter c(comment);
      c.U32(kCommentIdentifier);
      c.U32(kCommentEmf);
      c.U32(kCommentVersion);
      c.U16(0);  // checksum, filled in below
      c.U32(0);  // flags
      c.U32(chunks);
      c.U32(static_cast<uint32_t>(n));
      c.U32(static_cast<uint32_t>(data.size() - from - n));
      c.U32(static_cast<uint32_t>(data.size()));
      c.Bytes(data.subspan(from, n));
      // Must be noted before Escape appends the record. The 10 bytes are the 6-byte record head,
      // the escape function and the byte count.
      commentAt.push_back(m.Position() + 10);  // the record's head and the escape's two words
      m.Escape(kEscapeComment, comment);
    }
    m.Rectangle({static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)});
    // The noted positions stay valid in `wmf`, because the writer counts its header from the start
    // and Finish hands over the same bytes.
    status = m.Finish(wmf);
    if (status != DataStatus::kOk) return status;

    // The checksum: the complement of the XOR of every word of the comment records
    // (taken with the checksum at 0), the same in each of them.
    uint16_t x = 0;
    for (size_t at : commentAt) {
      // Goes back to the record's head, whose first 32 bits give its length in words, so the XOR
      // takes in the head and any padding as well as the comment.
      const size_t recordBegin = at - 10;
      const size_t words = GetLE32(wmf.data() + recordBegin);
      for (size_t w = 0; w < words; ++w) x ^= GetLE16(wmf.data() + recordBegin + 2 * w);
    }
    const uint16_t checksum = static_cast<uint16_t>(~x);
    for (size_t at : commentAt) PutLE16(wmf.data() + at + kChecksumOffset, checksum);
  } catch (const std::bad_alloc&) {
    wmf.clear();
    return DataStatus::kOutOfMemory;
  }

  geometry.left = static_cast<int32_t>(left);
  geometry.top = static_cast<int32_t>(top);
  geometry.right = static_cast<int32_t>(right);
  geometry.bottom = static_cast<int32_t>(bottom);
  uint32_t units;
  // 10 inches are 254 mm: 1920 pixels over 508 mm give 254 * 1920 / 508 = 960 units, or 96 per
  // inch.
  if (h.devicePixelsX > 0 && h.deviceMillimetresX > 0 && UnitsMulDiv(254, h.devicePixelsX, h.deviceMillimetresX, units)) {
    geometry.unitsPer10InchesX = units;
  }
  if (h.devicePixelsY > 0 && h.deviceMillimetresY > 0 && UnitsMulDiv(254, h.devicePixelsY, h.deviceMillimetresY, units)) {
    geometry.unitsPer10InchesY = units;
  }
  const int64_t frameX = int64_t{h.frame.right} - h.frame.left, frameY = int64_t{h.frame.bottom} - h.frame.top;
  // The frame is in 0.01 mm, so 10 inches are 25400: bounds 96 wide in a frame of 2540 give 960.
  // Each axis is replaced on its own, and an unusable result keeps the device's value or the
  // caller's.
  if (frameX > 0 && UnitsMulDiv(25400, right - left, frameX, units)) geometry.unitsPer10InchesX = units;
  if (frameY > 0 && UnitsMulDiv(25400, bottom - top, frameY, units)) geometry.unitsPer10InchesY = units;
  return DataStatus::kOk;
}

}  // namespace kw::platform
