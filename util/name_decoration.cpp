/*
 * Puts a prefix, a counter and "_" in front of names that collide, and takes such decorations off
 * again. DecorationLength recognises the pattern for both prefixes, and the tests and strip
 * functions rest on it. The two Make functions work on the caller's table and counter: they try
 * the plain name first, then count upwards until a decorated form is new to the table. Host names
 * picked by list index are interned into the same kind of table.
 */
#include "util/name_decoration.h"

#include "util/formatters.h"
#include "util/text_helpers.h"

namespace kw {

namespace {

// Length of prefix, one or more digits and "_"; 0 when the name does not begin so.
size_t DecorationLength(std::u16string_view name, std::u16string_view prefix) noexcept {
  // The two extra units are the shortest possible tail, one digit and "_". For "qxbm_12_A" the
  // digits start at 5, the scan stops at 7 and the result is 8.
  if (name.size() < prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) return 0;
  size_t i = prefix.size();
  while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') ++i;
  if (i == prefix.size() || i == name.size() || name[i] != u'_') return 0;
  return i + 1;
}

std::u16string Decorate(std::u16string_view prefix, uint32_t counter, std::u16string_view name) {
  std::u16string s(prefix);
  s += FormatUnsigned(counter);
  s += u'_';
  s += name;
  return s;
}

uint32_t InternName(UniqueStringTable& table, std::u16string_view name) {
  if (EqualsIgnoreCaseAscii(name, u"UNKNOWN")) return 0;
  return table.FindOrAdd(name);
}

}  // namespace

bool IsDecoratedBookmarkName(std::u16string_view name) noexcept {
  return DecorationLength(name, kBookmarkPrefix) != 0;
}

std::u16string_view CutToUnits(std::u16string_view name, size_t maxUnits) noexcept {
  if (name.size() <= maxUnits) return name;
  size_t n = maxUnits;
  if (n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
  return name.substr(0, n);
}

uint32_t MakeUniqueBookmarkName(std::u16string_view name, UniqueStringTable& table, uint32_t& counter,
                                bool requireUnique, size_t maxUnits) {
  name = CutToUnits(name, maxUnits);
  bool isNew = false;
  if (!name.empty() && !IsDecoratedBookmarkName(name)) {
    const uint32_t number = table.Add(name, isNew);
    // Without requireUnique a name already present shares its existing number. With it, the name
    // goes on to the decorating loop, as empty and already decorated names do.
    if (isNew || !requireUnique) return number;
  }
  for (;;) {
    ++counter;
    std::u16string decorated = Decorate(kBookmarkPrefix, counter, {});
    // The decoration grows with the counter, so the room is worked out anew on each pass: with
    // maxUnits 40, "qxbm_9_" leaves 33 units and "qxbm_10_" leaves 32.
    const size_t room = maxUnits > decorated.size() ? maxUnits - decorated.size() : 0;
    decorated += CutToUnits(name, room);
    const uint32_t number = table.Add(decorated, isNew);
    if (isNew) return number;
  }
}

bool StripBookmarkPrefix(std::u16string& name) {
  const size_t n = DecorationLength(name, kBookmarkPrefix);
  if (n == 0) return false;
  name.erase(0, n);
  return true;
}

uint32_t MakeUniqueObjectId(std::u16string_view name, UniqueStringTable& table, uint32_t& counter) {
  // Numbers follow insertion order, so a result above this count means the string was added by
  // this call; it must be read before the first FindOrAdd.
  const uint32_t noted = table.Count();
  if (!name.empty() && !IsDecoratedObjectName(name)) {
    const uint32_t number = table.FindOrAdd(name);
    if (number > noted) return number;
  }
  for (;;) {
    ++counter;
    const uint32_t number = table.FindOrAdd(Decorate(kObjectIdPrefix, counter, name));
    if (number > noted) return number;
  }
}

void SetIgnoreMarker(std::u16string& name) { name.insert(0, kIgnoreMarker); }

bool IsIgnoreMarker(std::u16string_view name) noexcept {
  return name.size() >= kIgnoreMarker.size() && name.substr(0, kIgnoreMarker.size()) == kIgnoreMarker;
}

uint32_t GetObjectIdPrefixLength(std::u16string_view name) noexcept {
  return static_cast<uint32_t>(DecorationLength(name, kObjectIdPrefix));
}

bool IsDecoratedObjectName(std::u16string_view name) noexcept {
  return IsIgnoreMarker(name) || GetObjectIdPrefixLength(name) != 0;
}

bool StripObjectIdPrefix(std::u16string& name) {
  const uint32_t n = GetObjectIdPrefixLength(name);
  if (n == 0) return false;
  name.erase(0, n);
  return true;
}

bool StripObjectIdName(UniqueStringTable& names, uint32_t& nameNumber) {
  if (nameNumber == 0 || nameNumber > names.Count()) return false;
  // Stripping edits the string, so it works on a copy; the table's decorated entry keeps its text
  // and number.
  std::u16string name = names.At(nameNumber);
  if (!StripObjectIdPrefix(name)) return false;
  nameNumber = names.FindOrAdd(name);
  return true;
}

uint32_t InternHostNameByIndex(UniqueStringTable& table, std::span<const std::u16string> nameList, uint32_t n) {
  if (n == 0 || n > nameList.size()) return 0;
  return InternName(table, nameList[n - 1]);
}

uint32_t InternHostNameByIndex(UniqueStringTable& table, std::span<const std::u16string_view> nameList,
                               uint32_t n) {
  if (n == 0 || n > nameList.size()) return 0;
  return InternName(table, nameList[n - 1]);
}

}  // namespace kw
