// The outcome of the platform's binary readers and writers (compound files, presentation
// streams, metafiles). These sit below the frame, so they report a status and the
// callers turn it into their own result codes.
#pragma once

#include <cstdint>

namespace kw::platform {

enum class DataStatus : uint8_t {
  kOk,
  kMalformed,    // the bytes break the format, lie about sizes or do not check out
  kNotFound,     // a named stream or a wanted presentation is not there
  kTooLarge,     // a limit of the format or a setting is exceeded
  kOutOfMemory,  // an allocation failed
};

// "ok", "malformed", "not found", "too large", "out of memory".
const char* DataStatusName(DataStatus status) noexcept;

}  // namespace kw::platform
