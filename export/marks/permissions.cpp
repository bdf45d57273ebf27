// Editable ranges: the permission records of a story's blocks, merged where a range runs on
// into the next block, turned into ordered start and end events and written as
// w:permStart and w:permEnd; each start written marks the document as protected with
// editable ranges.
#include <algorithm>
#include <map>
#include <tuple>

#include "export/export.h"
#include "export/marks/mark_events.h"
#include "export/wml_out.h"

namespace kw {

using wml::Add;
using wml::Set;

namespace {

// The values a range that runs on into the next block has in both blocks.
struct RangeKey {
  uint16_t v8 = 0;
  uint32_t v10 = 0;
  uint8_t v14 = 0;
  uint32_t v15 = 0;
  uint32_t editor = 0;
  bool operator<(const RangeKey& o) const {
    return std::tie(v8, v10, v14, v15, editor) < std::tie(o.v8, o.v10, o.v14, o.v15, o.editor);
  }
};

// Ranges ending at the end of the blocks read so far, by key, in collection order, with
// the first not yet taken.
struct OpenRanges {
  std::vector<uint32_t> records;
  size_t next = 0;
};

}  // namespace

void CExport::CollectPermissionRanges(size_t storyOffset, size_t blockCount) {
  std::vector<CollectedPermission> records;
  UniqueStringTable& editors = m_root->m_permissions.editors;
  HostBlockReader r;
  r.SetBuffer(m_host.doc);
  size_t offset = storyOffset;
  uint64_t base = 0;
  bool continues = false;
  std::map<RangeKey, OpenRanges> open;
  for (size_t b = 0; b < blockCount; ++b) {
    r.Read(offset, 0);
    offset = r.End();
    const uint32_t length = r.TextLength();
    std::map<RangeKey, OpenRanges> runOn;  // the ranges that reach this block's end
    bool reachesEnd = false;
    const uint32_t count = r.PermissionCount();
    std::vector<std::u16string> names;
    if (count != 0) ReadBlockNames(r.BlockBytes(), names);
    for (uint32_t i = 0; i < count; ++i) {
      const HostPermissionRange p = r.Permission(i);
      const uint16_t n = p.NameIndex();
      RangeKey key{p.U16(8), p.U32(10), p.raw[14], p.U32(15), 0};
      bool newEditor = false;
      if (n != 0) {
        // An editor that names nobody is no editor: the range is not written at all.
        if (n > names.size() || names[n - 1].empty()) continue;
        key.editor = editors.Add(names[n - 1], newEditor);
      }
      const uint32_t first = p.First();
      const uint32_t last = std::max(p.First(), p.Last());
      const auto clampAbs = [&](uint32_t at) {
        return static_cast<uint32_t>(std::min<uint64_t>(base + at, kNoMarkPosition - 1));
      };
      uint32_t index = UINT32_MAX;
      if (first == 0 && continues && !newEditor) {
        auto it = open.find(key);
        if (it != open.end() && it->second.next < it->second.records.size()) {
          index = it->second.records[it->second.next++];
          records[index].end = clampAbs(last);
        }
      }
      if (index == UINT32_MAX) {
        index = static_cast<uint32_t>(records.size());
        records.push_back({clampAbs(first), clampAbs(last), 0, key.editor});
      }
      if (last == length) {
        reachesEnd = true;
        runOn[key].records.push_back(index);
      }
    }
    // A block without text leaves the ranges that reached the end before it open.
    if (length == 0) {
      for (auto& [key, o] : open)
        for (size_t k = o.next; k < o.records.size(); ++k) runOn[key].records.push_back(o.records[k]);
      reachesEnd = reachesEnd || continues;
    }
    for (auto& [key, o] : runOn) std::sort(o.records.begin(), o.records.end());
    open = std::move(runOn);
    continues = reachesEnd;
    base += length;
  }
  for (CollectedPermission& rec : records) rec.id = m_root->NextMarkId();
  BuildPermissionEvents(records);
}

void CExport::BuildPermissionEvents(std::span<const CollectedPermission> records) {
  PendingMarks<PermissionRange>& events = m_permissions.events;
  events.Clear();
  std::vector<MarkRange> ranges(records.size());
  for (size_t i = 0; i < records.size(); ++i) ranges[i] = {records[i].start, std::max(records[i].start, records[i].end)};
  const std::vector<MarkEventRef> order = OrderPermissionEvents(ranges);
  events.items.resize(order.size());
  std::vector<uint32_t> startAt(records.size(), 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const MarkEventRef& ref = order[k];
    const CollectedPermission& rec = records[ref.range];
    PermissionRange& e = events.items[k];
    e.start = ranges[ref.range].start;
    e.end = ranges[ref.range].end;
    e.position = ref.end ? e.end : e.start;
    e.id = rec.id;
    e.editor = rec.editor;
    e.kind = ref.end ? MarkKind::kEnd : MarkKind::kStart;
    if (!ref.end) {
      startAt[ref.range] = static_cast<uint32_t>(k);
    } else {
      e.partner = startAt[ref.range];
      events.items[e.partner].partner = static_cast<uint32_t>(k);
    }
  }
}

void CExport::AdvancePermissionEvents() {
  PendingMarks<PermissionRange>& events = m_permissions.events;
  if (events.cursor != 0) {
    // The events written so far go; partners of those that stay move with them (an end
    // whose start went keeps what it needs: whether it was refused).
    const auto gone = static_cast<uint32_t>(events.cursor);
    events.items.erase(events.items.begin(), events.items.begin() + static_cast<std::ptrdiff_t>(gone));
    for (PermissionRange& e : events.items) e.partner = e.partner >= gone ? e.partner - gone : 0;
    events.cursor = 0;
  }
  SplitPermissionsOverCells();
}

bool CExport::WritePermStart(PermissionRange& event, CWmlDomNode* node) {
  const UniqueStringTable& editors = m_root->m_permissions.editors;
  if (event.editor != 0 && event.editor > editors.Count()) {
    event = PermissionRange{};
    return false;
  }
  if (!node) return false;
  CWmlDomNode* start = Add(node, El::permStart);
  wml::SetInt(start, At::id, event.id);
  if (event.editor != 0) Set(start, At::ed, editors.At(event.editor));
  else Set(start, At::edGrp, u"everyone");
  if (event.column >= 0) {
    wml::SetInt(start, At::colFirst, event.column);
    wml::SetInt(start, At::colLast, event.column);
  }
  return true;
}

bool CExport::WritePermEnd(const PermissionRange& event, CWmlDomNode* node) {
  if (!node) return false;
  wml::SetInt(Add(node, El::permEnd), At::id, event.id);
  return true;
}

void CExport::FlushPermissions(CWmlDomNode* node, MarkDue due) {
  PendingMarks<PermissionRange>& events = m_permissions.events;
  if (!node) {
    if (due == MarkDue::kAll) events.Clear();
    return;
  }
  SkipMovedPermissions();
  while (!events.Done() && IsMarkDue(events.NextPosition(), due)) {
    PermissionRange& e = events.items[events.cursor];
    if (e.moved) {
      // Written by the table as pairs over its cells.
    } else if (e.kind == MarkKind::kStart) {
      const size_t partner = e.partner;
      if (WritePermStart(e, node)) {
        m_root->m_flags |= expflag::kEditableRanges;
      } else if (partner < events.items.size()) {
        // A start refused takes its end with it; the flush goes on.
        events.items[partner].refused = true;
      }
    } else if (!e.refused) {
      WritePermEnd(e, node);
    }
    ++events.cursor;
    SkipMovedPermissions();
  }
  if (due == MarkDue::kAll) events.Clear();
}

void CExport::SkipMovedPermissions() {
  // The next event due is never one that the table writes, so that its position neither
  // splits a run nor holds back the events after it.
  PendingMarks<PermissionRange>& events = m_permissions.events;
  while (!events.Done() && events.items[events.cursor].moved) ++events.cursor;
}

void CExport::FlushPermissionsBefore(CWmlDomNode* node) { FlushPermissions(node, MarkDue::kBefore); }
void CExport::FlushPermissionsAt(CWmlDomNode* node) { FlushPermissions(node, MarkDue::kAtOrBefore); }
void CExport::FlushAllPermissions(CWmlDomNode* node) { FlushPermissions(node, MarkDue::kAll); }

}  // namespace kw
