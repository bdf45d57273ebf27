// Captured subtrees: the text must parse alone and give back the same elements, attributes
// and text, including declarations made inside the subtree.
#include "xml/capture_writer.h"

#include <gtest/gtest.h>

#include "engine_harness.h"

namespace kw::test {
namespace {

// Runs parts through the engine harness with a Take chosen per element name, then checks both the
// log of what the handlers saw and the markup in captures, where each entry pairs an element id
// with its text. The last test drives CaptureWriter directly, in the order Begin, start,
// attributes, content, end, Finish. The thread through all of them is that captured text has to
// survive a second parse unchanged, so declarations from outside the subtree and characters a
// parser would normalise need special care.
const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

std::string Root(const std::string& ns, const std::string& body) {
  return "<w:document xmlns:w=\"" + ns + "\" xmlns:a=\"" + kA + "\">" + body + "</w:document>";
}

const std::string kTextBox =
    "<w:txbxContent><w:p><w:r><w:t xml:space=\"preserve\"> a &amp; b &lt;c&gt; \"q\" ]]&gt; "
    "&#13;\xE2\x98\xBA</w:t></w:r><w:r><a:graphic xmlns:pic=\""
    "http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic/></a:graphic>"
    "<w:jc w:val=\"a&#9;b&#10;c&#13;d&quot;&lt;&amp;&gt;'\"/></w:r></w:p><w:p/></w:txbxContent>";

TEST(SubtreeCapture, CapturedTextParsesAloneToTheSameContent) {
  EngineHarness h;
  h.behaviour["txbxContent"] = Take::Capture;
  ASSERT_EQ(h.Run(Root(kW, "<w:r>" + kTextBox + "</w:r><w:p/>")), 0u);
  // The subtree reached no handler; the part went on after it.
  EXPECT_EQ(h.Joined(), "<document:60 <r:60 <txbxContent:60 >txbxContent >r <p:60 >p >document");
  ASSERT_EQ(h.captures.size(), 1u);
  EXPECT_EQ(h.captures[0].first, Id(El::txbxContent));
  const std::string& markup = h.captures[0].second;
  // Both prefixes are declared on w:document, outside the subtree, so the capture repeats them on
  // its own root, a before w. The pic declaration is made inside and stays where it was.
  EXPECT_TRUE(markup.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
                                 "<w:txbxContent xmlns:a=\"" + std::string(kA) + "\" xmlns:w=\"" + kW + "\">"))
      << markup;

  // Reading the captured text gives what reading the subtree in place gives.
  auto readAll = [](const std::string& xml) {
    EngineHarness r;
    r.readAttributes = true;
    r.behaviour["t"] = Take::Collect;
    EXPECT_EQ(r.Run(xml), 0u) << xml;
    return r.log;
  };
  // In place, the text box sits inside w:document, which adds one log entry at each end; the
  // captured text has no such wrapper, so both go before the comparison.
  std::vector<std::string> direct = readAll(Root(kW, kTextBox));
  direct.erase(direct.begin());  // the document element
  direct.pop_back();
  EXPECT_EQ(readAll(markup), direct);
}

TEST(SubtreeCapture, ContentControlPropertiesEndBeforeTheContentInTransitionalForm) {
  const std::string strict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
  EngineHarness h;
  h.behaviour["sdt"] = Take::CaptureChildren;
  h.behaviour["sdtPr"] = Take::Ignore;
  ASSERT_EQ(h.Run(Root(strict, "<w:sdt><w:sdtPr xmlns:w15=\"http://purl.oclc.org/ooxml/drawingml/main\">"
                               "<w:alias w:val=\"x\"/><w:tag/></w:sdtPr><w:sdtContent><w:p/>"
                               "</w:sdtContent></w:sdt>")),
            0u);
  // The properties' children, alias and tag, reach no handler, while sdtContent and its paragraph
  // are handled as usual.
  EXPECT_EQ(h.Joined(), "<document:21 <sdt:21 <sdtPr:21 <sdtContent:21 <p:21 >p >sdtContent >sdt >document");
  ASSERT_EQ(h.captures.size(), 1u);
  EXPECT_EQ(h.captures[0].first, Id(El::sdt));
  // The captured w:sdt closes right after its properties, without sdtContent. Strict URIs become
  // transitional ones, also for the declaration inside: w15 keeps its prefix but now names the URI
  // in kA.
  EXPECT_EQ(h.captures[0].second,
            "<w:sdt xmlns:a=\"" + std::string(kA) + "\" xmlns:w=\"" + kW + "\">"
            "<w:sdtPr xmlns:w15=\"" + std::string(kA) + "\"><w:alias w:val=\"x\"/><w:tag/></w:sdtPr></w:sdt>");
}

TEST(SubtreeCapture, ACaptureOpenAtTheEndOfThePartIsDelivered) {
  EngineHarness h;
  h.behaviour["document"] = Take::Capture;
  ASSERT_EQ(h.Run(Root(kW, "<w:p>x</w:p>")), 0u);
  ASSERT_EQ(h.captures.size(), 1u);
  EXPECT_TRUE(h.captures[0].second.ends_with("<w:p>x</w:p></w:document>")) << h.captures[0].second;
  // The next part starts with no capture running.
  h.behaviour.clear();
  ASSERT_EQ(h.Run(Root(kW, "<w:p/>")), 0u);
  EXPECT_EQ(h.captures.size(), 1u);
}

TEST(CaptureWriter, EscapesWhatAReparseWouldChange) {
  CaptureWriter w;
  w.Begin(false);
  w.StartElement("e");
  w.Attribute("a", "<&>\"'\t\n\r");
  w.Characters("<&>\"'\t\n\r]]>");
  w.StartElement("f");
  w.EndElement("f");
  w.EndElement("e");
  // A parser turns a raw tab or line break in an attribute into a space, so all three are written
  // as references there. In text just the carriage return needs one, since it would be read back
  // as a line feed. Writing > as &gt; keeps "]]>" out of the text, and the empty f collapses to
  // one tag.
  EXPECT_EQ(w.Finish(), "<e a=\"&lt;&amp;&gt;&quot;'&#9;&#10;&#13;\">&lt;&amp;&gt;\"'\t\n&#13;]]&gt;<f/></e>");
}

}  // namespace
}  // namespace kw::test
