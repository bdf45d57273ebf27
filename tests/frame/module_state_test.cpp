/*
 * Covers a few services of the module: random bytes, screen resolution, file version and
 * zero-filled allocation. The version override is shared state that outlasts the call setting it,
 * so the test that injects one has to take it away again, or later readers in the process would
 * get the injected numbers.
 */
#include "frame/module_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docxfilter_version.h"

namespace kw {
namespace {

TEST(ModuleState, RandomBytesAreFilledAndDiffer) {
  std::vector<uint8_t> a(64), b(64);
  EXPECT_EQ(GetRandomBytes(a.data(), 64), 0u);
  EXPECT_EQ(GetRandomBytes(b.data(), 64), 0u);
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::vector<uint8_t>(64)) << "not all zero";
  // A result of 0 means success. Null is accepted when there is nothing to fill and refused when 4
  // bytes are wanted.
  EXPECT_EQ(GetRandomBytes(nullptr, 0), 0u);
  EXPECT_NE(GetRandomBytes(nullptr, 4), 0u);
}

TEST(ModuleState, ScreenDpiAndFileVersion) {
  const ScreenDpi dpi = GetScreenDpi(0);
  EXPECT_EQ(dpi.x, 96u);
  EXPECT_EQ(dpi.y, 96u);
}

// The file version is the build setting (by default 24.0.310.0), not the release number.
TEST(ModuleState, FileVersionIsTheModuleVersionSetting) {
  uint32_t v[4] = {9, 9, 9, 9};
  EXPECT_TRUE(GetModuleFileVersion(v));
  EXPECT_EQ(v[0], uint32_t{DOCXFILTER_MODULE_VERSION_MAJOR});
  EXPECT_EQ(v[1], uint32_t{DOCXFILTER_MODULE_VERSION_MINOR});
  EXPECT_EQ(v[2], uint32_t{DOCXFILTER_MODULE_VERSION_BUILD});
  EXPECT_EQ(v[3], uint32_t{DOCXFILTER_MODULE_VERSION_REVISION});
  const std::string text = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
                           std::to_string(v[3]);
  EXPECT_EQ(text, DOCXFILTER_MODULE_VERSION_STRING);

  const uint32_t injected[4] = {23, 1, 400, 2};
  // Returns the pointer that was in force before: null here, and injected when the override is
  // removed below.
  EXPECT_EQ(OverrideModuleFileVersion(injected), nullptr);
  EXPECT_TRUE(GetModuleFileVersion(v));
  EXPECT_EQ(v[0], 23u);
  EXPECT_EQ(v[3], 2u);
  EXPECT_EQ(OverrideModuleFileVersion(nullptr), injected);
  EXPECT_TRUE(GetModuleFileVersion(v));
  EXPECT_EQ(v[0], uint32_t{DOCXFILTER_MODULE_VERSION_MAJOR});
}

TEST(ModuleState, HeapAllocateIsZeroFilled) {
  auto* p = static_cast<uint8_t*>(HeapAllocate(256));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(p[i], 0);
  HeapFree(p);
}

}  // namespace
}  // namespace kw
