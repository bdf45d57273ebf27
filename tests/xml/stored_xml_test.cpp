// The read-back tree of stored markup.
#include "xml/stored_xml.h"

#include <gtest/gtest.h>

#include "frame/utf16.h"
#include "xml/vocabulary.h"

namespace kw {
namespace {

// Loads small documents from UTF-16 and UTF-8 input and walks the resulting nodes to check kinds,
// order, names, namespace ids and text. The second argument of Load decides whether white space
// standing alone between elements becomes text nodes. Every Load replaces what the document held,
// and one that fails leaves it empty, so nodes from an earlier Load must not be used after the
// next.
std::u16string U(std::string_view s) { return WidenAscii(s); }

TEST(StoredXml, ElementsTextCommentsAndInstructionsInOrder) {
  StoredXmlDocument doc;
  ASSERT_TRUE(doc.Load(U("<?xml version=\"1.0\"?><!--top--><w:sdt xmlns:w=\"http://schemas.openxmlformats.org/"
                         "wordprocessingml/2006/main\" w:val=\"v&amp;\" plain=\"p\"><!--c--><?pi d?>"
                         "<w:sdtPr>a<![CDATA[b]]>c</w:sdtPr></w:sdt>"),
                       true));
  // The comment and the w:sdt element; the XML declaration does not become a node.
  ASSERT_EQ(doc.ChildCount(), 2u);
  EXPECT_EQ(doc.Child(0).Kind(), StoredNodeKind::Comment);
  const StoredXmlNode* root = doc.DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->LocalName(), u"sdt");
  EXPECT_EQ(root->ElementId(), Id(El::sdt));
  EXPECT_EQ(root->NamespaceId(), Id(Ns::WordMain));
  // The declaration is not an attribute.
  ASSERT_EQ(root->Attributes().size(), 2u);
  EXPECT_EQ(root->Attributes()[0].localName, u"val");
  EXPECT_EQ(root->Attributes()[0].nsId, Id(Ns::WordMain));
  EXPECT_EQ(root->Attributes()[0].value, u"v&");
  EXPECT_EQ(root->Attributes()[1].nsId, kNoNamespace);
  ASSERT_EQ(root->ChildCount(), 3u);
  EXPECT_EQ(root->Child(0).Kind(), StoredNodeKind::Comment);
  EXPECT_EQ(root->Child(0).LocalName(), u"");
  EXPECT_EQ(root->Child(1).Kind(), StoredNodeKind::ProcessingInstruction);
  EXPECT_EQ(root->Child(1).LocalName(), u"pi");
  const StoredXmlNode& pr = root->Child(2);
  // Plain text and CDATA that touch are joined: "a", "b" and "c" arrive as one text node.
  ASSERT_EQ(pr.ChildCount(), 1u);
  EXPECT_EQ(pr.Child(0).Text(), u"abc");
}

TEST(StoredXml, WhiteSpaceBetweenElementsIsDroppedOnlyWhenAsked) {
  const std::u16string text = U("<d><a>\n\t<b/>\n</a><c xml:space=\"preserve\"> </c><e> x </e></d>");
  StoredXmlDocument kept, dropped;
  ASSERT_TRUE(kept.Load(text, true));
  ASSERT_TRUE(dropped.Load(text, false));
  // Three children: the text "\n\t", the element b and the text "\n".
  EXPECT_EQ(kept.DocumentElement()->Child(0).ChildCount(), 3u);
  const StoredXmlNode& a = dropped.DocumentElement()->Child(0);
  ASSERT_EQ(a.ChildCount(), 1u);
  EXPECT_EQ(a.Child(0).LocalName(), u"b");
  EXPECT_EQ(dropped.DocumentElement()->Child(1).ChildCount(), 1u);  // xml:space keeps it
  EXPECT_EQ(dropped.DocumentElement()->Child(2).Child(0).Text(), u" x ");
}

TEST(StoredXml, Utf8BytesWithAByteOrderMark) {
  // The literal is split before "e" because a hex escape takes every hex digit that follows: \x9Fe
  // would be read as one number.
  const std::string bytes = "\xEF\xBB\xBF<wp:wsp xmlns:wp=\"urn:x\" name=\"Gr\xC3\xB6\xC3\x9F" "e\"/>";
  StoredXmlDocument doc;
  ASSERT_TRUE(doc.Load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), false));
  EXPECT_EQ(doc.DocumentElement()->FindAttribute(u"name")->value, u"Gr\u00F6\u00DFe");
  // The id comes from the URI, and urn:x is not in the vocabulary; the familiar prefix wp does not
  // count.
  EXPECT_EQ(doc.DocumentElement()->NamespaceId(), kUnlistedNamespace);
}

TEST(StoredXml, RefusedInputLeavesAnEmptyDocument) {
  StoredXmlDocument doc;
  ASSERT_TRUE(doc.Load(U("<a/>"), true));
  // In turn: an unclosed element, a DOCTYPE, an undeclared prefix, no input at all, and two root
  // elements.
  for (const char* bad : {"<a>", "<!DOCTYPE a><a/>", "<p:a/>", "", "<a/><b/>"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(doc.Load(U(bad), true));
    EXPECT_EQ(doc.DocumentElement(), nullptr);
    EXPECT_EQ(doc.ChildCount(), 0u);
  }
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<a>";
  EXPECT_FALSE(doc.Load(U(deep), true));
}

}  // namespace
}  // namespace kw
