// Passwords against protection records: the password exports, the text parser, records
// that claim a hash, the spin-count cap, and Word protections made by another program.
#include "parts/protection_password.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/error.h"
#include "host/host_settings.h"
#include "import/import.h"
#include "parts/password_entry.h"
#include "parts/protection_hash.h"
#include "parts/settings_import.h"
#include "frame/two_pages.h"

namespace kw {
namespace {

const std::u16string kBegin = u"__QX_PERM__;__QX_WML_Begin__;";
const std::u16string kEnd = u"__QX_WML_End__;";

std::u16string Text(const DocProtection& p) {
  SecretU16String text;
  EXPECT_EQ(WriteProtectionText(p, text), hr::kOk);
  return std::u16string(text.View());
}

std::u16string Narrow(std::string_view s) { return std::u16string(s.begin(), s.end()); }
std::string Ascii(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The fields between the markers.
std::vector<std::u16string> Fields(std::u16string_view text) {
  std::vector<std::u16string> fields;
  EXPECT_TRUE(text.starts_with(kBegin) && text.ends_with(kEnd)) << Ascii(text);
  text.remove_prefix(kBegin.size());
  text.remove_suffix(kEnd.size());
  for (size_t semi; (semi = text.find(u';')) != std::u16string_view::npos; text.remove_prefix(semi + 1))
    fields.emplace_back(text.substr(0, semi));
  return fields;
}

// EncryptPassword's text, through the export's work function.
std::u16string Encrypt(const char16_t* password) {
  const QxHandle block = EncryptPasswordEntry(password);
  if (!block) return {};
  std::u16string text = ReadBlockText(block);
  HostGlobalFree(block);
  return text;
}

bool Verify(const char16_t* password, const char16_t* text) { return VerifyPasswordEntry(password, text) == 1; }
bool Verify(const std::u16string& password, const std::u16string& text) {
  return Verify(password.c_str(), text.c_str());
}

TEST(PasswordExports, EmptyPasswordGivesTheDefaultRecord) {
  EXPECT_EQ(Encrypt(u""), u"__QX_PERM__;__QX_WML_Begin__;none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;");
  EXPECT_EQ(Encrypt(nullptr), Encrypt(u""));
}

TEST(PasswordExports, APasswordGivesASaltedSha512Record) {
  const std::u16string a = Encrypt(u"secret");
  const std::u16string b = Encrypt(u"secret");
  const std::vector<std::u16string> f = Fields(a);
  ASSERT_EQ(f.size(), 20u) << Ascii(a);
  EXPECT_EQ(f[0], u"none");
  EXPECT_EQ(f[1], u"0");
  EXPECT_EQ(f[2], u"1");
  EXPECT_EQ(f[3], u"SHA-512");
  EXPECT_EQ(f[4].size(), 88u);
  EXPECT_EQ(f[5].size(), 24u);
  EXPECT_EQ(f[6], u"100000");
  EXPECT_EQ(f[7], u"rsaAES");
  EXPECT_EQ(f[8], u"hash");
  EXPECT_EQ(f[9], u"typeAny");
  EXPECT_EQ(f[10], u"14");
  EXPECT_EQ(f[16], u"24");
  EXPECT_EQ(f[17], u"32782");
  EXPECT_EQ(f[18], Narrow(std::to_string(LegacyPasswordHash(u"secret"))));
  EXPECT_EQ(f[19], u"1");
  const std::vector<std::u16string> g = Fields(b);
  ASSERT_EQ(g.size(), 20u);
  EXPECT_NE(f[4], g[4]) << "a fresh salt every time";
  EXPECT_NE(f[5], g[5]);
  for (const std::u16string& text : {a, b}) {
    EXPECT_TRUE(Verify(u"secret", text.c_str()));
    EXPECT_FALSE(Verify(u"Secret", text.c_str()));
    EXPECT_FALSE(Verify(u"secret ", text.c_str()));
  }
}

TEST(PasswordExports, VerifyTruthTable) {
  const std::u16string made = Encrypt(u"pw");
  const std::u16string open = Encrypt(u"");
  struct Case {
    const char16_t* password;
    const char16_t* text;
    bool verifies;
  } cases[] = {
      {u"", u"", true},          {nullptr, nullptr, true}, {u"", nullptr, true},  {nullptr, u"", true},
      {u"", made.c_str(), false}, {nullptr, made.c_str(), false},
      {u"pw", u"", false},        {u"pw", nullptr, false},
      {u"pw", made.c_str(), true}, {u"PW", made.c_str(), false},
      {u"anything", open.c_str(), true},  // a record without hash has no password
      {u"pw", u"__QX_WML_Begin__;__QX_WML_End__;", false},  // the first token must be __QX_PERM__
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.password ? c.password : u"(null)") + " / " + Ascii(c.text ? c.text : u"(null)"));
    EXPECT_EQ(Verify(c.password, c.text), c.verifies);
  }
}

// The host's texts are measured with the guarded length: a text that runs into memory
// the process cannot read counts as absent, never as a crash.
TEST(PasswordExports, UnreadableTextsCountAsAbsent) {
  TwoPages pages;
  ASSERT_NE(pages.Base(), nullptr);
  // "ab" at the very end of the first page, without its NUL: the rest lies in a page
  // without access.
  auto* units = reinterpret_cast<char16_t*>(pages.Base() + pages.Page() - 4);
  units[0] = u'a';
  units[1] = u'b';
  ASSERT_TRUE(pages.Protect(1, PROT_NONE));
  const std::u16string made = Encrypt(u"pw");
  EXPECT_EQ(Encrypt(units), Encrypt(u"")) << "an unreadable password is no password";
  EXPECT_TRUE(Verify(units, units));
  EXPECT_FALSE(Verify(u"pw", units));
  EXPECT_FALSE(Verify(units, made.c_str()));
  EXPECT_FALSE(Verify(reinterpret_cast<const char16_t*>(pages.Base() + pages.Page()), made.c_str()));
}

TEST(PasswordExports, OnlyTheFirstFifteenUnitsCount) {
  const std::u16string text = Encrypt(u"a-password-longer-than-fifteen-characters");
  EXPECT_TRUE(Verify(u"a-password-longer-than-fifteen-characters", text.c_str()));
  EXPECT_TRUE(Verify(u"a-password-long", text.c_str()));
  EXPECT_TRUE(Verify(u"a-password-long and then something else", text.c_str()));
  EXPECT_FALSE(Verify(u"a-password-lonG", text.c_str()));
}

// A protection text with only a legacy hash (made before salted hashes) gets a new SHA-512
// hash of it with a fresh salt when it is read, and keeps verifying its password.
TEST(ProtectionText, OnlyALegacyHashGetsASaltedHash) {
  const std::u16string legacy = Narrow(std::to_string(LegacyPasswordHash(u"old")));
  const std::u16string text = kBegin + u"readOnly;1;1;;;;;;;;;;;;;;;;" + legacy + u";;" + kEnd;
  DocProtection p;
  ASSERT_EQ(ParseProtectionText(p, text), hr::kOk);
  EXPECT_EQ(p.algorithmName.View(), u"SHA-512");
  EXPECT_EQ(p.hashBytes.size(), 64u);
  EXPECT_EQ(p.saltBytes.size(), 16u);
  EXPECT_EQ(p.spinCount, 100000);
  EXPECT_EQ(p.legacyFlag, 1);
  EXPECT_EQ(p.cryptAlgorithmSid, 14);
  EXPECT_EQ(p.algId, 0x800Eu);
  EXPECT_EQ(p.edit, DocProtection::kReadOnly);
  EXPECT_EQ(CheckProtectionPassword(p, u"old"), hr::kOk);
  EXPECT_EQ(CheckProtectionPassword(p, u"new"), hr::kFail);
  EXPECT_TRUE(Verify(u"old", text.c_str()));
  EXPECT_FALSE(Verify(u"new", text.c_str()));
}

// The tokenizer: the markers, a token starting with U+000A, text after the last ';', more
// than twenty fields, and the text written back from what was read.
TEST(ProtectionText, TokensAndMarkers) {
  struct Case {
    const char* what;
    std::u16string text;
    int32_t result;
    std::u16string written;  // the text written from the record (when it parsed)
  } cases[] = {
      {"the defaults", kBegin + u"none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd, hr::kOk,
       kBegin + u"none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"empty fields keep their defaults", kBegin + kEnd, hr::kOk,
       kBegin + u"none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"tokens before the begin marker are skipped", u"__QX_PERM__;x;y;__QX_WML_Begin__;forms;" + kEnd, hr::kOk,
       kBegin + u"forms;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"no __QX_PERM__ first", u"x;" + kBegin + kEnd, hr::kFail, u""},
      {"no begin marker", u"__QX_PERM__;readOnly;" + kEnd, hr::kFail, u""},
      {"no end marker", kBegin + u"readOnly;1;1;", hr::kFail, u""},
      {"the end marker without its ';'", kBegin + u"readOnly;__QX_WML_End__", hr::kFail, u""},
      {"the end marker before the begin marker", u"__QX_PERM__;__QX_WML_End__;__QX_WML_Begin__;", hr::kFail, u""},
      {"a marker is matched exactly", kBegin + u"readOnly;__qx_wml_end__;", hr::kFail, u""},
      {"a text ending in U+000A right after a ';'", kBegin + u"readOnly;\n", hr::kFail, u""},
      {"U+000A at the very end after the end marker", kBegin + u"readOnly;" + kEnd + u"\n", hr::kOk,
       kBegin + u"readOnly;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"U+000A starts an empty token and skips one unit", kBegin + u"\n;1;" + kEnd, hr::kOk,
       kBegin + u"none;1;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"U+000A inside a free text: the text is not taken",
       kBegin + u"none;0;1;;;;0;;hash;typeAny;;a\nb;" + kEnd, hr::kOk,
       kBegin + u"none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd},
      {"over twenty fields: the rest is ignored",
       kBegin + u"comments;1;0;;;;5;rsaFull;hash;typeAny;;prov;;;;;;;;0;extra;more;" + kEnd, hr::kOk,
       kBegin + u"comments;1;0;;;;5;rsaFull;hash;typeAny;;prov;;;;;1;;;;" + kEnd},
      // An algorithm id that does not read is 0, which (as any id without type bits) makes
      // an unknown algorithm type "typeAny".
      {"unknown names and bad numbers", kBegin + u"x;maybe;no;;;;-5;rsa;h;t;99;;;;;;abc;abc;abc;zz;" + kEnd,
       hr::kOk, kBegin + u"none;1;1;;;;0;;;typeAny;;;;;;;;;;;" + kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocProtection p;
    EXPECT_EQ(ParseProtectionText(p, c.text), c.result);
    if (c.result == hr::kOk) {
      EXPECT_EQ(Ascii(Text(p)), Ascii(c.written));
    } else {
      EXPECT_EQ(Ascii(Text(p)), Ascii(kBegin + u"none;0;1;;;;0;;hash;typeAny;;;;;;;;;;;" + kEnd)) << "reset";
    }
  }
}

// A record that claims a hash never opens for every password: a hash text that decodes to
// nothing, an algorithm name after the hash that the filter cannot hash, or an unknown one.
// Only the stored legacy hash still opens such a record.
TEST(ProtectionText, HostileRecordsRejectEveryPassword) {
  const std::u16string salt = u"AAECAwQFBgcICQoLDA0ODw==";
  struct Case {
    const char* what;
    std::u16string fields;
  } cases[] = {
      {"hash \"!!!!\" and no algorithm named", u"readOnly;0;1;;!!!!;" + salt + u";100000;;hash;typeAny;;;;;;;;;;;"},
      {"hash \"!!!!\" with SHA-512", u"readOnly;0;1;SHA-512;!!!!;" + salt + u";100000;;hash;typeAny;;;;;;;;;;;"},
      {"HMAC, whose hash size is 0",
       u"readOnly;0;1;HMAC;zSViQTZZkgb6lsOMrmMptQ==;" + salt + u";100000;;hash;typeAny;;;;;;;;;;;"},
      {"an unknown algorithm",
       u"readOnly;0;1;SHA-3;zSViQTZZkgb6lsOMrmMptQ==;" + salt + u";100000;;hash;typeAny;;;;;;;;;;;"},
      {"an algorithm extension instead of a name",
       u"readOnly;0;1;;zSViQTZZkgb6lsOMrmMptQ==;" + salt + u";100000;;hash;typeAny;;;0000800E;;;;;;;;"},
      {"spin count 2147483647", u"readOnly;0;1;SHA-512;zSViQTZZkgb6lsOMrmMptQ==;" + salt +
                                    u";2147483647;;hash;typeAny;;;;;;;;;;;"},
      {"a short hash", u"readOnly;0;1;SHA-512;AAAA;" + salt + u";1;;hash;typeAny;;;;;;;;;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string text = kBegin + c.fields + kEnd;
    DocProtection p;
    ASSERT_EQ(ParseProtectionText(p, text), hr::kOk);
    for (const char16_t* password : {u"", u"a", u"secret", u"Example", u"\u4E2D"})
      EXPECT_EQ(CheckProtectionPassword(p, password), hr::kFail) << Ascii(password);
    EXPECT_FALSE(Verify(u"secret", text.c_str()));
    // Kept as read, so that the texts go back to the host as they came.
    DocProtection again;
    ASSERT_EQ(ParseProtectionText(again, Text(p)), hr::kOk);
    EXPECT_EQ(Text(again), Text(p));
  }
  // The algorithm named after the hash (w:hashValue then w:algorithmName "HMAC"), as the
  // element's attributes give them: the hash bytes stay, the size goes back to 0.
  DocProtection p;
  ParseHashValue(p, u"zSViQTZZkgb6lsOMrmMptQ==");
  ParseAlgorithmName(p, u"HMAC");
  ParseSaltValue(p, salt);
  CompleteProtection(p);
  EXPECT_EQ(p.hashSize, 0u);
  EXPECT_FALSE(p.hashBytes.empty());
  EXPECT_EQ(CheckProtectionPassword(p, u"anything"), hr::kFail);
  // With a legacy hash beside it, the legacy password still opens it.
  p.legacyHash = LegacyPasswordHash(u"secret");
  EXPECT_EQ(CheckProtectionPassword(p, u"secret"), hr::kOk);
  EXPECT_EQ(CheckProtectionPassword(p, u"Secret"), hr::kFail);
}

// Above the cap the verification fails at once, whatever the algorithm; the spin count is
// kept as read and written back unchanged.
TEST(ProtectionText, SpinCountAboveTheCapFailsAtOnce) {
  for (const char* name : {"MD2", "MD4", "MD5", "SHA-1", "SHA-256", "SHA-384", "SHA-512"}) {
    SCOPED_TRACE(name);
    DocProtection p;
    ParseAlgorithmName(p, Narrow(name));
    ParseHashValue(p, u"zSViQTZZkgb6lsOMrmMptQ==");
    ParseSaltValue(p, u"AAECAwQFBgcICQoLDA0ODw==");
    CompleteProtection(p);
    for (const int32_t spin : {static_cast<int32_t>(MaxSpinCount(p.algorithmIndex)) + 1, 2147483647}) {
      p.spinCount = spin;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(CheckProtectionPassword(p, u"secret"), hr::kFail);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
      DocProtection again;
      ASSERT_EQ(ParseProtectionText(again, Text(p)), hr::kOk);
      EXPECT_EQ(again.spinCount, spin);
    }
  }
}

// Word protections written by another program (the npm docx library), read with the
// settings import from their w:documentProtection, made into protection texts and
// verified: Word verifies through the legacy hash's text, and so must this filter.
TEST(ProtectionText, ThirdPartyProtectionsVerify) {
  struct Case {
    const char* sample;
    std::vector<std::u16string> verify;
    std::vector<std::u16string> refuse;
  } cases[] = {
      {"readonly", {u"secret"}, {u"Secret", u"secret "}},
      {"comments", {u"P\u00e4ssw\u00f6rd-\u00fcn\u00efcode"}, {u"Passwort"}},
      {"trackedchanges", {u"x"}, {u"X"}},
      {"forms", {u"a-password-longer-than-fifteen-characters", u"a-password-long"}, {u"a-password-lonG"}},
      {"nopassword", {u"anything", u"x"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::filesystem::path path = std::filesystem::path(DOCX_TEST_DATA) / "import" / "document-parts" /
                                       (std::string("docxjs-protect-") + c.sample + "-settings.xml");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string xml = bytes.str();
    ASSERT_FALSE(xml.empty()) << path;
    uint32_t modeWord = mode::kConstructed;
    uint32_t borders = 6;
    DocumentSettings settings;
    ImportedProtection protection;
    SettingsPass pass(modeWord, borders, settings, protection);
    ReadSettingsPart(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), pass);
    ASSERT_TRUE(protection.read);
    const std::u16string text = Text(protection.record);
    for (const std::u16string& pw : c.verify) EXPECT_TRUE(Verify(pw, text)) << Ascii(pw);
    for (const std::u16string& pw : c.refuse) EXPECT_FALSE(Verify(pw, text)) << Ascii(pw);
    EXPECT_FALSE(Verify(u"", text)) << "no password against a text";
    if (std::string(c.sample) != "nopassword") {
      EXPECT_EQ(protection.record.algorithmName.View(), u"SHA-256");
    }
  }
}

TEST(ProtectionPassword, SetPasswordMakesTheFullRecord) {
  DocProtection p;
  ASSERT_EQ(SetProtectionPassword(p, u"secret"), hr::kOk);
  EXPECT_EQ(p.edit, DocProtection::kNone);
  EXPECT_EQ(p.formatting, 0);
  EXPECT_EQ(p.enforcement, 1);
  EXPECT_EQ(p.cryptProviderType, protection::kProviderAes);
  EXPECT_EQ(p.cryptAlgorithmSid, 14);
  EXPECT_EQ(p.providerType, 24u);
  EXPECT_EQ(p.algId, 0x800Eu);
  EXPECT_EQ(p.hashSize, 64u);
  EXPECT_EQ(p.saltSize, 16u);
  EXPECT_EQ(p.legacyHash, LegacyPasswordHash(u"secret"));
  // Verified the way Word does (through the legacy text) and, when the legacy hash does
  // not decide, also by the raw password's own hash.
  EXPECT_EQ(CheckProtectionPassword(p, u"secret"), hr::kOk);
  p.legacyHash = 0;
  EXPECT_EQ(CheckProtectionPassword(p, u"secret"), hr::kOk);
  EXPECT_EQ(CheckProtectionPassword(p, u"secreT"), hr::kFail);
  // An empty password leaves the defaults, with nothing to verify against.
  ASSERT_EQ(SetProtectionPassword(p, u""), hr::kOk);
  EXPECT_TRUE(p.hashBytes.empty());
  EXPECT_EQ(p.legacyHash, 0u);
}

// The legacy flag decides: a password whose legacy hash differs is refused before the
// salted hash is tried, so a record whose salted hash came from another password refuses
// it; without the flag the salted hash is tried.
TEST(ProtectionPassword, TheLegacyFlagDecides) {
  DocProtection p;
  ASSERT_EQ(SetProtectionPassword(p, u"first"), hr::kOk);
  p.legacyHash = LegacyPasswordHash(u"second");
  EXPECT_EQ(CheckProtectionPassword(p, u"second"), hr::kOk);
  EXPECT_EQ(CheckProtectionPassword(p, u"first"), hr::kFail);
  p.legacyFlag = 0;
  EXPECT_EQ(CheckProtectionPassword(p, u"first"), hr::kOk);
}

}  // namespace
}  // namespace kw
