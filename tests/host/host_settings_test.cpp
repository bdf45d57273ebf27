// The settings record: entry checks, texts behind pointers, document information,
// custom properties and the export's protection settings.
#include "host/host_settings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "frame/byte_cursor.h"
#include "frame/code_of.h"
#include "frame/global_block.h"
#include "frame/two_pages.h"

namespace kw {
namespace {

// Stores a bare address, so the record does not keep the target alive. The strings passed in must
// outlive each read, and must not be changed in a way that moves their buffer.
void SetPtr(std::vector<uint8_t>& rec, size_t off, const void* p) {
  StoreLE64(&rec[off], static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

// Copies the text into a new global block that the caller must free. The extra bytes are not
// written here: the default two serve as the NUL through the zeroed memory that QX_GHND asks for.
// Passing 0 ends the block with the text, for texts that bring their own terminators or are meant
// to be cut off.
QxHandle TextBlock(std::u16string_view text, size_t extraBytes = 2) {
  QxHandle h = HostGlobalAlloc(QX_GHND, text.size() * 2 + extraBytes);
  auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
  for (size_t i = 0; i < text.size(); ++i) StoreLE16(p + 2 * i, text[i]);
  HostGlobalUnlock(h);
  return h;
}

// Two pages: the first readable (read-only or read-write), the second without access.
struct GuardedPages {
  // The checks are EXPECT because a constructor cannot use the fatal ASSERT forms.
  explicit GuardedPages(int firstProt) {
    EXPECT_TRUE(mapping.Protect(1, PROT_NONE));
    EXPECT_TRUE(mapping.Protect(0, firstProt));
  }
  // The mapping must be declared first: base and page are initialised from it, and members are
  // initialised in declaration order.
  TwoPages mapping;
  uint8_t* const base = mapping.Base();
  const size_t page = mapping.Page();
};

TEST(HostSettings, RecordIsCheckedOverItsWholeLength) {
  GuardedPages pages(PROT_READ | PROT_WRITE);
  // The record's last byte lies in the page without access.
  void* tooShort = pages.base + pages.page - 373;
  // With 373 bytes left before the boundary, byte 374 cannot be read. The constructor itself must
  // notice, before a field is asked for.
  EXPECT_EQ(CodeOf([&] { HostSettings(tooShort, HostSettings::Access::kRead); }), 1u);
  void* fits = pages.base + pages.page - 374;
  // One byte lower the record ends exactly at the boundary, so the check must not touch a byte
  // beyond it. A result of 0 stands for no exception.
  EXPECT_EQ(CodeOf([&] { HostSettings(fits, HostSettings::Access::kReadWrite); }), 0u);

  GuardedPages readOnly(PROT_READ);
  EXPECT_EQ(CodeOf([&] { HostSettings(readOnly.base, HostSettings::Access::kRead); }), 0u);
  // Write access is tested on construction, so a caller that will write back learns of a read-only
  // record before it has done any work.
  EXPECT_EQ(CodeOf([&] { HostSettings(readOnly.base, HostSettings::Access::kReadWrite); }), 1u);

  std::vector<uint8_t> rec(374, 0);
  HostSettings reading(rec.data(), HostSettings::Access::kRead);
  // The memory is writable here; the access mode alone forbids the store, and it gives code 9 in
  // place of the 1 used for unreadable memory.
  EXPECT_EQ(CodeOf([&] { reading.SetU32(settings::kPageWidth, 1); }), 9u);
  // A null record is accepted and reported as not present, so callers must ask Present() before
  // they rely on fields.
  HostSettings none(nullptr, HostSettings::Access::kRead);
  EXPECT_FALSE(none.Present());
}

TEST(HostSettings, FieldsAreReadBytewiseAtUnalignedOffsets) {
  std::vector<uint8_t> rec(374, 0);
  StoreLE16(&rec[0], 1801);
  // Offsets 194, 238 and 366 are not multiples of their field sizes, so a load through a cast
  // pointer would be unaligned. The last field runs from 366 to 374 and closes the record.
  StoreLE32(&rec[194], settings::kKeepFields | settings::kTitleExchange);
  StoreLE64(&rec[238], 0x1122334455667788ull);
  StoreLE64(&rec[366], 0x0102030405060708ull);
  HostSettings s(rec.data(), HostSettings::Access::kReadWrite);
  EXPECT_EQ(s.Version(), 1801u);
  EXPECT_EQ(s.U64(settings::kFontOption), 0x1122334455667788ull);
  EXPECT_EQ(s.Handle(settings::kProtectionBlock), 0x0102030405060708ull);
  s.SetI16(settings::kMargins + 2, -5);
  EXPECT_EQ(s.I16(settings::kMargins + 2), -5);
  s.SetU64(settings::kProtectionBlock, 0);
  EXPECT_EQ(LoadLE64(&rec[366]), 0u);
}

TEST(HostSettings, ImportSettingsTakeTextsAndBoundedFieldNames) {
  std::vector<uint8_t> rec(374, 0);
  std::u16string folder = u"C:\\docs\\";
  // A NUL ends each name and an empty name ends the list. The NULs are appended one by one because
  // a string built from a plain literal stops at its first NUL.
  std::u16string names = std::u16string(u"PAGE") + u'\0' + u"DATE" + u'\0' + u'\0';
  SetPtr(rec, settings::kDocumentFolder, folder.c_str());
  SetPtr(rec, settings::kFieldNames, names.data());
  StoreLE32(&rec[194], settings::kKeepFields);
  StoreLE16(&rec[0], 1800);
  StoreLE64(&rec[260], 77);  // no callbacks registered: not a valid window
  HostSettings s(rec.data(), HostSettings::Access::kReadWrite);
  ImportSettings is = ReadImportSettings(s);
  EXPECT_EQ(is.version, 1800u);
  EXPECT_EQ(is.hostWindow, 0u);
  EXPECT_EQ(is.documentFolder, folder);
  EXPECT_TRUE(is.linkFolder.empty());
  EXPECT_EQ(is.fieldNames, (std::vector<std::u16string>{u"PAGE", u"DATE"}));

  // An empty list is a list that names nothing; no pointer is no list at all.
  const char16_t empty[] = {0};
  SetPtr(rec, settings::kFieldNames, empty);
  is = ReadImportSettings(s);
  ASSERT_TRUE(is.fieldNames.has_value());
  EXPECT_TRUE(is.fieldNames->empty());
  SetPtr(rec, settings::kFieldNames, nullptr);
  EXPECT_FALSE(ReadImportSettings(s).fieldNames.has_value());

  // A list without its empty end is walked no further than the bound.
  std::u16string endless;
  // The list holds one name more than the bound allows, so the count is what gets it refused. The
  // whole list is readable, and no memory fault is involved.
  for (size_t i = 0; i < settings::kMaxFieldNames + 1; ++i) endless += std::u16string(u"X") + u'\0';
  endless += u'\0';
  SetPtr(rec, settings::kFieldNames, endless.data());
  EXPECT_EQ(CodeOf([&] { ReadImportSettings(s); }), 1u);
}

TEST(HostSettings, TextRunningIntoUnreadableMemoryIsRefused) {
  GuardedPages pages(PROT_READ | PROT_WRITE);
  // Units up to the page end and no NUL: the walk must stop at the page boundary.
  auto* text = pages.base + pages.page - 8;
  std::memset(text, 'a', 8);
  // Four units fit before the boundary and the limit is 100, so the limit cannot stop the walk;
  // the inaccessible page has to.
  EXPECT_EQ(CodeOf([&] { ReadHostText(text, 100); }), 1u);
  // With the NUL in the last readable unit the text is valid: three units of 0x6161, each made of
  // two 'a' bytes.
  StoreLE16(text + 6, 0);
  EXPECT_EQ(ReadHostText(text, 100), std::u16string(3, char16_t(0x6161)));
  // A text longer than the limit is refused and not shortened.
  EXPECT_EQ(CodeOf([&] { ReadHostText(text, 2); }), 1u);
}

TEST(HostSettings, ExportProtectionFollowsTheHostFlags) {
  std::vector<uint8_t> rec(374, 0);
  std::u16string secret = u"p4ss";
  SetPtr(rec, settings::kProtectionText, secret.c_str());
  struct Case {
    uint32_t flags;
    // The same pointer is read in three ways: 0x400 makes it the protection text, 0x800 makes it
    // nothing, and with neither bit it is a password. The first case also sets the bits from
    // 0x1000 up, which must not leak into the result.
    bool text, password;
  } cases[] = {{0x400 | 0xFFFFF000, true, false}, {0x800, false, false}, {0x20, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    StoreLE32(&rec[268], c.flags);
    HostSettings s(rec.data(), HostSettings::Access::kRead);
    ExportProtection p;
    ReadExportProtection(s, p);
    EXPECT_EQ(p.protectionText.View(), c.text ? std::u16string_view(secret) : u"");
    EXPECT_EQ(p.password.View(), c.password ? std::u16string_view(secret) : u"");
    // Ten low bits are passed on, so the selecting bits are removed: 0x800 gives 0 and 0x20 stays
    // 0x20.
    EXPECT_EQ(p.hostFlags, c.flags & 0x3FF);
  }
}

TEST(HostSettings, DocumentInformationUnderItsOptionBits) {
  std::vector<uint8_t> rec(374, 0);
  // Fields are told apart by position alone, so empty ones still need their NUL. The second field
  // is filled with junk to show that it neither sets a presence bit nor disturbs the creator
  // behind it.
  std::u16string info = std::u16string(u"2024-05-06T07:08:09") + u'\0' + u"garbage" + u'\0' + u"Ann" + u'\0' +
                        u'\0' + u"App" + u'\0' + u"a\tb" + u'\0';
  QxHandle infoBlock = TextBlock(info, 0);
  QxHandle title = TextBlock(u"Title");
  // The literals are split after \x01 because a hex escape takes in following hex digits: the A
  // and C of "ACME" would become part of it.
  std::u16string props = std::u16string(u"Client\x01String\x01\x01" u"ACME") + u'\0' + u"N\x01Int32\x01\x01" u"5" +
                         u'\0' + u'\0';
  QxHandle propBlock = TextBlock(props, 0);
  StoreLE64(&rec[36], title);
  StoreLE64(&rec[350], infoBlock);
  StoreLE64(&rec[358], propBlock);
  // The title bit is left out on purpose although the record holds a title handle; a block counts
  // only when its option bit is set.
  StoreLE32(&rec[194], settings::kDocumentInfoExchange | settings::kCustomPropertyExchange);
  HostSettings s(rec.data(), HostSettings::Access::kRead);
  DocumentInfo di;
  std::vector<CustomProperty> cp;
  ReadDocumentInfoFromHost(s, di, cp);
  EXPECT_EQ(di.presence, DocumentInfo::kCreated | DocumentInfo::kCreator | DocumentInfo::kApplication |
                             DocumentInfo::kKeywords | DocumentInfo::kCustomProperties);
  EXPECT_EQ(di.created.Time().year, 2024);
  // Keywords are separated by tabs in the host's block and by commas in the document information.
  EXPECT_EQ(di.keywords, u"a,b");
  ASSERT_EQ(cp.size(), 2u);
  EXPECT_EQ(cp[0].name, u"Client");
  EXPECT_EQ(cp[0].typeName, u"String");
  EXPECT_EQ(cp[0].valueText, u"ACME");
  EXPECT_EQ(cp[1].valueText, u"5");
  EXPECT_TRUE(di.title.empty());  // title bit not set

  // The settings object reads the record in place, so these later stores take effect without
  // building it anew.
  StoreLE32(&rec[194], settings::kTitleExchange | settings::kDocumentInfoExchange);
  QxHandle small = TextBlock(u"2024-0", 0);  // 12 bytes: too small to be read
  StoreLE64(&rec[350], small);
  DocumentInfo d2;
  ReadDocumentInfoFromHost(s, d2, cp);
  // An information block that is too small is passed over without an error, and the title is still
  // read from its own block.
  EXPECT_EQ(d2.presence, DocumentInfo::kTitle);
  EXPECT_EQ(d2.title, u"Title");
  for (QxHandle h : {infoBlock, title, propBlock, small}) HostGlobalFree(h);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(HostSettings, DocumentInfoBlockRoundTrips) {
  DocumentInfo in;
  ASSERT_TRUE(in.created.ParseW3CDTF(u"2023-01-02T03:04:05Z", 0));
  in.creator = u"Ann";
  in.keywords = u"a,b";
  // The subject has text but no presence bit. The bits decide what is written, so this text must
  // not appear in the block.
  in.subject = u"not present";
  in.presence = DocumentInfo::kCreated | DocumentInfo::kCreator | DocumentInfo::kKeywords;
  std::u16string units = MakeDocumentInfoBlockText(in);
  // The fields are date, an empty one, creator, two empty ones and keywords, then a final NUL. The
  // date loses its zone mark and the comma becomes a tab.
  const std::u16string expect = std::u16string(u"2023-01-02T03:04:05") + u'\0' + u'\0' + u"Ann" + u'\0' + u'\0' +
                                u'\0' + u"a\tb" + u'\0' + u'\0';
  EXPECT_EQ(units, expect);
  // (sum of (length + 1)) x 2 + 2 bytes.
  EXPECT_EQ(units.size() * 2, (19 + 1 + 1 + 3 + 1 + 1 + 1 + 3 + 1) * 2 + 2u);
  // The block is exactly as long as the text, so the reader gets no spare zero bytes behind the
  // final NUL.
  QxHandle h = HostGlobalAlloc(QX_GHND, units.size() * 2);
  auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
  for (size_t i = 0; i < units.size(); ++i) StoreLE16(p + 2 * i, units[i]);
  HostGlobalUnlock(h);
  std::vector<uint8_t> rec(374, 0);
  StoreLE64(&rec[350], h);
  StoreLE32(&rec[194], settings::kDocumentInfoExchange);
  DocumentInfo out;
  std::vector<CustomProperty> props;
  ReadDocumentInfoFromHost(HostSettings(rec.data(), HostSettings::Access::kRead), out, props);
  EXPECT_EQ(out.presence, in.presence);
  EXPECT_EQ(out.created.Time(), in.created.Time());
  EXPECT_EQ(out.keywords, u"a,b");
  HostGlobalFree(h);
}

// The host's custom-property text, read as far as it holds whole properties of known type.
TEST(HostSettings, CustomPropertyHostText) {
  using P = std::vector<std::u16string>;  // name, type, value of each property read
  // Terminators are joined in as strings, since a NUL inside a literal would cut the text short on
  // conversion.
  const std::u16string z(1, u'\0');
  // Reading stops at the first property that is incomplete or has an unknown type or a bad value,
  // and what came before it is kept. An empty name differs: that property is dropped and reading
  // continues.
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<P> read;
  } cases[] = {
      {"each type", u"B\x01" u"Boolean\x01\x01True" + z + u"D\x01" u"Double\x01\x01" u"1.5" + z +
                        u"I\x01Int32\x01\x01-7" + z + u"S\x01String\x01\x01" + z + z,
       {{u"B", u"Boolean", u"True"}, {u"D", u"Double", u"1.5"}, {u"I", u"Int32", u"-7"}, {u"S", u"String", u""}}},
      {"the third field is skipped", u"N\x01String\x01ignored\x01v" + z + z, {{u"N", u"String", u"v"}}},
      {"\"true\" in lower case ends the reading", u"B\x01" u"Boolean\x01\x01true" + z + u"S\x01String\x01\x01s" + z + z,
       {}},
      {"an unknown type ends it", u"A\x01String\x01\x01" u"a" + z + u"B\x01string\x01\x01" u"b" + z + z,
       {{u"A", u"String", u"a"}}},
      {"an empty Double or Int32 ends it", u"A\x01" u"Double\x01\x01" + z + u"B\x01String\x01\x01" u"b" + z + z, {}},
      {"an empty name is dropped and reading goes on",
       u"\x01String\x01\x01" u"a" + z + u"B\x01String\x01\x01" u"b" + z + z, {{u"B", u"String", u"b"}}},
      {"a value cut off by the block's end", u"A\x01String\x01\x01" u"a" + z + u"B\x01String\x01\x01" u"bbb",
       {{u"A", u"String", u"a"}}},
      {"a property cut off by U+0000", u"A\x01String" + z + u"B\x01String\x01\x01" u"b" + z + z, {}},
      {"a value ended by U+0001 goes on with the next", u"A\x01String\x01\x01" u"a\x01" u"B\x01String\x01\x01" u"b" + z,
       {{u"A", u"String", u"a"}, {u"B", u"String", u"b"}}},
      {"the value's terminator is the last unit", u"A\x01String\x01\x01" u"a" + z, {{u"A", u"String", u"a"}}},
      {"fewer than six units", u"A\x01" u"B\x01\x01", {}},
      // The value of a String keeps what XML cannot carry as escapes, and a literal escape
      // protected, so that the package reader gives the same text back.
      {"escapes", u"S\x01String\x01\x01" u"a\x02_x0041_" + z + z, {{u"S", u"String", u"a_x0002__x005f_x0041_"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QxHandle h = TextBlock(c.text, 0);
    // The stale entry shows that old contents are discarded, even in the cases that read nothing.
    std::vector<CustomProperty> out(1);  // emptied first
    EXPECT_EQ(ReadCustomPropertiesFromHost(out, h), c.read.size());
    // This must be fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(out.size(), c.read.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].name, c.read[i][0]);
      EXPECT_EQ(out[i].typeName, c.read[i][1]);
      EXPECT_EQ(out[i].valueText, c.read[i][2]);
    }
    HostGlobalFree(h);
  }
  // The values of what was read.
  QxHandle h = TextBlock(u"B\x01" u"Boolean\x01\x01True" + z + u"F\x01" u"Boolean\x01\x01" u"False" + z + u"D\x01" u"Double\x01\x01" u"2" + z + z, 0);
  std::vector<CustomProperty> out;
  ASSERT_EQ(ReadCustomPropertiesFromHost(out, h), 3u);
  EXPECT_EQ(out[0].typeIndex, CustomProperty::kBoolean);
  EXPECT_TRUE(out[0].boolean);
  EXPECT_FALSE(out[1].boolean);
  // The type comes from the type name and not from how the value looks: "2" stays a double.
  EXPECT_EQ(out[2].valueType, CustomProperty::ValueType::kDouble);
  // A zero handle is no error; it gives no properties and still empties the list.
  EXPECT_EQ(ReadCustomPropertiesFromHost(out, 0), 0u);
  EXPECT_TRUE(out.empty());
  HostGlobalFree(h);
}

// The host text of the properties an import read is what the export's reader takes back.
TEST(HostSettings, CustomPropertyHostTextRoundTrips) {
  std::vector<CustomProperty> props(3);
  ASSERT_TRUE(props[0].SetTypeIndex(CustomProperty::kInt32));
  props[0].valueText = u"12";
  props[0].name = u"Count";
  props[1].SetBoolean(false);
  props[1].name = u"Done";
  props[2].valueText = u"two words";
  props[2].SetStringType();
  props[2].name = u"Note";
  // Type names are case-sensitive. The refused call must leave the String type in place, which the
  // comparison after reading back depends on.
  EXPECT_FALSE(props[2].SetTypeName(u"string"));
  EXPECT_FALSE(props[1].SetValueText(u"yes")) << "a Boolean takes False or True only";
  EXPECT_EQ(props[1].valueText, u"False");
  // The count starts at 1 for the NUL that ends the list. The properties need 16, 20 and 23 units,
  // so the total is 60 units or 120 bytes.
  size_t units = 1;
  for (const CustomProperty& p : props) units += p.HostTextUnits();
  std::vector<uint8_t> bytes(units * 2);
  ByteWriter w(bytes.data(), bytes.size());
  // HostTextUnits and WriteHostText must agree, as the buffer was sized by the first and is filled
  // by the second.
  for (const CustomProperty& p : props) p.WriteHostText(w);
  w.U16(0);
  std::u16string text;
  for (size_t i = 0; i < units; ++i) text.push_back(static_cast<char16_t>(LoadLE16(&bytes[2 * i])));
  EXPECT_EQ(text, std::u16string(u"Count\x01Int32\x01\x01" u"12") + u'\0' + u"Done\x01" u"Boolean\x01\x01" u"False" +
                      u'\0' + u"Note\x01String\x01\x01two words" + u'\0' + u'\0');
  QxHandle h = TextBlock(text, 0);
  std::vector<CustomProperty> back;
  // Fatal, since three entries are indexed next.
  ASSERT_EQ(ReadCustomPropertiesFromHost(back, h), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].name, props[i].name);
    EXPECT_EQ(back[i].typeIndex, props[i].typeIndex);
    EXPECT_EQ(back[i].valueText, props[i].valueText);
  }
  HostGlobalFree(h);
}

}  // namespace
}  // namespace kw
