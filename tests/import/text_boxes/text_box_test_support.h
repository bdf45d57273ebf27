// Helpers of the text-box tests: an import run on the import object itself, so that the
// tests can read what the host document does not carry yet: the drawing objects anchored in
// the stories and each text box's own story.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_objects.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "frame/utf16.h"
#include "host/host_block_reader.h"
#include "import/fields/field_test_support.h"
#include "import/import.h"

namespace textboxtest {

inline constexpr const char* kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr const char* kWpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline constexpr const char* kWpc = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
inline constexpr const char* kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kV = "urn:schemas-microsoft-com:vml";
inline constexpr const char* kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The settings record of a run, made before the import object that points at it.
struct SettingsRecord {
  SettingsRecord(const std::vector<uint8_t>& package, uint32_t options) : bytes(QX_SETTINGS_SIZE, 0) {
    kw::StoreLE16(bytes.data(), 1800);
    kw::StoreLE32(bytes.data() + 194, options);
    kw::StoreLE32(bytes.data() + 234, static_cast<uint32_t>(package.size()));
  }
  std::vector<uint8_t> bytes;
};

// The import object of one run, kept after the import so that its stories can be read.
class Importer : private SettingsRecord, public kw::CImport {
 public:
  Importer(const std::vector<uint8_t>& package, uint32_t options)
      : SettingsRecord(package, options),
        kw::CImport(kw::ImportArguments{0, QX_INVALID_FILE, package.data(), nullptr, bytes.data(), 0}) {}
  uint32_t Run() {
    try {
      ImportDocument();
    } catch (const kw::exception& e) {
      return e.code;
    }
    return 0;
  }
};

// The texts of a story's blocks, one after another.
inline std::u16string StoryText(const kw::TBlockList& blocks) {
  std::u16string text;
  for (const auto& block : blocks) {
    kw::HostBlockReader r;
    const std::span<const uint8_t> bytes(block->bytes.Data(), block->bytes.Size());
    r.SetBuffer(bytes);
    r.Read(0, kw::HostBlockReader::kCollectNames);
    text += r.Text();
  }
  return text;
}

// Every object anchored in the story's blocks and, through groups, every member, in order.
inline std::vector<std::shared_ptr<kw::CFIShape>> Objects(const kw::TBlockList& blocks) {
  std::vector<std::shared_ptr<kw::CFIShape>> out;
  std::vector<std::shared_ptr<kw::CFIShape>> pending;
  for (const auto& block : blocks)
    for (auto it = block->anchoredShapes.rbegin(); it != block->anchoredShapes.rend(); ++it) pending.insert(pending.begin(), *it);
  while (!pending.empty()) {
    auto s = pending.front();
    pending.erase(pending.begin());
    out.push_back(s);
    pending.insert(pending.begin(), s->children.begin(), s->children.end());
  }
  return out;
}

// The texts of the text boxes' stories, in order (objects without text are passed over).
inline std::vector<std::u16string> BoxTexts(const kw::TBlockList& blocks) {
  std::vector<std::u16string> out;
  for (const auto& s : Objects(blocks))
    if (!s->textBlocks.empty()) out.push_back(StoryText(s->textBlocks));
  return out;
}

inline std::string TextRun(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

// wps:wsp with a text box, as LibreOffice and Word write it.
inline std::string Shape(const std::string& content, bool txBox = true) {
  return std::string("<wps:wsp xmlns:wps=\"") + kWps + "\"><wps:cNvSpPr" + (txBox ? " txBox=\"1\"" : "") +
         "/><wps:spPr/><wps:txbx><w:txbxContent>" + content + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
}

// A drawing anchored in a run around a graphic's content.
inline std::string Drawing(const std::string& graphic, int64_t cx = 2540000, int64_t cy = 635000) {
  return std::string("<w:r><w:drawing><wp:anchor xmlns:wp=\"") + kWp + "\"><wp:extent cx=\"" + std::to_string(cx) +
         "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + kWps + "\">" + graphic +
         "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

inline std::string Group(const std::string& members) {
  return std::string("<wpg:wgp xmlns:wpg=\"") + kWpg + "\"><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + members + "</wpg:wgp>";
}

// A VML shape of 100 x 50 points holding a text box.
inline std::string VmlBox(const std::string& content) {
  return std::string("<w:r><w:pict><v:shape xmlns:v=\"") + kV + "\" style=\"width:100pt;height:50pt\"><v:textbox><w:txbxContent>" + content +
         "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}

}  // namespace textboxtest
