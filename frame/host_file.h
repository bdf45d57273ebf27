// Exact reads and writes through the file handles the host passes, and the test that
// recognises an OLE compound file among import inputs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "docxfilter.h"

namespace kw {

// Reads exactly `count` bytes. A count of 0 succeeds without touching the file. An
// invalid handle, a null buffer, an error or the end of the file before `count` bytes is
// a failure: with a non-zero `errorCode` it raises that code, with 0 it returns false.
// `bytesRead`, when given, receives the bytes moved (0 when no read was made).
bool ReadHostFile(QxFile file, void* buffer, uint32_t count, uint32_t errorCode,
                  uint32_t* bytesRead = nullptr);

// Writes exactly `count` bytes; failures as ReadHostFile.
bool WriteHostFile(QxFile file, const void* buffer, uint32_t count, uint32_t errorCode);

// True when the bytes are more than 512 and start with the compound-file signature
// D0 CF 11 E0 A1 B1 1A E1.
bool IsCompoundFile(const uint8_t* bytes, uint32_t size) noexcept;

}  // namespace kw
