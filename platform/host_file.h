// Transfers through the file handles that the host passes: a POSIX descriptor carried in
// a QxFile, -1 (QX_INVALID_FILE) being the invalid handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "docxfilter.h"

namespace kw {

// True for a handle that can name a descriptor (0 .. INT_MAX); says nothing about
// whether the descriptor is open.
bool IsValidFileHandle(QxFile file) noexcept;

// Reads exactly `count` bytes, looping over partial reads and EINTR. False on an error
// or when the end of the file comes first; `moved` gets the bytes read either way.
bool ReadExact(QxFile file, void* buffer, size_t count, size_t& moved) noexcept;

// Writes exactly `count` bytes, looping over partial writes and EINTR; false on error.
bool WriteExact(QxFile file, const void* buffer, size_t count, size_t& moved) noexcept;

// The size of a regular file; false for anything that has none (a pipe, a socket) or a
// bad handle.
bool GetFileSizeOf(QxFile file, uint64_t& size) noexcept;

// The current position; false when the handle cannot seek.
bool GetFilePosition(QxFile file, uint64_t& position) noexcept;

// Cuts the file at `position`; false on failure.
bool TruncateFileAt(QxFile file, uint64_t position) noexcept;

}  // namespace kw
