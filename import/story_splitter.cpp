// Long stories: a host block addresses its characters with 16-bit positions, so a main or
// text-frame story of more than 20000 characters is cut into pieces at paragraph ends
// (or, inside one very long paragraph, at a line break or a forced break), and a header or
// footer story is cut to what one block can hold.
//
// The pieces are copied from the front of the builder through an offset cursor: nothing is
// erased from the front, so a long story costs one pass over its records. Host tables are
// never divided: a piece ends at a table's start, a row end or a table end, or at a
// paragraph end before the next table.
#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "drawing/drawing_objects.h"
#include "host/host_format.h"
#include "import/paragraph_builder.h"

namespace kw {

class StorySplitter {
 public:
  explicit StorySplitter(ParagraphBuilder& source) : m_src(source) {
    if (!m_src.m_paragraphs.empty()) m_paraFirst = m_src.m_paragraphs.front().first;
    if (!m_src.m_runs.empty()) m_runFirst = m_src.m_runs.front().first;
    if (!m_src.m_sectionMarks.empty()) m_markFirst = m_src.m_sectionMarks.front().first;
    m_paraMap.assign(m_src.m_paraFormats.Size() + 1, 0);
    m_charMap.assign(m_src.m_charFormats.Size() + 1, 0);
    m_cellMap.assign(m_src.m_tables.cellFormats.Size() + 1, 0);
    m_degraded.assign(m_src.m_tables.tables.size(), false);
    // After the renumbering the records stand in the order of the runs' fields.
    m_fieldData[0] = m_src.m_fieldData0.InOrder();
    m_fieldData[1] = m_src.m_fieldData1.InOrder();
  }

  void Run(TBlockList& blocks) {
    BuildPoints();
    for (;;) {
      const uint32_t t = Remaining();
      if (t < 20001) break;
      bool forced = false;
      const uint32_t p = ChooseSplit(t, forced);
      if (p == 0) ThrowError(err::kInternal);  // a split must make progress
      if (p + 1 >= t) break;
      TakePiece(p, forced, blocks);
    }
    TakeRest(blocks);
    m_src.Clear();
  }

 private:
  uint32_t Remaining() const { return static_cast<uint32_t>(m_src.m_text.size() - m_base); }

  // Field kind of the run holding the story position `pos` (0 outside runs).
  uint8_t FieldKindAt(uint32_t pos) const {
    const auto& runs = m_src.m_runs;
    auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                               [](uint32_t q, const RunRecord& r) { return q < r.first; });
    if (it == runs.begin()) return 0;
    --it;
    return pos < it->first + it->length ? it->fieldKind : 0;
  }

  // The candidate points after the cursor, relative to it: a table's start (kind 0, when it
  // does not touch the previous point), each row end of a table of single rows and the end
  // of a table of joined rows (kind 1), and the story's end. Nested tables give no point.
  void BuildPoints() {
    m_points.clear();
    m_point = 0;
    const auto& tables = m_src.m_tables.tables;
    const auto& cells = m_src.m_tables.cells;
    const uint64_t base = m_base;
    const uint32_t t = Remaining();
    uint64_t previous = 0;
    uint64_t handledLast = 0;
    for (size_t k = m_ti; k < tables.size(); ++k) {
      if (m_degraded[k]) continue;
      const TableEntry& e = tables[k];
      const uint64_t count = uint64_t{e.rows} * e.columns;
      if (count == 0 || e.firstCell + count > cells.size()) continue;
      const uint64_t first = cells[e.firstCell].first;
      const uint64_t last = cells[e.firstCell + count - 1].last;
      if (last < handledLast) continue;  // nested in the table just handled
      if (first < base + 1) continue;
      const uint64_t relFirst = first - base, relLast = last - base;
      if (relFirst > previous + 1) m_points.push_back({static_cast<uint32_t>(relFirst - 1), 0, k});
      if (e.multiRow == 0) {
        for (uint32_t row = 0; row < e.rows; ++row) {
          const uint64_t end = cells[e.firstCell + uint64_t{row + 1} * e.columns - 1].last;
          m_points.push_back({static_cast<uint32_t>(end - base), 1, k});
        }
      } else {
        m_points.push_back({static_cast<uint32_t>(relLast), 1, k});
      }
      previous = m_points.back().position;
      handledLast = last;
    }
    if (!m_points.empty() && m_points.back().position + 1 == t) m_points.back().position = t;
    else m_points.push_back({t, 0, kNoTable});
  }

  // The points at or before p are passed; the rest move down with the cursor.
  void PassPoints(uint32_t p) {
    while (m_point < m_points.size() && m_points[m_point].position <= p) ++m_point;
    for (size_t k = m_point; k < m_points.size(); ++k) m_points[k].position -= p;
  }

  // The number of characters of the next piece (positions relative to the cursor).
  uint32_t ChooseSplit(uint32_t t, bool& forced) {
    for (;;) {
      if (m_point >= m_points.size()) ThrowError(err::kInternal);
      const CandidatePoint x = m_points[m_point];
      if (x.position < 10000) {
        uint32_t p = x.position;
        for (size_t k = m_point + 1; k < m_points.size(); ++k) {
          if (m_points[k].position < 10000) {
            p = m_points[k].position;
            continue;
          }
          if (m_points[k].position > 20000) return p;
          // The last point that is at most 20000.
          while (k < m_points.size() && m_points[k].position <= 20000) p = m_points[k++].position;
          return p;
        }
        return p;
      }
      if (x.kind == 1) {
        if (x.position <= ParagraphBuilder::kMaxBlockCharacters) return x.position;
        // A host table longer than a block can hold is read as paragraphs, with the tables
        // nested in it; the story is cut at its paragraph ends.
        Degrade(x.table);
        continue;
      }
      if (x.position <= 20000) return x.position;
      return ChooseParagraphEnd(t, x.position, forced);
    }
  }

  void Degrade(size_t table) {
    const auto& tables = m_src.m_tables.tables;
    if (table >= tables.size()) ThrowError(err::kInternal);
    const TableEntry& e = tables[table];
    m_degraded[table] = true;
    // The entries nested in it are those whose cells lie inside its cell range.
    for (size_t k = table + 1; k < tables.size() && tables[k].firstCell < e.endCell; ++k) m_degraded[k] = true;
    BuildPoints();
  }

  uint32_t ChooseParagraphEnd(uint32_t t, uint32_t x, bool& forced) {
    const auto& paras = m_src.m_paragraphs;
    auto relEnd = [&](size_t k) {
      uint32_t e = paras[k].last - static_cast<uint32_t>(m_base);
      return e + 1 >= t ? t : e;
    };
    if (m_pi >= paras.size()) ThrowError(err::kInternal);
    const uint32_t firstEnd = relEnd(m_pi);
    if (firstEnd < 20001) {
      uint32_t suitable = 0, previous = 0;
      for (size_t k = m_pi; k < paras.size(); ++k) {
        const uint32_t e = relEnd(k);
        if (e > 63999) return suitable ? suitable : previous;
        if (x <= e) return x;
        if (FieldKindAt(static_cast<uint32_t>(m_base) + e) == 0) {
          suitable = e;
          if (e >= 20000) return e;
        }
        if (e >= 20000 && suitable) return suitable;
        previous = e;
      }
      return suitable ? suitable : x;
    }
    if (firstEnd <= 64000) return firstEnd;
    // One paragraph longer than a block can hold: break it at its last line break in the
    // range, or force a break.
    std::u16string& text = m_src.m_text;
    for (size_t j = 63999; j >= 40000; --j) {
      if (text[m_base + j] == 0x000B) {
        text[m_base + j] = kParagraphEnd;
        return static_cast<uint32_t>(j + 1);
      }
    }
    forced = true;
    return 64000;
  }

  // The host tables that end at or before the piece's last character move to it, their
  // positions lowered by the cursor and their cell formats copied in order of first use.
  void CopyTables(ParagraphBuilder& piece, uint32_t p, bool whole) {
    auto& src = m_src.m_tables;
    TableRecords& out = piece.m_tables;
    const uint64_t base = m_base;
    const uint64_t limit = base + p;
    while (m_ti < src.tables.size()) {
      const TableEntry& e = src.tables[m_ti];
      const uint64_t count = uint64_t{e.rows} * e.columns;
      if (e.firstCell + count > src.cells.size()) ThrowError(err::kInternal);
      if (!whole) {
        const uint64_t first = count ? src.cells[e.firstCell].first : 0;
        const uint64_t last = count ? src.cells[e.firstCell + count - 1].last : 0;
        if (first > limit) break;
        // A split point never falls inside a host table.
        if (last > limit && !m_degraded[m_ti]) ThrowError(err::kInternal);
      }
      if (!m_degraded[m_ti]) {
        TableEntry copy = e;
        copy.firstCell = static_cast<uint32_t>(out.cells.size());
        copy.endCell = static_cast<uint32_t>(out.cells.size() + (e.endCell - e.firstCell));
        out.tables.push_back(copy);
        for (uint64_t c = e.firstCell; c < e.firstCell + count; ++c) {
          CellEntry cell = src.cells[c];
          cell.first = static_cast<uint32_t>(cell.first - base);
          cell.last = static_cast<uint32_t>(cell.last - base);
          if (!whole)
            cell.format = MapFirstUse(m_cellMap, m_cellTouched, src.cellFormats, out.cellFormats, cell.format);
          out.cells.push_back(cell);
        }
      }
      ++m_ti;
    }
    if (whole) {
      out.cellFormats = src.cellFormats;
      out.CompactCellFormats(false);
    }
    ResetMap(m_cellMap, m_cellTouched);
  }

  // New number of an old format index: in order of first use for pieces.
  template <class Table>
  static uint32_t MapFirstUse(std::vector<uint32_t>& map, std::vector<uint32_t>& touched, const Table& from,
                              Table& to, uint32_t index) {
    if (index == 0 || index >= map.size()) return 0;
    if (map[index] == 0) {
      map[index] = to.Append(from.At(index));
      touched.push_back(index);
    }
    return map[index];
  }
  static void ResetMap(std::vector<uint32_t>& map, std::vector<uint32_t>& touched) {
    for (uint32_t i : touched) map[i] = 0;
    touched.clear();
  }

  // Copies `count` characters, the records they hold and the section marks they touch
  // into `piece`; `whole` says that the piece takes everything that is left.
  void CopyRecords(ParagraphBuilder& piece, uint32_t p, bool forced, bool whole) {
    const uint32_t base = static_cast<uint32_t>(m_base);
    piece.m_text.assign(m_src.m_text, m_base, p);
    if (forced) piece.m_text.push_back(kParagraphEnd);
    for (char16_t ch : std::u16string_view(piece.m_text).substr(0, p))
      if (IsAnchorChar(ch)) ++piece.objectCount;
    m_src.objectCount -= std::min(m_src.objectCount, piece.objectCount);
    MoveObjects(piece, base, p, whole);

    // Paragraphs.
    auto& paras = m_src.m_paragraphs;
    while (m_pi < paras.size()) {
      ParagraphRecord rec = paras[m_pi];
      rec.first = m_paraFirst - base;
      const uint32_t last = rec.last - base;
      rec.formatIndex = whole ? rec.formatIndex
                              : MapFirstUse(m_paraMap, m_paraTouched, m_src.m_paraFormats, piece.m_paraFormats,
                                            rec.formatIndex);
      if (whole || last <= p) {
        rec.last = last;
        piece.m_paragraphs.push_back(rec);
        ++m_pi;
        if (m_pi < paras.size()) m_paraFirst = paras[m_pi].first;
        if (!whole && last == p) break;
      } else {
        rec.last = static_cast<uint32_t>(piece.m_text.size());
        piece.m_paragraphs.push_back(rec);
        m_paraFirst = base + p + 1;
        break;
      }
    }

    // Runs.
    auto& runs = m_src.m_runs;
    while (m_ri < runs.size()) {
      RunRecord run = runs[m_ri];
      const uint32_t remaining = run.first + run.length - m_runFirst;
      const uint32_t relFirst = m_runFirst - base;
      if (!whole && relFirst > p) break;
      run.first = relFirst;
      if (!whole)
        run.formatIndex = static_cast<uint16_t>(
            MapFirstUse(m_charMap, m_charTouched, m_src.m_charFormats, piece.m_charFormats, run.formatIndex));
      if (whole || relFirst + remaining - 1 <= p) {
        run.length = remaining;
        piece.m_runs.push_back(run);
        ++m_ri;
        if (m_ri < runs.size()) m_runFirst = runs[m_ri].first;
      } else {
        run.length = p - relFirst + 1;
        piece.m_runs.push_back(run);
        m_runFirst = base + p + 1;
        break;
      }
    }
    if (forced && !piece.m_runs.empty()) {
      RunRecord& last = piece.m_runs.back();
      if (last.length == 0 && last.fieldKind != 0) {
        RunRecord plain = last;
        plain.first = last.first;
        plain.length = 1;
        plain.fieldId = 0;
        plain.fieldKind = 0;
        plain.fieldFlags = 0;
        plain.dataByte = 0;
        plain.dataWord = 0;
        plain.dataByte2 = 0;
        piece.m_runs.push_back(plain);
      } else {
        ++last.length;
      }
    }
  }

  // The objects anchored in the piece's characters go with it, their anchors made
  // relative to the piece (both lists stand in text order).
  void MoveObjects(ParagraphBuilder& piece, uint32_t base, uint32_t p, bool whole) {
    auto& objects = m_src.m_objects;
    for (; m_oi < objects.size(); ++m_oi) {
      std::shared_ptr<CFObj>& o = objects[m_oi];
      if (o && !whole && o->anchorPosition > base + p) break;
      if (!o) continue;
      o->anchorPosition -= std::min(o->anchorPosition, base);
      piece.m_objects.push_back(std::move(o));
    }
    auto& shapes = m_src.m_anchoredShapes;
    for (; m_si < shapes.size(); ++m_si) {
      std::shared_ptr<CFIShape>& shape = shapes[m_si];
      if (shape && !whole && shape->anchorPosition > base + p) break;
      if (!shape) continue;
      shape->SetAnchorPosition(shape->anchorPosition - std::min(shape->anchorPosition, base));
      if (CFObj* host = shape->hostObject.get()) host->anchorPosition = shape->anchorPosition;
      piece.m_anchoredShapes.push_back(std::move(shape));
    }
  }

  void CopyMarks(ParagraphBuilder& piece, uint32_t p, bool whole) {
    const uint32_t base = static_cast<uint32_t>(m_base);
    const uint32_t pieceEnd = static_cast<uint32_t>(piece.m_text.size());
    auto& marks = m_src.m_sectionMarks;
    while (m_mi < marks.size()) {
      SectionMark m = marks[m_mi];
      m.first = m_markFirst - base;
      const uint32_t last = m.last == 0 ? Remaining() : m.last - base;
      if (whole || last <= p) {
        m.last = std::min(last, pieceEnd);
        piece.m_sectionMarks.push_back(m);
        ++m_mi;
        if (m_mi < marks.size()) m_markFirst = marks[m_mi].first;
      } else if (m.first <= p) {
        m.last = pieceEnd;
        piece.m_sectionMarks.push_back(m);
        m_markFirst = base + p + 1;
        break;
      } else {
        break;
      }
    }
    // The piece's final mark belongs to the section the piece ends in.
    if (!whole && !piece.m_sectionMarks.empty()) piece.m_sectionMarks.back().last = pieceEnd;
  }

  // Editable ranges and revision marks before the split go with the piece (both lists are
  // in order of their start); one that goes on beyond it is cut there and goes on in the
  // rest from position 0. `carry` holds those, their start moved to the rest's base.
  template <class T, class Copy>
  static void CopyRanges(const std::vector<T>& list, size_t& cursor, std::vector<T>& carry, std::vector<T>& out,
                         uint32_t base, uint32_t p, bool whole, Copy copy) {
    std::vector<T> next;
    auto take = [&](const T& item) {
      auto [first, last] = copy(item, out);  // the piece's copy, positions still absolute
      const uint32_t relLast = last - base;
      if (!whole && relLast > p) {
        SetPositions(out.back(), first - base, p);
        next.push_back(item);
        SetPositions(next.back(), base + p, last);
      } else {
        SetPositions(out.back(), first - base, relLast);
      }
    };
    for (const T& item : carry) take(item);
    while (cursor < list.size() && (whole || FirstOf(list[cursor]) - base < p)) take(list[cursor++]);
    carry.swap(next);
  }
  static uint32_t FirstOf(const RevisionMark& m) { return m.first; }
  static uint32_t FirstOf(const std::shared_ptr<RangePermData>& r) { return r->first; }
  static void SetPositions(RevisionMark& m, uint32_t first, uint32_t last) {
    m.first = first;
    m.last = last;
  }
  static void SetPositions(std::shared_ptr<RangePermData>& r, uint32_t first, uint32_t last) {
    r->first = first;
    r->last = last;
  }

  void CopyRangeLists(ParagraphBuilder& piece, uint32_t p, bool whole) {
    const uint32_t base = static_cast<uint32_t>(m_base);
    CopyRanges(m_src.m_revisionMarks, m_revisionCursor, m_revisionCarry, piece.m_revisionMarks, base, p, whole,
               [](const RevisionMark& m, std::vector<RevisionMark>& out) {
                 out.push_back(m);
                 return std::pair{m.first, m.last};
               });
    CopyRanges(m_src.m_permissions, m_permissionCursor, m_permissionCarry, piece.m_permissions, base, p, whole,
               [](const std::shared_ptr<RangePermData>& r, std::vector<std::shared_ptr<RangePermData>>& out) {
                 out.push_back(std::make_shared<RangePermData>(*r));
                 return std::pair{r->first, r->last};
               });
  }

  // The records of the fields the piece's runs carry go with it; a field that goes on in
  // the rest of the story keeps its records there as well.
  void MoveFieldData(ParagraphBuilder& piece, bool whole) {
    std::vector<uint32_t> ids;
    for (const RunRecord& r : piece.m_runs)
      if (r.fieldId != 0 && (ids.empty() || ids.back() != r.fieldId)) ids.push_back(r.fieldId);
    const uint32_t continuing = !whole && m_ri < m_src.m_runs.size() ? m_src.m_runs[m_ri].fieldId : 0;
    FieldDataList* lists[2] = {&piece.m_fieldData0, &piece.m_fieldData1};
    for (size_t k = 0; k < 2; ++k) {
      const auto& records = m_fieldData[k];
      size_t& cursor = m_fieldCursor[k];
      if (whole) {
        for (; cursor < records.size(); ++cursor) lists[k]->Append(*records[cursor]);
        continue;
      }
      size_t at = 0;
      const size_t start = cursor;
      size_t end = cursor;
      while (end < records.size()) {
        const uint32_t id = records[end]->id;
        while (at < ids.size() && ids[at] < id) ++at;
        if (at == ids.size() || ids[at] != id) break;
        lists[k]->Append(*records[end]);
        ++end;
      }
      cursor = end;
      if (end > start && continuing != 0 && records[end - 1]->id == continuing) --cursor;
    }
  }

  void TakePiece(uint32_t p, bool forced, TBlockList& blocks) {
    ParagraphBuilder piece(m_src.m_names);
    piece.SetObjectWriter(m_src.m_objectWriter);
    piece.SetMarkNames(m_src.m_editors, m_src.m_authors);
    CopyRangeLists(piece, p, false);
    CopyRecords(piece, p, forced, false);
    CopyTables(piece, p, false);
    MoveFieldData(piece, false);
    piece.paragraphEnd = static_cast<uint32_t>(piece.m_text.size());
    piece.runStart = piece.paragraphEnd;
    piece.AppendFinalParagraph();
    CopyMarks(piece, p, false);
    ResetMap(m_paraMap, m_paraTouched);
    ResetMap(m_charMap, m_charTouched);
    m_base += p;
    PassPoints(p);
    piece.BuildTextBlock(blocks);
  }

  // The rest of the story keeps its formats in their original order, as a compaction of
  // the builder would leave them.
  void TakeRest(TBlockList& blocks) {
    ParagraphBuilder piece(m_src.m_names);
    piece.SetObjectWriter(m_src.m_objectWriter);
    piece.SetMarkNames(m_src.m_editors, m_src.m_authors);
    const uint32_t t = Remaining();
    CopyRangeLists(piece, t, true);
    CopyRecords(piece, t, false, true);
    CopyTables(piece, t, true);
    MoveFieldData(piece, true);
    CopyMarks(piece, t, true);
    piece.m_paraFormats = m_src.m_paraFormats;
    piece.m_charFormats = m_src.m_charFormats;
    piece.CompactParagraphFormats(false);
    piece.CompactCharacterFormats(false);
    piece.paragraphEnd = t;
    piece.BuildTextBlock(blocks);
  }

  struct CandidatePoint {
    uint32_t position;
    uint32_t kind;  // 0 a table's start or the story's end, 1 a row or table end
    size_t table;   // the entry the point belongs to
  };
  static constexpr size_t kNoTable = static_cast<size_t>(-1);

  ParagraphBuilder& m_src;
  std::vector<CandidatePoint> m_points;
  size_t m_point = 0;
  size_t m_ti = 0;
  std::vector<bool> m_degraded;
  std::vector<uint32_t> m_cellMap, m_cellTouched;
  size_t m_base = 0;
  size_t m_pi = 0, m_ri = 0, m_mi = 0, m_oi = 0, m_si = 0;
  uint32_t m_paraFirst = 0, m_runFirst = 0, m_markFirst = 0;
  std::vector<uint32_t> m_paraMap, m_charMap, m_paraTouched, m_charTouched;
  std::vector<const FieldDataRecord*> m_fieldData[2];
  size_t m_fieldCursor[2] = {0, 0};
  size_t m_revisionCursor = 0, m_permissionCursor = 0;
  std::vector<RevisionMark> m_revisionCarry;
  std::vector<std::shared_ptr<RangePermData>> m_permissionCarry;
};

void ParagraphBuilder::SplitIntoBlocks(TBlockList& blocks) {
  RenumberFields(false);
  if (m_text.size() < 20001) {
    BuildTextBlock(blocks);
    return;
  }
  StorySplitter(*this).Run(blocks);
}

void ParagraphBuilder::TruncateStory(uint32_t limit) {
  // At most 65534 characters may stand before the final mark of a block.
  limit = std::min(limit, kMaxBlockCharacters);
  const uint32_t t = TextLength();
  if (t <= limit) {
    RenumberFields(false);
    return;
  }
  ForgetFormatUses();
  if (limit == 0) {
    m_objects.clear();
    m_anchoredShapes.clear();
    ClearBookmarks();
  }
  uint32_t l = limit;
  // The first host table that ends beyond the limit goes, with every later one; the limit
  // moves before it.
  {
    auto& tables = m_tables.tables;
    auto& cells = m_tables.cells;
    for (size_t k = 0; k < tables.size(); ++k) {
      const TableEntry& e = tables[k];
      const uint64_t count = uint64_t{e.rows} * e.columns;
      if (count == 0 || e.firstCell + count > cells.size()) continue;
      if (cells[e.firstCell + count - 1].last <= l) continue;
      const uint32_t first = cells[e.firstCell].first;
      l = std::min<uint32_t>(l, first == 0 ? 0 : first - 1);
      cells.resize(e.firstCell);
      tables.resize(k);
      m_tables.CompactCellFormats(false);
      break;
    }
    m_tables.trees.clear();
  }
  auto firstBeyond = std::find_if(m_paragraphs.begin(), m_paragraphs.end(),
                                  [&](const ParagraphRecord& p) { return p.last > l; });
  if (firstBeyond != m_paragraphs.end() && firstBeyond != m_paragraphs.begin() && firstBeyond->first > 1) {
    l = firstBeyond->first - 1;
    m_paragraphs.erase(firstBeyond, m_paragraphs.end());
    CompactParagraphFormats(false);
  } else {
    l = 0;
    if (m_paragraphs.empty()) ThrowError(err::kInternal);
    m_paragraphs.resize(1);
    m_paragraphs[0].first = 1;
    m_paragraphs[0].last = 1;
    CompactParagraphFormats(false);
    ParagraphFormatTable::Record fmt = m_paraFormats.At(m_paragraphs[0].formatIndex);
    StoreLE16(fmt.data() + 62, 1);
    std::fill(fmt.begin() + 64, fmt.begin() + 86, uint8_t{0});
    StoreLE32(fmt.data() + 86, 0x40000000);
    StoreLE32(fmt.data() + 90, 0x50000000);
    m_paraFormats.Clear();
    m_paraFormats.Append(fmt);
    m_paragraphs[0].formatIndex = 1;
  }
  if (l == 0) {
    if (m_runs.empty()) ThrowError(err::kInternal);
    m_runs.resize(1);
    RunRecord& r = m_runs[0];
    r.length = 0;
    r.ClearFieldAttributes();
    m_fieldData0.Clear();
    m_fieldData1.Clear();
    m_formulaField = 0;
  } else {
    auto it = std::find_if(m_runs.begin(), m_runs.end(),
                           [&](const RunRecord& r) { return r.first + r.length - 1 >= l; });
    if (it != m_runs.end()) {
      if (it->first > l) {
        m_runs.erase(it, m_runs.end());
      } else {
        it->length = l - it->first + 1;
        m_runs.erase(it + 1, m_runs.end());
      }
    }
  }
  CompactCharacterFormats(false);
  m_text.resize(l);
  if (objectCount != 0) {
    objectCount = 0;
    for (char16_t ch : m_text)
      if (IsAnchorChar(ch)) ++objectCount;
  }
  paragraphEnd = runStart = l;
  if (l == 0) AppendUnit(kStoryEnd);
  else AppendFinalParagraph();
  const uint32_t end = TextLength();
  std::erase_if(m_sectionMarks, [&](const SectionMark& m) { return m.first > l; });
  for (auto& m : m_sectionMarks) m.last = std::min(m.last == 0 ? end : m.last, end);
  // Objects anchored beyond the cut go from the first of them on; bookmark ranges that end
  // beyond it go.
  auto objectBeyond = std::find_if(m_objects.begin(), m_objects.end(),
                                   [&](const std::shared_ptr<CFObj>& o) { return o && o->anchorPosition > l; });
  m_objects.erase(objectBeyond, m_objects.end());
  auto shapeBeyond = std::find_if(m_anchoredShapes.begin(), m_anchoredShapes.end(),
                                  [&](const std::shared_ptr<CFIShape>& s) { return s && s->anchorPosition > l; });
  m_anchoredShapes.erase(shapeBeyond, m_anchoredShapes.end());
  SortBookmarks();
  std::erase_if(m_bookmarks, [&](const HostBookmark& b) { return b.Last() > l; });
  TruncatePermissions(l);
  TruncateRevisionMarks(l);
  RenumberFields(true);
}

}  // namespace kw
