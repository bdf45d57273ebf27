/*
 * Checks how an OLE object's class id becomes a ProgID: from a built-in table, or else from the
 * object's CompObj stream. The pieces are tested first, namely class id text, table lookup and
 * stream parsing. The last test then joins them by building compound files in memory, reopening
 * them and asking FindProgId. CompObj supplies the stream bytes both for the parser test and for
 * the built files, so its layout must match what ReadCompObjProgId expects.
 */
#include "platform/ole/prog_id.h"

#include <gtest/gtest.h>

#include "platform/ole/cfb_fixture.h"
#include "platform/ole/compound_file_builder.h"

namespace kw::platform::test {
namespace {

// Parses a class id for use in test data. It returns a value, which rules out ASSERT here, so bad
// text is reported and the test carries on.
ClassId Id(std::string_view text) {
  ClassId id{};
  EXPECT_TRUE(ParseClassId(text, id)) << text;
  return id;
}

TEST(ProgId, ClassIdsReadAndPrintInTheirTextForm) {
  const ClassId package = Id("{0003000C-0000-0000-C000-000000000046}");
  // The first three groups are stored little-endian, so 0003000C becomes 0C 00 03 00, while the
  // last eight bytes keep their written order.
  EXPECT_EQ(package, (ClassId{0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}));
  EXPECT_EQ(FormatClassId(package), "{0003000C-0000-0000-C000-000000000046}");
  // Braces and upper case are optional on input, but the output has both.
  EXPECT_EQ(FormatClassId(Id("64818d10-4f9b-11cf-86ea-00aa00b929e8")), "{64818D10-4F9B-11CF-86EA-00AA00B929E8}");
  ClassId untouched{};
  // Empty, one digit short, a wrong separator and a non-hex digit. A refused text must leave the
  // output as it was.
  for (std::string_view bad : {"", "{0003000C-0000-0000-C000-00000000004}", "0003000C+0000-0000-C000-000000000046",
                               "{0003000G-0000-0000-C000-000000000046}"}) {
    EXPECT_FALSE(ParseClassId(bad, untouched)) << bad;
  }
  EXPECT_EQ(untouched, ClassId{});
}

TEST(ProgId, KnownServersComeFromTheTable) {
  const struct {
    const char* classId;
    std::u16string_view progId;
  } cases[] = {
      {"0003000C-0000-0000-C000-000000000046", u"Package"},
      {"00020906-0000-0000-C000-000000000046", u"Word.Document.8"},
      {"00020820-0000-0000-C000-000000000046", u"Excel.Sheet.8"},
      {"64818D10-4F9B-11CF-86EA-00AA00B929E8", u"PowerPoint.Show.8"},
      {"0002CE02-0000-0000-C000-000000000046", u"Equation.3"},
      {"00000000-0000-0000-0000-000000000000", u""},
      {"0003000D-0000-0000-C000-000000000046", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgIdForClassId(Id(c.classId)), c.progId) << c.classId;
}

// A CompObj stream: header, user type, clipboard format, ProgID, then the Unicode part.
std::vector<uint8_t> CompObj(std::string_view userType, uint32_t marker, std::string_view format,
                             std::string_view progId) {
  // The header takes 4 + 4 + 4 + 16 = 28 bytes, so the user type's length sits at offset 28.
  std::vector<uint8_t> s;
  LeWriter w(s);
  w.U32(0xFFFE0001);
  w.U32(0x00000A03);
  w.U32(0xFFFFFFFF);
  w.Zeros(16);
  auto text = [&](std::string_view t) {
    // The length counts the terminator: "Package" is written as 8, then seven characters and a
    // zero, and an empty string has length 1.
    w.U32(static_cast<uint32_t>(t.size() + 1));
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
    w.Zeros(1);
  };
  text(userType);
  // 0xFFFFFFFF is followed by a numeric format id. Marker 1 is not written itself: the name's own
  // length stands in its place. Other markers write a zero, meaning no format.
  if (marker == 0xFFFFFFFF) {
    w.U32(marker);
    w.U32(3);
  } else if (marker == 1) {
    text(format);
  } else {
    w.U32(0);
  }
  text(progId);
  w.U32(0x71B239F4);
  w.Zeros(12);
  return s;
}

TEST(ProgId, TheCompObjStreamCarriesTheProgId) {
  const struct {
    const char* what;
    std::vector<uint8_t> stream;
    DataStatus status;
    std::u16string_view progId;
  } cases[] = {
      {"no clipboard format", CompObj("OLE Package", 0, "", "Package"), DataStatus::kOk, u"Package"},
      {"a standard format", CompObj("Drawing", 0xFFFFFFFF, "", "Draw.Thing.1"), DataStatus::kOk, u"Draw.Thing.1"},
      {"a registered format", CompObj("Drawing", 1, "Native Thing", "Thing.2"), DataStatus::kOk, u"Thing.2"},
      {"an empty ProgID", CompObj("X", 0, "", ""), DataStatus::kOk, u""},
      {"cut in the user type", std::vector<uint8_t>(40, 0xFF), DataStatus::kMalformed, u""},
      {"too short for a header", std::vector<uint8_t>(10, 0), DataStatus::kMalformed, u""},
  };
  for (const auto& c : cases) {
    // Starts as junk so that a malformed stream is seen to clear the output.
    std::u16string progId = u"junk";
    EXPECT_EQ(ReadCompObjProgId(c.stream, progId), c.status) << c.what;
    EXPECT_EQ(progId, c.progId) << c.what;
  }
  // The ProgID ends at its terminator even inside a longer length.
  auto stream = CompObj("X", 0, "", "Abc");
  // Offset 45 is the terminator of "Abc": header 28, length 4, "X" with its zero 2, format 4,
  // length 4, text 3. The text becomes "Abc", 0, 'z', 0.
  stream.insert(stream.begin() + 28 + 4 + 2 + 4 + 4 + 3, {0, 'z'});
  // Offset 38 holds the ProgID's length, raised from 4 to 6 to cover the two added bytes.
  PutLE32(stream.data() + 28 + 4 + 2 + 4, 6);
  std::u16string progId;
  EXPECT_EQ(ReadCompObjProgId(stream, progId), DataStatus::kOk);
  EXPECT_EQ(progId, u"Abc");
}

TEST(ProgId, TheTableFirstThenTheCompObjElseNothing) {
  // The corpus object: the package class id, and "Package" in its CompObj too.
  const auto object = ReadFileBytes(DOCX_TEST_DATA "/platform/ole/package-object.bin");
  CompoundFile f;
  ASSERT_EQ(f.Open(object), DataStatus::kOk);
  std::u16string progId;
  ASSERT_EQ(FindProgId(f, progId), DataStatus::kOk);
  EXPECT_EQ(progId, u"Package");

  const struct {
    const char* what;
    const char* classId;
    std::vector<uint8_t> compObj;
    std::u16string_view progId;
  } cases[] = {
      {"table", "00020906-0000-0000-C000-000000000046", CompObj("Doc", 0, "", "Other.1"), u"Word.Document.8"},
      {"compobj", "11111111-2222-3333-4444-555555555555", CompObj("Doc", 0, "", "Other.1"), u"Other.1"},
      {"neither", "11111111-2222-3333-4444-555555555555", {}, u""},
      {"a compobj that does not parse", "11111111-2222-3333-4444-555555555555", {1, 2, 3}, u""},
  };
  for (const auto& c : cases) {
    CompoundFileBuilder b;
    b.SetClassId(0, Id(c.classId));
    // An empty vector means the file gets no CompObj stream, unlike {1, 2, 3}, which is present
    // but unreadable.
    if (!c.compObj.empty()) {
      ASSERT_EQ(b.PutStream(0, u"\001CompObj", c.compObj), DataStatus::kOk);
    }
    std::vector<uint8_t> file;
    ASSERT_EQ(b.Write(file), DataStatus::kOk);
    CompoundFile g;
    ASSERT_EQ(g.Open(file), DataStatus::kOk);
    progId = u"junk";
    // Finding no ProgID is still kOk, even when the CompObj is malformed; the empty string carries
    // the answer.
    EXPECT_EQ(FindProgId(g, progId), DataStatus::kOk) << c.what;
    EXPECT_EQ(progId, c.progId) << c.what;
  }
}

}  // namespace
}  // namespace kw::platform::test
