// The legacy form-field record both directions share: its reset and its name.
#include <gtest/gtest.h>

#include "host/form_field_record.h"

namespace {

// Fills a record with stray values, resets it through Clear or ResetForType, and pins the defaults
// that come back. Several are not zero: flags return to 33, and checked returns to 25 except for
// the text type.
TEST(FormFieldRecord, ClearAndSetName) {
  kw::FormFieldRecord r;
  r.name = u"n";
  r.helpText = u"h";
  r.entries = {u"a"};
  r.flags = 0xFF;
  r.checked = 1;
  r.textInputType = 3;
  r.maxLength = 9;
  r.checkBoxSize = 24;
  r.type = 2;
  r.Clear();
  EXPECT_TRUE(r.name.empty() && r.helpText.empty() && r.entries.empty());
  EXPECT_EQ(r.flags, 33u);
  EXPECT_EQ(r.checked, 25u);
  EXPECT_EQ(r.defaultState, 25u);
  EXPECT_EQ(r.type, 0xFF);
  EXPECT_EQ(r.textInputType, 0);
  EXPECT_EQ(r.maxLength, 0u);
  EXPECT_EQ(r.checkBoxSize, 0u);
  // The bit is raised first because SetName must bring flags back to 33 as well as store the name.
  r.flags |= kw::FormFieldRecord::kNameUnset;
  r.SetName(u"Text1");
  EXPECT_EQ(r.name, u"Text1");
  EXPECT_EQ(r.flags, 33u);
}

TEST(FormFieldRecord, ResetForType) {
  struct Case {
    uint32_t fieldType;
    uint8_t type;
    // Two types leave the plain defaults: 70 gives checked 0, and 83 gives flags 37, which is 33
    // plus 4.
    uint32_t checked, flags;
  } cases[] = {{70, kw::FormFieldRecord::kText, 0, 33},
               {71, kw::FormFieldRecord::kCheckBox, 25, 33},
               {83, kw::FormFieldRecord::kDropDownList, 25, 37},
               {3, kw::FormFieldRecord::kNoType, 25, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldType);
    kw::FormFieldRecord r;
    r.name = u"n";
    r.format = u"f";
    r.entries = {u"a"};
    // Neither 0 here nor 3 below is an expected result, so leftovers cannot pass.
    r.flags = 0;
    r.checked = 3;
    r.ResetForType(c.fieldType);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.checked, c.checked);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_TRUE(r.name.empty() && r.format.empty() && r.entries.empty());
  }
}

}  // namespace
