// Host document builder: lays a description out in the container order of the format.
#include "host/host_document_builder.h"

#include <algorithm>

#include "frame/global_block.h"
#include "frame/utf16.h"
#include "host/host_objects.h"

namespace kw {

// Turns description structures into the bytes of a host document, or of a single text block,
// document record or section record. BuildBlocks cuts a story at the paragraphs that end a block
// and hands each stretch to BuildBlock, which first gathers runs, fonts, paragraphs, formats,
// tables and names in lists, then derives the flags, then writes. Lists refer to one another by
// 1-based indexes that Intern gives out, so names must be interned before the name list is
// written. Sizes and offsets not known in advance are patched in afterwards. Descriptions that
// fail a check end in err::kBadArgument.
HostFontSpec HostDescFont::ToSpec() const {
  HostFontSpec f;
  // Stored negated: 240 twips, a 12-point size, become -240.
  f.font.height = static_cast<int16_t>(-heightTwips);
  f.font.weight = bold ? 700 : 400;
  f.font.italic = italic ? 1 : 0;
  f.font.underline = underline;
  f.font.strike = strike ? 1 : 0;
  f.font.charset = charset;
  f.font.SetFaceName(NarrowAscii(face));
  if (wideName) f.ext.SetFaceName(face);
  return f;
}

// Each text, an empty one too, is closed by a zero unit: "a" and "bc" take 4 + 6 = 10 bytes.
std::vector<uint8_t> HostDescFieldData::Texts(const std::vector<std::u16string>& items) {
  std::vector<uint8_t> out;
  ByteSink s(out);
  for (const auto& t : items) {
    s.U16String(t);
    s.U16(0);
  }
  return out;
}

// Looks for an entry with this block number before appending one, so repeated calls for a block
// edit the same entry. BuildBlock looks entries up by the same number, counted from 0.
HostDescBlockExtras& HostDescStory::Extras(uint32_t block) {
  for (auto& e : extras)
    if (e.block == block) return e;
  extras.push_back({});
  extras.back().block = block;
  return extras.back();
}

namespace {

// Finds or appends a value; returns its 1-based index.
template <class T, class Eq>
uint16_t Intern(std::vector<T>& list, const T& v, Eq eq) {
  // With {A, B} in the list, B gives 2 and C is appended as 3, which leaves 0 free to mean none.
  // The index is narrowed without a test because the builders run CheckU16 on the list's size
  // before they write it.
  for (size_t i = 0; i < list.size(); ++i)
    if (eq(list[i], v)) return static_cast<uint16_t>(i + 1);
  list.push_back(v);
  return static_cast<uint16_t>(list.size());
}

uint16_t InternName(std::vector<std::u16string>& names, const std::u16string& n) {
  // Index 0 stands for no name, so an empty name never enters the list.
  if (n.empty()) return 0;
  return Intern(names, n, [](const auto& a, const auto& b) { return a == b; });
}

// The list record with its texts interned into `names` (indexes 16, 18 and 22).
HostParagraphFormatExt WithListTexts(HostParagraphFormatExt ext, const HostDescListTexts& texts,
                                     std::vector<std::u16string>& names) {
  // An empty text leaves the index already in the record untouched, so a description may give raw
  // indexes instead. The order of the three calls fixes the numbers that new texts get.
  if (!texts.prefix.empty()) ext.nameIndex16 = InternName(names, texts.prefix);
  if (!texts.suffix.empty()) ext.nameIndex18 = InternName(names, texts.suffix);
  if (!texts.bulletFont.empty()) ext.nameIndex22 = InternName(names, texts.bulletFont);
  return ext;
}

// Bytes 4..273 of a style record from its fields (offsets of docrec, less the leading size).
void StyleFields(const HostDescStyle& st, std::vector<std::u16string>& names, std::vector<uint8_t>& body) {
  // Callers pass offsets of the full style record; the body starts after its 4-byte size, hence
  // the subtraction. The body must already have its full length, as nothing here grows it.
  auto put = [&](size_t offset, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), body.begin() + static_cast<ptrdiff_t>(offset - 4));
  };
  StoreLE16(body.data() + docrec::kStyleParent - 4, static_cast<uint16_t>(st.parent));
  StoreLE16(body.data() + docrec::kStyleNext - 4, static_cast<uint16_t>(st.next));
  if (st.font) put(docrec::kStyleFontRequest, RecordBytes(st.font->ToSpec().font));
  StoreLE32(body.data() + docrec::kStyleColour - 4, st.colour);
  StoreLE32(body.data() + docrec::kStyleBackground - 4, st.background);
  StoreLE16(body.data() + docrec::kStyleBaseline - 4, static_cast<uint16_t>(st.baseline));
  StoreLE16(body.data() + docrec::kStylePropertyMask - 4, st.propertyMask);
  StoreLE32(body.data() + docrec::kStyleNumberColour - 4, st.numberColour);
  StoreLE32(body.data() + docrec::kStyleNumberShading - 4, st.numberShading);
  put(docrec::kStyleParaFormat, RecordBytes(st.format));
  // The 32-byte list record ends with the colours at 236 and 240.
  put(docrec::kStyleListRecord, RecordBytes(WithListTexts(st.list, st.listTexts, names)));
}

// The records of named ranges (bookmarks, editable ranges), their names interned, then
// the raw indexes given instead.
template <class Rec>
std::vector<Rec> NamedRanges(const std::vector<HostDescRange>& ranges, std::vector<std::u16string>& names,
                             const std::vector<HostDescRawName>& raw) {
  std::vector<Rec> out;
  for (const auto& b : ranges) {
    Rec r;
    r.SetFirst(b.first);
    r.SetLast(b.last);
    r.SetNameIndex(InternName(names, b.name));
    out.push_back(r);
  }
  // Raw indexes come last and overwrite the interned ones, though the interned names stay in the
  // list. An entry for a record that does not exist is ignored.
  for (const auto& n : raw)
    if (n.record < out.size()) out[n.record].SetNameIndex(n.index);
  return out;
}

// Format and extension are compared as one because they are written to two separate lists that
// share one index. Merging on the main part alone would lose an extension that differs.
struct JoinedFormat {
  HostParagraphFormat format;
  HostParagraphFormatExt ext;
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> v;
    ByteSink s(v);
    format.Write(s);
    ext.Write(s);
    return v;
  }
};

std::vector<uint8_t> CellFormatBytes(const HostCellFormat& f) {
  std::vector<uint8_t> v;
  ByteSink s(v);
  f.WriteMain(s);
  f.WriteExt(s);
  return v;
}

// Guards the narrowing casts to u16: 65535 passes, 65536 throws.
void CheckU16(size_t v) {
  if (v > 0xFFFF) ThrowError(err::kBadArgument);
}

// Builds block `blockNo` from the paragraphs `begin` up to, but not including, `end`. Positions
// count from 1 within the block, and `runningSection` carries the section in force from one block
// to the next.
std::vector<uint8_t> BuildBlock(const HostDescStory& story, size_t begin, size_t end, uint32_t blockNo,
                                bool storyEnds, bool withSectionRanges, uint16_t& runningSection) {
  // Text, runs and paragraphs.
  std::u16string text;
  std::vector<HostRun> runs;
  std::vector<HostRunExt> runExts;
  std::vector<HostFontSpec> fonts;
  std::vector<HostParagraph> paragraphs;
  std::vector<HostParagraphExt> paragraphExts;
  std::vector<JoinedFormat> formats;
  std::vector<HostSectionRange> ranges;
  std::vector<std::u16string> names;  // the block's names: list texts first, then the extras'
  auto fontEq = [](const HostFontSpec& a, const HostFontSpec& b) { return a == b; };
  auto fmtEq = [](const JoinedFormat& a, const JoinedFormat& b) { return a.Bytes() == b.Bytes(); };

  for (size_t pi = begin; pi < end; ++pi) {
    const HostDescParagraph& p = story.paragraphs[pi];
    size_t first = text.size() + 1;
    size_t runsBefore = runs.size();
    for (const HostDescRun& dr : p.runs) {
      if (dr.text.empty() && dr.fieldId == 0) continue;  // an empty field run is a field of its own
      HostRun r;
      r.fontIndex = Intern(fonts, dr.font.ToSpec(), fontEq);
      r.first = static_cast<uint16_t>(text.size() + 1);
      CheckU16(dr.text.size());
      r.length = static_cast<uint16_t>(dr.text.size());
      r.baseline = dr.baseline;
      r.colour = dr.colour;
      r.fieldId = dr.fieldId;
      r.fieldFlags = dr.fieldFlags;
      r.fieldKind = dr.fieldKind;
      r.background = dr.background;
      runs.push_back(r);
      runExts.push_back(dr.ext);
      text += dr.text;
    }
    // When a block ends but the story goes on, continuationEntries makes the last paragraph end
    // like an inner one and gives the block's final character a paragraph entry of its own.
    const bool continuation = pi + 1 == end && !storyEnds && story.continuationEntries;
    bool lastOfBlock = pi + 1 == end && !continuation;
    if (!lastOfBlock) {
      // An inner paragraph end is one of the L characters and belongs to a run.
      if (runs.size() == runsBefore) {
        HostRun r;
        r.fontIndex = Intern(fonts, HostDescFont{}.ToSpec(), fontEq);
        r.first = static_cast<uint16_t>(text.size() + 1);
        r.length = 0;
        runs.push_back(r);
        runExts.push_back({});
      }
      // The last run grows over the end character: a run "ab" goes from length 2 to 3.
      runs.back().length = static_cast<uint16_t>(runs.back().length + 1);
      text.push_back(kParagraphEnd);
    } else {
      // The block's last character belongs to no run and is not counted in L. Its value tells
      // whether the story ends here.
      text.push_back(storyEnds ? kStoryEnd : kParagraphEnd);
    }
    CheckU16(text.size());
    JoinedFormat jf{p.format, p.formatExt ? WithListTexts(*p.formatExt, p.listTexts, names)
                                          : HostParagraphFormatExt{}};
    HostParagraph hp;
    hp.formatIndex = Intern(formats, jf, fmtEq);
    hp.first = static_cast<uint16_t>(first);
    hp.last = static_cast<uint16_t>(text.size());
    paragraphs.push_back(hp);
    HostParagraphExt px;
    px.styleIndex = p.styleIndex;
    paragraphExts.push_back(px);

    // Section 0 means as before: the running section, or 1 at the start of the story. A paragraph
    // in the same section as the one before it widens that range, so sections 1, 1, 2 give two
    // ranges.
    uint16_t section = p.section ? p.section : (runningSection ? runningSection : 1);
    if (!ranges.empty() && ranges.back().section == section) {
      ranges.back().last = hp.last;
    } else {
      HostSectionRange sr;
      sr.section = section;
      sr.first = hp.first;
      sr.last = hp.last;
      ranges.push_back(sr);
    }
    runningSection = section;
    if (continuation) {
      // The final character alone, in an entry of its own.
      text.push_back(kStoryEnd);
      CheckU16(text.size());
      // The entry repeats the paragraph's format and style and covers one position; the section
      // range is widened to take it in.
      HostParagraph entry = hp;
      entry.first = entry.last = static_cast<uint16_t>(text.size());
      paragraphs.push_back(entry);
      paragraphExts.push_back(px);
      ranges.back().last = entry.last;
    }
  }
  // Inner paragraphs were given a run above, so this is the case of a lone paragraph without runs.
  // The zero-length run at its start keeps the run and font lists from being empty.
  if (runs.empty()) {
    HostRun r;
    r.fontIndex = Intern(fonts, HostDescFont{}.ToSpec(), fontEq);
    r.first = static_cast<uint16_t>(paragraphs.empty() ? 1 : paragraphs.back().first);
    r.length = 0;
    runs.push_back(r);
    runExts.push_back({});
  }
  if (paragraphs.empty()) ThrowError(err::kBadArgument);
  // L leaves out the final character: "ab" plus its end makes 3 characters and L = 2.
  size_t L = text.size() - 1;
  if (L > textblk::kMaxTextLength) ThrowError(err::kBadArgument);

  // Extras of this block.
  static const HostDescBlockExtras kNone{};
  const HostDescBlockExtras* ex = &kNone;
  for (const auto& e : story.extras)
    if (e.block == blockNo) ex = &e;

  // Starting from a copy lets the formats given in the description keep their numbers; those of
  // the tables follow.
  std::vector<HostCellFormat> cellFormats = ex->cellFormats;
  auto cellEq = [](const HostCellFormat& a, const HostCellFormat& b) {
    return CellFormatBytes(a) == CellFormatBytes(b);
  };
  // The three table lists, and the cell extras of the third.
  std::array<std::vector<uint8_t>, 3> tableBytes;
  std::array<uint16_t, 3> tableCounts{};
  std::vector<HostCellExtra> cellExtras;
  bool anyExtra = false;
  for (const HostDescTable& t : ex->tables) {
    const size_t list = static_cast<size_t>(t.list);
    ByteSink ts(tableBytes[list]);
    CheckU16(size_t{tableCounts[list]} + 1);
    ++tableCounts[list];
    HostTableHead head;
    head.rows = t.rows;
    head.columns = t.columns;
    head.Write(ts);
    // A given index is written as it stands; otherwise the table's format is interned, which can
    // append to the list.
    const uint16_t fmt = t.formatIndex ? *t.formatIndex : Intern(cellFormats, t.cellFormat, cellEq);
    const size_t count = head.CellCount();
    if (!t.cells.empty() && t.cells.size() != count) ThrowError(err::kBadArgument);
    // The text of cell c: its first and last positions, or none for an empty cell.
    auto text = [&](size_t c) -> std::optional<std::pair<uint32_t, uint32_t>> {
      // With no cells listed, cell c takes the paragraph c places after firstParagraph: from 2,
      // cell 3 is paragraph 5 of the block, counted from 0.
      if (t.cells.empty()) {
        const size_t pi = t.firstParagraph + c;
        if (pi >= paragraphs.size()) ThrowError(err::kBadArgument);
        return std::pair<uint32_t, uint32_t>{paragraphs[pi].first, paragraphs[pi].last};
      }
      const HostDescCell& dc = t.cells[c];
      if (dc.positions) return dc.positions;
      if (dc.paragraph < 0) return std::nullopt;
      const size_t p1 = static_cast<size_t>(dc.paragraph);
      const size_t p2 = dc.lastParagraph < 0 ? p1 : static_cast<size_t>(dc.lastParagraph);
      if (p2 >= paragraphs.size() || p2 < p1) ThrowError(err::kBadArgument);
      return std::pair<uint32_t, uint32_t>{paragraphs[p1].first, paragraphs[p2].last};
    };
    uint32_t previousLast = 0;
    bool havePrevious = false;
    uint32_t rowLeft = 0;
    for (size_t c = 0; c < count; ++c) {
      const size_t col = c % t.columns;
      if (col == 0) rowLeft = 0;
      const HostDescCell* dc = t.cells.empty() ? nullptr : &t.cells[c];
      HostTableCell cell;
      if (auto pos = text(c)) {
        cell.first = static_cast<uint16_t>(pos->first);
        cell.last = static_cast<uint16_t>(pos->second);
      } else {
        // An empty cell ends one position before it starts. It sits right after the cell before
        // it: if that one ends at 7, this one runs from 8 to 7. At the head of the table it sits
        // where the first later cell with text begins, and with no text anywhere it runs from 1 to
        // 0.
        uint32_t at = 1;
        if (havePrevious) {
          at = previousLast + 1;
        } else {
          for (size_t k = c + 1; k < count; ++k)
            if (auto next = text(k)) {
              at = next->first;
              break;
            }
        }
        cell.first = static_cast<uint16_t>(at);
        cell.last = static_cast<uint16_t>(at - 1);
      }
      previousLast = cell.last;
      havePrevious = true;
      // Three columns without stated widths start at 0, 1440 and 2880. An explicit left or width
      // also shifts the later cells of the row that have no left of their own.
      const uint32_t columnWidth = col < t.columnWidths.size() ? t.columnWidths[col] : 1440;
      cell.left = dc && dc->left ? *dc->left : rowLeft;
      cell.width = dc && dc->width ? *dc->width : columnWidth;
      rowLeft = cell.left + cell.width;
      cell.formatIndex = dc && dc->format ? *dc->format : fmt;
      cell.mergeFlags = dc ? dc->mergeFlags : (c < t.mergeFlags.size() ? t.mergeFlags[c] : 0);
      if (dc) {
        cell.nameIndex = dc->nameIndex ? *dc->nameIndex : InternName(names, dc->name);
      } else {
        cell.nameIndex = c < t.cellNames.size() ? InternName(names, t.cellNames[c]) : 0;
      }
      cell.Write(ts);
      // One extra is kept per cell, blank ones included, since extras are written without a count
      // or cell number and only their order ties them to cells. `anyExtra` decides whether the
      // list is written at all.
      if (t.list == HostTableList::kMain) {
        HostCellExtra extra;
        if (dc) {
          extra.formulaName = dc->formulaIndex ? *dc->formulaIndex : InternName(names, dc->formula);
          extra.numberFormatName =
              dc->numberFormatIndex ? *dc->numberFormatIndex : InternName(names, dc->numberFormat);
          extra.option = dc->option;
        }
        if (extra.formulaName || extra.numberFormatName || extra.option) anyExtra = true;
        cellExtras.push_back(extra);
      }
    }
  }
  // The order of these steps decides the name numbers: bookmarks, editable ranges, revisions,
  // marks and then objects, after the names from list texts and table cells.
  std::vector<HostBookmark> bookmarks = NamedRanges<HostBookmark>(ex->bookmarks, names, ex->rawBookmarkNames);
  std::vector<HostPermissionRange> permissions =
      NamedRanges<HostPermissionRange>(ex->permissions, names, ex->rawPermissionNames);
  std::vector<HostRevisionMark> revisions;
  for (const auto& b : ex->revisions) {
    HostRevisionMark r;
    r.SetFirst(b.first);
    r.SetLast(b.last);
    r.SetAuthorIndex(InternName(names, b.author));
    r.SetDateTime(b.fileTime);
    r.SetKind(b.kind);
    revisions.push_back(r);
  }
  std::vector<HostMark> marks;
  for (const auto& m : ex->marks) {
    HostMark r;
    r.SetPosition(m.position);
    r.SetNameIndex(InternName(names, m.name));
    marks.push_back(r);
  }
  for (const auto& n : ex->rawMarkNames)
    if (n.record < marks.size()) marks[n.record].SetNameIndex(n.index);

  // Object names after the extras' names; their numbers are patched into entries and heads.
  auto objectNames = [&](const std::vector<std::u16string>& list) {
    std::vector<uint16_t> numbers;
    for (const auto& n : list) numbers.push_back(InternName(names, n));
    return numbers;
  };
  const std::vector<uint16_t> inlineNames = objectNames(ex->inlineObjectNames);
  const std::vector<uint16_t> positionedNames = objectNames(ex->positionedObjectNames);

  // Settled only now, when lists and names are complete. The optional lists below are written by
  // testing these bits, so a new list needs both its bit here and its write there.
  uint16_t flags = blkflag::kImportBase;
  bool codePageRecord = story.oneByteText && story.codePage != 0;
  if (codePageRecord) flags |= blkflag::kCodePage;
  if (!ex->positionedObjects.empty()) flags |= blkflag::kPositionedObjects;
  if (withSectionRanges) flags |= blkflag::kSectionRanges;
  if (!names.empty()) flags |= blkflag::kNameList;
  if (!ex->inlineObjects.empty()) flags |= blkflag::kInlineObjectEntries;
  if (!cellFormats.empty() && ex->cellFormatExtensions) flags |= blkflag::kCellFormatExtensions;
  if (tableCounts[1]) flags |= blkflag::kFurtherTables;
  if (tableCounts[2]) flags |= blkflag::kTables;
  if (!bookmarks.empty()) flags |= blkflag::kBookmarks;
  if (!permissions.empty()) flags |= blkflag::kEditableRanges;
  if (!revisions.empty()) flags |= blkflag::kTrackedChanges;
  // The second word is written only when one of its bits is set, and a bit in the first word
  // announces it.
  uint16_t secondFlags = 0;
  if (anyExtra) secondFlags |= blkflag::kCellExtras;
  if (!marks.empty()) secondFlags |= blkflag::kMarks;
  if (secondFlags) flags |= blkflag::kSecondFlagWord;

  std::vector<uint8_t> out;
  ByteSink s(out);
  bool wide = !story.oneByteText;
  // The low half holds L, the high half the marker for UTF-16 text or 0 for one-byte text. The
  // limit tested above keeps L out of the high half.
  s.U32(static_cast<uint32_t>(L) | (wide ? textblk::kUtf16Marker << 16 : 0));
  for (char16_t c : text) {
    if (wide) {
      s.U16(c);
    } else {
      // One-byte text stores the character value itself, with no conversion through the code page,
      // so anything above U+00FF is refused.
      if (c > 0xFF) ThrowError(err::kBadArgument);
      s.U8(static_cast<uint8_t>(c));
    }
  }
  // Start of the format header, whose leading u32 is filled in at the very end.
  size_t H = out.size();
  HostBlockFormatHeader fh;
  for (size_t v : {runs.size(), fonts.size(), paragraphs.size(), formats.size(), ex->inlineObjects.size(),
                   cellFormats.size(), ex->fieldData.size()})
    CheckU16(v);
  // The counts stand in the order in which the lists are written below; the two must change
  // together.
  fh.counts = {static_cast<uint16_t>(runs.size()), static_cast<uint16_t>(fonts.size()),
               static_cast<uint16_t>(paragraphs.size()), static_cast<uint16_t>(formats.size()),
               static_cast<uint16_t>(ex->inlineObjects.size()), tableCounts[0],
               static_cast<uint16_t>(cellFormats.size()), static_cast<uint16_t>(ex->fieldData.size())};
  fh.flags = flags;
  fh.Write(s);
  for (const auto& r : runs) r.Write(s);
  for (const auto& f : fonts) f.font.Write(s);
  for (const auto& p : paragraphs) p.Write(s);
  for (const auto& f : formats) f.format.Write(s);
  for (const auto& o : ex->inlineObjects) s.Bytes(o);
  s.Bytes(tableBytes[0]);
  for (const auto& f : cellFormats) f.WriteMain(s);
  for (const auto& fd : ex->fieldData) {
    HostFieldDataHead h;
    h.fieldId = fd.fieldId;
    h.fieldKind = fd.fieldKind;
    h.value = fd.value;
    h.dataLength = static_cast<uint32_t>(fd.data.size());
    h.Write(s);
    s.Bytes(fd.data);
  }
  // Extensions follow in the same order and number as their main lists, with no counts of their
  // own.
  for (const auto& f : fonts) f.ext.Write(s);
  if (codePageRecord) {
    s.Zeros(16);
    s.U32(story.codePage);
  }
  for (const auto& f : formats) f.ext.Write(s);
  for (const auto& x : runExts) x.Write(s);
  for (const auto& x : paragraphExts) x.Write(s);
  if (flags & blkflag::kFurtherTables) {
    s.U16(tableCounts[1]);
    s.Bytes(tableBytes[1]);
  }
  if (flags & blkflag::kPositionedObjects) {
    CheckU16(ex->positionedObjects.size());
    s.U16(static_cast<uint16_t>(ex->positionedObjects.size()));
    for (size_t i = 0; i < ex->positionedObjects.size(); ++i) {
      // The name number is patched into a copy, as the description is const. An object too short
      // for the positioned head keeps its bytes.
      std::vector<uint8_t> o = ex->positionedObjects[i];
      if (i < positionedNames.size() && positionedNames[i] != 0 && o.size() >= kHeadFormSize[1])
        SetHeadField(o, HeadForm::kPositioned, HeadField::kNameId, positionedNames[i]);
      s.Bytes(o);
    }
  }
  if (flags & blkflag::kSectionRanges) {
    s.U16(static_cast<uint16_t>(ranges.size()));
    for (const auto& r : ranges) r.Write(s);
  }
  if (flags & blkflag::kNameList) {
    CheckU16(names.size());
    s.U16(static_cast<uint16_t>(names.size()));
    for (const auto& n : names) {
      s.U16String(n);
      s.U16(0);
    }
  }
  if (flags & blkflag::kInlineObjectEntries) {
    // There is one entry per object even where the description gives none, as the list has no
    // count; missing ones are default entries.
    for (size_t i = 0; i < ex->inlineObjects.size(); ++i) {
      HostInlineEntry entry = i < ex->inlineEntries.size() ? ex->inlineEntries[i] : HostInlineEntry{};
      if (i < inlineNames.size() && inlineNames[i] != 0) entry.SetNameIndex(inlineNames[i]);
      entry.Write(s);
    }
  }
  if (flags & blkflag::kCellFormatExtensions)
    for (const auto& f : cellFormats) f.WriteExt(s);
  if (flags & blkflag::kTables) {
    s.U16(tableCounts[2]);
    s.Bytes(tableBytes[2]);
  }
  // Unlike the extension lists, these carry their own count, because the header's counts do not
  // include them.
  auto writeList = [&](const auto& list) {
    CheckU16(list.size());
    s.U16(static_cast<uint16_t>(list.size()));
    for (const auto& r : list) r.Write(s);
  };
  if (flags & blkflag::kBookmarks) writeList(bookmarks);
  if (flags & blkflag::kEditableRanges) writeList(permissions);
  if (flags & blkflag::kTrackedChanges) writeList(revisions);
  if (flags & blkflag::kSecondFlagWord) {
    s.U16(secondFlags);
    if (secondFlags & blkflag::kCellExtras)
      for (const auto& x : cellExtras) x.Write(s);
    if (secondFlags & blkflag::kMarks) writeList(marks);
  }
  // The u32 leaves itself out: a header at 14 in a block of 114 bytes gives 96.
  s.U32At(H, static_cast<uint32_t>(out.size() - H - 4));
  return out;
}

std::vector<std::vector<uint8_t>> BuildBlocks(const HostDescStory& story, bool withSectionRanges) {
  std::vector<std::vector<uint8_t>> blocks;
  if (story.paragraphs.empty()) ThrowError(err::kBadArgument);
  uint16_t runningSection = 0;
  size_t begin = 0;
  for (size_t i = 0; i < story.paragraphs.size(); ++i) {
    bool last = i + 1 == story.paragraphs.size();
    // A block closes at a paragraph marked endBlock and at the last one, so the mark on the last
    // paragraph adds no empty block.
    if (story.paragraphs[i].endBlock || last) {
      blocks.push_back(BuildBlock(story, begin, i + 1, static_cast<uint32_t>(blocks.size()), last,
                                  withSectionRanges, runningSection));
      begin = i + 1;
    }
  }
  return blocks;
}

}  // namespace

std::vector<std::vector<uint8_t>> BuildHostTextBlocks(const HostDescStory& story) {
  return BuildBlocks(story, story.sectionRanges);
}

// Lengths and counts in `rec.header` are replaced by values worked out from the texts and lists;
// its other fields are written as given.
std::vector<uint8_t> BuildHostDocRecord(const HostDescDocRecord& rec) {
  HostDocRecordHeader h = rec.header;
  h.headerSize = docrec::kHeaderSize;
  std::vector<std::u16string> names = rec.names;
  // The style records first: their list texts join the names.
  std::vector<std::vector<uint8_t>> styles;
  for (const auto& st : rec.styles) {
    std::vector<uint8_t> body(docrec::kStyleFixedSize - 4, 0);
    // A raw body replaces the separate fields: a shorter one is padded with zeros, a longer one
    // cut. List texts of such a style are not interned.
    if (!st.body.empty()) {
      std::copy_n(st.body.begin(), std::min(st.body.size(), body.size()), body.begin());
    } else {
      StyleFields(st, names, body);
    }
    // Type and name length overwrite those in the body, raw or not, so that the length agrees with
    // the name written later.
    StoreLE16(body.data() + docrec::kStyleType - 4, st.type);
    StoreLE32(body.data() + docrec::kStyleNameLength - 4, static_cast<uint32_t>((st.name.size() + 1) * 2));
    styles.push_back(std::move(body));
  }
  // Must come before the name counts below, since bookmark names join the list.
  std::vector<HostBookmark> bookmarks = NamedRanges<HostBookmark>(rec.bookmarks, names, rec.rawBookmarkNames);
  // An empty text takes no bytes at all; "ab" takes (2 + 1) * 2 = 6 with its zero unit.
  // `writeText` below follows the same rule.
  auto textBytes = [](const std::u16string& t) { return t.empty() ? 0 : (t.size() + 1) * 2; };
  CheckU16(textBytes(rec.title));
  CheckU16(textBytes(rec.location));
  CheckU16(rec.styles.size());
  CheckU16(names.size());
  h.titleLength = static_cast<uint16_t>(textBytes(rec.title));
  h.locationLength = static_cast<uint16_t>(textBytes(rec.location));
  h.styleCount = static_cast<uint16_t>(rec.styles.size());
  h.nameCount = static_cast<uint16_t>(names.size());
  uint32_t nameBytes = 0;
  for (const auto& n : names) nameBytes += static_cast<uint32_t>((n.size() + 1) * 2);
  h.nameListLength = nameBytes;
  h.bookmarkCount = static_cast<uint16_t>(bookmarks.size());

  std::vector<uint8_t> out;
  ByteSink s(out);
  h.Write(s);
  auto writeText = [&](const std::u16string& t) {
    if (t.empty()) return;
    s.U16String(t);
    s.U16(0);
  };
  writeText(rec.title);
  writeText(rec.location);
  for (size_t i = 0; i < rec.styles.size(); ++i) {
    const HostDescStyle& st = rec.styles[i];
    // The size counts its own four bytes, the fixed part and the name with its zero unit.
    // GetDocRecordTail walks the styles by it.
    s.U32(static_cast<uint32_t>(docrec::kStyleFixedSize + (st.name.size() + 1) * 2));
    s.Bytes(styles[i]);
    s.U16String(st.name);
    s.U16(0);
  }
  for (const auto& n : names) {
    s.U16String(n);
    s.U16(0);
  }
  for (const auto& b : bookmarks) b.Write(s);
  return out;
}

std::vector<uint8_t> BuildHostSectionRecord(const HostDescSection& sec) {
  HostSectionHeader h = sec.header;
  h.headerLength = secrec::kHeaderSize;
  uint16_t flags = 0;
  for (size_t k = 0; k < kHostStoryKindCount; ++k) {
    auto kind = static_cast<HostStoryKind>(k);
    bool even = kind == HostStoryKind::kEvenHeader || kind == HostStoryKind::kEvenFooter;
    // An even-page story is flagged by a link alone as well, because its link is stored in the
    // body of the record and not among the header's four.
    if (sec.stories[k] || (even && sec.links[k])) flags |= StoryFlags(kind).text;
    if (!sec.objectLists[k].empty()) flags |= StoryFlags(kind).objectList;
  }
  if (!sec.columnWidths.empty()) flags |= secrec::kColumnWidthsPresent;
  if (!sec.columnSpacings.empty()) flags |= secrec::kColumnSpacingsPresent;
  if (sec.pageBorder) flags |= secrec::kPageBorderPresent;
  h.storyFlags = flags;
  for (size_t i = 0; i < 4; ++i) h.links[i] = sec.links[static_cast<size_t>(kHeaderFooterOrder[i])];

  std::vector<uint8_t> out;
  ByteSink s(out);
  h.Write(s);
  auto storyBlock = [&](HostStoryKind kind) {
    // A section's story must come out as exactly one block, and it carries no section ranges.
    auto blocks = BuildBlocks(*sec.stories[static_cast<size_t>(kind)], false);
    if (blocks.size() != 1) ThrowError(err::kBadArgument);
    s.Bytes(blocks[0]);
  };
  auto objectList = [&](HostStoryKind kind) {
    const auto& list = sec.objectLists[static_cast<size_t>(kind)];
    s.U16(static_cast<uint16_t>(list.size()));
    for (const auto& o : list) s.Bytes(o);
  };
  for (HostStoryKind k : kHeaderFooterOrder)
    if (flags & StoryFlags(k).text) storyBlock(k);
  for (HostStoryKind k : kHeaderFooterOrder)
    if (flags & StoryFlags(k).objectList) objectList(k);
  sec.columns.Write(s);
  // The list follows `columns.count`, not the length given: with 3 columns and 2 widths the third
  // is written as 0, and surplus widths are dropped.
  if (flags & secrec::kColumnWidthsPresent)
    for (size_t i = 0; i < sec.columns.count; ++i)
      s.U32(i < sec.columnWidths.size() ? sec.columnWidths[i] : 0);
  if ((flags & secrec::kColumnSpacingsPresent) && sec.columns.count >= 2)
    for (size_t i = 0; i + 1 < sec.columns.count; ++i)
      s.U32(i < sec.columnSpacings.size() ? sec.columnSpacings[i] : 0);
  if (sec.pageBorder) sec.pageBorder->Write(s);
  for (HostStoryKind k : kEvenOrder) {
    if (!(flags & StoryFlags(k).text)) continue;
    uint16_t link = sec.links[static_cast<size_t>(k)];
    s.U16(link);
    if (link == 0) storyBlock(k);
  }
  for (HostStoryKind k : kEvenOrder)
    if (flags & StoryFlags(k).objectList) objectList(k);
  // The total includes this field itself; ReadSectionTable steps to the next record by it.
  s.U32At(0, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> BuildHostDocument(const HostDescDocument& doc, HostDocLayout* layout) {
  HostDocLayout local;
  HostDocLayout& lay = layout ? *layout : local;
  lay = {};
  auto blocks = BuildBlocks(doc.body, doc.body.sectionRanges);
  std::vector<uint8_t> out;
  ByteSink s(out);
  HostDocHeader h;
  h.version = doc.version;
  CheckU16(blocks.size());
  h.blockCount = static_cast<uint16_t>(blocks.size());
  h.Write(s);
  for (const auto& b : blocks) {
    lay.blockOffsets.push_back(out.size());
    s.Bytes(b);
  }
  // The header was written before this position was known, so count and offset are patched into it
  // now.
  if (!doc.leadingObjects.empty()) {
    s.U16At(hostdoc::kLeadingObjectCount, static_cast<uint16_t>(doc.leadingObjects.size()));
    s.U32At(hostdoc::kLeadingObjectOffset, static_cast<uint32_t>(out.size()));
    for (const auto& o : doc.leadingObjects) s.Bytes(o);
  }
  lay.reservedOffset = out.size();
  s.U32(0);
  auto record = BuildHostDocRecord(doc.record);
  s.U32(static_cast<uint32_t>(record.size()));
  lay.docRecordOffset = out.size();
  s.Bytes(record);
  lay.sectionCountOffset = out.size();
  CheckU16(doc.sections.size());
  s.U16(static_cast<uint16_t>(doc.sections.size()));
  for (const auto& sec : doc.sections) {
    lay.sectionOffsets.push_back(out.size());
    s.Bytes(BuildHostSectionRecord(sec));
  }
  return out;
}

std::vector<uint8_t> BuildSmallestHostDocument() {
  std::vector<uint8_t> out;
  ByteSink s(out);
  HostDocHeader{}.Write(s);
  s.Bytes(EmptyParagraphBlock());
  s.U32(0);
  // The record is nothing but its header, so the header size is also the record's size. The last
  // u16 says that there are no sections.
  s.U32(docrec::kHeaderSize);
  HostDocRecordHeader{}.Write(s);
  s.U16(0);
  return out;
}

// Empty text gives a paragraph without runs, for which BuildBlock supplies a zero-length run. The
// text is not split, so any paragraph ends in it stay inside the one run.
HostDescStory PlainStory(std::u16string_view text) {
  HostDescStory story;
  HostDescParagraph p;
  if (!text.empty()) {
    HostDescRun run;
    run.text = std::u16string(text);
    p.runs.push_back(std::move(run));
  }
  story.paragraphs.push_back(std::move(p));
  return story;
}

uint32_t StoryPosition(const HostDescStory& story, size_t paragraph, size_t unit) {
  if (paragraph >= story.paragraphs.size()) ThrowError(err::kBadArgument);
  // Counts as BuildBlock does: for paragraphs "ab" and "c", paragraph 1 at unit 0 is 1 + 2 + 1 =
  // 4. Paragraphs and units count from 0, positions from 1.
  size_t pos = 1;
  for (size_t i = 0; i < paragraph; ++i) {
    const HostDescParagraph& p = story.paragraphs[i];
    // A paragraph that closes a block resets the count, as positions belong to one block.
    if (p.endBlock) {
      pos = 1;
      continue;
    }
    for (const auto& r : p.runs) pos += r.text.size();
    ++pos;  // its end character
  }
  return static_cast<uint32_t>(pos + unit);
}

QxHandle BuildHostDocumentHandle(const HostDescDocument& doc) {
  std::vector<uint8_t> bytes = BuildHostDocument(doc);
  // The bytes are built in full first because the block is allocated at their exact size.
  GlobalBlock block;
  block.Allocate(bytes.size());
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(block.Lock()));
  return block.Detach();
}

}  // namespace kw
