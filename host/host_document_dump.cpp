// A readable JSON dump of a host document: header, text blocks with their records
// decoded by name, document record and section records. A part that cannot be read is
// shown with its error code and offset, and the walk stops there.
#include "host/host_document_dump.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/detail/json_writer.h"
#include "host/detail/object_record_dump.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_names.h"
#include "util/code_pages.h"
#include "util/date_time.h"
#include "util/field_names.h"

namespace kw {

namespace {
using detail::JsonWriter;

// Writes an array with the name of each table entry that shares a bit with the value, then the
// bits no entry covers as one hex number. With entries 0x1 and 0x4, a value of 0xD gives both
// names and a last element of 0x8, so unknown bits are never lost.
template <size_t N>
void Flags(JsonWriter& j, std::string_view key, const std::array<HostCodeName, N>& table, uint32_t value) {
  j.BeginArray(key);
  for (const auto& e : table)
    if (value & e.value) j.String({}, e.name);
  uint32_t known = 0;
  for (const auto& e : table) known |= e.value;
  if (value & ~known) j.Hex({}, value & ~known, 8);
  j.End();
}

// A code the table knows is written as a string and an unknown one as a plain number, so a reader
// of the JSON must accept both types under the same key.
template <size_t N>
void Code(JsonWriter& j, std::string_view key, const std::array<HostCodeName, N>& table, uint32_t value) {
  std::string_view name = CodeName(table, value);
  if (name.empty()) j.Unsigned(key, value);
  else j.String(key, name);
}

// The three automatic values are all written as "auto", so the output does not tell which of them
// was stored.
void Colour(JsonWriter& j, std::string_view key, uint32_t c) {
  if (c == kAutoTextColour || c == kAutoBackground || c == kAutoPageColour) j.String(key, "auto");
  else j.Hex(key, c, 8);
}

// The kashida bit changes the result only together with justify; with the other alignments it is
// not looked at.
std::string_view Alignment(uint16_t flags) {
  switch (flags & parafmt::kAlignMask) {
    case parafmt::kAlignRight: return "right";
    case parafmt::kAlignCentre: return "centre";
    case parafmt::kAlignJustify: return (flags & parafmt::kKashida) ? "kashida" : "justify";
    default: return "left";
  }
}

// The face appears twice because the extension holds a wide name and the base font record a narrow
// one. The narrow bytes are passed on as they are, without a code page conversion, so the two can
// differ.
void DumpFont(JsonWriter& j, const HostFontSpec& f) {
  j.BeginObject();
  j.Text("face", f.ext.FaceName());
  std::string ansi = f.font.FaceName();
  j.String("ansiFace", ansi);
  j.Number("height", f.font.height);
  j.Number("weight", f.font.weight);
  j.Bool("italic", f.font.italic != 0);
  Code(j, "underline", kUnderlineNames, f.font.underline);
  j.Bool("strike", f.font.strike != 0);
  j.Unsigned("charset", f.font.charset);
  j.Unsigned("quality", f.font.quality);
  j.Hex("pitchFamily", f.font.pitchFamily, 2);
  j.Bytes("attributes", f.ext.attributes.data(), f.ext.attributes.size());
  j.End();
}

// The names a list part refers to (1-based; an index outside the list shows as a number).
using NameOf = std::function<const std::u16string*(uint16_t)>;

// Index 0 means that no name is set and writes nothing. The test must come before the lookup: the
// callbacks passed in here subtract 1 from the index and check only the upper bound.
void Name(JsonWriter& j, std::string_view key, uint16_t index, const NameOf& names) {
  if (index == 0) return;
  if (const std::u16string* n = names(index)) j.Text(key, *n);
  else j.Unsigned(key, index);
}

// Zero stands for no character, so the key is left out instead of showing a text with U+0000 in
// it.
void Character(JsonWriter& j, std::string_view key, uint16_t c) {
  if (c != 0) j.Text(key, std::u16string(1, static_cast<char16_t>(c)));
}

// A list part field by field: kind, level, value, the characters and strings around the
// number, the bullet.
void DumpListPart(JsonWriter& j, const HostParagraphFormatExt& x, const NameOf& names) {
  Code(j, "kind", kListKindNames, x.listKind);
  j.Unsigned("level", x.listLevel);
  j.Unsigned("separator", x.separator);
  // Only the low byte of the word is decoded as flags; the high byte can still be seen in the raw
  // bytes that DumpParagraphFormat adds.
  Flags(j, "listFlags", kListFlagNames, x.value5 & 0xFF);
  j.Unsigned("startValue", x.startValue);
  Character(j, "before", x.value9);
  Character(j, "after", x.value11);
  Name(j, "prefix", x.nameIndex16, names);
  Name(j, "suffix", x.nameIndex18, names);
  // The kind decides how the shared fields are read. The same 16 bits of value14 are a bullet size
  // for kind 2 and the number's value for the rest, signed in both cases, so 0xFFFF shows as -1.
  if (x.listKind == 2) {
    j.Number("bulletSize", static_cast<int16_t>(x.value14));
    j.Hex("bulletChar", x.value20, 4);
    Name(j, "bulletFont", x.nameIndex22, names);
    if (x.value13) j.Hex("symbolCode", x.value13, 2);
  } else {
    j.Number("value", static_cast<int16_t>(x.value14));
  }
}

// Writes one unnamed object, so the caller must have an array open. Without an extension the
// "list" part is missing altogether, which differs from a list whose fields are zero.
void DumpParagraphFormat(JsonWriter& j, const HostParagraphFormat& f, const std::optional<HostParagraphFormatExt>& x,
                         const NameOf& names) {
  j.BeginObject();
  j.String("alignment", Alignment(f.flags));
  // The alignment and kashida bits are masked out first, because Flags would otherwise report them
  // as names or as unknown leftover bits.
  Flags(j, "flags", kParagraphFlagNames, f.flags & ~(parafmt::kAlignMask | parafmt::kKashida));
  j.Number("leftIndent", f.leftIndent);
  j.Number("rightIndent", f.rightIndent);
  j.Number("firstLineIndent", f.firstLineIndent);
  j.Unsigned("spaceBefore", f.spaceBefore);
  j.Unsigned("spaceAfter", f.spaceAfter);
  // The top bit selects the unit and the other 15 bits hold the amount: 0x80F0 is 240 twips, while
  // 0x0096 is 150 percent. The key name carries the unit, so exactly one of the two keys appears.
  if (f.lineSpacing & 0x8000) j.Unsigned("lineSpacingTwips", f.lineSpacing & 0x7FFF);
  else j.Unsigned("lineSpacingPercent", f.lineSpacing);
  j.Hex("borderWord", f.borderWord, 4);
  j.Unsigned("borderWidth", f.borderWidth);
  j.Unsigned("borderDistance", f.borderDistance);
  j.BeginArray("tabs");
  for (const auto& t : f.tabs) {
    // Unused slots are skipped, so an element's place in the output array need not be its slot
    // number in the record.
    if (t == kEmptyTabStop) continue;
    j.BeginObject();
    Code(j, "kind", kTabKindNames, t.kind);
    j.Unsigned("position", t.position);
    j.End();
  }
  j.End();
  if (x) {
    // The list part is shown raw as well: its fields are read differently by the
    // numbering code.
    auto raw = RecordBytes(*x);
    j.BeginObject("list");
    DumpListPart(j, *x, names);
    Colour(j, "borderColour", x->borderColour);
    Colour(j, "shadingColour", x->shadingColour);
    j.Bytes("raw", raw.data(), raw.size());
    j.End();
  }
  j.End();
}

// The units of field data from `from` (bytes), an odd last byte left out.
std::u16string DataUnits(std::span<const uint8_t> data, size_t from = 0) {
  std::u16string units;
  // Comparing i + 1 with the size, rather than i with size - 1, avoids an unsigned wrap on empty
  // data. A start at or past the end gives an empty string, and 5 bytes from 0 give 2 units.
  for (size_t i = from; i + 1 < data.size(); i += 2) units.push_back(static_cast<char16_t>(LoadLE16(data.data() + i)));
  return units;
}

// Texts ended by U+0000, up to an empty one (or the data's end).
std::vector<std::u16string> DataItems(const std::u16string& units) {
  std::vector<std::u16string> items;
  size_t pos = 0;
  while (pos < units.size()) {
    size_t end = units.find(u'\0', pos);
    // A last text without its NUL is still taken. The position then becomes size + 1, which ends
    // the loop.
    if (end == std::u16string::npos) end = units.size();
    // An empty text ends the list even if more units follow: "a", NUL, "b", NUL, NUL, "c" gives
    // "a" and "b" only.
    if (end == pos) break;
    items.push_back(units.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

// What a field's data means, by its kind: link texts, bookmark names, a typed field's
// items, a list's entries, a date with its format, a page field's number format.
void DumpFieldData(JsonWriter& j, const HostFieldDataHead& head, std::span<const uint8_t> data) {
  const std::u16string units = DataUnits(data);
  // Without a NUL, find returns npos and substr then takes the whole string, so unterminated data
  // is shown in full.
  auto upToNul = [&] { return units.substr(0, units.find(u'\0')); };
  switch (head.fieldKind) {
    case fieldkind::kExternalLink:
    case fieldkind::kBookmarkLink:
      j.Text("target", upToNul());
      break;
    case fieldkind::kBookmark:
      j.Text("name", upToNul());
      break;
    case fieldkind::kInstruction:
      j.Text("instruction", upToNul());
      break;
    case fieldkind::kPageNumber:
      // The 32-bit value packs two numbers, the format in the high half and the start in the low
      // half: 0x00020005 is format 2, starting at 5.
      j.Unsigned("numberFormat", head.value >> 16);
      j.Unsigned("start", head.value & 0xFFFF);
      break;
    case fieldkind::kPageCount:
      j.Unsigned("numberFormat", head.value >> 16);
      break;
    case fieldkind::kTyped:
    case fieldkind::kDropDown: {
      j.BeginArray(head.fieldKind == fieldkind::kTyped ? "items" : "entries");
      for (const auto& item : DataItems(units)) j.Text({}, item);
      j.End();
      break;
    }
    case fieldkind::kDate: {
      // The file time takes the first 8 bytes. Shorter data writes neither date nor format, and
      // LoadLE64 is not reached, as it would read past the end.
      if (data.size() < 8) break;
      const uint64_t fileTime = LoadLE64(data.data());
      SystemTime t;
      // A zero time and one that cannot be converted both end up as "none"; the raw number is not
      // shown here.
      if (fileTime != 0 && FileTimeToSystemTime(fileTime, t)) {
        char text[64];
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        j.String("date", text);
      } else {
        j.String("date", "none");
      }
      // The format text starts right after the 8-byte time. Data of exactly 8 bytes gives an empty
      // format.
      const std::u16string format = DataUnits(data, 8);
      j.Text("format", format.substr(0, format.find(u'\0')));
      break;
    }
    default:
      break;
  }
}

// Writes its keys into an object that the caller has opened. The reader must have finished Read
// with the names collected, since list parts and objects look them up through Names(). A
// kw::exception from an accessor is not caught here but goes up to DumpBlockAt, which closes
// whatever arrays and objects were open.
void DumpBlock(JsonWriter& j, const HostBlockReader& r) {
  j.Unsigned("size", r.BlockSize());
  j.Unsigned("textLength", r.RawTextLength());
  j.Unsigned("charWidth", r.CharWidth());
  // The code page matters only for text stored with one byte per character, so it is left out for
  // wider text.
  if (r.CharWidth() == 1) j.Unsigned("codePage", r.CodePage());
  j.Text("text", r.Text());
  Flags(j, "flags", kBlockFlagNames, r.Flags());
  if (r.HasPart(HostBlockPart::kSecondFlagWord)) Flags(j, "secondFlags", kSecondFlagNames, r.SecondFlags());
  j.BeginArray("counts");
  for (uint16_t c : r.FormatHeader().counts) j.Unsigned({}, c);
  j.End();
  j.BeginArray("runs");
  for (size_t i = 0; i < r.RunCount(); ++i) {
    HostRun run = r.Run(i);
    j.BeginObject();
    j.Unsigned("first", run.first);
    j.Unsigned("length", run.length);
    j.Unsigned("font", run.fontIndex);
    if (run.baseline) j.Number("baseline", run.baseline);
    Colour(j, "colour", run.colour);
    Colour(j, "background", run.background);
    // Kind and flags are written only for a run with a field id; id 0 marks a run outside fields.
    if (run.fieldId) {
      j.Unsigned("fieldId", run.fieldId);
      Code(j, "fieldKind", kFieldKindNames, run.fieldKind);
      Flags(j, "fieldFlags", kFieldFlagNames, run.fieldFlags);
    }
    // The extension is optional and its fields are written only when not zero, so a missing key
    // means either a zero or no extension at all.
    if (auto x = r.RunExt(i)) {
      if (x->styleIndex) j.Unsigned("style", x->styleIndex);
      if (x->lcid) j.Unsigned("lcid", x->lcid);
      if (x->fieldByte) j.Hex("fieldByte", x->fieldByte, 2);
      if (x->fieldWord) j.Hex("fieldWord", x->fieldWord, 8);
      if (x->fieldByte2) j.Hex("fieldByte2", x->fieldByte2, 2);
      if (x->placeholderWidth) j.Unsigned("placeholderWidth", x->placeholderWidth);
    }
    j.End();
  }
  j.End();
  j.BeginArray("fonts");
  for (size_t i = 0; i < r.Count(HostCount::kFonts); ++i) DumpFont(j, r.LoadFont(i));
  j.End();
  j.BeginArray("paragraphs");
  for (size_t i = 0; i < r.ParagraphCount(); ++i) {
    HostParagraph p = r.Paragraph(i);
    j.BeginObject();
    j.Unsigned("first", p.first);
    j.Unsigned("last", p.last);
    j.Unsigned("format", p.formatIndex);
    if (auto x = r.ParagraphExt(i); x && x->styleIndex) j.Unsigned("style", x->styleIndex);
    j.End();
  }
  j.End();
  j.BeginArray("paragraphFormats");
  for (size_t i = 0; i < r.Count(HostCount::kParagraphFormats); ++i)
    DumpParagraphFormat(j, r.ParagraphFormat(i), r.ParagraphFormatExt(i), [&](uint16_t n) -> const std::u16string* {
      // Names are counted from 1, hence n - 1. The lambda relies on Name having filtered out 0; an
      // index past the list returns null, which makes Name print the number.
      return n <= r.Names().size() ? &r.Names()[n - 1] : nullptr;
    });
  j.End();
  if (r.Count(HostCount::kInlineObjects)) {
    j.BeginArray("inlineObjects");
    for (size_t i = 0; i < r.Count(HostCount::kInlineObjects); ++i) {
      // The record is a view into the reader's buffer, so the distance between the two data
      // pointers is the record's offset there. This holds only as long as the accessor returns a
      // view and not a copy.
      auto obj = r.InlineObject(i);
      detail::ObjectDumpContext context{&r.Names(), r.InlineEntry(i)};
      detail::DumpObjectRecord(j, static_cast<size_t>(obj.data() - r.Buffer().data()), obj, HeadForm::kInline,
                               context);
    }
    j.End();
  }
  if (r.PositionedObjectCount()) {
    j.BeginArray("positionedObjects");
    for (size_t i = 0; i < r.PositionedObjectCount(); ++i) {
      auto obj = r.PositionedObject(i);
      detail::DumpObjectRecord(j, static_cast<size_t>(obj.data() - r.Buffer().data()), obj, HeadForm::kPositioned,
                               {&r.Names(), std::nullopt});
    }
    j.End();
  }
  const HostTableList lists[3] = {HostTableList::kTable6, HostTableList::kFurther, HostTableList::kMain};
  const char* listNames[3] = {"table6", "furtherTables", "tables"};
  size_t extraIndex = 0;  // cell extras follow the cells of the flag-0x0800 list
  for (size_t l = 0; l < 3; ++l) {
    if (!r.TableCount(lists[l])) continue;
    j.BeginArray(listNames[l]);
    for (size_t t = 0; t < r.TableCount(lists[l]); ++t) {
      HostTableHead head = r.Table(lists[l], t);
      j.BeginObject();
      j.Unsigned("rows", head.rows);
      j.Unsigned("columns", head.columns);
      j.BeginArray("cells");
      for (size_t c = 0; c < head.CellCount(); ++c) {
        HostTableCell cell = r.TableCell(lists[l], t, c);
        j.BeginObject();
        j.Unsigned("first", cell.first);
        j.Unsigned("last", cell.last);
        // The left edge is read as signed, so a cell that starts left of the origin shows a
        // negative number instead of one near 4 billion.
        j.Number("left", static_cast<int32_t>(cell.left));
        j.Unsigned("width", cell.width);
        j.Unsigned("format", cell.formatIndex);
        if (cell.mergeFlags) j.Hex("merge", cell.mergeFlags, 4);
        if (cell.nameIndex) {
          j.Unsigned("name", cell.nameIndex);
          j.Text("nameText", r.NameAt(cell.nameIndex));
        }
        // The index runs on through all main tables and advances for every cell, also when nothing
        // is printed for it. After a first table of 4 cells, the next table's first cell uses
        // extra 4. Moving the increment inside the inner test would shift the extras of all later
        // cells.
        if (lists[l] == HostTableList::kMain && r.HasPart(HostBlockPart::kCellExtras) && extraIndex < r.TotalCells()) {
          const HostCellExtra x = r.CellExtra(extraIndex++);
          if (x.formulaName || x.numberFormatName || x.option) {
            j.BeginObject("extra");
            if (x.formulaName) j.Text("formula", r.NameAt(x.formulaName));
            if (x.numberFormatName) j.Text("numberFormat", r.NameAt(x.numberFormatName));
            j.Unsigned("option", x.option);
            j.End();
          }
        }
        j.End();
      }
      j.End();
      j.End();
    }
    j.End();
  }
  if (r.Count(HostCount::kCellFormats)) {
    j.BeginArray("cellFormats");
    for (size_t i = 0; i < r.Count(HostCount::kCellFormats); ++i) {
      HostCellFormat f = r.CellFormat(i);
      j.BeginObject();
      j.BeginArray("borderWidths");
      for (auto w : f.borderWidths) j.Unsigned({}, w);
      j.End();
      j.BeginArray("distances");
      for (auto d : f.distances) j.Unsigned({}, d);
      j.End();
      Colour(j, "background", f.background);
      j.Unsigned("verticalAlign", f.verticalAlign);
      j.Hex("rowOptions", f.rowOptions, 2);
      j.Unsigned("rowHeight", f.rowHeight);
      j.BeginArray("borderColours");
      for (auto c : f.borderColours) Colour(j, {}, c);
      j.End();
      j.End();
    }
    j.End();
  }
  if (r.FieldDataCount()) {
    j.BeginArray("fieldData");
    for (size_t i = 0; i < r.FieldDataCount(); ++i) {
      auto fd = r.FieldDataAt(i);
      j.BeginObject();
      j.Unsigned("fieldId", fd.head.fieldId);
      Code(j, "fieldKind", kFieldKindNames, fd.head.fieldKind);
      j.Hex("value", fd.head.value, 8);
      j.Unsigned("dataLength", fd.head.dataLength);
      // The whole data is first shown as UTF-16 with any NULs in it, whatever the kind; the
      // division drops an odd last byte. DumpFieldData then adds the decoded view, so kinds it
      // does not know remain visible here.
      ByteReader dr(fd.data);
      j.Text("data", dr.U16String(fd.data.size() / 2));
      DumpFieldData(j, fd.head, fd.data);
      j.End();
    }
    j.End();
  }
  if (r.HasPart(HostBlockPart::kSectionRanges)) {
    j.BeginArray("sectionRanges");
    for (size_t i = 0; i < r.SectionRangeCount(); ++i) {
      HostSectionRange s = r.SectionRange(i);
      j.BeginObject();
      j.Unsigned("section", s.section);
      j.Unsigned("first", s.first);
      j.Unsigned("last", s.last);
      j.End();
    }
    j.End();
  }
  if (r.HasPart(HostBlockPart::kNames)) {
    j.BeginArray("names");
    for (const auto& n : r.Names()) j.Text({}, n);
    j.End();
  }
  // An empty list writes no key at all. The callback gets the index and must write exactly one
  // array element for it.
  auto ranges = [&](const char* key, uint32_t n, auto get) {
    if (!n) return;
    j.BeginArray(key);
    for (size_t i = 0; i < n; ++i) get(i);
    j.End();
  };
  // Generic because bookmarks and permissions are different types that share First, Last and
  // NameIndex.
  auto namedRange = [&](const auto& b) {
    j.BeginObject();
    j.Unsigned("first", b.First());
    j.Unsigned("last", b.Last());
    j.Text("name", r.NameAt(b.NameIndex()));
    j.End();
  };
  ranges("bookmarks", r.BookmarkCount(), [&](size_t i) { namedRange(r.Bookmark(i)); });
  ranges("editableRanges", r.PermissionCount(), [&](size_t i) { namedRange(r.Permission(i)); });
  ranges("trackedChanges", r.RevisionCount(), [&](size_t i) {
    HostRevisionMark m = r.Revision(i);
    j.BeginObject();
    j.Unsigned("first", m.First());
    j.Unsigned("last", m.Last());
    // Insertion is tested first, so a mark with both bits set is shown as an insertion.
    j.String("kind", (m.Kind() & kRevisionInsertion) ? "insertion" : (m.Kind() & kRevisionDeletion) ? "deletion" : "none");
    j.Text("author", r.NameAt(m.AuthorIndex()));
    j.Unsigned("fileTime", m.DateTime());
    // The same moment as UTC text (to the second), when it is one.
    std::u16string date;
    if (m.DateTime() != 0 && DateTime(m.DateTime(), 0, 5).FormatW3CDTF(date, 0)) j.Text("date", date);
    j.End();
  });
  ranges("marks", r.MarkCount(), [&](size_t i) {
    HostMark m = r.Mark(i);
    j.BeginObject();
    j.Unsigned("position", m.Position());
    j.Text("name", r.NameAt(m.NameIndex()));
    j.End();
  });
}

// Maps and dumps one block; false (with the error shown) when it cannot be read.
bool DumpBlockAt(JsonWriter& j, std::span<const uint8_t> buffer, size_t offset, size_t* end, size_t base = 0) {
  j.BeginObject();
  // Taken after the object is opened, so that EndTo closes everything nested inside it on failure
  // but leaves the object itself open to receive the error code.
  const size_t depth = j.Depth();
  j.Unsigned("offset", base + offset);
  try {
    HostBlockReader r;
    r.SetBuffer(buffer);
    r.Read(offset, HostBlockReader::kCollectNames);
    DumpBlock(j, r);
    // Set only after the whole block has been dumped. On failure the caller's value stays as it
    // was and must not be taken for the next block's offset.
    if (end) *end = r.End();
    j.End();
    return true;
  } catch (const kw::exception& e) {
    j.EndTo(depth);
    j.Unsigned("error", e.code);
    j.End();
    return false;
  }
}

// Works in stages. Sizes and validity are shown for any record, the header fields once there are
// enough bytes for them, and the variable parts only for a valid record, because their places are
// computed from the header's lengths.
void DumpRecord(JsonWriter& j, std::span<const uint8_t> rec, size_t offset) {
  j.Unsigned("offset", offset);
  j.Unsigned("size", rec.size());
  bool valid = ValidateDocRecord(rec);
  j.Bool("valid", valid);
  if (rec.size() < docrec::kHeaderSize) return;
  ByteReader hr(rec);
  HostDocRecordHeader h = HostDocRecordHeader::Read(hr);
  j.Unsigned("headerSize", h.headerSize);
  j.Unsigned("pageWidth", h.pageWidth);
  j.Unsigned("pageHeight", h.pageHeight);
  j.BeginArray("margins");
  for (uint16_t m : {h.marginLeft, h.marginTop, h.marginRight, h.marginBottom}) j.Unsigned({}, m);
  j.End();
  Colour(j, "pageColour", h.pageColour);
  j.Unsigned("titleLength", h.titleLength);
  j.Unsigned("locationLength", h.locationLength);
  j.Unsigned("styleCount", h.styleCount);
  j.Unsigned("nameCount", h.nameCount);
  j.Unsigned("nameListLength", h.nameListLength);
  j.Unsigned("bookmarkCount", h.bookmarkCount);
  if (!valid) return;
  // Lengths in the header count bytes, so 12 bytes are read as 6 units. The text is cut at the
  // first NUL, which drops a terminator or padding.
  auto text = [&](const char* key, size_t at, size_t bytes) {
    ByteReader r(rec);
    r.Seek(at);
    std::u16string t = r.U16String(bytes / 2);
    if (auto nul = t.find(u'\0'); nul != std::u16string::npos) t.resize(nul);
    j.Text(key, t);
  };
  text("title", h.headerSize, h.titleLength);
  text("location", size_t{h.headerSize} + h.titleLength, h.locationLength);
  std::vector<std::u16string> names;
  bool namesRead = false;
  uint32_t namesError = 0;
  // The names are loaded before the styles, whose list parts refer to them, though they are
  // printed afterwards. A failure is kept for later instead of ending the dump, so the styles
  // still come out, with bare numbers for names that cannot be found.
  try {
    LoadNameList(rec, names);
    namesRead = true;
  } catch (const kw::exception& e) {
    namesError = e.code;
  }
  const NameOf nameOf = [&](uint16_t n) -> const std::u16string* { return n <= names.size() ? &names[n - 1] : nullptr; };
  j.BeginArray("styles");
  // The styles follow the header, title and location. They vary in size, so the start of the next
  // one is known only from where reading the last one stopped.
  size_t pos = size_t{h.headerSize} + h.titleLength + h.locationLength;
  for (size_t i = 0; i < h.styleCount; ++i) {
    j.BeginObject();
    const size_t depth = j.Depth();
    j.Unsigned("offset", offset + pos);
    try {
      ByteReader r(rec);
      r.Seek(pos);
      const HostStyleRecord st = HostStyleRecord::Read(r);
      j.Unsigned("size", st.size);
      j.String("type", st.type == 1 ? "paragraph" : st.type == 2 ? "character" : "other");
      j.Text("name", st.name);
      if (st.parent) j.Unsigned("parent", st.parent);
      if (st.next) j.Unsigned("next", st.next);
      // The index is stored plus one so that 0 can mean none: a stored 1 is shown as 0.
      if (st.builtinIndex) j.Unsigned("builtinIndex", st.builtinIndex - 1u);
      // The face is kept in the import's code page; shown as Windows-1252.
      std::u16string face;
      // Only as many bytes as FaceName() returns are converted, not the whole fixed-size array.
      MultiByteToWideString(face, std::span<const uint8_t>(st.font.faceName.data(), st.font.FaceName().size()), 1252);
      j.Text("face", face);
      j.Number("height", st.font.height);
      j.Number("weight", st.font.weight);
      j.Hex("propertyMask", st.propertyMask, 3);
      j.BeginObject("list");
      DumpListPart(j, st.list, nameOf);
      j.End();
      pos = r.Position();
    } catch (const kw::exception& e) {
      j.EndTo(depth);
      j.Unsigned("error", e.code);
      j.End();
      // Without a complete record the position of the next style is unknown, so the loop ends
      // here; names and bookmarks do not depend on it and still follow.
      break;
    }
    j.End();
  }
  j.End();
  if (namesRead) {
    j.BeginArray("names");
    for (const auto& n : names) j.Text({}, n);
    j.End();
  } else {
    j.Unsigned("namesError", namesError);
  }
  // The bookmarks start after the name list, found by its stored length and not by parsing it, so
  // they can be read even when the names failed. They have a fixed size: the third one is at bm +
  // 2 * kBookmark.
  size_t bm = GetDocRecordTail(rec) + h.nameListLength;
  j.BeginArray("bookmarks");
  for (size_t i = 0; i < h.bookmarkCount; ++i) {
    ByteReader br(rec);
    br.Seek(bm + i * recsize::kBookmark);
    HostBookmark b = HostBookmark::Read(br);
    j.BeginObject();
    j.Unsigned("first", b.First());
    j.Unsigned("last", b.Last());
    uint16_t ni = b.NameIndex();
    // Index 0 or one past the list gives an empty name. The test for 0 has to come first, as ni -
    // 1 would otherwise index outside the vector.
    j.Text("name", ni && ni <= names.size() ? names[ni - 1] : std::u16string());
    j.End();
  }
  j.End();
}

// The parsed section holds its stories and object lists as offsets into the document, so `doc`
// must be the same bytes that the section table was read from.
void DumpSection(JsonWriter& j, std::span<const uint8_t> doc, const HostParsedSection& s) {
  j.BeginObject();
  j.Unsigned("offset", s.offset);
  j.Unsigned("totalSize", s.totalSize);
  const HostSectionHeader& h = s.header;
  j.Unsigned("headerLength", h.headerLength);
  Flags(j, "storyFlags", kStoryFlagNames, h.storyFlags);
  Flags(j, "sectionFlags", kSectionFlagNames, h.sectionFlags);
  j.Number("headerDistance", h.headerDistance);
  j.Number("firstHeaderDistance", h.firstHeaderDistance);
  j.Number("footerDistance", h.footerDistance);
  j.Number("firstFooterDistance", h.firstFooterDistance);
  j.Unsigned("pageWidth", h.pageWidth);
  j.Unsigned("pageHeight", h.pageHeight);
  j.BeginArray("margins");
  for (int16_t m : h.margins) j.Number({}, m);
  j.End();
  j.BeginObject("columns");
  j.Unsigned("count", s.columns.count);
  j.Bool("line", s.columns.line != 0);
  j.Unsigned("spacing", s.columns.spacing);
  j.BeginArray("widths");
  for (auto w : s.columnWidths) j.Unsigned({}, w);
  j.End();
  j.BeginArray("spacings");
  for (auto w : s.columnSpacings) j.Unsigned({}, w);
  j.End();
  j.End();
  if (s.pageBorder) {
    j.BeginObject("pageBorder");
    j.BeginArray("widths");
    for (auto w : s.pageBorder->widths) j.Unsigned({}, w);
    j.End();
    j.BeginArray("distances");
    for (auto w : s.pageBorder->distances) j.Unsigned({}, w);
    j.End();
    j.Hex("flags", s.pageBorder->flags, 8);
    j.End();
  }
  j.BeginArray("stories");
  for (size_t k = 0; k < kHostStoryKindCount; ++k) {
    // A zero offset, link or count means absent, and a story kind with none of the three is
    // skipped. The kind name therefore identifies an entry, not its place in the array.
    if (!s.storyBlock[k] && !s.links[k] && !s.objectCount[k]) continue;
    j.BeginObject();
    j.String("kind", kStoryKindNames[k].name);
    if (s.links[k]) j.Unsigned("link", s.links[k]);
    if (s.objectCount[k]) {
      j.Unsigned("objects", s.objectCount[k]);
      j.BeginArray("objectList");
      // Taken inside the array, so a failure closes a half-written object and then adds the error
      // as the array's last element, after the objects that were read.
      const size_t depth = j.Depth();
      try {
        size_t at = s.objectList[k];
        for (size_t i = 0; i < s.objectCount[k]; ++i) {
          // The list has no table of offsets; each record's length leads to the next, so one
          // unreadable length ends this list. The story's block is still dumped.
          const size_t len = ObjectRecordLength(doc, at, recsize::kListHead);
          detail::DumpObjectRecord(j, at, doc.subspan(at, len), HeadForm::kList, {});
          at += len;
        }
      } catch (const kw::exception& e) {
        j.EndTo(depth);
        j.BeginObject();
        j.Unsigned("error", e.code);
        j.End();
      }
      j.End();
    }
    if (s.storyBlock[k]) {
      // DumpBlockAt writes an object without a key, which is not allowed directly inside another
      // object, so it gets an array of its own.
      j.BeginArray("block");
      // The result is ignored on purpose of the layout: a failed block has its error inside its
      // own object, and the next story is found by its own offset.
      DumpBlockAt(j, doc, s.storyBlock[k], nullptr);
      j.End();
    }
    j.End();
  }
  j.End();
  j.End();
}

}  // namespace

// Returns complete JSON even for a damaged document: parts are written as they are read, and a
// kw::exception adds its code at the top level after them. Other exception types are not caught.
std::string DumpHostDocument(std::span<const uint8_t> doc) {
  JsonWriter j;
  j.BeginObject();
  j.Unsigned("size", doc.size());
  try {
    ByteReader r(doc);
    HostDocHeader h = HostDocHeader::Read(r);
    j.BeginObject("header");
    j.Unsigned("version", h.version);
    j.Unsigned("blockCount", h.blockCount);
    j.Unsigned("firstBlockOffset", h.firstBlockOffset);
    j.Unsigned("leadingObjectCount", h.leadingObjectCount);
    j.Unsigned("leadingObjectOffset", h.leadingObjectOffset);
    j.End();
    j.BeginArray("blocks");
    size_t at = h.firstBlockOffset;
    bool ok = true;
    // Blocks lie one after another, so each block's end becomes the next one's offset. `at` can be
    // both input and output because the offset is passed by value.
    for (size_t i = 0; i < h.blockCount && ok; ++i) ok = DumpBlockAt(j, doc, at, &at);
    j.End();
    if (!ok) {
      j.End();
      return j.Take();
    }
    if (h.leadingObjectCount) {
      j.BeginArray("leadingObjects");
      ByteReader lr(doc);
      lr.Seek(h.leadingObjectOffset);
      for (size_t i = 0; i < h.leadingObjectCount; ++i) {
        size_t len = ObjectRecordLength(doc, lr.Position(), recsize::kListHead);
        detail::DumpObjectRecord(j, lr.Position(), doc.subspan(lr.Position(), len), HeadForm::kList, {});
        lr.Skip(len);
      }
      j.End();
    }
    // From here the parts are read in sequence: the reserved word, a 32-bit byte count, the
    // document record of that size, a 16-bit section count and the section table. The reads must
    // keep this order, since each one starts where the previous one ended.
    size_t reserved = LocateReservedWord(doc, h);
    r.Seek(reserved);
    j.BeginObject("reserved");
    j.Unsigned("offset", reserved);
    j.Hex("value", r.U32(), 8);
    j.End();
    uint32_t D = r.U32();
    size_t recAt = r.Position();
    std::span<const uint8_t> rec = r.Bytes(D);
    j.BeginObject("documentRecord");
    DumpRecord(j, rec, recAt);
    j.End();
    uint16_t n = r.U16();
    std::vector<HostParsedSection> sections;
    j.BeginArray("sections");
    // The whole table is parsed before any section is dumped, so an error in it leaves the
    // "sections" array empty.
    ReadSectionTable(sections, doc, r.Position(), n);
    for (const auto& s : sections) DumpSection(j, doc, s);
    j.End();
  } catch (const kw::exception& e) {
    // Closes everything except the outermost object, which stays open for the error code and is
    // ended below, on the same path as a successful dump.
    j.EndTo(1);
    j.Unsigned("error", e.code);
  }
  j.End();
  return j.Take();
}

}  // namespace kw
