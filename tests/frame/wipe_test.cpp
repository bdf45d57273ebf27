/*
 * Makes sure that secrets leave no trace when they are wiped, outgrown, moved from or destroyed.
 * Heap blocks are followed with the free watch, which tells whether they were zero when released.
 * Short text held inside an object is read back through a pointer taken beforehand, so its storage
 * has to outlast the secret.
 */
#include "frame/wipe.h"

#include <gtest/gtest.h>

#include "free_watch.h"

namespace kw {
namespace {

TEST(Wipe, WipeMemoryAndWipeString) {
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WipeMemory(b, 6);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[6], 7);
  // Null is ignored even with a length other than 0.
  WipeMemory(nullptr, 4);
  std::u16string s = u"a password longer than the inline buffer";
  const char16_t* p = s.data();
  WipeString(s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.data(), p) << "the allocation is kept, wiped";
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[10], 0);
}

TEST(Wipe, SecretBytesWipeTheStorageTheyOutgrow) {
  SecretBytes secret(16, 0xA5);
  freewatch::Watch(secret.data(), 16);
  secret.resize(4096, 0xA5);
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());
}

TEST(Wipe, SecretStringWipesItsHeapTextAndItsInlineText) {
  {
    SecretU16String s(u"a secret long enough to be on the heap");
    // The size counts char16_t units, so the watch needs twice as many bytes.
    freewatch::Watch(s.CStr(), s.Size() * 2);
  }
  ASSERT_TRUE(freewatch::Released());
  EXPECT_TRUE(freewatch::WasZero());

  // Raw storage stays valid after the explicit destructor call, so its bytes can still be looked
  // at.
  alignas(SecretU16String) unsigned char raw[sizeof(SecretU16String)];
  auto* inlineText = new (raw) SecretU16String(u"pw");
  const char16_t* p = inlineText->CStr();
  inlineText->~SecretU16String();
  EXPECT_EQ(p[0], 0);  // the short text lived inside the object
  EXPECT_EQ(p[1], 0);
}

TEST(Wipe, SecretStringMoveWipesTheSource) {
  SecretU16String a(u"pw");
  const char16_t* p = a.CStr();
  SecretU16String b(std::move(a));
  EXPECT_EQ(b.View(), u"pw");
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(p[0], 0);
}

}  // namespace
}  // namespace kw
