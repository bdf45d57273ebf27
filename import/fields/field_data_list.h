// The field-data records of one story: what a host field carries beside its runs (a link
// target, a bookmark name, a field's items, a list's entries), kept per table of a block
// and found by field id through an index, so that adding, removing and renumbering stay
// linear in the story's fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kw {

class ByteWriter;
struct RunRecord;

// A field-data record as the import builds it: field id (32 bits while the story is built;
// a block keeps the low 16), kind, value word and data bytes.
struct FieldDataRecord {
  uint32_t id = 0;
  uint8_t kind = 0;
  uint32_t value = 0;
  std::vector<uint8_t> data;

  void Clear() {
    id = 0;
    kind = 0;
    value = 0;
    data.clear();
  }
  // The data as UTF-16 units (two bytes each, an odd last byte ignored).
  void SetUnits(std::u16string_view units);
};

// A map from field id to a u32 value: ids are handed out from 1 on in a story, so most
// of them index a vector; the rare large one goes to a hash map.
class FieldIdMap {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t Find(uint32_t id) const {
    if (id < kDense) return id < m_dense.size() ? m_dense[id] : kNone;
    auto it = m_sparse.find(id);
    return it == m_sparse.end() ? kNone : it->second;
  }
  void Set(uint32_t id, uint32_t value) {
    if (id < kDense) {
      if (m_dense.size() <= id) m_dense.resize(std::max<size_t>(size_t{id} + 1, m_dense.size() * 2), kNone);
      m_dense[id] = value;
    } else {
      m_sparse[id] = value;
    }
  }
  void Erase(uint32_t id) {
    if (id < kDense) {
      if (id < m_dense.size()) m_dense[id] = kNone;
    } else {
      m_sparse.erase(id);
    }
  }
  void Clear() {
    m_dense.clear();
    m_sparse.clear();
  }

 private:
  static constexpr uint32_t kDense = 1u << 22;
  std::vector<uint32_t> m_dense;
  std::unordered_map<uint32_t, uint32_t> m_sparse;
};

class FieldDataList {
 public:
  static constexpr size_t kHeadSize = 14;

  // The record with the record's id, added (as a copy) when there is none.
  const FieldDataRecord& FindOrAdd(const FieldDataRecord& record);
  const FieldDataRecord* Find(uint32_t id) const;
  // Removes the record with this id; whether there was one.
  bool RemoveById(uint32_t id);
  // Copies into `destination`: every record (id 0) or the record of `id`. A distinct
  // destination is emptied first; with destination == source, id 0 keeps everything and
  // another id keeps only that record.
  static void Copy(FieldDataList& destination, const FieldDataList& source, uint32_t id);
  // Puts the records into the order in which the runs first carry their ids and drops the
  // records of fields that no run carries.
  void SortByRuns(std::span<const RunRecord> runs);
  // Gives every record whose id is in `newIds` its new id, drops the others and orders the
  // records by their new ids.
  void Renumber(const std::unordered_map<uint32_t, uint32_t>& newIds);

  uint32_t Count() const noexcept { return m_live; }
  bool Empty() const noexcept { return m_live == 0; }
  // Bytes of the serialised records (14-byte head and data each).
  uint64_t ByteSize() const noexcept { return m_bytes; }
  void Clear();
  // The records in order.
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : m_slots)
      if (s.live) f(s.record);
  }
  // Order access for the story splitter; valid while nothing is removed.
  std::vector<const FieldDataRecord*> InOrder() const;
  void Append(const FieldDataRecord& record);
  // Head (u16 id, u8 kind, 3 zero bytes, u32 value, u32 length) and data of every record.
  void Write(ByteWriter& out) const;

 private:
  struct Slot {
    FieldDataRecord record;
    bool live = false;
  };
  void CompactIfSparse();
  void Rebuild(std::vector<Slot> slots);

  std::vector<Slot> m_slots;
  FieldIdMap m_index;  // id -> slot
  uint32_t m_live = 0;
  uint64_t m_bytes = 0;
};

}  // namespace kw
