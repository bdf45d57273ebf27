// The field-data records of one story: what a host field carries beside its runs (a link
// target, a bookmark name, a field's items, a list's entries), kept per table of a block
// and found by field id through an index, so that adding, removing and renumbering stay
// linear in the story's fields.
#pragma once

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
  std::unordered_map<uint32_t, uint32_t> m_index;  // id -> slot
  uint32_t m_live = 0;
  uint64_t m_bytes = 0;
};

}  // namespace kw
