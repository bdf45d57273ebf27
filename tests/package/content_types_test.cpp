// Content-type and relationship-type look-ups, including the odd spellings kept on purpose.
#include "package/content_types.h"

#include <gtest/gtest.h>

#include "util/sorted_table.h"

namespace {

using kw::FindContentType;
using kw::FindRelationshipType;

// Each text is looked up as UTF-16 and as narrow characters, and both must give the same id; -1
// means not found. Matching is by exact spelling: "IMAGE/PNG" is not found although "image/png" is
// 47, and the cut-off "text/xm" does not find "text/xml".
TEST(ContentTypes, LookUpExactTextsOnly) {
  const struct {
    std::u16string_view text;
    int32_t id;
  } cases[] = {
      {u"image/png", 47},
      {u"image/.png", 40},
      {u"IMAGE/PNG", -1},
      {u"image/vnd-ms.dds", 53},
      {u"image/vnd.ms-dds", -1},
      {u"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", 6},
      {u"text/xml", 63},
      {u"application/xml", 39},
      {u"application/html", 0},
      {u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", 21},
      {u"application/vnd.openxmlformats-package.relationships+xml", 38},
      {u"text/xm", -1},
      {u"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(FindContentType(c.text), c.id);
    EXPECT_EQ(FindContentType(std::string(c.text.begin(), c.text.end())), c.id);
    // An id that was found must turn back into the very text it came from, so two spellings can
    // never share one id.
    if (c.id >= 0) {
      EXPECT_EQ(kw::ContentTypeText(c.id), c.text);
    }
  }
  // The odd spelling keeps its own id 40 on look-up and only normalising joins it to 47, the id of
  // "image/png".
  EXPECT_EQ(kw::NormalizeContentTypeId(FindContentType(u"image/.png")), 47);
  // 63 is the last valid id, so 64 and -1 test both ends: an id out of range gives empty text, not
  // an error.
  EXPECT_TRUE(kw::ContentTypeText(64).empty());
  EXPECT_TRUE(kw::ContentTypeText(-1).empty());
}

// The base belongs to the key, upper and lower case included: core-properties is 149, 113 or 145
// depending on which of three bases stands before it. A base with nothing after it is not a type.
TEST(RelationshipTypes, LookUpFullUrisOnEachBase) {
  const struct {
    std::u16string_view uri;
    int32_t id;
  } cases[] = {
      {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument", 117},
      {u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", 39},
      {u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", 149},
      {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/metadata/core-properties", 113},
      {u"http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties", 145},
      {u"http://schemas.microsoft.com/office/2006/relationships/stylesWithtEffects", 68},
      {u"http://schemas.microsoft.com/office/2006/relationships/stylesWithEffects", -1},
      {u"http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects", 73},
      {u"http://schemas.microsoft.com/office/2011/relationships/people", 76},
      {u"http://purl.oclc.org/ooxml/officeDocument/relationships/aFChunk", 0},
      {u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail", 150},
      {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", 110},
      {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/notAType", -1},
      {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uri.begin(), c.uri.end()));
    EXPECT_EQ(FindRelationshipType(c.uri), c.id);
    EXPECT_EQ(FindRelationshipType(std::string(c.uri.begin(), c.uri.end())), c.id);
    if (c.id >= 0) {
      EXPECT_EQ(kw::RelationshipTypeText(c.id), c.uri);
    }
  }
  // The roles the part writers rely on.
  EXPECT_EQ(kw::RelationshipTypeText(87).substr(68), u"custom-properties");
  // The shared base, up to and including its last slash, is 68 characters long, so substr(68)
  // leaves just the role name.
  EXPECT_EQ(kw::RelationshipTypeText(98).substr(68), u"extended-properties");
  EXPECT_EQ(kw::RelationshipTypeText(89).substr(68), u"customXml");
  EXPECT_EQ(kw::RelationshipTypeText(118).substr(68), u"oleObject");
}

}  // namespace
