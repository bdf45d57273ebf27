// Vocabulary look-ups: ids stay where the handlers expect them, in both text widths.
#include "xml/vocabulary.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Checks the name tables in both directions: an id gives a name, and looking that name up, as
// UTF-16 or UTF-8, must give the same id back. That also rules out duplicates within the searched
// range, since two ids with one name could not both be found. The remaining tests pin down misses,
// prefixes and the mapping from strict to transitional namespaces.
TEST(Vocabulary, EveryNameIsFoundAtItsOwnId) {
  for (int32_t id = 0; id < kElementCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LookupElement(ElementName(id)), id);
    EXPECT_EQ(LookupElement(ElementNameUtf8(id)), id);
  }
  for (int32_t id = 0; id < kAttributeLookupCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LookupAttribute(AttributeName(id)), id);
    EXPECT_EQ(LookupAttribute(AttributeNameUtf8(id)), id);
  }
  for (int32_t id = 0; id < kNamespaceCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LookupNamespace(NamespaceUri(id)), id);
    EXPECT_EQ(LookupNamespace(NamespaceUriUtf8(id)), id);
  }
}

TEST(Vocabulary, LookupsAreExactAndCaseSensitive) {
  EXPECT_EQ(LookupElement(u"qxVer"), Id(El::qxVer));
  EXPECT_EQ(LookupElement(u"qxProtect"), Id(El::qxProtect));
  EXPECT_EQ(LookupElement(u"P"), -1);
  EXPECT_EQ(LookupElement(u"alternateContent"), -1);
  EXPECT_EQ(LookupElement(u""), -1);
  EXPECT_EQ(LookupElement(u"xmlns"), -1);
  // us-ascii has a name in the table but lies outside the kAttributeLookupCount range, so it can
  // be read by id and not found by name.
  EXPECT_EQ(LookupAttribute(u"us-ascii"), -1);
  EXPECT_EQ(AttributeName(At::us_ascii), u"us-ascii");
  EXPECT_EQ(LookupAttribute(u"xmlns"), Id(At::xmlns));
  EXPECT_EQ(LookupAttribute("VAL"), -1);
  EXPECT_EQ(LookupNamespace(u""), kNoNamespace);
  EXPECT_EQ(LookupNamespace("http://purl.org/dc/terms"), -1);  // the trailing '/' matters
  EXPECT_EQ(LookupNamespace("http://purl.org/dc/terms/"), Id(Ns::DcTerms));
  EXPECT_EQ(LookupNamespace("http://schemas.docxfilter.invalid/qx/2600"), Id(Ns::Qx2600));
}

TEST(Vocabulary, PrefixesAreSharedByStrictAndTransitionalTwins) {
  EXPECT_EQ(NamespacePrefix(Ns::WordMain), u"w");
  EXPECT_EQ(NamespacePrefix(Ns::StrictWordMain), u"w");
  EXPECT_EQ(NamespacePrefix(Ns::StrictRelationships), u"r");
  EXPECT_EQ(NamespacePrefix(Ns::WordShape2010), u"wps");
  EXPECT_EQ(NamespacePrefix(Ns::WordDrawing2010), u"");
  EXPECT_EQ(NamespacePrefix(Ns::Qx1900), u"qx19");
  // PrefixText takes an index into the prefixes, not a namespace id.
  EXPECT_EQ(PrefixText(10), u"qx19");
  EXPECT_EQ(PrefixText(9), u"s");
  // One past the last index gives empty text, as does ElementName below with kElementCount.
  EXPECT_EQ(PrefixText(kPrefixCount), u"");
  EXPECT_EQ(ElementName(kElementCount), u"");
}

TEST(Vocabulary, StrictNamespacesMapToTheirTransitionalTwins) {
  struct Case { Ns strict; Ns transitional; };
  const Case cases[] = {{Ns::StrictChart, Ns::Chart},
                        {Ns::StrictWordprocessingDrawing, Ns::WordprocessingDrawing},
                        {Ns::StrictBibliography, Ns::Bibliography},
                        {Ns::StrictSharedTypes, Ns::SharedTypes},
                        {Ns::StrictPresentationMain, Ns::PresentationMain},
                        {Ns::StrictWordMain, Ns::WordMain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Id(c.strict));
    std::u16string s(NamespaceUri(c.strict));
    // Input and output are the same string, so the function has to be done with reading the URI
    // before it overwrites it.
    EXPECT_TRUE(StrictToTransitionalNamespace(s, s));  // in place
    EXPECT_EQ(s, NamespaceUri(c.transitional));
  }
  // Every strict namespace that has a twin must therefore keep an id below 22; giving one a higher
  // id breaks this check.
  for (int32_t id = 22; id < kNamespaceCount; ++id) EXPECT_EQ(StrictToTransitionalId(id), -1);
  std::u16string out = u"untouched";
  // Without a twin the call returns false and leaves the output as it was, so a caller can go on
  // using its own URI.
  EXPECT_FALSE(StrictToTransitionalNamespace(NamespaceUri(Ns::MarkupCompatibility), out));
  EXPECT_EQ(out, u"untouched");
}

}  // namespace
}  // namespace kw
