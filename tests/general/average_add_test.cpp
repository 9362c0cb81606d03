/*
 * Tests the exports that average predictions into a block and those that add residuals to one, on
 * 8-bit samples. Each randomised test fills guarded planes, computes the expected samples with the
 * scalar helpers below, calls the export, and then compares the block and checks that the gaps
 * between rows are intact. The expected samples must be taken before the call, because many of the
 * exports overwrite one of their inputs. Small tables of hand-worked cases fix the rounding and
 * wrapping separately.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

using AverageHP = ZelStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// The wrap comes before the clamp, so a sum just above 32767 turns negative and ends as 0, not
// 255.
int Wrap16(int v) { return int16_t(uint16_t(v)); }

// hpFlags: bit 0 horizontal, bit 1 vertical; bit 0 of roundMode rounds down.
int Predict(const zt::GuardedPlane<uint8_t>& ref, int x, int y, int hpFlags, int roundMode) {
  // The last argument is the rounding choice, 1 for up and 0 for down. Higher bits of hpFlags and
  // roundMode are dropped here, so callers that pass them also test that the export ignores them.
  return int(zt::HalfSamplePrediction(ref, x, y, hpFlags & 1, hpFlags & 2, (roundMode & 1) ? 0 : 1));
}

// Every size, position and rounding against (P + D + 1) >> 1, on guarded areas of exactly what is read,
// with odd and negative steps.
TEST(InterpolateAverage, MatchesTheFormulaAndTouchesOnlyTheBlock) {
  struct Shape {
    AverageHP average;
    int width, height;
  } shapes[] = {{zeliInterpolateAverage16x16_8u_C1IR, 16, 16},
                {zeliInterpolateAverage16x8_8u_C1IR, 16, 8},
                {zeliInterpolateAverage8x4_8u_C1IR, 8, 4},
                {zeliInterpolateAverage8x8_8u_C1IR, 8, 8}};
  zt::Rng rng(11);
  for (const Shape& shape : shapes) {
    // Bit 2 of hpFlags and bit 1 of roundMode have no meaning in the model, and the loops run over
    // them to show that they change nothing.
    for (int hpFlags = 0; hpFlags < 8; ++hpFlags) {
      for (int roundMode = 0; roundMode < 4; ++roundMode) {
        for (int trial = 0; trial < 4; ++trial) {
          SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " hp " << hpFlags << " round "
                                          << roundMode << " trial " << trial);
          const auto area = zt::ReadArea(shape.width, shape.height, hpFlags & 1, hpFlags & 2);
          const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
          const int sign = trial == 2 ? -1 : 1;
          // Trial 0 packs the reference rows without a gap, trials 1 and 3 widen the step, and
          // trial 2 walks both planes upward.
          zt::GuardedPlane<uint8_t> ref(area.width, area.height, sign * (area.width + trial), guard);
          zt::GuardedPlane<uint8_t> dst(shape.width, shape.height, sign * (shape.width + 3), guard);
          ref.Fill(rng, 0, 255);
          dst.Fill(rng, 0, 255);
          std::vector<uint8_t> expected;
          // dst is both the second operand and the output, so its old samples have to be read now.
          for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
              expected.push_back(uint8_t((Predict(ref, x, y, hpFlags, roundMode) + dst.Get(x, y) + 1) >> 1));
          ASSERT_EQ(shape.average(ref.origin(), ref.step(), dst.origin(), dst.step(), hpFlags, roundMode), StatusOk);
          EXPECT_EQ(dst.Samples(), expected);
          EXPECT_TRUE(dst.GapsIntact());
        }
      }
    }
  }
}

// The average of the rounded P always rounds up: four samples 1, 1, 0, 0 give P 1 (up) or 0 (down).
TEST(InterpolateAverage, AveragesTheRoundedPrediction) {
  struct Case {
    int roundMode, d, expected;
  } cases[] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}};
  // With roundMode 0, P is (2 + 2) >> 2 = 1, and with d = 0 the result is (1 + 0 + 1) >> 1 = 1. A
  // single rounding of the exact mean 0.25 would give 0, so this case shows that P is rounded on
  // its own first.
  for (const Case& c : cases) {
    // Half positions in both directions need one more column and one more row than the 8x8 block,
    // hence 9x9.
    uint8_t ref[9 * 9], dst[8 * 8];
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) ref[9 * y + x] = y % 2 ? 0 : 1;
    for (uint8_t& v : dst) v = uint8_t(c.d);
    ASSERT_EQ(zeliInterpolateAverage8x8_8u_C1IR(ref, 9, dst, 8, 3, c.roundMode), StatusOk);
    EXPECT_EQ(dst[0], c.expected) << c.roundMode << " " << c.d;
  }
}

TEST(Average, RoundsUpInPlaceAndIntoADestination) {
  zt::Rng rng(12);
  struct Case {
    ZelStatus (*inPlace)(const uint8_t*, int32_t, uint8_t*, int32_t);
    ZelStatus (*apart)(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t*, int32_t);
    int side;
  } cases[] = {{zeliAverage16x16_8u_C1IR, zeliAverage16x16_8u_C1R, 16},
               {zeliAverage8x8_8u_C1IR, zeliAverage8x8_8u_C1R, 8}};
  for (const Case& c : cases) {
    for (int step : {c.side, c.side + 5, -c.side - 1}) {
      // b takes the opposite sign of step, so in each round one source runs downward and the other
      // upward.
      zt::GuardedPlane<uint8_t> a(c.side, c.side, step), b(c.side, c.side, -step, zt::Guard::Before),
          dst(c.side, c.side, c.side + 2);
      a.Fill(rng, 0, 255);
      b.Fill(rng, 0, 255);
      std::vector<uint8_t> expected;
      for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x) expected.push_back(uint8_t((a.Get(x, y) + b.Get(x, y) + 1) >> 1));
      ASSERT_EQ(c.apart(a.origin(), a.step(), b.origin(), b.step(), dst.origin(), dst.step()), StatusOk);
      EXPECT_EQ(dst.Samples(), expected);
      EXPECT_TRUE(dst.GapsIntact());
      // The in-place form has to run second: it replaces b, from which the expected samples were
      // taken.
      ASSERT_EQ(c.inPlace(a.origin(), a.step(), b.origin(), b.step()), StatusOk);
      EXPECT_EQ(b.Samples(), expected);
      EXPECT_TRUE(b.GapsIntact());
    }
  }
}

// Clamp(Wrap16(P + R)) at every position and rounding, with residuals over the whole 16-bit range.
TEST(AddResidual, WrapsIn16BitsThenClamps) {
  zt::Rng rng(13);
  for (int hpFlags = 0; hpFlags < 4; ++hpFlags) {
    for (int roundMode = 0; roundMode < 2; ++roundMode) {
      for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(testing::Message() << "hp " << hpFlags << " round " << roundMode << " trial " << trial);
        const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
        const auto area = zt::ReadArea(8, 8, hpFlags & 1, hpFlags & 2);
        zt::GuardedPlane<uint8_t> ref(area.width, area.height, area.width + trial, guard);
        // This step is in bytes, and 16 bytes hold one row of eight values. The odd steps 17, 19
        // and 21 put every other row of 16-bit values on an odd address.
        zt::GuardedPlane<int16_t> residual(8, 8, trial < 3 ? 16 + 2 * trial + 1 : -16, guard);
        zt::GuardedPlane<uint8_t> dst(8, 8, trial == 4 ? -8 : 11, guard);
        ref.Fill(rng, 0, 255);
        // Small residuals leave many sums inside 0 to 255; the full range reaches the 16-bit wrap.
        const int64_t span = trial < 2 ? 300 : 32767;
        residual.Fill(rng, -span - 1, span);
        std::vector<uint8_t> expected;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            expected.push_back(uint8_t(Clamp(Wrap16(Predict(ref, x, y, hpFlags, roundMode) + residual.Get(x, y)))));
        ASSERT_EQ(zeliAdd8x8HP_16s8u_C1RS(residual.origin(), residual.step(), ref.origin(), ref.step(), dst.origin(),
                                          dst.step(), hpFlags, roundMode),
                  StatusOk);
        EXPECT_EQ(dst.Samples(), expected);
        EXPECT_TRUE(dst.GapsIntact());
        if (hpFlags == 0) {  // in place, over the reference itself
          // Without half positions the prediction is the reference sample itself, so the same
          // expected block applies. This call overwrites ref and therefore comes last.
          ASSERT_EQ(zeliAdd8x8_16s8u_C1IRS(residual.origin(), residual.step(), ref.origin(), ref.step()), StatusOk);
          EXPECT_EQ(ref.Samples(), expected);
          EXPECT_TRUE(ref.GapsIntact());
        }
      }
    }
  }
}

TEST(AddResidual, HandWorkedSums) {
  struct Case {
    int sample, residual, expected;
  } cases[] = {{0, 0, 0}, {10, -300, 0}, {10, 300, 255}, {1, 32767, 0}, {255, -32768, 0}, {0, 32767, 255}};
  for (const Case& c : cases) {
    uint8_t block[64];
    int16_t residual[64];
    for (int i = 0; i < 64; ++i) block[i] = uint8_t(c.sample), residual[i] = int16_t(c.residual);
    ASSERT_EQ(zeliAdd8x8_16s8u_C1IRS(residual, 16, block, 8), StatusOk);
    EXPECT_EQ(block[63], c.expected) << c.sample << " + " << c.residual;
    // The first add changed the block, so the samples are set again before the constant form is
    // tried with the same sum.
    for (int i = 0; i < 64; ++i) block[i] = uint8_t(c.sample);
    ASSERT_EQ(zeliAddC8x8_16s8u_C1IR(int16_t(c.residual), block, 8), StatusOk);
    EXPECT_EQ(block[0], c.expected) << c.sample << " + constant " << c.residual;
  }
}

TEST(AddResidual, ConstantTouchesOnlyTheBlock) {
  zt::Rng rng(14);
  for (int step : {8, 13, -9}) {
    zt::GuardedPlane<uint8_t> block(8, 8, step, step < 0 ? zt::Guard::Before : zt::Guard::After);
    block.Fill(rng, 0, 255);
    const int16_t value = -77;
    std::vector<uint8_t> expected;
    // With -77 the sums lie between -77 and 178, so no 16-bit wrap is needed here; samples below
    // 77 clamp to 0.
    for (uint8_t v : block.Samples()) expected.push_back(uint8_t(Clamp(v + value)));
    ASSERT_EQ(zeliAddC8x8_16s8u_C1IR(value, block.origin(), block.step()), StatusOk);
    EXPECT_EQ(block.Samples(), expected);
    EXPECT_TRUE(block.GapsIntact());
  }
}

TEST(AverageAdd, NullPointersAreTheOnlyFailureAndWriteNothing) {
  uint8_t a[17 * 17] = {}, b[17 * 17] = {};
  int16_t residual[64] = {};
  // A nonzero residual makes an add that did reach b visible, since b starts as zeros.
  for (int16_t& v : residual) v = 50;
  // Each call has exactly one null pointer, so every status belongs to the check of that one
  // argument.
  const ZelStatus statuses[] = {
      zeliAdd8x8HP_16s8u_C1RS(nullptr, 16, a, 17, b, 17, 0, 0),
      zeliAdd8x8HP_16s8u_C1RS(residual, 16, nullptr, 17, b, 17, 0, 0),
      zeliAdd8x8HP_16s8u_C1RS(residual, 16, a, 17, nullptr, 17, 0, 0),
      zeliAdd8x8_16s8u_C1IRS(nullptr, 16, b, 17),
      zeliAdd8x8_16s8u_C1IRS(residual, 16, nullptr, 17),
      zeliAddC8x8_16s8u_C1IR(5, nullptr, 17),
      zeliAverage16x16_8u_C1IR(nullptr, 17, b, 17),
      zeliAverage8x8_8u_C1IR(a, 17, nullptr, 17),
      zeliAverage16x16_8u_C1R(a, 17, nullptr, 17, b, 17),
      zeliAverage8x8_8u_C1R(a, 17, a, 17, nullptr, 17),
      zeliInterpolateAverage16x16_8u_C1IR(nullptr, 17, b, 17, 3, 0),
      zeliInterpolateAverage16x8_8u_C1IR(a, 17, nullptr, 17, 3, 0),
      zeliInterpolateAverage8x4_8u_C1IR(nullptr, 17, b, 17, 1, 1),
      zeliInterpolateAverage8x8_8u_C1IR(a, 17, nullptr, 17, 2, 1),
  };
  for (ZelStatus status : statuses) EXPECT_EQ(status, StatusNullPointer);
  for (uint8_t v : b) EXPECT_EQ(v, 0);
}

}  // namespace
