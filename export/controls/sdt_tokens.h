// The token stream of a content control's kept properties: element and attribute records
// in u16 units, pushed while stored markup is read and written back as XML when the
// control opens. Vocabulary ids keep it small and say exactly what may be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kw {

class CWmlDomNode;

// Record units: an element is kElement, element id, namespace id, its content, kEnd; an
// attribute is kAttribute, attribute id, namespace id, then n = value length + 1 and the
// value's units with a closing NUL, then kEnd (without a value: kEnd right after the
// namespace id). A stream is one element record and one more kEnd.
inline constexpr uint16_t kSdtElement = 0xFFFE;
inline constexpr uint16_t kSdtAttribute = 0xFFFD;
inline constexpr uint16_t kSdtEnd = 0xFFFF;
// The longest value a record carries: n must never read as kSdtEnd.
inline constexpr size_t kSdtMaxValueLength = 65533;

class SdtTokenStream {
 public:
  void Clear() noexcept {
    m_units.clear();
    m_cursor = 0;
  }
  bool Empty() const noexcept { return m_units.empty(); }
  size_t Size() const noexcept { return m_units.size(); }
  std::span<const uint16_t> Units() const noexcept { return m_units; }
  size_t Cursor() const noexcept { return m_cursor; }
  void SetCursor(size_t at) noexcept { m_cursor = at; }

  void PushElementStart(int32_t element, int32_t ns);
  // An element without content: its start and its end.
  void PushEmptyElement(int32_t element, int32_t ns);
  // False, and nothing pushed, for a value of more than kSdtMaxValueLength units.
  bool PushAttribute(int32_t attribute, int32_t ns, std::u16string_view value);
  void PushAttributeWithoutValue(int32_t attribute, int32_t ns);
  void PushEnd() { m_units.push_back(kSdtEnd); }
  // Raw units, as a stream from elsewhere (the tests' damaged streams) would hold them.
  void Assign(std::span<const uint16_t> units) {
    m_units.assign(units.begin(), units.end());
    m_cursor = 0;
  }

  // For the readers that decide about an element after reading it: forget what was pushed
  // from `size` on, or move the records of [from, to) to the end of the stream.
  void Truncate(size_t size) noexcept {
    if (size < m_units.size()) m_units.resize(size);
  }
  // Rearranges the back of the stream from `base` on into the given record spans, in order.
  void Reorder(size_t base, std::span<const std::pair<size_t, size_t>> spans);

 private:
  std::vector<uint16_t> m_units;
  size_t m_cursor = 0;
};

// Writes the records from the stream's cursor under `parent` (elements with the namespace
// table's prefix and URI, attributes as prefix:name) until the list ends; the first element
// written goes to `first`. The cursor ends after what was read. False, with what was written
// so far kept, for a stream that ends early or names an id outside the vocabularies: nothing
// is ever read outside the stream.
bool WriteSdtTokens(SdtTokenStream& stream, CWmlDomNode* parent, CWmlDomNode** first);

}  // namespace kw
