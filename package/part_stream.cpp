// Streaming compression of an entry's data. zlib's output does not depend on how its input
// is cut as long as nothing is flushed before the end, so the bytes equal a one-piece
// compression of the whole data at the same level and window.
#include "package/part_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>

// Feeds an entry's bytes through one zlib stream as they arrive and appends the compressed output
// to the part's own buffer. Append checks the limits, hands the piece to Run, then advances the
// CRC and length; Finish lets Run end the stream and records method, CRC and sizes. A failure in
// either goes through Fail, which empties the part and keeps the status for later calls. Deflater
// owns the zlib state, and its live flag limits deflateEnd to a stream that was initialised. The
// part is held by reference and must outlive these calls.
struct PartStream::Deflater {
  z_stream stream{};
  bool live = false;
  std::array<uint8_t, 64 * 1024> chunk;  // compressed bytes on their way into the entry

  ~Deflater() {
    if (live) deflateEnd(&stream);
  }
};

PartStream::PartStream(Part& part, uint64_t maxCompressed, uint64_t maxLength)
    : m_part(part), m_maxCompressed(maxCompressed), m_maxLength(maxLength) {
  m_part.ResetToStored();
}

// Defined here because unique_ptr needs the complete Deflater type to destroy it.
PartStream::~PartStream() = default;

void PartStream::Fail(ZipStatus status) noexcept {
  m_status = status;
  m_deflater.reset();
  m_part.ResetToStored();
}

ZipStatus PartStream::Append(const void* data, size_t length) noexcept {
  if (m_status != ZipStatus::kOk || length == 0) return m_status;
  if (m_finished || !data) {
    Fail(ZipStatus::kStreamFailed);
    return m_status;
  }
  // Compares with the room left, so no sum can overflow: with a limit of 100 and 90 bytes taken,
  // 10 more pass and 11 fail.
  if (length > m_maxLength - std::min(m_length, m_maxLength)) {
    Fail(ZipStatus::kStreamFailed);  // the size could not be recorded
    return m_status;
  }
  ZipStatus status = ZipStatus::kOk;
  try {
    status = Run(static_cast<const uint8_t*>(data), length, false);
  } catch (const std::bad_alloc&) {
    status = ZipStatus::kOutOfMemory;
  }
  if (status != ZipStatus::kOk) {
    Fail(status);
    return m_status;
  }
  // The CRC covers the uncompressed bytes and moves on only after Run has accepted them.
  m_crc = static_cast<uint32_t>(crc32_z(m_crc, static_cast<const Bytef*>(data), length));
  m_length += length;
  return m_status;
}

ZipStatus PartStream::Run(const uint8_t* data, size_t length, bool finish) {
  if (!m_deflater) {
    auto deflater = std::make_unique<Deflater>();
    // Negative window bits select raw deflate without the zlib header and trailer, the form ZIP
    // entries hold.
    if (deflateInit2(&deflater->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
      return ZipStatus::kZlibInit;
    deflater->live = true;
    // Only the pointer moves. The z_stream keeps its address, which zlib's internal state refers
    // back to.
    m_deflater = std::move(deflater);
  }
  z_stream& z = m_deflater->stream;
  std::vector<uint8_t>& out = m_part.m_ownedData;
  // avail_in is a uInt, which can be narrower than size_t, so longer input is fed in several
  // pieces.
  constexpr size_t kMaxPiece = std::numeric_limits<uInt>::max();
  do {
    const size_t piece = std::min(length, kMaxPiece);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(piece);
    data += piece;
    length -= piece;
    // Z_FINISH goes with the last piece only. Finish passes no input, and the do-while still runs
    // once for it.
    const int flush = finish && length == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    // Without a flush, a completely filled chunk means more output may be waiting. When finishing,
    // only Z_STREAM_END shows that everything has come out.
    do {
      z.next_out = m_deflater->chunk.data();
      z.avail_out = static_cast<uInt>(m_deflater->chunk.size());
      result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) return ZipStatus::kStreamFailed;
      const size_t produced = m_deflater->chunk.size() - z.avail_out;
      // The subtraction cannot wrap, because each earlier insertion passed this same test.
      if (produced > m_maxCompressed - out.size()) return ZipStatus::kStreamFailed;  // beyond 32 bits
      out.insert(out.end(), m_deflater->chunk.data(), m_deflater->chunk.data() + produced);
    } while (flush == Z_FINISH ? result != Z_STREAM_END : z.avail_out == 0);
  } while (length > 0);
  return ZipStatus::kOk;
}

ZipStatus PartStream::Finish() noexcept {
  if (m_status != ZipStatus::kOk) return m_status;
  if (m_finished) return m_status;
  m_finished = true;
  if (m_length == 0) return m_status;  // stored and empty, as SetData leaves no bytes
  ZipStatus status = ZipStatus::kOk;
  try {
    status = Run(nullptr, 0, true);
  } catch (const std::bad_alloc&) {
    status = ZipStatus::kOutOfMemory;
  }
  if (status != ZipStatus::kOk) {
    Fail(status);
    return m_status;
  }
  // Releases zlib's memory before shrink_to_fit, which may need a second buffer for the copy.
  m_deflater.reset();
  std::vector<uint8_t>& out = m_part.m_ownedData;
  out.shrink_to_fit();
  m_part.MarkDeflated();
  m_part.SetSizes(m_crc, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(m_length));
  return m_status;
}
