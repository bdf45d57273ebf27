// Decoration of bookmark names ("qxbm_" digits "_") and object identifiers ("_qx_id_"
// digits "_", "_qx_ignore") that keeps exported names unique and lets a later import
// recognise and undo it; and the interning of host names by their list index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/unique_string_table.h"

namespace kw {

inline constexpr std::u16string_view kBookmarkPrefix = u"qxbm_";
inline constexpr std::u16string_view kObjectIdPrefix = u"_qx_id_";
inline constexpr std::u16string_view kIgnoreMarker = u"_qx_ignore";

// "qxbm_", one or more digits and "_" at the start.
bool IsDecoratedBookmarkName(std::u16string_view name) noexcept;
// The number under which the bookmark is written: the name itself when it is new (or
// present and uniqueness is not required), else "qxbm_" counter "_" name, incrementing
// the counter until the result is new. A decorated name gets a second decoration in front.
// With `maxUnits`, the name is first cut to that many units, and a decorated form keeps
// its decoration and drops the end of the name to stay within them.
uint32_t MakeUniqueBookmarkName(std::u16string_view name, UniqueStringTable& table, uint32_t& counter,
                                bool requireUnique, size_t maxUnits = SIZE_MAX);
// The first `maxUnits` units of a name, one fewer when the last of them would open a
// surrogate pair.
std::u16string_view CutToUnits(std::u16string_view name, size_t maxUnits) noexcept;
// Removes one decoration; false (unchanged) when the name is not decorated.
bool StripBookmarkPrefix(std::u16string& name);

// A new number for the object's name: the name when it is new and not decorated, else
// "_qx_id_" counter "_" name, incrementing the counter until new.
uint32_t MakeUniqueObjectId(std::u16string_view name, UniqueStringTable& table, uint32_t& counter);
// Marks an object that a later import must skip: "_qx_ignore" goes before the name.
void SetIgnoreMarker(std::u16string& name);
bool IsIgnoreMarker(std::u16string_view name) noexcept;
// Length of a leading "_qx_id_", digits and "_" (with that "_"); 0 when absent.
uint32_t GetObjectIdPrefixLength(std::u16string_view name) noexcept;
bool IsDecoratedObjectName(std::u16string_view name) noexcept;
bool StripObjectIdPrefix(std::u16string& name);
// nameNumber refers to `names` (the import's object-name table). When it is valid and its
// name carries an object-id prefix, it becomes the number of the stripped name (0 when
// nothing is left) and the result is true; otherwise false and nameNumber is unchanged.
bool StripObjectIdName(UniqueStringTable& names, uint32_t& nameNumber);

// Name n (1-based) of a host block's name list interned into `table`; 0 for n out of
// range and for "UNKNOWN" in any ASCII letter case.
uint32_t InternHostNameByIndex(UniqueStringTable& table, std::span<const std::u16string> nameList, uint32_t n);
uint32_t InternHostNameByIndex(UniqueStringTable& table, std::span<const std::u16string_view> nameList,
                               uint32_t n);

}  // namespace kw
