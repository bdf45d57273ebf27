// Test support for the export: host documents through QX_Export, the package's parts
// read back, the relationship numbers normalised, and a fixed set of fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docxfilter.h"
#include "host/host_document_builder.h"
#include "platform/font_service_fake.h"

namespace kw::test {

struct ExportResult {
  uint16_t code = 0;
  uint32_t size = 0;
  std::vector<uint8_t> package;
  std::map<std::string, std::string> parts;  // entry name -> bytes
  const std::string& Part(const std::string& name) const;
};

// Exports to a new memory block (settings may be null).
ExportResult ExportToMemory(const std::vector<uint8_t>& hostDocument, void* settings = nullptr);
struct ImportResult {
  uint16_t code = 0;
  bool produced = false;      // the import handed back a host block
  std::vector<uint8_t> host;  // its bytes, when the code is 0
};

// Imports a package through QX_Import with version-1800 settings and the option word.
ImportResult ImportToMemory(const std::vector<uint8_t>& package, uint32_t options = 0);
// The option word of a host that keeps links as fields, fields and bookmarks.
inline constexpr uint32_t kKeepFieldsOptions = 0x04080400;
// The entries of a ZIP archive, read with the package reader.
std::map<std::string, std::string> ReadArchive(const std::vector<uint8_t>& archive);
// "rId" numbers replaced by 1, 2, ... in order of first appearance, in all the texts
// given (so that a part and its relationships agree).
std::vector<std::string> NormaliseRelationshipIds(std::vector<std::string> texts);
// The text of every w:t of a part, one string per w:p.
std::vector<std::string> ParagraphTexts(const std::string& xml);
// What breaks the rules every exported table keeps: a row whose grid columns (its
// w:gridBefore, the spans of its cells, its w:gridAfter) do not add up to the table's
// w:gridCol count, or a w:tc that does not end with a w:p. Empty when none. Every export
// of the tests is checked with it.
std::string TableRuleViolations(const std::string& xml);
// The marks, fields and text of a part in document order, one token each: "[text]" for
// w:t, "<bm:NAME>" and "</bm:NAME>" for a bookmark's start and end (the end named by its
// start's id; "</bm#ID>" for an end without start), "<perm:ED>" and "</perm:ED>" for an
// editable range (ED the editor, "*" for the group everyone), "{", "(instruction)", "|"
// and "}" for a field's begin, instruction, separate and end, "^" at each paragraph's start
// and "/" at its end.
std::string MarkupTokens(const std::string& xml);
// The document.xml of a host document given in the description's text form.
std::string ExportedBody(std::string_view description, ExportResult* result = nullptr);
// The number of times `needle` occurs.
size_t Count(const std::string& haystack, const std::string& needle);

// A host document of one section holding the story.
HostDescDocument OneSection(HostDescStory story);

// Installs a table of fonts (Arial, Times New Roman, Symbol, Courier New) for the test.
class FakeFonts {
 public:
  FakeFonts();
  ~FakeFonts();
  FakeFontService& Service() { return *m_service; }

 private:
  std::unique_ptr<FakeFontService> m_service;
  FontService* m_previous;
};

// Fixed fonts, and UTC as the local time zone (tracked changes carry local times).
class ExportTest : public ::testing::Test {
 protected:
  ExportTest();
  FakeFonts m_fonts;
};

}  // namespace kw::test
