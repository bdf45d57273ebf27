// Saving document nodes: escaping, characters XML cannot carry, namespace fix-up; every
// output is also read back by a conforming parser to prove it means what was stored.
#include "xml/dom_document.h"

#include <expat.h>
#include <gtest/gtest.h>

#include "frame/error.h"

#include <string>
#include <vector>

#include "xml/dom_writer.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kw {
namespace {

// What a namespace-aware parser makes of a document: element names as "uri|local", the
// attributes as name=value, and all text.
struct Reading {
  // True when the parser accepted the whole document. After an error the other fields still hold
  // what was read up to that point, so test this one first.
  bool ok = false;
  std::vector<std::string> elements;
  // One flat list over all elements in document order. Namespace declarations are not in it,
  // because a namespace-aware expat parser does not report them as attributes.
  std::vector<std::string> attributes;
  std::string text;
};

// Hands expat the whole text in one call marked as final, so an element left open is an error and
// not a request for more input. The handlers reach the local result through the user data pointer,
// which is why the parser must be done with it before the return.
Reading Read(const std::string& xml) {
  Reading r;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  XML_SetUserData(parser, &r);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* r = static_cast<Reading*>(data);
        r->elements.push_back(name);
        // The array alternates names and values and ends with a null pointer, hence the step of
        // two.
        for (int i = 0; attrs[i]; i += 2) r->attributes.push_back(std::string(attrs[i]) + "=" + attrs[i + 1]);
      },
      [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    // Expat may deliver one run of text in several calls and does not terminate it with a zero, so
    // the pieces are appended by length.
    static_cast<Reading*>(data)->text.append(s, static_cast<size_t>(len));
  });
  r.ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return r;
}

std::string Save(DomDocument& doc) {
  std::string out;
  doc.Save(out);
  return out;
}

TEST(DomWriter, EscapesTextAndAttributesExactly) {
  DomDocument doc;
  DomNode* root = doc.CreateElement(u"r", u"");
  doc.AppendChild(doc.Root(), *root);
  // Besides the markup characters and the line breaks, this holds text that already looks like
  // references. Its ampersands must be escaped again, or the reader would get a bare ampersand
  // where the longer text was stored.
  const std::u16string hostile = u"a&b<c>d\"e'f\tg\nh\ri]]>j &amp; &#38;";
  root->SetAttribute(u"v", hostile);
  root->SetText(hostile);
  const std::string out = Save(doc);
  // In an attribute a parser turns a literal tab or line break into a space, so these are written
  // as references. In text only the carriage return needs that, because a parser would read it as
  // a newline. Double quotes are escaped only where they could end the attribute value.
  EXPECT_EQ(out,
            "<r v=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i]]&gt;j &amp;amp; &amp;#38;\">"
            "a&amp;b&lt;c&gt;d\"e'f\tg\nh&#13;i]]&gt;j &amp;amp; &amp;#38;</r>");
  const Reading back = Read(out);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.text, "a&b<c>d\"e'f\tg\nh\ri]]>j &amp; &#38;");
  ASSERT_EQ(back.attributes.size(), 1u);
  EXPECT_EQ(back.attributes[0], "v=a&b<c>d\"e'f\tg\nh\ri]]>j &amp; &#38;");
}

// Works for both string types, so a UTF-16 input and its UTF-8 expectation can be built with the
// same count.
template <class S>
S Repeated(const S& piece, size_t times) {
  S out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(DomWriter, NeverWritesCharactersXmlCannotCarry) {
  const struct {
    const char* what;
    std::u16string in;
    std::string out;
  } cases[] = {
      {"controls", std::u16string(u"a\u0001b\u0000c\u001Fd\u000Be", 9), "abcde"},
      {"noncharacters", u"x\uFFFEy\uFFFFz", "xyz"},
      {"lone high surrogate", u"a\xD800" u"b", "a\xEF\xBF\xBD" "b"},
      {"lone low surrogate", u"a\xDC00", "a\xEF\xBF\xBD"},
      {"reversed pair", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"non-ASCII", u"Gr\u00F6\u00DFe \u6587 \u20AC", "Gr\xC3\xB6\xC3\x9F" "e \xE6\x96\x87 \xE2\x82\xAC"},
      {"C1 controls are allowed", u"\u0085\u009F", "\xC2\x85\xC2\x9F"},
      // Long texts are written a few thousand units at a time: a pair at any place stays whole.
      {"a long text with a pair", std::u16string(4095, u'a') + u"\U0001F600" + u"b",
       std::string(4095, 'a') + "\xF0\x9F\x98\x80" "b"},
      {"a pair one unit later", std::u16string(4096, u'a') + u"\U0001F600",
       std::string(4096, 'a') + "\xF0\x9F\x98\x80"},
      {"a long text that grows as written", Repeated(std::u16string(u"\u20ACx\U0001F600"), 3000),
       Repeated(std::string("\xE2\x82\xACx\xF0\x9F\x98\x80"), 3000)},
  };
  // Each input is stored as attribute and as text, and one expectation serves both because no case
  // holds a character the two escape differently. Forbidden characters vanish, while each lone
  // surrogate becomes U+FFFD, the bytes EF BF BD. With 4095 letters in front, the pair takes units
  // 4095 and 4096 and so lies across a 4096-unit border. In the last case 3000 repeats of 4 units,
  // 12000 in all, become 24000 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DomDocument doc;
    DomNode* root = doc.CreateElement(u"r", u"");
    doc.AppendChild(doc.Root(), *root);
    root->SetAttribute(u"v", c.in);
    root->SetText(c.in);
    const std::string out = Save(doc);
    EXPECT_EQ(out, "<r v=\"" + c.out + "\">" + c.out + "</r>");
    const Reading back = Read(out);
    EXPECT_TRUE(back.ok) << out;
    EXPECT_EQ(back.text, c.out);
  }
}

TEST(DomWriter, CommentsAndInstructionsStayWellFormed) {
  DomDocument doc;
  doc.AppendChild(doc.Root(), *doc.CreateProcessingInstruction(u"xml", u"version='1.0'"));
  // XML forbids two hyphens in a row inside a comment and a hyphen right before its end, so the
  // writer puts a space after each of the hyphens that would break this.
  doc.AppendChild(doc.Root(), *doc.CreateComment(u"a--b-"));
  DomNode* root = doc.CreateElement(u"r", u"");
  doc.AppendChild(doc.Root(), *root);
  // The question mark and greater-than sign would end the instruction early; a space between them
  // keeps the rest inside.
  doc.AppendChild(*root, *doc.CreateProcessingInstruction(u"pi", u"x?>y"));
  const std::string out = Save(doc);
  // The nodes before the document element are each followed by a line break. Nothing is added
  // inside the element, where a break would count as text.
  EXPECT_EQ(out, "<?xml version='1.0'?>\r\n<!--a- -b- -->\r\n<r><?pi x? >y?></r>");
  EXPECT_TRUE(Read(out).ok);
}

TEST(DomWriter, DeclaresNamespacesOnlyWhereScopeLacksThem) {
  const std::u16string w = u"urn:w";
  DomDocument doc;
  DomNode* root = doc.CreateElement(u"w:root", w);
  doc.AppendChild(doc.Root(), *root);
  DomNode* same = doc.CreateElement(u"w:same", w);
  // The scope already binds w, but to another URI, so a check for the prefix alone would put this
  // element in the wrong namespace.
  DomNode* other = doc.CreateElement(u"w:other", u"urn:other");  // same prefix, other URI
  DomNode* plain = doc.CreateElement(u"plain", u"urn:default");
  DomNode* none = doc.CreateElement(u"none", u"");  // must leave the default namespace
  DomNode* xmlAttr = doc.CreateElement(u"w:x", w);
  // The xml prefix is bound by the XML standard itself and needs no declaration, while r in the
  // next line does.
  xmlAttr->SetAttribute(u"xml:space", u"preserve");
  xmlAttr->SetAttribute(u"r:id", u"rId1", u"urn:r");
  doc.AppendChild(*root, *same);
  doc.AppendChild(*root, *other);
  doc.AppendChild(*root, *plain);
  doc.AppendChild(*plain, *none);
  doc.AppendChild(*root, *xmlAttr);
  const std::string out = Save(doc);
  EXPECT_EQ(out,
            "<w:root xmlns:w=\"urn:w\"><w:same/><w:other xmlns:w=\"urn:other\"/>"
            "<plain xmlns=\"urn:default\"><none xmlns=\"\"/></plain>"
            "<w:x xmlns:r=\"urn:r\" xml:space=\"preserve\" r:id=\"rId1\"/></w:root>");
  const Reading back = Read(out);
  ASSERT_TRUE(back.ok);
  // The element named none comes back without a URI part, which shows that its empty declaration
  // cancelled the default namespace of its parent.
  EXPECT_EQ(back.elements, (std::vector<std::string>{"urn:w|root", "urn:w|same", "urn:other|other",
                                                      "urn:default|plain", "none", "urn:w|x"}));
}

TEST(DomDocument, ReplacesAnAttributeInPlaceAndMovesNodesOnAppend) {
  DomDocument doc;
  DomNode* root = doc.CreateElement(u"r", u"");
  doc.AppendChild(doc.Root(), *root);
  root->SetAttribute(u"a", u"1");
  root->SetAttribute(u"b", u"2");
  // Setting a name again changes the value but keeps the place, so a stays at index 0 and the
  // count stays 2.
  root->SetAttribute(u"a", u"3");
  ASSERT_EQ(root->AttributeCount(), 2u);
  EXPECT_EQ(root->AttributeName(0), u"a");
  EXPECT_EQ(root->AttributeValue(0), u"3");
  EXPECT_EQ(*root->FindAttribute(u"b"), u"2");
  EXPECT_EQ(root->FindAttribute(u"c"), nullptr);

  DomNode* x = doc.CreateElement(u"p:x", u"urn:p");
  DomNode* y = doc.CreateElement(u"y", u"");
  doc.AppendChild(*root, *x);
  doc.AppendChild(*root, *y);
  // x already hangs under root, so the append first takes it out there. Root is left with y alone.
  doc.AppendChild(*y, *x);  // moves
  EXPECT_EQ(root->ChildCount(), 1u);
  EXPECT_EQ(x->Parent(), y);
  EXPECT_EQ(x->Prefix(), u"p");
  EXPECT_EQ(x->LocalName(), u"x");
  // x lies below y, which lies below root, so this append would close a loop. It must be refused
  // before any link changes, since the checks that follow still use the tree.
  EXPECT_THROW(doc.AppendChild(*x, *root), kw::exception);  // a cycle
  DomDocument otherDoc;
  // A node can only be appended within the document that created it.
  EXPECT_THROW(doc.AppendChild(*root, *otherDoc.CreateElement(u"z", u"")), kw::exception);

  x->SetText(u"one");
  doc.AppendChild(*x, *doc.CreateText(u" two"));
  // Text() joins the text of all descendants in document order; here it comes from x, two levels
  // down.
  EXPECT_EQ(root->Text(), u"one two");
  // Releasing y takes x with it, so neither pointer may be used after this.
  doc.Release(y);
  EXPECT_EQ(root->ChildCount(), 0u);
  EXPECT_EQ(Save(doc), "<r a=\"3\" b=\"2\"/>");
}

TEST(DomDocument, ReleasedNodesAreReused) {
  DomDocument doc;
  DomNode* root = doc.CreateElement(u"r", u"");
  doc.AppendChild(doc.Root(), *root);
  DomNode* deep = root;
  // A release that called itself once per level could exhaust the stack on a chain this deep.
  for (int i = 0; i < 100000; ++i) {
    DomNode* c = doc.CreateElement(u"c", u"");
    doc.AppendChild(*deep, *c);
    deep = c;
  }
  doc.Release(root->FirstChild());
  // Created after the release, this element must show no children or name of a released node.
  DomNode* again = doc.CreateElement(u"n", u"");
  doc.AppendChild(*root, *again);
  EXPECT_EQ(Save(doc), "<r><n/></r>");
}


// Releasing runs in destructors of the writer trees: it must not need memory. Before, it
// collected the subtree and the free list in vectors, and a document released when memory
// had run out ended the process from a noexcept function (std::terminate).
// An address-space limit means nothing under the sanitizers, which reserve terabytes.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DOM_TEST_UNDER_SANITIZER 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(DOM_TEST_UNDER_SANITIZER)
// Scans the status file word by word for the VmSize entry, whose number is in kilobytes. Returns 0
// when the file cannot be opened or has no such entry, and the caller must treat that as unknown.
size_t AddressSpaceBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  size_t kb = 0;
  while (status >> key) {
    if (key == "VmSize:") {
      status >> kb;
      break;
    }
  }
  return kb * 1024;
}

// Builds a wide and a deep subtree, leaves 1 MB of address space, releases both; exits 0
// when that worked.
void ReleaseWithoutHeadroom() {
  DomDocument doc;
  DomNode* root = doc.CreateElement(u"r", u"");
  doc.AppendChild(doc.Root(), *root);
  DomNode* wide = doc.CreateElement(u"w", u"");
  doc.AppendChild(*root, *wide);
  // At eight bytes a pointer, a list of these 400000 nodes would take 3.2 MB, more than the 1 MB
  // that will be left.
  for (int i = 0; i < 400000; ++i) doc.AppendChild(*wide, *doc.CreateElement(u"c", u""));
  DomNode* deep = root;
  for (int i = 0; i < 400000; ++i) {
    DomNode* c = doc.CreateElement(u"d", u"");
    doc.AppendChild(*deep, *c);
    deep = c;
  }
  const size_t now = AddressSpaceBytes();
  if (now == 0) std::_Exit(0);  // no /proc: nothing to show
  // Measured after both subtrees are built, so the limit squeezes the releases and not the
  // construction.
  const rlimit limit{now + (1u << 20), now + (1u << 20)};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(0);
  doc.Release(wide);
  // With the wide subtree gone, the first child is the top of the deep chain.
  doc.Release(root->FirstChild());
  // _Exit runs no destructors, so the result rests on the two releases alone and not on tearing
  // down the document.
  std::_Exit(root->HasChildNodes() ? 1 : 0);
}

TEST(DomDocumentDeathTest, ReleaseNeedsNoMemory) {
  // The death test runs the function in a child process, so the lowered limit does not stay with
  // the other tests.
  EXPECT_EXIT(ReleaseWithoutHeadroom(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(DomDocument, SavedIntoASinkGivesTheSameTextInBoundedPieces) {
  // Frozen groups of paragraphs between plain ones, a large plain one among them.
  DomDocument doc;
  doc.AppendChild(doc.Root(), *doc.CreateProcessingInstruction(u"xml", u"version='1.0'"));
  DomNode* root = doc.CreateElement(u"w:document", u"urn:w");
  doc.AppendChild(doc.Root(), *root);
  DomNode* body = doc.CreateElement(u"w:body", u"urn:w");
  doc.AppendChild(*root, *body);
  // Every paragraph hangs directly under body, so this one chain, outermost first, fits all of
  // them.
  const DomNode* ancestors[] = {root, body};
  for (int group = 0; group < 300; ++group) {
    DomNode* p = doc.CreateElement(u"w:p", u"urn:w");
    doc.AppendChild(*body, *p);
    // Group 151 is odd and so is not frozen below: its 20000 runs, at least 27 bytes each, make
    // over 540000 bytes that are written node by node.
    for (int r = 0; r < (group == 151 ? 20000 : 12); ++r) {
      DomNode* run = doc.CreateElement(u"w:r", u"urn:w");
      doc.AppendChild(*p, *run);
      run->SetText(u"text & more " + std::u16string(static_cast<size_t>(r % 7), u'x'));
    }
    if (group % 2 == 0) doc.FreezeContent(*p, ancestors);
  }
  struct Pieces final : DomSaveSink {
    std::string text;
    size_t count = 0, largest = 0;
    void Write(std::string_view bytes) override {
      text += bytes;
      ++count;
      largest = std::max(largest, bytes.size());
    }
  } sink;
  doc.Save(sink);
  EXPECT_EQ(sink.text, Save(doc));
  EXPECT_GT(sink.count, 10u);
  EXPECT_TRUE(Read(sink.text).ok);
  // However large the part, no piece is much above the buffer's size.
  EXPECT_GT(sink.text.size(), 8 * DomWriter::kSinkChunk);
  // The extra 1024 bytes allow a piece to run a little past the chunk size before it is handed
  // over.
  EXPECT_LT(sink.largest, DomWriter::kSinkChunk + 1024);

  // A sink that cannot take more raises out of the save.
  struct Refusing final : DomSaveSink {
    // Far less than the large paragraph needs, so the sink refuses in the middle of the save. Its
    // exception must reach the caller with its type unchanged.
    size_t left = 100000;
    void Write(std::string_view bytes) override {
      if (bytes.size() > left) throw std::bad_alloc();
      left -= bytes.size();
    }
  } refusing;
  EXPECT_THROW(doc.Save(refusing), std::bad_alloc);
}

}  // namespace
}  // namespace kw
