// The records the host's form-field kinds fill before they are written as legacy fields.
#include <gtest/gtest.h>

#include <vector>

#include "export/controls/host_form_fields.h"
#include "host/form_field_record.h"

namespace kw::test {
namespace {

// Fills form-field records through three prepare calls and checks type, state, size, names, texts
// and flags. Check boxes start from font heights, drop-down lists from NUL-separated entries,
// dates from eight FILETIME bytes followed by a picture. The tables take a fresh record for each
// case. The drop-down test instead sends one record and one counter through a chain of calls, so
// its steps depend on their order.
constexpr char16_t kChecked = 0x2612, kUnchecked = 0x2610;

TEST(HostFormFields, CheckBoxSizeAndState) {
  struct Case {
    const char* what;
    uint8_t attribute;
    std::u16string_view text;
    // Font heights of the control's text and of the text before it. A negative height is divided
    // by ten into half-points: -240 gives 24, -235 gives 23.5 and rounds to 24, -1 gives 1 instead
    // of 0.
    std::optional<int16_t> first, previous;
    uint32_t defaultState, size;
    // Automatic size is expected when both heights agree, and then the size of 24 is still filled
    // in. It is also expected when no negative height is there to measure, with size 0.
    bool autoSize, enabled;
  } cases[] = {
      {"checked, sized by its font", 0, u"\u2612", -240, std::nullopt, 1, 24, false, true},
      {"the same size as the text before it", 0, u"\u2610", -240, -240, 0, 24, true, true},
      {"a size of its own", 0, u"\u2610", -240, -200, 0, 24, false, true},
      {"no font", 0, u"\u2612", std::nullopt, -240, 1, 0, true, true},
      {"a positive height", 0, u"\u2612", 240, std::nullopt, 1, 0, true, true},
      {"a tiny height gives one half-point", 0, u"\u2612", -1, std::nullopt, 1, 1, false, true},
      {"rounded", 0, u"\u2612", -235, std::nullopt, 1, 24, false, true},
      {"disabled, no text", 2, u"", -240, std::nullopt, 0, 24, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormFieldRecord r;
    PrepareCheckBoxRecord(r, c.attribute, kChecked, c.text, c.first, c.previous);
    EXPECT_EQ(r.type, FormFieldRecord::kCheckBox);
    EXPECT_EQ(r.defaultState, c.defaultState);
    // The box state goes into defaultState alone; checked stays at its not-given mark.
    EXPECT_EQ(r.checked, FormFieldRecord::kNotGiven);
    EXPECT_EQ(r.checkBoxSize, c.size);
    EXPECT_EQ((r.flags & FormFieldRecord::kAutoSize) != 0, c.autoSize);
    EXPECT_EQ((r.flags & FormFieldRecord::kEnabled) != 0, c.enabled);
  }
  (void)kUnchecked;
}

// Builds n entries, each closed by a NUL, and one more NUL to close the list. Letters repeat after
// 26, so of 30 entries only index 25 is entryZ.
std::u16string Entries(size_t n) {
  std::u16string d;
  for (size_t i = 0; i < n; ++i) {
    d += u"entry";
    d.push_back(static_cast<char16_t>(u'A' + i % 26));
    d.push_back(0);
  }
  d.push_back(0);
  return d;
}

TEST(HostFormFields, DropDownEntriesAndResult) {
  uint32_t counter = 0;
  FormFieldRecord r;
  // The length is given because the text holds NULs: 4 + 4 + 6 units for the entries and 1 to
  // close the list. Without it the string would end after "one".
  const std::u16string three = std::u16string(u"one\0two\0three\0\0", 15);
  PrepareDropDownRecord(r, three, false, u"three", counter);
  EXPECT_EQ(r.entries, (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_EQ(r.checked, 2u);
  EXPECT_EQ(r.defaultState, FormFieldRecord::kNotGiven);
  EXPECT_TRUE(r.name.empty());
  // A placeholder selects nothing.
  PrepareDropDownRecord(r, three, true, u"three", counter);
  // The record still held 2 from the call before, so the call has to reset it.
  EXPECT_EQ(r.checked, FormFieldRecord::kNotGiven);
  // Thirty entries keep 25.
  PrepareDropDownRecord(r, Entries(30), false, u"entryZ", counter);
  EXPECT_EQ(r.entries.size(), 25u);
  // The search covers the list before it is cut: entryZ has index 25, while the kept entries end
  // at index 24.
  EXPECT_EQ(r.checked, 25u);
  // Long entries are compared whole, then cut to 50.
  std::u16string longEntry(60, u'x');
  std::u16string data = longEntry;
  data.push_back(0);
  data.push_back(0);
  PrepareDropDownRecord(r, data, false, longEntry, counter);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].size(), kLegacyListEntry);
  // The result text has 60 units, so a comparison after the cut to 50 would find no match.
  EXPECT_EQ(r.checked, 0u);
  // No entries, or no record: a generated name from the counter.
  EXPECT_EQ(counter, 0u);
  PrepareDropDownRecord(r, std::u16string(u"\0\0\0", 3), false, u"", counter);
  // The counter stood at 0 and is raised before it is used, so the first name ends in 1 and the
  // next call's in 2.
  EXPECT_EQ(r.name, u"QXDDEmpty1");
  EXPECT_TRUE(r.flags & FormFieldRecord::kNameUnset);
  PrepareDropDownRecord(r, std::nullopt, false, u"", counter);
  EXPECT_EQ(r.name, u"QXDDEmpty2");
  // An entry whose end lies outside the data, and a last entry with too little after it.
  PrepareDropDownRecord(r, std::u16string(u"ab\0cd", 5), false, u"", counter);
  EXPECT_EQ(r.entries, (std::vector<std::u16string>{u"ab"}));
  // Here c has its own NUL, but no unit follows to close the list, so it is dropped like the
  // unclosed cd above.
  PrepareDropDownRecord(r, std::u16string(u"ab\0c\0", 5), false, u"", counter);
  EXPECT_EQ(r.entries, (std::vector<std::u16string>{u"ab"}));
}

// Lays out the FILETIME low byte first, then the picture as UTF-16 with the low byte first.
// Without terminator an empty picture leaves just the 8 time bytes, the too-short case.
std::vector<uint8_t> DateData(uint64_t fileTime, std::u16string_view picture, bool terminate = true) {
  std::vector<uint8_t> d;
  for (int i = 0; i < 8; ++i) d.push_back(static_cast<uint8_t>(fileTime >> (8 * i)));
  std::u16string p(picture);
  if (terminate) p.push_back(0);
  for (char16_t c : p) {
    d.push_back(static_cast<uint8_t>(c & 0xFF));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  return d;
}

// FILETIME of 2020-03-01T12:00:00Z, a Sunday.
constexpr uint64_t k20200301Noon = 132274944000000000ull + 12ull * 36000000000ull;

TEST(HostFormFields, DateInput) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool placeholder;
    uint16_t lcid;
    // Text and format are filled independently: a placeholder or FILETIME 0 empties the text but
    // keeps the picture.
    std::u16string defaultText, format;
  } cases[] = {
      {"a picture and a language", DateData(k20200301Noon, u"dddd, d. MMMM yyyy"), false, 0x0407,
       u"Sonntag, 1. M\u00e4rz 2020", u"dddd, d. MMMM yyyy"},
      {"no picture: the short date", DateData(k20200301Noon, u""), false, 0x0409, u"3/1/20", u""},
      {"language 0: the system's, en-US", DateData(k20200301Noon, u"MMMM d"), false, 0, u"March 1", u"MMMM d"},
      {"a placeholder keeps the picture only", DateData(k20200301Noon, u"d.M.yyyy"), true, 0x0407, u"",
       u"d.M.yyyy"},
      {"FILETIME 0", DateData(0, u"d.M.yyyy"), false, 0x0407, u"", u"d.M.yyyy"},
      {"too short", DateData(k20200301Noon, u"", false), false, 0x0409, u"", u""},
      {"a picture without terminator", DateData(k20200301Noon, u"yyyy", false), false, 0x0409, u"2020", u"yyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormFieldRecord r;
    PrepareDateRecord(r, 0, c.data, c.placeholder, c.lcid);
    EXPECT_EQ(r.type, FormFieldRecord::kText);
    EXPECT_EQ(r.textInputType, 2);
    EXPECT_EQ(r.defaultText, c.defaultText);
    EXPECT_EQ(r.format, c.format);
  }
  FormFieldRecord r;
  // The picture of 100 units is cut to 64, and attribute 2 clears the enabled flag as it does for
  // a check box.
  PrepareDateRecord(r, 2, DateData(k20200301Noon, std::u16string(100, u'd')), false, 0x0409);
  EXPECT_EQ(r.format.size(), 64u);
  EXPECT_FALSE(r.flags & FormFieldRecord::kEnabled);
  EXPECT_LE(r.defaultText.size(), 255u);
}

}  // namespace
}  // namespace kw::test
