/*
 * Turns a type and a number into one width, either from the attributes of the current element or
 * from a recorded list of key and value words. The attribute reader gathers both parts first and
 * converts afterwards, so their order in the element does not matter. The replay stores recorded
 * numbers as they are, without unit conversion.
 */
#include "import/width_value.h"

#include <array>

#include "import/recorded_groups.h"
#include "util/measures.h"
#include "util/sorted_table.h"
#include "util/value_parsers.h"

namespace kw {

namespace {
using namespace std::string_view_literals;
// The index found here is stored as the kind, so the order must match WidthValue::Kind.
constexpr std::array kWidthTypes{u"auto"sv, u"dxa"sv, u"nil"sv, u"pct"sv};
static_assert(IsSortedOrdinal(kWidthTypes));

// Unit kinds of ParsePairOrTwipsMeasure.
constexpr uint32_t kPlainNumber = 0;
constexpr uint32_t kMeasure = 1;
constexpr uint32_t kPercentSign = 2;
}  // namespace

WidthReading ReadWidthAttributes(SaxEngine& reader) {
  WidthReading r;
  bool typeKnown = true;
  uint32_t rawNumber = 0;
  uint32_t unit = 0;
  while (reader.NextAttribute()) {
    const AttributeCursor& c = reader.Cursor();
    if (!IsWordNamespaceId(c.nsId)) continue;
    if (c.id == Id(At::type)) {
      r.typeGiven = true;
      const int32_t i = FindSortedName(c.value, kWidthTypes);
      typeKnown = i >= 0;
      r.typeIndex = i < 0 ? 1u : static_cast<uint32_t>(i);
    } else if (c.id == Id(At::w)) {
      if (!ParsePairOrTwipsMeasure(c.value, rawNumber, unit)) rawNumber = 0, unit = 0;
    }
  }
  const int32_t number = static_cast<int32_t>(rawNumber);
  // The reading still reports typeGiven with typeIndex 1.
  if (!typeKnown) return r;  // an unknown type puts the whole value back to dxa 0
  r.width.kind = r.typeIndex;
  if (r.width.kind == WidthValue::kDxa && (unit == kPlainNumber || unit == kMeasure)) {
    r.width.value = number;
  } else if (r.width.kind == WidthValue::kPct && unit == kPlainNumber) {
    r.width.value = number;
  } else if (r.width.kind == WidthValue::kPct && unit == kPercentSign) {
    // "50%" arrives in thousandths of a percent; the width records count fiftieths, so
    // that a percent-sign width means the same as the plain number the table code reads.
    r.width.value = static_cast<int32_t>(MulDiv64(number, 1, 20));
  }
  return r;
}

void ReadWidth(SaxEngine& reader, WidthValue& width) { width = ReadWidthAttributes(reader).width; }

int32_t ReadDxaWidth(SaxEngine& reader) {
  const WidthValue w = ReadWidthAttributes(reader).width;
  // A zero result can therefore also mean auto, nil or pct.
  return w.kind == WidthValue::kDxa ? w.value : 0;
}

// Each key holds the namespace id in its upper 16 bits and the attribute id in the lower 16. On
// false, width may be partly filled and the cursor may stand inside the group.
bool ApplyWidthList(WidthValue& width, const uint32_t*& cursor, const uint32_t* end) {
  width = WidthValue{};
  while (cursor < end) {
    const uint32_t key = *cursor++;
    if (key == kRecordedGroupEnd) return true;
    if (cursor == end || !IsWordNamespaceId(static_cast<int32_t>(key >> 16))) return false;
    const uint32_t value = *cursor++;
    const int32_t id = static_cast<int32_t>(key & 0xFFFF);
    if (id == Id(At::type)) {
      if (value >= kWidthTypes.size()) width = WidthValue{};
      else width.kind = value;
    } else if (id == Id(At::w)) {
      width.value = static_cast<int32_t>(value);
    } else {
      return false;
    }
  }
  // The words ran out before an end marker, which also covers an empty range.
  return false;
}

}  // namespace kw
