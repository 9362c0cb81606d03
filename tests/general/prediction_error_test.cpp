/*
 * Checks the functions that store source minus prediction for a block, from one reference or from
 * the mean of two, against the half-sample formula. A table pairs both forms for each block size,
 * and the tests walk it with random planes. Predict turns roundMode into the bias of the shared
 * helper, and Reference builds a plane of just the area that hpMode needs, so both must be given
 * the same mode. Differences, the optional prediction output and the gaps between rows are all
 * compared. The 4x4 form behaves differently and has its own test.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

using GetDiff = ZelStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*, int32_t,
                              int32_t, int32_t);
using GetDiffB = ZelStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                               int32_t, int16_t*, int32_t, int32_t);

// The two forms take their arguments in a different order: one ends with hpMode and roundMode,
// while two has an hpMode after each reference and no prediction output.
struct Shape {
  GetDiff one;
  GetDiffB two;
  int width, height;
};

// The model tests and the null-pointer test all loop over this table, so a new entry is covered by
// each of them.
const Shape kShapes[] = {
    {zeliGetDiff16x16_8u16s_C1, zeliGetDiff16x16B_8u16s_C1, 16, 16},
    {zeliGetDiff16x8_8u16s_C1, zeliGetDiff16x8B_8u16s_C1, 16, 8},
    {zeliGetDiff8x16_8u16s_C1, zeliGetDiff8x16B_8u16s_C1, 8, 16},
    {zeliGetDiff8x8_8u16s_C1, zeliGetDiff8x8B_8u16s_C1, 8, 8},
    {zeliGetDiff8x4_8u16s_C1, zeliGetDiff8x4B_8u16s_C1, 8, 4},
};

// The prediction at hpMode with the whole roundMode in the rounding term, in 32 bits.
int64_t Predict(const zt::GuardedPlane<uint8_t>& ref, int x, int y, int hpMode, int roundMode) {
  // Maps roundMode 0 to bias 1 (up) and 1 to bias 0 (down). Larger values go on linearly: 3 gives
  // -2 and 1000 gives -999. The full-sample position ignores the bias.
  return zt::HalfSamplePrediction(ref, x, y, hpMode & 8, hpMode & 4, 1 - int64_t(roundMode));
}

// Exactly the area read at hpMode, guarded on one side, with a step that varies with the trial.
zt::GuardedPlane<uint8_t> Reference(int width, int height, int hpMode, int trial) {
  const auto area = zt::ReadArea(width, height, hpMode & 8, hpMode & 4);
  // Callers pass trials 0 to 3, so only trial 2 gives a bottom-up reference.
  const int sign = trial % 3 == 2 ? -1 : 1;
  return zt::GuardedPlane<uint8_t>(area.width, area.height, sign * (area.width + trial),
                                   trial % 2 ? zt::Guard::Before : zt::Guard::After);
}

// Every size and position, rounding 0 and 1 and a few whole values beyond, with and without the prediction
// output; only bits 2 and 3 of hpMode count.
TEST(GetDiff, OneReferenceMatchesTheFormula) {
  zt::Rng rng(21);
  const int roundModes[] = {0, 1, 3, -2, 1000};
  for (const Shape& shape : kShapes) {
    // By bits 2 and 3, the last four modes act as 4, 8, 12 and 0.
    for (int hpMode : {0, 4, 8, 12, 5, 11, -1, 16}) {
      for (int roundMode : roundModes) {
        for (int trial = 0; trial < 4; ++trial) {
          SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " hp " << hpMode << " round "
                                          << roundMode << " trial " << trial);
          const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
          zt::GuardedPlane<uint8_t> src(shape.width, shape.height, shape.width + 3 * trial, guard);
          src.Fill(rng, 0, 255);
          const auto ref = Reference(shape.width, shape.height, hpMode, trial);
          ref.Fill(rng, 0, 255);
          // Trial 1 gives an odd byte step for 16-bit output, trial 3 a packed bottom-up one.
          const int diffStep = trial == 3 ? -2 * shape.width : 2 * shape.width + trial;
          zt::GuardedPlane<int16_t> diff(shape.width, shape.height, diffStep, guard);
          zt::GuardedPlane<int16_t> pred(shape.width, shape.height, 2 * shape.width + 6, guard);
          // In trial 1 the prediction pointer is null, which is allowed and must not lead to an
          // error status.
          const bool withPrediction = trial != 1;
          std::vector<int16_t> expectedDiff, expectedPred;
          for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
              // The prediction is not limited to 0..255: two samples of 255 with roundMode -2 give
              // (510 + 3) / 2 = 256, and zeros with roundMode 1000 give -499.
              const int64_t p = Predict(ref, x, y, hpMode, roundMode);
              expectedDiff.push_back(int16_t(uint16_t(src.Get(x, y) - p)));
              // Without the output, the expectation is what the plane holds now, so this must be
              // gathered before the call; afterwards it could no longer reveal a stray write.
              expectedPred.push_back(withPrediction ? int16_t(uint16_t(p)) : pred.Get(x, y));
            }
          }
          ASSERT_EQ(shape.one(src.origin(), src.step(), ref.origin(), ref.step(), diff.origin(), diff.step(),
                              withPrediction ? pred.origin() : nullptr, pred.step(), hpMode, roundMode),
                    StatusOk);
          EXPECT_EQ(diff.Samples(), expectedDiff);
          EXPECT_EQ(pred.Samples(), expectedPred);
          // Samples are compared above; this covers the bytes between the rows, which a store
          // wider than the block would change.
          EXPECT_TRUE(diff.GapsIntact());
          EXPECT_TRUE(pred.GapsIntact());
        }
      }
    }
  }
}

// Runs every pair of positions for each size. The trial is drawn at random to vary steps and
// guards without another loop, and the trace reports it.
TEST(GetDiff, TwoReferencesSubtractTheRoundedUpMean) {
  zt::Rng rng(22);
  const int modes[] = {0, 4, 8, 12};
  for (const Shape& shape : kShapes) {
    for (int hpModeF : modes) {
      for (int hpModeB : modes) {
        for (int roundMode : {0, 1, 2, -7}) {
          const int trial = int(rng.Uniform(0, 3));
          SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " hp " << hpModeF << "/" << hpModeB
                                          << " round " << roundMode << " trial " << trial);
          zt::GuardedPlane<uint8_t> src(shape.width, shape.height, -shape.width - trial);
          src.Fill(rng, 0, 255);
          const auto refF = Reference(shape.width, shape.height, hpModeF, trial);
          // 3 - trial has the opposite parity, so the two references always have different guard
          // sides, and at most one of them runs bottom-up.
          const auto refB = Reference(shape.width, shape.height, hpModeB, 3 - trial);
          refF.Fill(rng, 0, 255);
          refB.Fill(rng, 0, 255);
          // This step is odd for every trial, so the rows of 16-bit output are never all aligned.
          zt::GuardedPlane<int16_t> diff(shape.width, shape.height, 2 * shape.width + 2 * trial + 1);
          std::vector<int16_t> expected;
          for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
              // roundMode changes the two predictions but not the + 1 of the mean. Forward samples
              // 10 and 13 with a backward value of 3 give (12 + 3 + 1) >> 1 = 8 at roundMode 0 and
              // (11 + 3 + 1) >> 1 = 7 at 1.
              const int64_t mean =
                  (Predict(refF, x, y, hpModeF, roundMode) + Predict(refB, x, y, hpModeB, roundMode) + 1) >> 1;
              expected.push_back(int16_t(uint16_t(src.Get(x, y) - mean)));
            }
          }
          // 16 * trial and | 3 touch only bits that the functions must ignore.
          ASSERT_EQ(shape.two(src.origin(), src.step(), refF.origin(), refF.step(), hpModeF + 16 * trial, refB.origin(),
                              refB.step(), hpModeB | 3, diff.origin(), diff.step(), roundMode),
                    StatusOk);
          EXPECT_EQ(diff.Samples(), expected);
          EXPECT_TRUE(diff.GapsIntact());
        }
      }
    }
  }
}

TEST(GetDiff, HandWorkedPredictions) {
  // Horizontal neighbours 10 and 13: P = 12 rounding up, 11 down. Vertical zeros with roundMode 3: P = -1.
  struct Case {
    // The four values tile the reference as a 2x2 pattern with a at the top left, so the first
    // output sample sees each of them in its named place.
    uint8_t a, right, below, diagonal;
    // The third case is (1 + 2) / 4 = 0. The fourth has bias -2, so (0 + 0 - 2) / 2 = -1: the
    // prediction output must be able to hold negative values.
    int hpMode, roundMode, prediction;
  } cases[] = {{10, 13, 0, 0, 8, 0, 12}, {10, 13, 0, 0, 8, 1, 11}, {0, 0, 0, 1, 12, 0, 0}, {0, 0, 0, 0, 4, 3, -1}};
  for (const Case& c : cases) {
    // The reference has 9 columns and 17 rows, one more of each than the 8x16 block, as hpMode 12
    // needs.
    uint8_t ref[9 * 17], src[8 * 16];
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x) ref[9 * y + x] = y % 2 ? (x % 2 ? c.diagonal : c.below) : (x % 2 ? c.right : c.a);
    for (int i = 0; i < 8 * 16; ++i) src[i] = 100;
    int16_t diff[8 * 16], pred[8 * 16];
    ASSERT_EQ(zeliGetDiff8x16_8u16s_C1(src, 8, ref, 9, diff, 16, pred, 16, c.hpMode, c.roundMode), StatusOk);
    EXPECT_EQ(pred[0], c.prediction) << c.hpMode << " " << c.roundMode;
    EXPECT_EQ(diff[0], 100 - c.prediction);
  }
  // Two references: S - ((PF + PB + 1) >> 1).
  struct Two {
    uint8_t s, f, b;
    // In the first case (255 + 254 + 1) >> 1 = 255, so the difference is -255, which needs the
    // 16-bit output.
    int expected;
  } twos[] = {{0, 255, 254, -255}, {10, 3, 4, 6}, {255, 0, 1, 254}};
  for (const Two& c : twos) {
    uint8_t src[64], f[64], b[64];
    int16_t diff[64];
    for (int i = 0; i < 64; ++i) src[i] = c.s, f[i] = c.f, b[i] = c.b;
    // Both references are at full-sample positions, so roundMode must make no difference here.
    for (int roundMode : {0, 1}) {
      ASSERT_EQ(zeliGetDiff8x8B_8u16s_C1(src, 8, f, 8, 0, b, 8, 0, diff, 16, roundMode), StatusOk);
      EXPECT_EQ(diff[63], c.expected);
    }
  }
}

// hpMode 12, roundMode 1 and a prediction buffer are all passed, yet none may have an effect: the
// reference is just 4x4 and the buffer must keep its zeros.
TEST(GetDiff, FourByFourIsAlwaysTheFullSampleDifference) {
  zt::Rng rng(23);
  zt::GuardedPlane<uint8_t> src(4, 4, 7), ref(4, 4, -5, zt::Guard::Before);
  zt::GuardedPlane<int16_t> diff(4, 4, 9);
  src.Fill(rng, 0, 255);
  ref.Fill(rng, 0, 255);
  int16_t pred[16] = {};
  ASSERT_EQ(zeliGetDiff4x4_8u16s_C1(src.origin(), src.step(), ref.origin(), ref.step(), diff.origin(), diff.step(),
                                    pred, 8, 12, 1),
            StatusOk);
  std::vector<int16_t> expected;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) expected.push_back(int16_t(src.Get(x, y) - ref.Get(x, y)));
  EXPECT_EQ(diff.Samples(), expected);
  EXPECT_TRUE(diff.GapsIntact());
  for (int16_t v : pred) EXPECT_EQ(v, 0);
}

TEST(GetDiff, NullPointersFailBeforeAnyWrite) {
  uint8_t block[17 * 17] = {};
  int16_t diff[256], pred[256];
  // The marker 7 must survive all the failing calls below. Zero blocks would give differences of
  // 0, so a block written by mistake is noticed.
  for (int16_t& v : diff) v = 7;
  for (const Shape& s : kShapes) {
    // A null prediction pointer is absent from these checks because the one-reference form accepts
    // it.
    EXPECT_EQ(s.one(nullptr, 17, block, 17, diff, 32, pred, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.one(block, 17, nullptr, 17, diff, 32, pred, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.one(block, 17, block, 17, nullptr, 32, pred, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.two(nullptr, 17, block, 17, 0, block, 17, 0, diff, 32, 0), StatusNullPointer);
    EXPECT_EQ(s.two(block, 17, nullptr, 17, 0, block, 17, 0, diff, 32, 0), StatusNullPointer);
    EXPECT_EQ(s.two(block, 17, block, 17, 0, nullptr, 17, 0, diff, 32, 0), StatusNullPointer);
    EXPECT_EQ(s.two(block, 17, block, 17, 0, block, 17, 0, nullptr, 32, 0), StatusNullPointer);
  }
  EXPECT_EQ(zeliGetDiff4x4_8u16s_C1(block, 17, nullptr, 17, diff, 32, pred, 32, 0, 0), StatusNullPointer);
  for (int16_t v : diff) EXPECT_EQ(v, 7);
}

}  // namespace
