// Whole imports of small drawing documents through QX_Import, read back block by block:
// each block's text, inline object records with their entries, positioned records, names
// and field data. The document relates one PNG (rImg), a missing picture (rGone) and an
// external hyperlink (rLink).
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "drawing/drawing_test_support.h"
#include "drawing/png_writer.h"
#include "host/host_block_reader.h"
#include "host/host_objects.h"
#include "import/import_test_support.h"

namespace kw::frametest {

struct Block {
  std::u16string text;
  std::vector<std::vector<uint8_t>> inlineObjects;
  std::vector<HostInlineEntry> entries;
  std::vector<std::vector<uint8_t>> positioned;
  std::vector<std::u16string> names;
  uint32_t fieldData = 0;
};

struct Result {
  uint16_t code = 0;
  std::vector<Block> blocks;
};

inline Result ImportBody(const std::string& body, const importtest::Parts& extraParts = {}) {
  static const std::vector<uint8_t> png = drawingtest::SolidPng(4, 3, 255, 0, 0);
  const std::vector<drawingtest::Relationship> rels = {
      {"rImg", "image", "media/a.png"},
      {"rGone", "image", "media/missing.png"},
      {"rLink", "hyperlink", "http://example.com/", true},
  };
  importtest::Parts extra = {{"word/media/a.png", drawingtest::AsString(png)}};
  for (const auto& [k, v] : extraParts) extra[k] = v;
  importtest::Parts parts = drawingtest::PictureParts(rels, extra);
  parts["word/document.xml"] = importtest::Document(body);
  const importtest::ImportResult r = importtest::ImportParts(parts);
  Result out;
  out.code = r.code;
  if (r.code != 0) return out;
  std::span<const uint8_t> all(r.block);
  ByteReader rd(all);
  rd.U16();
  const size_t count = rd.U16();
  size_t offset = rd.U32();
  HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t i = 0; i < count; ++i) {
    reader.Read(offset, HostBlockReader::kCollectNames);
    Block b;
    b.text = reader.Text();
    for (size_t k = 0; k < reader.Count(HostCount::kInlineObjects); ++k) {
      const auto rec = reader.InlineObject(k);
      b.inlineObjects.emplace_back(rec.begin(), rec.end());
      if (auto e = reader.InlineEntry(k)) b.entries.push_back(*e);
    }
    for (size_t k = 0; k < reader.PositionedObjectCount(); ++k) {
      const auto rec = reader.PositionedObject(k);
      b.positioned.emplace_back(rec.begin(), rec.end());
    }
    b.names = reader.Names();
    b.fieldData = reader.FieldDataCount();
    out.blocks.push_back(std::move(b));
    offset = reader.End();
  }
  return out;
}

inline int64_t Field(const std::vector<uint8_t>& record, HeadForm form, HeadField field) {
  return GetHeadField(record, form, field).value_or(-999999);
}

inline size_t CountUnits(const std::u16string& text, char16_t c) { return std::count(text.begin(), text.end(), c); }

}  // namespace kw::frametest
