// The engine's dispatch: which elements reach handlers, what skipping does, how handler
// failures, malformed XML and quiet stops end a part, and chunked input.
#include "xml/sax_engine.h"

#include <gtest/gtest.h>

#include "engine_harness.h"

namespace kw::test {
namespace {

// Runs short documents through EngineHarness and compares its log with the events they should
// give. In the log a less-than sign marks a start with its namespace id, a greater-than sign an
// end, and a hash the number of the current object. The behaviour table, set before Run, decides
// by local name what the handler does with an element; names without an entry get the default,
// which reads the children. Run clears the log first, so it describes the latest parse.
std::string Doc(const std::string& body) {
  return std::string("<w:document xmlns:w=\"") + kW + "\">" + body + "</w:document>";
}

TEST(SaxEngine, HandlersSeeElementsWithTheirIdsInDocumentOrder) {
  EngineHarness h;
  ASSERT_EQ(h.Run(Doc("<w:body><w:p><w:r/></w:p><w:sectPr/></w:body>")), 0u);
  EXPECT_EQ(h.Joined(),
            "<document:60 <body:60 <p:60 <r:60 >r >p <sectPr:60 >sectPr >body >document");
}

TEST(SaxEngine, EveryChunkSizeGivesTheSameEvents) {
  // The text holds things a piece border can cut: two kinds of reference, a two-byte character, a
  // comment, an instruction and an attribute value.
  const std::string xml = Doc(
      "<w:body><w:p w:rsidR=\"00A1\"><w:r><w:t xml:space=\"preserve\"> a&amp;b &#x263A; "
      "\xC3\xA9</w:t></w:r></w:p><!-- c --><?pi x?><w:p/></w:body>");
  EngineHarness whole;
  whole.readAttributes = true;
  whole.behaviour["t"] = Take::Collect;
  ASSERT_EQ(whole.Run(xml), 0u);
  // From one byte per piece up to the whole text, so a border falls at every byte somewhere. At
  // size 1 the two bytes of the accented letter arrive apart.
  for (size_t chunk = 1; chunk <= xml.size(); ++chunk) {
    SCOPED_TRACE(chunk);
    EngineHarness h;
    h.readAttributes = true;
    h.behaviour["t"] = Take::Collect;
    h.SetReaderSettings({2000, chunk});
    ASSERT_EQ(h.Run(xml), 0u);
    EXPECT_EQ(h.log, whole.log);
  }
}

// The content pass reads the structure pass's recording: whatever its handlers take, skip,
// collect or capture, it sees what a parse of the text would give.
TEST(SaxEngine, AReplayedPartReadsLikeItsParse) {
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  const std::string xml =
      "<w:document xmlns:w=\"" + std::string(kW) + "\" xmlns:mc=\"" + mc +
      "\" xmlns:x=\"urn:x\"><w:body><w:p w:rsidR=\"00A1\"><w:r><w:t xml:space=\"preserve\"> a&amp;b "
      "&#x263A;</w:t></w:r><w:sdt><w:sdtPr><w:alias w:val=\"&lt;n&gt;\"/></w:sdtPr><w:sdtContent><w:r>"
      "<w:t>in</w:t></w:r></w:sdtContent></w:sdt></w:p><x:unknown x:a=\"1\">t<w:p/></x:unknown>"
      "<mc:AlternateContent><mc:Choice Requires=\"x\"><w:p/></mc:Choice><mc:Fallback><w:tbl/></mc:Fallback>"
      "</mc:AlternateContent><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:sectPr/></w:body></w:document>";
  // The structure pass: only the body's tables and sections are taken, the rest is skipped.
  EngineHarness structure;
  // Nearly everything is skipped in this pass, yet the recording must hold the skipped paragraphs
  // and content controls too, since the later passes read them from it.
  structure.defaultTake = Take::Ignore;
  structure.behaviour = {{"document", Take::Children}, {"body", Take::Children}, {"tbl", Take::Children}};
  SaxRecording recording;
  structure.record = &recording;
  ASSERT_EQ(structure.Run(xml, 4), 0u);
  ASSERT_TRUE(recording.Complete());

  // The last two rows end the part early, one with an error and one quietly, so a replay must also
  // stop at the same element as the parse.
  const std::vector<std::map<std::string, Take>> contentPasses = {
      {},
      {{"t", Take::Collect}, {"sdt", Take::Capture}, {"tbl", Take::EndOnly}},
      {{"sdt", Take::CaptureChildren}, {"p", Take::Object}, {"unknown", Take::Children}},
      {{"tc", Take::Throw1}},
      {{"tr", Take::NoChildHandler}},
  };
  for (size_t i = 0; i < contentPasses.size(); ++i) {
    SCOPED_TRACE(i);
    EngineHarness parsed, replayed;
    for (EngineHarness* h : {&parsed, &replayed}) {
      h->behaviour = contentPasses[i];
      h->readAttributes = true;
    }
    replayed.replay = &recording;
    // The parse supplies the expected code, which is 1 for the row that throws. The replaying
    // harness ignores the text it is given and reads the recording.
    const uint32_t code = parsed.Run(xml);
    EXPECT_EQ(replayed.Run(xml), code);
    EXPECT_EQ(replayed.log, parsed.log);
    EXPECT_EQ(replayed.captures, parsed.captures);
    EXPECT_EQ(replayed.StartCount(), parsed.StartCount());
  }
}

TEST(SaxEngine, AnElementNoHandlerTakesIsSkippedWithItsSubtree) {
  EngineHarness h;
  h.behaviour["p"] = Take::Ignore;
  ASSERT_EQ(h.Run(Doc("<w:body><w:p><w:r/></w:p><w:tbl/></w:body>")), 0u);
  // The paragraph has a start entry but no end entry, as no end callback was installed, and its
  // run is missing. The table after it is seen as usual.
  EXPECT_EQ(h.Joined(), "<document:60 <body:60 <p:60 <tbl:60 >tbl >body >document");
}

TEST(SaxEngine, ASkippedSubtreeCountsItsStartTagsAndLeavesNoStateBehind) {
  // Deeper than the initial stacks, with declarations and attributes that nobody reads.
  std::string inner;
  for (int i = 0; i < 40; ++i) inner += "<x:r xmlns:x=\"urn:other\" x:a=\"1\" w:b=\"2\">";
  for (int i = 0; i < 40; ++i) inner += "</x:r>";
  EngineHarness h;
  h.behaviour["body"] = Take::Object;
  h.behaviour["tbl"] = Take::Ignore;
  h.readAttributes = true;
  ASSERT_EQ(h.Run(Doc("<w:body><w:tbl>" + inner + "</w:tbl><w:p w:val=\"on\"/></w:body>")), 0u);
  // 44 is document, body, tbl and p plus the 40 skipped elements: skipping still counts start
  // tags.
  EXPECT_EQ(h.StartCount(), 44u);
  const std::string val = std::to_string(Id(At::val));
  // The paragraph reads its own attribute and not one left from the skipped elements, and it still
  // sees object 0, which body made.
  EXPECT_EQ(h.Joined(), "<document:60 <body:60 <tbl:60 <p:60 @60:" + val + "=on >p#0 >body#0 >document");
}

TEST(SaxEngine, UnlistedNamespaceIsSkippedButItsTextReachesTheCharacterHandler) {
  EngineHarness h;
  h.behaviour["t"] = Take::Collect;
  // t collects; its children are skipped, an unlisted-namespace child too, yet their text
  // still reaches the character handler.
  ASSERT_EQ(h.Run(Doc("<w:body><x:foo xmlns:x=\"urn:unlisted\"><w:p/></x:foo>"
                      "<w:t>a<x:b xmlns:x=\"urn:unlisted\">b</x:b>c</w:t></w:body>")),
            0u);
  // Neither foo nor the paragraph inside it is logged, although w is a listed namespace: the skip
  // covers the whole subtree.
  EXPECT_EQ(h.Joined(), "<document:60 <body:60 <t:60 text=abc >body >document");
}

TEST(SaxEngine, ListedNamespaceWithUnknownNameReachesTheHandlerAsMinusOne) {
  EngineHarness h;
  // The harness logs an element id below zero as a question mark, so that is also its key in the
  // behaviour table.
  h.behaviour["?"] = Take::Ignore;
  ASSERT_EQ(h.Run(Doc("<w:noSuchElement><w:p/></w:noSuchElement><w:p/>")), 0u);
  EXPECT_EQ(h.Joined(), "<document:60 <?:60 <p:60 >p >document");
}

TEST(SaxEngine, EndCallbackOnlySkipsChildrenAndRestoresTheParentHandler) {
  EngineHarness h;
  h.behaviour["p"] = Take::EndOnly;
  ASSERT_EQ(h.Run(Doc("<w:p><w:r/></w:p><w:tbl/>")), 0u);
  // The run inside p is missing, and the table is logged because the end callback put the parent's
  // start handler back.
  EXPECT_EQ(h.Joined(), "<document:60 <p:60 >p <tbl:60 >tbl >document");
}

TEST(SaxEngine, DeepNestingGrowsTheStacksAndRestoresOuterState) {
  EngineHarness h;
  h.behaviour["body"] = Take::Object;  // object #0 for everything below body
  std::string inner;
  // 60 levels, each with its own saved handler and object, which must all be unwound in order.
  for (int i = 0; i < 60; ++i) inner += "<w:r>";
  for (int i = 0; i < 60; ++i) inner += "</w:r>";
  ASSERT_EQ(h.Run(Doc("<w:body>" + inner + "<w:p/></w:body><w:sectPr/>")), 0u);
  ASSERT_GE(h.log.size(), 6u);
  // After the deep subtree the sibling still sees body's object and handler.
  EXPECT_EQ(h.log[h.log.size() - 6], "<p:60");
  EXPECT_EQ(h.log[h.log.size() - 5], ">p#0");
  EXPECT_EQ(h.log[h.log.size() - 4], ">body#0");
  // No object is current any more once body has ended, while its child p above still carried
  // object 0.
  EXPECT_EQ(h.log[h.log.size() - 3], "<sectPr:60");
  EXPECT_EQ(h.log.back(), ">document");
}

TEST(SaxEngine, HowAPartEnds) {
  struct Case {
    const char* name;
    std::string xml;
    Take pTake;
    uint32_t code;
    const char* log;
  };
  // In the first case the text is also malformed further on, but the handler raises at p before
  // that, so its code 1 is the result. A prefix unbound on an attribute stops the element itself
  // from reaching the handler, while a bad sibling leaves the earlier p fully reported.
  const Case cases[] = {
      {"handler code wins over fatal", Doc("<w:p/><w:r"), Take::Throw1, 1, "<document:60 <p:60"},
      {"syntax error after valid elements", Doc("<w:r/><w:p></w:r>"), Take::Children, 2,
       "<document:60 <r:60 >r <p:60"},
      {"no handler ends the part quietly", Doc("<w:p><w:r/></w:p><w:tbl/>"),
       Take::NoChildHandler, 0, "<document:60 <p:60"},
      {"unbound prefix", Doc("<w:p/><q:r/>"), Take::Children, 2, "<document:60 <p:60 >p"},
      {"unbound prefix on an attribute", Doc("<w:p q:x=\"1\"/>"), Take::Children, 2,
       "<document:60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    h.behaviour["p"] = c.pTake;
    EXPECT_EQ(h.Run(c.xml), c.code);
    EXPECT_EQ(h.Joined(), c.log);
  }
}

TEST(SaxEngine, ARelativeNamespaceUriIsAcceptedAsUnlisted) {
  EngineHarness h;
  // Both elements have the local name p, but only the one in the w namespace is logged.
  ASSERT_EQ(h.Run(Doc("<x:p xmlns:x=\"relative\"/><w:p/>")), 0u);
  EXPECT_EQ(h.Joined(), "<document:60 <p:60 >p >document");
}

TEST(SaxEngine, SuccessiveParsesStartFromZero) {
  EngineHarness h;
  ASSERT_EQ(h.Run(Doc("<w:p/><w:p/>")), 0u);
  // The document element and its two paragraphs; the next parse must count from zero again and
  // give 1.
  EXPECT_EQ(h.StartCount(), 3u);
  ASSERT_EQ(h.Run(Doc("")), 0u);
  EXPECT_EQ(h.StartCount(), 1u);
  // A failed part leaves nothing behind for the next one.
  EXPECT_EQ(h.Run(Doc("<w:p>")), 2u);
  // The run before this one failed with a paragraph still open, and this one must neither see that
  // level nor repeat its error.
  EXPECT_EQ(h.Run(Doc("<w:p/>")), 0u);
  EXPECT_EQ(h.Joined(), "<document:60 <p:60 >p >document");
}

TEST(SaxEngine, DepthLimitIsASettingAndAFatalError) {
  auto nested = [](int n) {
    std::string s = std::string("<w:document xmlns:w=\"") + kW + "\">";
    // Starts at 1 because the document element is the first level: nested(2000) holds it and 1999
    // runs.
    for (int i = 1; i < n; ++i) s += "<w:r>";
    for (int i = 1; i < n; ++i) s += "</w:r>";
    return s + "</w:document>";
  };
  EngineHarness h;
  // The runs are skipped, so this also shows that the limit counts levels inside a skipped
  // subtree.
  h.behaviour["r"] = Take::Ignore;
  EXPECT_EQ(h.Run(nested(2000)), 0u);
  EXPECT_EQ(h.Run(nested(2001)), 2u);
  // The first setting is the deepest level allowed: 10 levels pass and 11 fail with code 2.
  h.SetReaderSettings({10, 0});
  EXPECT_EQ(h.Run(nested(10)), 0u);
  EXPECT_EQ(h.Run(nested(11)), 2u);
}

TEST(SaxEngine, UtfSixteenTextParsesLikeBytes) {
  EngineHarness a, b;
  a.behaviour["t"] = b.behaviour["t"] = Take::Collect;
  ASSERT_EQ(a.Run(Doc("<w:t>x\xC3\xA9</w:t>")), 0u);
  // The question mark is how the ASCII log shows the accented letter, so both parses are compared
  // in that form.
  EXPECT_EQ(a.Joined(), "<document:60 <t:60 text=x? >document");
  // The declaration names UTF-8 while the text arrives as UTF-16 units, and the parse must succeed
  // all the same.
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" +
                        WidenAscii(kW) + u"\"><w:t>x\u00E9</w:t></w:document>";
  ASSERT_EQ(b.RunText(text), 0u);
  EXPECT_EQ(b.Joined(), a.Joined());
}

}  // namespace
}  // namespace kw::test
