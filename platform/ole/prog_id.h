// The ProgID of an embedded object (the name its server registers, such as "Package"),
// found without a registry: a built-in table of well-known class ids, else the ProgID
// that the object's "\001CompObj" stream carries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/data_status.h"
#include "platform/ole/compound_file.h"

namespace kw::platform {

// The built-in table's ProgID of a class id; empty when the table does not know it.
std::u16string_view ProgIdForClassId(const ClassId& classId) noexcept;

// The ProgID text of a "\001CompObj" stream (the length-prefixed 8-bit string after the
// user type and the clipboard format), up to its terminator. kMalformed when the
// stream is too short for it.
DataStatus ReadCompObjProgId(std::span<const uint8_t> compObj, std::u16string& out) noexcept;

// The root's class id through the table, else the CompObj's ProgID, else empty (kOk:
// an object without a ProgID is allowed).
DataStatus FindProgId(const CompoundFile& file, std::u16string& out) noexcept;

// "{0003000C-0000-0000-C000-000000000046}"; and back (false for any other form).
std::string FormatClassId(const ClassId& classId);
bool ParseClassId(std::string_view text, ClassId& out) noexcept;

}  // namespace kw::platform
