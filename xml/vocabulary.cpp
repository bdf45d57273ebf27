// The vocabulary tables in id order, with sorted indexes built at compile time for the
// look-ups (the element and namespace tables are not in sorted order everywhere).
#include "xml/vocabulary.h"

#include <algorithm>
#include <array>

namespace kw {
namespace {

// Maps element, attribute and namespace names to small ids, and ids back to text. Each table is
// expanded from a .def list, so an entry's position is its id and the UTF-8 and UTF-16 copies
// agree on it. Element and attribute names are found through hash tables, namespace URIs by binary
// search over a sorted index, and the way back is a range-checked array read. Tables and indexes
// are compile-time constants, and the static_asserts stop the build when a list breaks the order
// or uniqueness they expect.
constexpr std::array<std::string_view, kElementCount> kElements8 = {
#define KW_XML_ELEMENT(id, text) text,
#include "xml/element_names.def"
#undef KW_XML_ELEMENT
};
constexpr std::array<std::u16string_view, kElementCount> kElements16 = {
#define KW_XML_ELEMENT(id, text) u"" text,
#include "xml/element_names.def"
#undef KW_XML_ELEMENT
};
constexpr std::array<std::string_view, kAttributeCount> kAttributes8 = {
#define KW_XML_ATTRIBUTE(id, text) text,
#include "xml/attribute_names.def"
#undef KW_XML_ATTRIBUTE
};
constexpr std::array<std::u16string_view, kAttributeCount> kAttributes16 = {
#define KW_XML_ATTRIBUTE(id, text) u"" text,
#include "xml/attribute_names.def"
#undef KW_XML_ATTRIBUTE
};
constexpr std::array<std::string_view, kPrefixCount> kPrefixes8 = {
#define KW_XML_PREFIX(id, text) text,
#include "xml/prefix_table.def"
#undef KW_XML_PREFIX
};
constexpr std::array<std::u16string_view, kPrefixCount> kPrefixes16 = {
#define KW_XML_PREFIX(id, text) u"" text,
#include "xml/prefix_table.def"
#undef KW_XML_PREFIX
};

struct NamespaceEntry {
  std::string_view uri8;
  std::u16string_view uri16;
  Prefix prefix;
};
constexpr std::array<NamespaceEntry, kNamespaceCount> kNamespaces = {{
#define KW_XML_NAMESPACE(id, uri, prefix) {uri, u"" uri, Prefix::prefix},
#include "xml/namespace_table.def"
#undef KW_XML_NAMESPACE
}};
constexpr std::array<std::string_view, kNamespaceCount> kNamespaceUris8 = [] {
  std::array<std::string_view, kNamespaceCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = kNamespaces[i].uri8;
  return a;
}();

template <size_t N>
using Index = std::array<int16_t, N>;

// Ids ordered by name, for the first `count` entries of a table.
template <size_t N>
constexpr Index<N> SortedIndex(const std::array<std::string_view, N>& names, size_t count) {
  Index<N> idx{};
  // All N slots get a valid id, but only the first `count` are sorted. For attributes that leaves
  // the last id, us_ascii, outside the searched part.
  for (size_t i = 0; i < N; ++i) idx[i] = static_cast<int16_t>(i);
  std::sort(idx.begin(), idx.begin() + count,
            [&](int16_t a, int16_t b) { return names[a] < names[b]; });
  return idx;
}

// Sorting puts equal names side by side, so the strict comparison of neighbours also rejects
// duplicates.
template <size_t N>
constexpr bool StrictlyAscending(const std::array<std::string_view, N>& names, const Index<N>& idx,
                                 size_t count) {
  for (size_t i = 1; i < count; ++i)
    if (!(names[idx[i - 1]] < names[idx[i]])) return false;
  return true;
}

// The table in id order is ascending once the ids in [skipFrom, skipTo] are left out.
template <size_t N>
constexpr bool AscendingExcept(const std::array<std::string_view, N>& names, size_t count,
                               size_t skipFrom, size_t skipTo) {
  std::string_view prev;
  bool first = true;
  for (size_t i = 0; i < count; ++i) {
    if (i >= skipFrom && i <= skipTo) continue;
    // `prev` is not moved by skipped ids, so with 505 to 506 left out, entry 507 is compared with
    // entry 504.
    if (!first && !(prev < names[i])) return false;
    prev = names[i];
    first = false;
  }
  return true;
}

constexpr Index<kElementCount> kElementIndex = SortedIndex(kElements8, kElementCount);
constexpr Index<kAttributeCount> kAttributeIndex = SortedIndex(kAttributes8, kAttributeLookupCount);
constexpr Index<kNamespaceCount> kNamespaceIndex = SortedIndex(kNamespaceUris8, kNamespaceCount);

// Unique names (strictly ascending once sorted) and the known places where id order is not
// name order: qxProtect and qxVer among the elements, our own namespaces among the URIs.
static_assert(StrictlyAscending(kElements8, kElementIndex, kElementCount));
static_assert(StrictlyAscending(kAttributes8, kAttributeIndex, kAttributeLookupCount));
static_assert(StrictlyAscending(kNamespaceUris8, kNamespaceIndex, kNamespaceCount));
static_assert(AscendingExcept(kElements8, kElementCount, 505, 506));
// The range from 1 to 0 is empty, so no attribute is skipped: all 410 must be in name order.
static_assert(AscendingExcept(kAttributes8, kAttributeLookupCount, 1, 0));
static_assert(AscendingExcept(kNamespaceUris8, kNamespaceCount, 61, 65));
static_assert(kElements8[Id(El::bool_)] == "bool" && kAttributes8[Id(At::us_ascii)] == "us-ascii");
static_assert(kNamespaces[Id(Ns::WordMain)].uri8 ==
              "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
static_assert(kNamespaces[Id(Ns::StrictWordMain)].uri8 ==
              "http://purl.oclc.org/ooxml/wordprocessingml/main");
// Only 27 prefixes exist for these 34 entries, so some namespaces share one; a prefix does not
// identify a namespace.
static_assert([] {
  int n = 0;
  for (const auto& e : kNamespaces) n += e.prefix != Prefix::None;
  return n;
}() == 34);

// Open-addressing hash tables for the element and attribute look-ups, which run once per
// element and attribute read; they give the same ids as a search of the sorted index.
constexpr uint32_t HashName(std::string_view s) {
  uint32_t h = 2166136261u;
  // Without the unsigned cast, a byte from 0x80 up would hash differently where char is signed.
  // The product wraps modulo 2^32.
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

template <size_t T, size_t N>
constexpr std::array<int16_t, T> HashTable(const std::array<std::string_view, N>& names, size_t count) {
  std::array<int16_t, T> t{};
  for (auto& e : t) e = -1;
  for (size_t i = 0; i < count; ++i) {
    // The mask replaces a modulo, so T must be a power of two. A taken slot passes the name on to
    // the next one, and from slot 2047 of 2048 the probe wraps to 0.
    size_t h = HashName(names[i]) & (T - 1);
    while (t[h] != -1) h = (h + 1) & (T - 1);
    t[h] = static_cast<int16_t>(i);
  }
  return t;
}

// Must stay above the number of names: HashFind stops a miss at an empty slot. With 536 elements
// about a quarter of the slots are used, which keeps probes short.
constexpr size_t kHashSize = 2048;
constexpr std::array<int16_t, kHashSize> kElementHash = HashTable<kHashSize>(kElements8, kElementCount);
constexpr std::array<int16_t, kHashSize> kAttributeHash =
    HashTable<kHashSize>(kAttributes8, kAttributeLookupCount);

template <size_t N>
int32_t HashFind(const std::array<int16_t, kHashSize>& table,
                 const std::array<std::string_view, N>& names, std::string_view key) noexcept {
  // Different names can meet in one slot, so the text is compared too. The first empty slot proves
  // the name absent, because insertion would have filled it.
  for (size_t h = HashName(key) & (kHashSize - 1); table[h] != -1; h = (h + 1) & (kHashSize - 1)) {
    if (names[static_cast<size_t>(table[h])] == key) return table[h];
  }
  return -1;
}

// The UTF-16 form: every name is ASCII, so anything else is unknown.
template <size_t N>
int32_t HashFind16(const std::array<int16_t, kHashSize>& table,
                   const std::array<std::string_view, N>& names, std::u16string_view key) noexcept {
  char buf[64];
  // A name of 64 characters still fits. A longer one added to a table would be found by the UTF-8
  // form but not by this one.
  if (key.size() > sizeof buf) return -1;
  for (size_t i = 0; i < key.size(); ++i) {
    // Narrowing alone would turn U+0170 into 0x70, the letter "p", and match a real element.
    if (key[i] >= 0x80) return -1;
    buf[i] = static_cast<char>(key[i]);
  }
  return HashFind(table, names, std::string_view(buf, key.size()));
}

template <typename View, size_t N>
int32_t Search(const std::array<View, N>& names, const Index<N>& idx, size_t count,
               View key) noexcept {
  auto end = idx.begin() + count;
  auto it = std::lower_bound(idx.begin(), end, key,
                             [&](int16_t id, View k) { return names[id] < k; });
  if (it == end || names[*it] != key) return -1;
  return *it;
}

// The UTF-16 URI table for the UTF-16 search.
constexpr std::array<std::u16string_view, kNamespaceCount> kNamespaceUris16 = [] {
  std::array<std::u16string_view, kNamespaceCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = kNamespaces[i].uri16;
  return a;
}();

// The negative results of the look-ups (-1, -2) can be passed straight in and give an empty view.
// Other views point at string literals, so they stay valid for the whole run.
template <typename Array>
auto TableAt(const Array& a, int32_t id) noexcept -> typename Array::value_type {
  if (id < 0 || static_cast<size_t>(id) >= a.size()) return {};
  return a[static_cast<size_t>(id)];
}

}  // namespace

int32_t LookupElement(std::u16string_view name) noexcept {
  return HashFind16(kElementHash, kElements8, name);
}
int32_t LookupElement(std::string_view name) noexcept {
  return HashFind(kElementHash, kElements8, name);
}
int32_t LookupAttribute(std::u16string_view name) noexcept {
  return HashFind16(kAttributeHash, kAttributes8, name);
}
int32_t LookupAttribute(std::string_view name) noexcept {
  return HashFind(kAttributeHash, kAttributes8, name);
}
int32_t LookupNamespace(std::u16string_view uri) noexcept {
  // Answered before the search so that callers can tell no namespace (-2) from an unlisted URI
  // (-1).
  if (uri.empty()) return kNoNamespace;
  return Search(kNamespaceUris16, kNamespaceIndex, kNamespaceCount, uri);
}
int32_t LookupNamespace(std::string_view uri) noexcept {
  if (uri.empty()) return kNoNamespace;
  return Search(kNamespaceUris8, kNamespaceIndex, kNamespaceCount, uri);
}

// The offset grows where the table has ids that are no Strict URI's twin: 0..7 map to 34..41,
// 8..17 to 43..52 and 18..21 to 57..60, passing over 42 and 53..56. StrictWordMain, 21, thus gives
// 60, WordMain. Adding or moving a namespace in the .def list means adjusting these ranges.
int32_t StrictToTransitionalId(int32_t ns) noexcept {
  if (ns >= 0 && ns <= 7) return ns + 34;
  if (ns >= 8 && ns <= 17) return ns + 35;
  if (ns >= 18 && ns <= 21) return ns + 39;
  return -1;
}

bool StrictToTransitionalNamespace(std::u16string_view uri, std::u16string& out) {
  int32_t mapped = StrictToTransitionalId(LookupNamespace(uri));
  if (mapped < 0) return false;
  // `uri` is not read after the look-up and the source is a table constant, so overwriting the
  // string it may view does no harm.
  out.assign(kNamespaces[static_cast<size_t>(mapped)].uri16);
  return true;
}

std::u16string_view ElementName(int32_t id) noexcept { return TableAt(kElements16, id); }
std::u16string_view AttributeName(int32_t id) noexcept { return TableAt(kAttributes16, id); }
std::u16string_view NamespaceUri(int32_t id) noexcept { return TableAt(kNamespaceUris16, id); }
std::u16string_view NamespacePrefix(int32_t id) noexcept {
  // Checked here because kNamespaces is indexed directly, not through TableAt.
  if (id < 0 || id >= kNamespaceCount) return {};
  return PrefixText(static_cast<int32_t>(kNamespaces[static_cast<size_t>(id)].prefix));
}
std::u16string_view PrefixText(int32_t prefixIndex) noexcept {
  return TableAt(kPrefixes16, prefixIndex);
}
std::string_view ElementNameUtf8(int32_t id) noexcept { return TableAt(kElements8, id); }
std::string_view AttributeNameUtf8(int32_t id) noexcept { return TableAt(kAttributes8, id); }
std::string_view NamespaceUriUtf8(int32_t id) noexcept { return TableAt(kNamespaceUris8, id); }
std::string_view NamespacePrefixUtf8(int32_t id) noexcept {
  if (id < 0 || id >= kNamespaceCount) return {};
  // An entry without a prefix holds Prefix::None, -1, which TableAt turns into an empty view.
  return TableAt(kPrefixes8, static_cast<int32_t>(kNamespaces[static_cast<size_t>(id)].prefix));
}

}  // namespace kw
