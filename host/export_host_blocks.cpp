// The export's block cursor over the main story, field text across blocks, runs with
// tracked changes, default tab stops and sections dropped inside tables.
#include <algorithm>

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
  // Splits the run holding `pos` so that a run starts there.
  auto splitAt = [&](uint32_t pos) {
    for (size_t i = 0; i < st.runs.size(); ++i) {
      HostExportRun& run = st.runs[i];
      if (run.first < pos && pos < run.first + run.length) {
        HostExportRun tail = run;
        tail.first = pos;
        tail.length = run.first + run.length - pos;
        run.length = pos - run.first;
        st.runs.insert(st.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        return;
      }
    }
  };
  for (size_t c = 0; c < r.RevisionCount(); ++c) {
    HostRevisionMark m = r.Revision(c);
    uint16_t kind = m.Kind();
    if (!(kind & (kRevisionInsertion | kRevisionDeletion))) continue;
    // Host positions are clamped to the block before they split anything.
    uint32_t first = std::clamp<uint32_t>(m.First(), 1, maxPos);
    uint32_t last = std::clamp<uint32_t>(m.Last(), first, maxPos);
    splitAt(first);
    if (last < maxPos) splitAt(last + 1);
    uint32_t author = 0;
    uint16_t ni = m.AuthorIndex();
    if (ni && ni <= names.size()) author = st.authors.FindOrAdd(names[ni - 1]);
    for (HostExportRun& run : st.runs) {
      if (run.length == 0 || run.first < first || run.first + run.length - 1 > last) continue;
      if (kind & kRevisionInsertion) {
        run.inserted = true;
        run.insertAuthor = author;
        run.insertDate = m.DateTime();
      } else {
        run.deleted = true;
        run.deleteAuthor = author;
        run.deleteDate = m.DateTime();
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
