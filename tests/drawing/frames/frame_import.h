// Whole imports of small drawing documents through QX_Import, read back block by block:
// each block's text, inline object records with their entries, positioned records, names
// and field data. The document relates one PNG (rImg), a missing picture (rGone) and an
// external hyperlink (rLink).
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "drawing/drawing_test_support.h"
#include "drawing/png_writer.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "host/host_records.h"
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
  size_t InlineCount() const {
    size_t n = 0;
    for (const Block& b : blocks) n += b.inlineObjects.size();
    return n;
  }
  size_t PositionedCount() const {
    size_t n = 0;
    for (const Block& b : blocks) n += b.positioned.size();
    return n;
  }
};

// The blocks of an import's host document, read back one by one.
inline Result ReadImportedBlocks(const importtest::ImportResult& r) {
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
  return ReadImportedBlocks(importtest::ImportParts(parts));
}

inline int64_t Field(const std::vector<uint8_t>& record, HeadForm form, HeadField field) {
  return GetHeadField(record, form, field).value_or(-999999);
}

inline size_t CountUnits(const std::u16string& text, char16_t c) { return std::count(text.begin(), text.end(), c); }

// A package whose document (`body` inside w:body) relates the PNG (rImg) and a default
// header (rH, header1.xml, holding `header` inside w:hdr) that relates the same PNG;
// `namespaces` are the declarations of both roots (w, r and the drawing prefixes).
inline importtest::Parts PartsWithHeader(const std::string& body, const std::string& header, const char* namespaces) {
  static const std::vector<uint8_t> png = drawingtest::SolidPng(4, 3, 255, 0, 0);
  importtest::Parts parts = drawingtest::PictureParts(
      {{"rImg", "image", "media/a.png"}, {"rH", "header", "header1.xml"}},
      {{"word/media/a.png", drawingtest::AsString(png)}},
      {{"/word/header1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"}});
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  parts["word/document.xml"] = declaration + "<w:document" + namespaces + "><w:body>" + body + "</w:body></w:document>";
  parts["word/header1.xml"] = declaration + "<w:hdr" + namespaces + ">" + header + "</w:hdr>";
  parts["word/_rels/header1.xml.rels"] =
      declaration +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"media/a.png\"/></Relationships>";
  return parts;
}

// One story of the first section of a result: the records of its object list (36-byte
// heads) and the number of positioned records in its block.
struct SectionStory {
  std::vector<std::vector<uint8_t>> records;
  size_t positioned = 0;
};

inline SectionStory ReadSectionStory(const std::vector<uint8_t>& result, HostStoryKind kind) {
  SectionStory out;
  const importtest::HostDocument d = importtest::ReadHostDocument(result);
  if (d.sections.empty()) return out;
  std::vector<HostParsedSection> parsed;
  const std::vector<uint8_t>& section = d.sections[0];
  ReadSectionTable(parsed, section, 0, 1);
  const size_t k = static_cast<size_t>(kind);
  size_t at = parsed[0].objectList[k];
  for (size_t i = 0; i < parsed[0].objectCount[k] && at + 36 <= section.size(); ++i) {
    const size_t end = std::min(section.size(), at + 36 + LoadLE32(&section[at + 22]));
    out.records.emplace_back(section.begin() + static_cast<std::ptrdiff_t>(at),
                             section.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  if (const size_t block = parsed[0].storyBlock[k]) {
    HostBlockReader reader;
    reader.SetBuffer(section);
    reader.Read(block);
    out.positioned = reader.PositionedObjectCount();
  }
  return out;
}

// One page-level record of a story's object list, read back.
struct PageRecord {
  int64_t type = 0, x = 0, y = 0, width = 0, height = 0, wrapCode = 0, flags = 0, scaleX = 0, scaleY = 0;
  std::array<int64_t, 4> distances{};
  // A text frame's: its host document's text and whether its document record follows its
  // blocks; the extension's full size and name.
  std::u16string text;
  bool hasDocRecord = false;
  int32_t fullWidth = 0, fullHeight = 0;
  std::string name;
};

inline PageRecord ReadPageRecord(const std::vector<uint8_t>& record) {
  PageRecord p;
  auto f = [&](HeadField h) { return Field(record, HeadForm::kList, h); };
  p.type = f(HeadField::kType);
  p.x = f(HeadField::kX);
  p.y = f(HeadField::kY);
  p.width = f(HeadField::kWidth);
  p.height = f(HeadField::kHeight);
  p.wrapCode = f(HeadField::kWrapCode);
  p.flags = f(HeadField::kFlags);
  p.scaleX = f(HeadField::kScaleX);
  p.scaleY = f(HeadField::kScaleY);
  p.distances = {f(HeadField::kDistanceLeft), f(HeadField::kDistanceTop), f(HeadField::kDistanceRight),
                 f(HeadField::kDistanceBottom)};
  // The body is the frame's text, then the extension of the size the head gives at 0.
  const std::span<const uint8_t> all(record);
  const uint32_t length = static_cast<uint32_t>(f(HeadField::kLength));
  const uint32_t extent = static_cast<uint32_t>(f(HeadField::kExtensionSize));
  if (recsize::kListHead + size_t{length} != record.size() || extent < 44 || extent > length) return p;
  ByteReader r(all);
  const size_t ext = recsize::kListHead + length - extent;
  p.fullWidth = r.I32At(ext + 18);
  p.fullHeight = r.I32At(ext + 22);
  const uint32_t n = r.U32At(ext + 8);
  if (n >= 1 && 44 + size_t{n} == extent && record[ext + 44 + n - 1] == 0) {
    const auto bytes = r.BytesAt(ext + 44, n - 1);
    p.name.assign(bytes.begin(), bytes.end());
  }
  if (p.type != hostobj::kTextFrame) return p;
  const std::span<const uint8_t> body = all.subspan(recsize::kListHead, length - extent);
  ByteReader b(body);
  const uint16_t blocks = b.U16At(2);
  HostBlockReader block;
  block.SetBuffer(body);
  size_t at = b.U32At(4);
  for (uint16_t i = 0; i < blocks; ++i) {
    block.Read(at);
    p.text += block.Text();
    at = block.End();
  }
  // u32 0, the document record's length and the record, then no section records.
  if (b.U32At(at) == 0) {
    const uint32_t recordLength = b.U32At(at + 4);
    p.hasDocRecord = recordLength >= HostDocRecordHeader::kSize && at + 8 + recordLength + 2 == body.size() &&
                     b.U16At(at + 8 + recordLength) == 0;
  }
  return p;
}

}  // namespace kw::frametest
