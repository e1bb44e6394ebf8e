// Global memory blocks: fixed and moveable handles, zeroing, lock counts, refused handles.

#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win/system.h"

namespace {

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 100);
  ASSERT_NE(h, nullptr);
  auto* bytes = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(static_cast<void*>(bytes), static_cast<void*>(h));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(GlobalSize(h), 100u);
  // A fixed block has no lock count to lower, so FALSE here is no sign of a lost lock.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, MoveableBlockCountsLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 4096);
  ASSERT_NE(h, nullptr);
  auto* a = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(a, nullptr);
  // A moveable handle is not an address; the bytes must be reached through GlobalLock.
  EXPECT_NE(static_cast<void*>(a), static_cast<void*>(h));
  EXPECT_EQ(a[4095], 0);
  std::memset(a, 0xAB, 4096);
  auto* b = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(a, b);               // the block does not move
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  // FALSE from the unlock can mean failure or a count that reached zero. The last error tells
  // which, here 2 locks and 2 unlocks.
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, FreedAndForeignHandlesAreRefused) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  // GlobalFree returns null on success, the reverse of most calls.
  ASSERT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalFree(h), h);  // a second free fails and hands the handle back
  int local = 0;
  // A stack address was never handed out by GlobalAlloc, so it must be refused without being
  // treated as a block.
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(&local)), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T(1) << 62), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_GE(GlobalCompact(0), SIZE_T(1) << 24);
  // Zero bytes still give a valid moveable handle, which has to be freed.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

}  // namespace
