// Settings records from their text form: each line into the record or its blocks, the
// option bits the blocks bring, and lines that cannot be read.
#include "host/host_settings_builder.h"

#include <gtest/gtest.h>

#include "frame/byte_cursor.h"
#include "frame/code_of.h"

namespace kw {
namespace {

// The record keeps addresses as 64-bit little-endian numbers, so the text behind one is readable
// only while its owner lives. Null and an empty text both give an empty string; a test that must
// tell them apart loads the address itself.
std::u16string PointedText(const uint8_t* record, size_t offset) {
  const auto* p = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(LoadLE64(record + offset)));
  return p ? std::u16string(p) : std::u16string();
}

TEST(HostSettingsBuilder, LinesGoIntoTheRecordAndItsBlocks) {
  HostSettingsDescription d = ParseHostSettingsDescription(
      "# a comment\n"
      "title Report \\u00e9t\\u00e9\n"
      "  creator Ann\r\n"
      "keywords a, b\n"
      "created 2024-04-01T09:30:00Z\n"
      "pagecolour 102030\n"
      "folder C:\\Reports\\\n"
      "property String Client name = ACME = Corp\n"
      "property Int32 Count = 7\n"
      "property String Empty = \n"
      "options 0x400\n"
      "protectionflags 0x120\n"
      "password\n");
  // The password line carries no text of its own; the caller supplies the secret before the record
  // is built.
  d.password.Assign(u"secret");
  HostSettingsRecord record(d);
  const uint8_t* r = record.Data();
  EXPECT_EQ(LoadLE16(r + settings::kVersion), 1800);
  EXPECT_EQ(LoadLE32(r + settings::kPageWidth), 0u) << "the document's page size";
  EXPECT_EQ(LoadLE16(r + settings::kMargins), 0xFFFF) << "the document's margins";
  EXPECT_EQ(LoadLE32(r + settings::kPageColour), 0x00302010u) << "RRGGBB as the host's 0x00BBGGRR";
  // The 0x400 from the options line is kept, and the title, the information lines and the
  // properties each add the bit that makes a reader look at their block.
  EXPECT_EQ(record.OptionWord(), 0x400u | settings::kTitleExchange | settings::kDocumentInfoExchange |
                                     settings::kCustomPropertyExchange);
  EXPECT_EQ(record.ProtectionFlags(), 0x120u) << "a password: neither 0x400 nor 0x800";
  EXPECT_EQ(PointedText(r, settings::kDocumentFolder), u"C:\\Reports\\");
  // Password and protection text share this one pointer. The 0x400 protection flag tells them
  // apart, so it must be absent here.
  EXPECT_EQ(PointedText(r, settings::kProtectionText), u"secret");

  // What the export reads from it.
  HostSettings s(record.Data(), HostSettings::Access::kRead);
  DocumentInfo info;
  std::vector<CustomProperty> properties;
  ReadDocumentInfoFromHost(s, info, properties);
  EXPECT_EQ(info.title, u"Report \u00e9t\u00e9");
  EXPECT_EQ(info.creator, u"Ann");
  EXPECT_EQ(info.keywords, u"a, b");
  EXPECT_EQ(info.created.Time().hour, 9);
  EXPECT_EQ(info.presence, DocumentInfo::kTitle | DocumentInfo::kCreator | DocumentInfo::kKeywords |
                               DocumentInfo::kCreated | DocumentInfo::kCustomProperties);
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_EQ(properties[0].name, u"Client name");
  // The line is split at its first equals sign; later ones belong to the value.
  EXPECT_EQ(properties[0].valueText, u"ACME = Corp");
  EXPECT_EQ(properties[1].typeName, u"Int32");
  // An empty String value is kept as a property and not dropped.
  EXPECT_EQ(properties[2].valueText, u"");
}

TEST(HostSettingsBuilder, AProtectionTextSetsItsFlag) {
  HostSettingsDescription d = ParseHostSettingsDescription("protectionflags 0x20\nprotection p.txt\n");
  // The parser notes just the file name. Loading the text is left to the caller, as with the
  // password.
  EXPECT_EQ(d.protectionFile, "p.txt");
  d.protectionText.Assign(u"__QX_PERM__;");
  HostSettingsRecord record(d);
  // Filling in the text adds 0x400 to the given flags: 0x20 | 0x400 = 0x420.
  EXPECT_EQ(record.ProtectionFlags(), 0x420u);
  EXPECT_EQ(PointedText(record.Data(), settings::kProtectionText), u"__QX_PERM__;");
  EXPECT_EQ(record.OptionWord(), 0u);
  // Without lines the record asks for nothing and points nowhere.
  HostSettingsRecord empty(ParseHostSettingsDescription(""));
  EXPECT_EQ(LoadLE64(empty.Data() + settings::kProtectionText), 0u);
  EXPECT_EQ(LoadLE32(empty.Data() + settings::kPageColour), 0x80000000u) << "automatic";
}

TEST(HostSettingsBuilder, LinesThatCannotBeRead) {
  // The cases cover an unknown key, missing or surplus values, malformed numbers and dates, and
  // bytes that are not UTF-8. Password and protection exclude each other in either order because
  // they would fill the same field.
  const char* bad[] = {
      "nonsense",         "options",          "options 0xZZ",          "pagecolour 12345",
      "pagecolour red",   "created yesterday", "property String NoEquals", "property",
      "protection",       "password extra",   "password\nprotection p.txt", "protection p.txt\npassword",
      "title \xff\xfe",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Lines count from 1, so starting at 0 shows whether the failure reported a line at all.
    size_t line = 0;
    EXPECT_EQ(CodeOf([&] { ParseHostSettingsDescription(text, &line); }), err::kBadArgument);
    EXPECT_GE(line, 1u);
  }
}

}  // namespace
}  // namespace kw
