// The legacy form-field record both directions share: its reset and its name.
#include <gtest/gtest.h>

#include "host/form_field_record.h"

namespace {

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
  r.flags |= kw::FormFieldRecord::kNameUnset;
  r.SetName(u"Text1");
  EXPECT_EQ(r.name, u"Text1");
  EXPECT_EQ(r.flags, 33u);
}

}  // namespace
