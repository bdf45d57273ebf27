// Test support for the export.
#include "export/export_harness.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>

#include "host/host_document_description.h"
#include "package/zip_package.h"
#include "package/zip_part.h"

namespace kw::test {

// Runs the export and the import on memory blocks and turns their results into plain values:
// bytes, a map from part name to text, and flags. Export results pass through ReadArchive, and
// parts with tables are checked against the table rules on the way, so every test that exports
// through here also tests its tables. The other functions reduce XML to short texts with regular
// expressions, which suits the exporter's own output and is no general parser. The fixture and
// FakeFonts set up state of the whole process, namely the time zone and the font service.
const std::string& ExportResult::Part(const std::string& name) const {
  // Static because Part returns a reference, which must stay valid when the name is not found.
  static const std::string kNone;
  auto it = parts.find(name);
  return it == parts.end() ? kNone : it->second;
}

ExportResult ExportToMemory(const std::vector<uint8_t>& hostDocument, void* settings) {
  ExportResult result;
  QxHandle in = HostGlobalAlloc(QX_GHND, hostDocument.size());
  if (!hostDocument.empty()) std::memcpy(HostGlobalLock(in), hostDocument.data(), hostDocument.size());
  HostGlobalUnlock(in);
  QxHandle out = 0;
  result.code = QX_Export(in, QX_INVALID_FILE, &out, settings, &result.size);
  HostGlobalFree(in);
  // Goes by the handle, so after a failed export without a block the package and the parts stay
  // empty.
  if (out) {
    const auto* data = static_cast<const uint8_t*>(HostGlobalLock(out));
    result.package.assign(data, data + HostGlobalSize(out));
    HostGlobalUnlock(out);
    HostGlobalFree(out);
    result.parts = ReadArchive(result.package);
    for (const auto& [name, xml] : result.parts) {
      if (!name.starts_with("word/") || xml.find("<w:tbl>") == std::string::npos) continue;
      const std::string broken = TableRuleViolations(xml);
      // Reports without stopping, so the caller still gets the result and can run its own checks.
      if (!broken.empty()) ADD_FAILURE() << name << ": " << broken;
    }
  }
  return result;
}

std::string TableRuleViolations(const std::string& xml) {
  // The tags that matter, in document order; a stack of the open tables, rows, cells and
  // paragraphs.
  const std::regex tag(R"re(<(/?)w:(tbl|tr|tc|p|gridCol|gridSpan|gridBefore|gridAfter)\b([^>]*?)(/?)>)re");
  // Digits only: an attribute that is absent or not a plain number counts as 0, so a w:gridSpan
  // without a usable value is reported as a cell spanning 0 columns.
  const std::regex val(R"re(w:val="(\d+)")re");
  struct Open {
    std::string kind;
    long grid = 0;       // tables: their w:gridCol count
    long sum = 0;        // rows: the columns covered so far
    // A cell without w:gridSpan covers one column.
    long span = 1;       // cells: their span
    std::string last;    // cells: the kind of their last block
  };
  std::vector<Open> stack;
  std::string out;
  size_t rows = 0;
  auto value = [&](const std::string& attributes) {
    std::smatch m;
    return std::regex_search(attributes, m, val) ? std::stol(m[1]) : 0L;
  };
  // Searches from the top of the stack, so the cells and columns of a nested table count for that
  // table and not for the outer one. The pointer is good only until the stack changes.
  auto innermost = [&](const char* kind) -> Open* {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  };
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
    const bool closing = (*it)[1].length() > 0;
    const bool empty = (*it)[4].length() > 0;
    const std::string name = (*it)[2];
    const std::string attributes = (*it)[3];
    // Counts every such tag, which fits the self-closing form in which these elements are written.
    if (name == "gridCol") {
      if (Open* t = innermost("tbl")) ++t->grid;
      continue;
    }
    if (name == "gridSpan") {
      if (Open* c = innermost("tc")) c->span = value(attributes);
      continue;
    }
    if (name == "gridBefore" || name == "gridAfter") {
      if (Open* r = innermost("tr")) r->sum += value(attributes);
      continue;
    }
    if (!closing) {
      // Recorded only when the cell is the direct parent. A nested table therefore leaves "tbl"
      // here, and the cell breaks the rule unless a paragraph follows.
      if (!stack.empty() && stack.back().kind == "tc") stack.back().last = name;
      // A self-closing tag has no closing tag to take it off the stack again.
      if (!empty) stack.push_back({name, 0, 0, 1, {}});
      continue;
    }
    // Ends the scan, because the counts are worthless once the nesting is wrong.
    if (stack.empty() || stack.back().kind != name) return "unbalanced </w:" + name + ">";
    Open done = stack.back();
    stack.pop_back();
    if (name == "tc") {
      if (done.span < 1) out += "a cell spans " + std::to_string(done.span) + " columns; ";
      if (done.last != "p") out += "a cell ends with " + (done.last.empty() ? "nothing" : "w:" + done.last) + "; ";
      // The cell is already off the stack, so this finds the row that holds it. The span is added
      // only now because w:gridSpan comes inside the cell.
      if (Open* r = innermost("tr")) r->sum += done.span;
    } else if (name == "tr") {
      ++rows;
      // With three w:gridCol, cells of span 2 and 1 fit, and so does a w:gridBefore of 1 with a
      // cell of span 2. Rows are numbered as they close, so those of a nested table come before
      // the row around it.
      const Open* t = innermost("tbl");
      if (t && done.sum != t->grid)
        out += "row " + std::to_string(rows) + " covers " + std::to_string(done.sum) + " of " +
               std::to_string(t->grid) + " grid columns; ";
    }
  }
  return out;
}

ImportResult ImportToMemory(const std::vector<uint8_t>& package, uint32_t options) {
  ImportResult result;
  QxHandle in = HostGlobalAlloc(QX_GHND, package.size());
  if (!package.empty()) std::memcpy(HostGlobalLock(in), package.data(), package.size());
  HostGlobalUnlock(in);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  // 1800 is 0x0708, stored low byte first as 08 07. The option word below is laid out the same
  // way.
  settings[0] = 1800 & 0xFF;
  settings[1] = 1800 >> 8;
  for (int b = 0; b < 4; ++b) settings[194 + b] = static_cast<uint8_t>(options >> (8 * b));
  uint64_t slot = 0;
  result.code = QX_Import(in, QX_INVALID_FILE, nullptr, &slot, settings.data(), 0);
  HostGlobalFree(in);
  // `produced` needs both code 0 and a block, so a test that asserts it may read `host`.
  if (result.code == 0 && slot) {
    result.produced = true;
    const auto* data = static_cast<const uint8_t*>(HostGlobalLock(slot));
    result.host.assign(data, data + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return result;
}

// An archive that does not open gives an empty map, and an entry that cannot be unpacked is left
// out, so both look like missing parts to a test.
std::map<std::string, std::string> ReadArchive(const std::vector<uint8_t>& archive) {
  std::map<std::string, std::string> parts;
  ZipPackage zip;
  if (!zip.OpenFromMemory(archive.data(), archive.size())) return parts;
  for (const auto& [name, entry] : zip.Entries()) {
    std::vector<uint8_t> bytes;
    if (entry.GetData(bytes) != ZipStatus::kOk) continue;
    parts[name] = std::string(bytes.begin(), bytes.end());
  }
  return parts;
}

// Renumbers the ids by first appearance over all texts together: rId57, rId60, rId57 become rId1,
// rId2, rId1. The result depends on the order of the texts, which therefore has to be the same for
// every comparison.
std::vector<std::string> NormaliseRelationshipIds(std::vector<std::string> texts) {
  std::map<std::string, int> numbers;
  const std::regex id("rId[0-9]+");
  for (std::string& text : texts) {
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), id);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      out.append(text, last, static_cast<size_t>(it->position()) - last);
      // emplace leaves a known id alone, and the size is read before the insertion, so a new id
      // gets the next free number.
      auto [pos, added] = numbers.emplace(it->str(), static_cast<int>(numbers.size()) + 1);
      out += "rId" + std::to_string(pos->second);
      last = static_cast<size_t>(it->position() + it->length());
    }
    out.append(text, last, std::string::npos);
    // Replaced only after the loop, because the iterators still point into the old text.
    text = std::move(out);
  }
  return texts;
}

// Gives one string per paragraph, empty ones included, with the inserted and the deleted text
// joined in document order. Text outside a paragraph is dropped, and entities such as &amp; stay
// as they are written.
std::vector<std::string> ParagraphTexts(const std::string& xml) {
  std::vector<std::string> out;
  const std::regex token("<w:p[ >/]|</w:p>|<w:(?:t|delText)[^>]*>([^<]*)</w:(?:t|delText)>|<w:p/>");
  bool open = false;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
    const std::string m = it->str();
    // A self-closing paragraph matches as "<w:p/". It adds an empty string but opens nothing, as
    // no closing tag will follow.
    if (m.rfind("<w:p/", 0) == 0 || (m.rfind("<w:p", 0) == 0 && m.size() >= 5 && m[4] == '/')) {
      out.emplace_back();
    } else if (m.rfind("<w:p", 0) == 0) {
      out.emplace_back();
      open = true;
    } else if (m == "</w:p>") {
      open = false;
    } else if (open) {
      out.back() += (*it)[1].str();
    }
  }
  return out;
}

// Writes the markup as a short line: ^ and / for the start and end of a paragraph, [text], {, |
// and } for the parts of a field and (code) for its instruction. A paragraph with a PAGE field
// showing 1 becomes ^{(PAGE)|[1]}/.
std::string MarkupTokens(const std::string& xml) {
  const std::regex token(
      R"re(<w:t(?: [^>]*)?>([^<]*)</w:t>|<w:bookmarkStart w:id="(\d+)" w:name="([^"]*)"/>|<w:bookmarkEnd w:id="(\d+)"/>|)re"
      R"re(<w:permStart w:id="(\d+)"( w:ed="([^"]*)"| w:edGrp="[^"]*")[^>]*/>|<w:permEnd w:id="(\d+)"/>|)re"
      R"re(<w:fldChar w:fldCharType="(begin|separate|end)"/>|<w:instrText[^>]*>([^<]*)</w:instrText>|</w:p>|(<w:p[ >]))re");
  // End marks carry only an id, so the names are remembered from the start marks. An end without
  // an earlier start shows its id instead, as in </bm#7>, which makes a wrong order visible.
  std::map<std::string, std::string> bookmarks, editors;
  std::string out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      out += "[" + m[1].str() + "]";
    } else if (m[2].matched) {
      bookmarks[m[2].str()] = m[3].str();
      out += "<bm:" + m[3].str() + ">";
    } else if (m[4].matched) {
      auto b = bookmarks.find(m[4].str());
      out += b == bookmarks.end() ? "</bm#" + m[4].str() + ">" : "</bm:" + b->second + ">";
    } else if (m[5].matched) {
      // Group 7 is set only for a single editor; a range for an editor group is shown as *.
      const std::string ed = m[7].matched ? m[7].str() : "*";
      editors[m[5].str()] = ed;
      out += "<perm:" + ed + ">";
    } else if (m[8].matched) {
      auto e = editors.find(m[8].str());
      out += e == editors.end() ? "</perm#" + m[8].str() + ">" : "</perm:" + e->second + ">";
    } else if (m[9].matched) {
      const std::string t = m[9].str();
      out += t == "begin" ? "{" : t == "separate" ? "|" : "}";
    } else if (m[10].matched) {
      out += "(" + m[10].str() + ")";
    } else if (m[11].matched) {
      out += "^";
    } else {
      out += "/";
    }
  }
  return out;
}

// A failed export is reported but not fatal here, and the caller then gets an empty string.
std::string ExportedBody(std::string_view description, ExportResult* result) {
  ExportResult r = ExportToMemory(BuildHostDocument(ParseHostDescription(description)));
  EXPECT_EQ(r.code, 0);
  if (result) *result = r;
  return r.Part("word/document.xml");
}

// Moves on by one character after a hit, so overlapping hits count: "aa" occurs twice in "aaa".
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

HostDescDocument OneSection(HostDescStory story) {
  HostDescDocument doc;
  doc.body = std::move(story);
  doc.sections.emplace_back();
  return doc;
}

namespace {
FakeFont TestFont(std::u16string name, uint32_t csb0, uint8_t charset, uint8_t pitchFamily,
                  std::array<uint8_t, 10> panose) {
  FakeFont f;
  f.names = {{std::move(name), 0x0409}};
  f.signature.usb = {0xE0002EFF, 0xC000785B, 0x00000009, 0};
  f.signature.csb = {csb0, 0};
  // The character set goes into both the signature and the metrics, so the two agree whichever one
  // is asked.
  f.signature.charset = charset;
  f.metrics.charset = charset;
  f.metrics.pitchAndFamily = pitchFamily;
  f.panose = panose;
  f.glyphs = {{0x20, 0x24F}};
  return f;
}
}  // namespace

FakeFonts::FakeFonts() {
  std::vector<FakeFont> fonts = {
      TestFont(u"Arial", 0x1, 0, 0x21, {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}),
      TestFont(u"Times New Roman", 0x1, 0, 0x11, {2, 2, 6, 3, 5, 4, 5, 2, 3, 4}),
      TestFont(u"Symbol", 0x80000000u, 2, 0x11, {5, 5, 1, 2, 1, 7, 6, 2, 5, 7}),
      TestFont(u"Courier New", 0x1, 0, 0x30, {2, 7, 3, 9, 2, 2, 5, 2, 4, 4}),
  };
  m_service = std::make_unique<FakeFontService>(std::move(fonts), 0);
  // The service is installed as a bare pointer, so m_service must own it for as long as it is in
  // use.
  m_previous = SetFontService(m_service.get());
}

// Puts the earlier service back before the members are destroyed, so no pointer to the fake one
// stays installed.
FakeFonts::~FakeFonts() { SetFontService(m_previous); }

ExportTest::ExportTest() {
  setenv("TZ", "UTC", 1);
  // Makes the C library read the changed TZ, so that local times do not depend on the machine. The
  // setting is not undone after the test.
  tzset();
}

}  // namespace kw::test
