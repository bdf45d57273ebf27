/*
 * Keeps an editable tree of storages and streams and lays it out as a version 3 compound file. The
 * tree starts as a bare root or is taken over from an open CompoundFile by Load; AddStorage,
 * PutStream and Rename then change nodes that refer to each other by their index in m_nodes, with
 * the root at 0. A loaded stream holds only the index of its entry in the reader, so the reader
 * and the bytes under it must outlive the last Write that needs them. WriteChecked numbers the
 * entries, balances each storage's members and computes the size of every region before it
 * allocates the output and fills it in.
 */
#include "platform/ole/compound_file_builder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/le_bytes.h"
#include "platform/ole/detail/cfb_format.h"

namespace kw::platform {

using namespace cfb;

namespace {

// The output uses 512-byte sectors even when the loaded file had 4096-byte ones. A sector
// therefore holds 128 table numbers or 4 directory entries.
constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kPerSector = kSectorSize / 4;
constexpr uint32_t kEntriesPerSector = kSectorSize / kDirEntrySize;
// One unit of the name field is kept for the terminating zero, which leaves 31.
constexpr uint32_t kMaxNameUnits = kDirNameBytes / 2 - 1;

// Avoids a + b - 1, which could wrap for a large `a`: 513 bytes need 2 sectors of 512, 512 need 1
// and 0 need none.
uint64_t CeilDiv(uint64_t a, uint64_t b) noexcept { return a / b + (a % b != 0); }

// The links of one directory entry in the file written.
struct Links {
  uint32_t left = kNoStream;
  uint32_t right = kNoStream;
  uint32_t child = kNoStream;
  uint8_t color = kBlack;
};

// Directory entry numbers: the root first, then storage by storage (in the order they
// are numbered) each one's members in directory order. The same tree always gets the
// same numbers, however it was edited.
void NumberEntries(const std::vector<CompoundFileBuilder::Node>& nodes, std::vector<uint32_t>& order,
                   std::vector<uint32_t>& idOf) {
  order.assign(1, 0);
  idOf.assign(nodes.size(), kNoStream);
  idOf[0] = 0;
  // `order` grows while it is being walked, so storages added by one pass are expanded by a later
  // one. Sorting touches just the members appended in this pass, because numbers already given out
  // must not move. Nodes that are not reached keep kNoStream in `idOf`.
  for (size_t k = 0; k < order.size(); ++k) {
    const auto& node = nodes[order[k]];
    if (node.type == CfbEntryType::kStream) continue;
    const size_t first = order.size();
    order.insert(order.end(), node.children.begin(), node.children.end());
    std::stable_sort(order.begin() + static_cast<ptrdiff_t>(first), order.end(), [&](uint32_t a, uint32_t b) {
      return CompareCfbNames(nodes[a].name, nodes[b].name) < 0;
    });
    for (size_t i = first; i < order.size(); ++i) idOf[order[i]] = static_cast<uint32_t>(i);
  }
}

// Makes each storage's members a balanced search tree in directory order: the middle
// member at the top, halves below, iteratively. All levels but the deepest are full;
// the deepest is red when it is not full, everything else black, which meets the
// red-black rules (black top, no red node under a red one, one black height). Links are
// directory entry numbers, indexed by them too.
void LinkMembers(const std::vector<CompoundFileBuilder::Node>& nodes, const std::vector<uint32_t>& order,
                 const std::vector<uint32_t>& idOf, std::vector<Links>& links) {
  struct Range {
    size_t lo, hi;   // [lo, hi) of the sorted members
    uint32_t* slot;  // where the subtree's top goes
    uint32_t depth;
  };
  std::vector<Range> stack;
  std::vector<std::pair<uint32_t, uint32_t>> depths;  // entry, depth
  for (size_t id = 0; id < order.size(); ++id) {
    const auto& node = nodes[order[id]];
    if (node.type == CfbEntryType::kStream || node.children.empty()) continue;
    // The members are numbered consecutively in directory order.
    uint32_t lowest = idOf[node.children.front()];
    // `children` is in the order of editing, not of the directory, so its first element need not
    // have the lowest number. Because the numbers are consecutive, `lowest` plus a sorted position
    // gives the member's number without sorting again.
    for (uint32_t c : node.children) lowest = std::min(lowest, idOf[c]);
    const size_t count = node.children.size();
    depths.clear();
    // The stack holds pointers into `links`, so that vector must have its final size before this
    // function is called.
    stack.push_back({0, count, &links[id].child, 0});
    uint32_t deepest = 0;
    while (!stack.empty()) {
      const Range r = stack.back();
      stack.pop_back();
      // With 4 members, position 2 becomes the top, 1 and 3 go below it and 0 goes below 1, giving
      // depths 0, 1, 1 and 2.
      const size_t mid = r.lo + (r.hi - r.lo) / 2;
      const uint32_t member = lowest + static_cast<uint32_t>(mid);
      *r.slot = member;
      depths.emplace_back(member, r.depth);
      deepest = std::max(deepest, r.depth);
      if (r.lo < mid) stack.push_back({r.lo, mid, &links[member].left, r.depth + 1});
      if (mid + 1 < r.hi) stack.push_back({mid + 1, r.hi, &links[member].right, r.depth + 1});
    }
    // For 7 members 8 & 7 is 0, so all are black. For 4 members 5 & 4 is 4, so the single member
    // at depth 2 becomes red; were it black, its path would hold one black node more than the
    // others.
    const bool full = ((uint64_t{count} + 1) & count) == 0;  // count + 1 is a power of two
    for (const auto& [member, depth] : depths) links[member].color = (!full && depth == deepest) ? kRed : kBlack;
  }
}

}  // namespace

CompoundFileBuilder::CompoundFileBuilder() {
  // The root must stay at index 0: numbering starts there and Rename refuses that index.
  m_nodes.emplace_back();
  m_nodes[0].name = u"Root Entry";
  m_nodes[0].type = CfbEntryType::kRoot;
}

DataStatus CompoundFileBuilder::Load(const CompoundFile& source) noexcept {
  try {
    // One node is made per entry at the same index, which is why `parent` and `children` can be
    // copied unchanged. Working on a local vector leaves the present tree intact if memory runs
    // out or the reader has no entries.
    std::vector<Node> nodes(source.Entries().size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const CfbEntry& e = source.Entries()[i];
      Node& n = nodes[i];
      n.name = e.name;
      n.type = e.type;
      n.classId = e.classId;
      n.stateBits = e.stateBits;
      n.creationTime = e.creationTime;
      n.modifiedTime = e.modifiedTime;
      n.parent = e.parent;
      n.children = e.children;
      if (e.type == CfbEntryType::kStream) {
        n.source = static_cast<uint32_t>(i);
        n.size = e.size;
      }
    }
    if (nodes.empty()) return DataStatus::kMalformed;
    m_nodes = std::move(nodes);
    // Only the address is kept. Stream bytes are fetched from the reader during Write.
    m_source = &source;
    return DataStatus::kOk;
  } catch (const std::bad_alloc&) {
    return DataStatus::kOutOfMemory;
  }
}

uint32_t CompoundFileBuilder::FindChild(uint32_t storage, std::u16string_view name) const noexcept {
  if (storage >= m_nodes.size()) return kNoEntry;
  for (uint32_t child : m_nodes[storage].children) {
    if (CompareCfbNames(m_nodes[child].name, name) == 0) return child;
  }
  return kNoEntry;
}

bool CompoundFileBuilder::UsableName(uint32_t storage, std::u16string_view name, uint32_t except) const noexcept {
  if (name.empty() || name.size() > kMaxNameUnits) return false;
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0) return false;
  }
  const uint32_t other = FindChild(storage, name);
  // `except` lets a node keep a name that compares equal to its own, for instance when only the
  // case of its letters changes.
  return other == kNoEntry || other == except;
}

uint32_t CompoundFileBuilder::AddStorage(uint32_t storage, std::u16string_view name) noexcept {
  if (storage >= m_nodes.size() || m_nodes[storage].type == CfbEntryType::kStream) return kNoEntry;
  const uint32_t existing = FindChild(storage, name);
  // Asking for a storage that is already there returns it, so callers may repeat the call. A
  // stream of that name gives kNoEntry.
  if (existing != kNoEntry) return m_nodes[existing].type == CfbEntryType::kStorage ? existing : kNoEntry;
  if (!UsableName(storage, name, kNoEntry)) return kNoEntry;
  try {
    const uint32_t id = static_cast<uint32_t>(m_nodes.size());
    // Space for the child index is reserved first so that adding it below cannot throw. Otherwise
    // a failure there would leave a node that no storage lists, and WriteChecked would then refuse
    // the whole tree.
    m_nodes[storage].children.reserve(m_nodes[storage].children.size() + 1);
    Node node;
    node.name = name;
    node.type = CfbEntryType::kStorage;
    node.parent = storage;
    m_nodes.push_back(std::move(node));
    m_nodes[storage].children.push_back(id);
    return id;
  } catch (const std::bad_alloc&) {
    return kNoEntry;
  }
}

DataStatus CompoundFileBuilder::PutStream(uint32_t storage, std::u16string_view name,
                                          std::span<const uint8_t> bytes) noexcept {
  if (storage >= m_nodes.size() || m_nodes[storage].type == CfbEntryType::kStream) return DataStatus::kMalformed;
  try {
    // Copying before any change means that lack of memory leaves an existing stream's content as
    // it was, and that `bytes` may even point into that content.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    uint32_t id = FindChild(storage, name);
    if (id != kNoEntry) {
      if (m_nodes[id].type != CfbEntryType::kStream) return DataStatus::kMalformed;
    } else {
      if (!UsableName(storage, name, kNoEntry)) return DataStatus::kMalformed;
      id = static_cast<uint32_t>(m_nodes.size());
      m_nodes[storage].children.reserve(m_nodes[storage].children.size() + 1);
      Node node;
      node.name = name;
      node.parent = storage;
      m_nodes.push_back(std::move(node));
      m_nodes[storage].children.push_back(id);
    }
    Node& node = m_nodes[id];
    // Clearing `source` makes Write take the node's own bytes instead of the reader's. A replaced
    // stream keeps its other properties, such as its times and state bits.
    node.source = kNoEntry;
    node.bytes = std::move(copy);
    node.size = node.bytes.size();
    return DataStatus::kOk;
  } catch (const std::bad_alloc&) {
    return DataStatus::kOutOfMemory;
  }
}

DataStatus CompoundFileBuilder::Rename(uint32_t node, std::u16string_view name) noexcept {
  if (node == 0 || node >= m_nodes.size()) return DataStatus::kNotFound;
  // The new name may belong elsewhere in directory order, but `children` needs no update because
  // NumberEntries sorts the members at each Write.
  if (!UsableName(m_nodes[node].parent, name, node)) return DataStatus::kMalformed;
  try {
    m_nodes[node].name = name;
  } catch (const std::bad_alloc&) {
    return DataStatus::kOutOfMemory;
  }
  return DataStatus::kOk;
}

DataStatus CompoundFileBuilder::Write(std::vector<uint8_t>& out) const noexcept {
  try {
    return WriteChecked(out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  } catch (const std::length_error&) {
    out.clear();
    return DataStatus::kOutOfMemory;
  }
}

DataStatus CompoundFileBuilder::WriteChecked(std::vector<uint8_t>& out) const {
  out.clear();
  const size_t n = m_nodes.size();
  std::vector<uint32_t> order, idOf;
  NumberEntries(m_nodes, order, idOf);
  // Every node needs exactly one directory slot, and the code below indexes `order` and `links` by
  // slot up to `n`.
  if (order.size() != n) return DataStatus::kMalformed;  // a node outside the tree
  std::vector<Links> links(n);
  LinkMembers(m_nodes, order, idOf, links);

  // Sizes in sectors: small streams go to the mini stream, the others into sectors.
  std::vector<uint64_t> firstSector(n, kEndOfChain);
  uint64_t miniSectors = 0;
  uint64_t bigSectors = 0;
  for (size_t id = 1; id < n; ++id) {
    const size_t i = order[id];
    const Node& node = m_nodes[i];
    if (node.type != CfbEntryType::kStream || node.size == 0) continue;
    if (node.size < kMiniStreamCutoff) {
      firstSector[i] = miniSectors;
      miniSectors += CeilDiv(node.size, kMiniSectorSize);
    } else {
      firstSector[i] = bigSectors;  // relative to the first stream sector for now
      bigSectors += CeilDiv(node.size, kSectorSize);
    }
  }
  const uint64_t dirSectors = CeilDiv(n, kEntriesPerSector);
  const uint64_t miniFatSectors = CeilDiv(miniSectors, kPerSector);
  const uint64_t miniStreamSectors = CeilDiv(miniSectors * kMiniSectorSize, kSectorSize);
  const uint64_t data = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  uint64_t fat = 0;
  uint64_t difat = 0;
  // The FAT must also cover its own sectors and the DIFAT's, so its size is raised until it
  // suffices. With 128 data sectors the first pass asks for 1, the second for 2 since 129 exceed
  // one FAT sector, and the third finds that 2 cover all 130.
  for (;;) {
    difat = fat > kHeaderDifatEntries ? CeilDiv(fat - kHeaderDifatEntries, kPerSector - 1) : 0;
    const uint64_t need = CeilDiv(data + fat + difat, kPerSector);
    if (need <= fat) break;
    fat = need;
  }
  const uint64_t total = data + fat + difat;
  // The limit counts the header too and is tested before the output is allocated. It also ensures
  // that the sector numbers cast to 32 bits below lose nothing.
  if ((total + 1) * kSectorSize >= (uint64_t{1} << 32)) return DataStatus::kTooLarge;

  // Regions follow one another without gaps, beginning with the FAT at sector 0. FAT sector k is
  // therefore sector k of the file, which the DIFAT entries and setFat rely on.
  const uint64_t difatStart = fat;
  const uint64_t dirStart = difatStart + difat;
  const uint64_t miniFatStart = dirStart + dirSectors;
  const uint64_t miniStreamStart = miniFatStart + miniFatSectors;
  const uint64_t bigStart = miniStreamStart + miniStreamSectors;

  // The zero fill matters: it supplies the name terminators, the padding after stream data, the
  // type of unused directory slots and the directory sector count, which version 3 requires to be
  // 0.
  out.assign(static_cast<size_t>((total + 1) * kSectorSize), 0);
  uint8_t* const file = out.data();
  auto sector = [&](uint64_t s) { return file + (s + 1) * kSectorSize; };

  // Header.
  std::memcpy(file, kCompoundFileSignature.data(), 8);
  PutLE16(file + kHdrMinorVersion, kMinorVersion);
  PutLE16(file + kHdrMajorVersion, 3);
  PutLE16(file + kHdrByteOrder, kByteOrderMark);
  PutLE16(file + kHdrSectorShift, 9);
  PutLE16(file + kHdrMiniSectorShift, kMiniSectorShift);
  PutLE32(file + kHdrFatSectors, static_cast<uint32_t>(fat));
  PutLE32(file + kHdrFirstDirectory, static_cast<uint32_t>(dirStart));
  PutLE32(file + kHdrMiniCutoff, kMiniStreamCutoff);
  PutLE32(file + kHdrFirstMiniFat, miniFatSectors ? static_cast<uint32_t>(miniFatStart) : kEndOfChain);
  PutLE32(file + kHdrMiniFatSectors, static_cast<uint32_t>(miniFatSectors));
  PutLE32(file + kHdrFirstDifat, difat ? static_cast<uint32_t>(difatStart) : kEndOfChain);
  PutLE32(file + kHdrDifatSectors, static_cast<uint32_t>(difat));
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
    PutLE32(file + kHdrDifat + 4 * i, i < fat ? i : kFreeSector);
  }
  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (uint64_t d = 0; d < difat; ++d) {
    uint8_t* p = sector(difatStart + d);
    for (uint32_t i = 0; i + 1 < kPerSector; ++i) {
      // The first slot of the second DIFAT sector holds FAT sector 109 + 127 = 236.
      const uint64_t f = kHeaderDifatEntries + d * (kPerSector - 1) + i;
      PutLE32(p + 4 * i, f < fat ? static_cast<uint32_t>(f) : kFreeSector);
    }
    PutLE32(p + 4 * (kPerSector - 1), d + 1 < difat ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain);
  }

  // FAT: its own sectors, the DIFAT's, then one run per chain; free to the end.
  auto setFat = [&](uint64_t s, uint32_t v) { PutLE32(sector(s / kPerSector) + 4 * (s % kPerSector), v); };
  auto chain = [&](uint64_t first, uint64_t count) {
    for (uint64_t k = 0; k < count; ++k) {
      setFat(first + k, k + 1 < count ? static_cast<uint32_t>(first + k + 1) : kEndOfChain);
    }
  };
  for (uint64_t s = 0; s < fat; ++s) setFat(s, kFatSector);
  for (uint64_t s = 0; s < difat; ++s) setFat(difatStart + s, kDifatSector);
  chain(dirStart, dirSectors);
  chain(miniFatStart, miniFatSectors);
  chain(miniStreamStart, miniStreamSectors);
  for (size_t i = 1; i < n; ++i) {
    const Node& node = m_nodes[i];
    if (node.type == CfbEntryType::kStream && node.size >= kMiniStreamCutoff) {
      // Turns the relative number into a final one. This must happen once, and before the stream
      // bytes and the directory entries are written, since both use the result.
      firstSector[i] += bigStart;
      chain(firstSector[i], CeilDiv(node.size, kSectorSize));
    }
  }
  // The rest of the last FAT sector needs an explicit mark, because the zeros already there would
  // read as links to sector 0.
  for (uint64_t s = total; s < fat * kPerSector; ++s) setFat(s, kFreeSector);

  // Mini FAT.
  auto setMiniFat = [&](uint64_t s, uint32_t v) {
    PutLE32(sector(miniFatStart + s / kPerSector) + 4 * (s % kPerSector), v);
  };
  for (size_t i = 1; i < n; ++i) {
    const Node& node = m_nodes[i];
    if (node.type != CfbEntryType::kStream || node.size == 0 || node.size >= kMiniStreamCutoff) continue;
    const uint64_t count = CeilDiv(node.size, kMiniSectorSize);
    for (uint64_t k = 0; k < count; ++k) {
      // Mini FAT links count mini sectors from the start of the mini stream, so no region start is
      // added here.
      setMiniFat(firstSector[i] + k, k + 1 < count ? static_cast<uint32_t>(firstSector[i] + k + 1) : kEndOfChain);
    }
  }
  for (uint64_t s = miniSectors; s < miniFatSectors * kPerSector; ++s) setMiniFat(s, kFreeSector);

  // Stream bytes: mini streams one after another from the mini stream's first sector,
  // which is contiguous, the others in their own runs.
  for (size_t i = 1; i < n; ++i) {
    const Node& node = m_nodes[i];
    if (node.type != CfbEntryType::kStream || node.size == 0) continue;
    uint8_t* dest = node.size < kMiniStreamCutoff
                        ? sector(miniStreamStart) + firstSector[i] * kMiniSectorSize
                        : sector(firstSector[i]);
    if (node.source != kNoEntry) {
      // Relies on the node's size still being that of the reader's entry, because CopyStream
      // writes that many bytes. PutStream clears `source` whenever it sets a new size.
      m_source->CopyStream(node.source, dest);
    } else {
      std::memcpy(dest, node.bytes.data(), node.bytes.size());
    }
  }

  // Directory: entry numbers as above; the slots left over are empty.
  for (uint64_t slot = 0; slot < dirSectors * kEntriesPerSector; ++slot) {
    uint8_t* e = sector(dirStart + slot / kEntriesPerSector) + (slot % kEntriesPerSector) * kDirEntrySize;
    // An unused slot has type 0 from the zero fill, but its links must be set: a zero there would
    // name the root entry.
    if (slot >= n) {
      PutLE32(e + kDirLeftSibling, kNoStream);
      PutLE32(e + kDirRightSibling, kNoStream);
      PutLE32(e + kDirChild, kNoStream);
      continue;
    }
    const uint32_t i = order[slot];
    const Node& node = m_nodes[i];
    const Links& link = links[slot];
    const size_t units = std::min<size_t>(node.name.size(), kMaxNameUnits);
    for (size_t k = 0; k < units; ++k) PutLE16(e + 2 * k, node.name[k]);
    // The length is in bytes and counts the terminator, so "Data" gives 2 * 4 + 2 = 10.
    PutLE16(e + kDirNameLength, static_cast<uint16_t>(2 * units + 2));
    e[kDirType] = static_cast<uint8_t>(node.type);
    e[kDirColor] = link.color;
    PutLE32(e + kDirLeftSibling, link.left);
    PutLE32(e + kDirRightSibling, link.right);
    PutLE32(e + kDirChild, node.type == CfbEntryType::kStream ? kNoStream : link.child);
    std::memcpy(e + kDirClassId, node.classId.data(), 16);
    PutLE32(e + kDirStateBits, node.stateBits);
    PutLE64(e + kDirCreationTime, node.creationTime);
    PutLE64(e + kDirModifiedTime, node.modifiedTime);
    // The root's start and size describe the mini stream, whose size is a whole number of mini
    // sectors here: streams of 10 and 100 bytes take 1 + 2 of them, which makes 192 bytes.
    // Storages keep zeros in both fields.
    if (slot == 0) {
      PutLE32(e + kDirStart, miniStreamSectors ? static_cast<uint32_t>(miniStreamStart) : kEndOfChain);
      PutLE64(e + kDirSize, miniSectors * kMiniSectorSize);
    } else if (node.type == CfbEntryType::kStream) {
      PutLE32(e + kDirStart, static_cast<uint32_t>(firstSector[i]));
      PutLE64(e + kDirSize, node.size);
    }
  }
  return DataStatus::kOk;
}

}  // namespace kw::platform
