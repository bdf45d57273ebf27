// Document protection between its three forms: the w:documentProtection element, the
// host's protection text (';'-separated tokens) and the record between them. Password
// material (hashes, salts, their texts, the legacy hash) lives in wiping storage and is
// overwritten whenever the record lets go of it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "frame/wipe.h"
#include "util/sorted_table.h"

namespace kw {

// The name groups of the protection attributes, each sorted for exact, case-sensitive
// bisection.
namespace protection {
inline constexpr std::array<std::u16string_view, 2> kClassNames{u"custom", u"hash"};
inline constexpr std::array<std::u16string_view, 2> kTypeNames{u"custom", u"typeAny"};
inline constexpr std::array<std::u16string_view, 12> kHashNames{
    u"HMAC",       u"MAC",   u"MD2",     u"MD4",     u"MD5",     u"RIPEMD-128",
    u"RIPEMD-160", u"SHA-1", u"SHA-256", u"SHA-384", u"SHA-512", u"WHIRLPOOL"};
inline constexpr std::array<std::u16string_view, 3> kProviderNames{u"custom", u"rsaAES", u"rsaFull"};
inline constexpr std::array<std::u16string_view, 5> kEditNames{u"comments", u"forms", u"none", u"readOnly",
                                                               u"trackedChanges"};
static_assert(IsSortedOrdinal(kClassNames) && IsSortedOrdinal(kTypeNames) && IsSortedOrdinal(kHashNames) &&
              IsSortedOrdinal(kProviderNames) && IsSortedOrdinal(kEditNames));

inline constexpr int32_t kProviderAes = 1;   // "rsaAES"
inline constexpr int32_t kProviderFull = 2;  // "rsaFull"
inline constexpr int32_t kClassHash = 1;
inline constexpr int32_t kTypeAny = 1;
inline constexpr uint32_t kProvRsaFull = 1;  // cryptography provider types
inline constexpr uint32_t kProvRsaAes = 24;

// What each hash name stands for: its size in bytes, its sid, its provider (index into
// kProviderNames, -1 none), and the provider type and algorithm id that hash it (0 for the
// names the filter refuses to hash).
struct HashAlgorithm {
  uint32_t hashSize;
  int32_t sid;
  int32_t provider;
  uint32_t providerType;
  uint32_t algId;
};
inline constexpr std::array<HashAlgorithm, 12> kHashAlgorithms{{
    {0, 9, -1, 0, 0},                            // HMAC
    {0, 5, -1, 0, 0},                            // MAC
    {16, 1, kProviderFull, kProvRsaFull, 0x8001},  // MD2
    {16, 2, kProviderFull, kProvRsaFull, 0x8002},  // MD4
    {16, 3, kProviderFull, kProvRsaFull, 0x8003},  // MD5
    {16, 6, -1, 0, 0},                           // RIPEMD-128
    {20, 7, -1, 0, 0},                           // RIPEMD-160
    {20, 4, kProviderFull, kProvRsaFull, 0x8004},  // SHA-1
    {32, 12, kProviderAes, kProvRsaAes, 0x800C},   // SHA-256
    {48, 13, kProviderAes, kProvRsaAes, 0x800D},   // SHA-384
    {64, 14, kProviderAes, kProvRsaAes, 0x800E},   // SHA-512
    {64, 0, -1, 0, 0},                           // WHIRLPOOL
}};

// The hash name of a sid (its index into kHashNames), -1 for a sid without one.
int32_t HashIndexOfSid(int32_t sid) noexcept;
// 1-7, 9 and 12-14: the sids a record keeps.
bool IsStoredSid(int32_t sid) noexcept;
}  // namespace protection

// One document protection.
struct DocProtection {
  enum Edit : int32_t { kComments, kForms, kNone, kReadOnly, kTrackedChanges };
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;

  int32_t edit = kNone;
  uint8_t enforcement = 1;
  uint8_t formatting = 0;
  SecretU16String algorithmName;
  SecretU16String hashValue;  // Base64 of hashBytes
  SecretU16String saltValue;  // Base64 of saltBytes
  int32_t spinCount = 0;
  int32_t cryptProviderType = -1;  // index into kProviderNames
  int32_t cryptAlgorithmClass = protection::kClassHash;
  int32_t cryptAlgorithmType = protection::kTypeAny;
  int32_t cryptAlgorithmSid = 0;   // 0 unset
  SecretU16String cryptProvider;
  SecretU16String algIdExt;
  uint32_t algIdExtValue = kUnset;
  SecretU16String algIdExtSource;
  SecretU16String cryptProviderTypeExt;
  uint32_t cryptProviderTypeExtValue = kUnset;
  SecretU16String cryptProviderTypeExtSource;
  uint32_t providerType = 0;  // the cryptography provider type, 0 unset
  uint32_t algId = 0;         // the cryptography algorithm id, 0 unset
  uint32_t legacyHash = 0;    // 0 none
  // Set: the legacy hash decides, a password whose legacy hash differs is refused.
  uint8_t legacyFlag = 1;
  int32_t algorithmIndex = -1;  // index into kHashNames
  SecretBytes hashBytes;
  SecretBytes saltBytes;
  uint32_t hashSize = 0;
  uint32_t saltSize = 0;
  // The export's marks (the settings writer reads them).
  uint8_t enforceMark = 0;
  uint8_t allPermittedMark = 0;

  DocProtection() = default;
  DocProtection(const DocProtection&) = delete;
  DocProtection& operator=(const DocProtection&) = delete;
  ~DocProtection() { Reset(); }

  // Zeroes and empties the hash and salt bytes, their sizes and every text.
  void WipeHashes() noexcept;
  // Wipes, then every field back to its default.
  void Reset() noexcept;
};

// Field parsers, shared by w:documentProtection and the protection text.
void ParseEditValue(DocProtection& p, std::u16string_view text);  // unknown: "none"
void ParseAlgorithmName(DocProtection& p, std::u16string_view text);
void ParseHashValue(DocProtection& p, std::u16string_view text);
void ParseSaltValue(DocProtection& p, std::u16string_view text);
void ParseSpinCount(DocProtection& p, std::u16string_view text);  // 0 or below, invalid: 0
void ParseCryptAlgorithmSid(DocProtection& p, std::u16string_view text);
void SetCryptAlgorithmSid(DocProtection& p, int32_t sid);
void ParseAlgId(DocProtection& p, std::u16string_view text);
void SetAlgId(DocProtection& p, uint32_t value);
void ParseAlgIdExt(DocProtection& p, std::u16string_view text);
void ParseCryptProviderTypeExt(DocProtection& p, std::u16string_view text);
void ParseCryptProviderType(DocProtection& p, std::u16string_view text);

// One attribute of w:documentProtection (by attribute id, in either WordprocessingML
// namespace); attributes it does not know are ignored. A protection text is ';'-separated
// and a token starting with U+000A is read as empty, so neither unit may reach a text
// field: hash and salt texts lose them (Base64 skips them anyway), and the other texts
// holding one are not taken.
void ReadDocumentProtectionAttribute(DocProtection& p, int32_t attributeId, std::u16string_view value);
// Fills in what the others imply: the hash name from the sid, the table's size, provider
// and sid for a known hash, the provider type from the provider, the algorithm id from the
// sid. A plain-hash record with neither algorithm nor hash text but a legacy hash gets a
// new SHA-512 hash of the legacy hash with a fresh salt (MakeProtectionHash).
void CompleteProtection(DocProtection& p);

// The host's protection text: "__QX_PERM__;__QX_WML_Begin__;" then twenty fields each
// followed by ';', then "__QX_WML_End__;". Returns hr::kOk, or hr::kOutOfMemory with an
// empty text.
int32_t WriteProtectionText(const DocProtection& p, SecretU16String& out);

// The record of a protection text (reset first). Tokens end at ';'; a token starting with
// U+000A is empty and the next one starts two units later (never beyond the text); text
// after the last ';' is dropped. The first token must be "__QX_PERM__", a later one
// "__QX_WML_Begin__" and one after that "__QX_WML_End__" (else hr::kFail, the record
// reset); the tokens between are the twenty fields (further ones are ignored, an empty one
// keeps its default). Then CompleteProtection. An empty text gives the defaults.
int32_t ParseProtectionText(DocProtection& p, std::u16string_view text);

}  // namespace kw
