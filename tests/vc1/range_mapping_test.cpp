/*
 * Checks VC-1 range mapping, which stretches 8-bit samples around 128 and clamps them, against a
 * one-line scalar formula. Random regions are mapped first to a separate plane and then in place,
 * so one expected vector serves both calls. The remaining tests pin worked samples and the
 * treatment of bad or empty arguments.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// The scale is (r + 9) / 8, from 9/8 at r = 0 to 2 at r = 7. The shift rounds negative values
// down: for s = 100, r = 7 it is (-448 + 4) >> 3 = -56, giving 72.
uint8_t Map(int s, int r) { return uint8_t(std::clamp((((s - 128) * (r + 9) + 4) >> 3) + 128, 0, 255)); }

// Every range value on regions of many widths, to a destination and in place.
TEST(Vc1RangeMapping, MatchesTheFormulaOnEveryWidth) {
  zt::Rng rng(71);
  for (int width = 1; width <= 70; ++width) {
    for (int trial = 0; trial < 4; ++trial) {
      const int height = int(rng.Uniform(1, 5)), r = int(rng.Uniform(0, 7));
      const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
      // Trial 3 uses a negative source step; the destination step stays positive.
      zt::GuardedPlane<uint8_t> src(width, height, (width + trial) * (trial == 3 ? -1 : 1), guard);
      zt::GuardedPlane<uint8_t> dst(width, height, width + 2 * trial, guard);
      src.Fill(rng, 0, 255);
      std::vector<uint8_t> expected;
      for (uint8_t s : src.Samples()) expected.push_back(Map(s, r));
      ASSERT_EQ(zeliRangeMapping_VC1_8u_C1R(src.origin(), src.step(), dst.origin(), dst.step(), {width, height}, r),
                StatusOk);
      EXPECT_EQ(dst.Samples(), expected) << "width " << width << " R " << r;
      EXPECT_TRUE(dst.GapsIntact());
      // This has to come after the destination call, since it overwrites src. It also relies on
      // that call leaving src unchanged, or samples would be mapped twice.
      ASSERT_EQ(zeliRangeMapping_VC1_8u_C1R(src.origin(), src.step(), src.origin(), src.step(), {width, height}, r),
                StatusOk);
      EXPECT_EQ(src.Samples(), expected);
      EXPECT_TRUE(src.GapsIntact());
    }
  }
}

TEST(Vc1RangeMapping, GivesTheWorkedSamples) {
  struct Case {
    int r;
    uint8_t s, d;
  } cases[] = {{7, 128, 128}, {0, 128, 128}, {7, 0, 0},     {7, 255, 255}, {7, 100, 72},
               {0, 0, 0},     {0, 129, 129}, {0, 127, 127}, {3, 128, 128}};
  for (const Case& c : cases) {
    // No case expects 1, so an unwritten sample fails.
    uint8_t d = 1;
    ASSERT_EQ(zeliRangeMapping_VC1_8u_C1R(&c.s, 1, &d, 1, {1, 1}, c.r), StatusOk);
    EXPECT_EQ(d, c.d) << "R " << c.r << " s " << int(c.s);
  }
}

TEST(Vc1RangeMapping, ChecksPointersThenTheRangeValue) {
  uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
  // The range value 9 is invalid too, so the pointer check has to come first.
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(nullptr, 4, dst, 4, {4, 1}, 9), StatusNullPointer);
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(src, 4, nullptr, 4, {4, 1}, 0), StatusNullPointer);
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(src, 4, dst, 4, {4, 1}, 8), StatusOutOfRange);
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(src, 4, dst, 4, {4, 1}, -1), StatusOutOfRange);
  // Empty and negative sizes succeed and write nothing, so dst keeps its 9s.
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(src, 4, dst, 4, {0, 1}, 3), StatusOk);
  EXPECT_EQ(zeliRangeMapping_VC1_8u_C1R(src, 4, dst, 4, {4, -2}, 3), StatusOk);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), std::vector<uint8_t>(4, 9));
}

}  // namespace
