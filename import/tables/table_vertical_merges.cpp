// Vertical merges: rows whose cells continue a merge from the row above are joined into
// one host table. Joined rows must have the same cells at the same edges, so every row of
// a group is cut at the edges of all its rows: cells are split into horizontally merged
// pieces and gaps are filled with empty cells. A continuing piece under a piece of a merge
// region gets the host's vertical flag and loses its text; one that cannot be merged loses
// the borders between it and the cells above, so that they read as one.
#include <algorithm>

#include "import/paragraph_builder.h"
#include "import/tables/table_emission.h"

namespace kw {

namespace {

constexpr uint32_t kGroupTextLimit = 65534;
constexpr uint32_t kVerticalRequest = tcell::kVerticalStart | tcell::kVerticalContinue;

int64_t Left(const TableCell& c) { return static_cast<int32_t>(c.entry.left); }
int64_t OwnRight(const TableCell& c) { return Left(c) + c.ownWidth; }
int64_t RegionRight(const TableCell& c) { return Left(c) + c.entry.width; }

std::vector<int64_t> EdgesOf(const TableRow& row) {
  std::vector<int64_t> e;
  e.reserve(row.cells.size() * 2);
  for (const TableCell& c : row.cells) {
    e.push_back(Left(c));
    e.push_back(OwnRight(c));
  }
  std::sort(e.begin(), e.end());
  e.erase(std::unique(e.begin(), e.end()), e.end());
  return e;
}

// Characters of the row's text that deletions already decided take out.
uint64_t DeletedIn(CTbl& table);

uint64_t DeletedInRow(CTbl& table, size_t r) {
  const TableRow& row = table.Rows()[r];
  uint64_t n = 0;
  for (const TableCell& c : row.cells)
    if (c.deleteText && c.entry.first <= c.entry.last) n += c.entry.last - c.entry.first + 1;
  if (row.flags & trow::kNested) {
    for (auto& child : table.Nested()) {
      if (child->ParentRow() != r) continue;
      const size_t pc = child->ParentCell();
      if (pc < row.cells.size() && row.cells[pc].deleteText) continue;  // inside a deleted cell already
      n += DeletedIn(*child);
    }
  }
  return n;
}

uint64_t DeletedIn(CTbl& table) {
  if (table.Plain()) return 0;
  uint64_t n = 0;
  for (size_t r = 0; r < table.Rows().size(); ++r) n += DeletedInRow(table, r);
  return n;
}

}  // namespace

void TableEmission::ResolveVerticalMerges(CTbl& table, uint64_t& budget) {
  auto& rows = table.m_rows;
  if (rows.size() < 2) return;
  const uint32_t fillerFormat = table.m_cellFormats.FindOrAdd(CellFormatTemplate());

  // Cuts a row at the edges of `b` (which hold all of its own edges) over b's extent.
  auto normalize = [&](TableRow& row, const std::vector<int64_t>& b) {
    std::vector<TableCell> out;
    out.reserve(b.size());
    size_t k = 0;  // the next edge
    auto filler = [&](int64_t from, int64_t to, uint32_t at, bool continues) {
      TableCell f;
      f.entry.left = static_cast<uint32_t>(from);
      f.entry.width = f.ownWidth = static_cast<uint32_t>(to - from);
      f.entry.format = fillerFormat;
      f.entry.first = at;
      f.entry.last = at - 1;
      if (continues) f.entry.merge = hmerge::kContinuesLeft;
      out.push_back(f);
    };
    auto fillUntil = [&](int64_t to, uint32_t at) {
      const size_t runStart = out.size();
      while (k + 1 < b.size() && b[k] < to) {
        filler(b[k], b[k + 1], at, out.size() > runStart);
        ++k;
      }
      if (out.size() > runStart + 1) out[runStart].entry.merge |= hmerge::kStartsRight;
    };
    for (TableCell& c : row.cells) {
      const int64_t l = Left(c), r = OwnRight(c);
      fillUntil(l, c.entry.first);
      size_t j = k + 1;
      while (j < b.size() && b[j] < r) ++j;
      if (j == k + 1) {
        out.push_back(c);
      } else {
        TableCell head = c;
        if ((head.entry.merge & hmerge::kContinuesLeft) == 0) {
          if ((head.entry.merge & hmerge::kStartsRight) == 0) head.entry.width = static_cast<uint32_t>(r - l);
          head.entry.merge |= hmerge::kStartsRight;
        }
        head.ownWidth = static_cast<uint32_t>(b[k + 1] - l);
        out.push_back(head);
        for (size_t p = k + 1; p < j; ++p) {
          TableCell piece;
          piece.entry.left = static_cast<uint32_t>(b[p]);
          piece.entry.width = piece.ownWidth = static_cast<uint32_t>(b[p + 1] - b[p]);
          piece.entry.format = c.entry.format;
          piece.entry.merge = hmerge::kContinuesLeft;
          piece.entry.first = c.entry.last + 1;
          piece.entry.last = c.entry.last;
          piece.flags = c.flags & kVerticalRequest;
          out.push_back(piece);
        }
      }
      k = j;
    }
    fillUntil(b.back(), row.cells.empty() ? 1 : row.cells.back().entry.last + 1);
    const uint64_t made = out.size() > row.cells.size() ? out.size() - row.cells.size() : 0;
    budget -= std::min(budget, made + b.size());
    row.cells = std::move(out);
  };

  // A continuing cell that cannot be merged loses the borders between it and the cells
  // above it (and the top of their column when they continue a merge).
  std::vector<size_t> topRow;  // per column of the group: the row its merged column starts in
  auto unmerged = [&](size_t r, TableCell& c, bool aboveNormalized) {
    RemoveCellBorders(table, c, cside::kTop);
    TableRow& above = rows[r - 1];
    const int64_t l = Left(c), right = c.entry.merge & hmerge::kStartsRight ? RegionRight(c) : OwnRight(c);
    for (size_t k = 0; k < above.cells.size(); ++k) {
      TableCell& a = above.cells[k];
      if (OwnRight(a) <= l || Left(a) >= right) continue;
      RemoveCellBorders(table, a, cside::kBottom);
      if ((a.entry.merge & hmerge::kContinuesAbove) && aboveNormalized && k < topRow.size()) {
        TableRow& top = rows[topRow[k]];
        if (k < top.cells.size()) RemoveCellBorders(table, top.cells[k], cside::kBottom);
      }
    }
  };

  size_t groupStart = 0;
  std::vector<int64_t> edges = EdgesOf(rows[0]);
  topRow.assign(rows[0].cells.size(), 0);
  auto rowText = [&](size_t r) -> uint64_t {
    const TableRow& row = rows[r];
    if (row.cells.empty() || row.cells.front().entry.first > row.cells.back().entry.last) return 0;
    const uint64_t span = uint64_t{row.cells.back().entry.last} - row.cells.front().entry.first + 1;
    return span - std::min<uint64_t>(span, DeletedInRow(table, r));
  };
  uint64_t groupText = rowText(0);
  auto startGroup = [&](size_t r) {
    groupStart = r;
    edges = EdgesOf(rows[r]);
    topRow.assign(rows[r].cells.size(), r);
    groupText = rowText(r);
  };

  for (size_t r = 1; r < rows.size(); ++r) {
    TableRow& row = rows[r];
    bool continues = false;
    for (const TableCell& c : row.cells)
      if ((c.flags & tcell::kVerticalContinue) && (c.entry.merge & hmerge::kContinuesLeft) == 0) continues = true;
    if (!continues) {
      startGroup(r);
      continue;
    }
    const uint64_t text = rowText(r);
    // A region above that a continuing cell overlaps.
    bool reachable = false;
    for (const TableCell& c : row.cells) {
      if ((c.flags & tcell::kVerticalContinue) == 0 || (c.entry.merge & hmerge::kContinuesLeft)) continue;
      const int64_t l = Left(c), right = RegionRight(c);
      for (const TableCell& a : rows[r - 1].cells)
        if ((a.flags & kVerticalRequest) && OwnRight(a) > l && Left(a) < right) reachable = true;
    }
    std::vector<int64_t> joined = edges;
    const std::vector<int64_t> own = EdgesOf(row);
    joined.insert(joined.end(), own.begin(), own.end());
    std::sort(joined.begin(), joined.end());
    joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
    const bool grows = joined.size() != edges.size();
    const uint64_t cost = (grows ? (r - groupStart) * joined.size() : 0) + joined.size();
    const auto zeroWidth = [](const TableRow& x) {
      return std::any_of(x.cells.begin(), x.cells.end(), [](const TableCell& c) { return c.ownWidth == 0; });
    };
    const bool fits = !zeroWidth(row) && !zeroWidth(rows[r - 1]) && groupText + text <= kGroupTextLimit && r - groupStart < 0xFFFF &&
                      joined.size() - 1 <= kMaxGridColumns && cost <= budget;
    if (!reachable || !fits) {
      for (TableCell& c : row.cells)
        if ((c.flags & tcell::kVerticalContinue) && (c.entry.merge & hmerge::kContinuesLeft) == 0) unmerged(r, c, true);
      startGroup(r);
      continue;
    }
    if (grows) {
      // The group's rows are cut at the new edges too; each new column keeps the top row
      // of the column it was cut from.
      std::vector<size_t> newTop(joined.size() - 1, groupStart);
      size_t old = 0;
      for (size_t k = 0; k + 1 < joined.size(); ++k) {
        while (old + 1 < edges.size() && edges[old + 1] <= joined[k]) ++old;
        if (old + 1 < edges.size() && edges[old] <= joined[k] && old < topRow.size()) newTop[k] = topRow[old];
      }
      for (size_t g = groupStart; g < r; ++g) normalize(rows[g], joined);
      topRow = std::move(newTop);
      edges = std::move(joined);
    }
    normalize(row, edges);
    TableRow& above = rows[r - 1];
    bool merged = false;
    uint64_t deleted = 0;
    for (size_t k = 0; k < row.cells.size(); ++k) {
      TableCell& p = row.cells[k];
      if ((p.flags & tcell::kVerticalContinue) == 0) {
        topRow[k] = r;
        continue;
      }
      if (k >= above.cells.size() || (above.cells[k].flags & kVerticalRequest) == 0) {
        unmerged(r, p, true);
        topRow[k] = r;
        continue;
      }
      merged = true;
      p.entry.merge |= hmerge::kContinuesAbove;
      p.flags |= tcell::kAbsorbed;
      if (p.entry.first <= p.entry.last && !p.deleteText) {
        p.deleteText = true;
        deleted += p.entry.last - p.entry.first + 1;
      }
      TableRow& topOfColumn = rows[topRow[k]];
      if (k < topOfColumn.cells.size()) {
        const CellFormatTable::Record source = FormatOf(table, p);
        TakeCellBorders(table, topOfColumn.cells[k], source, cside::kTakeBottom);
      }
    }
    if (!merged) {
      // Nothing lined up after all: the row starts a group of its own as it was cut.
      startGroup(r);
      continue;
    }
    row.flags |= trow::kJoinedAbove;
    above.flags |= trow::kJoinedBelow;
    groupText += text - std::min(text, deleted);
  }
}

}  // namespace kw
