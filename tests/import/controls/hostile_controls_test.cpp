// Hostile documents for controls, changes, ranges and captures: each ends with its code in
// bounded time, never a crash or a half-written result.
#include <gtest/gtest.h>

#include <chrono>

#include "import/import.h"
#include "import/revisions/mark_test_support.h"

namespace marktest {
namespace {

constexpr uint32_t kBoth = fieldtest::kKeep | fieldtest::kFormFields;

// The bounds are for release builds; sanitized code runs some ten times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif

class Clock {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }

 private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

TEST(HostileControls, ManySiblingControlsInOneGroup) {
  std::string controls;
  for (int i = 0; i < 100000; ++i) controls += "<w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>";
  const std::string body = "<w:sdt><w:sdtPr><w:group/></w:sdtPr><w:sdtContent><w:p>" + controls + "</w:p></w:sdtContent></w:sdt>";
  const Clock clock;
  // A story of more host fields than a block can number.
  EXPECT_EQ(ImportBody(body, kBoth).code, 2);
  // Captured plainly under keep-fields mode alone: one field over all of them.
  const Result keep = ImportBody(body, fieldtest::kKeep);
  EXPECT_EQ(keep.code, 0);
  EXPECT_EQ(keep.fields.main.FieldCount(), 1u);
  EXPECT_LT(clock.Seconds(), 20.0 * kSlowdown);
}

TEST(HostileControls, ControlsNestedToTheDepthLimit) {
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<w:sdt><w:sdtPr><w:lock w:val=\"sdtLocked\"/></w:sdtPr><w:sdtContent>";
      close += "</w:sdtContent></w:sdt>";
    }
    return open + "<w:p><w:r><w:t>deep</w:t></w:r></w:p>" + close;
  };
  for (uint32_t options : {0u, fieldtest::kKeep, fieldtest::kFormFields, kBoth}) {
    SCOPED_TRACE(options);
    const Result r = ImportBody(nested(995), options);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.Text(), std::u16string(u"deep\n") + u'\0');
    EXPECT_EQ(ImportBody(nested(1001), options).code, 2);
  }
}

TEST(HostileControls, ManyRangesWithDistinctEditorsOverOneCharacter) {
  std::string starts, ends;
  for (int i = 0; i < 100000; ++i) {
    starts += "<w:permStart w:id=\"" + std::to_string(i) + "\" w:ed=\"e" + std::to_string(i) + "\"/>";
    ends += "<w:permEnd w:id=\"" + std::to_string(i) + "\"/>";
  }
  const Clock clock;
  // More names than a block can hold.
  EXPECT_EQ(ImportBody(P(starts + R("x") + ends)).code, 2);
  // The same ranges without editors are equal: one is left.
  std::string groupStarts;
  for (int i = 0; i < 100000; ++i) groupStarts += "<w:permStart w:id=\"" + std::to_string(i) + "\" w:edGrp=\"everyone\"/>";
  const Result one = ImportBody(P(groupStarts + R("x") + ends));
  ASSERT_EQ(one.code, 0);
  EXPECT_EQ(one.Ranges().size(), 1u);
  EXPECT_LT(clock.Seconds(), 20.0 * kSlowdown);
}

TEST(HostileControls, ManyDeletionsInsideInsertionsWithOneDate) {
  std::string runs;
  for (int i = 0; i < 100000; ++i) runs += Del(DelR("d"), "Bob", " w:id=\"" + std::to_string(i) + "\" w:date=\"2020-01-01T00:00:00Z\"") + R("k");
  const Clock clock;
  // In paragraphs of 50: the story splits into blocks of fewer marks than a block can count.
  std::string paragraphs;
  for (int p = 0; p < 100000; p += 50) {
    std::string inner;
    for (int i = 0; i < 50; ++i) inner += Del(DelR("d"), "Bob", " w:id=\"" + std::to_string(p + i) + "\" w:date=\"2020-01-01T00:00:00Z\"") + R("k");
    paragraphs += P(Ins(inner, "Ann", " w:id=\"0\" w:date=\"2020-01-01T00:00:00Z\""));
  }
  const Result split = ImportBody(paragraphs);
  ASSERT_EQ(split.code, 0);
  // Each inserted and deleted "d" stays apart from joining, so each "k" keeps its own mark.
  EXPECT_EQ(split.Changes().size(), 100000u * 3);
  // In one paragraph: the forced pieces hold more marks than a block can count.
  EXPECT_EQ(ImportBody(P(Ins(runs, "Ann", " w:id=\"0\" w:date=\"2020-01-01T00:00:00Z\""))).code, 2);
  EXPECT_LT(clock.Seconds(), 30.0 * kSlowdown);
}

TEST(HostileControls, ACaptureThatRunsOutOfMemoryFailsTheImport) {
  const std::string control = P("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + R("x") + "</w:sdtContent></w:sdt>");
  const std::string box =
      P("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:100pt;height:50pt\"><v:textbox><w:txbxContent>" + P(R("t")) +
        "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
  for (const std::string& body : {control, box}) {
    kw::CImport::SetCaptureFailureForTesting(true);
    const Result r = ImportBody(body, fieldtest::kKeep);
    kw::CImport::SetCaptureFailureForTesting(false);
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.fields.block.empty());
    EXPECT_EQ(ImportBody(body, fieldtest::kKeep).code, 0);
  }
}

}  // namespace
}  // namespace marktest
