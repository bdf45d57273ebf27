// A plain compound-file writer for the tests, independent of the one under test: the
// sectors laid out one after another (FAT, DIFAT, directory, mini FAT, mini stream,
// streams), each storage's members chained through their right siblings in directory
// order. Version 3 or 4, and the layout is exposed so that a test can break one field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/ole/compound_file.h"

namespace kw::platform::test {

inline constexpr uint32_t kEnd = 0xFFFFFFFE;
inline constexpr uint32_t kFree = 0xFFFFFFFF;
// Equals kFree in value, but is used for absent directory links rather than unused FAT entries.
inline constexpr uint32_t kNone = 0xFFFFFFFF;

struct FixtureEntry {
  std::u16string name;
  CfbEntryType type = CfbEntryType::kStream;
  // Entry ids are one more than list positions: the member of a storage at list[0] has parent 1.
  uint32_t parent = 0;  // index into the entry list; the root is entry 0 and not listed
  // Laid out only for streams; data given to a storage is ignored.
  std::vector<uint8_t> data;
  ClassId classId{};
  uint32_t stateBits = 0;
};

struct FixtureFile {
  std::vector<uint8_t> bytes;
  uint32_t sectorSize = 512;
  uint32_t headerBytes = 512;
  uint32_t fatSectors = 0;
  uint32_t difatStart = 0, difatSectors = 0;
  uint32_t dirStart = 0, dirSectors = 0;
  uint32_t miniFatStart = 0, miniFatSectors = 0;
  uint32_t miniStreamStart = 0, miniStreamSectors = 0;
  // Indexed by entry id, so slot 0 belongs to the root. The root, storages and empty streams keep
  // kEnd.
  std::vector<uint32_t> firstSector;  // per entry (mini sector for small streams)

  // Sector 0 begins after the header, which takes up a whole sector in both versions.
  size_t SectorOffset(uint32_t s) const { return headerBytes + size_t{s} * sectorSize; }
  // Direct arithmetic works because the directory sectors are contiguous. With 512-byte sectors
  // there are four entries in each, so id 5 is at byte 128 of the second one.
  size_t EntryOffset(uint32_t id) const {
    const uint32_t per = sectorSize / 128;
    return SectorOffset(dirStart + id / per) + (id % per) * 128;
  }
  // The FAT fills the sectors from 0 on, so no start is added. With 512-byte sectors, entry 130 is
  // at byte 8 of sector 1.
  size_t FatOffset(uint32_t s) const { return SectorOffset(s / (sectorSize / 4)) + 4 * (s % (sectorSize / 4)); }
  size_t MiniFatOffset(uint32_t s) const {
    return SectorOffset(miniFatStart + s / (sectorSize / 4)) + 4 * (s % (sectorSize / 4));
  }
  uint32_t U32(size_t at) const { return GetLE32(bytes.data() + at); }
  void Set16(size_t at, uint16_t v) { PutLE16(bytes.data() + at, v); }
  void Set32(size_t at, uint32_t v) { PutLE32(bytes.data() + at, v); }
  void Set64(size_t at, uint64_t v) { PutLE64(bytes.data() + at, v); }
};

struct FixtureOptions {
  uint16_t version = 3;
  // The header lists 109 FAT sectors, so 110 or more bring in a DIFAT sector.
  uint32_t minFatSectors = 0;   // more FAT sectors than needed (to bring in the DIFAT)
  uint32_t extraDirSlots = 0;   // empty directory entries after the used ones
};

inline uint64_t FixtureCeil(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Sizes every region first, then fixes their positions, and only then writes header, allocation
// tables, stream data and directory. Each parent must be a valid entry id, and a name may have at
// most 31 UTF-16 units, since its 64-byte field also holds the closing zero.
inline FixtureFile BuildFixture(const std::vector<FixtureEntry>& list, const FixtureOptions& options = {}) {
  FixtureFile f;
  f.sectorSize = options.version == 4 ? 4096 : 512;
  f.headerBytes = f.sectorSize;
  const uint32_t S = f.sectorSize, per = S / 4;
  const size_t n = list.size() + 1;
  f.firstSector.assign(n, kEnd);
  uint64_t mini = 0, big = 0;
  for (size_t i = 1; i < n; ++i) {
    const FixtureEntry& e = list[i - 1];
    if (e.type != CfbEntryType::kStream || e.data.empty()) continue;
    // Streams below 4096 bytes go to the mini stream in units of 64, larger ones to whole sectors.
    // So 4095 bytes take 64 mini sectors, and 4096 bytes take 8 sectors of 512.
    if (e.data.size() < 4096) {
      f.firstSector[i] = static_cast<uint32_t>(mini);
      mini += FixtureCeil(e.data.size(), 64);
    } else {
      // Relative to the first large stream for now, as the regions before it have not been sized
      // yet.
      f.firstSector[i] = static_cast<uint32_t>(big);
      big += FixtureCeil(e.data.size(), S);
    }
  }
  f.dirSectors = static_cast<uint32_t>(FixtureCeil((n + options.extraDirSlots) * 128, S));
  f.miniFatSectors = static_cast<uint32_t>(FixtureCeil(mini * 4, S));
  f.miniStreamSectors = static_cast<uint32_t>(FixtureCeil(mini * 64, S));
  const uint64_t data = f.dirSectors + f.miniFatSectors + f.miniStreamSectors + big;
  uint64_t fat = options.minFatSectors, difat = 0;
  // The FAT also has to describe its own sectors and the DIFAT's, so its size is raised until it
  // suffices. With 128 entries per sector and 128 data sectors, one FAT sector leaves 129 to
  // cover, and two cover the resulting 130.
  for (;;) {
    // A DIFAT sector gives up its last slot to the link to the next one, hence per - 1.
    difat = fat > 109 ? FixtureCeil(fat - 109, per - 1) : 0;
    const uint64_t need = FixtureCeil(data + fat + difat, per);
    if (need <= fat) break;
    fat = need;
  }
  f.fatSectors = static_cast<uint32_t>(fat);
  f.difatStart = f.fatSectors;
  f.difatSectors = static_cast<uint32_t>(difat);
  f.dirStart = f.difatStart + f.difatSectors;
  f.miniFatStart = f.dirStart + f.dirSectors;
  f.miniStreamStart = f.miniFatStart + f.miniFatSectors;
  const uint32_t bigStart = f.miniStreamStart + f.miniStreamSectors;
  const uint64_t total = data + fat + difat;
  // The zero fill also supplies stream padding, name terminators and the unused type of spare
  // directory slots.
  f.bytes.assign(f.headerBytes + total * S, 0);

  uint8_t* h = f.bytes.data();
  std::memcpy(h, kCompoundFileSignature.data(), 8);
  PutLE16(h + 24, 0x3E);
  PutLE16(h + 26, options.version);
  PutLE16(h + 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and 6 below for 64-byte mini
  // sectors.
  PutLE16(h + 30, options.version == 4 ? 12 : 9);
  PutLE16(h + 32, 6);
  PutLE32(h + 40, options.version == 4 ? f.dirSectors : 0);
  PutLE32(h + 44, f.fatSectors);
  PutLE32(h + 48, f.dirStart);
  PutLE32(h + 56, 4096);
  PutLE32(h + 60, f.miniFatSectors ? f.miniFatStart : kEnd);
  PutLE32(h + 64, f.miniFatSectors);
  PutLE32(h + 68, f.difatSectors ? f.difatStart : kEnd);
  PutLE32(h + 72, f.difatSectors);
  // FAT sector i is simply sector i, so the index doubles as the sector number.
  for (uint32_t i = 0; i < 109; ++i) PutLE32(h + 76 + 4 * i, i < fat ? i : kFree);
  for (uint32_t d = 0; d < f.difatSectors; ++d) {
    uint8_t* p = f.bytes.data() + f.SectorOffset(f.difatStart + d);
    for (uint32_t i = 0; i + 1 < per; ++i) {
      // Continues after the header's 109 entries: with 512-byte sectors, the second DIFAT sector
      // starts at 109 + 127 = 236.
      const uint64_t k = 109 + uint64_t{d} * (per - 1) + i;
      PutLE32(p + 4 * i, k < fat ? static_cast<uint32_t>(k) : kFree);
    }
    PutLE32(p + 4 * (per - 1), d + 1 < f.difatSectors ? f.difatStart + d + 1 : kEnd);
  }
  // Everything is marked free first, so entries past the last sector stay free. The chains must be
  // written after this or they would be wiped.
  for (uint64_t s = 0; s < fat * per; ++s) f.Set32(f.FatOffset(static_cast<uint32_t>(s)), kFree);
  for (uint32_t s = 0; s < fat; ++s) f.Set32(f.FatOffset(s), 0xFFFFFFFD);
  for (uint32_t s = 0; s < difat; ++s) f.Set32(f.FatOffset(f.difatStart + s), 0xFFFFFFFC);
  // Links count consecutive sectors and ends the last with kEnd; a count of 0 writes nothing.
  auto chain = [&](uint32_t first, uint64_t count) {
    for (uint64_t k = 0; k < count; ++k) {
      f.Set32(f.FatOffset(static_cast<uint32_t>(first + k)), k + 1 < count ? static_cast<uint32_t>(first + k + 1) : kEnd);
    }
  };
  chain(f.dirStart, f.dirSectors);
  chain(f.miniFatStart, f.miniFatSectors);
  chain(f.miniStreamStart, f.miniStreamSectors);
  for (uint64_t s = 0; s < uint64_t{f.miniFatSectors} * per; ++s) f.Set32(f.MiniFatOffset(static_cast<uint32_t>(s)), kFree);
  for (size_t i = 1; i < n; ++i) {
    const FixtureEntry& e = list[i - 1];
    if (e.type != CfbEntryType::kStream || e.data.empty()) continue;
    if (e.data.size() < 4096) {
      const uint64_t count = FixtureCeil(e.data.size(), 64);
      for (uint64_t k = 0; k < count; ++k) {
        const uint32_t s = static_cast<uint32_t>(f.firstSector[i] + k);
        f.Set32(f.MiniFatOffset(s), k + 1 < count ? s + 1 : kEnd);
      }
      const size_t at = f.SectorOffset(f.miniStreamStart) + size_t{f.firstSector[i]} * 64;
      std::copy(e.data.begin(), e.data.end(), f.bytes.begin() + static_cast<ptrdiff_t>(at));
    } else {
      // Turns the relative number into a real sector number. The chain, the copy and the directory
      // entry all use it, so this has to come first.
      f.firstSector[i] += bigStart;
      chain(f.firstSector[i], FixtureCeil(e.data.size(), S));
      std::copy(e.data.begin(), e.data.end(), f.bytes.begin() + static_cast<ptrdiff_t>(f.SectorOffset(f.firstSector[i])));
    }
  }

  // Directory: members of each storage sorted, chained through right siblings.
  std::vector<std::vector<uint32_t>> members(n);
  for (size_t i = 1; i < n; ++i) members[list[i - 1].parent].push_back(static_cast<uint32_t>(i));
  auto nameOf = [&](uint32_t i) { return i == 0 ? std::u16string(u"Root Entry") : list[i - 1].name; };
  // Clears the links of all slots in a separate pass, because the next loop sets sibling links in
  // entries other than the current one and a later reset would erase them.
  for (size_t id = 0; id < n + options.extraDirSlots; ++id) {
    const size_t at = f.EntryOffset(static_cast<uint32_t>(id));
    f.Set32(at + 68, kNone);
    f.Set32(at + 72, kNone);
    f.Set32(at + 76, kNone);
  }
  for (size_t id = 0; id < n; ++id) {
    auto& m = members[id];
    // Siblings must be in name order for a search to work. Equal names keep their list order, so a
    // test can include duplicates.
    std::stable_sort(m.begin(), m.end(), [&](uint32_t a, uint32_t b) { return CompareCfbNames(nameOf(a), nameOf(b)) < 0; });
    const size_t at = f.EntryOffset(static_cast<uint32_t>(id));
    const std::u16string name = nameOf(static_cast<uint32_t>(id));
    for (size_t k = 0; k < name.size(); ++k) f.Set16(at + 2 * k, name[k]);
    // Length in bytes with the closing zero: "Root Entry" has 10 units and gives 22.
    f.Set16(at + 64, static_cast<uint16_t>(2 * name.size() + 2));
    const CfbEntryType type = id == 0 ? CfbEntryType::kRoot : list[id - 1].type;
    f.bytes[at + 66] = static_cast<uint8_t>(type);
    f.bytes[at + 67] = 1;
    if (!m.empty()) f.Set32(at + 76, m[0]);
    // Without left links the tree is a plain list in rising order, which is still a valid search
    // order.
    for (size_t k = 0; k + 1 < m.size(); ++k) f.Set32(f.EntryOffset(m[k]) + 72, m[k + 1]);
    if (id == 0) {
      // The root's stream is the mini stream itself, sized in whole mini sectors.
      f.Set32(at + 116, f.miniStreamSectors ? f.miniStreamStart : kEnd);
      f.Set64(at + 120, mini * 64);
    } else {
      const FixtureEntry& e = list[id - 1];
      std::memcpy(f.bytes.data() + at + 80, e.classId.data(), 16);
      f.Set32(at + 96, e.stateBits);
      if (e.type == CfbEntryType::kStream) {
        // A mini sector number for streams under 4096 bytes, otherwise a regular sector number.
        f.Set32(at + 116, f.firstSector[id]);
        f.Set64(at + 120, e.data.size());
      }
    }
  }
  return f;
}

// Repeatable pseudo-random bytes: the same seed and length give the same data, and the unsigned
// arithmetic wraps by design.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// A file that cannot be opened gives an empty vector, just like an empty file, so callers have to
// check the size.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kw::platform::test
