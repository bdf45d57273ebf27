// The element, attribute and namespace vocabularies shared by every XML reader and writer:
// names become small fixed ids once, and readers compare keys (namespace id << 16 | name id).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// Element ids 0..535 (El::p is the local name "p"). C++ keywords carry a trailing '_'.
enum class El : int32_t {
#define KW_XML_ELEMENT(id, text) id,
#include "xml/element_names.def"
#undef KW_XML_ELEMENT
};

// Attribute ids 0..410; At::xmlns (405) stands for every namespace declaration and
// At::us_ascii (410) is a writer-only text that the lookup never returns.
enum class At : int32_t {
#define KW_XML_ATTRIBUTE(id, text) id,
#include "xml/attribute_names.def"
#undef KW_XML_ATTRIBUTE
};

// Namespace ids 0..73 (Ns::WordMain is Transitional "w", Ns::StrictWordMain its Strict twin).
enum class Ns : int32_t {
#define KW_XML_NAMESPACE(id, uri, prefix) id,
#include "xml/namespace_table.def"
#undef KW_XML_NAMESPACE
};

// Default prefixes 0..26; Prefix::None for a namespace without one.
enum class Prefix : int32_t {
  None = -1,
#define KW_XML_PREFIX(id, text) id,
#include "xml/prefix_table.def"
#undef KW_XML_PREFIX
};

inline constexpr int32_t kElementCount = 536;
inline constexpr int32_t kAttributeCount = 411;        // with the writer-only "us-ascii"
inline constexpr int32_t kAttributeLookupCount = 410;  // ids that the lookup can return
inline constexpr int32_t kNamespaceCount = 74;
inline constexpr int32_t kPrefixCount = 27;

inline constexpr int32_t kUnknownName = -1;   // element or attribute name not in its table
inline constexpr int32_t kNoLocalName = -2;   // attribute without a local name (cursor only)
inline constexpr int32_t kUnlistedNamespace = -1;
inline constexpr int32_t kNoNamespace = -2;   // empty URI

constexpr int32_t Id(El e) noexcept { return static_cast<int32_t>(e); }
constexpr int32_t Id(At a) noexcept { return static_cast<int32_t>(a); }
constexpr int32_t Id(Ns n) noexcept { return static_cast<int32_t>(n); }

constexpr uint32_t MakeKey(int32_t ns, int32_t name) noexcept {
  return (static_cast<uint32_t>(ns) << 16) | (static_cast<uint32_t>(name) & 0xFFFFu);
}
constexpr uint32_t Key(Ns ns, El e) noexcept { return MakeKey(Id(ns), Id(e)); }
constexpr uint32_t Key(Ns ns, At a) noexcept { return MakeKey(Id(ns), Id(a)); }

static_assert(Id(El::xfrm) == kElementCount - 1 && Id(El::qxProtect) == 505 && Id(El::sdt) == 402);
static_assert(Id(At::us_ascii) == kAttributeCount - 1 && Id(At::xmlns) == 405 && Id(At::val) == 391);
static_assert(Id(Ns::Vml) == kNamespaceCount - 1 && Id(Ns::MarkupCompatibility) == 42);
static_assert(static_cast<int32_t>(Prefix::xsi) == kPrefixCount - 1);
static_assert(Key(Ns::WordMain, At::val) == 0x3C0187 && Key(Ns::StrictWordMain, At::val) == 0x150187);
static_assert(Key(Ns::ContentTypes, El::Types) == 0x35000C);

// Exact, case-sensitive look-ups; the narrow forms take UTF-8 (all names are ASCII, so the
// order is the same). Unknown names give -1.
int32_t LookupElement(std::u16string_view name) noexcept;
int32_t LookupElement(std::string_view name) noexcept;
int32_t LookupAttribute(std::u16string_view name) noexcept;  // 0..409 only
int32_t LookupAttribute(std::string_view name) noexcept;
// -1 for an unlisted URI; an empty URI is no namespace (-2).
int32_t LookupNamespace(std::u16string_view uri) noexcept;
int32_t LookupNamespace(std::string_view uri) noexcept;

// The Transitional twin of a Strict namespace id (0..21), else -1.
int32_t StrictToTransitionalId(int32_t ns) noexcept;
// When `uri` is one of the 22 Strict URIs, `out` receives its Transitional twin and the result
// is true; otherwise `out` is untouched. `uri` may view `out`.
bool StrictToTransitionalNamespace(std::u16string_view uri, std::u16string& out);

// Table access for writers; an id out of range gives an empty text.
std::u16string_view ElementName(int32_t id) noexcept;
std::u16string_view AttributeName(int32_t id) noexcept;  // 0..410
std::u16string_view NamespaceUri(int32_t id) noexcept;
std::u16string_view NamespacePrefix(int32_t id) noexcept;  // empty when none
std::u16string_view PrefixText(int32_t prefixIndex) noexcept;
std::string_view ElementNameUtf8(int32_t id) noexcept;
std::string_view AttributeNameUtf8(int32_t id) noexcept;
std::string_view NamespaceUriUtf8(int32_t id) noexcept;
std::string_view NamespacePrefixUtf8(int32_t id) noexcept;

inline std::u16string_view ElementName(El e) noexcept { return ElementName(Id(e)); }
inline std::u16string_view AttributeName(At a) noexcept { return AttributeName(Id(a)); }
inline std::u16string_view NamespaceUri(Ns n) noexcept { return NamespaceUri(Id(n)); }
inline std::u16string_view NamespacePrefix(Ns n) noexcept { return NamespacePrefix(Id(n)); }

}  // namespace kw
