// Documents made by LibreOffice 7.4 and pandoc 2.17, and a package in the forms of the
// docx JS library: each imports under the option words a host uses, passes the driver's
// check, and agrees with what LibreOffice reads of it (recorded beside the fixture by
// fields_expected.py when the fixture was made).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "import/fields/field_test_support.h"

namespace {

using namespace fieldtest;

const std::string kDir = std::string(DOCX_TEST_DATA) + "/import/documents/";

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Line {
  std::string kind;
  std::vector<std::u16string> values;
};

std::vector<Line> Expectations(const std::string& name) {
  std::ifstream in(kDir + name + ".expected");
  std::vector<Line> lines;
  std::string text;
  while (std::getline(in, text)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(text.substr(start, tab - start));
    fields.push_back(text.substr(start));
    Line l;
    l.kind = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) {
      std::string v = fields[i];
      for (size_t p; (p = v.find("\\n")) != std::string::npos;) v.replace(p, 2, "\n");
      l.values.push_back(U(v));
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

Result ImportFile(const std::string& name, uint32_t options) {
  const auto package = ReadFile(kDir + name + ".docx");
  EXPECT_FALSE(package.empty());
  const auto r = importtest::ImportBytes(package, options);
  return Read(r.code, r.block);
}

bool StartsWith(std::u16string_view s, std::u16string_view p) { return s.substr(0, p.size()) == p; }

// A target as the import keeps it: LibreOffice resolves a relative relationship target
// against the part's folder (word/), the import against the document's, one "../" less;
// file-system paths take '\'.
std::u16string AsImported(std::u16string href) {
  if (StartsWith(href, u"../") && href.find(u':') == std::u16string::npos) {
    href.erase(0, 3);
    std::replace(href.begin(), href.end(), u'/', u'\\');
  }
  return href;
}

struct Link {
  uint8_t kind;
  std::u16string text, target;
};

std::vector<Link> Links(const Story& s) {
  std::vector<Link> out;
  uint32_t previous = 0;
  for (const auto& r : s.runs) {
    if (r.fieldId == previous) continue;
    previous = r.fieldId;
    if (r.kind != kw::fieldkind::kExternalLink && r.kind != kw::fieldkind::kBookmarkLink) continue;
    const Data* d = s.DataOf(r.fieldId);
    std::u16string target = d ? d->Units() : u"";
    if (!target.empty() && target.back() == u'\0') target.pop_back();
    if (r.kind == kw::fieldkind::kBookmarkLink) target = u"#" + target;
    out.push_back({r.kind, s.FieldText(r.fieldId), target});
  }
  return out;
}

class FieldDocument : public testing::TestWithParam<std::tuple<const char*, uint32_t>> {};

TEST_P(FieldDocument, ImportsAndAgreesWithLibreOffice) {
  const auto [name, options] = GetParam();
  const Result r = ImportFile(name, options);
  ASSERT_EQ(r.code, 0);
  const std::string out = testing::TempDir() + name + "-" + std::to_string(options) + ".host";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(r.block.data()), static_cast<std::streamsize>(r.block.size()));
  }
  const std::string command = std::string(DOCX_BIN_DIR) + "/docxfilter check " + out + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  const bool links = options & kLinks, ranges = options & kRanges;
  const bool typedForms = (options & kKeep) && !(options & kFormFields);
  const std::vector<Line> expected = Expectations(name);
  const std::vector<Link> imported = Links(r.main);

  // Links: every one the import made is one LibreOffice reads (text and target); with the
  // option for HYPERLINK fields every link outside the table of contents (a content
  // control, which is not imported yet) is made.
  size_t wanted = 0;
  for (const Line& l : expected) {
    if (l.kind != "href" || !l.values[2].empty()) continue;
    ++wanted;
    EXPECT_NE(r.main.text.find(l.values[0]), std::u16string::npos);  // the text never goes
  }
  for (const Link& link : imported) {
    bool found = false;
    for (const Line& l : expected)
      if (l.kind == "href" && l.values[0] == link.text && AsImported(l.values[1]) == link.target) found = true;
    EXPECT_TRUE(found) << std::string(link.text.begin(), link.text.end());
  }
  if (links) {
    EXPECT_EQ(imported.size(), wanted);
  }

  // Bookmarks: ranges over the text LibreOffice gives them (it ends a range that ends
  // between paragraphs inside the paragraph before); LibreOffice's own marks of its form
  // fields are the form fields; heading bookmarks that stand collapsed in the package
  // (LibreOffice's "__RefHeading__") and points are bookmark fields.
  std::vector<std::u16string> fieldNames;
  for (const auto* run : r.main.FieldRuns())
    if (run->kind == kw::fieldkind::kBookmark) {
      EXPECT_EQ(run->length, 0u);
      fieldNames.push_back(r.main.DataOf(run->fieldId)->Units());
    }
  std::vector<std::u16string> wantedFields;
  std::vector<Range> wantedRanges;
  for (const Line& l : expected) {
    if ((l.kind != "bookmark" && l.kind != "point") || StartsWith(l.values[0], u"__Fieldmark__")) continue;
    if (l.kind == "point" || StartsWith(l.values[0], u"__RefHeading__")) {
      wantedFields.push_back(l.values[0]);
      continue;
    }
    bool found = false;
    for (const Range& range : r.documentBookmarks) {
      if (range.name != l.values[0]) continue;
      std::u16string covered = r.main.text.substr(range.first, range.last - range.first);
      if (!covered.empty() && covered.back() == u'\n' && (l.values[1].empty() || l.values[1].back() != u'\n'))
        covered.pop_back();
      EXPECT_EQ(covered, l.values[1]);
      found = true;
    }
    EXPECT_EQ(found, ranges) << std::string(l.values[0].begin(), l.values[0].end());
    if (!ranges && links) wantedFields.push_back(l.values[0]);
  }
  if (!ranges) {
    EXPECT_TRUE(r.documentBookmarks.empty());
  }
  if (links) {
    std::sort(fieldNames.begin(), fieldNames.end());
    std::sort(wantedFields.begin(), wantedFields.end());
    EXPECT_EQ(fieldNames, wantedFields);
  } else {
    EXPECT_TRUE(fieldNames.empty());
  }

  // Footer page fields, in order.
  std::vector<uint8_t> pageFields, wantedPageFields;
  for (const auto* run : r.footer.FieldRuns()) pageFields.push_back(run->kind);
  for (const Line& l : expected)
    if (l.kind == "footer") wantedPageFields.push_back(l.values[0] == u"page-number" ? 3 : 9);
  EXPECT_EQ(pageFields, wantedPageFields);

  // Form fields, in order: host form fields with their states, or typed fields.
  std::vector<const RunInfo*> forms;
  for (const auto* run : r.main.FieldRuns())
    if (run->kind == kw::fieldkind::kTyped || (run->kind >= kw::fieldkind::kCheckBox && run->kind <= kw::fieldkind::kDate)) {
      const Data* d = r.main.DataOf(run->fieldId);
      if (run->kind == kw::fieldkind::kTyped && (!d || !StartsWith(d->Units(), u"FORM"))) continue;
      if (forms.empty() || forms.back()->fieldId != run->fieldId) forms.push_back(run);
    }
  size_t k = 0;
  for (const Line& l : expected) {
    if (l.kind != "checkbox" && l.kind != "textfield" && l.kind != "dropdown") continue;
    SCOPED_TRACE(l.kind);
    ASSERT_LT(k, forms.size());
    const RunInfo& run = *forms[k++];
    const std::u16string text = r.main.FieldText(run.fieldId);
    const Data* d = r.main.DataOf(run.fieldId);
    if (typedForms) {
      ASSERT_EQ(run.kind, kw::fieldkind::kTyped);
      const auto items = d->Items();
      const std::u16string type = l.kind == "checkbox" ? u"FORMCHECKBOX" : l.kind == "textfield" ? u"FORMTEXT" : u"FORMDROPDOWN";
      EXPECT_EQ(items.at(0), type);
      if (l.kind == "checkbox") {
        const bool checked = std::find(items.begin(), items.end(), u"w:default w:val=\"true\"") != items.end();
        EXPECT_EQ(checked, l.values[0] == u"checked");
      }
      if (l.kind == "textfield") {
        EXPECT_EQ(text, l.values[1]);
      }
      continue;
    }
    if (l.kind == "checkbox") {
      EXPECT_EQ(run.kind, kw::fieldkind::kCheckBox);
      EXPECT_EQ(text, l.values[0] == u"checked" ? u"\u2612" : u"\u2610");
    } else if (l.kind == "textfield") {
      EXPECT_EQ(run.kind, kw::fieldkind::kTextInput);
      EXPECT_EQ(text, l.values[1]);
    } else {
      EXPECT_EQ(run.kind, kw::fieldkind::kDropDown);
      std::u16string entries = l.values[0];
      std::replace(entries.begin(), entries.end(), u'|', u'\0');
      EXPECT_EQ(d->Units(), entries + std::u16string(2, u'\0'));
      const size_t selected = static_cast<size_t>(std::stoi(std::string(l.values[1].begin(), l.values[1].end())));
      std::vector<std::u16string> list;
      for (size_t p = 0, q; p <= l.values[0].size(); p = q + 1) {
        q = l.values[0].find(u'|', p);
        if (q == std::u16string::npos) q = l.values[0].size();
        list.push_back(l.values[0].substr(p, q - p));
      }
      EXPECT_EQ(text, list.at(selected));
    }
  }
  EXPECT_EQ(k, forms.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FieldDocument,
                         testing::Combine(testing::Values("fields-lo", "fields-pandoc"),
                                          testing::Values(0u, kHostKeeps, kKeep, kFormFields)));

// The forms of the docx JS library: field characters and instruction text in one run,
// table-of-contents anchors, simple fields.
TEST(FieldDocument, TheFormsOfTheDocxJsLibrary) {
  Package p;
  p.body = P("<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\">PAGEREF _Toc1 \\h</w:instrText>"
             "<w:fldChar w:fldCharType=\"separate\"/><w:t>3</w:t><w:fldChar w:fldCharType=\"end\"/></w:r>") +
           P("<w:hyperlink w:anchor=\"_Toc1\" w:history=\"1\">" + R("Chapter") + "</w:hyperlink>") +
           P("<w:bookmarkStart w:id=\"0\" w:name=\"_Toc1\"/>" + R("Chapter") + "<w:bookmarkEnd w:id=\"0\"/>") +
           P("<w:fldSimple w:instr=\"NUMPAGES\">" + R("1") + "</w:fldSimple>");
  p.stories = {{"footer1.xml", P("<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>"
                                 "<w:fldChar w:fldCharType=\"separate\"/><w:t>1</w:t><w:fldChar w:fldCharType=\"end\"/></w:r>")}};
  for (uint32_t options : {0u, kHostKeeps, kKeep, kFormFields}) {
    SCOPED_TRACE(options);
    Settings s;
    s.options = options;
    const Result r = Import(p.Build(), s);
    ASSERT_EQ(r.code, 0);
    // The internal anchor makes no link and no bookmark; kept, the cross-reference and
    // the page count are typed fields; else the page count leaves nothing in the body.
    EXPECT_EQ(r.main.text, std::u16string((options & kKeep) ? u"3\nChapter\nChapter\n1\n" : u"3\nChapter\nChapter\n") + u'\0');
    EXPECT_TRUE(r.documentBookmarks.empty());
    EXPECT_EQ(r.main.FieldCount(), (options & kKeep) ? 2u : 0u);
    ASSERT_EQ(r.footer.FieldRuns().size(), 1u);
    EXPECT_EQ(r.footer.FieldRuns()[0]->kind, kw::fieldkind::kPageNumber);
  }
}

}  // namespace
