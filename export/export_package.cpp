// The export's use of the package writer: the package with its main part, the parts that
// CreatePart makes and their relationships, the save.
#include "export/export_package.h"

#include "export/export.h"
#include "package/content_types.h"
#include "package/wml_package.h"

namespace kw {
namespace {

// One row per part type: the content type the part is added with, and the type and source of the
// relationship that makes it reachable.
struct PartKind {
  ContentType content;
  RelationshipType relation;
  bool fromPackage;  // related from "/" rather than from the main document
};
// By ExportPartType.
constexpr PartKind kPartKinds[] = {
    {ContentType::CustomProperties, RelationshipType::CustomProperties, true},
    {ContentType::ExtendedProperties, RelationshipType::ExtendedProperties, true},
    {ContentType::FontTable, RelationshipType::FontTable, false},
    {ContentType::Footer, RelationshipType::Footer, false},
    {ContentType::Header, RelationshipType::Header, false},
    {ContentType::Numbering, RelationshipType::Numbering, false},
    {ContentType::Settings, RelationshipType::Settings, false},
    {ContentType::Styles, RelationshipType::Styles, false},
    {ContentType::CoreProperties, RelationshipType::PackageMetadataCoreProperties, true},
};
// Checks the row count only (kCoreProperties is 8, so nine rows). A new enumerator placed after
// kCoreProperties escapes the check, and rows in the wrong order still compile.
static_assert(std::size(kPartKinds) == static_cast<size_t>(ExportPartType::kCoreProperties) + 1);

}  // namespace

CWmlDomTree* GetDomTree(CWmlPackagePart* part) { return part ? part->GetDomTree() : nullptr; }

uint32_t RelationNumber(const CWmlPackageRelation* relation) { return relation ? relation->Number() : 0; }

std::u16string RelationshipIdText(uint32_t number) { return FormatRelationshipId(number); }

// Has to run before any CreatePart call, which returns null without a package. Failure here raises
// an error instead, as no later part could be attached.
void CExport::CreatePackageWithMainPart() {
  m_package = CreatePackage();
  if (!m_package) ThrowError(err::kInternal);
  const PackageUri name(u"/word/document.xml", PackageUriKind::kPart);
  m_mainPart = m_package->AddPart(name, Id(ContentType::DocumentMain));
  if (!m_mainPart ||
      !m_package->AddRelationship(name, TargetMode::kInternal, Id(RelationshipType::OfficeDocument), 0))
    ThrowError(err::kInternal);
}

CWmlDomTree* CExport::CreatePart(std::u16string_view name, ExportPartType type, CWmlPackageRelation** relation) {
  // Cleared first so that the early returns below leave the caller a null relation, not a stale
  // pointer.
  if (relation) *relation = nullptr;
  const auto index = static_cast<size_t>(type);
  if (!m_package || index >= std::size(kPartKinds)) return nullptr;
  const PartKind& kind = kPartKinds[index];
  const PackageUri uri(name, PackageUriKind::kPart);
  CWmlPackagePart* part = m_package->AddPart(uri, Id(kind.content));
  if (!part) return nullptr;
  CWmlPackageRelation* rel = nullptr;
  // For example, kFooter is index 3, whose row has fromPackage false, so the footer is related
  // from the main part; kCoreProperties is related from the package.
  if (kind.fromPackage) {
    rel = m_package->AddRelationship(uri, TargetMode::kInternal, Id(kind.relation), 0);
  } else if (m_mainPart) {
    rel = m_mainPart->AddRelationship(uri, TargetMode::kInternal, Id(kind.relation), 0);
  }
  if (relation) *relation = rel;
  // Without a relationship the caller gets null, although the part has already been added to the
  // package.
  return rel ? part->GetDomTree() : nullptr;
}

bool CExport::SavePackage() { return m_package && m_package->Save(); }

// A result of 0 makes SaveAndDeliver raise kOutOfMemory.
size_t CExport::CopyArchive(GlobalBlock& block) { return m_package ? m_package->GetArchive(block) : 0; }

}  // namespace kw
