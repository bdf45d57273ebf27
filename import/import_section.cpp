/*
 * Turns a section's settings into the host's section record and serialises it, with the byte size
 * kept as a running total in host.totalSize. Finish repairs the geometry and derives the header,
 * column record and page border, AddStoryBlock queues object records, and Write lays it all out
 * and checks the result against the total. Finish has to run once and before AddStoryBlock: it
 * clears the story flags but only ever adds to the size, so another order makes Write raise
 * kInternal.
 */
#include "import/import_section.h"

#include <algorithm>

#include "frame/error.h"
#include "import/border_width.h"
#include "import/value_lists.h"

namespace kw {

namespace {
int16_t ClampToI16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32767)); }
uint16_t ClampToU16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 32767)); }
}  // namespace

void ImportSection::SetPageNumberFormat(int32_t index) {
  // Indexes outside 0..62, and 5 and 48 within it, fall back to 13, which is also the member's
  // default.
  pageNumberFormat = (index < 0 || index > 62 || index == 5 || index == 48) ? 13u : static_cast<uint32_t>(index);
}

void ImportSection::Finish(uint32_t pageBorderOptions) {
  for (auto& m : margins) m = std::max(m, 0);
  // Margins that leave no room for text are dropped as a pair: on a 12240 wide page, 7000 and 6000
  // add up to 13000, so both become 0. The 64-bit sum cannot overflow.
  if (int64_t{margins[0]} + margins[2] >= int64_t{pageWidth}) margins[0] = margins[2] = 0;
  if (int64_t{margins[1]} + margins[3] >= int64_t{pageHeight}) margins[1] = margins[3] = 0;
  const uint32_t half = pageHeight / 2;
  for (uint32_t* d : {&headerDistance, &footerDistance})
    if (*d >= half) *d = half > 720 ? 720u : 0u;
  if (columnCount == 0) {
    columnCount = 1;
    flags |= kEqualColumns;
  }

  host.storyFlags = 0;
  host.headerDistance = host.firstHeaderDistance = ClampToI16(headerDistance);
  host.footerDistance = host.firstFooterDistance = ClampToI16(footerDistance);
  host.pageWidth = pageWidth;
  host.pageHeight = pageHeight;
  // Margins travel as 16-bit values; larger ones are clamped rather than wrapped.
  for (size_t i = 0; i < 4; ++i) host.margins[i] = ClampToI16(margins[i]);
  host.sectionFlags = orientation == 0 ? secrec::kLandscape : secrec::kPortrait;
  if (breakKind == vals::kSectEvenPage || breakKind == vals::kSectNextPage || breakKind == vals::kSectOddPage)
    host.sectionFlags |= secrec::kNewPage;
  else
    host.sectionFlags |= secrec::kContinuous;

  host.totalSize += secrec::kColumnRecordSize;
  columns = HostColumnRecord{};
  columns.count = static_cast<uint16_t>(columnCount);
  if (columnCount > 1) {
    if (flags & kLineBetween) columns.line = 15;
    if (flags & kEqualColumns) {
      columns.spacing = columnSpacings[0];
      host.sectionFlags |= secrec::kEqualColumns;
    } else {
      // One 32-bit width per column and one spacing between neighbours, as Write emits them: 3
      // columns take (2 * 3 - 1) * 4 = 20 bytes.
      host.totalSize += (2 * columnCount - 1) * 4;
      host.storyFlags |= secrec::kColumnWidthsPresent | secrec::kColumnSpacingsPresent;
    }
  } else {
    host.sectionFlags |= secrec::kEqualColumns;
  }

  host.storyFlags |= secrec::kPageBorderPresent;
  host.totalSize += secrec::kPageBorderSize;
  pageBorder = HostPageBorder{};
  // Host order: left, top, right, bottom.
  constexpr size_t kOrder[4] = {BorderSet::kLeft, BorderSet::kTop, BorderSet::kRight, BorderSet::kBottom};
  for (size_t i = 0; i < 4; ++i) {
    const BorderLine& line = pageBorders.lines[kOrder[i]];
    pageBorder.widths[i] = ClampToU16(BorderWidth(line, true));
    pageBorder.distances[i] = ClampToU16(line.space);
    // A colour that does not fit in 24 bits is replaced by the automatic one.
    pageBorder.colours[i] = line.colour < 0x1000000u ? line.colour : kAutoTextColour;
  }
  pageBorder.flags = pageBorderOptions;
  if (borderDisplay == 1) pageBorder.flags |= 8;
  if (borderDisplay == 2) pageBorder.flags |= 16;
  if (borderOffset == 1) pageBorder.flags |= 1;
  host.sectionFlags |= (flags & kRestartNumbering) ? secrec::kPageNumberRestart : secrec::kPageNumberContinue;
}

uint32_t ImportSection::AddStoryBlock(std::vector<uint8_t> record, uint32_t kind, bool placeAgainstPage) {
  if (record.empty() || kind >= 6) return 0;
  auto& list = objectLists[kind];
  // The first record of a kind also pays for the 16-bit count that Write puts ahead of the list: a
  // 36-byte record adds 38 bytes, the next one 36.
  const uint64_t added = record.size() + (list.empty() ? 2 : 0);
  // The count must fit 16 bits and the total 32. Checking before anything is changed leaves the
  // section as it was when this throws.
  if (list.size() >= 0xFFFF || uint64_t{host.totalSize} + added > 0xFFFFFFFFull) ThrowError(err::kInconsistentData);
  objectListBytes[kind] += static_cast<uint32_t>(record.size());
  host.totalSize += static_cast<uint32_t>(added);
  const auto& f = StoryFlags(static_cast<HostStoryKind>(kind));
  host.storyFlags |= f.objectList;
  if (placeAgainstPage) placementWord |= f.text;
  list.push_back(std::move(record));
  return static_cast<uint32_t>(list.size());
}

void ImportSection::Write(ByteWriter& out) const {
  // Built in a local buffer first, so that nothing reaches `out` when the size check at the end
  // fails.
  std::vector<uint8_t> bytes;
  ByteSink s(bytes);
  host.Write(s);
  // Header and footer stories (none are imported yet unless a story list was filled).
  for (HostStoryKind k : kHeaderFooterOrder) {
    const auto& f = StoryFlags(k);
    if ((host.storyFlags & f.text) && !stories[static_cast<size_t>(k)].empty()) {
      const auto& b = stories[static_cast<size_t>(k)].front();
      s.Bytes(std::span(b->bytes.Data(), b->bytes.Size()));
    }
  }
  auto writeObjects = [&](HostStoryKind k) {
    const auto& list = objectLists[static_cast<size_t>(k)];
    if (!(host.storyFlags & StoryFlags(k).objectList) || list.empty()) return;
    s.U16(static_cast<uint16_t>(list.size()));
    for (const auto& record : list) s.Bytes(record);
  };
  for (HostStoryKind k : kHeaderFooterOrder) writeObjects(k);
  columns.Write(s);
  // Either flag brings out both arrays, which matches Finish setting the two together and counting
  // both.
  if (host.storyFlags & (secrec::kColumnWidthsPresent | secrec::kColumnSpacingsPresent)) {
    for (uint32_t i = 0; i < columnCount; ++i) s.U32(columnWidths[i]);
    for (uint32_t i = 0; i + 1 < columnCount; ++i) s.U32(columnSpacings[i]);
  }
  if (host.storyFlags & secrec::kPageBorderPresent) pageBorder.Write(s);
  for (size_t e = 0; e < 2; ++e) {
    const HostStoryKind k = kEvenOrder[e];
    const auto& f = StoryFlags(k);
    if (host.storyFlags & f.text) {
      s.U16(static_cast<uint16_t>(evenLinks[e]));
      const auto& list = stories[static_cast<size_t>(k)];
      // A non-zero link stands in for the story: only the link is written and the text is left
      // out.
      if (evenLinks[e] == 0 && !list.empty()) s.Bytes(std::span(list.front()->bytes.Data(), list.front()->bytes.Size()));
    }
  }
  for (HostStoryKind k : kEvenOrder) writeObjects(k);
  if (bytes.size() != host.totalSize) ThrowError(err::kInternal);
  out.Bytes(bytes);
}

}  // namespace kw
