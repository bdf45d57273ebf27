// Helpers of the drawing tests: a package whose main document relates pictures and
// custom-XML parts, opened by an import that has read its structure, and small pictures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_objects.h"
#include "import/import.h"
#include "parts/document_parts_support.h"

namespace drawingtest {

inline constexpr const char* kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Relationship {
  std::string id;
  std::string type;  // after kRelTypes ("image", "customXml", ...), or a whole URI
  std::string target;
  bool external = false;
};

// A package with the given relationships of word/document.xml, extra parts and
// content-type Overrides (part name -> content type); Defaults for the common pictures.
inline importtest::Parts PictureParts(const std::vector<Relationship>& rels, const importtest::Parts& extra,
                                      const std::map<std::string, std::string>& overrides = {}) {
  importtest::Parts parts = importtest::MinimalParts("<w:p/>");
  std::string types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)"
                      R"(<Default Extension="png" ContentType="image/png"/>)"
                      R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
                      R"(<Default Extension="wmf" ContentType="image/x-wmf"/>)"
                      R"(<Default Extension="emf" ContentType="image/x-emf"/>)"
                      R"(<Default Extension="bin" ContentType="image/unknown"/>)"
                      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
  for (const auto& [name, type] : overrides)
    types += "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
  types += "</Types>";
  parts["[Content_Types].xml"] = types;
  std::string r = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& rel : rels) {
    const std::string type = rel.type.find("://") == std::string::npos ? kRelTypes + rel.type : rel.type;
    r += "<Relationship Id=\"" + rel.id + "\" Type=\"" + type + "\" Target=\"" + rel.target + "\"" +
         (rel.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  r += "</Relationships>";
  parts["word/_rels/document.xml.rels"] = r;
  for (const auto& [name, bytes] : extra) parts[name] = bytes;
  return parts;
}

inline std::unique_ptr<partstest::PartsImport> OpenImport(const importtest::Parts& parts) {
  return partstest::PartsImport::Open(parts);
}

inline std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::vector<uint8_t> AsBytes(std::string_view s) { return {s.begin(), s.end()}; }
inline std::string XmlOf(const kw::CFObj& o) {
  return o.xmlDocument.Empty() ? std::string()
                               : std::string(reinterpret_cast<const char*>(o.xmlDocument.Data()), o.xmlHeader.length);
}

// Gives the object its XML data as the stored-drawing writer does.
inline void SetXml(kw::CFObj& o, std::string_view xml) {
  const uint32_t n = static_cast<uint32_t>(xml.size());
  if (n) std::copy(xml.begin(), xml.end(), o.xmlDocument.Resize(n, kw::SharedByteBuffer::kDiscardContents));
  o.xmlHeader.length = n;
}

// The smallest enhanced metafile the filter recognises: its 88-byte header record.
inline std::vector<uint8_t> MinimalEmf() {
  std::vector<uint8_t> b(88, 0);
  kw::StoreLE32(b.data(), 1);
  kw::StoreLE32(b.data() + 4, 88);
  kw::StoreLE32(b.data() + 40, 0x464D4520);
  return b;
}

}  // namespace drawingtest
