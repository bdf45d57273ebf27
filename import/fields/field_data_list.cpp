/*
 * Keeps records in slots in the order they were added, with an index from field id to slot
 * position beside them. Append adds at the end, and RemoveById marks a slot dead, which later
 * passes skip until CompactIfSparse drops it. SortByRuns, Renumber and compaction collect the
 * surviving slots in a new vector and hand it to Rebuild, which derives index, live count and byte
 * total afresh. Slots may only move together with such a rebuild, as the index stores positions.
 */
#include "import/fields/field_data_list.h"

#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "import/paragraph_builder.h"

namespace kw {

void FieldDataRecord::SetUnits(std::u16string_view units) {
  data.resize(units.size() * 2);
  for (size_t i = 0; i < units.size(); ++i) StoreLE16(data.data() + 2 * i, units[i]);
}

// A record already held under this id is returned unchanged, even if its other members differ. The
// reference points into the slot vector, so a later addition or compaction can invalidate it.
const FieldDataRecord& FieldDataList::FindOrAdd(const FieldDataRecord& record) {
  if (const FieldDataRecord* found = Find(record.id)) return *found;
  Append(record);
  return m_slots.back().record;
}

void FieldDataList::Append(const FieldDataRecord& record) {
  // The limit leaves room for the 14-byte head: 0xFFFFFFF0 + 14 still fits the 32 bits that Write
  // gives a length.
  if (record.data.size() > 0xFFFFFFF0u) ThrowError(err::kInconsistentData);
  m_index.Set(record.id, static_cast<uint32_t>(m_slots.size()));
  m_slots.push_back({record, true});
  ++m_live;
  m_bytes += kHeadSize + record.data.size();
}

const FieldDataRecord* FieldDataList::Find(uint32_t id) const {
  const uint32_t slot = m_index.Find(id);
  return slot == FieldIdMap::kNone ? nullptr : &m_slots[slot].record;
}

bool FieldDataList::RemoveById(uint32_t id) {
  const uint32_t slot = m_index.Find(id);
  if (slot == FieldIdMap::kNone) return false;
  Slot& s = m_slots[slot];
  m_index.Erase(id);
  s.live = false;
  // The size has to be subtracted before the data is emptied, or the total would drop by the head
  // alone.
  m_bytes -= kHeadSize + s.record.data.size();
  s.record.data = {};
  --m_live;
  CompactIfSparse();
  return true;
}

void FieldDataList::CompactIfSparse() {
  // Removed records leave holes; the list is packed again once they outnumber the rest,
  // so removals stay constant time on average.
  const size_t dead = m_slots.size() - m_live;
  // With 64 dead slots, 64 live ones trigger packing and 65 do not; the floor of 64 spares small
  // lists repeated passes.
  if (dead < 64 || dead < m_live) return;
  std::vector<Slot> kept;
  kept.reserve(m_live);
  for (Slot& s : m_slots)
    if (s.live) kept.push_back(std::move(s));
  Rebuild(std::move(kept));
}

void FieldDataList::Rebuild(std::vector<Slot> slots) {
  m_slots = std::move(slots);
  m_index.Clear();
  m_live = 0;
  m_bytes = 0;
  for (uint32_t i = 0; i < m_slots.size(); ++i) {
    if (!m_slots[i].live) continue;
    m_index.Set(m_slots[i].record.id, i);
    ++m_live;
    m_bytes += kHeadSize + m_slots[i].record.data.size();
  }
}

void FieldDataList::Clear() {
  m_slots.clear();
  m_index.Clear();
  m_live = 0;
  m_bytes = 0;
}

void FieldDataList::Copy(FieldDataList& destination, const FieldDataList& source, uint32_t id) {
  // Clearing the destination first would empty the source too, so the one record goes through a
  // temporary list.
  if (&destination == &source) {
    if (id == 0) return;
    FieldDataList kept;
    if (const FieldDataRecord* r = source.Find(id)) kept.Append(*r);
    destination = std::move(kept);
    return;
  }
  destination.Clear();
  if (id == 0) {
    source.ForEach([&](const FieldDataRecord& r) { destination.Append(r); });
  } else if (const FieldDataRecord* r = source.Find(id)) {
    destination.Append(*r);
  }
}

void FieldDataList::SortByRuns(std::span<const RunRecord> runs) {
  std::vector<Slot> ordered;
  ordered.reserve(m_live);
  uint32_t previous = 0;
  for (const RunRecord& run : runs) {
    if (run.fieldId != 0 && run.fieldId != previous) {
      const uint32_t slot = m_index.Find(run.fieldId);
      if (slot != FieldIdMap::kNone) {
        ordered.push_back(std::move(m_slots[slot]));
        // Erasing the entry keeps a later run with the same id from taking the moved-out slot
        // again: runs 5, 0, 5, 3 give the order 5, 3.
        m_index.Erase(run.fieldId);
      }
    }
    previous = run.fieldId;
  }
  Rebuild(std::move(ordered));
}

void FieldDataList::Renumber(const std::unordered_map<uint32_t, uint32_t>& newIds) {
  std::vector<Slot> kept;
  kept.reserve(m_live);
  for (Slot& s : m_slots) {
    if (!s.live) continue;
    auto it = newIds.find(s.record.id);
    if (it == newIds.end()) continue;  // a field that no run carries
    s.record.id = it->second;
    kept.push_back(std::move(s));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Slot& a, const Slot& b) { return a.record.id < b.record.id; });
  Rebuild(std::move(kept));
}

std::vector<const FieldDataRecord*> FieldDataList::InOrder() const {
  std::vector<const FieldDataRecord*> out;
  out.reserve(m_live);
  ForEach([&](const FieldDataRecord& r) { out.push_back(&r); });
  return out;
}

void FieldDataList::Write(ByteWriter& out) const {
  ForEach([&](const FieldDataRecord& r) {
    // Only the low 16 bits go out, so id 0x10005 is written as 5.
    out.U16(static_cast<uint16_t>(r.id));
    out.U8(r.kind);
    out.Zeros(3);
    out.U32(r.value);
    out.U32(static_cast<uint32_t>(r.data.size()));
    out.Bytes(r.data);
  });
}

}  // namespace kw
