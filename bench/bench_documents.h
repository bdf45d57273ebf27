// A large generated word/document.xml for the benchmarks: the body of a typical document
// (paragraphs with properties, runs with revision ids, tables, drawings in mc: blocks)
// repeated under a root with the usual thirty-odd namespace declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kw::bench {

// About `targetBytes` of UTF-8 XML, the same text on every call.
std::string GenerateDocumentXml(size_t targetBytes);

// About `targetBytes` of document.xml the import can take whole: paragraphs of a few runs
// with direct formatting, some breaks and tabs, and a section break now and then.
std::string GenerateParagraphs(size_t targetBytes);

// The same paragraphs, each also holding an external hyperlink, a bookmark pair and a
// complex field (a cross-reference to the bookmark): about one of each per kilobyte.
// `relationships` receives word/_rels/document.xml.rels with the links' targets.
std::string GenerateFieldParagraphs(size_t targetBytes, std::string& relationships);
// A document.xml of at least `targetBytes` bytes made of tables: tables of 200 rows with
// bordered and shaded cells, horizontal merges, vertical merges down the first column and
// a nested table in every tenth row, a paragraph between the tables.
std::string GenerateTables(size_t targetBytes);

// The same paragraphs under review: tracked insertions, deletions and moves by fifty
// authors (about five per paragraph, with deleted paragraph marks now and then), an
// editable range in every second paragraph, a content control (date, check box, drop-down
// list or placeholder text) in the others, a paragraph in a control kept as markup every
// forty, and a text box with its VML twin every twenty-one.
std::string GenerateReviewParagraphs(size_t targetBytes);

// The same paragraphs, every other one holding a content control (an inline drop-down list,
// check box or date, or a block control around the paragraph, in turn) and the others a
// legacy form field (FORMTEXT, FORMCHECKBOX, FORMDROPDOWN in turn): about one control and
// one form field per two kilobytes.
std::string GenerateFormParagraphs(size_t targetBytes);

// A minimal package around `documentXml`: content types, the package relationships,
// word/document.xml and, when given, its relationships (deflated). Empty when the archive
// cannot be written.
std::vector<uint8_t> MinimalPackage(const std::string& documentXml, const std::string& documentRelationships = {});

// About `targetBytes` of document.xml that leans on the document-level parts of
// PackageWithParts: paragraph styles at the ends of basedOn chains and headings, list
// numbers directly and through a style, runs with theme fonts, character styles, and text
// mixing Latin, Cyrillic, Hebrew (right to left) and CJK.
std::string GenerateStyledParagraphs(size_t targetBytes);

// A package around `documentXml` with every document-level part: styles (chains of
// basedOn), numbering, theme, font table, settings, and core, extended and custom
// properties. Empty when the archive cannot be written.
// `documentRelationships` are more relationships of the document (Relationship elements);
// a `picture` becomes word/media/chart.png, the target of the pictures of the generators below.
std::vector<uint8_t> PackageWithParts(const std::string& documentXml, const std::string& documentRelationships = {},
                                      const std::string& picture = {});

// About `targetBytes` of document.xml with the mix of a real document, for PackageWithParts
// with SharedPicturePng: chapters of a heading and body paragraphs in styles at the ends of
// basedOn chains, some numbered, some with tab stops, a link, a bookmark and a
// cross-reference field, tracked insertions and deletions, then a table with a header
// row, shading and merged cells both ways; an inline picture every sixteenth chapter and a
// section break every fiftieth. `hyperlinkRelationships` receives the links' relationships.
std::string GenerateMixedDocument(size_t targetBytes, std::string& hyperlinkRelationships);

// About `targetBytes` of document.xml of drawings, for PackageWithParts with a small
// SharedPicturePng (the host keeps each picture's bytes, so a large one would measure
// copying): every second paragraph holds an anchored DrawingML shape, an inline picture
// and a VML text box.
std::string GenerateDrawingParagraphs(size_t targetBytes);

// A PNG of noise, about 48 KB at 160 x 100, the picture the generators above show.
std::string SharedPicturePng(uint32_t width = 160, uint32_t height = 100);

}  // namespace kw::bench
