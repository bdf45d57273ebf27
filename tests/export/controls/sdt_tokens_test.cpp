// The token stream: what is pushed is written back as the same XML; values too long for a
// record are refused; a damaged stream ends the write cleanly, never reading past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_test_support.h"
#include "export/controls/sdt_tokens.h"
#include "xml/vocabulary.h"

namespace kw::test {
namespace {

SdtTokenStream Sample() {
  SdtTokenStream s;
  s.PushElementStart(Id(El::sdt), Id(Ns::WordMain));
  s.PushElementStart(Id(El::sdtPr), Id(Ns::WordMain));
  s.PushElementStart(Id(El::alias), Id(Ns::WordMain));
  s.PushAttribute(Id(At::val), Id(Ns::WordMain), u"A \"&\" <b>");
  s.PushEnd();
  s.PushElementStart(Id(El::checkbox), Id(Ns::Word2010));
  s.PushElementStart(Id(El::checked), Id(Ns::Word2010));
  s.PushAttribute(Id(At::val), Id(Ns::Word2010), u"1");
  s.PushEnd();
  s.PushEnd();
  s.PushEmptyElement(Id(El::showingPlcHdr), Id(Ns::WordMain));
  s.PushElementStart(Id(El::tag), Id(Ns::WordMain));
  s.PushAttribute(Id(At::val), Id(Ns::WordMain), u"");
  s.PushAttributeWithoutValue(Id(At::id), Id(Ns::WordMain));
  s.PushEnd();
  s.PushEnd();  // sdtPr
  s.PushEnd();  // sdt
  s.PushEnd();  // list
  return s;
}

const std::string kSampleXml =
    "<w:sdt><w:sdtPr><w:alias w:val=\"A &quot;&amp;&quot; &lt;b&gt;\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
    "</w14:checkbox><w:showingPlcHdr/><w:tag w:val=\"\" w:id=\"\"/></w:sdtPr></w:sdt>";

TEST(SdtTokens, PushThenWriteGivesTheSameXml) {
  SdtTokenStream s = Sample();
  bool ok = false;
  EXPECT_EQ(WrittenTokens(s, &ok), kSampleXml);
  EXPECT_TRUE(ok);
  EXPECT_EQ(s.Cursor(), s.Size());
  // The first element written is handed out.
  BodyTree t;
  s.SetCursor(0);
  CWmlDomNode* first = nullptr;
  ASSERT_TRUE(WriteSdtTokens(s, t.body, &first));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), t.body);
  EXPECT_EQ(first->Element()->LocalName(), u"sdt");
}

TEST(SdtTokens, ValuesTooLongForARecordAreNeverPushed) {
  SdtTokenStream s;
  s.PushElementStart(Id(El::alias), Id(Ns::WordMain));
  const size_t before = s.Size();
  EXPECT_FALSE(s.PushAttribute(Id(At::val), Id(Ns::WordMain), std::u16string(70000, u'a')));
  EXPECT_FALSE(s.PushAttribute(Id(At::val), Id(Ns::WordMain), std::u16string(kSdtMaxValueLength + 1, u'a')));
  EXPECT_EQ(s.Size(), before);
  EXPECT_TRUE(s.PushAttribute(Id(At::val), Id(Ns::WordMain), std::u16string(kSdtMaxValueLength, u'a')));
  EXPECT_EQ(s.Units()[before + 3], kSdtEnd - 1);  // the length unit is never the end mark
}

TEST(SdtTokens, DamagedStreamsEndTheWriteCleanly) {
  const SdtTokenStream whole = Sample();
  const std::vector<uint16_t> units(whole.Units().begin(), whole.Units().end());
  // Every truncation: the write stops at the end of what it was given (the copy holds
  // exactly the cut units, so ASan sees any read past them).
  for (size_t n = 0; n < units.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint16_t> cut(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n));
    SdtTokenStream prefix;
    prefix.Assign(cut);
    bool ok = true;
    WrittenTokens(prefix, &ok);
    EXPECT_FALSE(ok);
    EXPECT_LE(prefix.Cursor(), n);
  }
  // Ids outside the vocabularies, attributes outside an element, lengths past the end.
  const uint16_t w = static_cast<uint16_t>(Id(Ns::WordMain));
  const uint16_t sdt = static_cast<uint16_t>(Id(El::sdt));
  const uint16_t val = static_cast<uint16_t>(Id(At::val));
  struct Bad {
    const char* what;
    std::vector<uint16_t> units;
  } bad[] = {
      {"element id", {kSdtElement, 9999, w, kSdtEnd, kSdtEnd}},
      {"namespace", {kSdtElement, sdt, 500, kSdtEnd, kSdtEnd}},
      {"attribute id", {kSdtElement, sdt, w, kSdtAttribute, 9999, w, kSdtEnd, kSdtEnd, kSdtEnd}},
      {"attribute at the top", {kSdtAttribute, val, w, kSdtEnd, kSdtEnd}},
      {"length past the end", {kSdtElement, sdt, w, kSdtAttribute, val, w, 40000, 0}},
      {"length zero", {kSdtElement, sdt, w, kSdtAttribute, val, w, 0, kSdtEnd, kSdtEnd, kSdtEnd}},
      {"value not closed", {kSdtElement, sdt, w, kSdtAttribute, val, w, 2, u'a', 0, u'x', kSdtEnd, kSdtEnd}},
      {"unknown record", {0x1234, 1, 2, kSdtEnd}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    SdtTokenStream s;
    s.Assign(b.units);
    bool ok = true;
    WrittenTokens(s, &ok);
    EXPECT_FALSE(ok);
  }
}

}  // namespace
}  // namespace kw::test
