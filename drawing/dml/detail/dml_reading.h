// What the DrawingML readers share: namespace tests, the walk over an element's
// unqualified attributes, the two ways booleans are read, and the readers of
// adjustable coordinates and angles.
#pragma once

#include <cstdint>
#include <string_view>

#include "drawing/dml/dml_model.h"
#include "drawing/dml/dml_names.h"
#include "import/import.h"
#include "util/value_parsers.h"

namespace kw::ooxml::detail {

inline bool IsDrawingMain(int32_t ns) noexcept {
  return ns == Id(Ns::DrawingMain) || ns == Id(Ns::StrictDrawingMain);
}
inline bool IsRelationships(int32_t ns) noexcept {
  return ns == Id(Ns::Relationships) || ns == Id(Ns::StrictRelationships);
}

// The element id of the current element when it is in a DrawingML main namespace, else -1.
inline int32_t DrawingElement(const CImport& import) noexcept {
  const ElementFrame& f = import.CurrentFrame();
  return IsDrawingMain(f.nsId) ? f.elementId : -1;
}

// fn(attribute id, value) for each unqualified attribute (the cursor reports those in the
// element's own namespace).
template <class Fn>
void ForEachAttribute(CImport& import, Fn fn) {
  const int32_t ns = import.CurrentFrame().nsId;
  while (import.NextAttribute()) {
    const AttributeCursor& a = import.Cursor();
    if (a.nsId == ns) fn(static_cast<At>(a.id), std::u16string_view(a.value));
  }
}

// A boolean attribute: being there means true, then "0", "1", "false", "true" decide.
inline uint8_t ReadBoolean(std::u16string_view text) noexcept {
  bool value = true;
  ParseXsdBoolean(text, value);
  return value ? 1 : 0;
}
// A plain boolean: only a parsed value counts.
inline void ReadPlainBoolean(std::u16string_view text, uint8_t& field) noexcept {
  bool value = false;
  if (ParseXsdBoolean(text, value)) field = value ? 1 : 0;
}

// A number when the text is a 64-bit integer, else a non-empty text as a guide name.
inline void ReadAdjCoordinate(std::u16string_view text, AdjCoordinate& c) {
  c.value = kUnset64;
  c.guide.clear();
  int64_t v = 0;
  if (ParseInt64(text, v)) c.value = v;
  else if (!text.empty()) c.guide.assign(text);
}
// A number when the text is a 32-bit integer, else a non-empty text as a guide name.
inline void ReadAdjAngle(std::u16string_view text, AdjAngle& a) {
  a.value = INT32_MAX;
  a.guide.clear();
  int32_t v = 0;
  if (ParseInt32(text, v)) a.value = v;
  else if (!text.empty()) a.guide.assign(text);
}

// An enumeration by its value list: the position, -1 for a name not in it.
template <class Table>
int32_t ReadName(std::u16string_view text, const Table& table) noexcept {
  return names::Find(text, table);
}

// The typed target that the element frame carries for this handler's children.
template <class T>
T* Target(void* object) noexcept {
  return static_cast<T*>(object);
}

}  // namespace kw::ooxml::detail
