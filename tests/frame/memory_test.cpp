// The allocator and the internal copies, compiled into this test: they have no export of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/memory.hpp"
#include "support/guarded.hpp"

namespace {

using zel::AlignedAlloc;
using zel::AlignedFree;

TEST(AlignedAlloc, GivesThirtyTwoByteAlignedWritableBlocks) {
  // Sizes of zero and below yield null instead of a block, and AlignedFree has to accept that
  // null.
  EXPECT_EQ(AlignedAlloc(0), nullptr);
  EXPECT_EQ(AlignedAlloc(-1), nullptr);
  AlignedFree(nullptr);
  for (std::int32_t size : {1, 31, 32, 33, 4095, 1 << 20}) {
    auto* p = static_cast<std::uint8_t*>(AlignedAlloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    // Writing up to the last byte shows that the whole requested size is usable, also for sizes
    // that are no multiple of 32.
    for (std::int32_t i = 0; i < size; ++i) p[i] = std::uint8_t(i);
    AlignedFree(p);
  }
}

TEST(AlignedAlloc, TheLargestSizeFailsOrSucceedsButNeverWraps) {
  // Rounding this size up to a multiple of 32 would overflow 32 bits. Null is an accepted answer;
  // a block that is returned must reach its last byte.
  void* p = AlignedAlloc(INT32_MAX);
  if (p) static_cast<std::uint8_t*>(p)[INT32_MAX - 1] = 1;
  AlignedFree(p);
}

TEST(CopyArray, ChecksPointersBeforeTheCount) {
  std::uint8_t a[4] = {}, b[4] = {};
  // The count is bad here too, so the status shows which check comes first.
  EXPECT_EQ(zel::CopyArray8u(nullptr, b, 0), StatusNullPointer);
  EXPECT_EQ(zel::CopyArray8u(a, nullptr, 4), StatusNullPointer);
  EXPECT_EQ(zel::CopyArray8u(a, b, 0), StatusBadSize);
  EXPECT_EQ(zel::CopyArray16u(nullptr, nullptr, -1), StatusNullPointer);
  EXPECT_EQ(zel::ZeroFill16u(nullptr, 1), StatusNullPointer);
  EXPECT_EQ(zel::CopyRegion8u(a, 4, b, 4, 0, 1), StatusBadSize);
  EXPECT_EQ(zel::CopyRegion8u(a, 4, b, 4, 1, 0), StatusBadSize);
}

// Each length next to a change of kernel, at each pair of alignments the guard leaves: the start of the
// destination moves with the length, that of the source with `skew`.
TEST(CopyArray, CopiesExactlyTheRunAtEveryLimitAndAlignment) {
  zt::Rng rng(7);
  for (std::int32_t count : {1, 15, 63, 64, 8191, 8192, 16383, 16384, 20479, 20480, 20481, 70001}) {
    for (int skew = 0; skew < 16; ++skew) {
      // The source ends exactly where the run ends, so reading past the run leaves the buffer.
      zt::Guarded<std::uint8_t> src(std::size_t(count) + skew, zt::Guard::After);
      zt::Guarded<std::uint8_t> dst(std::size_t(count) + skew % 3, zt::Guard::After);
      rng.Fill(src.data(), src.size(), 0, 255);
      for (std::uint8_t& v : dst) v = 0x5A;
      ASSERT_EQ(zel::CopyArray8u(src.data() + skew, dst.data() + skew % 3, count), StatusOk);
      // The up to two bytes in front of the run must keep their fill value.
      for (int i = 0; i < skew % 3; ++i) ASSERT_EQ(dst[i], 0x5A);
      ASSERT_TRUE(std::equal(src.begin() + skew, src.end(), dst.begin() + skew % 3)) << count << " " << skew;
    }
  }
}

TEST(CopyArray, SixteenBitCopiesTwiceTheBytes) {
  zt::Rng rng(8);
  // Counts are elements, not bytes: 4096 and 8192 elements are 8192 and 16384 bytes, lengths at
  // which the 8-bit test also looks for a change of kernel.
  for (std::int32_t count : {1, 4095, 4096, 8191, 8192, 10241}) {
    zt::Guarded<std::uint16_t> src(count), dst(count);
    rng.Fill(src.data(), src.size(), 0, 65535);
    ASSERT_EQ(zel::CopyArray16u(src.data(), dst.data(), count), StatusOk);
    ASSERT_EQ(src.Values(), dst.Values());
  }
}

TEST(ZeroFill16u, ClearsExactlyTheRun) {
  // The extra element behind the run keeps 0xFFFF only if the fill stops at count.
  for (std::int32_t count : {1, 33, 10239, 10240, 10241, 30000}) {
    zt::Guarded<std::uint16_t> dst(std::size_t(count) + 1, zt::Guard::Before);
    for (auto& v : dst) v = 0xFFFF;
    ASSERT_EQ(zel::ZeroFill16u(dst.data(), count), StatusOk);
    for (std::int32_t i = 0; i < count; ++i) ASSERT_EQ(dst[i], 0) << i;
    EXPECT_EQ(dst[count], 0xFFFF);
  }
}

TEST(CopyRegion8u, CopiesRowsAndLeavesTheGaps) {
  zt::Rng rng(9);
  struct Case {
    int width, height, srcStep, dstStep;
  } cases[] = {{16, 4, 16, 16}, {7, 5, 9, 13}, {64, 3, -70, 65}, {1, 1, 1, 1}, {300, 40, 300, 300}};
  for (const Case& c : cases) {
    zt::GuardedPlane<std::uint8_t> src(c.width, c.height, c.srcStep), dst(c.width, c.height, c.dstStep);
    src.Fill(rng, 0, 255);
    ASSERT_EQ(zel::CopyRegion8u(src.origin(), src.step(), dst.origin(), dst.step(), c.width, c.height), StatusOk);
    EXPECT_EQ(src.Samples(), dst.Samples());
    EXPECT_TRUE(dst.GapsIntact());
  }
}

}  // namespace
