// The document-property readers: core and extended properties into the document
// information, custom properties into their records, the Application text's version.
#include "parts/document_properties_import.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/error.h"
#include "import/import.h"

namespace kw {
namespace {

// The root is left open here; Core() puts the body after it and adds the end tag. The dcterms and
// xsi prefixes have to be bound on it, because the date tests name their type as dcterms:W3CDTF in
// an attribute value, and such a prefix is resolved against the bindings in scope.
constexpr const char* kCoreRoot =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)";
// The custom-properties namespace is the default one, so the unprefixed property elements made by
// Property() belong to it, while the typed values need the vt prefix. A value written without vt,
// as in the last row of ValuesByType, lands in the wrong namespace and is not read.
constexpr const char* kCustomRoot =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";
// The property set whose entries the reader keeps. NameAndPropertySet changes its last digit from
// E to F to show that another set is skipped.
constexpr const char* kFmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// Holds the four targets a properties pass writes to, and the pass itself. The pass works on the
// members above it, so it stays declared last, after they are constructed, and the object should
// not be copied: a copied pass would still write to the first object's members.
struct Properties {
  DocumentInfo info;
  std::vector<CustomProperty> custom;
  uint32_t mode = mode::kConstructed;
  DocumentSettings settings;
  PropertiesPass pass{info, custom, mode, settings};

  // Reading happens in the constructor, so a parse failure leaves it as an exception;
  // MalformedPartsFailWithCode2 catches it there.
  Properties(PropertiesPart part, const std::string& xml) { Read(part, xml); }
  void Read(PropertiesPart part, const std::string& xml) {
    // The span only views the bytes of the string, which therefore has to live until the call
    // returns; it does, as a parameter held by the caller.
    ReadPropertiesPart(part, std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), pass);
  }
};

std::string Core(const std::string& body) { return kCoreRoot + body + "</cp:coreProperties>"; }
std::string Custom(const std::string& body) { return kCustomRoot + body + "</Properties>"; }
// Name, value and fmtid are pasted in without escaping. That lets a caller pass whole markup such
// as <vt:i4>5</vt:i4> as the value, but a name holding a quote or an ampersand would break the
// XML.
std::string Property(const std::string& name, const std::string& value, const std::string& fmtid = kFmtid) {
  return "<property fmtid=\"" + fmtid + "\" pid=\"2\" name=\"" + name + "\">" + value + "</property>";
}

// Seven elements go in and six are kept. The description is there to show that an element of a
// known namespace can still be ignored.
TEST(CoreProperties, TextsAndDates) {
  const Properties p(PropertiesPart::kCore,
                     Core("<dc:title>Report</dc:title><dc:subject>Q3</dc:subject><dc:creator>Ann</dc:creator>"
                          "<cp:keywords>a, b</cp:keywords><dc:description>not read</dc:description>"
                          R"(<dcterms:created xsi:type="dcterms:W3CDTF">2026-12-26T03:57:09.509Z</dcterms:created>)"
                          R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2026-01-02T03:04:05Z</dcterms:modified>)"));
  // 0x6F has six bits set, one for each element that is kept; comparing the whole mask also proves
  // that dc:description set no bit of its own.
  EXPECT_EQ(p.info.presence, 0x6Fu);
  EXPECT_EQ(p.info.title, u"Report");
  EXPECT_EQ(p.info.subject, u"Q3");
  EXPECT_EQ(p.info.creator, u"Ann");
  EXPECT_EQ(p.info.keywords, u"a, b");
  // The fraction .509 becomes 509 milliseconds, and the time given with Z is stored as written,
  // 3:57:09, with no shift to a local zone.
  const SystemTime& t = p.info.created.Time();
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds}),
            std::vector<int>({2026, 12, 26, 3, 57, 9, 509}));
  EXPECT_EQ(p.info.modified.Time().year, 2026);
}

// A date counts only with xsi:type naming dcterms:W3CDTF through a prefix bound to the
// DCMI terms namespace, and only when its text parses.
TEST(CoreProperties, DatesNeedTheirTypeAndAZone) {
  // The zone is demanded only once there is a time: 2024-03-05 is kept, 2024-03-05T07:08:09Z is
  // kept, and 2024-03-05T07:08:09 is dropped. The prefix itself does not matter, only the
  // namespace it is bound to, which is why t:W3CDTF appears once as kept and once as dropped.
  struct Case {
    const char* what;
    std::string element;
    bool kept;
  } cases[] = {
      {"typed", R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-05T07:08:09Z</dcterms:created>)", true},
      {"date only", R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-05</dcterms:created>)", true},
      {"another prefix for the same namespace",
       R"(<dcterms:created xmlns:t="http://purl.org/dc/terms/" xsi:type="t:W3CDTF">2024-03-05</dcterms:created>)",
       true},
      {"prefix bound elsewhere",
       R"(<dcterms:created xmlns:t="urn:other" xsi:type="t:W3CDTF">2024-03-05</dcterms:created>)", false},
      {"no type", R"(<dcterms:created>2024-03-05T07:08:09Z</dcterms:created>)", false},
      {"other type name", R"(<dcterms:created xsi:type="dcterms:Period">2024</dcterms:created>)", false},
      {"type without prefix", R"(<dcterms:created xsi:type="W3CDTF">2024-03-05</dcterms:created>)", false},
      {"a time without a zone", R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-05T07:08:09</dcterms:created>)",
       false},
      {"not a date", R"(<dcterms:created xsi:type="dcterms:W3CDTF">yesterday</dcterms:created>)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Properties p(PropertiesPart::kCore, Core(c.element));
    // The presence bit and the stored time are checked together, since a refused date must leave
    // neither behind.
    EXPECT_EQ((p.info.presence & DocumentInfo::kCreated) != 0, c.kept);
    EXPECT_EQ(p.info.created.IsEmpty(), !c.kept);
  }
}

TEST(CoreProperties, ForeignRootAndElementsReadNothing) {
  // The dc:title in this part is correct in itself; it is skipped because the root has no
  // namespace, so the root decides whether anything below it is read.
  const Properties p(PropertiesPart::kCore,
                     R"(<coreProperties xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>x</dc:title></coreProperties>)");
  EXPECT_EQ(p.info.presence, 0u);
  const Properties q(PropertiesPart::kCore, Core(R"(<title xmlns="urn:x">x</title><dc:title/>)"));
  // An empty dc:title still sets its bit, with an empty text. Presence thus tells an empty title
  // from a missing one, and the title in urn:x adds nothing.
  EXPECT_EQ(q.info.presence, DocumentInfo::kTitle);
  EXPECT_EQ(q.info.title, u"");
}

TEST(ExtendedProperties, ApplicationAndHyperlinkBase) {
  // The transitional and the strict namespace have to give the same result.
  for (const char* ns : {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
                         "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"}) {
    SCOPED_TRACE(ns);
    const Properties p(PropertiesPart::kExtended,
                       std::string("<Properties xmlns=\"") + ns + "\"><Template>Normal</Template>"
                       "<Application>QX_WML 24.1.310.0</Application><HyperlinkBase>http://intranet/</HyperlinkBase>"
                       "</Properties>");
    // Exact equality shows that the Template element leaves no trace in the mask.
    EXPECT_EQ(p.info.presence, DocumentInfo::kApplication | DocumentInfo::kHyperlinkBase);
    EXPECT_EQ(p.info.application, u"QX_WML 24.1.310.0");
    EXPECT_EQ(p.info.hyperlinkBase, u"http://intranet/");
    EXPECT_EQ(p.settings.producerVersion, (std::array<uint32_t, 4>{24, 1, 310, 0}));
    EXPECT_TRUE(p.mode & mode::kProducerVersionKnown);
  }
}

TEST(CustomProperties, ValuesByType) {
  // Strings keep their spaces, while booleans and numbers are trimmed: " Corpus " stays as it is,
  // " -7 " gives -7. Integers take an optional minus and the leading digits, so 12ab gives 12, but
  // "-" and "+3" give nothing. Doubles stay text, with a decimal comma turned into a point. In the
  // escape row _x005f_ becomes an underscore, and the _x0041_ that this forms is not decoded a
  // second time.
  struct Case {
    const char* what;
    std::string value;
    bool kept;
    std::u16string type;
    std::u16string text;
  } cases[] = {
      {"lpwstr", "<vt:lpwstr> Corpus </vt:lpwstr>", true, u"String", u" Corpus "},
      {"lpstr", "<vt:lpstr>x</vt:lpstr>", true, u"String", u"x"},
      {"empty string", "<vt:lpwstr/>", true, u"String", u""},
      {"escapes decoded", "<vt:lpwstr>a_x0009_b_x005f_x0041_</vt:lpwstr>", true, u"String", u"a\tb_x0041_"},
      {"bool 1", "<vt:bool>1</vt:bool>", true, u"Boolean", u"True"},
      {"bool false", "<vt:bool> false </vt:bool>", true, u"Boolean", u"False"},
      {"bool on is refused", "<vt:bool>on</vt:bool>", false, u"", u""},
      {"bool True is refused", "<vt:bool>True</vt:bool>", false, u"", u""},
      {"i4", "<vt:i4>42</vt:i4>", true, u"Int32", u"42"},
      {"i4 keeps its leading digits", "<vt:i4>12ab</vt:i4>", true, u"Int32", u"12"},
      {"i2 negative", "<vt:i2> -7 </vt:i2>", true, u"Int32", u"-7"},
      {"i1 without digits", "<vt:i1>-</vt:i1>", false, u"", u""},
      {"i4 with a plus", "<vt:i4>+3</vt:i4>", false, u"", u""},
      {"r8 with a decimal comma", "<vt:r8>3,5</vt:r8>", true, u"Double", u"3.5"},
      {"r4", "<vt:r4>1e3</vt:r4>", true, u"Double", u"1e3"},
      {"empty r8", "<vt:r8>  </vt:r8>", false, u"", u""},
      {"filetime", "<vt:filetime>2027-03-04T00:00:00Z</vt:filetime>", false, u"", u""},
      {"no value", "", false, u"", u""},
      {"value in another namespace", "<lpwstr>x</lpwstr>", false, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Properties p(PropertiesPart::kCustom, Custom(Property("Name", c.value)));
    // An assertion rather than an expectation, because the lines below index the first record.
    ASSERT_EQ(p.custom.size(), c.kept ? 1u : 0u);
    // The presence bit follows the records: a part whose only property is refused must not
    // announce custom properties.
    EXPECT_EQ((p.info.presence & DocumentInfo::kCustomProperties) != 0, c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(p.custom[0].typeName, c.type);
    EXPECT_EQ(p.custom[0].valueText, c.text);
  }
}

TEST(CustomProperties, NameAndPropertySet) {
  // Six properties go in and two come out. The name is trimmed, and the fmtid is matched without
  // regard to case or outer spaces. The others fall out for another property set, a blank name, a
  // missing fmtid, and a name attribute that sits in a foreign namespace.
  const Properties p(PropertiesPart::kCustom,
                     Custom(Property("  Spaced  ", "<vt:lpwstr>1</vt:lpwstr>") +
                            Property("lower", "<vt:lpwstr>2</vt:lpwstr>", " {d5cdd505-2e9c-101b-9397-08002b2cf9ae} ") +
                            Property("other set", "<vt:lpwstr>3</vt:lpwstr>", "{D5CDD505-2E9C-101B-9397-08002B2CF9AF}") +
                            Property("   ", "<vt:lpwstr>4</vt:lpwstr>") +
                            R"(<property pid="9" name="no set"><vt:lpwstr>5</vt:lpwstr></property>)" +
                            R"(<property xmlns:x="urn:x" fmtid=")" + kFmtid +
                            R"(" x:name="foreign"><vt:lpwstr>6</vt:lpwstr></property>)"));
  ASSERT_EQ(p.custom.size(), 2u);
  EXPECT_EQ(p.custom[0].name, u"Spaced");
  EXPECT_EQ(p.custom[1].name, u"lower");
  EXPECT_EQ(p.custom[1].valueText, u"2");
}

// U+0000 and U+0001 separate the properties of the host text: an escape of either stays
// as written, and names are never decoded.
TEST(CustomProperties, SeparatorEscapesStayAsText) {
  const Properties p(PropertiesPart::kCustom,
                     Custom(Property("_x0001_", "<vt:lpwstr>_x0001_a_x0000_b_x0002_</vt:lpwstr>")));
  ASSERT_EQ(p.custom.size(), 1u);
  EXPECT_EQ(p.custom[0].name, u"_x0001_");
  // Only _x0002_ is decoded. The escapes of the two separators keep their seven characters, since
  // a real U+0001 in a value would read as the end of a field in the host text.
  EXPECT_EQ(p.custom[0].valueText, u"_x0001_a_x0000_b\u0002");
  GlobalBlock block;
  WriteCustomPropertiesToHost(p.custom, block);
  const auto* units = static_cast<const uint8_t*>(block.Lock());
  std::u16string text;
  // Joins each pair of bytes into one UTF-16 unit, low byte first; the condition i + 1 < Size()
  // keeps an odd last byte from being read past the end.
  for (size_t i = 0; i + 1 < block.Size(); i += 2) text.push_back(static_cast<char16_t>(units[i] | units[i + 1] << 8));
  block.Unlock();
  // The layout of one record: name, U+0001, type, two U+0001, value. Two U+0000 then close the
  // text.
  std::u16string want = u"_x0001_\x0001String\x0001\x0001_x0001_a_x0000_b\u0002";
  // The zeros are appended one by one because a string built from a plain literal ends at its
  // first U+0000.
  want += u'\0';
  want += u'\0';
  EXPECT_EQ(text, want);
}

TEST(CustomProperties, StrictNamespacesAndForeignRoot) {
  const Properties p(PropertiesPart::kCustom,
                     R"(<Properties xmlns="http://purl.oclc.org/ooxml/officeDocument/customProperties" )"
                     R"(xmlns:vt="http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes">)" +
                         Property("Strict", "<vt:i4>5</vt:i4>") + "</Properties>");
  ASSERT_EQ(p.custom.size(), 1u);
  EXPECT_EQ(p.custom[0].typeName, u"Int32");
  // The value's namespace is right here, but the root and the property element are in the
  // extended-properties namespace, so no record is made.
  const Properties q(PropertiesPart::kCustom,
                     R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
                     R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)" +
                         Property("x", "<vt:i4>5</vt:i4>") + "</Properties>");
  EXPECT_TRUE(q.custom.empty());
}

TEST(DocumentProperties, MalformedPartsFailWithCode2) {
  // All three parts get the custom root and two unclosed elements. For the core and extended
  // readers that root is foreign, so the test also shows that a broken part fails even where
  // nothing in it would be read.
  for (PropertiesPart part : {PropertiesPart::kCore, PropertiesPart::kExtended, PropertiesPart::kCustom}) {
    try {
      Properties p(part, std::string(kCustomRoot) + "<property>");
      FAIL();
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, 2u);
    }
  }
}

}  // namespace
}  // namespace kw
