// The PB-frame backward prediction.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

// Compares the call with a sample-by-sample model over random sizes, strides and half-sample
// codes, then checks two hand-worked bytes and the refused arguments.
TEST(BackPredictionPB, AveragesTheBackwardPredictionIntoTheRegion) {
  zt::Rng rng(32);
  for (int trial = 0; trial < 300; ++trial) {
    const int width = int(rng.Uniform(1, 40)), height = int(rng.Uniform(1, 9)), hp = int(rng.Uniform(-8, 8));
    // Bit 0 of hp asks for a half sample across and bit 1 for one down, and each needs one more
    // source column or row. The higher bits must not matter: hp -1 sets both, hp 4 neither.
    const int readWidth = width + (hp & 1), readHeight = height + (hp >> 1 & 1);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    zt::GuardedPlane<uint8_t> src(readWidth, readHeight, readWidth + int(rng.Uniform(0, 4)), guard);
    zt::GuardedPlane<uint8_t> block(width, height, width + int(rng.Uniform(0, 4)), guard);
    src.Fill(rng, 0, 255);
    block.Fill(rng, 0, 255);
    // The call overwrites block, so the averages have to be taken before it.
    std::vector<uint8_t> expected;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int b = int(zt::HalfSamplePrediction(src, x, y, hp & 1, hp & 2));
        expected.push_back(uint8_t((b + block.Get(x, y)) >> 1));
      }
    ASSERT_EQ(
        zeliAddBackPredPB_H263_8u_C1R(src.origin(), src.step(), {width, height}, block.origin(), block.step(), hp),
        StatusOk);
    ASSERT_EQ(block.Samples(), expected) << width << "x" << height << " hp " << hp;
    EXPECT_TRUE(block.GapsIntact());
  }
  // At a whole-sample position (200 + 101) >> 1 = 150: the half is dropped.
  uint8_t ref[4] = {200, 101, 1, 2}, b[1] = {101};
  ASSERT_EQ(zeliAddBackPredPB_H263_8u_C1R(ref, 2, {1, 1}, b, 1, 0), StatusOk);
  EXPECT_EQ(b[0], 150);
  // 100 and 101 interpolate to 100 or 101 depending on rounding; averaged with 100 and truncated,
  // both give 100.
  uint8_t pair[4] = {100, 101, 0, 0};
  b[0] = 100;
  ASSERT_EQ(zeliAddBackPredPB_H263_8u_C1R(pair, 2, {1, 1}, b, 1, 1), StatusOk);
  EXPECT_EQ(b[0], 100);

  // Refused calls must leave b at the 100 of the last good one.
  EXPECT_EQ(zeliAddBackPredPB_H263_8u_C1R(nullptr, 2, {1, 1}, b, 1, 0), StatusNullPointer);
  EXPECT_EQ(zeliAddBackPredPB_H263_8u_C1R(ref, 2, {1, 1}, nullptr, 1, 0), StatusNullPointer);
  EXPECT_EQ(zeliAddBackPredPB_H263_8u_C1R(ref, 2, {0, 1}, b, 1, 0), StatusBadSize);
  EXPECT_EQ(zeliAddBackPredPB_H263_8u_C1R(ref, 2, {1, -1}, b, 1, 0), StatusBadSize);
  EXPECT_EQ(b[0], 100);
}

}  // namespace
