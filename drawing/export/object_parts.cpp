// The object pass of the export: before the body is written, every object record of the
// main story and of every written header and footer becomes an ExportObject, and the parts
// the object needs (its picture under /word/media/, a chart's or barcode's markup under
// /customXML/, an OLE object's embedding) are added to the package.
#include <algorithm>
#include <array>
#include <map>

#include "drawing/export/object_export_state.h"
#include "drawing/pictures/picture_loader.h"
#include "export/export.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_code_page.h"
#include "host/host_format.h"
#include "package/content_types.h"
#include "package/wml_package.h"
#include "host/host_messages.h"
#include "util/formatters.h"
#include "util/name_decoration.h"
#include "util/value_parsers.h"

namespace kw {

namespace {

// One row maps an incoming extension to the suffix and content type its part gets, so "jpeg" is
// written as "jpg" and "jxr" as "wdp". The keys must stay lower case and in order, because
// MapImageExtension lower-cases its input and then runs a binary search over them.
struct ImageExtensionRow {
  std::u16string_view extension;
  std::u16string_view written;
  ContentType type;
};
// Sorted by extension.
constexpr ImageExtensionRow kImageExtensions[] = {
    {u"bmp", u"bmp", ContentType::ImageXBmp},   {u"dds", u"dds", ContentType::ImageDds},
    {u"emf", u"emf", ContentType::ImageXEmf},   {u"gif", u"gif", ContentType::ImageGif},
    {u"jpeg", u"jpg", ContentType::ImageJpeg},  {u"jpg", u"jpg", ContentType::ImageJpeg},
    {u"jxr", u"wdp", ContentType::ImageMsPhoto}, {u"png", u"png", ContentType::ImagePng},
    {u"tif", u"tif", ContentType::ImageTiff},   {u"tiff", u"tif", ContentType::ImageTiff},
    {u"wdp", u"wdp", ContentType::ImageMsPhoto}, {u"wmf", u"wmf", ContentType::ImageXWmf},
};

// Indexed by the value of MarkupKind, so the order must follow that enum. The names become the
// stems of part names.
constexpr std::u16string_view kMarkupKindNames[] = {u"barcode", u"chart", u"drawing"};

// A kind outside 0 to 2, such as kNone, gets the general name instead of an index out of bounds.
std::u16string_view MarkupKindName(MarkupKind kind) {
  const auto i = static_cast<int32_t>(kind);
  return i >= 0 && i < 3 ? kMarkupKindNames[i] : std::u16string_view(u"MarkupObject");
}

// kNone doubles as the test for "not a markup object" in MakeExportObject.
MarkupKind MarkupKindOf(uint32_t type) {
  switch (type) {
    case hostobj::kBarcode: return MarkupKind::kBarcode;
    case hostobj::kChart: return MarkupKind::kChart;
    case hostobj::kDrawing: return MarkupKind::kDrawing;
    default: return MarkupKind::kNone;
  }
}

std::u16string Number(uint32_t n) { return FormatUnsigned(n); }

// The body of a record whose head has `headSize` bytes and whose length field says how
// many follow; code 2 when they do not lie inside the record.
std::span<const uint8_t> RecordBody(std::span<const uint8_t> record, HeadForm form) {
  const size_t headSize = kHeadFormSize[static_cast<size_t>(form)];
  const std::optional<int64_t> length = GetHeadField(record, form, HeadField::kLength);
  // The length counts only the bytes after the head, so it is compared with what remains there.
  // The negative case is refused before the cast, which would turn it into a huge unsigned value.
  if (!length || *length < 0 || static_cast<uint64_t>(*length) > record.size() - headSize)
    ThrowError(err::kInconsistentData);
  return record.subspan(headSize, static_cast<size_t>(*length));
}

// The name of a linked picture: the record's UTF-16 copy when it is whole, else the 8-bit
// bytes through the system's ANSI code page.
std::u16string LinkedName(std::span<const uint8_t> record, size_t n) {
  ByteReader r(record);
  // The copy starts two bytes past the 8-bit name: a word that must be 1, the byte count m, four
  // bytes not looked at here, then the text at copy + 12. The caller has already checked that the
  // 8-bit name lies inside the record.
  const size_t copy = picrec::kHeadSize + n + 2;
  if (copy + 12 <= record.size() && r.U32At(copy) == 1) {
    const uint32_t m = r.U32At(copy + 4);
    // m includes the closing zero unit, hence at least 2 and even. With m = 10 there are five
    // units: the loop below takes those at 0, 2, 4 and 6, and the unit at 8 must be zero.
    if (m >= 2 && m % 2 == 0 && m <= record.size() - copy - 12 && r.U16At(copy + 12 + m - 2) == 0) {
      std::u16string name;
      name.reserve(m / 2 - 1);
      for (size_t i = 0; i + 2 < m; i += 2) name += static_cast<char16_t>(r.U16At(copy + 12 + i));
      // An empty copy or one with a NUL inside is not used either; both fall through to the 8-bit
      // name.
      if (name.find(u'\0') == std::u16string::npos && !name.empty()) return name;
    }
  }
  return CodePageToUtf16(SystemAnsiCodePage(), record.subspan(picrec::kHeadSize, n));
}

}  // namespace

std::u16string ReadPictureExtension(std::span<const uint8_t> record) {
  std::u16string ext;
  if (record.size() < picrec::kExtension + 4) return ext;
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t c = record[picrec::kExtension + i];
    if (c == 0) break;
    const uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
    // One byte outside a-z and 0-9 discards the letters already collected too, since the result
    // goes into a part name. "PNG" plus a NUL gives "png", while "jpeg" fills all four bytes and
    // needs no NUL.
    if (!((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))) return {};
    ext += static_cast<char16_t>(lower);
  }
  return ext;
}

int32_t MapImageExtension(std::u16string_view extension, std::u16string& written) {
  written.clear();
  // `written` serves as the search key first and is replaced by the table's spelling only on a
  // match. That is how an unknown extension comes back lower-cased.
  for (char16_t c : extension) written += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  const auto* end = std::end(kImageExtensions);
  const auto* it = std::lower_bound(std::begin(kImageExtensions), end, written,
                                    [](const ImageExtensionRow& row, const std::u16string& e) { return row.extension < e; });
  // lower_bound stops at the first row that is not less, which need not be equal: "pcx" lands on
  // the "png" row. An empty extension lands on "bmp" and is refused here as well.
  if (it == end || it->extension != written) return -1;
  written = it->written;
  return static_cast<int32_t>(it->type);
}

// Without a backslash the whole text is the name, and a text ending in one gives an empty name. A
// forward slash is not a separator here.
std::u16string GetLinkFileName(const ExportObject& object) {
  const size_t slash = object.linkText.rfind(u'\\');
  return slash == std::u16string::npos ? object.linkText : object.linkText.substr(slash + 1);
}

// Frees the objects and rewinds the cursors, which index into the lists just emptied. The counters
// are left as they are, so later parts do not reuse numbers.
void CExport::ReleaseObjects() {
  for (auto& list : m_objects.lists) list.clear();
  m_objects.cursors = {};
  m_objects.pageFrame.reset();
}

// Adds one part and ties it to a relationship slot of the object, 0 or 1. The name is put together
// from the pieces: "/word/media/", "image", 3 and "png" give "/word/media/image3.png". Failure at
// any step throws, and the object's part name is set only once the data is stored.
void CExport::AddObjectPart(ExportObject& object, std::u16string_view folder, std::u16string_view stem, uint32_t number,
                            std::u16string_view extension, ContentType type, std::span<const uint8_t> borrowed,
                            SharedByteBuffer* owned, PackageUri& partName, size_t relationship) {
  std::u16string name(folder);
  name += stem;
  name += Number(number);
  name += u'.';
  name += extension;
  const PackageUri uri(name, PackageUriKind::kPart);
  CWmlPackagePart* part = m_package ? m_package->AddPart(uri, static_cast<int32_t>(type)) : nullptr;
  if (!part) ThrowError(err::kInternal);
  // When `owned` is given it wins over `borrowed` and is moved from, so the caller must not use
  // that buffer afterwards.
  const bool stored = owned ? part->SetOwnedData(std::move(*owned))
                            : part->SetData(borrowed.data(), static_cast<uint32_t>(borrowed.size()));
  if (!stored) ThrowError(err::kInternal);
  partName = uri;
  // The owner is rebuilt from a copy of its ids with one slot replaced, which keeps the other
  // slot: an OLE object fills 0 for its picture and then 1 for its embedding. The slot is checked
  // first, so a bad index uses up no relationship number.
  object.relationships = [&] {
    std::vector<uint32_t> ids = object.relationships.Ids();
    if (ids.size() <= relationship) throw CFRIdOwner::ErrBadIDIndex();
    ids[relationship] = NextRelationshipNumber();
    return CFRIdOwner(std::move(ids));
  }();
}

// Ends in one of three ways: a linked picture gets an external target, a picture with bytes gets a
// media part, and one without bytes gets a placeholder metafile. False means the extension was
// unusable, and MakeExportObject then sets the object to kNothing. `number` counts only for stems
// other than "image", which draw theirs from the root's counter.
bool CExport::WritePicturePart(ExportObject& object, std::span<const uint8_t> record, std::u16string_view stem,
                               uint32_t number) {
  CExport& root = *m_root;
  ByteReader r(record);
  // Some bytes that cannot hold a picture record's head are no picture record.
  if (!record.empty() && record.size() < picrec::kHeadSize) ThrowError(err::kInconsistentData);
  const bool hasHead = !record.empty();
  // Read as signed, so a stored 0xFFFF is -1 and the record is treated as embedded, not linked.
  const int16_t nameLength = hasHead ? static_cast<int16_t>(r.U16At(picrec::kNameLength)) : int16_t{0};
  if (hasHead && nameLength >= 1) {
    // Linked: the name, no part.
    const size_t n = static_cast<size_t>(nameLength);
    if (picrec::kHeadSize + n > record.size()) ThrowError(err::kInconsistentData);
    object.linkText = LinkedName(record, n);
    object.picturePart = PackageUri(object.linkText, PackageUriKind::kExternal);
    std::vector<uint32_t> ids = object.relationships.Ids();
    // The link takes the picture's slot, 0, but no image number, as no media part is added.
    ids.at(0) = NextRelationshipNumber();
    object.relationships = CFRIdOwner(std::move(ids));
    return true;
  }
  std::span<const uint8_t> data;
  if (hasHead) {
    const uint32_t length = r.U32At(picrec::kLength);
    // The record's own length may be shorter than the span. The picture ends at that length, and
    // bytes after it are ignored.
    if (length > record.size()) ThrowError(err::kInconsistentData);
    if (length >= picrec::kEmbeddedData + 1) {
      const size_t start = picrec::kEmbeddedData + size_t{r.U16At(picrec::kSkip)};
      // A start equal to the length is allowed; it leaves no data and leads to the placeholder.
      if (start > length) ThrowError(err::kInconsistentData);
      data = record.subspan(start, length - start);
    }
  }
  object.linkText.clear();
  if (data.empty()) {
    // No picture bytes: the placeholder metafile in the object's size (0.01 mm).
    std::vector<uint8_t> metafile;
    // The factor turns 1440 units into 2540, which is one inch in hundredths of a millimetre.
    FillMetafileTemplate(metafile, MulDiv(object.description.width, 254, 144),
                         MulDiv(object.description.height, 254, 144));
    SharedByteBuffer buffer;
    std::copy(metafile.begin(), metafile.end(), buffer.Resize(static_cast<uint32_t>(metafile.size())));
    // The number is drawn only when a part is about to be added, so linked and dropped pictures
    // leave no gaps in the numbering.
    if (stem == u"image") number = ++root.m_objects.images;
    AddObjectPart(object, u"/word/media/", stem, number, u"wmf", ContentType::ImageXWmf, {}, &buffer,
                  object.picturePart, 0);
    return true;
  }
  std::u16string extension;
  int32_t type = MapImageExtension(ReadPictureExtension(record), extension);
  if (type < 0) {
    if (extension.empty()) return false;  // no name for the part: the picture is dropped
    // An extension the table lacks, such as "pcx", is kept for the part name and announced to the
    // package before the part is added; the part goes in with the PNG type.
    m_package->AddMediaExtension(extension);
    type = static_cast<int32_t>(ContentType::ImagePng);
  }
  if (stem == u"image") number = ++root.m_objects.images;
  AddObjectPart(object, u"/word/media/", stem, number, extension, static_cast<ContentType>(type), data, nullptr,
                object.picturePart, 0);
  return true;
}

// Builds the description in the way the head form asks for, gives the object its unique id, then
// adds the parts its type needs. The name table and counters are the root exporter's, so exporters
// sharing a root do not repeat a number. `storyTop` matters only to list records, and `index` only
// to inline ones.
std::unique_ptr<ExportObject> CExport::MakeExportObject(std::span<const uint8_t> record, HeadForm form,
                                                        const HostBlockReader* block, size_t index,
                                                        int64_t storyTop, bool insideFrame) {
  CExport& root = *m_root;
  auto object = std::make_unique<ExportObject>();
  object->headForm = form;
  std::u16string name;
  switch (form) {
    case HeadForm::kInline: {
      std::optional<HostInlineEntry> entry = block ? block->InlineEntry(index) : std::nullopt;
      object->description = entry ? ObjectToDrawingDescription(record, std::span<const uint8_t>(entry->raw))
                                  : ObjectToDrawingDescription(record);
      break;
    }
    case HeadForm::kPositioned:
      object->description = CopyDrawingDescription(record);
      // Notes that at least one object brings a rank of its own. Inline objects never set this
      // flag.
      if (object->description.zOrder != 0) m_flags |= expflag::kZOrder;
      break;
    default:
      object->description = ToDrawingDescription(record, storyTop);
      if (object->description.zOrder != 0) m_flags |= expflag::kZOrder;
      break;
  }
  // List records come without a block and so have no name to look up, and a name number of 0 means
  // none. The id is then made from an empty name.
  if (block && form != HeadForm::kList && object->description.nameNumber != 0)
    name = block->NameAt(object->description.nameNumber);
  object->objectId = MakeUniqueObjectId(name, root.m_objectNames, root.m_objects.objectIdCounter);

  // The kind is still kNothing here and stays so for a type that no branch below takes.
  const std::span<const uint8_t> body = RecordBody(record, form);
  const uint32_t type = object->description.type;
  if (type == hostobj::kPicture) {
    object->kind = ExportObjectKind::kDrawing;
    if (!WritePicturePart(*object, body, u"image", 0)) object->kind = ExportObjectKind::kNothing;
  } else if (type == hostobj::kOleObject) {
    object->kind = ExportObjectKind::kOle;
    // With no storage item the object remains an OLE object, but without parts or ProgID.
    if (const uint32_t storage = FindQxobjItem(body); storage != 0) {
      if (!WriteOleParts(body, storage, *object)) ThrowError(err::kInternal);
    }
  } else if (type == hostobj::kTextFrame && !insideFrame) {
    // Only a frame outside other frames gets here. A nested one matches no later branch and stays
    // kNothing, which ends the nesting.
    CollectFrameObjects(*object, body);
  } else if (MarkupKind kind = MarkupKindOf(type); kind != MarkupKind::kNone) {
    object->kind = ExportObjectKind::kDrawing;
    object->hostKind = kind;
    if (body.size() < markupbody::kHeadSize) ThrowError(err::kInconsistentData);
    ByteReader r(body);
    object->markupVersion = r.U32At(markupbody::kVersion);
    const uint32_t xmlOffset = r.U32At(markupbody::kXmlOffset);
    const uint32_t xmlLength = r.U32At(markupbody::kXmlLength);
    // The offset is tested first so that the subtraction cannot wrap.
    if (xmlOffset > body.size() || xmlLength > body.size() - xmlOffset) ThrowError(err::kInconsistentData);
    std::u16string_view stem = u"image";
    uint32_t number = 0;
    if (xmlLength != 0) {
      // This is a view into the host's record, not a copy, so those bytes must outlive the object.
      object->recordBody = body;
      if (kind != MarkupKind::kDrawing) {
        // The stem and number are reused for the picture below, so the third custom-XML part, if a
        // barcode, is barcode3.xml and its picture barcode3 too. Stored drawings and bodies
        // without XML keep "image" and draw an image number.
        stem = MarkupKindName(kind);
        number = ++root.m_objects.customXml;
        AddObjectPart(*object, u"/customXML/", stem, number, u"xml", ContentType::TextXml,
                      body.subspan(xmlOffset, xmlLength), nullptr, object->xmlPart, 1);
      }
    }
    // The picture record follows the XML directly. When nothing follows, the empty span makes
    // WritePicturePart add the placeholder.
    const size_t pictureAt = size_t{xmlOffset} + xmlLength;
    const std::span<const uint8_t> picture = pictureAt < body.size() ? body.subspan(pictureAt) : std::span<const uint8_t>();
    if (!WritePicturePart(*object, picture, stem, number)) object->kind = ExportObjectKind::kNothing;
  }
  return object;
}

// Turns the records of one head form into objects, in record order. They go to `into` when it is
// given, otherwise to the chosen list, which then owns them. Inline and positioned records need a
// block; list records are read from `records` at `recordOffset`.
void CExport::WriteObjectParts(const HostBlockReader* block, ObjectList list, uint32_t storyIndex, int32_t storyKind,
                               HeadForm form, bool insideFrame, std::span<const uint8_t> records, size_t recordOffset,
                               uint32_t recordCount, int64_t storyTop, std::vector<std::unique_ptr<ExportObject>>* into) {
  std::vector<std::unique_ptr<ExportObject>>& out = into ? *into : m_objects.lists[static_cast<size_t>(list)];
  // Inside a text frame only inline objects are taken.
  if (insideFrame && form != HeadForm::kInline) return;
  auto append = [&](std::unique_ptr<ExportObject> object) {
    object->storyIndex = storyIndex;
    object->storyKind = storyKind;
    // m_objectBlockIndex must be set before the call, since the block itself is not asked for its
    // number.
    object->blockIndex = block ? m_objectBlockIndex : 0;
    out.push_back(std::move(object));
  };
  switch (form) {
    case HeadForm::kInline:
      if (!block) return;
      for (uint32_t i = 0; i < block->Count(HostCount::kInlineObjects); ++i)
        append(MakeExportObject(block->InlineObject(i), form, block, i, 0, insideFrame));
      break;
    case HeadForm::kPositioned:
      if (!block) return;
      for (uint32_t i = 0; i < block->PositionedObjectCount(); ++i)
        append(MakeExportObject(block->PositionedObject(i), form, block, i, 0, insideFrame));
      break;
    case HeadForm::kList: {
      size_t at = recordOffset;
      for (uint32_t i = 0; i < recordCount; ++i) {
        // List records vary in length and lie back to back, so each one's length gives the start
        // of the next.
        const size_t length = ObjectRecordLength(records, at, recsize::kListHead);
        append(MakeExportObject(records.subspan(at, length), form, nullptr, i, storyTop, insideFrame));
        at += length;
      }
      break;
    }
    default:
      break;
  }
}

// The order of the passes settles the part numbers: the page frame is looked for first, then
// headers and footers section by section, then the main story.
void CExport::WriteAllObjectParts() {
  const std::span<const uint8_t> doc = m_host.doc;
  FindPageFrame();
  // Headers and footers, each story once, as the header and footer parts are written.
  const auto& states = m_host.sectionStates;
  // Only the keys matter. A story shared by several sections is taken once, under the first
  // section and slot that refer to it.
  std::map<size_t, bool> seen;
  // Sections count from 1 because story index 0 stands for the main story.
  for (size_t n = 1; n <= states.size(); ++n) {
    for (size_t s = 0; s < kHostStoryKindCount; ++s) {
      const size_t blockOffset = states[n - 1].stories[s];
      if (blockOffset == 0 || blockOffset == HostSectionState::kSameStory) continue;
      if (!seen.emplace(blockOffset, true).second) continue;
      const auto storyIndex = static_cast<uint32_t>(n);
      const auto storyKind = static_cast<int32_t>(s);
      HostBlockReader block;
      block.SetBuffer(doc);
      block.Read(blockOffset, HostBlockReader::kCollectNames);
      m_objectBlockIndex = 1;
      WriteObjectParts(&block, ObjectList::kStoriesInline, storyIndex, storyKind, HeadForm::kInline, false, {}, 0, 0, 0);
      // The story's page-placed records live in the section that holds the story.
      for (const HostParsedSection& section : m_host.sections) {
        // The owning section is found by the story's block offset, and the search stops at the
        // first match that has records in this slot.
        if (section.storyBlock[s] != blockOffset || section.objectCount[s] == 0) continue;
        WriteObjectParts(nullptr, ObjectList::kStoriesAnchored, storyIndex, storyKind, HeadForm::kList, false, doc,
                         section.objectList[s], section.objectCount[s], StoryTop(states[n - 1], s, blockOffset));
        break;
      }
      WriteObjectParts(&block, ObjectList::kStoriesAnchored, storyIndex, storyKind, HeadForm::kPositioned, false, {}, 0,
                       0, 0);
    }
  }
  // The main story's blocks.
  HostBlockReader block;
  block.SetBuffer(doc);
  // Blocks have no offset table here: each starts where the one before ended, so every block must
  // be read in turn, even one without objects.
  size_t at = m_host.header.firstBlockOffset;
  for (uint32_t b = 1; b <= m_host.header.blockCount; ++b) {
    block.Read(at, HostBlockReader::kCollectNames);
    at = block.End();
    m_objectBlockIndex = b;
    WriteObjectParts(&block, ObjectList::kMainInline, 0, -1, HeadForm::kInline, false, {}, 0, 0, 0);
    WriteObjectParts(&block, ObjectList::kMainAnchored, 0, -1, HeadForm::kPositioned, false, {}, 0, 0, 0);
  }
  m_objectBlockIndex = 0;
  // Ranks are compared across stories, so this has to wait until all the lists are filled.
  AssignZOrder();
}

// Gives the top edge of a header or footer story on its page, used to place its list records.
// Slots 0, 1 and 4 hang from the top of the page, so the distance is the answer; slots 2, 3 and 5
// stand on the bottom and need the height of their text.
int64_t CExport::StoryTop(const HostSectionState& state, size_t slot, size_t blockOffset) const {
  const HostSectionHeader& h = state.record.header;
  // Negative distances count as zero.
  auto atLeastZero = [](int16_t v) { return v < 1 ? int64_t{0} : int64_t{v}; };
  switch (slot) {
    case 0:
    case 1: return atLeastZero(h.headerDistance);
    case 4: return atLeastZero(h.firstHeaderDistance);
    case 2:
    case 3:
    case 5: {
      const int64_t distance = atLeastZero(slot == 5 ? h.firstFooterDistance : h.footerDistance);
      const int64_t height = MeasureTextBlockInHost(m_host, blockOffset, state.textWidth);
      // With a page height of 15840, a distance of 720 and text 300 high, the top is 14820. Text
      // taller than the room above the distance gives a negative top.
      return int64_t{state.pageHeight} - distance - height;
    }
    default: return 0;
  }
}


}  // namespace kw
