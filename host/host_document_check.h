// Validation of a host document: every violation of the format's rules, each with the
// byte offset where it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kw {

struct HostViolation {
  size_t offset;
  std::string message;
};

// Empty when the document is valid. Never reads outside `doc`.
std::vector<HostViolation> CheckHostDocument(std::span<const uint8_t> doc);

}  // namespace kw
