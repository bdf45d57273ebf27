// Document protection: w:documentProtection attributes into the record, what completing
// it adds, and the host's protection text written from it.
#include "parts/doc_protection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/error.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

using Attributes = std::vector<std::pair<At, std::u16string>>;

// Attributes are applied in the order given, and completion runs once after the last one, because
// its result depends on several together: a sid of 12 names SHA-256, but not if an algIdExt or
// another class follows it in the list.
void Read(DocProtection& p, const Attributes& attributes) {
  for (const auto& [a, v] : attributes) ReadDocumentProtectionAttribute(p, Id(a), v);
  CompleteProtection(p);
}

std::string Text(const DocProtection& p) {
  SecretU16String text;
  EXPECT_EQ(WriteProtectionText(p, text), hr::kOk);
  std::string out;
  // Characters outside ASCII become '?', one for each UTF-16 unit, so that a failed comparison
  // prints as plain text.
  for (char16_t c : text.View()) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::string Text(const Attributes& attributes) {
  DocProtection p;
  Read(p, attributes);
  return Text(p);
}

const std::string kBegin = "__QX_PERM__;__QX_WML_Begin__;";
const std::string kEnd = "__QX_WML_End__;";

TEST(DocumentProtection, WordProtectionsGiveTheirTexts) {
  // The expected fields are the 20 values between the two marks, each closed by ';': edit,
  // formatting, a value that is 1 in all these rows, algorithm name, hash, salt, spin count,
  // provider type, class, type, sid, provider, algorithm extension and its source, provider type
  // extension and its source, provider number, algorithm number, legacy hash, legacy flag. An
  // unset value still leaves its ';', which keeps later fields in place. Where an algorithm number
  // appears, it is 0x8000 plus the sid: 12 gives 32780.
  struct Case {
    const char* what;
    Attributes attributes;
    std::string fields;
  } cases[] = {
      {"no attributes: the record's defaults", {}, "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"SHA-256 by sid, as Word writes it",
       {{At::edit, u"readOnly"}, {At::enforcement, u"true"}, {At::cryptProviderType, u"rsaAES"},
        {At::cryptAlgorithmClass, u"hash"}, {At::cryptAlgorithmType, u"typeAny"}, {At::cryptAlgorithmSid, u"12"},
        {At::cryptSpinCount, u"100000"}, {At::hash, u"Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg="},
        {At::salt, u"fm4dYqARBwQFxTsZize8cA=="}},
       "readOnly;0;1;SHA-256;Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=;fm4dYqARBwQFxTsZize8cA==;100000;rsaAES;hash;"
       "typeAny;12;;;;;;24;32780;;;"},
      {"no password", {{At::edit, u"readOnly"}, {At::enforcement, u"1"}}, "readOnly;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"sid 4 completes to SHA-1 with its provider",
       {{At::cryptAlgorithmSid, u"4"}, {At::cryptAlgorithmClass, u"hash"}, {At::cryptAlgorithmType, u"typeAny"}},
       "none;0;1;SHA-1;;;0;rsaFull;hash;typeAny;4;;;;;;1;32772;;;"},
      {"the newer attribute names",
       {{At::edit, u"forms"}, {At::formatting, u"on"}, {At::algorithmName, u"SHA-512"}, {At::hashValue, u"AAAA"},
        {At::saltValue, u"AQID"}, {At::spinCount, u"-3"}},
       "forms;1;1;SHA-512;AAAA;AQID;0;rsaAES;hash;typeAny;14;;;;;;24;32782;;;"},
      {"an unknown edit is none, unknown names are unset",
       {{At::edit, u"everything"}, {At::cryptProviderType, u"rsaSomething"}, {At::cryptAlgorithmClass, u"Hash"}},
       "none;0;1;;;;0;;;typeAny;;;;;;;;;;;"},
      // With an algorithm extension, or a class other than "hash", the sid names no hash.
      {"algorithm extension", {{At::cryptAlgorithmSid, u"12"}, {At::algIdExt, u"0000800c"}},
       "none;0;1;;;;0;;hash;typeAny;12;;0000800c;;;;;;;;"},
      {"custom class", {{At::cryptAlgorithmSid, u"12"}, {At::cryptAlgorithmClass, u"custom"}},
       "none;0;1;;;;0;;custom;typeAny;12;;;;;;;;;;"},
      {"a sid without a hash name", {{At::cryptAlgorithmSid, u"8"}}, "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"a sid the table does not keep", {{At::cryptAlgorithmSid, u"11"}}, "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"HMAC is named but has no provider",
       {{At::cryptAlgorithmSid, u"9"}}, "none;0;1;HMAC;;;0;;hash;typeAny;9;;;;;;;32777;;;"},
      {"texts that are not hexadecimal",
       {{At::algIdExt, u"8000C"}, {At::cryptProviderTypeExt, u"zz"}, {At::cryptProvider, u"Microsoft Enhanced"},
        {At::algIdExtSource, u"src"}, {At::cryptProviderTypeExtSource, u"psrc"}},
       "none;0;1;;;;0;;hash;typeAny;;Microsoft Enhanced;;src;;psrc;;;;;"},
      {"a provider type extension keeps the provider type unset",
       {{At::cryptProviderType, u"rsaAES"}, {At::cryptProviderTypeExt, u"00000018"}},
       "none;0;1;;;;0;rsaAES;hash;typeAny;;;;;00000018;;;;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.attributes), kBegin + c.fields + kEnd);
  }
}

TEST(DocumentProtection, CompletionFillsTheTableValues) {
  DocProtection p;
  // No hash is given, so the size comes from the algorithm: 20 bytes for SHA-1. Note that
  // algorithmIndex is not the sid: it is 7 here and the sid is 4.
  Read(p, {{At::cryptAlgorithmSid, u"4"}, {At::cryptAlgorithmClass, u"hash"}, {At::cryptAlgorithmType, u"typeAny"}});
  EXPECT_EQ(p.algorithmIndex, 7);
  EXPECT_EQ(p.algorithmName.View(), u"SHA-1");
  EXPECT_EQ(p.hashSize, 20u);
  EXPECT_EQ(p.cryptProviderType, protection::kProviderFull);
  EXPECT_EQ(p.providerType, 1u);
  EXPECT_EQ(p.algId, 0x8004u);
  // A decoded hash keeps its own size.
  DocProtection q;
  Read(q, {{At::algorithmName, u"SHA-512"}, {At::hashValue, u"AAAA"}});
  // Base64 "AAAA" decodes to three zero bytes. The size stays 3 although a SHA-512 hash has 64, so
  // hashSize describes the bytes at hand, not the algorithm.
  EXPECT_EQ(q.hashSize, 3u);
  EXPECT_EQ(q.hashBytes.size(), 3u);
}

TEST(DocumentProtection, SetAlgIdFillsWhatIsUnset) {
  struct Case {
    uint32_t value;
    // In the before columns -1 means unset and 0 is a value already chosen, which SetAlgId must
    // keep. The number itself is stored in each case, even when it yields no class, type or sid.
    int32_t classBefore, typeBefore;
    int32_t classAfter, typeAfter, sidAfter;
  } cases[] = {
      {0x800C, -1, -1, 1, 1, 12},
      {0x6610, -1, -1, -1, -1, 0},  // an encryption algorithm: neither hash nor sid
      {0x8008, -1, -1, 1, 1, 0},    // sid 8 is not kept
      {0x8004, 0, 0, 0, 0, 4},      // set class and type stay
  };
  for (const Case& c : cases) {
    // The trace shows the number in decimal: 0x6610 appears as 26128.
    SCOPED_TRACE(c.value);
    DocProtection p;
    p.cryptAlgorithmClass = c.classBefore;
    p.cryptAlgorithmType = c.typeBefore;
    SetAlgId(p, c.value);
    EXPECT_EQ(p.algId, c.value);
    EXPECT_EQ(p.cryptAlgorithmClass, c.classAfter);
    EXPECT_EQ(p.cryptAlgorithmType, c.typeAfter);
    EXPECT_EQ(p.cryptAlgorithmSid, c.sidAfter);
  }
}

// ';' ends a field of the protection text and U+000A starts an empty one: a value carrying
// either would shift every field after it (a hash could then turn up as the legacy flag).
TEST(DocumentProtection, SeparatorsNeverReachTheText) {
  // Separators are handled in two ways. Hash and salt are base64, where these characters carry no
  // data, so they are dropped and the rest is kept: "AA;AA" with a line feed gives AAAA. The other
  // texts are refused whole, since cutting would turn one name into another: "SHA-1;1" would
  // become SHA-11. The last case shows that the separators alone cause the refusal.
  struct Case {
    const char* what;
    Attributes attributes;
    std::string fields;
  } cases[] = {
      {"hash and salt lose them",
       {{At::hash, u"AA;AA\n"}, {At::salt, u";\nAQID"}}, "none;0;1;;AAAA;AQID;0;;hash;typeAny;;;;;;;;;;;"},
      {"a hash of separators only", {{At::hash, u";;\n"}}, "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"texts holding one are not taken",
       {{At::algorithmName, u"SHA-1;1"}, {At::cryptProvider, u"a\nb"}, {At::algIdExtSource, u";"},
        {At::cryptProviderTypeExtSource, u"x;y"}, {At::algIdExt, u"0000800C;"}, {At::cryptProviderTypeExt, u"\n"}},
       "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;"},
      {"the same texts without them are",
       {{At::algorithmName, u"SHA-1"}, {At::cryptProvider, u"ab"}}, "none;0;1;SHA-1;;;0;rsaFull;hash;typeAny;4;ab;;;;;1;32772;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.attributes), kBegin + c.fields + kEnd);
  }
}

TEST(DocumentProtection, AHashThatDecodesToNothingIsKeptAsRead) {
  DocProtection p;
  // Hash text and decoded bytes are kept apart: '!' is not a base64 character, so there are no
  // bytes, yet the text is written unchanged. The algorithm name alone brings in the sid and the
  // provider.
  Read(p, {{At::algorithmName, u"SHA-256"}, {At::hash, u"!!!!"}});
  EXPECT_TRUE(p.hashBytes.empty());
  EXPECT_EQ(Text(p), kBegin + "none;0;1;SHA-256;!!!!;;0;rsaAES;hash;typeAny;12;;;;;;24;32780;;;" + kEnd);
}

TEST(DocumentProtection, LegacyHashAndFlagAreWrittenTogether) {
  DocProtection p;
  Read(p, {{At::algorithmName, u"SHA-512"}, {At::hash, u"AAAA"}});
  // This value is above the signed 32-bit range, so the expected 3299260899 also shows that it is
  // written as unsigned.
  p.legacyHash = 0xC4A6B9E3;
  p.legacyFlag = 0;
  EXPECT_EQ(Text(p), kBegin + "none;0;1;SHA-512;AAAA;;0;rsaAES;hash;typeAny;14;;;;;;24;32782;3299260899;0;" + kEnd);
  // Without a hash text the flag is left out.
  DocProtection q;
  q.legacyHash = 7;
  EXPECT_EQ(Text(q), kBegin + "none;0;1;;;;0;;hash;typeAny;;;;;;;;;7;;" + kEnd);
}

TEST(DocumentProtection, ResetWipesAndRestoresTheDefaults) {
  DocProtection p;
  Read(p, {{At::edit, u"comments"}, {At::formatting, u"1"}, {At::algorithmName, u"SHA-1"}, {At::hash, u"AAAA"},
           {At::salt, u"AQID"}, {At::cryptProvider, u"x"}, {At::algIdExt, u"00000001"}});
  p.legacyHash = 5;
  p.enforceMark = 1;
  p.Reset();
  EXPECT_EQ(Text(p), kBegin + "none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd);
  // Decoded bytes and sizes do not appear in the text, so a Reset that missed them would still
  // pass the comparison above.
  EXPECT_TRUE(p.hashBytes.empty());
  EXPECT_TRUE(p.saltBytes.empty());
  EXPECT_EQ(p.hashSize + p.saltSize + p.legacyHash + p.enforceMark, 0u);
  EXPECT_EQ(p.algIdExtValue, DocProtection::kUnset);
  EXPECT_EQ(p.algorithmIndex, -1);
  // The default is 1 here and -1 for the index, so clearing the record to zeros would not be a
  // correct Reset.
  EXPECT_EQ(p.legacyFlag, 1);
}

}  // namespace
}  // namespace kw
