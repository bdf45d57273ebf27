// The field-type table: names by type, types by name with ASCII letters folded, and the
// field kinds that carry a field-data record.
#include <gtest/gtest.h>

#include "util/field_names.h"

namespace {

TEST(FieldNames, NamesAndTypes) {
  struct Case {
    std::u16string name;
    uint32_t type;
  } cases[] = {
      {u"REF", 3},        {u"page", 33},       {u"Page", 33},         {u"=", 34},         {u"HYPERLINK", 88},
      {u"hyperlink", 88}, {u"FORMDROPDOWN", 83}, {u"SDTROW", 101},   {u"SDTCELL", 98},   {u"AUTOTEXTLIST", 89},
      {u"NUMPAGES", 26},  {u"Unknown", 1},     {u"", 1},             {u"PAGE ", 1},      {u"P\u00C1GE", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(kw::FindFieldType(c.name), c.type);
  }
  // Every named type is found again by its own name.
  for (uint32_t t = 0; t < kw::kFieldTypeCount; ++t) {
    const std::u16string_view name = kw::FieldTypeName(t);
    if (name.empty()) {
      EXPECT_TRUE(t == 0 || t == 1 || t == 2 || t == 76) << t;
      continue;
    }
    EXPECT_EQ(kw::FindFieldType(name), t) << t;
  }
  EXPECT_TRUE(kw::FieldTypeName(102).empty());
}

TEST(FieldNames, KindsWithFieldData) {
  std::vector<uint32_t> kinds;
  for (uint32_t k = 0; k < 40; ++k)
    if (kw::FieldKindHasData(k)) kinds.push_back(k);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 17}));
}

}  // namespace
