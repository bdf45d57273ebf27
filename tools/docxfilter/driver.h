// Shared pieces of the docxfilter driver: exit codes, error reports, and moving files in
// and out of host memory blocks the way a host does.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "docxfilter.h"

namespace docxtool {

// Exit statuses. A filter result code N (1..10) is the exit status N itself; the
// driver's own outcomes are these. Driver-only outcomes count up from 65.
inline constexpr int kExitOk = 0;
inline constexpr int kExitViolations = 2;      // `check` found violations
inline constexpr int kExitCannotRead = 4;      // the input file cannot be read
inline constexpr int kExitCannotWrite = 5;     // the output file cannot be written
inline constexpr int kExitUsage = 64;          // bad command line
inline constexpr int kExitPasswordMismatch = 65;  // a password that does not verify
inline constexpr int kExitRoundTripDiffers = 66;  // a round trip that differs
inline constexpr int kExitSelfCheck = 67;         // a self-check (`memory`) failed

// The arguments after the command name.
using Args = std::span<char* const>;

// What a filter result code means, for messages.
const char* ResultMeaning(uint32_t code);

// Prints "docxfilter: error N: <meaning>" on stderr and returns N, so that a command can
// `return Fail(...)`. For N = 0 nothing is printed.
int Fail(int code, const std::string& meaning);
// The same for a filter result: the meaning is ResultMeaning(code), after `what`.
int FailResult(uint16_t code, const std::string& what);
// A usage error (64) with the command's usage line.
int UsageError(const std::string& message, const char* usage);

// True for "-h" and "--help".
bool IsHelp(const char* arg);

// Reads a whole file into a new host memory block (the caller frees it). On failure
// prints the error and sets `exitCode` (4 cannot read, 3 out of memory); returns 0.
QxHandle ReadFileToBlock(const std::string& path, int& exitCode);
// Writes the whole block to a file (created or truncated). On failure prints the error
// and returns 5 (4 when the block cannot be locked); else 0.
int WriteBlockToFile(QxHandle block, const std::string& path);

// Frees a host memory block when it goes out of scope.
class BlockGuard {
 public:
  explicit BlockGuard(QxHandle block = 0) noexcept : m_block(block) {}
  ~BlockGuard() {
    if (m_block) HostGlobalFree(m_block);
  }
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;
  QxHandle Get() const noexcept { return m_block; }
  void Reset(QxHandle block) noexcept {
    if (m_block) HostGlobalFree(m_block);
    m_block = block;
  }

 private:
  QxHandle m_block;
};

}  // namespace docxtool
