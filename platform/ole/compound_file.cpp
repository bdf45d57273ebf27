/*
 * Turns the image of a compound file into a flat entry table and lists of sector numbers, so that
 * later reads need not follow the allocation tables again. Open runs OpenChecked, where each step
 * relies on the tables of the one before: header, FAT (found through the DIFAT), directory, mini
 * FAT, entry tree, then the stream chains. Bad input is reported by throwing Refusal, which Open
 * turns into a status after emptying the reader. FindChild, ReadStream and CopyStream work from
 * the finished tables and the caller's bytes, of which the reader holds only a view.
 */
#include "platform/ole/compound_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/char_case.h"
#include "platform/le_bytes.h"
#include "platform/ole/detail/cfb_format.h"

namespace kw::platform {

using namespace cfb;

int CompareCfbNames(std::u16string_view a, std::u16string_view b) noexcept {
  // Length decides before any letter does: "z" sorts before "aa" because 1 < 2.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t ua = UpperCaseUnit(a[i]);
    const char16_t ub = UpperCaseUnit(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

namespace {

// Thrown inside the reader only, caught by Open.
struct Refusal {
  DataStatus status;
};
[[noreturn]] void Refuse(DataStatus status = DataStatus::kMalformed) { throw Refusal{status}; }

uint64_t CeilDiv(uint64_t a, uint64_t b) noexcept { return a / b + (a % b != 0); }

// The sector space of one file (or of the mini stream): which sectors exist, which are
// taken by a chain already, and the allocation table that links them.
struct SectorSpace {
  uint64_t count = 0;
  std::vector<uint8_t> taken;
  std::vector<uint32_t> table;

  // A sector beyond the table counts as free. Following that link in the file's space fails at the
  // next Claim, because `count` stops at kMaxRegularSector + 1 and the free mark lies above it.
  uint32_t Next(uint32_t s) const noexcept { return s < table.size() ? table[s] : kFreeSector; }

  void Claim(uint32_t s) {
    // The range test comes first because it keeps the index into `taken` in bounds. A chain that
    // turns back on itself meets its own mark here, which is what ends a looping walk.
    if (s >= count || taken[s]) Refuse();
    taken[s] = 1;
  }

  // Appends the chain from `start` to `out`: exactly `needed` sectors when `needed` is
  // given (the rest of a longer chain is not read), else up to the end-of-chain mark,
  // refusing a chain longer than `bound` sectors with `tooLong`.
  void Walk(uint32_t start, bool known, uint64_t needed, uint64_t bound, DataStatus tooLong,
            std::vector<uint32_t>& out) {
    uint32_t s = start;
    uint64_t n = 0;
    // With a known length the end mark is not looked for: after `needed` sectors the last link is
    // ignored, and with 0 needed not even `start` is examined. A chain that is too short runs into
    // the end mark early, and Claim refuses it as out of range.
    while (known ? n < needed : s != kEndOfChain) {
      if (!known && n >= bound) Refuse(tooLong);
      Claim(s);
      out.push_back(s);
      ++n;
      s = Next(s);
    }
  }
};

}  // namespace

void CompoundFile::Clear() noexcept {
  m_bytes = {};
  m_majorVersion = 0;
  m_sectorSize = 0;
  m_headerBytes = 0;
  m_entries.clear();
  m_chains.clear();
  m_miniStream.clear();
}

DataStatus CompoundFile::Open(std::span<const uint8_t> bytes, const CfbLimits& limits) noexcept {
  Clear();
  m_bytes = bytes;
  DataStatus status;
  // OpenChecked may stop anywhere and leave half-built tables, so every status but kOk is followed
  // by Clear, which also makes IsOpen false. A vector length beyond its maximum is reported as
  // lack of memory.
  try {
    status = OpenChecked(limits);
  } catch (const Refusal& r) {
    status = r.status;
  } catch (const std::bad_alloc&) {
    status = DataStatus::kOutOfMemory;
  } catch (const std::length_error&) {
    status = DataStatus::kOutOfMemory;
  }
  if (status != DataStatus::kOk) Clear();
  return status;
}

DataStatus CompoundFile::OpenChecked(const CfbLimits& limits) {
  const LeView file(m_bytes);
  const uint64_t size = m_bytes.size();
  if (size < kHeaderSize || std::memcmp(m_bytes.data(), kCompoundFileSignature.data(), 8) != 0) Refuse();
  const uint16_t major = file.U16(kHdrMajorVersion);
  const uint16_t shift = file.U16(kHdrSectorShift);
  if (file.U16(kHdrByteOrder) != kByteOrderMark) Refuse();
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) Refuse();
  if (file.U16(kHdrMiniSectorShift) != kMiniSectorShift || file.U32(kHdrMiniCutoff) != kMiniStreamCutoff) Refuse();
  m_majorVersion = major;
  m_sectorSize = 1u << shift;
  m_headerBytes = m_sectorSize;  // the header fills sector -1
  // For version 4 the earlier test against kHeaderSize is not enough, since the header area is
  // 4096 bytes. Without this test the subtraction below would wrap for a shorter file.
  if (size < m_headerBytes) Refuse();
  const uint32_t sectorSize = m_sectorSize;
  const uint32_t perSector = sectorSize / 4;

  SectorSpace space;
  // Rounding up lets a cut-off final sector exist: 1000 bytes after a 512-byte header give 2
  // sectors, the second with 488 bytes. Table sectors must still be whole, which tableSector
  // checks.
  space.count = std::min<uint64_t>(CeilDiv(size - m_headerBytes, sectorSize), uint64_t{kMaxRegularSector} + 1);
  const uint64_t fatCount = file.U32(kHdrFatSectors);
  const uint64_t difatCount = file.U32(kHdrDifatSectors);
  const uint64_t miniFatCount = file.U32(kHdrMiniFatSectors);
  // These counts size the vectors below, so they are held to the sectors present before anything
  // is allocated from them.
  if (fatCount > space.count || difatCount > space.count || miniFatCount > space.count) Refuse();
  if (major == 4 && file.U32(kHdrDirectorySectors) > space.count) Refuse();
  // The last number of a DIFAT sector links to the next one, so with 512-byte sectors each adds
  // 127 FAT sectors: one DIFAT sector allows at most 109 + 127 = 236.
  if (fatCount > kHeaderDifatEntries + difatCount * (perSector - 1)) Refuse();
  space.taken.assign(space.count, 0);

  // A sector holding tables must be whole.
  auto tableSector = [&](uint32_t s) -> const uint8_t* {
    const uint64_t offset = m_headerBytes + uint64_t{s} * sectorSize;
    if (!FitsIn(size, offset, sectorSize)) Refuse();
    return m_bytes.data() + offset;
  };

  // The FAT's own sectors: the first 109 in the header, the rest through the DIFAT chain.
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(fatCount);
  for (uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
    const uint32_t s = file.U32(kHdrDifat + 4 * i);
    space.Claim(s);
    fatSectors.push_back(s);
  }
  uint32_t difat = file.U32(kHdrFirstDifat);
  for (uint64_t walked = 0; fatSectors.size() < fatCount; ++walked) {
    if (walked == difatCount) Refuse();
    space.Claim(difat);
    const uint8_t* p = tableSector(difat);
    for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i) {
      const uint32_t s = GetLE32(p + 4 * i);
      space.Claim(s);
      fatSectors.push_back(s);
    }
    difat = GetLE32(p + 4 * (perSector - 1));
  }
  // The FAT may describe more sectors than the file has, and the surplus is dropped. If it
  // describes fewer, Next reports the remaining sectors as free.
  space.table.resize(std::min<uint64_t>(fatCount * perSector, space.count));
  for (size_t k = 0; k < fatSectors.size(); ++k) {
    const uint8_t* p = tableSector(fatSectors[k]);
    for (uint32_t i = 0; i < perSector; ++i) {
      const uint64_t at = uint64_t{k} * perSector + i;
      if (at >= space.table.size()) break;
      space.table[at] = GetLE32(p + 4 * i);
    }
  }

  // The directory: its chain is bounded by the entry limit.
  std::vector<uint32_t> dirSectors;
  const uint64_t entriesPerSector = sectorSize / kDirEntrySize;
  space.Walk(file.U32(kHdrFirstDirectory), false, 0, CeilDiv(limits.maxEntries, entriesPerSector),
             DataStatus::kTooLarge, dirSectors);
  const uint64_t slotCount = dirSectors.size() * entriesPerSector;
  if (slotCount == 0) Refuse();
  // Walk's bound is rounded up to whole sectors, so the exact limit is tested again: with
  // maxEntries 10 and 4 entries per sector, 3 sectors pass the walk but their 12 slots are
  // refused.
  if (slotCount > limits.maxEntries) Refuse(DataStatus::kTooLarge);
  for (uint32_t s : dirSectors) tableSector(s);
  // Does no range check of its own: `id` must be below slotCount, and the loop above has made sure
  // that each directory sector is whole. With 4 entries per sector, entry 9 is the second one in
  // the third directory sector.
  auto slot = [&](uint32_t id) {
    const uint64_t offset = m_headerBytes + uint64_t{dirSectors[id / entriesPerSector]} * sectorSize +
                            (id % entriesPerSector) * kDirEntrySize;
    return LeView(m_bytes.subspan(offset, kDirEntrySize));
  };

  // The mini FAT.
  std::vector<uint32_t> miniFatSectors;
  space.Walk(file.U32(kHdrFirstMiniFat), true, miniFatCount, 0, DataStatus::kMalformed, miniFatSectors);
  // Only the links can be filled in now. `count` and `taken` depend on the root's size, which is
  // known once the directory has been parsed, and until then Claim would refuse every mini sector.
  SectorSpace mini;
  mini.table.resize(miniFatCount * perSector);
  for (size_t k = 0; k < miniFatSectors.size(); ++k) {
    const uint8_t* p = tableSector(miniFatSectors[k]);
    for (uint32_t i = 0; i < perSector; ++i) mini.table[k * perSector + i] = GetLE32(p + 4 * i);
  }

  auto streamSize = [&](const LeView& e) -> uint64_t {
    // Older writers leave garbage in the high half of a version-3 size.
    return major == 3 ? e.U32(kDirSize) : e.U64(kDirSize);
  };
  auto parseEntry = [&](uint32_t id, CfbEntry& out) {
    const LeView e = slot(id);
    const uint16_t nameBytes = e.U16(kDirNameLength);
    // The stored length is in bytes and includes the terminating zero: "Root Entry" has 22, which
    // gives 10 units and a terminator at offset 20.
    if (nameBytes < 2 || nameBytes > kDirNameBytes || nameBytes % 2 != 0) Refuse();
    const size_t units = nameBytes / 2 - 1;
    if (e.U16(2 * units) != 0) Refuse();
    out.name.resize(units);
    for (size_t i = 0; i < units; ++i) out.name[i] = static_cast<char16_t>(e.U16(2 * i));
    const uint8_t type = e.U8(kDirType);
    if (id == 0 ? type != uint8_t(CfbEntryType::kRoot)
                : (type != uint8_t(CfbEntryType::kStorage) && type != uint8_t(CfbEntryType::kStream))) {
      Refuse();
    }
    out.type = static_cast<CfbEntryType>(type);
    std::memcpy(out.classId.data(), e.Bytes().data() + kDirClassId, 16);
    out.stateBits = e.U32(kDirStateBits);
    out.creationTime = e.U64(kDirCreationTime);
    out.modifiedTime = e.U64(kDirModifiedTime);
    out.size = out.type == CfbEntryType::kStorage ? 0 : streamSize(e);
    // Holding each size to the file's size also limits the chain walks below and the buffer that
    // ReadStream allocates.
    if (out.size > size) Refuse();
  };

  // The tree, storage by storage; each storage's members by an in-order walk of its
  // red-black tree with an explicit stack. An entry reached twice is a loop.
  std::vector<uint8_t> reached(slotCount, 0);
  reached[0] = 1;
  m_entries.emplace_back();
  parseEntry(0, m_entries[0]);
  std::vector<uint32_t> ids{0};  // directory entry number of each entry
  std::vector<uint32_t> stack;
  // m_entries is also the work queue: members are appended while the loop runs, and storages among
  // them get their turn later. The vector may move as it grows, so entries are addressed by index
  // here and not through kept references.
  for (size_t storage = 0; storage < m_entries.size(); ++storage) {
    if (m_entries[storage].type == CfbEntryType::kStream) continue;
    uint32_t cur = slot(ids[storage]).U32(kDirChild);
    while (cur != kNoStream || !stack.empty()) {
      while (cur != kNoStream) {
        if (cur >= slotCount || reached[cur]) Refuse();
        reached[cur] = 1;
        stack.push_back(cur);
        cur = slot(cur).U32(kDirLeftSibling);
      }
      // The left subtree of the popped entry is finished, so the entry is recorded now and its
      // right subtree follows. That yields the members in the order of the stored tree.
      cur = stack.back();
      stack.pop_back();
      const uint32_t index = static_cast<uint32_t>(m_entries.size());
      m_entries.emplace_back();
      parseEntry(cur, m_entries.back());
      m_entries.back().parent = static_cast<uint32_t>(storage);
      m_entries[storage].children.push_back(index);
      ids.push_back(cur);
      cur = slot(cur).U32(kDirRightSibling);
    }
  }

  // A chain of `length` bytes in sectors [begin, end) of `chain`: every sector but the
  // last lies whole inside its space (the file, or the mini stream), the last holds the
  // remaining bytes. Only the file's or the mini stream's final sector can be partial.
  auto checkBytes = [](const std::vector<uint32_t>& chain, size_t begin, uint64_t length, uint64_t unit,
                       uint64_t base, uint64_t spaceBytes) {
    for (size_t k = begin; k < chain.size(); ++k) {
      // For 1000 bytes in two 512-byte sectors the first must offer 512 bytes and the last 1000 -
      // 512 = 488.
      const uint64_t want = k + 1 < chain.size() ? unit : length - uint64_t{chain.size() - 1 - begin} * unit;
      if (!FitsIn(spaceBytes, base + uint64_t{chain[k]} * unit, want)) Refuse();
    }
  };

  // The mini stream lives in the root's own chain.
  const uint64_t rootSize = m_entries[0].size;
  // This must precede the stream loop: small streams are checked against the root's size, and
  // claiming these sectors in `space` keeps large streams out of them.
  space.Walk(slot(0).U32(kDirStart), true, CeilDiv(rootSize, sectorSize), 0, DataStatus::kMalformed, m_miniStream);
  checkBytes(m_miniStream, 0, rootSize, sectorSize, m_headerBytes, size);
  mini.count = CeilDiv(rootSize, kMiniSectorSize);
  mini.taken.assign(mini.count, 0);

  // Every stream's chain, claimed once.
  for (size_t i = 1; i < m_entries.size(); ++i) {
    CfbEntry& entry = m_entries[i];
    if (entry.type != CfbEntryType::kStream || entry.size == 0) continue;
    // Both kinds of stream append to m_chains, so the start is noted before the walk. The numbers
    // are mini sectors when inMiniStream is set and file sectors otherwise.
    entry.chainBegin = static_cast<uint32_t>(m_chains.size());
    const uint32_t start = slot(ids[i]).U32(kDirStart);
    if (entry.size < kMiniStreamCutoff) {
      entry.inMiniStream = true;
      mini.Walk(start, true, CeilDiv(entry.size, kMiniSectorSize), 0, DataStatus::kMalformed, m_chains);
      checkBytes(m_chains, entry.chainBegin, entry.size, kMiniSectorSize, 0, rootSize);
    } else {
      space.Walk(start, true, CeilDiv(entry.size, sectorSize), 0, DataStatus::kMalformed, m_chains);
      checkBytes(m_chains, entry.chainBegin, entry.size, sectorSize, m_headerBytes, size);
    }
    entry.chainLength = static_cast<uint32_t>(m_chains.size() - entry.chainBegin);
  }
  return DataStatus::kOk;
}

uint32_t CompoundFile::FindChild(uint32_t storage, std::u16string_view name) const noexcept {
  if (storage >= m_entries.size()) return kNoEntry;
  // A linear scan over the members does not depend on the stored tree being sorted. If several
  // names compare equal, the first in the list is returned.
  for (uint32_t child : m_entries[storage].children) {
    if (CompareCfbNames(m_entries[child].name, name) == 0) return child;
  }
  return kNoEntry;
}

void CompoundFile::CopyStream(uint32_t index, uint8_t* dest) const noexcept {
  // `index` is not checked, and `dest` must have room for the entry's size. Storages, the root and
  // empty streams have a chainLength of 0, so nothing is copied for them.
  const CfbEntry& entry = m_entries[index];
  uint64_t left = entry.size;
  for (uint32_t k = 0; k < entry.chainLength && left > 0; ++k) {
    const uint32_t s = m_chains[entry.chainBegin + k];
    uint64_t offset;
    uint32_t unit;
    if (entry.inMiniStream) {
      // Translates a mini sector into a file position through the root's chain: with 512-byte
      // sectors, mini sector 10 starts at byte 640, which is offset 128 in the second sector of
      // the mini stream.
      const uint64_t at = uint64_t{s} * kMiniSectorSize;
      offset = m_headerBytes + uint64_t{m_miniStream[at / m_sectorSize]} * m_sectorSize + at % m_sectorSize;
      unit = kMiniSectorSize;
    } else {
      offset = m_headerBytes + uint64_t{s} * m_sectorSize;
      unit = m_sectorSize;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(unit, left));
    std::memcpy(dest, m_bytes.data() + offset, n);
    dest += n;
    left -= n;
  }
}

DataStatus CompoundFile::ReadStream(uint32_t index, std::vector<uint8_t>& out) const noexcept {
  out.clear();
  if (index >= m_entries.size() || m_entries[index].type != CfbEntryType::kStream) return DataStatus::kNotFound;
  try {
    // Open has already limited the size to that of the file. On failure `out` stays empty, as it
    // was cleared first.
    out.resize(static_cast<size_t>(m_entries[index].size));
  } catch (const std::bad_alloc&) {
    return DataStatus::kOutOfMemory;
  }
  CopyStream(index, out.data());
  return DataStatus::kOk;
}

}  // namespace kw::platform
