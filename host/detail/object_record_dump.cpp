/*
 * Turns one object record into a JSON object. DumpObjectRecord writes the head fields, works out
 * where the body starts and ends, and hands that range to DumpBody, which picks a dumper by object
 * type. All of them append to the same JsonWriter, so each must leave the nesting as it found it.
 * Where damaged data raises an exception, the handler closes the levels left open before it adds
 * the error code, so the output stays well formed and keeps what was read so far.
 */
#include "host/detail/object_record_dump.h"

#include <zlib.h>

#include <algorithm>

#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_block_reader.h"
#include "host/host_code_page.h"
#include "host/host_format.h"
#include "host/host_names.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/presentation_stream.h"
#include "platform/ole/prog_id.h"

namespace kw::detail {

namespace {

// Lists the names of the set bits, then what no table entry covers as one hex value. With entries
// for 1 and 4, the value 0x15 gives both names and "0x0010".
template <size_t N>
void FlagNames(JsonWriter& j, std::string_view key, const std::array<HostCodeName, N>& table, uint32_t value) {
  j.BeginArray(key);
  uint32_t known = 0;
  for (const auto& e : table) {
    known |= e.value;
    if (value & e.value) j.String({}, e.name);
  }
  if (value & ~known) j.Hex({}, value & ~known, 4);
  j.End();
}

// A code without a name is written as a plain number, so a reader of the dump must accept either a
// string or a number here.
template <size_t N>
void CodeNamed(JsonWriter& j, std::string_view key, const std::array<HostCodeName, N>& table, uint32_t value) {
  const std::string_view name = CodeName(table, value);
  if (name.empty()) j.Unsigned(key, value);
  else j.String(key, name);
}

std::string_view FormName(HeadForm form) {
  switch (form) {
    case HeadForm::kInline: return "inline";
    case HeadForm::kPositioned: return "positioned";
    default: return "list";
  }
}

// A field that the form does not have reads as 0, so the dump cannot tell it from a stored 0.
int64_t Field(std::span<const uint8_t> rec, HeadForm form, HeadField f) { return GetHeadField(rec, form, f).value_or(0); }

uint32_t Crc(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0, nullptr, 0);
  size_t at = 0;
  while (at < bytes.size()) {
    // zlib takes the length as a uInt, so the bytes go in pieces of at most 1 GiB and the cast
    // cannot cut the length; the running crc joins the pieces.
    const size_t n = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

void ByteCount(JsonWriter& j, std::string_view bytesKey, std::string_view crcKey, std::span<const uint8_t> bytes) {
  j.Unsigned(bytesKey, bytes.size());
  j.Hex(crcKey, Crc(bytes), 8);
}

// The qualified name of the first element of an XML text.
std::string RootElement(std::span<const uint8_t> xml) {
  // Steps over parts opening with <? or <! up to their '>', then takes the name up to a space, '/'
  // or '>'. For <?xml version="1.0"?><c:chart xmlns:c="..."> the result is c:chart; without an
  // element it is empty.
  size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] != '<') {
      ++i;
      continue;
    }
    if (i + 1 < xml.size() && (xml[i + 1] == '?' || xml[i + 1] == '!')) {
      while (i < xml.size() && xml[i] != '>') ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < xml.size() && xml[end] != '>' && xml[end] != '/' && xml[end] != ' ' && xml[end] != '\t' &&
           xml[end] != '\r' && xml[end] != '\n')
      ++end;
    return std::string(xml.begin() + static_cast<std::ptrdiff_t>(i + 1), xml.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return {};
}

void DumpPictureRecord(JsonWriter& j, std::span<const uint8_t> pic) {
  j.BeginObject("picture");
  // Taken after "picture" is opened, so the handler closes only what was opened inside it and the
  // error lands in this object.
  const size_t depth = j.Depth();
  try {
    ByteReader r(pic);
    const uint32_t length = r.U32At(picrec::kLength);
    j.Unsigned("length", length);
    // Must come before first(length), which is undefined for a count beyond the span.
    if (length < picrec::kHeadSize || length > pic.size()) ThrowError(err::kInconsistentData);
    const std::span<const uint8_t> record = pic.first(length);
    j.BeginArray("scales");
    j.Unsigned({}, r.U16At(picrec::kScaleX));
    j.Unsigned({}, r.U16At(picrec::kScaleY));
    j.End();
    std::string ext;
    for (size_t i = 0; i < 3; ++i)
      if (const uint8_t c = record[picrec::kExtension + i]; c >= 0x20 && c < 0x7F) ext += static_cast<char>(c);
    j.String("extension", ext);
    const int16_t n = r.I16At(picrec::kNameLength);
    if (n > 0) {
      // The UTF-16 copy after the 8-bit name, its NUL and three words.
      const size_t wide = picrec::kHeadSize + static_cast<size_t>(n) + 2 + 12;
      // The second of the three 32-bit words after the name holds the size of the UTF-16 copy. For
      // n = 8 it is read 14 bytes past the head and the copy starts at 22.
      const uint32_t m = ByteReader(record).U32At(picrec::kHeadSize + static_cast<size_t>(n) + 2 + 4);
      ByteReader w(record);
      w.Seek(wide);
      // m counts bytes, so half as many units are read, and the name ends at its first NUL.
      std::u16string name = w.U16String(m / 2);
      if (auto nul = name.find(u'\0'); nul != std::u16string::npos) name.resize(nul);
      j.Text("linked", name);
    } else {
      const size_t skip = r.U16At(picrec::kSkip);
      const size_t at = picrec::kEmbeddedData + skip;
      // The offset may equal the record's size, which leaves an empty picture of 0 bytes; anything
      // beyond would make subspan undefined.
      if (at > record.size()) ThrowError(err::kInconsistentData);
      const std::span<const uint8_t> bytes = record.subspan(at);
      ByteCount(j, "bytes", "crc32", bytes);
      // A metafile the import gave a placeable header: the metafile's own bytes too.
      if (bytes.size() >= picrec::kPlaceableSize && LoadLE32(bytes.data()) == 0x9AC6CDD7u)
        ByteCount(j, "bytesAfterPlaceableHeader", "crc32AfterPlaceableHeader", bytes.subspan(picrec::kPlaceableSize));
    }
  } catch (const kw::exception& e) {
    j.EndTo(depth);
    j.Unsigned("error", e.code);
  }
  j.End();
}

std::string_view EntryTypeName(platform::CfbEntryType type) {
  switch (type) {
    case platform::CfbEntryType::kRoot: return "root";
    case platform::CfbEntryType::kStorage: return "storage";
    default: return "stream";
  }
}

bool IsNullClassId(const platform::ClassId& id) {
  return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

// The names from the root down to an entry, joined by '/'.
std::u16string EntryPath(const std::vector<platform::CfbEntry>& entries, uint32_t index) {
  // Climbs from the entry through its parents and stops before entry 0, whose name is left out.
  // The chain can be no longer than the entry list, so parents that form a loop still end the
  // walk.
  std::vector<uint32_t> chain;
  for (uint32_t i = index; i != 0 && i < entries.size() && chain.size() < entries.size(); i = entries[i].parent)
    chain.push_back(i);
  std::u16string path;
  // The chain runs from the entry upwards, so it is read backwards: entry 5 under entry 2 gives
  // the name of 2, a slash, then the name of 5.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += u'/';
    path += entries[*it].name;
  }
  return path;
}

// The compound file of an OLE item: every storage and stream with its size, the class
// ids, and each presentation stream's format, aspect and extent.
void DumpStorage(JsonWriter& j, std::span<const uint8_t> storage) {
  j.BeginObject("storage");
  platform::CompoundFile file;
  const platform::DataStatus status = file.Open(storage);
  // A storage that does not open is reported by status name inside its own object, and the rest of
  // the record's dump goes on.
  if (status != platform::DataStatus::kOk) {
    j.String("error", platform::DataStatusName(status));
    j.End();
    return;
  }
  j.Unsigned("version", file.MajorVersion());
  j.String("classId", platform::FormatClassId(file.Root().classId));
  const auto& entries = file.Entries();
  j.BeginArray("entries");
  // Starts at 1 because entry 0 is where EntryPath ends its climb and would have an empty path.
  for (uint32_t i = 1; i < entries.size(); ++i) {
    const platform::CfbEntry& e = entries[i];
    j.BeginObject();
    j.Text("path", EntryPath(entries, i));
    j.String("type", EntryTypeName(e.type));
    if (e.type == platform::CfbEntryType::kStream) j.Unsigned("size", e.size);
    if (!IsNullClassId(e.classId)) j.String("classId", platform::FormatClassId(e.classId));
    j.End();
  }
  j.End();
  std::vector<platform::PresentationInfo> presentations;
  // When the listing fails the key is left out, which differs from an empty array: that means the
  // listing worked and found nothing.
  if (platform::ListPresentations(file, presentations) == platform::DataStatus::kOk) {
    j.BeginArray("presentations");
    for (const auto& p : presentations) {
      j.BeginObject();
      j.Text("name", p.name);
      j.Bool("parsed", p.parsed);
      // The fields count only after a successful parse; otherwise the name and "parsed": false are
      // all that is shown.
      if (p.parsed) {
        // A null keeps the key present for a format that is not a standard one.
        if (p.fields.standardFormat) j.Unsigned("format", p.fields.format);
        else j.Null("format");
        j.Unsigned("aspect", p.fields.aspect);
        // Shown as signed, so a stored 0xFFFFFFFF appears as -1.
        j.Number("lindex", static_cast<int32_t>(p.fields.lindex));
        j.BeginArray("extent");
        j.Unsigned({}, p.fields.width);
        j.Unsigned({}, p.fields.height);
        j.End();
        j.Unsigned("dataSize", p.dataSize);
      }
      j.End();
    }
    j.End();
  }
  j.End();
}

void DumpOleItem(JsonWriter& j, std::span<const uint8_t> body) {
  j.BeginObject("ole");
  const uint32_t n = FindQxobjItem(body);
  j.Unsigned("storageLength", n);
  // With a length of 0 the object holds only storageLength.
  if (n != 0) {
    ByteReader r(body);
    j.Unsigned("item", r.U32At(24));
    // The pixel rectangle after the storage, when the item holds one.
    const size_t rect = kQxobjStorageOffset + size_t{n};
    if (rect + 16 <= body.size()) {
      j.BeginArray("pixels");
      j.Unsigned({}, r.U32At(rect + 8));
      j.Unsigned({}, r.U32At(rect + 12));
      j.End();
    }
    DumpStorage(j, body.subspan(kQxobjStorageOffset, n));
  }
  j.End();
}

// Type 0 is read as a picture, and a type without a case writes nothing. Exceptions not handled on
// the way end in DumpObjectRecord, which adds the error code to the record's object.
void DumpBody(JsonWriter& j, uint32_t type, std::span<const uint8_t> body) {
  switch (type) {
    case 0:
    case hostobj::kPicture:
      DumpPictureRecord(j, body);
      break;
    case hostobj::kChart:
    case hostobj::kBarcode:
    case hostobj::kDrawing: {
      ByteReader r(body);
      const uint32_t offset = r.U32At(markupbody::kXmlOffset);
      const uint32_t length = r.U32At(markupbody::kXmlLength);
      j.BeginObject("markup");
      j.Unsigned("version", r.U32At(markupbody::kVersion));
      j.Unsigned("xmlLength", length);
      const std::span<const uint8_t> xml = r.BytesAt(offset, length);
      j.String("root", RootElement(xml));
      j.End();
      // The picture record starts where the XML ends: offset 24 and length 1000 put it at 1024.
      // Widening the offset first keeps the sum from wrapping at 32 bits where size_t is 64 bits
      // wide.
      DumpPictureRecord(j, body.subspan(size_t{offset} + length));
      break;
    }
    case hostobj::kTextFrame:
    case hostobj::kPageTextFrame: {
      // The frame's host text: a 14-byte document header, then its blocks.
      ByteReader r(body);
      j.BeginObject("frame");
      j.Unsigned("version", r.U16At(hostdoc::kVersion));
      const uint16_t blocks = r.U16At(hostdoc::kBlockCount);
      j.Unsigned("blocks", blocks);
      // The text of its story, as far as its blocks can be read.
      std::u16string text;
      // A block that cannot be read ends the loop without an error in the dump. The text gathered
      // before it is still written, because the string lives outside the try.
      try {
        HostBlockReader block;
        block.SetBuffer(body);
        // The blocks follow one another, so each block's end is the start of the next; one bad
        // block therefore hides all later ones.
        size_t at = r.U32At(hostdoc::kFirstBlockOffset);
        for (uint16_t b = 0; b < blocks; ++b) {
          block.Read(at);
          text += block.Text();
          at = block.End();
        }
      } catch (const kw::exception&) {
      }
      j.Text("text", text);
      j.End();
      break;
    }
    case hostobj::kOleObject:
      DumpOleItem(j, body);
      break;
    default:
      break;
  }
}

}  // namespace

// The context's entry is used only for the inline form. Its block names serve records that carry a
// name id, which come from that entry or from a positioned head.
void DumpObjectRecord(JsonWriter& j, size_t offset, std::span<const uint8_t> rec, HeadForm form,
                      const ObjectDumpContext& context) {
  j.BeginObject();
  // The level of the record's own object; an exception from anywhere below brings the writer back
  // here.
  const size_t depth = j.Depth();
  j.Unsigned("offset", offset);
  j.Unsigned("length", rec.size());
  j.String("head", FormName(form));
  try {
    const uint32_t type = static_cast<uint32_t>(Field(rec, form, HeadField::kType));
    CodeNamed(j, "type", kObjectTypeNames, type);
    FlagNames(j, "flags", kObjectFlagNames, static_cast<uint32_t>(Field(rec, form, HeadField::kFlags)));
    j.BeginArray("scales");
    j.Unsigned({}, static_cast<uint64_t>(Field(rec, form, HeadField::kScaleX)));
    j.Unsigned({}, static_cast<uint64_t>(Field(rec, form, HeadField::kScaleY)));
    j.End();
    uint32_t nameId = 0;
    std::u16string name;
    if (form == HeadForm::kInline) {
      int64_t w = Field(rec, form, HeadField::kNaturalWidth), h = Field(rec, form, HeadField::kNaturalHeight);
      // Without an entry the sizes from the head stand, and neither transparency nor a name id is
      // shown.
      if (context.entry) {
        // The entry holds the whole size, the head at most 32767.
        w = context.entry->OriginalWidth();
        h = context.entry->OriginalHeight();
        nameId = context.entry->NameIndex();
        j.Unsigned("transparency", context.entry->U16(PlaceOf(HeadForm::kInlineEntry, HeadField::kTransparency).offset));
      }
      j.BeginArray("naturalSize");
      j.Number({}, w);
      j.Number({}, h);
      j.End();
    } else {
      j.BeginObject("position");
      if (form == HeadForm::kPositioned) j.Unsigned("anchor", static_cast<uint64_t>(Field(rec, form, HeadField::kAnchorPosition)));
      j.Number("x", Field(rec, form, HeadField::kX));
      j.Number("y", Field(rec, form, HeadField::kY));
      j.Number("width", Field(rec, form, HeadField::kWidth));
      j.Number("height", Field(rec, form, HeadField::kHeight));
      j.End();
      j.BeginObject("wrap");
      CodeNamed(j, "code", kWrapCodeNames, static_cast<uint32_t>(Field(rec, form, HeadField::kWrapCode)));
      j.BeginArray("distances");
      for (HeadField f : {HeadField::kDistanceLeft, HeadField::kDistanceTop, HeadField::kDistanceRight,
                          HeadField::kDistanceBottom})
        j.Number({}, Field(rec, form, f));
      j.End();
      j.End();
      // A list head gets no zOrder, transparency or name id here; its name comes from the
      // extension read further down.
      if (form == HeadForm::kPositioned) {
        j.Number("zOrder", Field(rec, form, HeadField::kRelativeHeight));
        j.Unsigned("transparency", static_cast<uint64_t>(Field(rec, form, HeadField::kTransparency)));
        nameId = static_cast<uint32_t>(Field(rec, form, HeadField::kNameId));
      }
    }
    // The table is indexed by the enum's value, so its order must follow that of HeadForm.
    const size_t head = kHeadFormSize[static_cast<size_t>(form)];
    uint64_t bodyLength = static_cast<uint64_t>(Field(rec, form, HeadField::kLength));
    if (form == HeadForm::kList) {
      // The extension at the end of the body, with the full size and the ANSI name.
      const uint32_t extension = static_cast<uint32_t>(Field(rec, form, HeadField::kExtensionSize));
      // The name starts 44 bytes into the extension, so a smaller one is not read. Its size is
      // taken off the body so that DumpBody does not see it: a body of 1000 with an extension of
      // 60 leaves 940, and the extension starts 940 bytes after the head.
      if (bodyLength >= extension && extension >= 44) {
        bodyLength -= extension;
        ByteReader r(rec);
        const size_t ext = head + static_cast<size_t>(bodyLength);
        j.BeginArray("fullSize");
        j.Number({}, r.I32At(ext + 18));
        j.Number({}, r.I32At(ext + 22));
        j.End();
        const uint32_t n = r.U32At(ext + 8);
        auto bytes = r.BytesAt(ext + 44, n);
        // The name ends at its first NUL; if there is none, find returns the end and all n bytes
        // are used.
        name = Windows1252ToUtf16(bytes.first(static_cast<size_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin())));
      }
    }
    // Ids count from 1, with 0 for no name: id 3 takes element 2. An id beyond the list is still
    // shown, but without a name.
    if (nameId) {
      j.Unsigned("nameId", nameId);
      if (context.blockNames && nameId <= context.blockNames->size()) name = (*context.blockNames)[nameId - 1];
    }
    if (!name.empty()) j.Text("name", name);
    // Checked only now, so that a cut-off record still shows its head and name; it must stay
    // before the subspan below, which needs the range to fit.
    if (head + bodyLength > rec.size()) ThrowError(err::kInconsistentData);
    DumpBody(j, type, rec.subspan(head, static_cast<size_t>(bodyLength)));
  } catch (const kw::exception& e) {
    // Closes arrays and objects left open by the exception, such as "markup", so that the error
    // code becomes a key of the record itself.
    j.EndTo(depth);
    j.Unsigned("error", e.code);
  }
  j.End();
}

}  // namespace kw::detail
