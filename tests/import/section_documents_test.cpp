// Documents with several sections, headers and footers: a LibreOffice document with
// first-page and even-page variants, columns and page borders, and small packages that
// share header parts between sections; long stories and many sections.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/host_format.h"
#include "host/host_records.h"
#include "import/import_test_support.h"
#include "import/section_reader.h"

namespace {

using namespace importtest;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectCheckPasses(const std::vector<uint8_t>& block, const std::string& name) {
  const std::string out = testing::TempDir() + name + ".host";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
  const std::string command = std::string(DOCX_BIN_DIR) + "/docxfilter check " + out + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

using K = kw::HostStoryKind;

TEST(SectionDocuments, LibreOfficeThreeSectionsWithAllHeaderKinds) {
  const auto package =
      ReadFile(std::string(DOCX_TEST_DATA) + "/../fixtures/import-sections/lo-three-sections.docx");
  ASSERT_FALSE(package.empty());
  const auto r = ImportBytes(package);
  ASSERT_EQ(r.code, 0);
  ExpectCheckPasses(r.block, "lo-three-sections");
  const HostDocument doc = ReadHostDocument(r.block);
  EXPECT_EQ(doc.text.substr(0, 31), u"First section, first paragraph.");
  ASSERT_EQ(doc.sections.size(), 3u);

  const SectionStories first = ReadSection(doc.sections[0]);
  EXPECT_EQ(first.texts.at(K::kDefaultHeader), u"Default header of part one");
  EXPECT_EQ(first.texts.at(K::kFirstHeader), u"First page header");
  EXPECT_EQ(first.texts.at(K::kDefaultFooter), u"Default footer of part one");
  EXPECT_EQ(first.texts.at(K::kFirstFooter), u"First page footer");
  // The settings hold w:evenAndOddHeaders: the even-page variants count.
  EXPECT_EQ(first.texts.at(K::kEvenHeader), u"Even header of part one");
  EXPECT_EQ(first.texts.at(K::kEvenFooter), u"Default footer of part one");
  EXPECT_TRUE(first.header.sectionFlags & kw::secrec::kFirstSectionTakenOver);

  const SectionStories wide = ReadSection(doc.sections[1]);
  EXPECT_EQ(wide.texts.at(K::kDefaultHeader), u"Header of the wide part");
  EXPECT_EQ(wide.texts.at(K::kDefaultFooter), u"Footer of the wide part");
  EXPECT_EQ(wide.texts.at(K::kEvenHeader), u"Header of the wide part");
  EXPECT_TRUE(wide.header.sectionFlags & kw::secrec::kLandscape);
  EXPECT_EQ(wide.columns.count, 2u);
  EXPECT_EQ(wide.columns.spacing, 566u);
  // Red single page borders measured from the text, on all four sides.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(wide.pageBorder.widths[i], 5u) << i;  // sz 2: (2 * 20 + 4) / 8, at least 5
    EXPECT_EQ(wide.pageBorder.distances[i], 120u) << i;
    EXPECT_EQ(wide.pageBorder.colours[i], 0x000000FFu) << i;
  }
  EXPECT_EQ(wide.pageBorder.flags & 1u, 1u);
  EXPECT_EQ(wide.pageBorder.flags & 6u, 6u);  // the border surrounds header and footer

  const SectionStories plain = ReadSection(doc.sections[2]);
  EXPECT_EQ(plain.columns.count, 1u);
}

TEST(SectionDocuments, PandocDocumentWithTheHeadersOfItsReference) {
  // pandoc keeps the header and footer parts of its reference document (the LibreOffice
  // document above) for its one section.
  const auto package =
      ReadFile(std::string(DOCX_TEST_DATA) + "/../fixtures/import-sections/pandoc-reference-headers.docx");
  ASSERT_FALSE(package.empty());
  const auto r = ImportBytes(package);
  ASSERT_EQ(r.code, 0);
  ExpectCheckPasses(r.block, "pandoc-reference-headers");
  const HostDocument doc = ReadHostDocument(r.block);
  EXPECT_EQ(doc.text, std::u16string(u"Title\nA paragraph written by pandoc.\nAnother bold one.\n\0", 56));
  ASSERT_EQ(doc.sections.size(), 1u);
  const SectionStories s = ReadSection(doc.sections[0]);
  EXPECT_EQ(s.texts.at(K::kDefaultHeader), u"Default header of part one");
  EXPECT_EQ(s.texts.at(K::kFirstHeader), u"First page header");
  EXPECT_EQ(s.texts.at(K::kDefaultFooter), u"Default footer of part one");
}

// A package with header and footer parts, in-memory.
Parts WithStories(const std::string& body, const std::map<std::string, std::string>& stories,
                  const std::string& settings = "") {
  Parts parts = MinimalParts(body);
  std::string types = kContentTypes;
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  int n = 1;
  for (const auto& [name, xml] : stories) {
    const bool header = name.rfind("header", 0) == 0;
    const std::string type = header ? "header" : "footer";
    types.insert(types.find("</Types>"),
                 "<Override PartName=\"/word/" + name + "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                     type + "+xml\"/>");
    rels += "<Relationship Id=\"s" + std::to_string(n++) + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
            type + "\" Target=\"" + name + "\"/>";
    const std::string root = header ? "hdr" : "ftr";
    parts["word/" + name] = "<w:" + root + " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + xml +
                            "</w:" + root + ">";
  }
  if (!settings.empty()) {
    types.insert(types.find("</Types>"),
                 R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)");
    rels += R"(<Relationship Id="st" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)";
    parts["word/settings.xml"] =
        R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" + settings + "</w:settings>";
  }
  rels += "</Relationships>";
  parts["[Content_Types].xml"] = types;
  parts["word/_rels/document.xml.rels"] = rels;
  std::string& doc = parts["word/document.xml"];
  doc.insert(doc.find("<w:body>"), "");
  doc.replace(doc.find("<w:document "), 12,
              "<w:document xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" ");
  return parts;
}

std::string Ref(const char* kind, const char* type, int id) {
  return std::string("<w:") + kind + "Reference w:type=\"" + type + "\" r:id=\"s" + std::to_string(id) + "\"/>";
}
std::string Para(const std::string& text, const std::string& sectPr = "") {
  return "<w:p>" + (sectPr.empty() ? "" : "<w:pPr><w:sectPr>" + sectPr + "</w:sectPr></w:pPr>") + "<w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

TEST(SectionDocuments, SharedPartsBecomeInheritedStoriesAndLinks) {
  // Stories are numbered s1, s2, ... in the order of their names.
  const std::map<std::string, std::string> stories{{"header1.xml", Para("Alpha")}, {"header2.xml", Para("Beta")}};
  const std::string body = Para("one", Ref("header", "default", 1)) + Para("two", Ref("header", "default", 1)) +
                           Para("three", Ref("header", "default", 2)) + Para("four") +
                           "<w:sectPr>" + Ref("header", "default", 1) + "</w:sectPr>";
  const auto r = ImportParts(WithStories(body, stories));
  ASSERT_EQ(r.code, 0);
  ExpectCheckPasses(r.block, "shared-headers");
  const HostDocument doc = ReadHostDocument(r.block);
  ASSERT_EQ(doc.sections.size(), 4u);
  const SectionStories s1 = ReadSection(doc.sections[0]), s2 = ReadSection(doc.sections[1]),
                       s3 = ReadSection(doc.sections[2]), s4 = ReadSection(doc.sections[3]);
  EXPECT_EQ(s1.texts.at(K::kDefaultHeader), u"Alpha");
  // Section 2 names the same part: read once, taken over from section 1.
  EXPECT_EQ(s2.texts.count(K::kDefaultHeader), 0u);
  EXPECT_TRUE(s2.header.sectionFlags & 0x00010000u);
  EXPECT_EQ(s3.texts.at(K::kDefaultHeader), u"Beta");
  // Section 4 goes back to the part of section 1: a link to it.
  EXPECT_EQ(s4.texts.count(K::kDefaultHeader), 0u);
  EXPECT_EQ(s4.header.links[0], 1u);
}

TEST(SectionDocuments, EvenPageReferencesCountOnlyWithTheSetting) {
  const std::map<std::string, std::string> stories{{"header1.xml", Para("Odd")}, {"header2.xml", Para("Even")}};
  const std::string body = Para("x") + "<w:sectPr>" + Ref("header", "default", 1) + Ref("header", "even", 2) + "</w:sectPr>";
  for (bool setting : {false, true}) {
    SCOPED_TRACE(setting);
    const auto r = ImportParts(WithStories(body, stories, setting ? "<w:evenAndOddHeaders/>" : "<w:zoom w:percent=\"90\"/>"));
    ASSERT_EQ(r.code, 0);
    ExpectCheckPasses(r.block, "even-headers");
    const SectionStories s = ReadSection(ReadHostDocument(r.block).sections[0]);
    EXPECT_EQ(s.texts.at(K::kDefaultHeader), u"Odd");
    EXPECT_EQ(s.texts.count(K::kEvenHeader), setting ? 1u : 0u);
    if (setting) {
      EXPECT_EQ(s.texts.at(K::kEvenHeader), u"Even");
    }
  }
}

TEST(SectionDocuments, ReferenceOrderRules) {
  const std::map<std::string, std::string> stories{
      {"header1.xml", Para("First")}, {"header2.xml", Para("Second")}, {"header3.xml", Para("Untyped")}};
  const auto untyped = [](int id) { return "<w:headerReference r:id=\"s" + std::to_string(id) + "\"/>"; };
  struct Case {
    std::string refs;
    std::u16string expected;
  } cases[] = {
      {Ref("header", "default", 1) + Ref("header", "default", 2), u"Second"},  // a later one replaces
      {Ref("header", "default", 1) + untyped(3), u"First"},                     // an untyped one does not
      {untyped(3), u"Untyped"},                                                 // but counts as default
      {Ref("header", "odd", 1), u"First"},                                      // an unknown type too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refs);
    const auto r = ImportParts(WithStories(Para("x") + "<w:sectPr>" + c.refs + "</w:sectPr>", stories));
    ASSERT_EQ(r.code, 0);
    const SectionStories s = ReadSection(ReadHostDocument(r.block).sections[0]);
    ASSERT_EQ(s.texts.count(K::kDefaultHeader), 1u);
    EXPECT_EQ(s.texts.at(K::kDefaultHeader), c.expected);
  }
}

TEST(SectionDocuments, MismatchedRootsAndMissingPartsReadNothing) {
  // A header reference to a part whose root is a footer, and one to a missing part.
  Parts parts = WithStories(Para("x") + "<w:sectPr>" + Ref("header", "default", 1) + Ref("footer", "default", 2) +
                                "</w:sectPr>",
                            {{"header1.xml", Para("H")}, {"header2.xml", Para("F")}});
  parts["word/header1.xml"] = R"(<w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p/></w:ftr>)";
  const auto r = ImportParts(parts);
  ASSERT_EQ(r.code, 0);
  const SectionStories s = ReadSection(ReadHostDocument(r.block).sections[0]);
  EXPECT_TRUE(s.texts.empty());  // and the footer reference points at a header relationship
}

TEST(SectionDocuments, MissingAndMalformedHeaderParts) {
  Parts parts = WithStories(Para("x") + "<w:sectPr>" + Ref("header", "default", 1) + "</w:sectPr>",
                            {{"header1.xml", Para("H")}});
  // A part the package names but does not hold reads nothing.
  Parts missing = parts;
  missing.erase("word/header1.xml");
  auto r = ImportParts(missing);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(ReadSection(ReadHostDocument(r.block).sections[0]).texts.empty());
  // Malformed XML in a header fails the import as in any other part.
  parts["word/header1.xml"] = R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p>)";
  r = ImportParts(parts);
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.block.empty());
}

TEST(SectionDocuments, LongHeaderIsCutAtItsLastParagraphThatFits) {
  std::string header;
  for (int i = 0; i < 70; ++i) header += Para(std::string(999, static_cast<char>('a' + i % 26)));
  const auto r = ImportParts(WithStories(Para("x") + "<w:sectPr>" + Ref("header", "default", 1) + "</w:sectPr>",
                                         {{"header1.xml", header}}));
  ASSERT_EQ(r.code, 0);
  ExpectCheckPasses(r.block, "long-header");
  const SectionStories s = ReadSection(ReadHostDocument(r.block).sections[0]);
  const std::u16string& text = s.texts.at(K::kDefaultHeader);
  // 65 whole paragraphs of 1000 characters fit; the 66th would end beyond 65534.
  EXPECT_EQ(text.size() + 1, 65u * 1000u);
}

TEST(SectionDocuments, HeaderAtTheBlockLimit) {
  // At most 65534 characters may stand before a block's final mark: a paragraph whose end
  // mark would be the 65535th character does not fit.
  struct Case {
    size_t characters;
    size_t kept;
  } cases[] = {{65533, 65533}, {65534, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.characters);
    const auto r = ImportParts(WithStories(Para("x") + "<w:sectPr>" + Ref("header", "default", 1) + "</w:sectPr>",
                                           {{"header1.xml", Para(std::string(c.characters, 'h'))}}));
    ASSERT_EQ(r.code, 0);
    ExpectCheckPasses(r.block, "header-limit");
    const SectionStories s = ReadSection(ReadHostDocument(r.block).sections[0]);
    EXPECT_EQ(s.texts.at(K::kDefaultHeader).size(), c.kept);
  }
}

TEST(SectionDocuments, LongBodySplitsAndReassemblesToTheSameText) {
  std::string body;
  std::u16string expected;
  for (int i = 0; i < 260; ++i) {
    std::string line = "p" + std::to_string(i) + ":" + std::string(400 + i % 7, static_cast<char>('a' + i % 26));
    body += Para(line, i == 130 ? "<w:cols w:num=\"2\"/>" : "");
    expected += std::u16string(line.begin(), line.end()) + u'\n';
  }
  // One paragraph longer than a block without any line break: split inside it.
  const std::string giant(70000, 'z');
  body += Para(giant);
  expected += std::u16string(giant.begin(), giant.end()) + u'\n';
  ASSERT_GT(expected.size(), 100000u);
  const auto r = ImportParts(MinimalParts(body + "<w:sectPr/>"));
  ASSERT_EQ(r.code, 0);
  ExpectCheckPasses(r.block, "long-body");
  const HostDocument doc = ReadHostDocument(r.block);
  EXPECT_GT(doc.blockCount, 5u);
  // Block texts joined: each block but the last ends with the story's final mark, and the
  // forced split inside the long paragraph adds one paragraph end at 64000 characters into it.
  std::u16string joined;
  for (char16_t c : doc.text)
    if (c != u'\0') joined.push_back(c);
  std::u16string want = expected;
  const size_t giantStart = expected.size() - 1 - giant.size();
  want.insert(giantStart + 64000, u"\n");
  ASSERT_EQ(joined.size(), want.size());
  EXPECT_TRUE(joined == want);
  EXPECT_EQ(doc.sections.size(), 2u);
}

TEST(SectionDocuments, ManySectionsAndRunsFinishInReasonableTime) {
  std::string body;
  for (int i = 0; i < 70000; ++i) body += R"(<w:p><w:pPr><w:sectPr/></w:pPr></w:p>)";
  auto start = std::chrono::steady_clock::now();
  auto r = ImportParts(MinimalParts(body + "<w:sectPr/>"));
  // More sections than the host's 16-bit count: refused cleanly.
  EXPECT_EQ(r.code, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  // Just within the count: every section is written.
  body.clear();
  for (int i = 0; i < 60000; ++i) body += R"(<w:p><w:pPr><w:sectPr/></w:pPr></w:p>)";
  start = std::chrono::steady_clock::now();
  r = ImportParts(MinimalParts(body + "<w:sectPr/>"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadHostDocument(r.block).sections.size(), 60001u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  body.clear();
  for (int i = 0; i < 100000; ++i)
    body += "<w:r><w:rPr>" + std::string(i % 2 ? "<w:b/>" : "<w:i/>") + "</w:rPr><w:t>r" + std::to_string(i % 10) + "</w:t></w:r>";
  start = std::chrono::steady_clock::now();
  r = ImportParts(MinimalParts("<w:p>" + body + "</w:p><w:sectPr/>"));
  EXPECT_EQ(r.code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
