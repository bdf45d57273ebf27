// Helpers of the document-level part tests: packages with a font table, a theme and a
// body built in memory, an import object that has read the package structure and runs
// the document-level passes one by one, and a font service to state the installed fonts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/error.h"
#include "import/import.h"
#include "import/import_test_support.h"
#include "parts/document_parts.h"
#include "platform/font_service_fake.h"

namespace partstest {

inline constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kStrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kStrictDrawingNs = "http://purl.oclc.org/ooxml/drawingml/main";

// w:fonts with the given w:font elements.
inline std::string FontTable(const std::string& fonts, const char* ns = kWordNs) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:fonts xmlns:w=")") + ns + "\">" +
         fonts + "</w:fonts>";
}

// a:theme with the given a:themeElements children.
inline std::string Theme(const std::string& elements, const char* ns = kDrawingNs) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a=")") + ns +
         R"(" name="Test"><a:themeElements>)" + elements + "</a:themeElements></a:theme>";
}

// A package whose main document relates the parts that are given (empty: none).
inline importtest::Parts DocumentParts(const std::string& body, const std::string& fontTable,
                                       const std::string& theme, const std::string& settings = {}) {
  importtest::Parts parts = importtest::MinimalParts(body);
  std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  if (!fontTable.empty()) {
    parts["word/fontTable.xml"] = fontTable;
    rels += R"(<Relationship Id="rId1" Type=")" + type + R"(fontTable" Target="fontTable.xml"/>)";
  }
  if (!theme.empty()) {
    parts["word/theme/theme1.xml"] = theme;
    rels += R"(<Relationship Id="rId2" Type=")" + type + R"(theme" Target="theme/theme1.xml"/>)";
  }
  if (!settings.empty()) {
    parts["word/settings.xml"] = settings;
    rels += R"(<Relationship Id="rId3" Type=")" + type + R"(settings" Target="settings.xml"/>)";
  }
  rels += "</Relationships>";
  parts["word/_rels/document.xml.rels"] = rels;
  return parts;
}

// An import object over a package, with its structure read; the document-level passes
// are then run by the test.
class PartsImport : public kw::CImport {
 public:
  static std::unique_ptr<PartsImport> Open(const importtest::Parts& parts) {
    return OpenBytes(importtest::BuildPackage(parts));
  }
  static std::unique_ptr<PartsImport> OpenBytes(std::vector<uint8_t> bytes) {
    auto package = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    auto settings = std::make_unique<std::vector<uint8_t>>(QX_SETTINGS_SIZE, 0);
    kw::StoreLE16(settings->data(), 1800);
    kw::StoreLE32(settings->data() + 234, static_cast<uint32_t>(package->size()));
    std::unique_ptr<PartsImport> import(new PartsImport(std::move(package), std::move(settings)));
    import->OpenImportSource();
    import->ReadContentTypes();
    import->ReadPackageRelationships();
    import->LocateMainDocument();
    return import;
  }
  void ReadFontsAndTheme() {
    kw::ImportFontTable(*this);
    kw::ImportThemePart(*this);
  }
  // Parses an XML document and calls `fn` for each element named `localName` while its
  // attributes can be read, as the element's start handler would.
  void ReadDocumentElements(std::string_view document, std::string_view localName,
                            std::function<void(kw::CImport&)> fn) {
    m_target = localName;
    m_fn = std::move(fn);
    m_passCode = kContentPass;
    m_startHandler = Handler(&PartsImport::OnElement);
    ParseXml(document);
  }
  // A part of the package, inflated; empty when the package lacks it.
  std::string PartText(std::u16string_view name) {
    ::Part part;
    if (!ReadPartByName(name, part)) return {};
    std::vector<uint8_t> bytes;
    InflatePart(part, bytes);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  PartsImport(std::unique_ptr<std::vector<uint8_t>> package, std::unique_ptr<std::vector<uint8_t>> settings)
      : CImport(kw::ImportArguments{0, QX_INVALID_FILE, package->data(), nullptr, settings->data(), 0}),
        m_package(std::move(package)),
        m_settingsRecord(std::move(settings)) {}
  void OnElement() {
    const kw::ElementFrame& f = CurrentFrame();
    if (f.elementId >= 0 && kw::ElementNameUtf8(f.elementId) == m_target) m_fn(*this);
    InstallChildHandler(Handler(&PartsImport::OnElement), Handler(&CImport::RestoreParentHandler));
  }
  std::string m_target;
  std::function<void(kw::CImport&)> m_fn;
  std::unique_ptr<std::vector<uint8_t>> m_package;
  std::unique_ptr<std::vector<uint8_t>> m_settingsRecord;
};

// Installs a font service for the lifetime of the object.
class ScopedFontService {
 public:
  explicit ScopedFontService(kw::FontService* service) : m_previous(kw::SetFontService(service)) {}
  ~ScopedFontService() { kw::SetFontService(m_previous); }
  ScopedFontService(const ScopedFontService&) = delete;
  ScopedFontService& operator=(const ScopedFontService&) = delete;

 private:
  kw::FontService* m_previous;
};

// A made-up font: its family names, code pages and glyph ranges.
inline kw::FakeFont MakeFont(std::vector<std::u16string> names, uint32_t csb0,
                             std::vector<std::pair<char32_t, char32_t>> glyphs = {{0x20, 0x7E}}) {
  kw::FakeFont f;
  for (auto& n : names) f.names.push_back({std::move(n)});
  f.signature.usb = {0x1, 0, 0, 0};
  f.signature.csb = {csb0, 0};
  f.glyphs = std::move(glyphs);
  return f;
}

// The fonts these tests assume: a check-box font, a face with a second family name, a
// Hebrew face and a fallback that unknown names are substituted with.
inline std::vector<kw::FakeFont> StandardFonts() {
  return {
      MakeFont({u"Fallback Sans"}, 0x1),
      MakeFont({u"MS Gothic", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"}, 0x20001, {{0x20, 0x7E}, {0x2610, 0x2612}}),
      MakeFont({u"Serif Family", u"Serif Family Condensed"}, 0x1FF, {{0x20, 0x7E}, {0x2610, 0x2610}}),
      MakeFont({u"David"}, 0x21, {{0x20, 0x7E}, {0x05D0, 0x05EA}}),
      MakeFont({u"Times New Roman"}, 0x1FF),
  };
}

}  // namespace partstest

namespace partstest {

// One host run of an imported document: its text, font face and character set.
struct RunView {
  std::u16string text;
  std::u16string face;
  uint8_t charset = 0;
  uint32_t colour = 0;
};

// The runs of every block of the main story of an imported package.
inline std::vector<RunView> ImportedRuns(const importtest::Parts& parts, uint16_t* code = nullptr) {
  const auto r = importtest::ImportParts(parts);
  if (code) *code = r.code;
  std::vector<RunView> runs;
  if (r.code != 0) return runs;
  std::span<const uint8_t> all(r.block);
  kw::ByteReader header(all);
  header.U16();
  const size_t blocks = header.U16();
  size_t offset = header.U32();
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t b = 0; b < blocks; ++b) {
    reader.Read(offset);
    const std::u16string text(reader.Text());
    for (size_t i = 0; i < reader.RunCount(); ++i) {
      const kw::HostRun run = reader.Run(i);
      RunView v;
      if (run.first >= 1 && size_t{run.first} - 1 + run.length <= text.size()) v.text = text.substr(run.first - 1u, run.length);
      const kw::HostFontEntry font = reader.Font(run.fontIndex - 1);
      v.charset = font.charset;
      if (auto ext = reader.FontExt(run.fontIndex - 1)) v.face = ext->FaceName();
      v.colour = run.colour;
      runs.push_back(std::move(v));
    }
    offset = reader.End();
  }
  return runs;
}

inline std::string Utf8(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
    else
      out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace partstest
