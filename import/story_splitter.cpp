// Long stories: a host block addresses its characters with 16-bit positions, so a main or
// text-frame story of more than 20000 characters is cut into pieces at paragraph ends
// (or, inside one very long paragraph, at a line break or a forced break), and a header or
// footer story is cut to what one block can hold.
//
// The pieces are copied from the front of the builder through an offset cursor: nothing is
// erased from the front, so a long story costs one pass over its records.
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
    // After the renumbering the records stand in the order of the runs' fields.
    m_fieldData[0] = m_src.m_fieldData0.InOrder();
    m_fieldData[1] = m_src.m_fieldData1.InOrder();
  }

  void Run(TBlockList& blocks) {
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

  // The number of characters of the next piece (positions relative to the cursor).
  uint32_t ChooseSplit(uint32_t t, bool& forced) {
    const auto& paras = m_src.m_paragraphs;
    const uint32_t x = t;  // without tables the only candidate point is the story's end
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
    CopyRecords(piece, p, forced, false);
    MoveFieldData(piece, false);
    piece.paragraphEnd = static_cast<uint32_t>(piece.m_text.size());
    piece.runStart = piece.paragraphEnd;
    piece.AppendFinalParagraph();
    CopyMarks(piece, p, false);
    ResetMap(m_paraMap, m_paraTouched);
    ResetMap(m_charMap, m_charTouched);
    m_base += p;
    piece.BuildTextBlock(blocks);
  }

  // The rest of the story keeps its formats in their original order, as a compaction of
  // the builder would leave them.
  void TakeRest(TBlockList& blocks) {
    ParagraphBuilder piece(m_src.m_names);
    const uint32_t t = Remaining();
    CopyRecords(piece, t, false, true);
    MoveFieldData(piece, true);
    CopyMarks(piece, t, true);
    piece.m_paraFormats = m_src.m_paraFormats;
    piece.m_charFormats = m_src.m_charFormats;
    piece.CompactParagraphFormats(false);
    piece.CompactCharacterFormats(false);
    piece.paragraphEnd = t;
    piece.BuildTextBlock(blocks);
  }

  ParagraphBuilder& m_src;
  size_t m_base = 0;
  size_t m_pi = 0, m_ri = 0, m_mi = 0;
  uint32_t m_paraFirst = 0, m_runFirst = 0, m_markFirst = 0;
  std::vector<uint32_t> m_paraMap, m_charMap, m_paraTouched, m_charTouched;
  std::vector<const FieldDataRecord*> m_fieldData[2];
  size_t m_fieldCursor[2] = {0, 0};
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
  RenumberFields(true);
}

}  // namespace kw
