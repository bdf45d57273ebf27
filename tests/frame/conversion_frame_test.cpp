/*
 * Checks how failures become the numbers a host receives. RunConversionFrame runs a callable, lets
 * no exception out and returns a 16-bit code, 0 for success; ThrowForHResult goes the other way
 * and turns a COM result into a kw::exception. The tests cover both mappings, the destruction of
 * local objects on failure, and the exception type that carries the code between them.
 */
#include "frame/conversion_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kw {
namespace {

struct FrameCase {
  const char* what;
  std::function<void()> work;
  uint16_t result;
};

TEST(ConversionFrame, MapsEveryKindOfFailureToItsCode) {
  // Codes are cut to 16 bits, so 0x10005 arrives as 5. A failed allocation gives 3, but a request
  // beyond the vector's maximum size raises std::length_error and falls under 9 with the other
  // foreign exceptions.
  const std::vector<FrameCase> cases = {
      {"success", [] {}, 0},
      {"kw::exception 1", [] { ThrowError(err::kBadArgument); }, 1},
      {"kw::exception 2", [] { ThrowError(err::kInconsistentData); }, 2},
      {"kw::exception 3", [] { ThrowError(err::kOutOfMemory); }, 3},
      {"kw::exception 4", [] { ThrowError(err::kRead); }, 4},
      {"kw::exception 5", [] { ThrowError(err::kWrite); }, 5},
      {"kw::exception 9", [] { ThrowError(err::kInternal); }, 9},
      {"kw::exception 10", [] { ThrowError(err::kVersion); }, 10},
      {"only the low 16 bits reach the host", [] { ThrowError(0x10005u); }, 5},
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, 3},
      {"std::length_error is no allocation failure", [] { std::vector<int>().reserve(SIZE_MAX / 2); }, 9},
      {"com_error out of memory", [] { throw com_error(hr::kOutOfMemory); }, 3},
      {"com_error of another result", [] { throw com_error(hr::kFail); }, 9},
      {"std::runtime_error", [] { throw std::runtime_error("x"); }, 9},
      {"std::out_of_range from a library", [] { (void)std::string().at(1); }, 9},
      {"a non-exception type", [] { throw 42; }, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunConversionFrame(c.work), c.result);
  }
}

TEST(ConversionFrame, DestroysTheConversionObjectBeforeReturning) {
  struct Object {
    // A reference to the flag outside, so the destructor's mark can still be read after the object
    // is gone.
    bool& gone;
    ~Object() { gone = true; }
  };
  bool gone = false;
  const uint16_t r = RunConversionFrame([&] {
    Object object{gone};
    ThrowError(err::kInconsistentData);
  });
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(gone);
}

TEST(ThrowForHResult, MapsStorageAndMemoryResultsAndOtherwiseTheCallersCode) {
  struct Case {
    int32_t result;
    uint32_t callerCode;
    uint32_t expected;
  };
  // Memory results and the existing-file result have fixed codes whatever the caller passes; the
  // others give back callerCode, as the two kFail rows show.
  const Case cases[] = {
      {hr::kOutOfMemory, 5, 3},
      {hr::kStgInsufficientMemory, 4, 3},
      {hr::kStgFileAlreadyExists, 9, 1},
      {hr::kFail, 4, 4},
      {hr::kFail, 5, 5},
      {static_cast<int32_t>(0x80070005u), 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    try {
      ThrowForHResult(c.result, c.callerCode);
      // Reached only if the call returns, which would otherwise pass unnoticed.
      ADD_FAILURE() << "returned";
    } catch (const kw::exception& e) {
      EXPECT_EQ(e.code, c.expected);
    }
  }
}

TEST(KwException, IsAStandardExceptionThatCopiesItsCode) {
  const kw::exception e(7);
  const kw::exception copy = e;
  EXPECT_EQ(copy.code, 7u);
  const std::exception& base = copy;
  EXPECT_NE(base.what(), nullptr);
}

}  // namespace
}  // namespace kw
