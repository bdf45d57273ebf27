// The head-field table: every field lands where the host's containers and the export's
// readers look for it, and values are clamped into their fields, never wrapped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frame/error.h"
#include "host/host_format.h"
#include "host/host_objects.h"
#include "host/host_records.h"

namespace kw {
namespace {

// Runs the call and returns the code of the kw::exception it throws, or 0 if it returns normally.
// Exceptions of other types pass through to the test framework.
uint32_t CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const kw::exception& e) {
    return e.code;
  }
  return 0;
}

TEST(HeadFields, TheLengthsAreWhereTheContainersReadThem) {
  EXPECT_EQ(PlaceOf(HeadForm::kInline, HeadField::kLength).offset, kInlineHeadBodyLength);
  EXPECT_EQ(PlaceOf(HeadForm::kPositioned, HeadField::kLength).offset, kPositionedHeadBodyLength);
  EXPECT_EQ(PlaceOf(HeadForm::kList, HeadField::kLength).offset, kListHeadBodyLength);
  // A record of each form is sized by its own length field.
  for (HeadForm form : {HeadForm::kInline, HeadForm::kPositioned, HeadForm::kList}) {
    const size_t head = kHeadFormSize[static_cast<size_t>(form)];
    std::vector<uint8_t> rec(head + 7, 0);
    SetHeadField(rec, form, HeadField::kLength, 7);
    // The record's length is the head plus the value in its length field: for the 20-byte inline
    // head, 20 + 7 = 27.
    EXPECT_EQ(ObjectRecordLength(rec, 0, head), head + 7);
  }
}

TEST(HeadFields, AListHeadWrittenThroughTheTableReadsBackAsTheExportDescribesIt) {
  // A 36-byte list head, 10 bytes of data and a 44-byte extension.
  std::vector<uint8_t> rec(36 + 10 + 44, 0);
  SetHeadField(rec, HeadForm::kList, HeadField::kType, hostobj::kTextFrame);
  SetHeadField(rec, HeadForm::kList, HeadField::kX, -300);
  SetHeadField(rec, HeadForm::kList, HeadField::kY, -40000);
  SetHeadField(rec, HeadForm::kList, HeadField::kWidth, 40000);
  SetHeadField(rec, HeadForm::kList, HeadField::kHeight, 700);
  // With this flag the description takes y from the 32-bit field. A 16-bit one could not hold
  // -40000.
  SetHeadField(rec, HeadForm::kList, HeadField::kFlags, hostobj::kAbsolutePosition);
  SetHeadField(rec, HeadForm::kList, HeadField::kExtensionSize, 44);
  // The length covers data and extension together, 54 bytes. The reader takes off the extension
  // size to arrive at the dataLength of 10 expected below.
  SetHeadField(rec, HeadForm::kList, HeadField::kLength, 10 + 44);
  const HostDrawingDescription d = ToDrawingDescription(rec, 0);
  EXPECT_EQ(d.type, hostobj::kTextFrame);
  EXPECT_EQ(d.y, -40000);  // absolute: the 32-bit y as it stands
  EXPECT_EQ(d.width, 32767);      // 16-bit sizes stop at 32767
  EXPECT_EQ(d.height, 700);
  EXPECT_EQ(d.x, -300);
  EXPECT_EQ(d.dataLength, 10u);
  EXPECT_TRUE(d.hasExtension);
}

TEST(HeadFields, ValuesAreClampedIntoTheirFields) {
  struct Case {
    HeadForm form;
    HeadField field;
    // 64 bits wide, so that the cases can go beyond the 32-bit fields as well.
    int64_t value;
    int64_t stored;
  };
  // Limits belong to a field within a form: a natural width of 40000 stops at 32767 in the inline
  // head but fits the inline entry. Wrapping would show up at once, as 70000 cut to 16 bits is
  // 4464, not 65535.
  const Case cases[] = {
      {HeadForm::kInline, HeadField::kNaturalWidth, 40000, 32767},
      {HeadForm::kInline, HeadField::kNaturalWidth, -5, 0},
      {HeadForm::kInline, HeadField::kScaleX, 70000, 65535},
      {HeadForm::kInline, HeadField::kScaleX, -1, 0},
      {HeadForm::kPositioned, HeadField::kX, int64_t{1} << 40, INT32_MAX},
      {HeadForm::kPositioned, HeadField::kY, -(int64_t{1} << 40), INT32_MIN},
      {HeadForm::kPositioned, HeadField::kTransparency, 300, 255},
      {HeadForm::kPositioned, HeadField::kDistanceLeft, 90000, 65535},
      {HeadForm::kPositioned, HeadField::kRelativeHeight, int64_t{4000000000}, INT32_MAX},
      {HeadForm::kList, HeadField::kX, -40000, -32768},
      {HeadForm::kInlineEntry, HeadField::kNaturalWidth, 40000, 40000},
      {HeadForm::kInlineEntry, HeadField::kNameId, 70000, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.form) << "/" << static_cast<int>(c.field) << " " << c.value);
    std::vector<uint8_t> rec(60, 0);
    SetHeadField(rec, c.form, c.field, c.value);
    EXPECT_EQ(GetHeadField(rec, c.form, c.field), c.stored);
  }
}

TEST(HeadFields, AbsentFieldsAndShortHeads) {
  std::vector<uint8_t> rec(20, 0xAA);
  const std::vector<uint8_t> before = rec;
  // Writing a field the form lacks does nothing and raises no error. Reading one returns an empty
  // optional.
  SetHeadField(rec, HeadForm::kInline, HeadField::kWrapCode, 3);  // the 20-byte head has none
  EXPECT_EQ(rec, before);
  EXPECT_FALSE(GetHeadField(rec, HeadForm::kInline, HeadField::kRelativeHeight));
  OrHeadField(rec, HeadForm::kInline, HeadField::kFlags, 0x0100);
  // The bytes 0xAA 0xAA read as 0xAAAA, and setting 0x0100 gives 0xABAA: the bits already there
  // survive.
  EXPECT_EQ(GetHeadField(rec, HeadForm::kInline, HeadField::kFlags), 0xABAA);
  std::vector<uint8_t> shortHead(30, 0);
  // A buffer shorter than its form's head is an error in both directions, under different codes:
  // kInternal for writing, kInconsistentData for reading.
  EXPECT_EQ(CodeOf([&] { SetHeadField(shortHead, HeadForm::kPositioned, HeadField::kLength, 1); }), err::kInternal);
  EXPECT_EQ(CodeOf([&] { GetHeadField(shortHead, HeadForm::kPositioned, HeadField::kLength); }),
            err::kInconsistentData);
}

}  // namespace
}  // namespace kw
