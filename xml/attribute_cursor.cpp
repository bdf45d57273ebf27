// The attribute cursor of the element being handled and the value readers built on it.
// Namespace declarations and mc: attributes never reach a handler as ordinary attributes;
// only mc:Requires is delivered, and only while a Choice is being evaluated.
#include "xml/sax_engine.h"

#include "util/code_pages.h"
#include "util/value_parsers.h"
#include "xml/detail/utf16_text.h"

namespace kw {
namespace {

constexpr int32_t kMc = Id(Ns::MarkupCompatibility);

bool IsWordNamespace(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }

// An on/off value; a text that is none of the six spellings counts as on.
bool IsOn(std::u16string_view value) {
  // ParseStOnOff leaves its output alone when it refuses a text, so the initial true stands.
  bool on = true;
  ParseStOnOff(value, on);
  return on;
}

struct FlagAttribute {
  At attribute;
  uint32_t flag;
};

// The bits are those of the hexadecimal val form, so ReadTblLook returns the same mask for both:
// "04A0" is noVBand, firstColumn and firstRow.
constexpr FlagAttribute kTblLookFlags[] = {
    {At::firstRow, 0x0020},    {At::lastRow, 0x0040}, {At::firstColumn, 0x0080},
    {At::lastColumn, 0x0100},  {At::noHBand, 0x0200}, {At::noVBand, 0x0400},
};

constexpr FlagAttribute kCnfStyleFlags[] = {
    {At::firstRow, 0x800},           {At::lastRow, 0x400},
    {At::firstColumn, 0x200},        {At::lastColumn, 0x100},
    {At::oddVBand, 0x80},            {At::evenVBand, 0x40},
    {At::oddHBand, 0x20},            {At::evenHBand, 0x10},
    {At::firstRowFirstColumn, 0x8},  {At::firstRowLastColumn, 0x4},
    {At::lastRowFirstColumn, 0x2},   {At::lastRowLastColumn, 0x1},
};

template <size_t N>
uint32_t FlagOf(const FlagAttribute (&table)[N], int32_t id) {
  for (const FlagAttribute& f : table)
    if (Id(f.attribute) == id) return f.flag;
  return 0;
}

}  // namespace

void SaxEngine::BeginAttributeCursor(const SaxAttributes* list) {
  m_cursor.elementNsId = CurrentFrame().nsId;
  ResetAttributeCursor();
  m_cursor.list = list;
  m_cursor.count = list ? list->Count() : 0;
}

// Puts the cursor before the first attribute while list, count and elementNsId stay, so the same
// element can be scanned again.
void SaxEngine::ResetAttributeCursor() {
  m_cursor.index = -1;
  m_cursor.id = kNoLocalName;
  m_cursor.nsId = m_cursor.elementNsId;
  m_cursor.value.clear();
  m_cursor.unlistedUri.clear();
  m_cursor.scanned = false;
}

// Steps to the next attribute without filtering, so it also stops at declarations and unknown
// names; NextAttribute does the filtering.
bool SaxEngine::ReadAttribute(std::string_view* qualifiedName) {
  AttributeCursor& c = m_cursor;
  c.id = kNoLocalName;
  c.nsId = c.elementNsId;
  c.value.clear();
  c.unlistedUri.clear();
  if (qualifiedName) *qualifiedName = {};
  if (c.count == 0 || !c.list) return false;
  if (c.index + 1 >= c.count) {
    // Parked past the end, so further calls keep returning false until a reset.
    c.index = c.count;
    return false;
  }
  ++c.index;
  const SaxAttribute& a = c.list->At(c.index);
  // An attribute without a namespace keeps the element's, set above, so val and w:val on a w:
  // element get the same nsId and id.
  if (!a.uri.empty()) {
    c.nsId = a.nsId;
    if (c.nsId == kUnlistedNamespace) c.unlistedUri.assign(a.uri);
  }
  if (a.localName.empty()) {
    // "xmlns:prefix"; the default-namespace declaration "xmlns" keeps -2.
    if (a.isDeclaration && a.qualifiedName.size() >= 7) c.id = Id(At::xmlns);
  } else {
    c.id = a.attributeId != SaxName::kIdNotKnown ? a.attributeId : LookupAttribute(a.localName);
  }
  if (c.id >= 0) detail::AssignUtf16(c.value, a.value);
  if (qualifiedName) *qualifiedName = a.qualifiedName;
  return true;
}

bool SaxEngine::NextAttribute() {
  AttributeCursor& c = m_cursor;
  while (ReadAttribute()) {
    if (c.id == Id(At::xmlns) || c.nsId == kMc) {
      // The element's declarations were recorded at its start tag; what is left of the
      // scan is the Requires of a Choice under evaluation. Ordinary attributes after these
      // are still delivered by the following calls.
      if (!c.scanned) {
        // The scan runs once per pass and does not move index. When the loop later reaches the
        // Requires itself, this flag makes it pass over it, so it is delivered once.
        c.scanned = true;
        if (m_modeFlags & kModeChoiceEvaluation) {
          // Starting here misses nothing: an earlier mc: attribute would have triggered the scan
          // itself.
          for (int32_t i = c.index; i < c.count; ++i) {
            const SaxAttribute& a = c.list->At(i);
            const int32_t ns = a.uri.empty() ? c.elementNsId : a.nsId;
            if (ns == kMc && a.localName == "Requires") {
              c.id = Id(At::Requires);
              c.nsId = kMc;
              detail::AssignUtf16(c.value, a.value);
              return true;
            }
          }
        }
      }
      continue;
    }
    if (c.nsId == kUnlistedNamespace || c.id == kNoLocalName) continue;
    return true;
  }
  return false;
}

// Searches forward only: attributes passed over are gone until ResetAttributeCursor, so two
// lookups in a row depend on the order in the document.
bool SaxEngine::FindAttribute(int32_t attributeId) {
  while (NextAttribute())
    if (m_cursor.id == attributeId) return true;
  return false;
}

bool SaxEngine::FindAttributeByKey(uint32_t key) {
  while (NextAttribute())
    if (m_cursor.Key() == key) return true;
  return false;
}

// The result tells whether val is present, not whether it is a number: with a default of 5, "abc"
// stores 5 and returns true. Without val, m_valInteger keeps its old value.
bool SaxEngine::ReadValInteger(int32_t defaultValue) {
  if (!FindAttribute(At::val)) return false;
  m_valInteger = defaultValue;
  ParseInt32(m_cursor.value, m_valInteger);
  return true;
}

bool SaxEngine::ReadValUnsigned(uint32_t defaultValue) {
  if (!FindAttribute(At::val)) return false;
  m_valUnsigned = defaultValue;
  ParseUnsignedDecimal(m_cursor.value, m_valUnsigned);
  return true;
}

bool SaxEngine::ReadValOnOff() {
  // An element without val means on.
  if (!FindAttribute(At::val)) return true;
  return IsOn(m_cursor.value);
}

bool SaxEngine::ReadValColor(uint32_t& colour) {
  if (!FindAttribute(At::val)) return false;
  uint32_t rgb = 0;
  if (!ParseHex(m_cursor.value, rgb, 6)) return false;
  // Swaps red and blue: "FF8000" is read as 0xFF8000 and stored as 0x0080FF.
  colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return true;
}

bool SaxEngine::IsValInWordNamespace() {
  return FindAttribute(At::val) && IsWordNamespace(m_cursor.nsId);
}

uint32_t SaxEngine::ReadTblLook() {
  uint32_t flags = 0;
  while (NextAttribute()) {
    if (m_cursor.Key() == Key(Ns::WordMain, At::val)) {
      uint32_t v = 0;
      // A val settles the result and replaces flags gathered from attributes before it.
      return ParseHex(m_cursor.value, v, 4) ? v : 0;
    }
    if (IsWordNamespace(m_cursor.nsId) && IsOn(m_cursor.value)) {
      flags |= FlagOf(kTblLookFlags, m_cursor.id);
    }
  }
  return flags;
}

uint32_t SaxEngine::ReadCnfStyle() {
  uint32_t flags = 0;
  while (NextAttribute()) {
    if (m_cursor.Key() == Key(Ns::WordMain, At::val)) {
      uint32_t v = 0;
      // The first of the twelve digits lands on 0x800, the bit of firstRow in kCnfStyleFlags; a
      // shorter text or another character gives 0.
      return ParseBinaryDigits(m_cursor.value, v, 12) ? v : 0;
    }
    if (IsWordNamespace(m_cursor.nsId) && IsOn(m_cursor.value)) {
      flags |= FlagOf(kCnfStyleFlags, m_cursor.id);
    }
  }
  return flags;
}

// Searches from the current element outwards, so the nearest declaration wins. The pointer leads
// into the element stack and holds only while that entry does.
const std::string* SaxEngine::FindDeclaration(std::string_view qualifiedName) const noexcept {
  for (uint32_t d = m_depth; d >= 1; --d) {
    for (const auto& [qn, uri] : m_elementStack[d].declarations)
      if (qn == qualifiedName) return &uri;
  }
  return nullptr;
}

int32_t SaxEngine::ResolveQNameValue(size_t& colon) {
  const std::u16string& value = m_cursor.value;
  size_t pos = value.find(u':');
  if (pos == std::u16string::npos) return -1;
  // Set before the checks that follow, so the caller has the position even when the prefix cannot
  // be resolved; without a colon it is untouched.
  colon = pos;
  if (pos == 0) return -1;
  std::string name = "xmlns:" + NarrowString(std::u16string_view(value).substr(0, pos), 65001);
  const std::string* uri = FindDeclaration(name);
  if (!uri) return -1;
  int32_t ns = LookupNamespace(*uri);
  return ns >= 0 ? ns : -1;
}

void SaxEngine::BuildNamespaceScope(NamespaceScope& scope) const {
  scope.clear();
  // Goes from the outermost element inwards, so an inner declaration overwrites an outer one of
  // the same name, in agreement with FindDeclaration.
  for (uint32_t d = 1; d <= m_depth && d < m_elementStack.size(); ++d) {
    for (const auto& [qn, uri] : m_elementStack[d].declarations) scope[qn] = uri;
  }
}

}  // namespace kw
