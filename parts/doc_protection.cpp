/*
 * Turns protection attributes or the host's ';'-separated text into a DocProtection record, and
 * writes that record back as text. Both readers share the field parsers, which store a usable
 * value and put a default in place of an unusable one. The text reader resets the record, assigns
 * fields by position and then calls CompleteProtection. The attribute reader takes one attribute
 * per call and leaves completion to its caller. Completion fills only what still looks unset, so
 * the defaults -1, 0 and kUnset have to be in place before parsing starts.
 */
#include "parts/doc_protection.h"

#include <algorithm>
#include <new>

#include "frame/error.h"
#include "parts/protection_password.h"
#include "util/base64.h"
#include "util/value_parsers.h"
#include "xml/vocabulary.h"

namespace kw {

namespace protection {

// Searches the algorithm table, whose rows run parallel to kHashNames, so the result indexes both:
// sid 4 gives 7, "SHA-1". The early exit matters because WHIRLPOOL's row has sid 0, and an unset
// sid would otherwise match it.
int32_t HashIndexOfSid(int32_t sid) noexcept {
  if (sid <= 0) return -1;
  for (size_t i = 0; i < kHashAlgorithms.size(); ++i)
    if (kHashAlgorithms[i].sid == sid) return static_cast<int32_t>(i);
  return -1;
}

// The accepted values are the non-zero sids of kHashAlgorithms; 8, 10 and 11 have no row there.
// Keep the two in step when adding an algorithm.
bool IsStoredSid(int32_t sid) noexcept { return (sid >= 1 && sid <= 7) || sid == 9 || (sid >= 12 && sid <= 14); }

}  // namespace protection

namespace {

using namespace protection;

// Swapping with an empty temporary gives up the storage itself; clear() would empty the vector but
// keep its capacity allocated.
void WipeBytes(SecretBytes& bytes) noexcept {
  WipeMemory(bytes.data(), bytes.size());
  SecretBytes().swap(bytes);  // the allocator wipes the storage as it goes
}

bool HoldsSeparator(std::u16string_view text) noexcept {
  return text.find_first_of(u";\n") != std::u16string_view::npos;
}

// On/off as the protection reads it: the six spellings, anything else counts as on.
uint8_t OnOff(std::u16string_view text) {
  bool on = true;
  ParseStOnOff(text, on);
  return on ? 1 : 0;
}

// The result is a position in the sorted table, or negative for an unknown name. The record stores
// these positions, so inserting a name into a table shifts the constants and parallel rows that
// depend on it.
template <class Table>
int32_t IndexOf(std::u16string_view text, const Table& table) {
  return FindSortedName(text, table);
}

// The text without ';' and U+000A into `out` (wiped first), Base64-decoded into `bytes`.
void ParseBase64Value(std::u16string_view text, SecretU16String& out, SecretBytes& bytes, uint32_t& size) {
  out.Clear();
  WipeBytes(bytes);
  size = 0;
  if (text.empty()) return;
  SecretU16String::String& kept = out.Value();
  // Room for the whole input up front, so the loop never reallocates and scatters copies of the
  // hash or salt text.
  kept.reserve(text.size());
  for (char16_t c : text)
    if (c != u';' && c != u'\n') kept.push_back(c);
  // Input made up of separators alone ends like empty input: no text, no bytes, size 0.
  if (kept.empty()) return;
  Base64DecodeText(out.View(), bytes);
  size = static_cast<uint32_t>(bytes.size());
}

// An exactly eight-digit hexadecimal text and its value; anything else leaves -1 and no text.
void ParseHexText(std::u16string_view text, SecretU16String& out, uint32_t& value) {
  // The text is stored before it is checked, and cleared again if the check fails, so text and
  // value are set or unset together. "00008004" is kept with value 0x8004; "8004" has too few
  // digits and leaves kUnset.
  out.Assign(text);
  uint32_t v = 0;
  if (ParseHex(text, v, 8)) {
    value = v;
  } else {
    value = DocProtection::kUnset;
    out.Clear();
  }
}

void AppendDecimal(SecretU16String::String& out, int64_t v) {
  if (v < 0) {
    out.push_back(u'-');
    // The callers here pass 32-bit values widened to 64 bits, so the negation cannot overflow.
    v = -v;
  }
  char16_t digits[24];
  size_t n = 0;
  // Digits come out lowest first and are appended in reverse. The do loop runs at least once, so 0
  // is written as "0".
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out.push_back(digits[--n]);
}

template <class Table>
void AppendName(SecretU16String::String& out, int32_t index, const Table& table) {
  // An unset index of -1 appends nothing, which leaves an empty field in the text.
  if (index >= 0 && static_cast<size_t>(index) < table.size()) out.append(table[static_cast<size_t>(index)]);
}

}  // namespace

void DocProtection::WipeHashes() noexcept {
  WipeBytes(hashBytes);
  WipeBytes(saltBytes);
  hashSize = 0;
  saltSize = 0;
  for (SecretU16String* t : {&algorithmName, &hashValue, &saltValue, &cryptProvider, &algIdExt, &algIdExtSource,
                             &cryptProviderTypeExt, &cryptProviderTypeExtSource})
    t->Clear();
}

// Also run by the destructor and at the start and on failure of ParseProtectionText. The values
// must match the member initialisers in the header, since an empty token in the text means "keep
// the default".
void DocProtection::Reset() noexcept {
  WipeHashes();
  WipeMemory(&legacyHash, sizeof legacyHash);
  edit = kNone;
  enforcement = 1;
  formatting = 0;
  spinCount = 0;
  cryptProviderType = -1;
  cryptAlgorithmClass = kClassHash;
  cryptAlgorithmType = kTypeAny;
  cryptAlgorithmSid = 0;
  algIdExtValue = kUnset;
  cryptProviderTypeExtValue = kUnset;
  providerType = 0;
  algId = 0;
  legacyHash = 0;
  legacyFlag = 1;
  algorithmIndex = -1;
  enforceMark = 0;
  allPermittedMark = 0;
}

// The position in kEditNames is used directly as the Edit value, so the enum and the table must
// keep the same order: "readOnly" is 3 in both.
void ParseEditValue(DocProtection& p, std::u16string_view text) {
  const int32_t i = IndexOf(text, kEditNames);
  p.edit = i >= 0 ? i : DocProtection::kNone;
}

// Clears hashSize, since a size noted earlier may belong to another algorithm. A hash value parsed
// afterwards sets it again; otherwise CompleteProtection takes it from the table when the name is
// known.
void ParseAlgorithmName(DocProtection& p, std::u16string_view text) {
  p.hashSize = 0;
  p.algorithmName.Assign(text);
  p.algorithmIndex = IndexOf(text, kHashNames);
}

void ParseHashValue(DocProtection& p, std::u16string_view text) {
  ParseBase64Value(text, p.hashValue, p.hashBytes, p.hashSize);
}

void ParseSaltValue(DocProtection& p, std::u16string_view text) {
  ParseBase64Value(text, p.saltValue, p.saltBytes, p.saltSize);
}

void ParseSpinCount(DocProtection& p, std::u16string_view text) {
  int32_t v = 0;
  p.spinCount = ParseInt32(text, v) && v > 0 ? v : 0;
}

void ParseCryptAlgorithmSid(DocProtection& p, std::u16string_view text) {
  int32_t v = 0;
  SetCryptAlgorithmSid(p, ParseInt32(text, v) ? v : 0);
}

void SetCryptAlgorithmSid(DocProtection& p, int32_t sid) { p.cryptAlgorithmSid = IsStoredSid(sid) ? sid : 0; }

void ParseAlgId(DocProtection& p, std::u16string_view text) {
  uint32_t v = 0;
  if (!ParseUnsignedDecimal(text, v)) v = 0;
  SetAlgId(p, v);
}

// Splits the id into class (top three bits), type (0x1E00) and sid (low nine bits), and fills only
// parts still unset, so names given explicitly win. With all three unset, 0x800C gives class
// "hash", type "typeAny" and sid 12, which is SHA-256.
void SetAlgId(DocProtection& p, uint32_t value) {
  p.algId = value;
  if (p.cryptAlgorithmClass < 0 && (value & 0xE000) == 0x8000) p.cryptAlgorithmClass = kClassHash;
  if (p.cryptAlgorithmType < 0 && (value & 0x1E00) == 0) p.cryptAlgorithmType = kTypeAny;
  if (p.cryptAlgorithmSid == 0) {
    const int32_t sid = static_cast<int32_t>(value & 0x1FF);
    p.cryptAlgorithmSid = IsStoredSid(sid) ? sid : 0;
  }
}

void ParseAlgIdExt(DocProtection& p, std::u16string_view text) { ParseHexText(text, p.algIdExt, p.algIdExtValue); }

void ParseCryptProviderTypeExt(DocProtection& p, std::u16string_view text) {
  ParseHexText(text, p.cryptProviderTypeExt, p.cryptProviderTypeExtValue);
}

void ParseCryptProviderType(DocProtection& p, std::u16string_view text) {
  uint32_t v = 0;
  if (!ParseUnsignedDecimal(text, v)) v = 0;
  p.providerType = v;
  // A provider name that was already recognised is kept. Otherwise 1 gives "rsaFull" and 24 gives
  // "rsaAES"; other numbers stay in providerType alone.
  if (p.cryptProviderType < 0) {
    if (v == kProvRsaFull) p.cryptProviderType = kProviderFull;
    else if (v == kProvRsaAes) p.cryptProviderType = kProviderAes;
  }
}

void ReadDocumentProtectionAttribute(DocProtection& p, int32_t attributeId, std::u16string_view value) {
  const auto is = [attributeId](At a) { return attributeId == Id(a); };
  if (is(At::edit)) {
    ParseEditValue(p, value);
  } else if (is(At::formatting)) {
    p.formatting = OnOff(value);
  } else if (is(At::enforcement)) {
    p.enforcement = OnOff(value);
  } else if (is(At::hashValue) || is(At::hash)) {
    ParseHashValue(p, value);
  } else if (is(At::saltValue) || is(At::salt)) {
    ParseSaltValue(p, value);
  } else if (is(At::spinCount) || is(At::cryptSpinCount)) {
    ParseSpinCount(p, value);
  } else if (is(At::cryptProviderType)) {
    p.cryptProviderType = IndexOf(value, kProviderNames);
  } else if (is(At::cryptAlgorithmClass)) {
    p.cryptAlgorithmClass = IndexOf(value, kClassNames);
  } else if (is(At::cryptAlgorithmType)) {
    p.cryptAlgorithmType = IndexOf(value, kTypeNames);
  } else if (is(At::cryptAlgorithmSid)) {
    ParseCryptAlgorithmSid(p, value);
  } else if (HoldsSeparator(value)) {
    // A text field would carry the separator into the protection text: not taken.
  } else if (is(At::algorithmName)) {
    ParseAlgorithmName(p, value);
  } else if (is(At::cryptProvider)) {
    p.cryptProvider.Assign(value);
  } else if (is(At::algIdExtSource)) {
    p.algIdExtSource.Assign(value);
  } else if (is(At::cryptProviderTypeExtSource)) {
    p.cryptProviderTypeExtSource.Assign(value);
  } else if (is(At::algIdExt)) {
    ParseAlgIdExt(p, value);
  } else if (is(At::cryptProviderTypeExt)) {
    ParseCryptProviderTypeExt(p, value);
  }
}

// The steps build on each other: the algorithm supplies provider and sid, the provider then
// supplies the provider type, and the sid supplies the algorithm id. A record holding just the
// name "SHA-512" ends with size 64, "rsaAES", sid 14, provider type 24 and id 0x800E.
void CompleteProtection(DocProtection& p) {
  bool known = p.algorithmIndex >= 0;
  // The hash name from the sid, for a plain hash without an algorithm extension.
  if (!known && p.algIdExtValue == DocProtection::kUnset && p.cryptAlgorithmClass == kClassHash &&
      p.cryptAlgorithmType == kTypeAny) {
    const int32_t index = HashIndexOfSid(p.cryptAlgorithmSid);
    if (index >= 0) {
      p.algorithmName.Assign(kHashNames[static_cast<size_t>(index)]);
      p.algorithmIndex = index;
      known = true;
    } else if (p.cryptAlgorithmSid == 0 && p.hashValue.Empty() && p.legacyHash != 0) {
      // Only a legacy hash (a protection text that the host made before salted hashes):
      // a new SHA-512 hash of it with a fresh salt, which names the algorithm.
      MakeProtectionHash(p, false);
      known = p.algorithmIndex >= 0;
    }
  }
  if (known) {
    const HashAlgorithm& a = kHashAlgorithms[static_cast<size_t>(p.algorithmIndex)];
    if (p.hashSize == 0) p.hashSize = a.hashSize;
    if (p.cryptProviderType < 0) p.cryptProviderType = a.provider;
    if (p.cryptAlgorithmSid == 0) p.cryptAlgorithmSid = a.sid;
  }
  // An extension text for the provider type blocks this derivation, just as a set algIdExtValue
  // blocks the one for the algorithm id below.
  if (p.providerType == 0 && p.cryptProviderTypeExt.Empty()) {
    if (p.cryptProviderType == kProviderAes) p.providerType = kProvRsaAes;
    else if (p.cryptProviderType == kProviderFull) p.providerType = kProvRsaFull;
  }
  if (p.algId == 0 && p.cryptAlgorithmSid != 0 && p.algIdExtValue == DocProtection::kUnset &&
      p.cryptAlgorithmClass == kClassHash && p.cryptAlgorithmType == kTypeAny)
    SetAlgId(p, static_cast<uint32_t>(p.cryptAlgorithmSid) | 0x8000);
}

// Fields are written in the order that the case numbers of ParseField expect, so a change to one
// needs the same change in the other. A default record gives "none;0;1;;;;0;;hash;typeAny;" and
// ten empty fields between the markers.
int32_t WriteProtectionText(const DocProtection& p, SecretU16String& out) {
  out.Clear();
  try {
    // Sized once so that growing leaves no copy behind (the allocator wipes in any case).
    out.Value().reserve(160 + p.algorithmName.Size() + p.hashValue.Size() + p.saltValue.Size() +
                        p.cryptProvider.Size() + p.algIdExt.Size() + p.algIdExtSource.Size() +
                        p.cryptProviderTypeExt.Size() + p.cryptProviderTypeExtSource.Size());
    SecretU16String::String& t = out.Value();
    const auto field = [&t](auto&& append) {
      append();
      t.push_back(u';');
    };
    // Zero is written as an empty field, which reads back as the default 0.
    const auto unsignedField = [&](uint32_t v) {
      field([&] {
        if (v != 0) AppendDecimal(t, v);
      });
    };
    t.append(u"__QX_PERM__;__QX_WML_Begin__;");
    field([&] { AppendName(t, p.edit, kEditNames); });
    field([&] { t.push_back(p.formatting ? u'1' : u'0'); });
    field([&] { t.push_back(p.enforcement ? u'1' : u'0'); });
    for (const SecretU16String* s : {&p.algorithmName, &p.hashValue, &p.saltValue})
      field([&] { t.append(s->View()); });
    field([&] { AppendDecimal(t, p.spinCount); });
    field([&] { AppendName(t, p.cryptProviderType, kProviderNames); });
    field([&] { AppendName(t, p.cryptAlgorithmClass, kClassNames); });
    field([&] { AppendName(t, p.cryptAlgorithmType, kTypeNames); });
    field([&] {
      if (p.cryptAlgorithmSid > 0) AppendDecimal(t, p.cryptAlgorithmSid);
    });
    for (const SecretU16String* s : {&p.cryptProvider, &p.algIdExt, &p.algIdExtSource, &p.cryptProviderTypeExt,
                                     &p.cryptProviderTypeExtSource})
      field([&] { t.append(s->View()); });
    unsignedField(p.providerType);
    unsignedField(p.algId);
    unsignedField(p.legacyHash);
    // The flag is written only when a legacy hash and a salted hash are both present; otherwise
    // the field is empty and reads back as the default 1.
    field([&] {
      if (p.legacyHash != 0 && !p.hashValue.Empty()) t.push_back(p.legacyFlag ? u'1' : u'0');
    });
    t.append(u"__QX_WML_End__;");
  } catch (const std::bad_alloc&) {
    out.Clear();
    return hr::kOutOfMemory;
  }
  return hr::kOk;
}

namespace {

// The tokens of a protection text, one at a time.
class ProtectionTokens {
 public:
  // Tokens are views into the given text, which must outlive them.
  explicit ProtectionTokens(std::u16string_view text) : m_text(text) {}
  bool Next(std::u16string_view& token) {
    if (m_pos >= m_text.size()) return false;
    if (m_text[m_pos] == u'\n') {
      token = {};
      // Skips the U+000A and the unit after it, normally the ';' that ends the token. The minimum
      // keeps the position inside the text when U+000A is its last unit.
      m_pos = std::min(m_pos + 2, m_text.size());
      return true;
    }
    const size_t end = m_text.find(u';', m_pos);
    if (end == std::u16string_view::npos) return false;  // no ';' after it: dropped
    token = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
  }

 private:
  std::u16string_view m_text;
  size_t m_pos = 0;
};

// A free text of the record: one holding a separator is not taken.
void TakeText(SecretU16String& out, std::u16string_view text) {
  if (!HoldsSeparator(text)) out.Assign(text);
}

// `field` counts from 1. Names in fields 8 to 11 come before the numbers in 17 and 18, so the
// numbers fill in only what the names left unset.
void ParseField(DocProtection& p, size_t field, std::u16string_view t) {
  int32_t i = 0;
  uint32_t u = 0;
  switch (field) {
    case 1: ParseEditValue(p, t); break;
    case 2: p.formatting = OnOff(t); break;
    case 3: p.enforcement = OnOff(t); break;
    case 4:
      // A token cannot contain ';', but U+000A may still occur after its first unit, so the text
      // fields are checked here too.
      if (!HoldsSeparator(t)) ParseAlgorithmName(p, t);
      break;
    case 5: ParseHashValue(p, t); break;
    case 6: ParseSaltValue(p, t); break;
    case 7: p.spinCount = ParseInt32(t, i) && i > 0 ? i : 0; break;
    case 8: p.cryptProviderType = IndexOf(t, kProviderNames); break;
    case 9: p.cryptAlgorithmClass = IndexOf(t, kClassNames); break;
    case 10: p.cryptAlgorithmType = IndexOf(t, kTypeNames); break;
    case 11: ParseCryptAlgorithmSid(p, t); break;
    case 12: TakeText(p.cryptProvider, t); break;
    case 13:
      if (!HoldsSeparator(t)) ParseAlgIdExt(p, t);
      break;
    case 14: TakeText(p.algIdExtSource, t); break;
    case 15:
      if (!HoldsSeparator(t)) ParseCryptProviderTypeExt(p, t);
      break;
    case 16: TakeText(p.cryptProviderTypeExtSource, t); break;
    case 17: ParseCryptProviderType(p, t); break;
    case 18: ParseAlgId(p, t); break;
    case 19: p.legacyHash = ParseUnsignedDecimal(t, u) ? u : 0; break;
    case 20: p.legacyFlag = OnOff(t); break;
    default: break;
  }
  // `u` may have held the legacy hash, which is password material, so the stack copy is
  // overwritten.
  WipeMemory(&u, sizeof u);
}

}  // namespace

int32_t ParseProtectionText(DocProtection& p, std::u16string_view text) {
  p.Reset();
  if (text.empty()) return hr::kOk;
  constexpr size_t kFields = 20;
  ProtectionTokens tokens(text);
  std::u16string_view token;
  if (!tokens.Next(token) || token != u"__QX_PERM__") return hr::kFail;
  // Tokens between the first marker and the begin marker are skipped without being examined.
  bool begun = false;
  while (!begun && tokens.Next(token)) begun = token == u"__QX_WML_Begin__";
  if (!begun) return hr::kFail;
  try {
    size_t field = 0;
    for (;;) {
      // Running out of tokens before the end marker means a truncated text; the fields read so far
      // are discarded rather than left half filled.
      if (!tokens.Next(token)) {
        p.Reset();
        return hr::kFail;
      }
      if (token == u"__QX_WML_End__") break;
      // The count goes up for empty tokens as well, so later fields keep their positions. The end
      // marker may come early, and the fields not reached then keep their defaults.
      if (++field <= kFields && !token.empty()) ParseField(p, field, token);
    }
    CompleteProtection(p);
  } catch (const std::bad_alloc&) {
    p.Reset();
    return hr::kOutOfMemory;
  }
  return hr::kOk;
}

}  // namespace kw
