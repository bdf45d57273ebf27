// Helpers of the import tests: packages built in memory from part texts, the import run
// from memory through the public entry point, and a small reader of the result block.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/conversion_frame.h"
#include "host/host_block_reader.h"
#include "import/import_entry.h"
#include "package/zip_builder.h"

namespace importtest {

// The default for "xml" is only the generic type, so the main document needs its override to be
// recognised as a word-processing document.
inline constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

// The target is relative to the package root and has to match the part name used in MinimalParts.
inline constexpr const char* kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// The body is inserted as it stands, so it must be well-formed markup. Only the prefix w is
// declared; content using another prefix has to declare it itself.
inline std::string Document(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
         body + "</w:body></w:document>";
}

using Parts = std::map<std::string, std::string>;

// The result is a plain map, so a test can change or add parts before the package is built.
inline Parts MinimalParts(const std::string& body) {
  return {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kPackageRels},
          {"word/document.xml", Document(body)}};
}

inline std::vector<uint8_t> BuildPackage(const Parts& parts) {
  ziptest::Archive a;
  // The map iterates in key order, so the archive's entries are sorted by name whatever order a
  // test added them in.
  for (const auto& [name, text] : parts) a.entries.push_back(ziptest::MakeEntry(name, ziptest::Bytes(text)));
  return a.Build();
}

// The code starts at 0xFFFF so that a result that was never filled in is not mistaken for success.
// The block stays empty when the import returns no handle.
struct ImportResult {
  uint16_t code = 0xFFFF;
  std::vector<uint8_t> block;  // the host document, copied out of the result handle
  std::vector<uint8_t> settings;
};

// What QX_Import does: the import inside the conversion frame.
inline uint16_t Import(QxHandle block, QxFile file, const void* memory, uint64_t* slot, void* settings) {
  const kw::ImportArguments args{block, file, memory, slot, settings, 0};
  // The frame turns the way the import ends into the returned code, so tests compare numbers and
  // need not catch exceptions.
  return kw::RunConversionFrame([&] { kw::RunImport(args); });
}

// Imports from a memory pointer with a settings record naming the input size.
inline ImportResult ImportBytes(const std::vector<uint8_t>& package, uint32_t optionWord = 0) {
  ImportResult r;
  // The record is kept in the result because the import also writes to it: page size and margins
  // are stored back there.
  r.settings.assign(QX_SETTINGS_SIZE, 0);
  kw::StoreLE16(r.settings.data(), 1800);
  kw::StoreLE32(r.settings.data() + 194, optionWord);
  kw::StoreLE32(r.settings.data() + 234, static_cast<uint32_t>(package.size()));
  uint64_t slot = 0;
  r.code = Import(0, QX_INVALID_FILE, package.data(), &slot, r.settings.data());
  // The contents are copied out under the lock and the handle is freed at once, so callers own
  // plain bytes and have nothing to release.
  if (slot != 0) {
    const auto* p = static_cast<const uint8_t*>(HostGlobalLock(slot));
    r.block.assign(p, p + HostGlobalSize(slot));
    HostGlobalUnlock(slot);
    HostGlobalFree(slot);
  }
  return r;
}

inline ImportResult ImportParts(const Parts& parts, uint32_t optionWord = 0) {
  return ImportBytes(BuildPackage(parts), optionWord);
}

// The parts of a result block a test looks at.
struct HostDocument {
  std::u16string text;  // the main story's blocks' texts, one after another
  size_t blockCount = 0;
  kw::HostDocRecordHeader docRecord;
  std::vector<std::vector<uint8_t>> sections;  // each section record's bytes
};

// Follows the layout from front to back: version, block count, offset of the first block, the
// chained blocks, the document record and the sections. It expects the result of a successful
// import.
inline HostDocument ReadHostDocument(const std::vector<uint8_t>& block) {
  HostDocument d;
  std::span<const uint8_t> all(block);
  kw::ByteReader r(all);
  r.U16();
  d.blockCount = r.U16();
  size_t offset = r.U32();
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  for (size_t i = 0; i < d.blockCount; ++i) {
    reader.Read(offset);
    d.text.append(reader.Text());
    // Blocks lie one behind the other, so the end of one is the offset of the next. After the last
    // pass it marks where the document record's prefix begins.
    offset = reader.End();
  }
  // Four reserved bytes precede the record's size.
  r.Seek(offset + 4);
  const uint32_t size = r.U32();
  // The record gets a reader limited to its own bytes, while the outer reader skips the full size.
  // The sections are thus found however much of the record was parsed.
  kw::ByteReader rec(all.subspan(r.Position(), size));
  d.docRecord = kw::HostDocRecordHeader::Read(rec);
  r.Skip(size);
  const uint16_t sections = r.U16();
  for (uint16_t i = 0; i < sections; ++i) {
    // The length is read without moving on, because it counts its own four bytes: a plain section
    // has 122 in total.
    const uint32_t total = r.U32At(r.Position());
    auto bytes = r.Bytes(total);
    d.sections.emplace_back(bytes.begin(), bytes.end());
  }
  return d;
}

// Expects well-formed UTF-8 and does not validate it. A sequence cut off at the end of the input
// yields what was gathered so far, without reading past it.
inline std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    uint32_t cp = b;
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For E2 82 AC that leaves 2, and the two following bytes extend it to 0x82 and then
    // 0x20AC.
    if (n > 1) cp = b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace importtest
