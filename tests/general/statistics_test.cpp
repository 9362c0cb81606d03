/*
 * Checks block statistics: mean absolute deviation, variance, sums, variance of a prediction
 * error, edge detection and zero counting. Random blocks go through the library and through plain
 * 64-bit or per-sample formulas, and the results must agree exactly, truncation included. SumsOf
 * supplies the raw sums for the variance tests, and CountEdges the count that the edge flags are
 * judged by. The scaling of the variances differs between functions, so each test applies its own
 * divisor. Blocks worked out by hand pin the limits, and a last test covers null pointers.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstdlib>
#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

// Raw totals without any division, in 64 bits so that the squared sum in the variance formulas
// cannot overflow.
struct Sums {
  int64_t sum = 0, squares = 0;
};

template <class T>
Sums SumsOf(const zt::GuardedPlane<T>& block) {
  Sums s;
  // The cast comes before the product, so squares are formed in 64 bits.
  for (T v : block.Samples()) s.sum += v, s.squares += int64_t(v) * v;
  return s;
}

TEST(Statistics, MeanAbsDevAndVarianceMatchTheFormulas) {
  zt::Rng rng(61);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int sign = trial % 3 == 2 ? -1 : 1;
    zt::GuardedPlane<uint8_t> large(16, 16, sign * (16 + trial), guard), small(8, 8, sign * (8 + trial), guard);
    // Later trials narrow the ranges, so both bright and nearly flat blocks occur.
    large.Fill(rng, trial < 6 ? 0 : 200, 255);
    small.Fill(rng, 0, trial < 6 ? 255 : 3);
    for (const auto* block : {&large, &small}) {
      const Sums s = SumsOf(*block);
      const int count = block->width() * block->height(), shift = count == 256 ? 8 : 6;
      // The mean is rounded half up before the deviations are taken: a 16x16 sum of 32640 is 127.5
      // per sample and gives (32640 + 128) >> 8 = 128.
      const int64_t mean = (s.sum + count / 2) >> shift;
      int64_t deviation = 0;
      // The result is the sum of the deviations; it is not divided by the number of samples.
      for (uint8_t v : block->Samples()) deviation += std::abs(v - mean);
      int32_t got = -1;
      const auto mad = count == 256 ? zeliMeanAbsDev16x16_8u32s_C1R : zeliMeanAbsDev8x8_8u32s_C1R;
      ASSERT_EQ(mad(block->origin(), block->step(), &got), StatusOk);
      EXPECT_EQ(got, deviation);
    }
    const Sums s = SumsOf(large);
    int32_t var = -1, sum = -1;
    ASSERT_EQ(zeliVariance16x16_8u32s(large.origin(), large.step(), &var), StatusOk);
    // This variance is not divided by the sample count, and only the correction term sum * sum /
    // 256 truncates.
    EXPECT_EQ(var, s.squares - s.sum * s.sum / 256);
    const Sums t = SumsOf(small);
    // Both functions must give the same two outputs; the second one is the plain sum in either
    // case, not a mean.
    for (auto f : {zeliVarSum8x8_8u32s_C1R, zeliVarMean8x8_8u32s_C1R}) {
      ASSERT_EQ(f(small.origin(), small.step(), &var, &sum), StatusOk);
      // Unlike the 16x16 form, this is a variance per sample: 4096 is 64 x 64, and the single
      // division truncates once at the end.
      EXPECT_EQ(var, (64 * t.squares - t.sum * t.sum) / 4096);
      EXPECT_EQ(sum, t.sum);
    }
  }
}

TEST(Statistics, SixteenBitVarianceAndSum) {
  zt::Rng rng(62);
  for (int trial = 0; trial < 8; ++trial) {
    // Odd trials use odd byte steps from 19 to 31, even ones packed bottom-up rows.
    zt::GuardedPlane<int16_t> block(8, 8, trial % 2 ? 17 + 2 * trial : -16,
                                    trial % 2 ? zt::Guard::After : zt::Guard::Before);
    // At magnitude 5792 the 64 squares add up to at most 2147024896, which fits in a signed 32-bit
    // value; at 5793 they could exceed it.
    block.Fill(rng, -5792, 5792);
    const Sums s = SumsOf(block);
    for (auto f : {zeliVarSum8x8_16s32s_C1R, zeliVarMean8x8_16s32s_C1R}) {
      int32_t var = -1, sum = -1;
      ASSERT_EQ(f(block.origin(), block.step(), &var, &sum), StatusOk);
      EXPECT_EQ(var, (64 * s.squares - s.sum * s.sum) / 4096);
      EXPECT_EQ(sum, s.sum);
    }
  }
}

TEST(Statistics, HandWorkedBlocks) {
  std::vector<uint8_t> flat(256, 200), split(256);
  for (int i = 0; i < 256; ++i) split[i] = i % 2 ? 255 : 0;
  int32_t v = -1, s = -1;
  ASSERT_EQ(zeliVariance16x16_8u32s(flat.data(), 16, &v), StatusOk);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(zeliMeanAbsDev16x16_8u32s_C1R(flat.data(), 16, &v), StatusOk);
  EXPECT_EQ(v, 0);
  // Half the samples are 0 and half 255, with a rounded mean of 128: 128 x 128 + 128 x 127 =
  // 32640.
  ASSERT_EQ(zeliMeanAbsDev16x16_8u32s_C1R(split.data(), 16, &v), StatusOk);
  EXPECT_EQ(v, 32640);
  // The squares sum to 8323200 and the correction is 32640 x 32640 / 256 = 4161600, which leaves
  // 4161600.
  ASSERT_EQ(zeliVariance16x16_8u32s(split.data(), 16, &v), StatusOk);
  EXPECT_EQ(v, 4161600);
  uint8_t bits[64];
  for (int i = 0; i < 64; ++i) bits[i] = i % 2;
  // 32 ones give (64 x 32 - 32 x 32) / 4096 = 1024 / 4096, which truncates to 0.
  ASSERT_EQ(zeliVarSum8x8_8u32s_C1R(bits, 8, &v, &s), StatusOk);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s, 32);
  // The largest sums, 256 x 255 and 64 x 255.
  const std::vector<uint8_t> full(256, 255);
  // The sum 65280 squared is 4261478400, beyond the signed 32-bit range, yet the variance must
  // still be exactly 0.
  ASSERT_EQ(zeliVariance16x16_8u32s(full.data(), 16, &v), StatusOk);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(zeliVarSum8x8_8u32s_C1R(full.data(), 8, &v, &s), StatusOk);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s, 64 * 255);
}

using VarMeanDiff = ZelStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const int32_t*, int32_t*, int32_t*,
                                  int32_t);

// Compares variance and mean for each 8x8 sub-block of the prediction error. The caller supplies
// the source sums; the model computes the prediction sums and squared errors itself.
TEST(VarMeanDiff, MatchesTheModelPerSubBlock) {
  zt::Rng rng(63);
  struct Shape {
    VarMeanDiff f;
    int height;
  } shapes[] = {{zeliVarMeanDiff16x16_8u32s_C1R, 16}, {zeliVarMeanDiff16x8_8u32s_C1R, 8}};
  for (const Shape& shape : shapes) {
    for (int hpMode : {0, 4, 8, 12, 3, 13}) {
      for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(testing::Message() << shape.height << " hp " << hpMode << " trial " << trial);
        const auto area = zt::ReadArea(16, shape.height, hpMode & 8, hpMode & 4);
        const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
        zt::GuardedPlane<uint8_t> src(16, shape.height, 16 + trial, guard);
        zt::GuardedPlane<uint8_t> ref(area.width, area.height, -area.width - trial, guard);
        src.Fill(rng, 0, 255);
        ref.Fill(rng, 0, 255);
        // Height 16 has four sub-blocks and height 8 two, while the arrays always have four
        // entries.
        const int blocks = shape.height / 4;
        int32_t srcSum[4] = {}, ssd[4] = {}, predSum[4] = {};
        for (int y = 0; y < shape.height; ++y) {
          for (int x = 0; x < 16; ++x) {
            // Sub-blocks are numbered in raster order: x = 9, y = 3 is 1, and x = 9, y = 12 is 3.
            const int k = 2 * (y / 8) + x / 8;
            const int p = int(zt::HalfSamplePrediction(ref, x, y, hpMode & 8, hpMode & 4));
            const int s = src.Get(x, y);
            srcSum[k] += s, ssd[k] += (s - p) * (s - p), predSum[k] += p;
          }
        }
        // This must follow the loop, which completes predSum. The source sum no longer matches the
        // samples, so the result has to follow the caller's value. -15 / 8 is -1, where a right
        // shift would give -2.
        if (trial == 3) srcSum[0] = predSum[0] - 15;  // mean -1: the quotient truncates toward zero
        int32_t var[4] = {-1, -1, -1, -1}, mean[4] = {-1, -1, -1, -1};
        ASSERT_EQ(shape.f(src.origin(), src.step(), ref.origin(), ref.step(), srcSum, var, mean, hpMode), StatusOk);
        for (int k = 0; k < 4; ++k) {
          if (k >= blocks) {
            // For the 16x8 form the last two entries must keep their initial -1.
            EXPECT_EQ(var[k], -1);
            EXPECT_EQ(mean[k], -1);
            continue;
          }
          // The sum of differences is divided by 8 and not 64, so that m * m stands for the
          // squared sum over 64, the term a variance subtracts.
          const int32_t m = (srcSum[k] - predSum[k]) / 8;
          EXPECT_EQ(mean[k], m) << k;
          // With matching source sums m * m cannot exceed the squared error; the clamp to 0
          // matters when the caller's sums do not match the samples.
          EXPECT_EQ(var[k], ssd[k] > m * m ? (ssd[k] - m * m) / 64 : 0) << k;
        }
        if (trial == 3) {
          EXPECT_EQ(mean[0], -1);
        }
      }
    }
  }
}

TEST(VarMeanDiff, ReferenceEqualToTheSourceGivesZeros) {
  uint8_t block[256];
  for (int i = 0; i < 256; ++i) block[i] = uint8_t(i * 37);
  int32_t sums[4] = {}, var[4], mean[4];
  // Builds the source sums per 8x8 sub-block: k / 2 selects the upper or lower half, k % 2 the
  // left or right one.
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) sums[k] += block[16 * (8 * (k / 2) + y) + 8 * (k % 2) + x];
  ASSERT_EQ(zeliVarMeanDiff16x16_8u32s_C1R(block, 16, block, 16, sums, var, mean, 0), StatusOk);
  // The OR is zero only if both values are.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(var[k] | mean[k], 0);
}

// The edge count over x, y in 0..14, against right and lower neighbours.
template <class T>
int CountEdges(const zt::GuardedPlane<T>& block, int64_t threshold) {
  // A position counts once even if both neighbours differ enough, so the result is at most 15 x 15
  // = 225. The comparison is strict.
  int count = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      count += std::abs(block.Get(x, y) - block.Get(x + 1, y)) > threshold ||
               std::abs(block.Get(x, y) - block.Get(x, y + 1)) > threshold;
  return count;
}

TEST(EdgesDetect, FlagsMoreThanMaxCountEdges) {
  zt::Rng rng(64);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    zt::GuardedPlane<uint8_t> bytes(16, 16, trial % 4 < 2 ? 16 + trial : -16 - trial, guard);
    zt::GuardedPlane<uint16_t> words(16, 16, trial % 4 < 2 ? 32 + 2 * trial : -32 - 2 * trial, guard);
    bytes.Fill(rng, 0, 255);
    words.Fill(rng, 0, 65535);
    // The limit goes up to 225, the largest possible count, which still fits the uint8_t
    // parameter.
    const int threshold = int(rng.Uniform(0, 255)), maxCount = int(rng.Uniform(0, 225));
    uint8_t flag = 9;
    ASSERT_EQ(zeliEdgesDetect16x16_8u_C1R(bytes.origin(), bytes.step(), uint8_t(threshold), uint8_t(maxCount), &flag),
              StatusOk);
    EXPECT_EQ(flag, CountEdges(bytes, threshold) > maxCount);
    // The range passes both ends of the 16-bit samples: a negative threshold makes every position
    // an edge, and from 65535 on none is.
    const int wideThreshold = int(rng.Uniform(-2, 65536));
    const int edges = CountEdges(words, wideThreshold);
    uint32_t wideFlag = 9;
    // Odd byte steps: the sample step is the byte step shifted right by one.
    ASSERT_EQ(zeliEdgesDetect16x16_16u_C1R(words.origin(), words.step() + (trial % 3 == 0), wideThreshold,
                                           edges - trial % 2, &wideFlag),
              StatusOk);
    EXPECT_EQ(wideFlag, uint32_t(trial % 2));
  }
}

TEST(EdgesDetect, HandWorkedLimits) {
  uint8_t checker[256];
  // Adding the row number shifts every other row by one, so each sample differs by 255 from its
  // right and lower neighbours and all 225 positions are edges at threshold 254.
  for (int i = 0; i < 256; ++i) checker[i] = (i + i / 16) % 2 ? 255 : 0;
  uint8_t flag = 9;
  ASSERT_EQ(zeliEdgesDetect16x16_8u_C1R(checker, 16, 254, 224, &flag), StatusOk);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(zeliEdgesDetect16x16_8u_C1R(checker, 16, 254, 225, &flag), StatusOk);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(zeliEdgesDetect16x16_8u_C1R(checker, 16, 255, 0, &flag), StatusOk);
  EXPECT_EQ(flag, 0);
  uint16_t flat[256] = {};
  uint32_t wide = 9;
  // A difference of 0 exceeds -1, so even a flat block has 225 edges, one more than the limit.
  ASSERT_EQ(zeliEdgesDetect16x16_16u_C1R(flat, 32, -1, 224, &wide), StatusOk);
  EXPECT_EQ(wide, 1u);
  // There are no edges here, but 0 is still more than a limit of -1.
  ASSERT_EQ(zeliEdgesDetect16x16_16u_C1R(flat, 32, 0, -1, &wide), StatusOk);
  EXPECT_EQ(wide, 1u);
  ASSERT_EQ(zeliEdgesDetect16x16_16u_C1R(flat, 32, 0, 0, &wide), StatusOk);
  EXPECT_EQ(wide, 0u);
}

TEST(CountZeros, CountsTheZeroValues) {
  zt::Rng rng(65);
  for (int trial = 0; trial < 20; ++trial) {
    zt::Guarded<int16_t> block(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    int zeros = 0;
    for (int i = 0; i < 64; ++i) {
      block[i] = rng.Chance(trial * 5) ? 0 : int16_t(rng.Shaped(-32768, 32767));
      // Zeros are counted from the stored value, because the other branch can draw 0 as well.
      zeros += block[i] == 0;
    }
    int32_t count = -1;
    ASSERT_EQ(zeliCountZeros8x8_16s_C1(block.data(), &count), StatusOk);
    EXPECT_EQ(count, zeros);
  }
  int16_t none[64] = {};
  int32_t count = -1;
  ASSERT_EQ(zeliCountZeros8x8_16s_C1(none, &count), StatusOk);
  EXPECT_EQ(count, 64);
}

TEST(Statistics, NullPointersFailBeforeAnyWrite) {
  uint8_t b[17 * 17] = {};
  int16_t w[64] = {};
  uint16_t u[256] = {};
  int32_t r = 5, sums[4] = {}, out[4] = {5, 5, 5, 5};
  uint8_t flag = 5;
  uint32_t wideFlag = 5;
  // One argument is null in each call, at varying places, so inputs, caller sums and outputs are
  // all tried.
  const ZelStatus statuses[] = {
      zeliMeanAbsDev16x16_8u32s_C1R(nullptr, 16, &r),
      zeliMeanAbsDev8x8_8u32s_C1R(b, 16, nullptr),
      zeliVariance16x16_8u32s(nullptr, 16, &r),
      zeliVarSum8x8_8u32s_C1R(b, 16, &r, nullptr),
      zeliVarSum8x8_16s32s_C1R(w, 16, nullptr, &r),
      zeliVarMean8x8_8u32s_C1R(nullptr, 16, &r, &r),
      zeliVarMean8x8_16s32s_C1R(w, 16, &r, nullptr),
      zeliVarMeanDiff16x16_8u32s_C1R(b, 17, b, 17, nullptr, out, out, 0),
      zeliVarMeanDiff16x16_8u32s_C1R(b, 17, b, 17, sums, out, nullptr, 0),
      zeliVarMeanDiff16x8_8u32s_C1R(b, 17, nullptr, 17, sums, out, out, 0),
      zeliEdgesDetect16x16_8u_C1R(nullptr, 16, 0, 0, &flag),
      zeliEdgesDetect16x16_16u_C1R(u, 32, 0, 0, nullptr),
      zeliCountZeros8x8_16s_C1(nullptr, &r),
      zeliCountZeros8x8_16s_C1(w, nullptr),
  };
  for (ZelStatus status : statuses) EXPECT_EQ(status, StatusNullPointer);
  EXPECT_EQ(r, 5);
  // out serves as both output arrays, so one check covers writes through either of them.
  for (int32_t v : out) EXPECT_EQ(v, 5);
  EXPECT_EQ(flag, 5);
  EXPECT_EQ(wideFlag, 5u);
}

}  // namespace
