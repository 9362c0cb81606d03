/*
 * Checks the block subtraction functions of zelvc against a scalar model: plain differences,
 * differences with a SAD, and sums per 4x4 sub-block. The two templated helpers fill source planes
 * from a seeded generator, compute the expected output through Difference, then call the function
 * they were given and compare. Steps are in bytes throughout, and the trials vary their size, sign
 * and parity as well as the guard side. Separate tests pin hand-computed values, so that the model
 * is not the only reference, and the last one covers null pointers.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "support/guarded.hpp"

namespace {

template <class T>
int16_t Difference(T a, T b) {
  // The subtraction happens in int, the cast to uint16_t reduces it modulo 65536, and int16_t
  // reads those bits as signed: 0 - 65535 gives 1, while a byte pair such as 0 - 255 stays exactly
  // -255.
  return int16_t(uint16_t(a - b));
}

template <class T>
using Sub = ZelStatus (*)(const T*, int32_t, const T*, int32_t, int16_t*, int32_t);

template <class T>
void ExpectSubtraction(Sub<T> sub, int side, int64_t high, uint64_t seed) {
  // One generator serves all trials, so each trial gets new samples while a given seed repeats the
  // same sequence.
  zt::Rng rng(seed);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(testing::Message() << side << " trial " << trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // Trials 3 and 7 give a negative step to the first source; in the other trials the destination
    // has it instead, so the two always run in opposite directions.
    const int bytes = side * int(sizeof(T)), sign = trial % 4 == 3 ? -1 : 1;
    zt::GuardedPlane<T> a(side, side, sign * (bytes + trial), guard), b(side, side, bytes + 2 * trial + 1, guard);
    zt::GuardedPlane<int16_t> diff(side, side, -sign * (2 * side + trial), guard);
    a.Fill(rng, 0, high);
    b.Fill(rng, 0, high);
    std::vector<int16_t> expected;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) expected.push_back(Difference(a.Get(x, y), b.Get(x, y)));
    // ASSERT_EQ returns from this helper only: a failed status skips the remaining trials, but the
    // calling test goes on to its next function.
    ASSERT_EQ(sub(a.origin(), a.step(), b.origin(), b.step(), diff.origin(), diff.step()), StatusOk);
    EXPECT_EQ(diff.Samples(), expected);
    EXPECT_TRUE(diff.GapsIntact());
  }
}

// Exact for bytes, modulo 65536 for 16-bit samples; 16-bit rows at odd byte steps as given.
TEST(Sub, MatchesTheDifferences) {
  ExpectSubtraction<uint8_t>(zeliSub16x16_8u16s_C1R, 16, 255, 31);
  ExpectSubtraction<uint8_t>(zeliSub8x8_8u16s_C1R, 8, 255, 32);
  ExpectSubtraction<uint8_t>(zeliSub4x4_8u16s_C1R, 4, 255, 33);
  ExpectSubtraction<uint16_t>(zeliSub8x8_16u16s_C1R, 8, 65535, 34);
  ExpectSubtraction<uint16_t>(zeliSub4x4_16u16s_C1R, 4, 65535, 35);
}

TEST(Sub, SixteenBitDifferencesWrap) {
  struct Case {
    uint16_t a, b;
    // For example 40000 - 0 is beyond int16_t and becomes 40000 - 65536 = -25536.
    int16_t d;
  } cases[] = {{0, 65535, 1}, {40000, 0, -25536}, {32767, 0, 32767}, {0, 32768, -32768}};
  for (const Case& c : cases) {
    uint16_t a[64], b[64];
    int16_t d[64];
    for (int i = 0; i < 64; ++i) a[i] = c.a, b[i] = c.b;
    ASSERT_EQ(zeliSub8x8_16u16s_C1R(a, 16, b, 16, d, 16), StatusOk);
    // The inputs are constant, so the last sample of the last row stands for the block.
    EXPECT_EQ(d[63], c.d);
  }
}

TEST(SubSAD, GivesTheDifferencesAndTheirSad) {
  zt::Rng rng(36);
  for (int trial = 0; trial < 8; ++trial) {
    zt::GuardedPlane<uint8_t> a(8, 8, 8 + trial), b(8, 8, -8 - 2 * trial, zt::Guard::Before);
    zt::GuardedPlane<int16_t> diff(8, 8, 16 + trial);
    a.Fill(rng, 0, 255);
    b.Fill(rng, 0, 255);
    if (trial == 0)  // the largest SAD
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) a.Set(x, y, 255), b.Set(x, y, 0);
    std::vector<int16_t> expected;
    // No SAD is negative, so -1 cannot pass for a result if nothing is stored.
    int32_t sad = 0, got = -1;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        expected.push_back(Difference(a.Get(x, y), b.Get(x, y)));
        sad += std::abs(expected.back());
      }
    }
    ASSERT_EQ(zeliSubSAD8x8_8u16s_C1R(a.origin(), a.step(), b.origin(), b.step(), diff.origin(), diff.step(), &got),
              StatusOk);
    EXPECT_EQ(diff.Samples(), expected);
    EXPECT_EQ(got, sad);
    EXPECT_TRUE(diff.GapsIntact());
    if (trial == 0) {
      // 64 samples times 255.
      EXPECT_EQ(got, 16320);
    }
  }
}

template <class T, class Sum>
using SumsDiff = ZelStatus (*)(const T*, int32_t, const T*, int32_t, Sum*, int16_t*);

// The model: sums per 4x4 sub-block in raster order, the differences packed by sub-block.
template <class T, class Sum>
void ExpectSums(SumsDiff<T, Sum> sums, int side, int64_t high, uint64_t seed) {
  zt::Rng rng(seed);
  const int across = side / 4;
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(testing::Message() << side << " trial " << trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int bytes = side * int(sizeof(T));
    // 16-bit forms clear bit 0 of the steps: an odd step here reads rows one byte nearer.
    const int srcStep = bytes + 2 * trial + (sizeof(T) == 2 && trial >= 3 ? 1 : 0);
    // With side 16, 16-bit samples and trial 3, srcStep is 32 + 6 + 1 = 39 and the rows really lie
    // 38 bytes apart.
    const int rowStep = sizeof(T) == 2 ? srcStep & ~1 : srcStep;
    zt::GuardedPlane<T> src(side, side, rowStep, guard), pred(side, side, -rowStep, guard);
    src.Fill(rng, 0, high);
    pred.Fill(rng, 0, high);
    // The 99 prefill makes entries that the function leaves unwritten show up in the comparison.
    std::vector<Sum> expectedSums(across * across, 0), gotSums(across * across, 99);
    std::vector<int16_t> expectedDiff(side * side), gotDiff(side * side, 99);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int k = across * (y / 4) + x / 4;
        const int16_t d = Difference(src.Get(x, y), pred.Get(x, y));
        // With side 16, x = 6 and y = 5 give k = 4 * 1 + 1 = 5 and index 80 + 4 + 2 = 86.
        expectedDiff[16 * k + 4 * (y % 4) + x % 4] = d;
        // The sum takes differences that are already wrapped. Sixteen byte differences reach at
        // most 4080 in magnitude, which fits int16_t; 16-bit samples can reach 524288 and need
        // int32_t.
        expectedSums[k] = Sum(expectedSums[k] + d);
      }
    }
    // The 1 is added for the negative step too, because clearing bit 0 rounds downwards: -39 would
    // become -40 and miss the rows.
    const int32_t predStep = pred.step() + (srcStep - rowStep);  // odd too: -37 acts as -38
    ASSERT_EQ(sums(src.origin(), srcStep, pred.origin(), predStep, gotSums.data(), gotDiff.data()), StatusOk);
    EXPECT_EQ(gotSums, expectedSums);
    EXPECT_EQ(gotDiff, expectedDiff);
    // The difference output is optional, and leaving it out must not change the sums.
    std::vector<Sum> alone(across * across, 99);
    ASSERT_EQ(sums(src.origin(), srcStep, pred.origin(), predStep, alone.data(), nullptr), StatusOk);
    EXPECT_EQ(alone, expectedSums);
  }
}

TEST(SumsDiff, SumsEachSubBlockAndPacksTheDifferences) {
  ExpectSums<uint8_t, int16_t>(zeliSumsDiff16x16Blocks4x4_8u16s_C1, 16, 255, 41);
  ExpectSums<uint8_t, int16_t>(zeliSumsDiff8x8Blocks4x4_8u16s_C1, 8, 255, 42);
  ExpectSums<uint16_t, int32_t>(zeliSumsDiff16x16Blocks4x4_16u32s_C1R, 16, 65535, 43);
  ExpectSums<uint16_t, int32_t>(zeliSumsDiff8x8Blocks4x4_16u32s_C1R, 8, 65535, 44);
}

TEST(SumsDiff, HandWorkedSums) {
  uint8_t src[64], pred[64];
  for (int i = 0; i < 64; ++i) src[i] = 255, pred[i] = 0;
  int16_t sums[4];
  ASSERT_EQ(zeliSumsDiff8x8Blocks4x4_8u16s_C1(src, 8, pred, 8, sums, nullptr), StatusOk);
  for (int16_t s : sums) EXPECT_EQ(s, 4080);

  uint16_t wide[256], widePred[256];
  for (int i = 0; i < 256; ++i) wide[i] = widePred[i] = 1000;
  // Row 5, column 6 lies in sub-block 4 * 1 + 1 = 5. Its difference 39999 wraps to -25537 before
  // it is summed, and the other samples cancel to 0.
  wide[16 * 5 + 6] = 40000, widePred[16 * 5 + 6] = 1;  // sub-block 5
  int32_t wideSums[16];
  ASSERT_EQ(zeliSumsDiff16x16Blocks4x4_16u32s_C1R(wide, 32, widePred, 32, wideSums, nullptr), StatusOk);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(wideSums[k], k == 5 ? -25537 : 0) << k;
}

TEST(SubSums, NullPointersFailBeforeAnyWrite) {
  uint8_t a[256] = {};
  uint16_t w[256] = {};
  int16_t d[256], s[16];
  int32_t s32[16], sad = 5;
  for (int16_t& v : d) v = 7;
  // Each call passes exactly one null pointer. The calls run while the array is initialised and
  // share d, so the checks below cover writes by any of them; the zero sources would store 0 over
  // the 7s.
  const ZelStatus statuses[] = {
      zeliSub16x16_8u16s_C1R(nullptr, 16, a, 16, d, 32),
      zeliSub8x8_8u16s_C1R(a, 16, nullptr, 16, d, 32),
      zeliSub4x4_8u16s_C1R(a, 16, a, 16, nullptr, 32),
      zeliSub8x8_16u16s_C1R(nullptr, 16, w, 16, d, 32),
      zeliSub4x4_16u16s_C1R(w, 16, w, 16, nullptr, 32),
      zeliSubSAD8x8_8u16s_C1R(a, 16, a, 16, d, 32, nullptr),
      zeliSubSAD8x8_8u16s_C1R(a, 16, nullptr, 16, d, 32, &sad),
      zeliSumsDiff16x16Blocks4x4_8u16s_C1(nullptr, 16, a, 16, s, d),
      zeliSumsDiff8x8Blocks4x4_8u16s_C1(a, 16, nullptr, 16, s, d),
      zeliSumsDiff16x16Blocks4x4_16u32s_C1R(w, 32, w, 32, nullptr, d),
      zeliSumsDiff8x8Blocks4x4_16u32s_C1R(nullptr, 32, w, 32, s32, d),
  };
  for (ZelStatus status : statuses) EXPECT_EQ(status, StatusNullPointer);
  for (int16_t v : d) EXPECT_EQ(v, 7);
  EXPECT_EQ(sad, 5);
}

}  // namespace
