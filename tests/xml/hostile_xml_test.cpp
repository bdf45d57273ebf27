// Hostile input: every case ends the part with code 2 (or parses safely), quickly and
// without touching anything outside the document.
#include <gtest/gtest.h>

#include <chrono>

#include "engine_harness.h"

namespace kw::test {
namespace {

// Feeds malformed and oversized XML through EngineHarness and checks the returned code and the
// time taken. Doc wraps a body, and optionally more attributes, in a document element that binds
// w, and the cases break either that frame or something inside it. Input that must be refused
// gives code 2, while huge but well-formed tokens must parse with code 0. Each run gets a new
// harness, so no case depends on the one before.
std::string Doc(const std::string& body, const std::string& attrs = "") {
  return std::string("<w:document xmlns:w=\"") + kW + "\"" + attrs + ">" + body + "</w:document>";
}

TEST(HostileXml, RefusedWithCodeTwo) {
  std::string deep = std::string("<w:document xmlns:w=\"") + kW + "\">";
  for (int i = 0; i < 100000; ++i) deep += "<w:r>";
  std::string laughs = "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity from b to k stands for ten copies of the one before. As a is 10 characters and ten
  // steps follow, k would expand to 10^11 characters.
  for (char c = 'b'; c <= 'k'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>" + Doc("<w:t>&k;</w:t>");

  struct Case {
    const char* name;
    std::string xml;
  };
  const Case cases[] = {
      {"doctype", "<!DOCTYPE w:document>" + Doc("")},
      {"entity bomb", laughs},
      {"external entity", "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + Doc("<w:t>&x;</w:t>")},
      {"100k nesting", deep},
      {"invalid utf-8", Doc("<w:t>\xC3\x28</w:t>")},
      {"overlong utf-8", Doc("<w:t>\xC0\xAF</w:t>")},
      {"nul byte", Doc(std::string("<w:t>a\0b</w:t>", 13))},
      {"undefined entity", Doc("<w:t>&nbsp;</w:t>")},
      {"surrogate reference", Doc("<w:t>&#xD800;</w:t>")},
      {"control reference", Doc("<w:t>&#1;</w:t>")},
      {"one attribute twice through two prefixes", Doc("<w:p w:val=\"1\" x:val=\"2\"/>", std::string(" xmlns:x=\"") + kW + "\"")},
      {"prefix undeclared with an empty URI", Doc("", " xmlns:x=\"\"")},
      {"xml prefix rebound", Doc("", " xmlns:xml=\"urn:x\"")},
      {"xmlns prefix declared", Doc("", " xmlns:xmlns=\"urn:x\"")},
      {"colon in a local name", Doc("<w:p:q/>")},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>" + Doc("")},
      {"empty input", ""},
      {"truncated", Doc("<w:p>").substr(0, 60)},
      {"two document elements", Doc("") + Doc("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h.Run(c.xml), 2u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Nothing of an entity reached a handler.
    for (const std::string& e : h.log) EXPECT_EQ(e.find("root:"), std::string::npos);
  }
}

TEST(HostileXml, AHugeAttributeIsReadWhole) {
  const size_t size = 24u << 20;
  std::string value(size, 'x');
  // The single ampersand is written as a five-character reference in the file but counts as one in
  // the value, so the length read must again be exactly size.
  value[size / 2] = '&';
  std::string xml = Doc("<w:jc w:val=\"" + value.substr(0, size / 2) + "&amp;" + value.substr(size / 2 + 1) + "\"/>");
  for (size_t chunk : {size_t{0}, size_t{64} << 10}) {
  SCOPED_TRACE(chunk);
  EngineHarness h;
  h.SetReaderSettings({2000, chunk});
  size_t got = 0;
  char16_t middle = 0;
  h.hooks["jc"] = [&] {
    // The value is looked at while the start handler runs, when the cursor stands on this element.
    // If the attribute is not found, the lambda returns early and got stays 0, which fails the
    // length check too.
    ASSERT_TRUE(h.FindAttribute(At::val));
    got = h.Cursor().value.size();
    middle = h.Cursor().value[size / 2];
  };
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(h.Run(xml), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(got, size);
  EXPECT_EQ(middle, u'&');
  }
}

TEST(HostileXml, HugeTokensFedInSmallPiecesStayLinear) {
  // Before the pieces grew, each one made the parser scan the pending token again: 32 MB in
  // 64 KB pieces took seconds, 256 MB would have taken minutes.
  const size_t size = 48u << 20;
  const std::string filler(size, 'x');
  // Each case is a single token that stays unfinished across many pieces. 48 MB in fixed 64 KB
  // pieces would be 768 of them, and scanning from the token's start each time would add up to
  // about 18 GB.
  const std::string cases[] = {
      Doc("<w:p w:val=\"" + filler + "\"/>"),
      Doc("<!--" + filler + "-->"),
      Doc("<![CDATA[" + filler + "]]>"),
      Doc("<?pi " + filler + "?>"),
      Doc("<w:p" + std::string(size, ' ') + "/>"),
  };
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml.substr(60, 20));
    EngineHarness h;
    // With the element ignored, no handler reads the long value and the time measured is that of
    // the reading itself.
    h.behaviour["p"] = Take::Ignore;
    h.SetReaderSettings({2000, size_t{64} << 10});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h.Run(xml), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

}  // namespace
}  // namespace kw::test
