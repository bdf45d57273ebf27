// The writer tree: indentation, dropping empty containers, namespace URIs and declarations,
// finishing and freeing deep trees.
#include "xml/wml_dom_tree.h"

#include <gtest/gtest.h>

#include "frame/error.h"

#include <string>
#include <vector>

#include "xml/dom_attributes.h"

namespace kw {
namespace {

const std::string kDeclaration = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n";
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Saved(CWmlDomTree& tree) {
  std::string out;
  SaveDomToStream(tree, out);
  return out;
}

TEST(WmlDomTree, IndentsOneLinePerElementWithOneTabPerLevel) {
  for (bool declareOnRoot : {true, false}) {
    SCOPED_TRACE(declareOnRoot ? "declared on the root" : "declared on save");
    CWmlDomTree tree(nullptr);
    if (declareOnRoot) {
      tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
    } else {
      tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {});
    }
    AppendElement(&tree, El::background, u"w");
    CWmlDomNode* b = AppendElement(&tree, El::body, u"w");
    AppendElement(b, El::p, u"w");
    FinishAndFreeTree(&tree);
    EXPECT_EQ(Saved(tree), kDeclaration + "<w:document xmlns:w=\"" + kW +
                               "\">\n\t<w:background/>\n\t<w:body>\n\t\t<w:p/>\n\t</w:body>\n</w:document>");
  }
}

TEST(WmlDomTree, ContentTypesRootGetsItsDefaultNamespaceOnSave) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(Id(El::Types), u"", NamespaceUri(Ns::ContentTypes));
  CWmlDomNode* d = AppendElement(&tree, El::Default);
  SetAttributeString(ElementOf(d), At::Extension, u"rels");
  SetAttributeString(ElementOf(d), At::ContentType, u"application/vnd.openxmlformats-package.relationships+xml");
  FinishAndFreeTree(&tree);
  EXPECT_EQ(Saved(tree), kDeclaration +
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
                             "\t<Default Extension=\"rels\" "
                             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
                             "</Types>");
}

TEST(WmlDomTree, ANamespaceNotDeclaredInScopeIsDeclaredWhereItIsUsed) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain, Ns::Relationships},
                         u"w14 w15");
  CWmlDomNode* drawing = AppendElement(&tree, El::drawing, u"w");
  CWmlDomNode* graphic = AppendElement(drawing, El::graphic, u"a", NamespaceUri(Ns::DrawingMain));
  CWmlDomNode* data = AppendElement(graphic, El::graphicData, u"a");  // inherits the a: namespace
  SetPrefixedAttributeString(ElementOf(data), At::id, u"r", u"rId00001");
  FinishAndFreeTree(&tree);
  const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  EXPECT_EQ(Saved(tree),
            kDeclaration +
                "<w:document xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" xmlns:w=\"" +
                kW + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "mc:Ignorable=\"w14 w15\">\n"
                "\t<w:drawing>\n\t\t<a:graphic xmlns:a=\"" +
                a + "\">\n\t\t\t<a:graphicData r:id=\"rId00001\"/>\n\t\t</a:graphic>\n\t</w:drawing>\n</w:document>");
}

TEST(WmlDomTree, AnEmptyContainerIsDroppedEvenWithAttributes) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* p = AppendElement(&tree, El::p, u"w");
  CWmlDomNode* pPr = AppendElement(p, El::pPr, u"w");
  SetAttributeInt(ElementOf(pPr), u"w:x", 1);
  EXPECT_EQ(DiscardEmptyElement(pPr), nullptr);
  CWmlDomNode* rPr = AppendElement(p, El::rPr, u"w");
  AppendElement(rPr, El::b, u"w");
  EXPECT_EQ(DiscardEmptyElement(rPr), rPr);
  EXPECT_EQ(DiscardEmptyElement(&tree), &tree);  // the top of a tree is never dropped
  CWmlDomNode* t = AppendElement(p, El::t, u"w");
  SetElementText(t, u"only text");
  EXPECT_EQ(DiscardEmptyElement(t), nullptr);  // text does not count as a child
  EXPECT_EQ(p->CountChildren(), 1u);
  FinishAndFreeTree(&tree);
  EXPECT_EQ(Saved(tree), kDeclaration + "<w:document xmlns:w=\"" + kW +
                             "\">\n\t<w:p>\n\t\t<w:rPr>\n\t\t\t<w:b/>\n\t\t</w:rPr>\n\t</w:p>\n</w:document>");
}

TEST(WmlDomTree, FinishingTwiceChangesNothing) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* body = AppendElement(&tree, El::body, u"w");
  SetElementIntegerText(AppendElement(body, El::t, u"w"), -42);
  FinishAndFreeTree(&tree);
  const std::string once = Saved(tree);
  FinishAndFreeTree(&tree);
  FinishSubtree(&tree, true);
  EXPECT_EQ(Saved(tree), once);
  EXPECT_NE(once.find("<w:t>-42</w:t>"), std::string::npos);
  EXPECT_TRUE(tree.Closed());
}

TEST(WmlDomTree, IndentationStopsAt254Tabs) {
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* node = &tree;
  for (int i = 0; i < 300; ++i) node = AppendElement(node, El::sdt, u"w");
  EXPECT_EQ(node->Depth(), 300u);
  FinishAndFreeTree(&tree);
  const std::string out = Saved(tree);
  EXPECT_NE(out.find("\n" + std::string(254, '\t') + "<w:sdt/>"), std::string::npos);
  EXPECT_EQ(out.find(std::string(255, '\t')), std::string::npos);
  EXPECT_EQ(IndentationText(0), u"\n");
}

TEST(WmlDomTree, VeryDeepTreesAreFinishedSavedAndFreedWithoutRecursion) {
  for (int depth : {50000, 300000}) {
    const bool finish = depth == 50000;  // the saved text of deeper trees is all indentation
    CWmlDomTree tree(nullptr);
    tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
    CWmlDomNode* node = &tree;
    for (int i = 0; i < depth; ++i) node = AppendElement(node, El::sdt, u"w");
    if (finish) {
      FinishAndFreeTree(&tree);
      EXPECT_GT(Saved(tree).size(), static_cast<size_t>(depth) * 9);
    }
    // Unfinished, the tree and its nodes are freed when it goes.
  }
}

TEST(WmlDomTree, ADeepChainFinishedLevelByLevelStaysLinear) {
  // Each level's content holds the level below: frozen at every level, the bytes would be
  // copied once per level above them.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  std::vector<CWmlDomNode*> chain{&tree};
  for (int i = 0; i < 100000; ++i) chain.push_back(AppendElement(chain.back(), El::sdt, u"w"));
  for (size_t i = chain.size(); i-- > 1;) FinishAndFreeTree(chain[i]);
  FinishAndFreeTree(&tree);
  const std::string out = Saved(tree);
  EXPECT_NE(out.find("\n\t\t\t<w:sdt>\n" + std::string(4, '\t') + "<w:sdt>"), std::string::npos);
  EXPECT_NE(out.find(std::string(254, '\t') + "<w:sdt/>"), std::string::npos);
}

TEST(WmlDomTree, OwningPartPassesToEveryNode) {
  auto* part = reinterpret_cast<CWmlPackagePart*>(uintptr_t{0x1000});
  auto tree = CreatePartDomTree(part);
  tree->CreateRootElement(El::hdr, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* p = AppendElement(tree.get(), El::p, u"w");
  EXPECT_EQ(AppendElement(p, El::r, u"w")->OwningPart(), part);
  EXPECT_EQ(AppendElement(nullptr, El::r, u"w"), nullptr);
  EXPECT_THROW(AppendElement(p, 536, u"w"), kw::exception);
  EXPECT_THROW(tree->CreateRootElement(El::hdr, u"w", NamespaceUri(Ns::WordMain), {}), kw::exception);
}

TEST(WmlDomTree, DocumentBuiltDirectlyOnNodes) {
  auto document = CreateDomDocument();
  WriteXmlDeclaration(*document);
  const Ns declarations[] = {Ns::StrictDrawingMain, Ns::StrictWordprocessingDrawing};
  DomNode* root = CreateRootElementNode(*document, Id(El::document), u"w", NamespaceUri(Ns::StrictWordMain),
                                        declarations);
  AppendDomChild(&document->Root(), root);
  DomNode* wsp = AppendElementToNode(*document, root, El::wsp, u"wp", NamespaceUri(Ns::StrictWordprocessingDrawing));
  DomNode* spPr = AppendElementToNode(*document, wsp, El::spPr, u"wp");
  EXPECT_EQ(spPr->NamespaceUri(), NamespaceUri(Ns::StrictWordprocessingDrawing));
  AppendDomChild(nullptr, spPr);
  std::string out;
  document->Save(out);
  EXPECT_EQ(out, kDeclaration +
                     "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
                     "xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" "
                     "xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\"><wp:wsp><wp:spPr/></wp:wsp>"
                     "</w:document>");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A body of paragraphs with properties, runs and a drawing in another namespace; `early`
// finishes each paragraph as soon as it is written, and within it the properties and the
// first run (a node is finished early only after the siblings before it).
void WriteBody(CWmlDomTree& tree, bool declareOnRoot, bool early, int paragraphs) {
  if (declareOnRoot) {
    tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain, Ns::Relationships},
                           u"w14");
  } else {
    tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {});
  }
  CWmlDomNode* body = AppendElement(&tree, El::body, u"w");
  for (int i = 0; i < paragraphs; ++i) {
    CWmlDomNode* p = AppendElement(body, El::p, u"w");
    CWmlDomNode* pPr = AppendElement(p, El::pPr, u"w");
    SetPrefixedAttributeInt(AppendElement(pPr, El::jc, u"w"), At::val, u"w", i);
    if (early) FinishAndFreeTree(pPr);
    CWmlDomNode* r = AppendElement(p, El::r, u"w");
    SetElementText(AppendElement(r, El::t, u"w"), u"a < b & \"c\"");
    if (early) FinishAndFreeTree(r);
    CWmlDomNode* drawing = AppendElement(AppendElement(p, El::r, u"w"), El::drawing, u"w");
    CWmlDomNode* graphic = AppendElement(drawing, El::graphic, u"a", NamespaceUri(Ns::DrawingMain));
    SetPrefixedAttributeString(AppendElement(graphic, El::graphicData, u"a"), At::id, u"r", u"rId1");
    if (early) FinishAndFreeTree(p);
  }
  AppendElement(body, El::sectPr, u"w");
  FinishAndFreeTree(&tree);
}

TEST(WmlDomTree, ParagraphsFinishedAsTheyAreWrittenSaveTheSameBytes) {
  for (bool declareOnRoot : {true, false}) {
    SCOPED_TRACE(declareOnRoot ? "declared on the root" : "declared on save");
    CWmlDomTree whole(nullptr);
    WriteBody(whole, declareOnRoot, false, 3);
    CWmlDomTree early(nullptr);
    WriteBody(early, declareOnRoot, true, 3);
    const std::string expected = Saved(whole);
    EXPECT_EQ(Saved(early), expected);
    EXPECT_EQ(Saved(early), expected);  // saving does not use anything up
    EXPECT_NE(expected.find("\n\t\t<w:p>\n\t\t\t<w:pPr>\n\t\t\t\t<w:jc w:val=\"2\"/>"), std::string::npos);
  }
}

TEST(WmlDomTree, AFinishedParagraphKeepsItsBytesNotItsNodes) {
  // Before, every element and indentation of every paragraph stayed a node until the part
  // was saved: about 40 nodes per paragraph here.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* body = AppendElement(&tree, El::body, u"w");
  constexpr int kParagraphs = 2000;
  for (int i = 0; i < kParagraphs; ++i) {
    CWmlDomNode* p = AppendElement(body, El::p, u"w");
    CWmlDomNode* tabs = AppendElement(AppendElement(p, El::pPr, u"w"), El::tabs, u"w");
    for (int t = 0; t < 14; ++t) SetPrefixedAttributeInt(AppendElement(tabs, El::tab, u"w"), At::pos, u"w", t * 720);
    SetElementText(AppendElement(AppendElement(p, El::r, u"w"), El::t, u"w"), u"x");
    FinishAndFreeTree(p);
    // A finished paragraph still counts as holding elements: it is not dropped as empty.
    ASSERT_EQ(DiscardEmptyElement(p), p);
  }
  // The element and the markup of each paragraph (the indentation is no node).
  EXPECT_LT(tree.GetDocument().LiveNodeCount(), size_t{2} * kParagraphs + 20);
  AppendElement(body, El::sectPr, u"w");
  FinishAndFreeTree(&tree);
  const std::string out = Saved(tree);
  EXPECT_NE(out.find("\t\t\t\t\t<w:tab w:pos=\"9360\"/>\n\t\t\t\t</w:tabs>\n\t\t\t</w:pPr>"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\t\t<w:sectPr/>\n\t</w:body>\n</w:document>"));
}

TEST(WmlDomTree, TextBeforeChildElementsKeepsTheIndentationAfterIt) {
  for (bool early : {false, true}) {
    // Finished early, the paragraph is not the last child when its tree is finished, so no
    // indentation follows it.
    SCOPED_TRACE(early ? "finished early" : "finished with the tree");
    CWmlDomTree tree(nullptr);
    tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
    CWmlDomNode* p = AppendElement(&tree, El::p, u"w");
    SetElementText(p, u"abc");
    AppendElement(p, El::r, u"w");
    AppendElement(p, El::r, u"w");
    if (early) FinishAndFreeTree(p);
    FinishAndFreeTree(&tree);
    EXPECT_EQ(Saved(tree), kDeclaration + "<w:document xmlns:w=\"" + kW +
                               "\">\n\t<w:p>abc\n\t\t<w:r/>\n\t\t<w:r/>\n\t</w:p>" + (early ? "" : "\n") +
                               "</w:document>");
  }
}

TEST(WmlDomTree, ANameBufferReusedWithOtherTextGivesTheOtherName) {
  // Names are found again by the address of their text; a buffer that changed in place
  // must not bring back the name it held before.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* node = AppendElement(&tree, El::p, u"w");
  std::u16string name = u"abc";
  std::u16string prefix = u"w";
  SetPrefixedAttributeString(ElementOf(node), std::u16string_view(name), prefix, u"1");
  name[0] = u'x';
  SetPrefixedAttributeString(ElementOf(node), std::u16string_view(name), prefix, u"2");
  prefix[0] = u'v';
  SetPrefixedAttributeString(ElementOf(node), std::u16string_view(name), prefix, u"3");
  FinishAndFreeTree(&tree);
  EXPECT_NE(Saved(tree).find("<w:p w:abc=\"1\" w:xbc=\"2\" v:xbc=\"3\"/>"), std::string::npos);
}

TEST(WmlDomTree, ATableNameWithAnotherPrefixOrNamespaceIsWrittenAsSuch) {
  // Table names are found again by their table index and prefix, and an element repeating
  // the namespace of the one before skips the check of its declaration: neither may carry
  // a name or a declaration over to an element whose prefix or namespace differs.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  std::u16string prefix = u"w";
  auto add = [&](std::u16string_view p, std::u16string_view uri, const char16_t* value) {
    CWmlDomNode* node = AppendElement(&tree, El::p, p, uri);
    SetPrefixedAttributeString(ElementOf(node), At::val, p, value);
  };
  add(prefix, {}, u"1");
  add(u"a", u"urn:a", u"2");
  prefix[0] = u'v';
  add(prefix, u"urn:v", u"3");
  add(u"w", u"urn:other", u"4");
  add(u"w", {}, u"5");
  add(u"w", NamespaceUri(Ns::WordMain), u"6");
  add({}, NamespaceUri(Ns::WordMain), u"7");
  FinishAndFreeTree(&tree);
  EXPECT_EQ(Saved(tree), kDeclaration + "<w:document xmlns:w=\"" + kW + "\">\n\t<w:p w:val=\"1\"/>" +
                             "\n\t<a:p xmlns:a=\"urn:a\" a:val=\"2\"/>\n\t<v:p xmlns:v=\"urn:v\" v:val=\"3\"/>" +
                             "\n\t<w:p xmlns:w=\"urn:other\" w:val=\"4\"/>\n\t<w:p w:val=\"5\"/>" +
                             "\n\t<w:p w:val=\"6\"/>\n\t<p xmlns=\"" + kW + "\" val=\"7\"/>\n</w:document>");
}

TEST(WmlDomTree, FrozenContentSavedUnderAnotherScopeIsRefused) {
  // The frozen bytes rely on the declarations in scope when they were made; saving them
  // where those differ would write wrong or missing declarations, so it raises instead.
  CWmlDomTree tree(nullptr);
  tree.CreateRootElement(El::document, u"w", NamespaceUri(Ns::WordMain), {Ns::WordMain});
  CWmlDomNode* body = AppendElement(&tree, El::body, u"w");
  CWmlDomNode* p = AppendElement(body, El::p, u"w");
  AppendElement(p, El::r, u"w");
  FinishAndFreeTree(p);
  ASSERT_EQ(ElementOf(p).ChildCount(), 1u);
  EXPECT_EQ(ElementOf(p).FirstChild()->Type(), DomNodeType::kMarkup);
  EXPECT_EQ(tree.GetDocument().Markup(*ElementOf(p).FirstChild()), "\n\t\t\t<w:r/>\n\t\t");
  SetAttributeString(ElementOf(&tree), u"xmlns:w", u"urn:other");  // changed after the freeze
  FinishAndFreeTree(&tree);
  std::string out;
  EXPECT_THROW(SaveDomToStream(tree, out), kw::exception);
}

}  // namespace
}  // namespace kw
