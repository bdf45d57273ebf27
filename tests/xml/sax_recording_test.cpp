// A recorded parse replayed: the content handler sees exactly the calls of the parse itself
// (names, ids, declarations, values, pieces of text, skipped starts, stops), and only a
// parse that read the whole document leaves a recording that can be replayed.
#include "xml/sax_recording.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/error.h"
#include "xml/sax_reader.h"
#include "xml/vocabulary.h"

namespace kw::test {
namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Logs every call with every field the reader hands over. Elements named "skip" have their
// subtrees skipped (skipsNextStart), and every other end tag is read without its name.
class LoggingHandler : public SAXContentHandlerImpl {
 public:
  std::vector<std::string> log;
  std::function<bool(std::string_view)> stopAt;  // stop at a start tag of this local name
  bool throwAtEnd = false;

  bool startDocument() override { return Add("startDocument"); }
  bool endDocument() override { return Add("endDocument"); }
  bool startPrefixMapping(const SaxNamespaceDecl& d) override {
    return Add("map " + Str(d.qualifiedName) + "|" + Str(d.prefix) + "|" + Str(d.uri) + "|" + std::to_string(d.nsId));
  }
  bool endPrefixMapping(std::string_view prefix) override { return Add("unmap " + Str(prefix)); }
  bool skipsNextStart() override { return m_skipDepth > 0; }
  bool startSkippedElement() override {
    ++m_skipDepth;
    return Add("skipped");
  }
  bool startElement(const SaxName& name, const SaxAttributes& attributes) override {
    std::string s = "start " + Name(name);
    for (int32_t i = 0; i < attributes.Count(); ++i) {
      const SaxAttribute& a = attributes.At(i);
      s += " [" + Str(a.qualifiedName) + "|" + Str(a.localName) + "|" + Str(a.uri) + "|" + std::to_string(a.nsId) +
           "|" + std::to_string(a.attributeId) + "|" + (a.isDeclaration ? "decl" : "attr") + "=" + Str(a.value) + "]";
    }
    for (const SaxNamespaceDecl& d : attributes.Declarations()) s += " {" + Str(d.qualifiedName) + "}";
    if (name.localName == "skip") m_skipDepth = 1;
    Add(s);
    return !(stopAt && stopAt(name.localName));
  }
  bool readsEndName() override { return (++m_ends % 2) == 0; }
  bool endElement(const SaxName& name) override {
    if (m_skipDepth > 0) --m_skipDepth;
    if (throwAtEnd) throw std::runtime_error("end");
    return Add("end " + Name(name));
  }
  bool characters(std::string_view text) override { return Add("text " + Str(text)); }
  bool processingInstruction(std::string_view target, std::string_view data) override {
    return Add("pi " + Str(target) + "|" + Str(data));
  }

 private:
  static std::string Str(std::string_view v) { return std::string(v); }
  static std::string Name(const SaxName& n) {
    return Str(n.qualifiedName) + "|" + Str(n.localName) + "|" + Str(n.uri) + "|" + std::to_string(n.nsId) + "|" +
           std::to_string(n.elementId);
  }
  bool Add(std::string s) {
    log.push_back(std::move(s));
    return true;
  }
  uint32_t m_skipDepth = 0;
  uint32_t m_ends = 0;
};

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Doc(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"") + kWordNs + "\">" + body +
         "</w:document>";
}

TEST(SaxRecording, AReplayMakesTheCallsOfTheParse) {
  const std::vector<std::string> documents = {
      Doc("<w:body><w:p w:rsidR=\"00A1\"><w:r><w:t xml:space=\"preserve\"> a&amp;b &#x263A; \xC3\xA9</w:t></w:r>"
          "</w:p><?pi some data?><w:p/></w:body>"),
      // Declarations: default and prefixed, redeclared inside, an unlisted namespace, attributes
      // without a namespace, a skipped subtree holding its own declarations.
      Doc("<w:body xmlns=\"urn:default\" xmlns:x=\"urn:x\"><x:a x:v=\"1\" plain=\"&lt;&#10;&quot;\">"
          "<b xmlns=\"urn:other\"><w:skip xmlns:y=\"urn:y\"><y:c y:d=\"2\"><deep/>text</y:c></w:skip></b>"
          "<w:p xmlns:w=\"urn:rebound\"><w:r/></w:p></x:a><w:tbl/></w:body>"),
      // Non-ASCII names, CDATA, character data in many pieces, an empty value.
      Doc("<w:body><x\xC3\xA9y:q xmlns:x\xC3\xA9y=\"urn:a\" x\xC3\xA9y:\xE2\x82\xAC=\"\"><![CDATA[<raw> & ]]>" +
          std::string(5000, 'z') + "&#x1F600;</x\xC3\xA9y:q></w:body>"),
  };
  for (size_t d = 0; d < documents.size(); ++d) {
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}, size_t{64}}) {
      SCOPED_TRACE(testing::Message() << "document " << d << ", chunk " << chunk);
      SaxReader reader({2000, chunk});
      LoggingHandler parsed;
      SaxRecording recording;
      reader.SetContentHandler(&parsed);
      reader.SetRecording(&recording);
      ASSERT_EQ(reader.Parse(Bytes(documents[d])), SaxResult::Done);
      ASSERT_TRUE(recording.Complete());
      LoggingHandler replayed;
      reader.SetContentHandler(&replayed);
      ASSERT_EQ(reader.Replay(recording), SaxResult::Done);
      EXPECT_EQ(replayed.log, parsed.log);
      // A second replay of the same recording is the same again, and the next parse without
      // a recording leaves it alone.
      LoggingHandler again;
      reader.SetContentHandler(&again);
      reader.Replay(recording);
      EXPECT_EQ(again.log, parsed.log);
      LoggingHandler plain;
      reader.SetContentHandler(&plain);
      ASSERT_EQ(reader.Parse(Bytes(documents[d])), SaxResult::Done);
      EXPECT_EQ(plain.log, parsed.log);
      EXPECT_TRUE(recording.Complete());
    }
  }
}

TEST(SaxRecording, AReplayStopsWhereItsHandlerStops) {
  const std::string xml = Doc("<w:body><w:p/><w:tbl><w:tr/></w:tbl><w:p/></w:body>");
  SaxReader reader;
  LoggingHandler parsed;
  SaxRecording recording;
  reader.SetContentHandler(&parsed);
  reader.SetRecording(&recording);
  ASSERT_EQ(reader.Parse(Bytes(xml)), SaxResult::Done);
  LoggingHandler replayed;
  replayed.stopAt = [](std::string_view local) { return local == "tbl"; };
  reader.SetContentHandler(&replayed);
  EXPECT_EQ(reader.Replay(recording), SaxResult::Stopped);
  ASSERT_FALSE(replayed.log.empty());
  EXPECT_EQ(replayed.log.back().substr(0, 11), "start w:tbl");
  LoggingHandler throwing;
  throwing.throwAtEnd = true;
  reader.SetContentHandler(&throwing);
  EXPECT_THROW(reader.Replay(recording), std::runtime_error);
}

TEST(SaxRecording, OnlyAParseOfTheWholeDocumentCanBeReplayed) {
  struct Case {
    const char* what;
    std::string xml;
    bool stop;
    uint32_t maxDepth;
    SaxResult result;
  };
  const std::string whole = Doc("<w:body><w:p/><w:p/></w:body>");
  const std::vector<Case> cases = {
      {"malformed", Doc("<w:body><w:p></w:body>"), false, 2000, SaxResult::Malformed},
      {"truncated", whole.substr(0, whole.size() - 15), false, 2000, SaxResult::Malformed},
      {"unknown entity", Doc("<w:body>&foo;</w:body>"), false, 2000, SaxResult::Malformed},
      {"stopped by its handler", Doc("<w:body><w:tbl/><w:p/></w:body>"), true, 2000, SaxResult::Stopped},
      {"nested too deeply", Doc("<w:body><w:p><w:r/></w:p></w:body>"), false, 3, SaxResult::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaxReader reader({c.maxDepth, 0});
    LoggingHandler handler;
    if (c.stop) handler.stopAt = [](std::string_view local) { return local == "tbl"; };
    SaxRecording recording;
    reader.SetContentHandler(&handler);
    reader.SetRecording(&recording);
    EXPECT_EQ(reader.Parse(Bytes(c.xml)), c.result);
    EXPECT_FALSE(recording.Complete());
    try {
      reader.Replay(recording);
      ADD_FAILURE() << "an incomplete recording was replayed";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, err::kInternal);
    }
  }
  // A complete recording made under another depth limit is not replayed either.
  SaxReader shallow({5, 0});
  SaxRecording recording;
  shallow.SetRecording(&recording);
  ASSERT_EQ(shallow.Parse(Bytes(Doc("<w:body/>"))), SaxResult::Done);
  ASSERT_TRUE(recording.Complete());
  SaxReader deep;
  EXPECT_THROW(deep.Replay(recording), kw::exception);
}

}  // namespace
}  // namespace kw::test
