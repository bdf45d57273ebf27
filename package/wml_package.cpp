// The package writer: parts, relationships, and the save into a ZIP archive.
#include "package/wml_package.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "package/content_types.h"
#include "package/part_stream.h"
#include "util/code_pages.h"
#include "util/sorted_table.h"
#include "xml/dom_attributes.h"

namespace kw {
namespace {

// Collects the parts and relationships of a package and writes them into a ZIP archive on Save.
// AddPart and AddRelationship check their arguments and return null for what they refuse; content
// is attached afterwards as a DOM tree or as bytes. Save writes the content types, the
// relationship parts, the tree parts and then the byte parts, after which GetArchive can hand out
// the result. Trees are compressed while they are serialised in AddTreeEntry, and bytes go through
// AddEntry, which reuses the entry of equal earlier data. DefaultEntry pairs a file extension with
// the content type declared for it.
struct DefaultEntry {
  std::u16string_view extension;
  ContentType type;
};

// The fixed Defaults of [Content_Types].xml, in the order written; the registered media
// extensions follow "dds", and "bin" comes last.
constexpr std::array<DefaultEntry, 14> kDefaults = {{
    {u"rels", ContentType::Relationships},
    {u"xml", ContentType::ApplicationXml},
    {u"jpeg", ContentType::ImageJpeg},
    {u"jpg", ContentType::ImageJpeg},
    {u"bmp", ContentType::ImageXBmp},
    {u"gif", ContentType::ImageGif},
    {u"png", ContentType::ImagePng},
    {u"tiff", ContentType::ImageTiff},
    {u"tif", ContentType::ImageTiff},
    {u"wmf", ContentType::ImageXWmf},
    {u"emf", ContentType::ImageXEmf},
    {u"wdp", ContentType::ImageMsPhoto},
    {u"jxr", ContentType::ImageMsPhoto},
    {u"dds", ContentType::ImageDds},
}};
constexpr DefaultEntry kBinDefault = {u"bin", ContentType::OleObject};
// Each extension registered through AddMediaExtension is declared with this type, whatever the
// extension is.
constexpr ContentType kMediaDefault = ContentType::ImagePng;

// Picture and embedded-object types: declared through a Default by their extension, never by
// an Override, and written from their bytes.
constexpr std::array<ContentType, 10> kDefaultTypes = {
    ContentType::OleObject, ContentType::ImageGif,     ContentType::ImageJpeg, ContentType::ImagePng,
    ContentType::ImageTiff, ContentType::ImageDds,     ContentType::ImageMsPhoto, ContentType::ImageXBmp,
    ContentType::ImageXEmf, ContentType::ImageXWmf};

bool IsDefaultType(int32_t type) noexcept {
  // Normalised first because the look-ups return an index as found, and variants of one picture
  // type should compare equal.
  const int32_t normalized = NormalizeContentTypeId(type);
  return std::any_of(kDefaultTypes.begin(), kDefaultTypes.end(),
                     [&](ContentType t) { return Id(t) == normalized; });
}

// "image/pict" has neither a Default nor an Override: a part of it could not be declared.
bool IsUndeclarableType(int32_t type) noexcept { return NormalizeContentTypeId(type) == Id(ContentType::ImagePict); }

// These parts are written from bytes like pictures but declared by an Override. Save skips one
// without bytes, whereas a picture without bytes makes it fail.
bool IsRawDataType(int32_t type) noexcept {
  return type == Id(ContentType::ApplicationXml) || type == Id(ContentType::TextXml);
}

bool IsSafePartName(const PackageUri& name) {
  const std::u16string& full = name.FullName();
  if (full.size() < 2 || full.front() != u'/') return false;
  // The entry name is the part name without its leading slash, converted to UTF-8 (code page
  // 65001) for the check.
  return Part::IsSafeEntryName(NarrowString(std::u16string_view(full).substr(1), 65001));
}

bool IsSafeExtension(std::u16string_view extension) noexcept {
  // Refuses control characters, path separators, dots and colons. An empty extension passes here,
  // so AddMediaExtension tests for that itself.
  return std::none_of(extension.begin(), extension.end(), [](char16_t c) {
    return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u'.' || c == u':';
  });
}

CWmlPackageRelation* MakeRelation(std::vector<std::shared_ptr<CWmlPackageRelation>>& list, CWmlPackage* package,
                                  const PackageUri& source, const PackageUri& target, TargetMode mode, int32_t type,
                                  uint32_t number) {
  const auto m = static_cast<int32_t>(mode);
  // Mode -1 and type -1 are accepted at this point, but WriteRelationships throws if such a
  // relationship is still there at Save.
  if (m < -1 || m > 1 || type < -1 || type >= kRelationshipTypeCount) return nullptr;
  // Zero asks for a fresh number. A refused call has already returned, so it uses none up, and a
  // number given by the caller is kept as it is.
  if (number == 0) number = NextRelationshipNumber();
  // Each relation is its own heap object, so the returned pointer stays valid when the vector
  // grows.
  list.push_back(std::make_shared<CWmlPackageRelation>(package, type, source, target, mode, number));
  return list.back().get();
}

}  // namespace

// The range test relies on the ordinal order of the content-type table: a type added between
// Comments and Relationships becomes a tree part without any change here.
bool IsXmlTreePartType(int32_t type) noexcept {
  return type == Id(ContentType::CustomProperties) || type == Id(ContentType::ExtendedProperties) ||
         (type >= Id(ContentType::Comments) && type <= Id(ContentType::Relationships));
}

CWmlPackageRelation::CWmlPackageRelation(CWmlPackage* package, int32_t type, PackageUri source, PackageUri target,
                                         TargetMode mode, uint32_t number)
    : m_ids({number}),
      m_package(package),
      m_type(type),
      m_source(std::move(source)),
      m_target(std::move(target)),
      m_mode(mode) {}

CWmlPackagePart::CWmlPackagePart(CWmlPackage* package, PackageUri name, int32_t type)
    : m_package(package), m_name(std::move(name)), m_type(type) {
  // Whether a part has a tree decides how Save writes it: with one, its bytes are not looked at.
  if (IsXmlTreePartType(type)) m_tree = CreatePartDomTree(this);
}

CWmlPackageRelation* CWmlPackagePart::AddRelationship(const PackageUri& target, TargetMode mode, int32_t type,
                                                      uint32_t number) {
  // The part's own name is the source, so internal targets below its folder are written relative
  // to that folder.
  return MakeRelation(m_relationships, m_package, m_name, target, mode, type, number);
}

bool CWmlPackagePart::HasRelationshipNumber(uint32_t number) const noexcept {
  // Zero stands for "draw a number" in AddRelationship and is not stored by it, so it cannot
  // match.
  if (number == 0) return false;
  return std::any_of(m_relationships.begin(), m_relationships.end(),
                     [&](const auto& r) { return r->Ids().Count() > 0 && r->Ids().Ids()[0] == number; });
}

bool CWmlPackagePart::SetData(const uint8_t* data, uint32_t length) {
  // Bytes can be set once; a later call is refused and leaves the first ones in place.
  if (m_data || !data || length == 0) return false;
  // Only the pointer is kept, so the caller's bytes must stay alive and unchanged until Save has
  // run.
  m_data = data;
  m_length = length;
  return true;
}

bool CWmlPackagePart::SetOwnedData(SharedByteBuffer&& buffer) {
  // A refused buffer is left with the caller, since the move comes after this test.
  if (m_data) return false;
  m_ownedData.MoveFrom(buffer);
  // Taken from the part's own buffer after the move, so the part itself keeps these bytes alive.
  m_data = m_ownedData.Data();
  m_length = m_ownedData.Size();
  return true;
}

CWmlPackage::CWmlPackage() : m_archive(std::make_shared<ZipPackage>()) {}

std::shared_ptr<CWmlPackage> CreatePackage() { return std::make_shared<CWmlPackage>(); }

CWmlPackagePart* CWmlPackage::AddPart(const PackageUri& name, int32_t type) {
  // Refused here so that Save does not meet a part it could neither declare in [Content_Types].xml
  // nor name in the archive.
  if (type < 0 || type >= kContentTypeCount || IsUndeclarableType(type) || !IsSafePartName(name)) return nullptr;
  m_parts.push_back(std::make_shared<CWmlPackagePart>(this, name, type));
  return m_parts.back().get();
}

CWmlPackageRelation* CWmlPackage::AddRelationship(const PackageUri& target, TargetMode mode, int32_t type,
                                                  uint32_t number) {
  // Package relationships start at the root, so "/word/document.xml" is written as
  // "word/document.xml".
  return MakeRelation(m_relationships, this, PackageUri(u"/", PackageUriKind::kPart), target, mode, type, number);
}

void CWmlPackage::AddMediaExtension(std::u16string_view extension) {
  if (extension.empty() || !IsSafeExtension(extension)) return;
  // Keeps one Default element for each registered extension, however many pictures use it.
  if (std::find(m_mediaExtensions.begin(), m_mediaExtensions.end(), extension) != m_mediaExtensions.end()) return;
  m_mediaExtensions.emplace_back(extension);
}

bool CWmlPackage::AddEntry(std::u16string_view name, const uint8_t* data, size_t length, SeenDataIndex* seen) {
  static const uint8_t kNoBytes = 0;
  if (length > UINT32_MAX) return false;
  uint64_t key = 0;
  if (seen && data && length != 0) {
    // The CRC fills the upper 32 bits and the length the lower 32, which it fits because of the
    // check above. The length is not zero here, so neither is the key, and zero can mean "not
    // indexed" further down.
    key = uint64_t{static_cast<uint32_t>(crc32_z(0, data, length))} << 32 ^ length;
    const auto [first, last] = seen->equal_range(key);
    for (auto it = first; it != last; ++it) {
      const SeenData& s = it->second;
      // Equal keys do not prove equal data, so the length and the bytes decide. The same pointer
      // with the same length needs no comparison.
      if (s.length != length || (s.data != data && std::memcmp(s.data, data, length) != 0)) continue;
      const auto& entries = m_archive->Entries();
      const auto earlier = entries.find(s.entryName);
      if (earlier == entries.end()) break;
      // Copies the finished entry and changes only its name, so a picture used by two parts is
      // compressed once.
      Part entry = earlier->second;
      if (!entry.SetName(name)) return false;
      return m_archive->AddPart(std::move(entry));
    }
  }
  Part entry;
  // Null data is replaced by the address of a static byte, which gives SetData a real pointer even
  // when there is nothing to read.
  if (entry.SetData(data ? data : &kNoBytes, static_cast<uint32_t>(length)) != ZipStatus::kOk) return false;
  if (!entry.SetName(name)) return false;
  // The index stores the raw pointer, so the data must outlive it. The name is read before the
  // entry is moved away in the next statement.
  if (seen && key != 0) seen->emplace(key, SeenData{data, length, entry.Name()});
  return m_archive->AddPart(std::move(entry));
}

bool CWmlPackage::AddTreeEntry(CWmlDomTree& tree, std::u16string_view name) {
  // A writer that forgot to finish its tree still gets its part written whole.
  if (!tree.Closed()) FinishAndFreeTree(&tree);
  if (!tree.Element()) return false;  // no root element: the part would not be XML
  // The saved text goes into the entry's compression as it is made; the entry joins the
  // archive only when complete, so a failure part-way leaves nothing of it behind.
  Part entry;
  PartStream stream(entry, m_maxEntryBytes, m_maxEntryBytes);
  struct Sink final : DomSaveSink {
    PartStream& stream;
    explicit Sink(PartStream& s) : stream(s) {}
    // Write has no way to report a failure. The stream remembers the first one and ignores the
    // pieces after it, and Finish below returns it.
    void Write(std::string_view bytes) override { stream.Append(bytes.data(), bytes.size()); }
  } sink(stream);
  tree.GetDocument().Save(sink);
  if (stream.Finish() != ZipStatus::kOk) return false;
  if (!entry.SetName(name)) return false;
  // The stream still refers to the entry when it is moved, which does no harm because the stream's
  // destructor does not touch the part.
  return m_archive->AddPart(std::move(entry));
}

bool CWmlPackage::WriteContentTypes() {
  // This tree belongs to no part; it lives for this call and goes straight into the archive.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(Id(El::Types), {}, NamespaceUri(Ns::ContentTypes));
  auto addDefault = [&](std::u16string_view extension, ContentType type) {
    DomNode& e = ElementOf(AppendElement(&tree, El::Default));
    SetAttributeString(e, At::Extension, extension);
    SetAttributeString(e, At::ContentType, ContentTypeText(type));
  };
  for (const DefaultEntry& d : kDefaults) addDefault(d.extension, d.type);
  for (const std::u16string& extension : m_mediaExtensions) addDefault(extension, kMediaDefault);
  addDefault(kBinDefault.extension, kBinDefault.type);
  for (const auto& part : m_parts) {
    // Types covered by a Default need no entry of their own. Other parts are declared by their
    // full name, with the leading slash.
    if (IsDefaultType(part->Type()) || IsUndeclarableType(part->Type())) continue;
    DomNode& e = ElementOf(AppendElement(&tree, El::Override));
    SetAttributeString(e, At::PartName, part->Name().FullName());
    SetAttributeString(e, At::ContentType, ContentTypeText(part->Type()));
  }
  FinishAndFreeTree(&tree);
  return AddTreeEntry(tree, u"[Content_Types].xml");
}

bool CWmlPackage::WriteRelationships(const std::vector<std::shared_ptr<CWmlPackageRelation>>& relationships,
                                     std::u16string_view entryName) {
  // Nothing to write counts as success, and no empty relationships part is created.
  if (relationships.empty()) return true;
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(Id(El::Relationships), {}, NamespaceUri(Ns::PackageRelationships));
  for (const auto& r : relationships) {
    const std::u16string target = FormatRelationshipTarget(r->Source(), r->Target(), r->Mode());
    // A relationship that cannot be written is a fault of the writer that made it.
    if (target.empty() || r->Type() < 0) ThrowError(err::kInternal);
    DomNode& e = ElementOf(AppendElement(&tree, El::Relationship));
    SetAttributeString(e, At::Id, r->IdText());
    SetAttributeString(e, At::Type, RelationshipTypeText(r->Type()));
    SetAttributeString(e, At::Target, target);
    // Internal is the default in the package format, so the attribute is written for external
    // targets alone.
    if (r->Mode() == TargetMode::kExternal) SetAttributeString(e, At::TargetMode, u"External");
  }
  FinishAndFreeTree(&tree);
  return AddTreeEntry(tree, entryName);
}

bool CWmlPackage::Save() {
  // A package is saved once. m_saved is set at the very end, so after a failure part-way
  // GetArchive still returns 0.
  if (m_saved || m_parts.empty()) return false;
  if (!WriteContentTypes()) return false;

  // Readers find the main part through the package relationships, so a package without them is
  // refused.
  if (m_relationships.empty()) return false;
  if (!WriteRelationships(m_relationships, u"_rels/.rels")) return false;
  for (const auto& part : m_parts) {
    if (part->Relationships().empty()) continue;
    if (part->Name().FileName().empty()) ThrowError(err::kInternal);  // no name for its relationships part
    // "/word/document.xml" gets its relationships in "word/_rels/document.xml.rels".
    std::u16string name = part->Name().RelativeFolder();
    name += u"_rels/";
    name += part->Name().FileName();
    name += u".rels";
    if (!WriteRelationships(part->Relationships(), name)) return false;
  }

  for (const auto& part : m_parts) {
    if (CWmlDomTree* tree = part->GetDomTree()) {
      if (!AddTreeEntry(*tree, part->Name().RelativeName())) return false;
    }
  }
  // Lives for this loop only, while the parts hold the bytes its pointers refer to.
  SeenDataIndex seen;
  for (const auto& part : m_parts) {
    if (part->GetDomTree()) continue;
    if (IsDefaultType(part->Type())) {
      if (!part->Data()) return false;  // a picture or object whose bytes were never set
    } else if (!IsRawDataType(part->Type()) || !part->Data() || part->DataLength() == 0) {
      continue;  // nothing to write
    }
    if (!AddEntry(part->Name().RelativeName(), part->Data(), part->DataLength(), &seen)) return false;
  }
  m_saved = true;
  return true;
}

uint32_t CWmlPackage::GetArchive(GlobalBlock& out) const {
  // The block must be empty on entry. Nothing is written to it when the package has not been
  // saved.
  if (!m_saved || !out.Empty()) return 0;
  return m_archive->SaveToGlobal(out);
}

}  // namespace kw
