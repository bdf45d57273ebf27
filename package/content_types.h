// The content-type and relationship-type tables: inside the system a part carries an index
// into the first, a relationship an index into the second; the texts appear only in
// [Content_Types].xml and in relationship parts.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

enum class ContentType : int32_t {
#define KW_CONTENT_TYPE(id, text) id,
#include "package/content_types.def"
#undef KW_CONTENT_TYPE
};

enum class RelationshipType : int32_t {
#define KW_RELATIONSHIP_TYPE(id, uri) id,
#include "package/relationship_types.def"
#undef KW_RELATIONSHIP_TYPE
};

inline constexpr int32_t kContentTypeCount = 64;
inline constexpr int32_t kRelationshipTypeCount = 151;

constexpr int32_t Id(ContentType t) noexcept { return static_cast<int32_t>(t); }
constexpr int32_t Id(RelationshipType t) noexcept { return static_cast<int32_t>(t); }

static_assert(Id(ContentType::TextXml) == kContentTypeCount - 1 && Id(ContentType::DocumentMain) == 21 &&
              Id(ContentType::Relationships) == 38 && Id(ContentType::ImagePng) == 47);
static_assert(Id(RelationshipType::PackageMetadataThumbnail) == kRelationshipTypeCount - 1 &&
              Id(RelationshipType::StrictOfficeDocument) == 39 && Id(RelationshipType::OfficeDocument) == 117 &&
              Id(RelationshipType::Ms2006StylesWithtEffects) == 68 &&
              Id(RelationshipType::LowerCaseMetadataCoreProperties) == 145 &&
              Id(RelationshipType::PackageMetadataCoreProperties) == 149);

// Exact, case-sensitive look-ups; -1 for a text not in the table. The narrow forms take UTF-8.
// The content-type index is returned as found: callers that compare picture types normalise
// it (NormalizeContentTypeId).
int32_t FindContentType(std::u16string_view text) noexcept;
int32_t FindContentType(std::string_view text) noexcept;
int32_t FindRelationshipType(std::u16string_view uri) noexcept;
int32_t FindRelationshipType(std::string_view uri) noexcept;

// The text of an index; empty for an index out of range.
std::u16string_view ContentTypeText(int32_t id) noexcept;
std::u16string_view RelationshipTypeText(int32_t id) noexcept;
inline std::u16string_view ContentTypeText(ContentType t) noexcept { return ContentTypeText(Id(t)); }
inline std::u16string_view RelationshipTypeText(RelationshipType t) noexcept {
  return RelationshipTypeText(Id(t));
}

}  // namespace kw
