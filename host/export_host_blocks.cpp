// The export's block cursor over the main story, field text across blocks, runs with
// tracked changes, default tab stops and sections dropped inside tables.
#include <algorithm>
#include <queue>

#include "host/export_host_state.h"

namespace kw {

bool NextMainBlock(HostExportState& st, uint32_t options) {
  // Reads the block after the current one into the look-ahead.
  auto readAhead = [&] {
    st.lookAhead.Read(st.current.End(), options);
    st.lookAheadOptions = options;
    st.lookAheadHoldsNext = true;
  };
  if (st.blocksLeft == 0) {
    if (st.blockNumber != 0) return false;
    // First call: the whole story is still ahead.
    st.blocksLeft = st.header.blockCount;
    st.current.SetBuffer(st.doc);
    st.lookAhead.SetBuffer(st.doc);
    st.current.Read(st.header.firstBlockOffset, options);
    --st.blocksLeft;
    st.blockNumber = 1;
    st.lookAheadHoldsNext = false;
    if (st.blocksLeft) readAhead();
    return true;
  }
  --st.blocksLeft;
  ++st.blockNumber;
  if (st.lookAheadHoldsNext) {
    size_t at = st.lookAhead.Start();
    bool needNames = (options & HostBlockReader::kCollectNames) && !(st.lookAheadOptions & HostBlockReader::kCollectNames);
    if (needNames) st.current.Read(at, options);
    else st.current = st.lookAhead;
    if (st.blocksLeft) {
      readAhead();
    } else {
      st.lookAhead.Reset();
      st.lookAhead.SetBuffer(st.doc);
      st.lookAheadHoldsNext = false;
    }
  } else {
    st.current.Read(st.current.End(), options);
    if (st.blocksLeft) readAhead();
  }
  return true;
}

bool FieldContinuesInNextBlock(HostExportState& st, uint16_t fieldId) {
  if (!st.current.Mapped() || st.blocksLeft == 0) return false;
  if (fieldId == 0) fieldId = st.current.Run(st.current.RunCount() - 1).fieldId;
  if (fieldId == 0) return false;
  if (!st.lookAheadHoldsNext) {
    st.lookAhead.SetBuffer(st.doc);
    st.lookAhead.Read(st.current.End(), 0);
    st.lookAheadOptions = 0;
    st.lookAheadHoldsNext = true;
  }
  return st.lookAhead.Run(0).fieldId == fieldId;
}

namespace {
void AppendRunText(const HostBlockReader& r, const HostRun& run, std::u16string& text) {
  auto t = r.Text();
  size_t L = r.TextLength();
  size_t first = std::max<size_t>(run.first, 1);
  size_t end = std::min<size_t>(size_t{run.first} + run.length, L + 1);
  if (first < end) text.append(t.substr(first - 1, end - first));
}
}  // namespace

uint32_t CollectFieldText(HostExportState& st, uint16_t fieldId, std::u16string& text) {
  const HostBlockReader& cur = st.current;
  if (!cur.Mapped() || fieldId == 0) return 0;
  size_t i = 0;
  while (i < cur.RunCount() && cur.Run(i).fieldId != fieldId) ++i;
  if (i == cur.RunCount()) return 0;
  while (i < cur.RunCount() && cur.Run(i).fieldId == fieldId) AppendRunText(cur, cur.Run(i++), text);
  uint32_t after = static_cast<uint32_t>(i + 1);
  if (i < cur.RunCount()) return after;
  // The field runs to the block's end: follow it into the next blocks of the story.
  HostBlockReader next;
  next.SetBuffer(st.doc);
  size_t at = cur.End();
  for (uint32_t left = st.blocksLeft; left > 0; --left) {
    next.Read(at, 0);
    at = next.End();
    size_t j = 0;
    while (j < next.RunCount() && next.Run(j).fieldId == fieldId) AppendRunText(next, next.Run(j++), text);
    if (j < next.RunCount()) break;
  }
  return after;
}

void BuildExportRuns(HostExportState& st) {
  st.runs.clear();
  const HostBlockReader& r = st.current;
  if (!r.Mapped()) return;
  for (size_t i = 0; i < r.RunCount(); ++i) {
    HostRun run = r.Run(i);
    HostExportRun e;
    e.first = run.first;
    e.length = run.length;
    e.fontIndex = run.fontIndex;
    e.baseline = run.baseline;
    e.fieldId = run.fieldId;
    e.fieldFlags = run.fieldFlags;
    e.fieldKind = run.fieldKind;
    e.colour = run.colour;
    e.background = run.background;
    if (auto x = r.RunExt(i)) {
      e.styleIndex = x->styleIndex;
      e.lcid = x->lcid;
      e.option = x->fieldByte;
      e.fieldValue = x->fieldWord;
      e.fieldOption = x->fieldByte2;
    }
    st.runs.push_back(e);
  }
  if (r.RevisionCount() == 0) return;
  std::vector<std::u16string> names = r.Names();
  if (names.empty() && r.NameCount()) ReadBlockNames(r.BlockBytes(), names);
  const uint32_t maxPos = r.TextLength() + 1;
  // A change's first position is the position before its first character (0 at the block
  // start); it covers the characters after it up to its last position, clamped to the block.
  struct Change {
    uint32_t start = 0, last = 0;
    bool insertion = false;
    uint32_t author = 0;
    uint64_t date = 0;
  };
  std::vector<Change> changes;
  std::vector<uint32_t> cuts;
  for (size_t c = 0; c < r.RevisionCount(); ++c) {
    HostRevisionMark m = r.Revision(c);
    const uint16_t kind = m.Kind();
    if (!(kind & (kRevisionInsertion | kRevisionDeletion))) continue;
    const uint32_t start = static_cast<uint32_t>(std::clamp<uint64_t>(uint64_t{m.First()} + 1, 1, maxPos));
    const uint32_t last = std::min(m.Last(), maxPos);
    if (last < start) continue;
    Change ch;
    ch.start = start;
    ch.last = last;
    ch.insertion = (kind & kRevisionInsertion) != 0;
    const uint16_t ni = m.AuthorIndex();
    if (ni && ni <= names.size()) ch.author = st.authors.FindOrAdd(names[ni - 1]);
    ch.date = m.DateTime();
    changes.push_back(ch);
    cuts.push_back(start);
    if (last < maxPos) cuts.push_back(last + 1);
  }
  if (changes.empty()) return;
  // Runs are cut where a change starts or ends, in one pass.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<HostExportRun> cutRuns;
  cutRuns.reserve(st.runs.size() + cuts.size());
  for (const HostExportRun& run : st.runs) {
    HostExportRun piece = run;
    const uint32_t end = run.first + run.length;  // one past the run
    auto cut = std::upper_bound(cuts.begin(), cuts.end(), run.first);
    for (; cut != cuts.end() && *cut < end; ++cut) {
      HostExportRun head = piece;
      head.length = *cut - piece.first;
      cutRuns.push_back(head);
      piece.first = *cut;
      piece.length = end - *cut;
    }
    cutRuns.push_back(piece);
  }
  st.runs.swap(cutRuns);
  // Each run takes the latest change of each kind that covers it: the changes are swept
  // in order of start, the open ones of each kind kept by their place in the block.
  std::vector<size_t> order(changes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return changes[a].start < changes[b].start; });
  std::priority_queue<size_t> open[2];  // insertions, deletions
  size_t next = 0;
  for (HostExportRun& run : st.runs) {
    if (run.length == 0) continue;
    while (next < order.size() && changes[order[next]].start <= run.first) {
      open[changes[order[next]].insertion ? 0 : 1].push(order[next]);
      ++next;
    }
    for (int k = 0; k < 2; ++k) {
      auto& q = open[k];
      // Runs do not straddle a change's end, so a change that started at or before the run
      // covers it unless it ended before it.
      while (!q.empty() && changes[q.top()].last < run.first) q.pop();
      if (q.empty()) continue;
      const Change& ch = changes[q.top()];
      if (ch.last < run.first + run.length - 1) continue;
      if (k == 0) {
        run.inserted = true;
        run.insertAuthor = ch.author;
        run.insertDate = ch.date;
      } else {
        run.deleted = true;
        run.deleteAuthor = ch.author;
        run.deleteDate = ch.date;
      }
    }
  }
}

void SetDefaultTabStop(HostExportState& st, uint32_t distance) {
  st.defaultTab = distance;
  for (size_t i = 0; i < kHostTabStopCount; ++i) {
    uint64_t pos = uint64_t{distance} * (i + 1);
    bool inRange = distance != 0 && pos >= 1 && pos <= 32766;
    st.tabs[i] = inRange ? HostTabStop{1, static_cast<uint16_t>(pos)} : kEmptyTabStop;
    st.tabsRtl[i] = inRange ? HostTabStop{2, static_cast<uint16_t>(pos)} : kEmptyTabStop;
  }
}

void InitPageDefaults(HostExportState& st) {
  if (st.defaultTab == 0 || st.doc.empty()) return;
  HostBlockReader r;
  r.SetBuffer(st.doc);
  r.Read(st.header.firstBlockOffset, 0);
  if (r.Count(HostCount::kParagraphFormats) < 2) return;
  for (size_t i = 0; i < r.Count(HostCount::kParagraphFormats); ++i) {
    HostTabStop t = r.ParagraphFormat(i).tabs[0];
    if (t.kind != 5 && t.position == 32767) {
      SetDefaultTabStop(st, 0);
      return;
    }
  }
}

void DropSectionsInTable(HostExportState& st, size_t rangeIndex, uint16_t lastPosition) {
  uint32_t first = 0, last = 0;
  st.current.SetSectionRangeEnd(rangeIndex, lastPosition, first, last);
  if (!first) return;
  for (HostSectionState& s : st.sectionStates) {
    if (s.block != st.blockNumber || s.rangeIndex < first || s.rangeIndex > last) continue;
    if (s.flags & HostSectionState::kDroppedInTable) continue;
    s.flags |= HostSectionState::kDroppedInTable;
    if (st.liveSections) --st.liveSections;
  }
}

}  // namespace kw
