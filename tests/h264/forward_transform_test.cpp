/*
 * Runs the 4x4 and 8x8 forward transforms on random blocks and demands the exact values that the
 * plain models in `fm` give. For 4x4 quantisation the test applies the rounding and the 16-bit or
 * 32-bit wrap itself, because `Forward4x4` returns unwrapped coefficients, and `Tally` then gives
 * the count and last index to expect. Fixed seeds make a failing trial repeat. Small hand-worked
 * blocks and status checks pin the conventions that random input would not make plain.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <vector>

#include "h264/forward_models.hpp"
#include "support/guarded.hpp"

namespace {

// The table need not be a permutation: indices may repeat, and some come from the whole 16-bit
// range. The expected `last` is therefore the largest index over the nonzero levels, not the index
// of the final one, and as it starts at 0 a negative index never shows.
std::array<int16_t, 16> ScanIndex(zt::Rng& rng) {
  std::array<int16_t, 16> s;
  for (int16_t& v : s) v = int16_t(rng.Chance(10) ? rng.Shaped(-32768, 32767) : rng.Uniform(0, 15));
  return s;
}

// Random residuals (9-bit, or any 16-bit value, where the 16-bit transform wraps), every QP, both
// roundings, with and without caller factors (some large enough to wrap a 16-bit level).
TEST(ForwardQuant4x4, MatchesTheModel) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 4000; ++trial) {
    const bool wide = trial % 2;
    zt::Guarded<int16_t> src(16);
    // Two trials in three use 9-bit residuals, the third any 16-bit value; as `wide` alternates,
    // both output widths meet both ranges.
    rng.Fill(src.data(), 16, trial % 3 ? -255 : -32768, trial % 3 ? 255 : 32767);
    const int qp = int(rng.Uniform(0, wide ? 87 : 51));
    // The low byte of 0x100 and 0x200 is zero, so a flag narrowed to 8 bits would read as inter.
    const int32_t isIntra = int32_t(rng.Uniform(0, 2)) * 0x100;  // any nonzero value is intra
    const auto scan = ScanIndex(rng);
    std::array<int16_t, 16> scale;
    for (int16_t& f : scale) f = int16_t(rng.Chance(10) ? rng.Shaped(-32768, 32767) : rng.Uniform(0, 1000));
    const bool withScale = rng.Chance(50);
    // Caller factors are scaled by four bits less than the built-in ones. The offset is a third or
    // a sixth of one level: at QP 28 without caller factors the shift is 19 and the offset 174762
    // or 87381.
    const int shift = qp / 6 + (withScale ? 11 : 15);
    const int64_t offset = (int64_t(1) << shift) / (isIntra ? 3 : 6);

    std::array<int64_t, 16> x;
    for (int i = 0; i < 16; ++i) x[size_t(i)] = src[size_t(i)];
    const auto w = fm::Forward4x4(x);
    fm::Tally tally;
    std::array<int64_t, 16> expected;
    for (int p = 0; p < 16; ++p) {
      const int64_t factor = withScale ? scale[size_t(p)] : fm::kQuantCoef4x4[qp % 6][fm::Class4x4(p)];
      if (!wide) {
        // The 16-bit form quantises the wrapped coefficient: sixteen residuals of 32767 sum to
        // 524272, which becomes -16 here.
        const int64_t c = int16_t(w[size_t(p)]);
        const int64_t magnitude = (std::abs(c) * factor + offset) >> shift;
        expected[size_t(p)] = int16_t(c < 0 ? -magnitude : magnitude);
      } else {
        const int64_t c = w[size_t(p)];
        // The 32-bit form keeps the full coefficient but adds and multiplies modulo 2^32 and
        // shifts without sign. With coefficient 1, caller factor -1000, QP 0 and inter rounding
        // the sum is 2^32 - 659 and the level 2097151, where the 16-bit formula gives -1.
        const uint32_t sum = uint32_t(uint64_t(std::abs(c)) * uint64_t(uint32_t(int32_t(factor))) + uint64_t(offset));
        const int32_t magnitude = int32_t(sum >> shift);
        expected[size_t(p)] = c < 0 ? int32_t(0u - uint32_t(magnitude)) : magnitude;
      }
      tally.Add(expected[size_t(p)] != 0, scan[size_t(p)]);
    }
    // No block can give a count outside -16 to 16, so a leftover 99 means the count was never
    // written.
    int32_t count = 99, last = 99;
    const int16_t* factors = withScale ? scale.data() : nullptr;
    if (!wide) {
      zt::Guarded<int16_t> dst(16);
      ASSERT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src.data(), dst.data(), qp, &count, isIntra, scan.data(), &last,
                                                     factors),
                StatusOk);
      for (int p = 0; p < 16; ++p) EXPECT_EQ(dst[size_t(p)], expected[size_t(p)]) << trial << " " << p;
    } else {
      zt::Guarded<int32_t> dst(16);
      ASSERT_EQ(zeliTransformQuantFwd4x4_H264_16s32s_C1(src.data(), dst.data(), qp, &count, isIntra, scan.data(), &last,
                                                        factors),
                StatusOk);
      for (int p = 0; p < 16; ++p) EXPECT_EQ(dst[size_t(p)], expected[size_t(p)]) << trial << " " << p;
    }
    EXPECT_EQ(count, tally.Signed(expected[0] != 0));
    EXPECT_EQ(last, tally.last);
  }
}

// Sixteen residuals of 10: the single coefficient 160, at QP 28 level 2 with either rounding.
TEST(ForwardQuant4x4, HandWorkedBlockAndStatuses) {
  int16_t src[16], dst[16];
  int32_t dst32[16];
  const int16_t scan[16] = {9, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 10, 14, 15, 0};
  for (int16_t& v : src) v = 10;
  int32_t count, last;
  for (int32_t intra : {0, 1}) {
    // QP 28 takes factor 8192 and shift 19: 160 * 8192 / 2^19 is 2.5, and adding a third or a
    // sixth still rounds down to 2. Only position 0 is nonzero, so the last index is scan[0], 9.
    ASSERT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, 28, &count, intra, scan, &last, nullptr), StatusOk);
    EXPECT_EQ(dst[0], 2);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(last, 9);
  }
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(nullptr, dst, 0, &count, 0, scan, &last, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, nullptr, 0, &count, 0, scan, &last, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, 0, nullptr, 0, scan, &last, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, 0, &count, 0, nullptr, &last, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, 0, &count, 0, scan, nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, 52, &count, 0, scan, &last, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s_C1(src, dst, -1, &count, 0, scan, &last, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s32s_C1(src, dst32, 87, &count, 0, scan, &last, nullptr), StatusOk);
  EXPECT_EQ(zeliTransformQuantFwd4x4_H264_16s32s_C1(src, dst32, 88, &count, 0, scan, &last, nullptr), StatusOutOfRange);
}

TEST(ForwardTransform, PredictionBlocks) {
  zt::Rng rng(42);
  for (int trial = 0; trial < 200; ++trial) {
    const int step = int(rng.Uniform(4, 9)) * (trial % 3 == 2 ? -1 : 1);
    zt::GuardedPlane<uint8_t> src(4, 4, step, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    src.Fill(rng, 0, 255);
    if (trial == 0)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.Set(x, y, 255);
    std::array<int64_t, 16> x;
    for (int i = 0; i < 16; ++i) x[size_t(i)] = src.Get(i % 4, i / 4);
    const auto w = fm::Forward4x4(x);
    zt::Guarded<int16_t> dst(16);
    ASSERT_EQ(zeliTransformPrediction_H264_8u16s_C1(src.origin(), src.step(), dst.data()), StatusOk);
    // No cast is needed: the weights of either sign in one coefficient sum to at most 18, so 8-bit
    // samples stay within 18 * 255 = 4590.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dst[size_t(i)], w[size_t(i)]);
    if (trial == 0) {
      EXPECT_EQ(dst[0], 4080);
    }
  }
  int16_t dst[16];
  uint8_t src[16] = {};
  EXPECT_EQ(zeliTransformPrediction_H264_8u16s_C1(nullptr, 4, dst), StatusNullPointer);
  EXPECT_EQ(zeliTransformPrediction_H264_8u16s_C1(src, 4, nullptr), StatusNullPointer);
}

// 9-bit residuals and any 16-bit values (which need the 32-bit path), in all three forms.
TEST(ForwardTransform8x8, MatchesTheModel) {
  zt::Rng rng(43);
  for (int trial = 0; trial < 3000; ++trial) {
    zt::Guarded<int16_t> src(64);
    const int range = trial % 4 == 0 ? 32768 : trial % 4 == 1 ? 512 : trial % 4 == 2 ? 511 : 255;
    rng.Fill(src.data(), 64, -range, range - 1);
    // One more than the random fill allows: 64 * 512 is 32768, which the 32-bit form returns and
    // both 16-bit forms wrap to -32768.
    if (trial == 5)
      for (int i = 0; i < 64; ++i) src[size_t(i)] = 512;
    const auto y = fm::Forward8x8(src.data());
    zt::Guarded<int32_t> dst32(64);
    zt::Guarded<int16_t> dst16(64), inPlace(64);
    for (int i = 0; i < 64; ++i) inPlace[size_t(i)] = src[size_t(i)];
    ASSERT_EQ(zeliTransformFwdLuma8x8_H264_16s32s_C1(src.data(), dst32.data()), StatusOk);
    ASSERT_EQ(zeliTransformFwdLuma8x8_H264_16s_C1(src.data(), dst16.data()), StatusOk);
    ASSERT_EQ(zeliTransformLuma8x8Fwd_H264_16s_C1I(inPlace.data()), StatusOk);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(dst32[size_t(i)], y[size_t(i)]) << trial << " " << i;
      ASSERT_EQ(dst16[size_t(i)], int16_t(y[size_t(i)])) << trial << " " << i;
      ASSERT_EQ(inPlace[size_t(i)], int16_t(y[size_t(i)])) << trial << " " << i;
    }
    if (trial == 5) {
      EXPECT_EQ(dst16[0], -32768);
    }
  }
  int16_t block[64] = {1};
  int32_t out[64];
  ASSERT_EQ(zeliTransformFwdLuma8x8_H264_16s32s_C1(block, out), StatusOk);
  // A lone 1 in the corner: halving or quartering it gives 0, which leaves the last two butterfly
  // outputs at 0. The column pass repeats the pattern down column 0.
  const int32_t impulse[8] = {1, 1, 1, 1, 1, 1, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(out[k], impulse[k]);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(out[8 * k], impulse[k]);
  EXPECT_EQ(zeliTransformFwdLuma8x8_H264_16s32s_C1(nullptr, out), StatusNullPointer);
  EXPECT_EQ(zeliTransformFwdLuma8x8_H264_16s32s_C1(block, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformFwdLuma8x8_H264_16s_C1(block, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformLuma8x8Fwd_H264_16s_C1I(nullptr), StatusNullPointer);
}

}  // namespace
