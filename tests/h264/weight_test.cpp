// Averaging and weighted prediction of blocks.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "support/guarded.hpp"

namespace {

// 32-bit wrapping arithmetic, as the operations use.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// One set of weights serves all the models; each reads the fields it needs. Implicit ignores logWD
// and both offsets, and Unidirectional ignores w2 and o2.
struct Weights {
  int32_t logWD, w1, o1, w2, o2;
};

// The shift is fixed at 6, so weights that add up to 64 keep the sample scale. With 32 and 32,
// samples 100 and 101 give (3200 + 3232 + 32) >> 6 = 101.
int Implicit(int a, int b, const Weights& w) { return Wrap(int64_t(a) * w.w1 + int64_t(b) * w.w2 + 32) >> 6; }
// The two offsets are averaged separately, rounding up, and added after the shift. That offset sum
// is plain int arithmetic here, so o1 + o2 + 1 must fit in an int; the test of wrapping offsets
// compares with fixed numbers instead.
int Explicit(int a, int b, const Weights& w) {
  return (Wrap(int64_t(a) * w.w1 + int64_t(b) * w.w2 + (1 << w.logWD)) >> (w.logWD + 1)) + ((w.o1 + w.o2 + 1) >> 1);
}
// The second sample is accepted and ignored so that the signature fits Expect, whose callers pass
// the same plane twice.
int Unidirectional(int a, int, const Weights& w) {
  // With logWD 0 there is nothing to round, and a shift by logWD - 1 would be undefined.
  const int r = w.logWD ? 1 << (w.logWD - 1) : 0;
  return (Wrap(int64_t(a) * w.w1 + r) >> w.logWD) + w.o1;
}

Weights RandomWeights(zt::Rng& rng, int trial) {
  const int32_t logWD = int32_t(rng.Uniform(0, 7));
  if (trial % 10 == 0) {  // far outside H.264's ranges: the 32-bit arithmetic wraps
    const int32_t big = INT32_MAX;
    return {logWD, int32_t(rng.Uniform(-big, big)), int32_t(rng.Uniform(-1000, 1000)), int32_t(rng.Uniform(-big, big)),
            int32_t(rng.Uniform(-1000, 1000))};
  }
  return {logWD, int32_t(rng.Uniform(-128, 127)), int32_t(rng.Uniform(-128, 127)), int32_t(rng.Uniform(-128, 127)),
          int32_t(rng.Uniform(-128, 127))};
}

// Applies the model sample by sample in raster order and clamps to 0..max, giving a vector to
// compare with Samples(). For calls that work in place it has to run first, as they overwrite its
// input.
template <class T, class Model>
std::vector<T> Expect(const zt::GuardedPlane<T>& a, const zt::GuardedPlane<T>& b, const Weights& w, int max,
                      Model model) {
  std::vector<T> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) out.push_back(T(std::clamp(model(a.Get(x, y), b.Get(x, y), w), 0, max)));
  return out;
}

const int kSides[] = {2, 4, 8, 16};

TEST(Weight, EightBitFormsMatchTheFormulas) {
  zt::Rng rng(51);
  for (int trial = 0; trial < 400; ++trial) {
    // The two indices step through all 16 combinations of sides every 16 trials.
    const int width = kSides[trial % 4], height = kSides[trial / 4 % 4];
    const Weights w = RandomWeights(rng, trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // A step of width + 1 leaves one spare byte between rows, which GapsIntact checks after the
    // calls.
    zt::GuardedPlane<uint8_t> a(width, height, width + 1, guard), b(width, height, width + 1, guard);
    zt::GuardedPlane<uint8_t> d(width, height, width + 1, guard);
    a.Fill(rng, 0, 255);
    b.Fill(rng, 0, 255);
    SCOPED_TRACE(testing::Message() << width << "x" << height << " logWD " << w.logWD << " w " << w.w1 << "," << w.w2);
    // The P2P1R forms take one step for both sources, so the planes are built with equal steps.
    const int step = a.step();
    ASSERT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), step, step, w.w1, w.w2,
                                                         width, height),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Implicit));
    ASSERT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), step, step, step, w.w1,
                                                         w.w2, width, height),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Implicit));
    ASSERT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), step, step, w.logWD, w.w1, w.o1,
                                                 w.w2, w.o2, width, height),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Explicit));
    ASSERT_EQ(zeliBiDirWeightBlock_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), step, step, step, w.logWD, w.w1,
                                                 w.o1, w.w2, w.o2, width, height),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Explicit));
    EXPECT_TRUE(d.GapsIntact());

    // In place: the unidirectional forms, and the weighted average into the second block.
    const auto expectedUni = Expect(a, a, w, 255, Unidirectional);
    // Differs from Explicit in shifting by logWD instead of logWD + 1 and in adding just o1. The
    // rounding term is half the divisor, or 0 when logWD is 0.
    const auto average = [](int x, int y, const Weights& v) {
      const int r = v.logWD ? 1 << (v.logWD - 1) : 0;
      return (Wrap(int64_t(x) * v.w1 + int64_t(y) * v.w2 + r) >> v.logWD) + v.o1;
    };
    // Taken before the call, which writes its result over b. It leaves a as the source, so
    // expectedUni above still holds for the last call.
    const auto expectedAverage = Expect(a, b, w, 255, average);
    ASSERT_EQ(zeliWeightedAverage_H264_8u_C1IR(a.origin(), b.origin(), step, w.w1, w.w2, w.logWD, w.o1, width, height),
              StatusOk);
    EXPECT_EQ(b.Samples(), expectedAverage);
    // Both names take the same arguments and work in place, so alternate trials share one check.
    const auto uni = trial % 2 ? zeliUniDirWeightBlock_H264_8u_C1R : zeliUniDirWeightBlock_H264_8u_C1IR;
    ASSERT_EQ(uni(a.origin(), step, w.logWD, w.w1, w.o1, width, height), StatusOk);
    EXPECT_EQ(a.Samples(), expectedUni);
    EXPECT_TRUE(a.GapsIntact());
  }
}

TEST(Weight, SixteenBitFormsClampToTheDepth) {
  zt::Rng rng(52);
  for (int trial = 0; trial < 300; ++trial) {
    const int width = kSides[trial % 4], height = kSides[trial / 4 % 4], depth = int(rng.Uniform(8, 16));
    // The largest sample at this depth, used for the random samples and for the clamp: 1023 at 10
    // bits.
    const int max = (1 << depth) - 1;
    Weights w = RandomWeights(rng, trial);
    // Offsets are given on the 8-bit scale and grow with the depth, by 4 at 10 bits and 256 at 16.
    // Multiplying is used because they can be negative.
    w.o1 *= 1 << (depth - 8), w.o2 *= 1 << (depth - 8);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // Three different steps, so mixing up the steps of the planes would show. They are in bytes
    // and even, as they are halved below.
    zt::GuardedPlane<uint16_t> a(width, height, 2 * width, guard), b(width, height, 2 * width + 6, guard);
    zt::GuardedPlane<uint16_t> d(width, height, 2 * width + 2, guard);
    a.Fill(rng, 0, max);
    b.Fill(rng, 0, max);
    SCOPED_TRACE(testing::Message() << width << "x" << height << " depth " << depth);
    // The structure counts steps in samples, hence the division by 2.
    const ZelBidirParams_16u p{a.origin(),   a.step() / 2, b.origin(), b.step() / 2, d.origin(),
                               d.step() / 2, width,        height,     depth};
    ASSERT_EQ(zeliBidirWeightImplicit_H264_16u_P2P1R(&p, w.w1, w.w2), StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, max, Implicit));
    ASSERT_EQ(zeliBidirWeight_H264_16u_P2P1R(&p, w.logWD, w.w1, w.o1, w.w2, w.o2), StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, max, Explicit));
    ASSERT_EQ(zeliBidir_H264_16u_P2P1R(&p), StatusOk);
    // The plain average takes no weights. The mean of two samples within the depth stays within
    // it, so the limit of 65535 does not alter a value.
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 65535, [](int x, int y, const Weights&) { return (x + y + 1) >> 1; }));
    // Computed before the in-place call below replaces a.
    const auto expectedUni = Expect(a, a, w, max, Unidirectional);
    ASSERT_EQ(zeliUnidirWeight_H264_16u_IP2P1R(a.origin(), a.step() / 2, w.logWD, w.w1, w.o1, width, height, depth),
              StatusOk);
    EXPECT_EQ(a.Samples(), expectedUni);
    EXPECT_TRUE(d.GapsIntact());
  }
}

// Any size for the implicit P3P1R form and the 16-bit average, odd ones included.
TEST(Weight, OddSizesWhereServed) {
  zt::Rng rng(53);
  for (const Size size : {Size{3, 5}, Size{1, 1}, Size{17, 2}, Size{15, 16}, Size{16, 5}, Size{8, 3}, Size{2, 1}}) {
    zt::GuardedPlane<uint8_t> a(size.width, size.height, size.width), b(size.width, size.height, size.width + 4);
    zt::GuardedPlane<uint8_t> d(size.width, size.height, size.width + 3);
    a.Fill(rng, 0, 255);
    b.Fill(rng, 0, 255);
    // Unequal weights that add up to 64, so swapping the two sources would change the result.
    const Weights w{0, 40, 0, 24, 0};
    ASSERT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), a.step(), b.step(),
                                                         d.step(), w.w1, w.w2, size.width, size.height),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Implicit));
    EXPECT_TRUE(d.GapsIntact());
  }
  uint8_t none = 7;
  // A width of 0 or a negative height is no work for this form: it returns StatusOk where others
  // report a bad size.
  EXPECT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(&none, &none, &none, 1, 1, 1, 32, 32, 0, 5), StatusOk);
  EXPECT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(&none, &none, &none, 1, 1, 1, 32, 32, 3, -1), StatusOk);
  EXPECT_EQ(none, 7);
}

TEST(Weight, HandWorkedRounding) {
  uint8_t block[2 * 2] = {100, 100, 100, 100}, other[2 * 2] = {0, 0, 0, 0};
  // Negative weights: the shift rounds down before the offset, then the clamp.
  ASSERT_EQ(zeliUniDirWeightBlock_H264_8u_C1IR(block, 2, 1, -3, 200, 2, 2), StatusOk);
  // -299 >> 1 is -150. Dividing toward zero would give -149 and a result of 51.
  EXPECT_EQ(block[0], 50);  // ((-300 + 1) >> 1) + 200
  // block holds 50 from the call above, and other is both the second source and the destination.
  // The offset term is -2 >> 1 = -1.
  ASSERT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(block, other, other, 2, 2, 0, 1, -1, 1, -2, 2, 2), StatusOk);
  EXPECT_EQ(other[0], 24);  // ((50 + 0 + 1) >> 1) + ((-1 - 2 + 1) >> 1)
}

// Weights, shifts and offsets on both sides of where 16-bit sums stop being exact, on samples that reach the
// largest sums: 255 in both blocks, 255 against 0, and random ones. The unidirectional form weighs the first.
TEST(Weight, EightBitFormsAtTheLimitsOfSixteenBitSums) {
  // On samples of 255, weights -64 and -64 sum to -32640, which fits in 16 bits, while -65 and -64
  // give -32895, which does not. Offsets of 16383, 16384 and -16385 probe the offset term in the
  // same way, and one case takes logWD to 8.
  const Weights cases[] = {
      {0, -63, 0, 127, 0},           {0, -64, 0, 128, 0},       {0, 127, 0, -63, 0},
      {0, 128, 0, -64, 0},           {0, 32, 0, 32, 0},         {0, 64, 0, 64, 0},
      {7, 63, 16383, 63, 16383},     {7, 63, 16384, 63, 16384}, {7, -64, -16384, -64, -16384},
      {7, -65, -16385, -64, -16385}, {8, 63, 0, 63, 0},         {0, 63, -3, -64, 4},
      {7, 127, 0, 127, 0},           {5, 64, 10, -1, -10},      {1, 127, 16383, 0, 0},
      {7, -128, -16384, 0, 0},       {7, -129, 0, 0, 0},        {1, 128, 0, 0, 0},
      {1, 127, 16384, 0, 0},
  };
  zt::Rng rng(54);
  for (const Weights& w : cases) {
    zt::GuardedPlane<uint8_t> a(16, 16, 16), b(16, 16, 17), d(16, 16, 16);
    a.Fill(rng, 0, 255);
    b.Fill(rng, 0, 255);
    // Row 0 yields 255 * (w1 + w2) and row 1 yields 255 * w1. With weights 127 and -63 the larger
    // sum is in row 1: 32385 against 16320.
    for (int x = 0; x < 16; ++x) a.Set(x, 0, 255), b.Set(x, 0, 255), a.Set(x, 1, 255), b.Set(x, 1, 0);
    SCOPED_TRACE(testing::Message() << "logWD " << w.logWD << " w " << w.w1 << "," << w.w2 << " o " << w.o1);
    ASSERT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), a.step(), b.step(),
                                                         d.step(), w.w1, w.w2, 16, 16),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Implicit));
    ASSERT_EQ(zeliBiDirWeightBlock_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), a.step(), b.step(), d.step(),
                                                 w.logWD, w.w1, w.o1, w.w2, w.o2, 16, 16),
              StatusOk);
    EXPECT_EQ(d.Samples(), Expect(a, b, w, 255, Explicit));
    EXPECT_TRUE(d.GapsIntact());
    // Must come before the next call, which overwrites a.
    const auto expectedUni = Expect(a, a, w, 255, Unidirectional);
    ASSERT_EQ(zeliUniDirWeightBlock_H264_8u_C1IR(a.origin(), a.step(), w.logWD, w.w1, w.o1, 16, 16), StatusOk);
    EXPECT_EQ(a.Samples(), expectedUni);
  }
}

// The offset term (o1 + o2 + 1) >> 1 is a 32-bit sum like the others: far outside H.264's ranges it wraps.
TEST(Weight, ExplicitOffsetSumWrapsIn32Bits) {
  // The wrapped terms are: twice INT32_MAX plus 1 is -1, and -1 >> 1 is -1, giving 99; twice
  // INT32_MIN plus 1 is 1, giving 0 and 100; INT32_MAX + 1 + 1 is -2147483647, which halves to a
  // huge negative term and clamps to 0; the last sum is 2, giving 1 and 101.
  struct Case {
    int32_t o1, o2;
    int expected;  // 100 from the weights, plus the wrapped offset term
  } cases[] = {
      {INT32_MAX, INT32_MAX, 99}, {INT32_MIN, INT32_MIN, 100}, {INT32_MAX, 1, 0}, {INT32_MIN, INT32_MIN + 1, 101}};
  for (const Case& c : cases) {
    uint8_t a[4 * 4], d[4 * 4];
    std::fill(a, a + 16, uint8_t(100));
    // With logWD 0 and weights of 1 the samples give (100 + 100 + 1) >> 1 = 100, so a difference
    // from 100 comes from the offset term.
    ASSERT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(a, a, d, 4, 4, 0, 1, c.o1, 1, c.o2, 4, 4), StatusOk);
    EXPECT_EQ(d[15], c.expected) << c.o1 << " " << c.o2;
    uint16_t a16[4 * 4], d16[4 * 4];
    std::fill(a16, a16 + 16, uint16_t(100));
    // Depth 8 gives the 16-bit form the same upper clamp, so both forms share the expected
    // numbers.
    const ZelBidirParams_16u p{a16, 4, a16, 4, d16, 4, 4, 4, 8};
    ASSERT_EQ(zeliBidirWeight_H264_16u_P2P1R(&p, 0, 1, c.o1, 1, c.o2), StatusOk);
    EXPECT_EQ(d16[15], c.expected) << c.o1 << " " << c.o2;
  }
}

TEST(Weight, StatusesInOrder) {
  uint8_t b[16 * 16] = {};
  // The size 3x3 is bad as well, so this also shows that null pointers are reported first.
  EXPECT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(b, nullptr, b, 16, 16, 0, 1, 0, 1, 0, 3, 3), StatusNullPointer);
  // Step 15 is below the width of 16 and the height of 3 is bad too; the step is reported before
  // the size.
  EXPECT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(b, b, b, 15, 16, 0, 1, 0, 1, 0, 16, 3), StatusBadStep);
  EXPECT_EQ(zeliBiDirWeightBlock_H264_8u_P2P1R(b, b, b, 16, 16, 0, 1, 0, 1, 0, 3, 4), StatusBadSize);
  EXPECT_EQ(zeliBiDirWeightBlock_H264_8u_P3P1R(b, b, b, 16, 15, 16, 0, 1, 0, 1, 0, 16, 4), StatusBadStep);
  // The destination step of 4 is the one at fault here, being below the width of 8.
  EXPECT_EQ(zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(b, b, b, 16, 4, 32, 32, 8, 2), StatusBadStep);
  EXPECT_EQ(zeliUniDirWeightBlock_H264_8u_C1R(b, 4, 0, 1, 0, 4, 6), StatusBadSize);
  // Starting at the last row lets the negative step walk up inside the buffer.
  EXPECT_EQ(zeliUniDirWeightBlock_H264_8u_C1R(b + 16 * 15, -16, 0, 1, 0, 4, 4), StatusOk);  // unsigned: passes
  // The same negative step is refused here, so the exports do not share one rule for steps.
  EXPECT_EQ(zeliWeightedAverage_H264_8u_C1IR(b, b + 16 * 15, -16, 1, 1, 1, 0, 4, 4), StatusBadStep);
  EXPECT_EQ(zeliWeightedAverage_H264_8u_C1IR(nullptr, b, 16, 1, 1, 1, 0, 4, 4), StatusNullPointer);
  EXPECT_EQ(zeliUnidirWeight_H264_16u_IP2P1R(nullptr, 16, 0, 1, 0, 4, 4, 10), StatusNullPointer);
  uint16_t d[16 * 16] = {};
  // Width 3 separates the two calls: the weighted form rejects it, and the plain average accepts
  // it.
  ZelBidirParams_16u p{d, 16, d, 16, d, 16, 3, 16, 10};
  EXPECT_EQ(zeliBidirWeight_H264_16u_P2P1R(&p, 0, 1, 0, 1, 0), StatusBadSize);
  EXPECT_EQ(zeliBidir_H264_16u_P2P1R(&p), StatusOk);
  // The steps of 16 are now below the width too, yet the size is what gets reported, unlike in the
  // 8-bit forms above.
  p.width = 17;
  EXPECT_EQ(zeliBidir_H264_16u_P2P1R(&p), StatusBadSize);
  p.width = 4, p.srcStep2 = -16;
  EXPECT_EQ(zeliBidirWeightImplicit_H264_16u_P2P1R(&p, 32, 32), StatusBadStep);
  // srcStep2 is still -16, so this shows the null check coming before the step check.
  p.pSrc2 = nullptr;
  EXPECT_EQ(zeliBidirWeightImplicit_H264_16u_P2P1R(&p, 32, 32), StatusNullPointer);
  EXPECT_EQ(zeliBidir_H264_16u_P2P1R(nullptr), StatusNullPointer);
}

// 16-wide blocks at weights the byte pairs serve, which the exports test at once before the checks in order.
TEST(Weight, StatusesOfWideBlocks) {
  uint8_t b[16 * 16] = {};
  // The calls run while the table is being built, so status already holds each result when the
  // loop compares them.
  const struct {
    ZelStatus status, expected;
  } cases[] = {
      {zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(nullptr, b, b, 16, 16, 32, 32, 16, 16), StatusNullPointer},
      {zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(b, b, b, 16, 15, 32, 32, 16, 16), StatusBadStep},
      {zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(b, b, b, 16, 16, 32, 32, 16, 3), StatusBadSize},
      {zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(b, b, b, 16, 16, 32, 32, 16, 16), StatusOk},
      {zeliBiDirWeightBlock_H264_8u_P2P1R(b, b, nullptr, 16, 16, 1, 1, 0, 1, 0, 16, 16), StatusNullPointer},
      {zeliBiDirWeightBlock_H264_8u_P2P1R(b, b, b, 15, 16, 1, 1, 0, 1, 0, 16, 16), StatusBadStep},
      {zeliBiDirWeightBlock_H264_8u_P2P1R(b, b, b, 16, 16, 1, 1, 0, 1, 0, 16, 12), StatusBadSize},
      {zeliUniDirWeightBlock_H264_8u_C1IR(nullptr, 16, 1, 1, 0, 16, 16), StatusNullPointer},
      {zeliUniDirWeightBlock_H264_8u_C1IR(b, 15, 1, 1, 0, 16, 16), StatusBadStep},
      {zeliUniDirWeightBlock_H264_8u_C1IR(b, 16, 1, 1, 0, 16, 0), StatusBadSize},
      {zeliUniDirWeightBlock_H264_8u_C1IR(b + 16 * 15, -16, 1, 1, 0, 16, 16), StatusOk},  // unsigned: passes
  };
  // The index is printed on failure to tell which row of the table it was.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].status, cases[i].expected) << i;
}

// The rounded average: every size 2..16, exact areas, nothing written beside the block. Widths 8 and 16 have
// their own path, odd heights and even ones: every height for them.
TEST(AverageBlock, EverySizeRoundsUp) {
  zt::Rng rng(54);
  // For widths other than 8 and 16 the height advances by 1 + width % 3: width 10 tries 2, 4, 6
  // and so on, width 11 tries 2, 5, 8 and so on.
  for (int width = 2; width <= 16; ++width)
    for (int height = 2; height <= 16; height += width % 8 ? 1 + width % 3 : 1) {
      const zt::Guard guard = (width + height) % 2 ? zt::Guard::Before : zt::Guard::After;
      // These share a step of 16 because the P2P1R form takes a single step for all three blocks.
      // b3 and d3 have steps of their own for the P3P1R form.
      zt::GuardedPlane<uint8_t> a(width, height, 16, guard), b(width, height, 16, guard), d(width, height, 16, guard);
      zt::GuardedPlane<uint8_t> b3(width, height, width + 5, guard), d3(width, height, width + 1, guard);
      a.Fill(rng, 0, 255);
      b.Fill(rng, 0, 255);
      // b3 gets the samples of b, so one expected vector serves both forms.
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b3.Set(x, y, b.Get(x, y));
      std::vector<uint8_t> expected;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) expected.push_back(uint8_t((a.Get(x, y) + b.Get(x, y) + 1) >> 1));
      ASSERT_EQ(zeliInterpolateBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), width, height, 16), StatusOk);
      EXPECT_EQ(d.Samples(), expected) << width << "x" << height;
      EXPECT_TRUE(d.GapsIntact());
      ASSERT_EQ(zeliInterpolateBlock_H264_8u_P3P1R(a.origin(), b3.origin(), d3.origin(), width, height, a.step(),
                                                   b3.step(), d3.step()),
                StatusOk);
      EXPECT_EQ(d3.Samples(), expected) << width << "x" << height;
      EXPECT_TRUE(d3.GapsIntact());
    }
  uint8_t x[17 * 17] = {};
  // The 1x1 size is also too small, so the null pointer is what gets reported first.
  EXPECT_EQ(zeliInterpolateBlock_H264_8u_P2P1R(x, nullptr, x, 1, 1, 17), StatusNullPointer);
  // Sizes outside 2..16 are refused: a width of 1, a height of 17 and a negative width.
  EXPECT_EQ(zeliInterpolateBlock_H264_8u_P2P1R(x, x, x, 1, 4, 17), StatusBadSize);
  EXPECT_EQ(zeliInterpolateBlock_H264_8u_P2P1R(x, x, x, 4, 17, 17), StatusBadSize);
  EXPECT_EQ(zeliInterpolateBlock_H264_8u_P3P1R(x, x, x, -4, 4, 17, 17, 17), StatusBadSize);
  // Pairs one apart, where the rounding decides: (0 + 1 + 1) >> 1 is 1 and (254 + 255 + 1) >> 1 is
  // 255. The second sum, 510, needs more than 8 bits.
  const uint8_t ends[4] = {0, 254, 0, 254}, ones[4] = {1, 255, 1, 255};
  uint8_t out[4];
  ASSERT_EQ(zeliInterpolateBlock_H264_8u_P2P1R(ends, ones, out, 2, 2, 2), StatusOk);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 255);
}

}  // namespace
