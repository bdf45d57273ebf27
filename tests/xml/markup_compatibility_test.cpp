// Which branch of mc:AlternateContent is read, by namespace, context and pass.
#include <gtest/gtest.h>

#include "engine_harness.h"

namespace kw::test {
namespace {

// Runs small documents with mc:AlternateContent blocks through EngineHarness and checks which
// branch reaches the start handler. InRun puts the content into the first of two paragraphs, Block
// builds one choice with a fallback, and Reached cuts the log down to the branch elements and a
// paragraph count. That count shows whether reading went on after the block. The prefix zz is left
// out of the declarations here, and the undeclared-prefix case depends on that.
const std::string kRoot =
    std::string("<w:document xmlns:w=\"") + kW +
    "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\">";

// The empty second paragraph is a probe: a reader that lost its place in the block would report p1
// instead of p2.
std::string InRun(const std::string& content) {
  return kRoot + "<w:body><w:p><w:r>" + content + "</w:r></w:p><w:p/></w:body></w:document>";
}

// The branches hold different elements, so the log alone tells which one was read: drawing for the
// choice, pict for the fallback.
std::string Block(const std::string& prefixes, const std::string& choice = "<w:drawing/>") {
  return "<mc:AlternateContent><mc:Choice Requires=\"" + prefixes + "\">" + choice +
         "</mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>";
}

// The branch elements that reached a handler, and whether the body went on after them.
std::string Reached(EngineHarness& h) {
  std::string s;
  for (const std::string& e : h.log) {
    // The entries are compared with their namespace id, so an element of the same name from
    // another namespace does not count.
    if (e == "<drawing:60" || e == "<pict:60" || e == "<tab:60" || e == "<pctPosHOffset:30" ||
        e.starts_with("vml:"))
      s += e + " ";
  }
  int paragraphs = 0;
  for (const std::string& e : h.log) paragraphs += e == "<p:60";
  return s + "p" + std::to_string(paragraphs);
}

TEST(MarkupCompatibility, ChoiceOrFallback) {
  struct Case {
    const char* name;
    std::string xml;
    uint32_t pass;
    const char* reached;
  };
  // In pass 4 the wps block yields neither branch: the choice is taken, which rules out the
  // fallback, but its content is not read. In the nested case the inner w14 block gives its pict,
  // then the outer choice goes on to its drawing, and the outer fallback with the tab stays
  // unread.
  const Case cases[] = {
      {"wps choice in the content pass", InRun(Block("wps")), 5, "<drawing:60 p2"},
      {"wps choice decided but not read in the structure pass", InRun(Block("wps")), 4, "p2"},
      {"w14 is not read: fallback", InRun(Block("w14")), 5, "<pict:60 p2"},
      {"w14 fallback also in the structure pass", InRun(Block("w14")), 4, "<pict:60 p2"},
      {"two prefixes: fallback", InRun(Block("wps wpg")), 5, "<pict:60 p2"},
      {"undeclared prefix: fallback", InRun(Block("zz")), 5, "<pict:60 p2"},
      {"vml choice goes to the picture reader", InRun(Block("v", "<w:pict/>")), 5, "vml:pict p2"},
      {"wps outside a run: fallback", kRoot + "<w:body>" + Block("wps") + "<w:p/></w:body></w:document>",
       5, "<pict:60 p1"},
      {"two qualifying choices: the first only",
       InRun("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
             "<mc:Choice Requires=\"wpg\"><w:tab/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
             "</mc:AlternateContent>"),
       5, "<drawing:60 p2"},
      {"nested block inside a taken choice",
       InRun("<mc:AlternateContent><mc:Choice Requires=\"wps\">" + Block("w14") +
             "<w:drawing/></mc:Choice><mc:Fallback><w:tab/></mc:Fallback></mc:AlternateContent>"),
       5, "<pict:60 <drawing:60 p2"},
      {"choice outside any block is skipped",
       InRun("<mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice><w:tab/>"), 5, "<tab:60 p2"},
      {"wp14 choice inside an anchor",
       InRun("<w:drawing><wp:anchor><mc:AlternateContent><mc:Choice Requires=\"wp14\">"
             "<wp14:pctPosHOffset/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
             "</mc:AlternateContent></wp:anchor></w:drawing>"),
       5, "<drawing:60 <pctPosHOffset:30 p2"},
      {"other mc: elements are skipped", InRun("<mc:Other><w:tab/></mc:Other><w:pict/>"), 5,
       "<pict:60 p2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    ASSERT_EQ(h.Run(c.xml, c.pass), 0u);
    EXPECT_EQ(Reached(h), c.reached);
    // Each block that was entered, nested ones included, must have been left again by the end of
    // the part.
    EXPECT_EQ(h.McLevel(), 0u);
  }
}

TEST(MarkupCompatibility, StateDoesNotLeakIntoTheNextPart) {
  EngineHarness h;
  // The first part stops quietly inside a taken branch (its children meet no handler).
  h.behaviour["drawing"] = Take::NoChildHandler;
  // The tab inside the drawing meets no start handler, which ends the part with code 0 before the
  // end tags of the choice and the block are seen.
  ASSERT_EQ(h.Run(InRun("<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:tab/>"
                        "</w:drawing></mc:Choice><mc:Fallback/></mc:AlternateContent>")),
            0u);
  // The level is still 1 because the block was never closed, so the next parse has to reset it.
  EXPECT_EQ(h.McLevel(), 1u);
  h.behaviour.clear();
  // Before the fix the taken flag stayed set and this Fallback was skipped.
  ASSERT_EQ(h.Run(InRun(Block("w14"))), 0u);
  // The same harness is used on purpose of the check: a w14 block must reach its fallback whatever
  // the first part left behind.
  EXPECT_EQ(Reached(h), "<pict:60 p2");
}

}  // namespace
}  // namespace kw::test
