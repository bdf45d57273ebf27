// The export's protection: what the settings record's protection text or password and the
// host flags make of the record, and the w:documentProtection element written from it.
#include "parts/protection_export.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/error.h"
#include "parts/protection_hash.h"
#include "parts/protection_password.h"
#include "xml/wml_dom_tree.h"

namespace kw {
namespace {

// The w:documentProtection element written for `p`.
std::string Element(const DocProtection& p, bool full) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::settings, u"w", NamespaceUri(Ns::WordMain), {});
  WriteDocumentProtection(&tree, p, full);
  FinishAndFreeTree(&tree);
  std::string xml;
  SaveDomToStream(tree, xml);
  const size_t start = xml.find("<w:documentProtection");
  return xml.substr(start, xml.find("/>", start) + 2 - start);
}

const std::u16string kWordText =
    u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;SHA-256;Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=;"
    u"fm4dYqARBwQFxTsZize8cA==;100000;rsaAES;hash;typeAny;12;;;;;;24;32780;;;__QX_WML_End__;";

TEST(ExportProtection, HostFlagsDecideTheRestrictions) {
  struct Case {
    uint32_t flags;
    bool enforce, allPermitted;
    int32_t edit;
    uint8_t formatting;
  } cases[] = {
      {0x000, true, false, DocProtection::kReadOnly, 1},
      {0x002, true, false, DocProtection::kForms, 1},
      {0x020, true, false, DocProtection::kNone, 1},
      {0x100, true, false, DocProtection::kReadOnly, 0},
      {0x102, true, false, DocProtection::kForms, 0},
      {0x120, false, true, DocProtection::kReadOnly, 0},  // all permitted: the record's own edit stays
      {0xFFFFFC20, true, false, DocProtection::kNone, 1},  // flags beyond the low ten bits do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ExportProtection raw;
    raw.hostFlags = c.flags;
    raw.protectionText.Assign(kWordText);
    DocProtection p;
    ReadExportProtection(raw, p);
    EXPECT_EQ(raw.hostFlags, c.flags & 0x3FF);
    EXPECT_EQ(p.enforceMark != 0, c.enforce);
    EXPECT_EQ(p.allPermittedMark != 0, c.allPermitted);
    EXPECT_EQ(p.edit, c.edit);
    EXPECT_EQ(p.formatting, c.formatting);
    EXPECT_TRUE(raw.protectionText.Empty()) << "the raw copy is wiped";
  }
}

// A protection without hash bytes is not enforced, a text that does not parse gives no
// protection, and a plain password leaves no copy behind in the settings or the record.
TEST(ExportProtection, WhatIsEnforced) {
  {
    ExportProtection raw;
    raw.protectionText.Assign(u"__QX_PERM__;__QX_WML_Begin__;forms;0;1;;;;0;;hash;typeAny;;;;;;;;;;;__QX_WML_End__;");
    DocProtection p;
    ReadExportProtection(raw, p);
    EXPECT_FALSE(p.enforceMark || p.allPermittedMark) << "no hash, nothing to enforce";
  }
  for (const char16_t* damaged : {u"__QX_PERM__;__QX_WML_Begin__;readOnly;", u"garbage", u";;;\n"}) {
    ExportProtection raw;
    raw.protectionText.Assign(damaged);
    DocProtection p;
    ReadExportProtection(raw, p);
    EXPECT_FALSE(p.enforceMark || p.allPermittedMark);
    EXPECT_TRUE(p.hashBytes.empty());
  }
  ExportProtection raw;
  raw.password.Assign(u"Geheimnis");
  DocProtection p;
  ReadExportProtection(raw, p);
  EXPECT_TRUE(raw.password.Empty());
  EXPECT_TRUE(p.enforceMark);
  EXPECT_EQ(p.legacyHash, LegacyPasswordHash(u"Geheimnis"));
  EXPECT_EQ(CheckProtectionPassword(p, u"Geheimnis"), hr::kOk);
  SecretU16String text;
  ASSERT_EQ(WriteProtectionText(p, text), hr::kOk);
  EXPECT_EQ(text.View().find(u"Geheimnis"), std::u16string_view::npos);
}

TEST(ExportProtection, FullAndShortElement) {
  DocProtection p;
  ASSERT_EQ(ParseProtectionText(p, kWordText), hr::kOk);
  p.enforceMark = 1;
  p.formatting = 1;
  EXPECT_EQ(Element(p, true),
            "<w:documentProtection w:edit=\"readOnly\" w:formatting=\"1\" w:enforcement=\"1\" "
            "w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" "
            "w:cryptAlgorithmSid=\"12\" w:cryptSpinCount=\"100000\" "
            "w:hash=\"Uhvd+zM387uRSIiJF3xV7B/P3Kb/mDR4au2gcHa6wyg=\" w:salt=\"fm4dYqARBwQFxTsZize8cA==\"/>");
  // All permitted: no enforcement; the texts of an algorithm extension in their place;
  // the "custom" names (index 0) are not written.
  DocProtection q;
  ASSERT_EQ(ParseProtectionText(q, u"__QX_PERM__;__QX_WML_Begin__;comments;0;0;;AAAA;;0;custom;custom;custom;;"
                                   u"prov;0000800E;src;00000018;tsrc;;;;;__QX_WML_End__;"),
            hr::kOk);
  q.allPermittedMark = 1;
  EXPECT_EQ(Element(q, true),
            "<w:documentProtection w:edit=\"comments\" w:cryptSpinCount=\"0\" w:cryptProvider=\"prov\" "
            "w:algIdExt=\"0000800E\" w:algIdExtSource=\"src\" w:cryptProviderTypeExt=\"00000018\" "
            "w:cryptProviderTypeExtSource=\"tsrc\" w:hash=\"AAAA\"/>");
  // The short form: a document with editable ranges and no protection.
  EXPECT_EQ(Element(DocProtection(), false), "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\"/>");
}

}  // namespace
}  // namespace kw
