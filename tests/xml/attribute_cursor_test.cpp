// The attribute cursor and the value readers, seen from a start handler.
#include <gtest/gtest.h>

#include "engine_harness.h"

namespace kw::test {
namespace {

// Runs `hook` at the element named `at` (in the w namespace) of a one-element body.
void AtElement(const std::string& element, const std::string& at, std::function<void(EngineHarness&)> hook,
               const std::string& extraRootDecls = "") {
  EngineHarness h;
  // Without this flag a hook that is never reached, for instance through a misspelt element name,
  // would let its checks pass unseen.
  bool ran = false;
  h.hooks[at] = [&] {
    ran = true;
    hook(h);
  };
  // The extra declarations go straight into the root's start tag, so a caller's text has to begin
  // with a space.
  std::string xml = std::string("<w:document xmlns:w=\"") + kW + "\"" + extraRootDecls + ">" +
                    element + "</w:document>";
  ASSERT_EQ(h.Run(xml), 0u) << xml;
  EXPECT_TRUE(ran);
}

// Runs the cursor to its end and writes each attribute as namespace id, colon, attribute id,
// equals sign and value. An unlisted name therefore shows as "60:-1=", with nothing after the
// sign.
std::vector<std::string> AllAttributes(EngineHarness& h) {
  std::vector<std::string> out;
  while (h.NextAttribute()) {
    out.push_back(std::to_string(h.Cursor().nsId) + ":" + std::to_string(h.Cursor().id) + "=" +
                  NarrowAscii(h.Cursor().value));
  }
  return out;
}

using V = std::vector<std::string>;

TEST(AttributeCursor, DeliversEveryOrdinaryAttributeWhateverStandsBeforeIt) {
  struct Case {
    const char* element;
    V expected;
  };
  // The expected lists are in document order, and the comparison depends on it. Declarations and
  // attributes of unlisted namespaces must leave no entry, yet must not stop the loop before the
  // ones that follow.
  const Case cases[] = {
      {"<w:jc w:val=\"center\"/>", {"60:391=center"}},
      // References arrive decoded, whitespace references kept.
      {"<w:jc w:val=\"a&#38;b&amp;c&#x3C;&#9;d\"/>", {"60:391=a&b&c<\td"}},
      // Before the fix a declaration or an mc: attribute ended the loop early.
      {"<w:jc xmlns:a=\"urn:a\" w:val=\"left\"/>", {"60:391=left"}},
      {"<w:jc xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
       "mc:Ignorable=\"w14\" w:val=\"right\" w:rsidR=\"01\"/>",
       {"60:391=right", "60:-1="}},
      {"<w:jc w:val=\"a\" xmlns:q=\"urn:q\" w:vert=\"b\"/>", {"60:391=a", "60:394=b"}},
      {"<w:jc xmlns:q=\"urn:q\" xmlns:r=\"urn:r\"/>", {}},
      // Unprefixed attributes count as attributes of their element's namespace.
      {"<w:p val=\"x\"/>", {"60:391=x"}},
      // Unlisted namespace: passed over; unlisted name: delivered with id -1 and no value.
      {"<w:p xmlns:q=\"urn:q\" q:val=\"1\" w:noSuchAttr=\"2\" w:w=\"3\"/>", {"60:-1=", "60:397=3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // Skips the three characters of "<w:" to see which element the case uses, so the hook is set
    // on the right name.
    std::string at = std::string(c.element).substr(3, 2) == "jc" ? "jc" : "p";
    AtElement(c.element, at, [&](EngineHarness& h) { EXPECT_EQ(AllAttributes(h), c.expected); });
  }
}

TEST(AttributeCursor, DeclarationsAreRecordedWhetherOrNotTheHandlerReadsThem) {
  EngineHarness h;
  std::vector<std::string> seen;
  // The hook sits on the inner run while the declarations stand on its ancestors, which have no
  // hook here. They must have been recorded without a handler reading them.
  h.hooks["r"] = [&] {
    NamespaceScope scope;
    h.BuildNamespaceScope(scope);
    for (auto& [qn, uri] : scope) seen.push_back(qn + "=" + uri);
  };
  ASSERT_EQ(h.Run(std::string("<w:document xmlns:w=\"") + kW + "\" xmlns:a=\"urn:a\">"
                  "<w:p xmlns:a=\"urn:inner\" xmlns=\"urn:default\"><w:r/></w:p></w:document>"),
            0u);
  // The inner declaration of prefix a replaces the one on the root, and each prefix appears once.
  EXPECT_EQ(seen, (V{"xmlns=urn:default", "xmlns:a=urn:inner", std::string("xmlns:w=") + kW}));
}

TEST(AttributeCursor, ValueReaders) {
  AtElement("<w:color w:val=\"FF0000\"/>", "color", [](EngineHarness& h) {
    // The 7 shows whether the reader wrote anything: "auto" returns false and must leave it in
    // place.
    uint32_t c = 7;
    EXPECT_TRUE(h.ReadValColor(c));
    // Red is written first in the text but ends up in the low byte, so FF0000 becomes 0x0000FF.
    // Digits after the sixth are ignored.
    EXPECT_EQ(c, 0x0000FFu);
  });
  AtElement("<w:color w:val=\"ff0000AA\"/>", "color", [](EngineHarness& h) {
    uint32_t c = 7;
    EXPECT_TRUE(h.ReadValColor(c));
    EXPECT_EQ(c, 0x0000FFu);
  });
  AtElement("<w:color w:val=\"auto\"/>", "color", [](EngineHarness& h) {
    uint32_t c = 7;
    EXPECT_FALSE(h.ReadValColor(c));
    EXPECT_EQ(c, 7u);
  });
  // A missing value means on, and so does a word that is not recognised; an explicit off is needed
  // to clear the flag.
  AtElement("<w:b/>", "b", [](EngineHarness& h) { EXPECT_TRUE(h.ReadValOnOff()); });
  AtElement("<w:b w:val=\"off\"/>", "b", [](EngineHarness& h) { EXPECT_FALSE(h.ReadValOnOff()); });
  AtElement("<w:b w:val=\"maybe\"/>", "b", [](EngineHarness& h) { EXPECT_TRUE(h.ReadValOnOff()); });
  // The argument is the fallback for a value that is present but malformed: "12pt" returns true
  // with 5. The result false is kept for a missing attribute, as in the unsigned case below.
  AtElement("<w:sz w:val=\"-12\"/>", "sz", [](EngineHarness& h) {
    EXPECT_TRUE(h.ReadValInteger(5));
    EXPECT_EQ(h.ValInteger(), -12);
  });
  AtElement("<w:sz w:val=\"12pt\"/>", "sz", [](EngineHarness& h) {
    EXPECT_TRUE(h.ReadValInteger(5));
    EXPECT_EQ(h.ValInteger(), 5);
  });
  AtElement("<w:sz/>", "sz", [](EngineHarness& h) { EXPECT_FALSE(h.ReadValUnsigned(5)); });
  AtElement("<w:sz w:val=\"+24\"/>", "sz", [](EngineHarness& h) {
    EXPECT_TRUE(h.ReadValUnsigned(5));
    EXPECT_EQ(h.ValUnsigned(), 24u);
  });
  // The value attribute is read as hex and gives the whole mask.
  AtElement("<w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/>", "tblLook",
            [](EngineHarness& h) { EXPECT_EQ(h.ReadTblLook(), 0x04A0u); });
  // With no value attribute the mask is built from the flags: firstRow adds 0x20, and lastColumn
  // adds 0x100 because an unrecognised word counts as on. The "0" adds nothing.
  AtElement("<w:tblLook w:firstRow=\"1\" w:noVBand=\"0\" w:lastColumn=\"x\"/>", "tblLook",
            [](EngineHarness& h) { EXPECT_EQ(h.ReadTblLook(), 0x0120u); });
  // Twelve binary digits are read with the first as the highest bit, so the outer ones give 0x800
  // and 0x001. The separate flags in the next case reach the same mask.
  AtElement("<w:cnfStyle w:val=\"100000000001\"/>", "cnfStyle",
            [](EngineHarness& h) { EXPECT_EQ(h.ReadCnfStyle(), 0x801u); });
  AtElement("<w:cnfStyle w:firstRow=\"on\" w:lastRowLastColumn=\"true\"/>", "cnfStyle",
            [](EngineHarness& h) { EXPECT_EQ(h.ReadCnfStyle(), 0x801u); });
  AtElement("<w:jc w:val=\"x\"/>", "jc", [](EngineHarness& h) { EXPECT_TRUE(h.IsValInWordNamespace()); });
}

TEST(AttributeCursor, StrictPartsReadOnlyTheFlagAttributes) {
  EngineHarness h;
  // Starting at 1 shows that both hooks ran, since neither expected mask is 1.
  uint32_t look = 1, cnf = 1;
  h.hooks["tblLook"] = [&] { look = h.ReadTblLook(); };
  h.hooks["cnfStyle"] = [&] { cnf = h.ReadCnfStyle(); };
  ASSERT_EQ(h.Run("<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
                  "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/>"
                  "<w:cnfStyle w:val=\"100000000001\" w:lastRow=\"1\"/></w:document>"),
            0u);
  // Under this root namespace the value attributes are passed over, so just firstRow (0x20) and
  // lastRow (0x400) count. Reading the values would have given 0x04A0 and 0x801.
  EXPECT_EQ(look, 0x20u);
  EXPECT_EQ(cnf, 0x400u);
}

TEST(AttributeCursor, QualifiedValuesResolveThroughTheDeclarationsInScope) {
  AtElement("<w:p><w:r w:val=\"wps:wsp\"/></w:p>", "r",
            [](EngineHarness& h) {
              // The cursor must stand on the attribute first, because the resolver takes no text
              // and works on the current value.
              ASSERT_TRUE(h.FindAttribute(At::val));
              size_t colon = 0;
              EXPECT_EQ(h.ResolveQNameValue(colon), Id(Ns::WordShape2010));
              // The colon's index comes back too, so the local name starts one unit later, at 4 in
              // "wps:wsp".
              EXPECT_EQ(colon, 3u);
            },
            " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"");
  // No prefix, an empty prefix and a prefix bound to an unlisted namespace all resolve to -1.
  for (const char* v : {"wsp", ":wsp", "zz:wsp"}) {
    SCOPED_TRACE(v);
    AtElement(std::string("<w:r w:val=\"") + v + "\" xmlns:zz=\"urn:unlisted\"/>", "r",
              [](EngineHarness& h) {
                ASSERT_TRUE(h.FindAttribute(At::val));
                size_t colon = 99;
                EXPECT_EQ(h.ResolveQNameValue(colon), -1);
              });
  }
}

}  // namespace
}  // namespace kw::test
