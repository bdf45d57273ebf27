// Helpers of the table tests: a document body (with a styles part, settings or a header)
// imported through the public entry point, and what its host blocks hold of tables: each
// host table with its cells (text, edges, format, merge flags, names and extras) and the
// cell formats, plus a compact description to compare against.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frame/byte_cursor.h"
#include "host/host_block_reader.h"
#include "host/host_document.h"
#include "host/host_document_check.h"
#include "host/host_records.h"
#include "import/import_test_support.h"

namespace tabletest {

// A whole attribute rather than a bare address, so it is spliced into a root element's start tag
// after a space, as Package does for the styles, settings and header parts.
inline constexpr const char* kW = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// Positions first and last count from 1 into the block's text and both belong to the cell. The
// format index also counts from 1; Result::Format turns it into a vector index.
struct Cell {
  uint32_t first = 0, last = 0, left = 0, width = 0;
  uint16_t format = 0, merge = 0;
  std::u16string text;  // the cell's characters, paragraph ends as "/"
  std::u16string name, formula, numberFormat;
  uint8_t option = 0;
};

// Cells lie row after row, so the cell in row r and column c is cells[r * columns + c]. In a table
// of two columns, cell 2 opens the second row.
struct Table {
  uint32_t rows = 0, columns = 0;
  std::vector<Cell> cells;
};

// Everything is copied out of the reader, because Read moves the same reader on to the next block
// while the earlier blocks must stay usable.
struct Block {
  std::u16string text;
  std::vector<Table> tables;
  std::vector<kw::HostCellFormat> formats;
  std::vector<kw::HostRun> runs;
  uint16_t flags = 0, secondFlags = 0;
};

// The code starts as 0xFFFF so that a result nobody filled cannot pass for a success. After a
// failed import only the code and the host bytes are set, so tests assert on the code before they
// look at blocks.
struct Result {
  uint16_t code = 0xFFFF;
  std::vector<uint8_t> host;
  std::vector<Block> blocks;   // of the main story
  std::vector<Block> header;   // the first section's default header
  std::vector<std::string> violations;
  std::u16string text;  // the main story's text, blocks joined

  const Table& T(size_t i) const;  // the i-th host table of the first block
  // Format index 1 is formats[0]. An index of 0 wraps to a huge number, which at() rejects with an
  // exception instead of reading a wrong format. The block number itself is not checked, so that
  // block must exist.
  const kw::HostCellFormat& Format(const Cell& c, size_t block = 0) const { return blocks[block].formats.at(c.format - 1u); }
};

inline std::u16string U(std::string_view s) { return importtest::Utf8ToUtf16(s); }
// Gives plain text for comparing and printing: a paragraph end becomes "/", other ASCII stays, and
// each remaining UTF-16 unit becomes "?", so a character outside the basic plane shows as two.
inline std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c == u'\n' ? '/' : c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The reader must already stand on the block, read with kCollectNames since names are looked up
// here. Lists are appended to, so b has to be a fresh Block.
inline void ReadBlock(const kw::HostBlockReader& r, Block& b) {
  b.text = std::u16string(r.Text());
  b.flags = r.Flags();
  b.secondFlags = r.SecondFlags();
  for (size_t i = 0; i < r.Count(kw::HostCount::kCellFormats); ++i) b.formats.push_back(r.CellFormat(i));
  for (size_t i = 0; i < r.RunCount(); ++i) b.runs.push_back(r.Run(i));
  // The extras form one list for the whole block, so this index runs on across tables. After a
  // first table of 4 cells, the second table's first cell takes extra 4.
  size_t extra = 0;
  for (size_t t = 0; t < r.TableCount(kw::HostTableList::kMain); ++t) {
    const kw::HostTableHead head = r.Table(kw::HostTableList::kMain, t);
    Table table;
    table.rows = head.rows;
    table.columns = head.columns;
    for (size_t c = 0; c < head.CellCount(); ++c) {
      const kw::HostTableCell hc = r.TableCell(kw::HostTableList::kMain, t, c);
      Cell cell;
      cell.first = hc.first;
      cell.last = hc.last;
      cell.left = hc.left;
      cell.width = hc.width;
      cell.format = hc.formatIndex;
      cell.merge = hc.mergeFlags;
      // Only a range that lies inside the text is copied; otherwise the cell's text stays empty. A
      // cell with first 3 and last 5 takes b.text[2] to b.text[4].
      if (hc.first >= 1 && hc.first <= hc.last && hc.last <= b.text.size())
        for (uint32_t p = hc.first; p <= hc.last; ++p) cell.text.push_back(b.text[p - 1]);
      cell.name = r.NameAt(hc.nameIndex);
      if (r.HasPart(kw::HostBlockPart::kCellExtras)) {
        const kw::HostCellExtra x = r.CellExtra(extra);
        cell.formula = r.NameAt(x.formulaName);
        cell.numberFormat = r.NameAt(x.numberFormatName);
        cell.option = x.option;
      }
      ++extra;
      table.cells.push_back(std::move(cell));
    }
    b.tables.push_back(std::move(table));
  }
}

// Takes the host bytes apart in file order: the header, the chain of main story blocks, then the
// section table that leads to the default header.
inline Result Read(uint16_t code, std::vector<uint8_t> host) {
  Result out;
  out.code = code;
  out.host = std::move(host);
  if (code != 0 || out.host.empty()) return out;
  // Violations are only collected here. A test that cares about them has to compare the list
  // itself.
  for (const auto& v : kw::CheckHostDocument(out.host)) out.violations.push_back(v.message);
  // The view is taken from out.host, since the parameter has been moved from by now.
  std::span<const uint8_t> all(out.host);
  kw::ByteReader r(all);
  const kw::HostDocHeader h = kw::HostDocHeader::Read(r);
  kw::HostBlockReader reader;
  reader.SetBuffer(all);
  // Blocks follow one another without an offset table: only the first offset is in the header, and
  // each next one is where the reader ended. A block must therefore be read before the offset can
  // advance.
  size_t offset = h.firstBlockOffset;
  for (size_t i = 0; i < h.blockCount; ++i) {
    reader.Read(offset, kw::HostBlockReader::kCollectNames);
    out.blocks.emplace_back();
    ReadBlock(reader, out.blocks.back());
    // The joined text takes just the first TextLength() characters of each block, while the
    // block's own text keeps all that the reader returned.
    out.text += out.blocks.back().text.substr(0, reader.TextLength());
    offset = reader.End();
  }
  const size_t reserved = kw::LocateReservedWord(all, h);
  // The cursor steps over the four-byte word, then over an area that states its own 32-bit size,
  // and so reaches the 16-bit section count. Each read moves the cursor, so their order is fixed.
  r.Seek(reserved + 4);
  const uint32_t size = r.U32();
  r.Skip(size);
  std::vector<kw::HostParsedSection> sections;
  const uint16_t count = r.U16();
  kw::ReadSectionTable(sections, all, r.Position(), count);
  if (!sections.empty()) {
    const size_t at = sections[0].storyBlock[static_cast<size_t>(kw::HostStoryKind::kDefaultHeader)];
    // Offset 0 means that the section has no default header. Otherwise the header's first block is
    // read, and only that one.
    if (at != 0) {
      reader.Read(at, kw::HostBlockReader::kCollectNames);
      out.header.emplace_back();
      ReadBlock(reader, out.header.back());
    }
  }
  return out;
}

// An index out of range gives an empty table, so a following cells.at() throws and fails the test
// instead of reading past the vector.
inline const Table& Result::T(size_t i) const {
  static const Table kNone;
  if (blocks.empty() || i >= blocks[0].tables.size()) return kNone;
  return blocks[0].tables[i];
}

struct Options {
  std::string styles;    // the inner XML of w:styles, none when empty
  std::string settings;  // the inner XML of w:settings, none when empty
  std::string header;    // the inner XML of the default header's w:hdr, none when empty
  uint32_t optionWord = 0;
  std::string sectPr;    // extra children of the body's w:sectPr
};

// An optional part needs three entries that agree: the part itself, a relationship from the
// document, and a content type override. An empty option leaves out all three.
inline importtest::Parts Package(const std::string& body, const Options& o = {}) {
  std::string b = body;
  std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  importtest::Parts parts;
  std::string types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)"
                      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
  if (!o.styles.empty()) {
    rels += R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    parts["word/styles.xml"] = std::string("<w:styles ") + kW + ">" + o.styles + "</w:styles>";
    types += R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)";
  }
  if (!o.settings.empty()) {
    rels += R"(<Relationship Id="rT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)";
    parts["word/settings.xml"] = std::string("<w:settings ") + kW + ">" + o.settings + "</w:settings>";
    types += R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)";
  }
  std::string sectPr = o.sectPr;
  if (!o.header.empty()) {
    rels += R"(<Relationship Id="rH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)";
    parts["word/header1.xml"] = std::string("<w:hdr ") + kW + ">" + o.header + "</w:hdr>";
    types += R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)";
    // The reference declares the r prefix on itself, because kW declares only w. Its id must match
    // the relationship added above.
    sectPr += R"(<w:headerReference w:type="default" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rH"/>)";
  }
  // The section properties follow the content because WordprocessingML expects the last section's
  // properties at the end of the body. With neither extra children nor a header, none are written.
  if (!sectPr.empty()) b += "<w:sectPr>" + sectPr + "</w:sectPr>";
  // Both lists are closed only here, after each optional part has had its chance to add an entry.
  parts["[Content_Types].xml"] = types + "</Types>";
  parts["_rels/.rels"] = importtest::kPackageRels;
  parts["word/document.xml"] = importtest::Document(b);
  parts["word/_rels/document.xml.rels"] = rels + "</Relationships>";
  return parts;
}

inline Result Import(const std::string& body, const Options& o = {}) {
  const auto r = importtest::ImportParts(Package(body, o), o.optionWord);
  return Read(r.code, r.block);
}

// XML pieces.
inline std::string P(const std::string& text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>"; }
// Properties go before the content, as the schema demands, and an empty string writes no element
// at all. The content should end in a paragraph, which the format requires of a cell.
inline std::string Tc(const std::string& content, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? std::string() : "<w:tcPr>" + tcPr + "</w:tcPr>") + content + "</w:tc>";
}
inline std::string Tr(const std::string& cells, const std::string& trPr = "") {
  return "<w:tr>" + (trPr.empty() ? std::string() : "<w:trPr>" + trPr + "</w:trPr>") + cells + "</w:tr>";
}
// One column for each width, in twips: Grid({2000, 2000}) makes a table 4000 twips wide. The
// result belongs at the front of Tbl's content, before the rows.
inline std::string Grid(std::initializer_list<int> widths) {
  std::string g = "<w:tblGrid>";
  for (int w : widths) g += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return g + "</w:tblGrid>";
}
inline std::string Tbl(const std::string& content, const std::string& tblPr = "") {
  return "<w:tbl>" + (tblPr.empty() ? std::string() : "<w:tblPr>" + tblPr + "</w:tblPr>") + content + "</w:tbl>";
}

// "RxC[cell|cell|...]" with each cell as "text@left+width" and "~merge" when it has flags.
inline std::string Describe(const Table& t, bool geometry = true) {
  std::string out = std::to_string(t.rows) + "x" + std::to_string(t.columns) + "[";
  for (size_t i = 0; i < t.cells.size(); ++i) {
    const Cell& c = t.cells[i];
    // A cell whose index is a multiple of the column count opens a new row and gets the double
    // bar: with 2 columns, cell 1 follows " | " and cell 2 " || ". A column count of 0 is replaced
    // by 1 to avoid dividing by zero.
    if (i) out += i % (t.columns ? t.columns : 1) == 0 ? " || " : " | ";
    out += Narrow(c.text);
    if (geometry) out += "@" + std::to_string(c.left) + "+" + std::to_string(c.width);
    if (c.merge) out += "~" + std::to_string(c.merge);
  }
  return out + "]";
}

// Joins the block's host tables with " ; ", which shows how many host tables one source table
// became, as rows may end up in separate ones.
inline std::string DescribeAll(const Block& b, bool geometry = true) {
  std::string out;
  for (const Table& t : b.tables) out += (out.empty() ? "" : " ; ") + Describe(t, geometry);
  return out;
}

}  // namespace tabletest
