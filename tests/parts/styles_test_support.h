// Helpers of the styles and numbering tests: packages with a styles and a numbering part,
// imported through the public entry point, and what the host document says of each
// paragraph (its text, list part and style) and of each host style.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_document.h"
#include "host/host_records.h"
#include "import/import.h"
#include "import/import_test_support.h"

namespace stylestest {

inline constexpr const char* kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

inline std::string Styles(const std::string& inner) { return std::string("<w:styles ") + kW + ">" + inner + "</w:styles>"; }
inline std::string Numbering(const std::string& inner) {
  return std::string("<w:numbering ") + kW + ">" + inner + "</w:numbering>";
}

// A paragraph with the given w:pPr children and text.
inline std::string P(const std::string& pPr, const std::string& text = "x") {
  return "<w:p>" + (pPr.empty() ? std::string() : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}
inline std::string NumPr(int numId, int ilvl = 0) {
  return "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" + std::to_string(numId) +
         "\"/></w:numPr>";
}

// The parts of a package whose main document names a styles and a numbering part (each
// left out when its text is empty).
inline importtest::Parts PackageParts(const std::string& body, const std::string& styles, const std::string& numbering) {
  importtest::Parts parts = importtest::MinimalParts(body);
  std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  if (!styles.empty()) {
    rels += R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    parts["word/styles.xml"] = styles;
  }
  if (!numbering.empty()) {
    rels += R"(<Relationship Id="rN" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)";
    parts["word/numbering.xml"] = numbering;
  }
  parts["word/_rels/document.xml.rels"] = rels + "</Relationships>";
  return parts;
}

struct Paragraph {
  std::u16string text;
  kw::HostParagraphFormatExt list;
  uint16_t style = 0;
  bool Numbered() const { return list.listKind != 1; }
};

struct Imported {
  uint16_t code = 0xFFFF;
  std::vector<uint8_t> block;
  std::vector<Paragraph> paragraphs;  // of the main story
  std::vector<std::u16string> blockNames;  // names the list parts of the first block refer to
  std::vector<kw::HostStyleRecord> styles;
  std::vector<std::u16string> docNames;  // the document record's name list

  const kw::HostStyleRecord* Style(uint16_t index) const {
    return index != 0 && index <= styles.size() ? &styles[index - 1] : nullptr;
  }
  const kw::HostStyleRecord* StyleNamed(std::u16string_view name) const {
    for (const auto& s : styles)
      if (s.name == name) return &s;
    return nullptr;
  }
  std::u16string BlockName(uint16_t index) const {
    return index != 0 && index <= blockNames.size() ? blockNames[index - 1] : std::u16string();
  }
  std::vector<const Paragraph*> Numbered() const {
    std::vector<const Paragraph*> out;
    for (const auto& p : paragraphs)
      if (p.Numbered()) out.push_back(&p);
    return out;
  }
};

inline Imported Read(const importtest::ImportResult& r) {
  Imported out;
  out.code = r.code;
  out.block = r.block;
  if (r.code != 0 || r.block.empty()) return out;
  std::span<const uint8_t> all(out.block);
  kw::ByteReader h(all);
  h.U16();
  const size_t blocks = h.U16();
  size_t offset = h.U32();
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t b = 0; b < blocks; ++b) {
    reader.Read(offset, kw::HostBlockReader::kCollectNames);
    const std::u16string text(reader.Text());
    for (size_t i = 0; i < reader.ParagraphCount(); ++i) {
      const kw::HostParagraph hp = reader.Paragraph(i);
      Paragraph p;
      if (hp.first >= 1 && hp.last >= hp.first && hp.last <= text.size())
        p.text = text.substr(hp.first - 1, hp.last - hp.first);
      if (auto x = reader.ParagraphFormatExt(hp.formatIndex - 1)) p.list = *x;
      if (auto x = reader.ParagraphExt(i)) p.style = x->styleIndex;
      out.paragraphs.push_back(p);
    }
    if (b == 0) out.blockNames = reader.Names();
    offset = reader.End();
  }
  h.Seek(offset + 4);
  const uint32_t size = h.U32();
  const auto rec = all.subspan(h.Position(), size);
  kw::ByteReader hr(rec);
  const auto header = kw::HostDocRecordHeader::Read(hr);
  kw::ByteReader sr(rec);
  sr.Seek(size_t{header.headerSize} + header.titleLength + header.locationLength);
  for (size_t i = 0; i < header.styleCount; ++i) out.styles.push_back(kw::HostStyleRecord::Read(sr));
  kw::LoadNameList(rec, out.docNames);
  return out;
}

inline Imported Import(const std::string& body, const std::string& styles, const std::string& numbering = "") {
  return Read(importtest::ImportParts(PackageParts(body, styles, numbering)));
}

// The import object after a whole import, for what the host document does not show.
struct KeptImport {
  std::vector<uint8_t> package;
  std::vector<uint8_t> settings;
  uint64_t slot = 0;
  std::unique_ptr<kw::CImport> import;
  explicit KeptImport(const importtest::Parts& parts) : package(importtest::BuildPackage(parts)), settings(QX_SETTINGS_SIZE) {
    kw::StoreLE16(settings.data(), 1800);
    kw::StoreLE32(settings.data() + 234, static_cast<uint32_t>(package.size()));
    import = std::make_unique<kw::CImport>(
        kw::ImportArguments{0, QX_INVALID_FILE, package.data(), &slot, settings.data(), 0});
    import->ImportDocument();
  }
  ~KeptImport() {
    if (slot) HostGlobalFree(slot);
  }
};

}  // namespace stylestest
