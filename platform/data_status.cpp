/*
 * Turns a status into fixed English text; a value outside the enumeration matches no case and
 * comes back as "unknown".
 */
#include "platform/data_status.h"

namespace kw::platform {

const char* DataStatusName(DataStatus status) noexcept {
  switch (status) {
    case DataStatus::kOk: return "ok";
    case DataStatus::kMalformed: return "malformed";
    case DataStatus::kNotFound: return "not found";
    case DataStatus::kTooLarge: return "too large";
    case DataStatus::kOutOfMemory: return "out of memory";
  }
  return "unknown";
}

}  // namespace kw::platform
