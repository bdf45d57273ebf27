// Test helper: an import object that parses a small DrawingML snippet with one of the
// model readers as the handler of its document element, and resolves fills and lines on
// a drawing object of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drawing/dml/dml_model.h"
#include "drawing/drawing_objects.h"
#include "import/import.h"

namespace kw::dmltest {

inline constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kStrictDrawingNs = "http://purl.oclc.org/ooxml/drawingml/main";
inline constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Declarations for a snippet's document element: a (given namespace), r, and x (another).
inline std::string Declarations(const char* ns = kDrawingNs) {
  return std::string(" xmlns:a=\"") + ns + "\" xmlns:r=\"" + kRelationshipsNs + "\" xmlns:x=\"urn:other\"";
}

// "<a:name DECLARATIONS attributes>children</a:name>".
inline std::string Element(const std::string& name, const std::string& attributes, const std::string& children,
                           const char* ns = kDrawingNs) {
  return "<a:" + name + Declarations(ns) + (attributes.empty() ? "" : " " + attributes) + ">" + children + "</a:" +
         name + ">";
}

class DmlReader : public CImport {
 public:
  DmlReader() : CImport(ImportArguments{0, QX_INVALID_FILE, nullptr, nullptr, nullptr, 0}) {
    ProbeMsxmlVersion();
    Theme().defaultDrawingColour = kDefaultColour;
  }
  // What fills and lines without a colour get here (the theme's background 1 in a document).
  static constexpr uint32_t kDefaultColour = 0x00563412;

  // Parses `xml` and calls `read` for its document element.
  void Parse(const std::string& xml, std::function<void(DmlReader&)> read) {
    m_read = std::move(read);
    m_passCode = kContentPass;
    m_startHandler = Handler(&DmlReader::Root);
    ParseXml(xml);
  }
  void Root() {
    if (m_read) m_read(*this);
  }

  // The document element read by one reader into a new record.
  ooxml::EG_FillProperties Fill(const std::string& xml, bool* wasFill = nullptr) {
    ooxml::EG_FillProperties fill;
    Parse(xml, [&](DmlReader& r) {
      const bool taken = r.ReadFillProperties(fill);
      if (wasFill) *wasFill = taken && r.FillMarkSet();
    });
    return fill;
  }
  ooxml::CT_LineProperties Line(const std::string& xml) {
    ooxml::CT_LineProperties line;
    Parse(xml, [&](DmlReader& r) { r.ReadLineFromElement(line); });
    return line;
  }
  ooxml::ShapeProperties ShapeProperties(const std::string& xml) {
    ooxml::ShapeProperties spPr;
    Parse(xml, [&](DmlReader& r) { r.BeginShapeProperties(spPr); });
    return spPr;
  }
  ooxml::GroupShapeProperties GroupProperties(const std::string& xml) {
    ooxml::GroupShapeProperties grpSpPr;
    Parse(xml, [&](DmlReader& r) { r.ReadGroupShapeProperties(grpSpPr); });
    return grpSpPr;
  }
  // A colour choice (the children of the element).
  DrawingColor Colour(const std::string& xml) {
    DrawingColor colour;
    Parse(xml, [&](DmlReader& r) { r.ReadColorChoice(colour); });
    return colour;
  }

  // A theme part's elements read into this import's theme, as the theme pass reads them.
  void ReadTheme(const std::string& themeElements, const char* ns = kDrawingNs) {
    m_passCode = 7;
    m_startHandler = Handler(&CImport::ReadThemeRoot);
    ParseXml(std::string("<a:theme xmlns:a=\"") + ns + "\"><a:themeElements>" + themeElements +
             "</a:themeElements></a:theme>");
  }

  bool FillMarkSet() const { return (m_parseFlags & kTakenMark16) != 0; }

  // A fresh drawing object made current, optionally as a member of `parent`.
  std::shared_ptr<CFIShape> NewObject(CFIShape* parent = nullptr) {
    auto object = std::make_shared<CFIShape>();
    object->parent = parent;
    CurrentDrawing() = object;
    return object;
  }

 private:
  std::function<void(DmlReader&)> m_read;
};

inline uint32_t Rgb(uint32_t rrggbb) { return ((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | (rrggbb >> 16); }

}  // namespace kw::dmltest
