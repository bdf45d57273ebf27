// The package writer of the export: parts (with a writer tree for XML parts, or bytes),
// relationships, registered media extensions, and the one save that turns them into a ZIP
// archive with [Content_Types].xml and the relationship parts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/global_block.h"
#include "frame/shared_byte_buffer.h"
#include "package/fr_id_owner.h"
#include "package/package_uri.h"
#include "package/zip_package.h"
#include "xml/wml_dom_tree.h"

namespace kw {

class CWmlPackage;

class CWmlPackageRelation {
 public:
  CWmlPackageRelation(CWmlPackage* package, int32_t type, PackageUri source, PackageUri target, TargetMode mode,
                      uint32_t number);

  const CFRIdOwner& Ids() const noexcept { return m_ids; }
  uint32_t Number() const { return m_ids.Id(0); }
  std::u16string IdText() const { return m_ids.IdText(0); }
  CWmlPackage* Package() const noexcept { return m_package; }
  int32_t Type() const noexcept { return m_type; }  // -1..150
  const PackageUri& Source() const noexcept { return m_source; }
  const PackageUri& Target() const noexcept { return m_target; }
  TargetMode Mode() const noexcept { return m_mode; }

 private:
  CFRIdOwner m_ids;
  CWmlPackage* m_package;
  int32_t m_type;
  PackageUri m_source;
  PackageUri m_target;
  TargetMode m_mode;
};

class CWmlPackagePart {
 public:
  CWmlPackagePart(CWmlPackage* package, PackageUri name, int32_t type);
  CWmlPackagePart(const CWmlPackagePart&) = delete;
  CWmlPackagePart& operator=(const CWmlPackagePart&) = delete;

  CWmlPackage* Package() const noexcept { return m_package; }
  const PackageUri& Name() const noexcept { return m_name; }
  int32_t Type() const noexcept { return m_type; }
  const std::vector<std::shared_ptr<CWmlPackageRelation>>& Relationships() const noexcept { return m_relationships; }

  // A relationship from this part; null for a mode outside -1..1 or a type outside -1..150.
  // A number of 0 draws the next relationship number.
  CWmlPackageRelation* AddRelationship(const PackageUri& target, TargetMode mode, int32_t type, uint32_t number);
  // False for 0; true when one of the part's relationships carries the number.
  bool HasRelationshipNumber(uint32_t number) const noexcept;

  // The writer tree of an XML part (types 8, 15 and 19-38), else null.
  CWmlDomTree* GetDomTree() const noexcept { return m_tree.get(); }

  // Borrowed bytes, which must stay valid until the package is saved; refused when the part
  // has data already, or for a null pointer or no bytes.
  bool SetData(const uint8_t* data, uint32_t length);
  // Takes the buffer over (it is left empty); refused, the buffer untouched, when the part
  // has data already.
  bool SetOwnedData(SharedByteBuffer&& buffer);
  const uint8_t* Data() const noexcept { return m_data; }
  uint32_t DataLength() const noexcept { return m_length; }

 private:
  CWmlPackage* m_package;
  PackageUri m_name;
  std::vector<std::shared_ptr<CWmlPackageRelation>> m_relationships;
  std::shared_ptr<CWmlDomTree> m_tree;
  const uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  SharedByteBuffer m_ownedData;
  int32_t m_type;
};

class CWmlPackage {
 public:
  CWmlPackage();
  CWmlPackage(const CWmlPackage&) = delete;
  CWmlPackage& operator=(const CWmlPackage&) = delete;

  // A new part; null for a type outside 0..63, for a type that [Content_Types].xml could not
  // declare ("image/pict" and its alias), or for a name that is not a safe part name
  // ("/" and segments without "..", "\", control characters or empty segments).
  CWmlPackagePart* AddPart(const PackageUri& name, int32_t type);
  // A relationship from the package ("/"); as CWmlPackagePart::AddRelationship.
  CWmlPackageRelation* AddRelationship(const PackageUri& target, TargetMode mode, int32_t type, uint32_t number);
  // Registers a picture extension (without dot) for a Default with "image/png". Empty and
  // repeated extensions are ignored, and so are extensions holding a separator, a dot or a
  // control character, which have no place in a part name.
  void AddMediaExtension(std::u16string_view extension);

  // Writes everything into the archive, once. False when already saved, without parts or
  // package relationships, for a picture part without bytes, a tree without root element or
  // an entry that cannot be made. A relationship whose type or Target cannot be written, or
  // a part with relationships but no file name, raises err::kInternal.
  bool Save();
  // After a successful save, into an empty block: the archive and its size; else 0.
  uint32_t GetArchive(GlobalBlock& out) const;

  // The largest entry the save makes, compressed or not: a part that grows beyond it while
  // it is written fails the save. The ZIP's 32-bit sizes unless set lower.
  void SetMaxEntryBytes(uint64_t bytes) noexcept { m_maxEntryBytes = bytes; }

  bool Saved() const noexcept { return m_saved; }
  const ZipPackage& Archive() const noexcept { return *m_archive; }
  const std::vector<std::shared_ptr<CWmlPackagePart>>& Parts() const noexcept { return m_parts; }
  const std::vector<std::shared_ptr<CWmlPackageRelation>>& Relationships() const noexcept { return m_relationships; }
  const std::vector<std::u16string>& MediaExtensions() const noexcept { return m_mediaExtensions; }

 private:
  bool WriteContentTypes();
  bool WriteRelationships(const std::vector<std::shared_ptr<CWmlPackageRelation>>& relationships,
                          std::u16string_view entryName);
  // An entry of bytes. Bytes met before in the save (a picture used twice) take the earlier
  // entry's compressed form instead of being compressed again: the same bytes give the same.
  struct SeenData {
    const uint8_t* data;
    size_t length;
    std::string entryName;
  };
  using SeenDataIndex = std::unordered_multimap<uint64_t, SeenData>;  // by CRC-32 and length
  bool AddEntry(std::u16string_view name, const uint8_t* data, size_t length, SeenDataIndex* seen = nullptr);
  bool AddTreeEntry(CWmlDomTree& tree, std::u16string_view name);

  std::vector<std::shared_ptr<CWmlPackageRelation>> m_relationships;
  std::vector<std::shared_ptr<CWmlPackagePart>> m_parts;
  std::vector<std::u16string> m_mediaExtensions;
  std::shared_ptr<ZipPackage> m_archive;
  uint64_t m_maxEntryBytes = UINT32_MAX;
  bool m_saved = false;
};

std::shared_ptr<CWmlPackage> CreatePackage();

// Part types written from a writer tree.
bool IsXmlTreePartType(int32_t type) noexcept;

}  // namespace kw
