/*
 * Checks the library's H.264 scaling list generators and its 8x8 quantisers, forward and inverse,
 * in two ways: random inputs against the formulas evaluated here, and small inputs against numbers
 * worked by hand. The generator tests rebuild each LevelScale and QuantScale entry from the tables
 * below and the position class. The quantiser checks are templates over the coefficient type that
 * take the function under test as a pointer, so one model serves the 16-bit and 32-bit forms, each
 * with its own highest q. The expected block is computed before the call, which the inverse forms
 * need because they work in place.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cstdlib>

#include "h264/forward_models.hpp"
#include "support/guarded.hpp"

namespace {

// H.264 normAdjust and the forward factors of 8x8 blocks, by QP % 6 and position class.
const int kNormAdjust4x4[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
// Columns follow the numbering of Class8x8. With a list weight of 255 the largest level is 255 *
// 58 = 14790, which fits in int16_t.
const int kNormAdjust8x8[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
                                  {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};
// Divided by the list weight with truncation: 13107 / 16 is 819. Even at weight 1 the largest
// entry, 20972, fits in int16_t.
const int kQuantCoef8x8[6][6] = {{13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
                                 {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
                                 {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640}};

// Takes row then column. The tests do not overlap, and what remains for class 5 is one odd index
// with the other equal to 2 mod 4.
int Class8x8(int i, int j) {
  if (i % 4 == 0 && j % 4 == 0) return 0;
  if (i % 2 && j % 2) return 1;
  if (i % 4 == 2 && j % 4 == 2) return 2;
  if ((i % 4 == 0 && j % 2) || (i % 2 && j % 4 == 0)) return 3;
  if ((i % 4 == 0 && j % 4 == 2) || (i % 4 == 2 && j % 4 == 0)) return 4;
  return 5;
}

// Random lists (0 included: LevelScale 0, QuantScale 1), the 8x8 list with row gaps, in exact-size buffers.
TEST(ScalingList, GeneratorsMatchTheDefinitions) {
  zt::Rng rng(71);
  for (int trial = 0; trial < 300; ++trial) {
    // Cycles through all six remainders, so each table row is used 50 times.
    const int m = trial % 6;
    zt::Guarded<uint8_t> list4(16);
    rng.Fill(list4.data(), 16, 0, 255);
    zt::Guarded<int16_t> level4(16), quant4(16);
    ASSERT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4.data(), level4.data(), quant4.data(), m), StatusOk);
    for (int p = 0; p < 16; ++p) {
      const int w = list4[size_t(p)], c = fm::Class4x4(p);
      EXPECT_EQ(level4[size_t(p)], w * kNormAdjust4x4[m][c]);
      // A weight of 0 cannot be divided by, so the generator is expected to store 1 there.
      EXPECT_EQ(quant4[size_t(p)], w ? fm::kQuantCoef4x4[m][c] / w : 1);
    }
    // One trial in four uses a negative step, so the rows of the list run backwards in memory.
    const int step = int(rng.Uniform(8, 12)) * (trial % 4 == 3 ? -1 : 1);
    zt::GuardedPlane<uint8_t> list8(8, 8, step);
    list8.Fill(rng, 0, 255);
    zt::Guarded<int16_t> level8(64), quant8(64);
    ASSERT_EQ(zeliGenScaleLevel8x8_H264_8u16s_D2(list8.origin(), list8.step(), level8.data(), quant8.data(), m),
              StatusOk);
    for (int p = 0; p < 64; ++p) {
      // Get takes the column first, while Class8x8 takes the row first.
      const int w = list8.Get(p % 8, p / 8), c = Class8x8(p / 8, p % 8);
      EXPECT_EQ(level8[size_t(p)], w * kNormAdjust8x8[m][c]);
      EXPECT_EQ(quant8[size_t(p)], w ? kQuantCoef8x8[m][c] / w : 1);
    }
  }
}

// The flat 8x8 list at QP % 6 = 0: LevelScale 320, 288, 512, 304, 400, 384 and QuantScale 819, 714, 1310,
// 763, 1048, 967 for classes 0..5 (at (0,0), (1,1), (2,2), (0,1), (0,2), (1,2)).
TEST(ScalingList, FlatListsAndStatuses) {
  uint8_t flat[64];
  for (uint8_t& w : flat) w = 16;
  int16_t level[64], quant[64];
  ASSERT_EQ(zeliGenScaleLevel8x8_H264_8u16s_D2(flat, 8, level, quant, 0), StatusOk);
  // Raster positions, row * 8 + column: 18 is (2, 2) and 10 is (1, 2), one for each class in
  // order.
  const int at[6] = {0, 9, 18, 1, 2, 10};
  const int16_t levels[6] = {320, 288, 512, 304, 400, 384}, quants[6] = {819, 714, 1310, 763, 1048, 967};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(level[at[c]], levels[c]);
    EXPECT_EQ(quant[at[c]], quants[c]);
  }
  // Only the first weight is 255; the other 15 are 0. The first level is then 255 * 10 = 2550, the
  // largest weight on a class 0 position.
  uint8_t list4[16] = {255};
  ASSERT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4, level, quant, 0), StatusOk);
  EXPECT_EQ(level[0], 2550);
  EXPECT_EQ(quant[0], 51);
  EXPECT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(nullptr, level, quant, 0), StatusNullPointer);
  EXPECT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4, nullptr, quant, 0), StatusNullPointer);
  EXPECT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4, level, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4, level, quant, 6), StatusOutOfRange);
  EXPECT_EQ(zeliGenScaleLevel4x4_H264_8u16s_C1(list4, level, quant, -1), StatusOutOfRange);
  EXPECT_EQ(zeliGenScaleLevel8x8_H264_8u16s_D2(nullptr, 8, level, quant, 0), StatusNullPointer);
  // An m out of range gives StatusBadQuant from the 8x8 generator but StatusOutOfRange from the
  // 4x4 one.
  EXPECT_EQ(zeliGenScaleLevel8x8_H264_8u16s_D2(flat, 8, level, quant, 6), StatusBadQuant);
}

template <class Coeff>
void CheckQuant8x8(ZelStatus (*quantise)(const Coeff*, Coeff*, int32_t, int32_t, const int16_t*, const int16_t*,
                                         int32_t*, int32_t*),
                   int maxQ) {
  // Adding the coefficient size starts the 16-bit and 32-bit runs from different numbers.
  zt::Rng rng(72 + int(sizeof(Coeff)));
  for (int trial = 0; trial < 1500; ++trial) {
    zt::Guarded<Coeff> src(64), dst(64);
    zt::Guarded<int16_t> scan(64), scale(64);
    // 16-bit inputs span the full type. 32-bit ones alternate between the full type, where results
    // wrap, and a smaller range.
    const int64_t range = sizeof(Coeff) == 2 ? 32768 : trial % 2 ? 2147483648 : 100000;
    rng.Fill(src.data(), 64, -range, range - 1);
    for (int i = 0; i < 64; ++i) {
      // Extra zeros vary which coefficients reach the tally, since a zero level does not count.
      if (rng.Chance(50)) src[size_t(i)] = 0;
      // Most entries are positions 0 to 63 and ordinary factors. The occasional wild values,
      // negative ones included, pin down the plain integer arithmetic outside the normal ranges.
      scan[size_t(i)] = int16_t(rng.Chance(10) ? rng.Shaped(-32768, 32767) : rng.Uniform(0, 63));
      scale[size_t(i)] = int16_t(rng.Chance(10) ? rng.Shaped(-32768, 32767) : rng.Uniform(1, 1400));
    }
    const int q = int(rng.Uniform(0, maxQ));
    const bool intra = rng.Chance(50);
    // Relative to the later shift by q + 12 the rounding term is about 1/3 for intra (1364 / 4096
    // at q 0) and 1/6 for inter (684 / 4096).
    const int64_t r = int64_t(intra ? 682 : 342) << (q + 1);
    fm::Tally tally;
    std::array<int64_t, 64> expected;
    for (int k = 0; k < 64; ++k) {
      const int64_t c = src[size_t(k)];
      if (sizeof(Coeff) == 2) {
        // The magnitude is rounded and the sign put back afterwards, so c and -c give opposite
        // levels. The sum is 64-bit, as 32768 times a full-range factor plus r need not fit in 32
        // bits.
        const int64_t magnitude = (scale[size_t(k)] * std::abs(c) + r) >> (q + 12);
        const int64_t level = c >= 0 ? magnitude : -magnitude;
        // The stored value wraps to 16 bits, but the tally sees the level before that: a level of
        // 65536 is stored as 0 and still counts.
        expected[size_t(k)] = int16_t(level);
        tally.Add(level != 0, scan[size_t(k)]);
      } else {
        // For c = -2147483648 the absolute value wraps back to the same negative number, so a can
        // be below 0.
        const int64_t a = int32_t(uint32_t(c < 0 ? -c : c));  // |c| in 32 bits
        const int32_t magnitude = int32_t(uint64_t((scale[size_t(k)] * a + r) >> (q + 12)));
        // Negating through unsigned keeps a magnitude of -2147483648 defined; it stays as it is.
        const int32_t level = c >= 0 ? magnitude : int32_t(0u - uint32_t(magnitude));
        expected[size_t(k)] = level;
        tally.Add(level != 0, scan[size_t(k)]);
      }
    }
    // Starting at 99 keeps an output that was not written from passing as a 0.
    int32_t count = 99, last = 99;
    // Any non-zero flag selects intra rounding, hence -5 instead of 1.
    ASSERT_EQ(quantise(src.data(), dst.data(), q, intra ? -5 : 0, scan.data(), scale.data(), &count, &last), StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(dst[size_t(k)], expected[size_t(k)]) << trial << " " << k;
    // The sign of the count depends on whether the first stored coefficient is non-zero. A lone
    // level there gives -1 in the hand-worked test below.
    EXPECT_EQ(count, tally.Signed(expected[0] != 0));
    EXPECT_EQ(last, tally.last);
  }
}

TEST(Quant8x8, ForwardMatchesTheModel) {
  CheckQuant8x8<int16_t>(zeliQuantLuma8x8_H264_16s_C1, 8);
  CheckQuant8x8<int32_t>(zeliQuantLuma8x8_H264_32s_C1, 14);
}

template <class Coeff>
void CheckDequant8x8(ZelStatus (*dequantise)(Coeff*, int32_t, const int16_t*), int maxQ) {
  zt::Rng rng(74 + int(sizeof(Coeff)));
  for (int trial = 0; trial < 1500; ++trial) {
    zt::Guarded<Coeff> block(64);
    zt::Guarded<int16_t> scale(64);
    // A 32-bit coefficient within 3000 keeps the product with a 16-bit factor inside 32 bits; the
    // full range makes it wrap.
    const int64_t range = sizeof(Coeff) == 2 ? 32768 : trial % 2 ? 2147483648 : 3000;
    rng.Fill(block.data(), 64, -range, range - 1);
    rng.Fill(scale.data(), 64, -32768, 32767);
    const int q = int(rng.Uniform(0, maxQ));
    std::array<int64_t, 64> expected;
    for (int k = 0; k < 64; ++k) {
      const int32_t p = int32_t(uint32_t(int64_t(block[size_t(k)]) * scale[size_t(k)]));
      // All in 32 bits, wrapping.
      const int32_t v = q >= 6 ? int32_t(uint32_t(p) << (q - 6)) : int32_t(uint32_t(p) + (1u << (5 - q))) >> (6 - q);
      // The 16-bit form keeps the low 16 bits and does not saturate.
      expected[size_t(k)] = sizeof(Coeff) == 2 ? int16_t(v) : v;
    }
    ASSERT_EQ(dequantise(block.data(), q, scale.data()), StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(block[size_t(k)], expected[size_t(k)]) << trial << " " << k;
  }
}

TEST(Quant8x8, DequantisationMatchesTheModel) {
  CheckDequant8x8<int16_t>(zeliQuantLuma8x8Inv_H264_16s_C1I, 8);
  CheckDequant8x8<int32_t>(zeliQuantInvLuma8x8_H264_32s_C1I, 14);
}

// Level 3 with LevelScale 320: 15 at q 0, 480 at 5, 960 at 6, 3840 at 8. Forward: 819 x 4 at q 0 gives 1
// intra, 0 inter, and -1 for -4.
TEST(Quant8x8, HandWorkedValuesAndStatuses) {
  int16_t scale[64], scan[64] = {}, block[64], out[64];
  for (int16_t& s : scale) s = 320;
  const int expected[4][2] = {{0, 15}, {5, 480}, {6, 960}, {8, 3840}};
  for (const auto& e : expected) {
    // The call works in place, so the level is set again for each q.
    block[0] = 3;
    ASSERT_EQ(zeliQuantLuma8x8Inv_H264_16s_C1I(block, e[0], scale), StatusOk);
    EXPECT_EQ(block[0], e[1]);
  }
  for (int16_t& s : scale) s = 819;
  for (int16_t& b : block) b = 0;
  int32_t count, last;
  block[0] = 4;
  // 819 * 4 + 1364 = 4640 reaches 4096 and gives 1. With the inter term below, 3276 + 684 = 3960
  // does not, and gives 0.
  ASSERT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 0, 1, scan, scale, &count, &last), StatusOk);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(last, 0);
  ASSERT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 0, 0, scan, scale, &count, &last), StatusOk);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(count, 0);
  block[0] = -4;
  ASSERT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 0, 1, scan, scale, &count, &last), StatusOk);
  EXPECT_EQ(out[0], -1);

  int32_t block32[64] = {}, out32[64];
  EXPECT_EQ(zeliQuantLuma8x8_H264_16s_C1(nullptr, out, 0, 1, scan, scale, &count, &last), StatusNullPointer);
  EXPECT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 0, 1, scan, nullptr, &count, &last), StatusNullPointer);
  EXPECT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 0, 1, scan, scale, &count, nullptr), StatusNullPointer);
  // The 16-bit form stops at q 8, while the 32-bit form accepts 9 and goes up to 14.
  EXPECT_EQ(zeliQuantLuma8x8_H264_16s_C1(block, out, 9, 1, scan, scale, &count, &last), StatusBadQuant);
  EXPECT_EQ(zeliQuantLuma8x8_H264_32s_C1(block32, out32, 9, 1, scan, scale, &count, &last), StatusOk);
  EXPECT_EQ(zeliQuantLuma8x8_H264_32s_C1(block32, out32, 15, 1, scan, scale, &count, &last), StatusBadQuant);
  EXPECT_EQ(zeliQuantLuma8x8_H264_32s_C1(block32, out32, -1, 1, scan, scale, &count, &last), StatusBadQuant);
  EXPECT_EQ(zeliQuantLuma8x8Inv_H264_16s_C1I(nullptr, 0, scale), StatusNullPointer);
  EXPECT_EQ(zeliQuantLuma8x8Inv_H264_16s_C1I(block, 0, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantLuma8x8Inv_H264_16s_C1I(block, 9, scale), StatusBadQuant);
  EXPECT_EQ(zeliQuantInvLuma8x8_H264_32s_C1I(block32, 14, scale), StatusOk);
  EXPECT_EQ(zeliQuantInvLuma8x8_H264_32s_C1I(block32, 15, scale), StatusBadQuant);
}

}  // namespace
