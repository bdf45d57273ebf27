// Test support for the export.
#include "export/export_harness.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>

#include "package/zip_package.h"
#include "package/zip_part.h"

namespace kw::test {

const std::string& ExportResult::Part(const std::string& name) const {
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
  if (out) {
    const auto* data = static_cast<const uint8_t*>(HostGlobalLock(out));
    result.package.assign(data, data + HostGlobalSize(out));
    HostGlobalUnlock(out);
    HostGlobalFree(out);
    result.parts = ReadArchive(result.package);
  }
  return result;
}

ImportResult ImportToMemory(const std::vector<uint8_t>& package) {
  ImportResult result;
  QxHandle in = HostGlobalAlloc(QX_GHND, package.size());
  if (!package.empty()) std::memcpy(HostGlobalLock(in), package.data(), package.size());
  HostGlobalUnlock(in);
  std::vector<uint8_t> settings(QX_SETTINGS_SIZE, 0);
  settings[0] = 1800 & 0xFF;
  settings[1] = 1800 >> 8;
  uint64_t slot = 0;
  result.code = QX_Import(in, QX_INVALID_FILE, nullptr, &slot, settings.data(), 0);
  HostGlobalFree(in);
  if (result.code == 0 && slot) {
    result.produced = true;
    const auto* data = static_cast<const uint8_t*>(HostGlobalLock(slot));
    result.host.assign(data, data + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return result;
}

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

std::vector<std::string> NormaliseRelationshipIds(std::vector<std::string> texts) {
  std::map<std::string, int> numbers;
  const std::regex id("rId[0-9]+");
  for (std::string& text : texts) {
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), id);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      out.append(text, last, static_cast<size_t>(it->position()) - last);
      auto [pos, added] = numbers.emplace(it->str(), static_cast<int>(numbers.size()) + 1);
      out += "rId" + std::to_string(pos->second);
      last = static_cast<size_t>(it->position() + it->length());
    }
    out.append(text, last, std::string::npos);
    text = std::move(out);
  }
  return texts;
}

std::vector<std::string> ParagraphTexts(const std::string& xml) {
  std::vector<std::string> out;
  const std::regex token("<w:p[ >/]|</w:p>|<w:(?:t|delText)[^>]*>([^<]*)</w:(?:t|delText)>|<w:p/>");
  bool open = false;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
    const std::string m = it->str();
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
  m_previous = SetFontService(m_service.get());
}

FakeFonts::~FakeFonts() { SetFontService(m_previous); }

ExportTest::ExportTest() {
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace kw::test
