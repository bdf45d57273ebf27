// Document information, custom properties and protection handed back through the settings
// record, from hand-filled records.
#include "import/document_info_writer.h"

#include <gtest/gtest.h>

#include <array>

#include "frame/byte_cursor.h"
#include "frame/global_block.h"

namespace kw {
namespace {

// Stands in for the host's settings record. The four handle fields start with a recognisable stale
// value, so a test can tell a field that was written as zero from one that was left alone.
struct Record {
  std::array<uint8_t, settings::kSize> bytes{};
  explicit Record(uint32_t options) {
    StoreLE32(bytes.data() + settings::kOptionWord, options);
    // Stale handles from the caller must be replaced, never read.
    for (size_t off : {settings::kTitleBlock, settings::kDocumentInfoBlock, settings::kCustomPropertyBlock,
                       settings::kProtectionBlock})
      StoreLE64(bytes.data() + off, 0xDEADBEEF);
  }
  uint8_t* data() { return bytes.data(); }
  QxHandle Handle(size_t off) const { return LoadLE64(bytes.data() + off); }
  uint32_t Flags() const { return LoadLE32(bytes.data() + settings::kProtectionFlags); }
  // The block's UTF-16 units (the block is freed).
  std::u16string Take(size_t off) const {
    // The block takes over the handle and frees it on leaving, but the record keeps the old value.
    // Take may therefore be called only once for a handle that was handed back.
    GlobalBlock b(Handle(off), 0);
    // The marker keeps a missing block apart from a block whose text is empty.
    if (b.Empty()) return u"<none>";
    const auto* p = static_cast<const uint8_t*>(b.Lock());
    std::u16string s;
    for (size_t i = 0; i + 1 < b.Size(); i += 2) s.push_back(static_cast<char16_t>(LoadLE16(p + i)));
    b.Unlock();
    return s;
  }
};

TEST(DocumentInfoHandBack, TitleAndInformationBlocks) {
  DocumentInfo info;
  info.title = u"Report";
  info.creator = u"Ann";
  info.subject = u"Q3";
  info.application = u"Writer";
  info.keywords = u"a,b,c";
  ASSERT_TRUE(info.created.ParseW3CDTF(u"2024-03-05T07:08:09Z", 0));
  std::vector<CustomProperty> props;
  ImportedProtection protection;
  // Only two of the exchanges are asked for, which lets the last check show that the custom
  // property field still holds its stale value.
  Record r(settings::kTitleExchange | settings::kDocumentInfoExchange);
  WriteDocumentInfoToHost(r.data(), info, u"Report", props, protection);
  // The explicit length of 7 counts the six letters and the closing zero, which a plain literal
  // would lose.
  EXPECT_EQ(r.Take(settings::kTitleBlock), std::u16string(u"Report\0", 7));
  // The order is created, modified, creator, subject, application and keywords, then one more
  // zero. The unset modified date leaves an empty text, the Z of the time is dropped and the
  // commas between keywords become tabs. The units add up as 20 + 1 + 4 + 3 + 7 + 6 + 1 = 42.
  EXPECT_EQ(r.Take(settings::kDocumentInfoBlock),
            std::u16string(u"2024-03-05T07:08:09\0\0Ann\0Q3\0Writer\0a\tb\tc\0\0", 42));
  // Options not asked for leave their fields alone.
  EXPECT_EQ(r.Handle(settings::kCustomPropertyBlock), 0xDEADBEEFu);
}

TEST(DocumentInfoHandBack, NothingToHandBackLeavesZeroHandles) {
  DocumentInfo info;
  std::vector<CustomProperty> props;
  ImportedProtection protection;
  // These exchanges are asked for but have nothing to give, so the stale handles must be
  // overwritten with zero; a host would otherwise take them for real blocks.
  Record r(settings::kTitleExchange | settings::kCustomPropertyExchange | settings::kHandBackProtection);
  WriteDocumentInfoToHost(r.data(), info, u"", props, protection);
  EXPECT_EQ(r.Handle(settings::kTitleBlock), 0u);
  EXPECT_EQ(r.Handle(settings::kCustomPropertyBlock), 0u);
  EXPECT_EQ(r.Handle(settings::kProtectionBlock), 0u);
  EXPECT_EQ(r.Flags(), 0u);
}

TEST(DocumentInfoHandBack, CustomPropertiesAreHandedOver) {
  DocumentInfo info;
  std::vector<CustomProperty> props(2);
  props[0].SetName(u"Client");
  props[0].valueText = u"ACME";
  props[0].SetStringType();
  props[1].SetName(u"Pages");
  props[1].SetBoolean(true);
  ImportedProtection protection;
  Record r(settings::kCustomPropertyExchange);
  WriteDocumentInfoToHost(r.data(), info, u"", props, protection);
  // The call takes the properties out of the caller's vector, so they must not be used after it.
  EXPECT_TRUE(props.empty());
  // A property is its name, type and value with U+0001 between them, two of them before the value,
  // and a zero behind it; one more zero ends the list. The literal is split before ACME and
  // Boolean because A and B are hexadecimal digits and would be read as part of the \x1 escape.
  EXPECT_EQ(r.Take(settings::kCustomPropertyBlock),
            std::u16string(u"Client\x1String\x1\x1" u"ACME\0Pages\x1" u"Boolean\x1\x1True\0\0", 41));
}

TEST(DocumentInfoHandBack, ProtectionTable) {
  using E = DocProtection::Edit;
  // The fields up to startFlags are input, the rest is expected. editAfter is compared with the
  // caller's own record, since the legacy path changes the edit restriction there as well.
  struct Case {
    const char* name;
    bool legacy;
    E edit;
    bool formatting;
    uint32_t startFlags;
    bool handedBack;
    uint32_t flags;
    E editAfter;
  } cases[] = {
      {"forms", false, E::kForms, false, 0, true, 0x502, E::kForms},
      {"readOnly", false, E::kReadOnly, false, 0, true, 0x500, E::kReadOnly},
      {"comments and formatting", false, E::kComments, true, 0, true, 0x400, E::kComments},
      // The host cannot enforce tracked changes or "none": nothing is handed back unless
      // formatting is restricted.
      {"trackedChanges", false, E::kTrackedChanges, false, 0x7, false, 0, E::kTrackedChanges},
      {"none", false, E::kNone, false, 0, false, 0, E::kNone},
      {"trackedChanges and formatting", false, E::kTrackedChanges, true, 0, true, 0x420, E::kTrackedChanges},
      {"legacy keeps the flags", true, E::kReadOnly, false, 0x3, true, 0x3, E::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentInfo info;
    std::vector<CustomProperty> props;
    ImportedProtection p;
    p.read = true;
    p.record.edit = c.edit;
    p.record.formatting = c.formatting;
    p.record.legacyHash = c.legacy ? 0x1234 : 0;
    // The flag is set in every row, so the hash alone separates the legacy row from the others; a
    // zero hash with the flag set must still take the edit path.
    p.record.legacyFlag = 1;
    p.hostFlags = c.startFlags;
    Record r(settings::kHandBackProtection);
    WriteDocumentInfoToHost(r.data(), info, u"", props, p);
    EXPECT_EQ(p.record.edit, c.editAfter);
    if (c.handedBack) {
      EXPECT_EQ(r.Flags(), c.flags);
      // The record's protection text, with the edit restriction as handed back.
      const std::u16string edit(protection::kEditNames[static_cast<size_t>(c.editAfter)]);
      const std::u16string text = r.Take(settings::kProtectionBlock);
      // The fixed prefix is 12 + 17 = 29 units long. Comparing up to and including the next
      // semicolon makes sure the edit name is complete and not just the start of a longer one.
      EXPECT_EQ(text.substr(0, 29 + edit.size() + 1), u"__QX_PERM__;__QX_WML_Begin__;" + edit + u";");
      // The end marker has 15 units and the closing zero makes 16, so the text must stop right
      // there.
      EXPECT_EQ(text.substr(text.size() - 16), std::u16string(u"__QX_WML_End__;\0", 16));
    } else {
      EXPECT_EQ(r.Handle(settings::kProtectionBlock), 0u);
      // Flags must be cleared together with the handle: the trackedChanges row starts from 0x7 and
      // still expects 0.
      EXPECT_EQ(r.Flags(), 0u);
    }
  }
}

// A legacy hash alone is not a legacy protection: the flag must be set as well.
TEST(DocumentInfoHandBack, LegacyProtectionNeedsItsFlag) {
  DocumentInfo info;
  std::vector<CustomProperty> props;
  ImportedProtection p;
  p.read = true;
  p.record.edit = DocProtection::kReadOnly;
  p.record.legacyHash = 0x1234;
  p.record.legacyFlag = 0;
  // On the legacy path these flags would come back unchanged as 0x403. The expected 0x500
  // therefore shows that the edit restriction decided.
  p.hostFlags = 0x403;
  Record r(settings::kHandBackProtection);
  WriteDocumentInfoToHost(r.data(), info, u"", props, p);
  EXPECT_EQ(r.Flags(), 0x500u);
  EXPECT_EQ(p.record.edit, DocProtection::kReadOnly);
  // The text is not checked here; Take is called because it frees the block.
  r.Take(settings::kProtectionBlock);
}

}  // namespace
}  // namespace kw

#include "import/import_test_support.h"

namespace {

TEST(DocumentInfoHandBack, ThroughTheImportWithNothingRead) {
  const uint32_t options = kw::settings::kTitleExchange | kw::settings::kDocumentInfoExchange |
                           kw::settings::kCustomPropertyExchange | kw::settings::kHandBackProtection;
  // The package carries no document properties and no protection, while all four exchanges are
  // asked for. Title, custom properties and protection give zero handles, but the information
  // block is made even when its texts are empty.
  const auto r = importtest::ImportParts(importtest::MinimalParts("<w:p/>"), options);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(kw::LoadLE64(r.settings.data() + kw::settings::kTitleBlock), 0u);
  EXPECT_EQ(kw::LoadLE64(r.settings.data() + kw::settings::kCustomPropertyBlock), 0u);
  EXPECT_EQ(kw::LoadLE64(r.settings.data() + kw::settings::kProtectionBlock), 0u);
  // Six empty texts and the final zero.
  kw::GlobalBlock info(kw::LoadLE64(r.settings.data() + kw::settings::kDocumentInfoBlock), 0);
  ASSERT_FALSE(info.Empty());
  // Seven UTF-16 units of two bytes each.
  EXPECT_EQ(info.Size(), 14u);
}

}  // namespace
