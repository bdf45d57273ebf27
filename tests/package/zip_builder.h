// Builds ZIP archives byte by byte for tests, with every header field open to tampering.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"

namespace ziptest {

inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Negative window bits make zlib emit a bare deflate stream without its own header and trailer,
// the form that ZIP method 8 stores. deflateBound sizes the buffer so that one Z_FINISH call can
// complete the stream. Empty input still gives a two-byte stream, not an empty vector.
inline std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& in) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&s, in.size()));
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// An empty vector gives 0, which is the CRC-32 of no data.
inline uint32_t Crc(const std::vector<uint8_t>& d) {
  return static_cast<uint32_t>(crc32(0L, d.data(), static_cast<uInt>(d.size())));
}

// Unset overrides fall back in steps inside Build: a local value to its central counterpart, and
// that to what the content yields. Without a data descriptor, setting crc therefore changes both
// headers alike, while localCrc makes them disagree.
struct Entry {
  std::string name;
  std::vector<uint8_t> content;  // uncompressed
  uint16_t method = 8;
  uint16_t versionNeeded = 20;
  uint16_t versionMadeBy = 20;
  uint16_t flags = 0;
  std::vector<uint8_t> extra;
  // Overrides of what is derived from the content.
  std::optional<std::vector<uint8_t>> stored;  // the bytes written as data
  std::optional<uint32_t> crc, compressedSize, uncompressedSize;
  std::optional<uint32_t> localCrc, localCompressedSize, localUncompressedSize;
  std::optional<uint16_t> localVersionNeeded, localFlags;
  std::optional<std::string> centralName;
  std::optional<uint32_t> localOffset;

  // Only method 8 compresses; an entry with method 12 or 99 carries its content unchanged under
  // that number. Bytes in stored win over both.
  std::vector<uint8_t> Data() const {
    if (stored) return *stored;
    return method == 8 ? RawDeflate(content) : content;
  }
};

inline Entry MakeEntry(std::string name, std::vector<uint8_t> content, uint16_t method = 8) {
  Entry e;
  e.name = std::move(name);
  e.content = std::move(content);
  e.method = method;
  return e;
}

struct Archive {
  std::vector<Entry> entries;
  std::vector<uint8_t> comment;
  std::optional<uint16_t> totalEntries, commentLength;
  std::optional<uint32_t> directoryOffset, directorySize;
  uint16_t disk = 0;
  std::vector<uint8_t> afterDirectory;  // bytes between the last central header and the end record

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    kw::ByteSink sink(out);
    // Positions are read from out.size() between writes, so they depend on the sink appending
    // directly to out.
    std::vector<uint32_t> offsets;
    std::vector<std::vector<uint8_t>> data;
    for (const Entry& e : entries) {
      data.push_back(e.Data());
      // The next push_back may invalidate this reference, so it is used within one pass. The
      // vector keeps the bytes because the directory needs their size later.
      const auto& d = data.back();
      offsets.push_back(static_cast<uint32_t>(out.size()));
      const uint16_t localFlags = e.localFlags.value_or(e.flags);
      // Bit 3 of the local flags decides whether a descriptor follows; the central flags count
      // here only when localFlags is unset.
      bool descriptor = localFlags & 8;
      sink.U32(0x04034B50);
      sink.U16(e.localVersionNeeded.value_or(e.versionNeeded));
      sink.U16(localFlags);
      sink.U16(e.method);
      sink.U32(0);
      sink.U32(e.localCrc.value_or(descriptor ? 0 : e.crc.value_or(Crc(e.content))));
      sink.U32(e.localCompressedSize.value_or(
          descriptor ? 0 : e.compressedSize.value_or(static_cast<uint32_t>(d.size()))));
      sink.U32(e.localUncompressedSize.value_or(
          descriptor ? 0 : e.uncompressedSize.value_or(static_cast<uint32_t>(e.content.size()))));
      sink.U16(static_cast<uint16_t>(e.name.size()));
      sink.U16(static_cast<uint16_t>(e.extra.size()));
      sink.Bytes(Bytes(e.name));
      sink.Bytes(e.extra);
      sink.Bytes(d);
      if (descriptor) {  // the data descriptor after the data, with its optional signature
        sink.U32(0x08074B50);
        sink.U32(e.crc.value_or(Crc(e.content)));
        sink.U32(e.compressedSize.value_or(static_cast<uint32_t>(d.size())));
        sink.U32(e.uncompressedSize.value_or(static_cast<uint32_t>(e.content.size())));
      }
    }
    const auto dirOffset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      // value_or returns a temporary, and binding it to a const reference keeps it alive until the
      // end of the pass.
      const std::string& name = e.centralName.value_or(e.name);
      sink.U32(0x02014B50);
      sink.U16(e.versionMadeBy);
      sink.U16(e.versionNeeded);
      sink.U16(e.flags);
      sink.U16(e.method);
      sink.U32(0);
      sink.U32(e.crc.value_or(Crc(e.content)));
      sink.U32(e.compressedSize.value_or(static_cast<uint32_t>(data[i].size())));
      sink.U32(e.uncompressedSize.value_or(static_cast<uint32_t>(e.content.size())));
      sink.U16(static_cast<uint16_t>(name.size()));
      // Extra and comment lengths, start disk and attributes are zero: Entry::extra goes into the
      // local header alone. A central header thus takes 46 bytes plus its name, which offset
      // arithmetic in tests can rely on.
      sink.U16(0);
      sink.U16(0);
      sink.U16(0);
      sink.U16(0);
      sink.U32(0);
      sink.U32(e.localOffset.value_or(offsets[i]));
      sink.Bytes(Bytes(name));
    }
    // Measured before afterDirectory is written, so those bytes stay outside the declared
    // directory size.
    const auto dirSize = static_cast<uint32_t>(out.size() - dirOffset);
    sink.Bytes(afterDirectory);
    sink.U32(0x06054B50);
    sink.U16(disk);
    sink.U16(0);
    sink.U16(totalEntries.value_or(static_cast<uint16_t>(entries.size())));
    sink.U16(totalEntries.value_or(static_cast<uint16_t>(entries.size())));
    sink.U32(directorySize.value_or(dirSize));
    sink.U32(directoryOffset.value_or(dirOffset));
    sink.U16(commentLength.value_or(static_cast<uint16_t>(comment.size())));
    sink.Bytes(comment);
    return out;
  }
};

}  // namespace ziptest
