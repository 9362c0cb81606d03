#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "support/guarded.hpp"

namespace {

using Block = std::array<int16_t, 64>;

int Sign(int x) { return (x > 0) - (x < 0); }

// Mismatch control: an even sum toggles the lowest bit of value 63.
void ControlMismatch(Block& b) {
  int sum = 0;
  for (int16_t v : b) sum += v;
  if (sum % 2 == 0) b[63] = int16_t(b[63] ^ 1);
}

// Both inverse quantisers of levels at qp, the inter one with interWeights (null: flat 16) and the intra one
// with weights, held to the expected values before mismatch control.
void ExpectInverses(const Block& levels, int qp, const int16_t* interWeights, const Block& weights, Block expectInter,
                    Block expectIntra) {
  ControlMismatch(expectInter);
  ControlMismatch(expectIntra);
  Block inter = levels, intra = levels;
  ASSERT_EQ(zeliQuantInv_MPEG2_16s_C1I(inter.data(), qp, interWeights), StatusOk);
  ASSERT_EQ(zeliQuantInvIntra_MPEG2_16s_C1I(intra.data(), qp, weights.data()), StatusOk);
  ASSERT_EQ(inter, expectInter);
  ASSERT_EQ(intra, expectIntra);
}

TEST(QuantInvMpeg2, MatchesTheRulesWithMismatchControl) {
  zt::Rng rng(51);
  for (int trial = 0; trial < 2000; ++trial) {
    Block levels, weights;
    rng.Fill(levels.data(), 64, trial % 2 ? -2048 : -3, trial % 2 ? 2047 : 3);
    rng.Fill(weights.data(), 64, 1, 255);
    const int qp = int(rng.Shaped(1, 112));
    const bool useWeights = rng.Chance(70);

    Block expectInter, expectIntra;
    for (int k = 0; k < 64; ++k) {
      const int w = useWeights ? weights[k] : 16;
      expectInter[k] = int16_t(std::clamp((2 * levels[k] + Sign(levels[k])) * qp * w / 32, -2048, 2047));
      expectIntra[k] = k ? int16_t(std::clamp(levels[k] * qp * weights[k] / 16, -2048, 2047)) : levels[0];
    }
    ASSERT_NO_FATAL_FAILURE(
        ExpectInverses(levels, qp, useWeights ? weights.data() : nullptr, weights, expectInter, expectIntra))
        << trial;
  }
}

TEST(QuantInvMpeg2, HandWorkedFigures) {
  Block b{};
  b[0] = 1;
  ASSERT_EQ(zeliQuantInv_MPEG2_16s_C1I(b.data(), 2, nullptr), StatusOk);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[63], 0);
  b = {};
  b[0] = 1;
  ASSERT_EQ(zeliQuantInv_MPEG2_16s_C1I(b.data(), 4, nullptr), StatusOk);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(b[63], 1);
  b = {};
  b[5] = 102;
  ASSERT_EQ(zeliQuantInv_MPEG2_16s_C1I(b.data(), 10, nullptr), StatusOk);
  EXPECT_EQ(b[5], 1025);
  b = {};
  b[63] = 2047;
  ASSERT_EQ(zeliQuantInv_MPEG2_16s_C1I(b.data(), 112, nullptr), StatusOk);
  EXPECT_EQ(b[63], 2047);  // saturated, then the odd sum leaves it
  Block weights;
  weights.fill(16);
  b = {};
  b[0] = 8;  // an even DC with zero AC levels: value 63 becomes 1
  ASSERT_EQ(zeliQuantInvIntra_MPEG2_16s_C1I(b.data(), 3, weights.data()), StatusOk);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[63], 1);
}

// Beyond MPEG-2's ranges the products wrap in 32 bits, and the intra rule divides l QP W itself by 16: doubling
// first would wrap where l QP W lies in 2^30..2^31 (32767 x 129 x 255 gives 2047, not -2048).
TEST(QuantInvMpeg2, ProductsWrapIn32Bits) {
  const auto wrapped = [](int a, int b, int c) { return int32_t(uint32_t(a) * uint32_t(b) * uint32_t(c)); };
  zt::Rng rng(53);
  for (int trial = 0; trial < 2000; ++trial) {
    Block levels, weights;
    rng.Fill(levels.data(), 64, -32768, 32767);
    rng.Fill(weights.data(), 64, trial % 2 ? 1 : -32768, trial % 2 ? 255 : 32767);
    const int qp = trial == 0 ? 129 : int(rng.Shaped(-100000, 100000));
    if (trial == 0) levels[1] = 32767, weights[1] = 255;
    Block expectInter, expectIntra;
    for (int k = 0; k < 64; ++k) {
      const int l = levels[k];
      expectInter[k] = int16_t(std::clamp(wrapped(2 * l + Sign(l), qp, weights[k]) / 32, -2048, 2047));
      expectIntra[k] = k ? int16_t(std::clamp(wrapped(l, qp, weights[k]) / 16, -2048, 2047)) : levels[0];
    }
    ASSERT_NO_FATAL_FAILURE(ExpectInverses(levels, qp, weights.data(), weights, expectInter, expectIntra)) << trial;
  }
}

// Levels of the whole 16-bit range at the quantisers and weights of the standard and a little beyond (QP up to
// 127, W up to 256), where a block's products are made in 16-bit halves; the extreme levels at the smallest and
// largest QP W.
TEST(QuantInvMpeg2, WholeLevelRangeAtShortProducts) {
  zt::Rng rng(54);
  for (int trial = 0; trial < 2000; ++trial) {
    Block levels, weights;
    rng.Fill(levels.data(), 64, -32768, 32767);
    rng.Fill(weights.data(), 64, 1, 256);
    const int qp = trial < 4 ? (trial % 2 ? 127 : 1) : int(rng.Uniform(1, 127));
    if (trial < 4) {
      weights.fill(trial % 2 ? 256 : 1);
      levels[1] = -32768, levels[2] = 32767, levels[3] = -32767, levels[4] = 1, levels[5] = -1;
    }
    Block expectInter, expectIntra;
    for (int k = 0; k < 64; ++k) {
      const int64_t l = levels[k], scale = int64_t(qp) * weights[k];
      expectInter[k] = int16_t(std::clamp<int64_t>((2 * l + Sign(int(l))) * scale / 32, -2048, 2047));
      expectIntra[k] = k ? int16_t(std::clamp<int64_t>(l * scale / 16, -2048, 2047)) : levels[0];
    }
    ASSERT_NO_FATAL_FAILURE(ExpectInverses(levels, qp, weights.data(), weights, expectInter, expectIntra)) << trial;
  }
}

// The forward forms with weights evaluate (c * (16.0 / QP)) * (1/W) in double precision.
TEST(QuantMpeg2, ReciprocalWeightsInDoublePrecision) {
  zt::Rng rng(52);
  for (int trial = 0; trial < 2000; ++trial) {
    Block coeffs;
    rng.Fill(coeffs.data(), 64, -32768, 32767);
    std::array<float, 64> inverse;
    for (float& w : inverse) w = 1.0f / float(rng.Uniform(1, 255));
    const int qp = int(rng.Shaped(-40, 112)) | 1;
    Block intra = coeffs, inter = coeffs;
    int32_t intraCount = -1, interCount = -1;
    ASSERT_EQ(zeliQuantIntra_MPEG2_16s_C1I(intra.data(), qp, inverse.data(), &intraCount), StatusOk);
    ASSERT_EQ(zeliQuant_MPEG2_16s_C1I(inter.data(), qp, inverse.data(), &interCount), StatusOk);
    const double q = 16.0 / qp;
    int expectIntraCount = 0, expectInterCount = 0;
    for (int k = 0; k < 64; ++k) {
      const int level = int(std::clamp((double(coeffs[k]) * q) * double(inverse[k]), -2047.0, 2047.0));
      ASSERT_EQ(inter[k], level) << k;
      ASSERT_EQ(intra[k], k ? level : coeffs[0]) << k;
      expectInterCount += level != 0;
      expectIntraCount += k && level != 0;
    }
    EXPECT_EQ(intraCount, expectIntraCount);
    EXPECT_EQ(interCount, expectInterCount);
  }
}

TEST(QuantMpeg2, DefaultIntraTableAndFlatReciprocal) {
  Block b{};
  int32_t count;
  b[1] = -100;  // weight 16 at index 1, exact
  b[2] = -100;  // weight 19, stored as 0.052632
  b[8] = 32767;
  ASSERT_EQ(zeliQuantIntra_MPEG2_16s_C1I(b.data(), 7, nullptr, &count), StatusOk);
  EXPECT_EQ(b[1], -14);
  EXPECT_EQ(b[2], -12);
  EXPECT_EQ(b[8], 2047);
  EXPECT_EQ(count, 3);

  struct Case {
    int qp, in, out;
  } cases[] = {{2, 3, 1}, {2, -3, -1}, {3, 3, 0}, {1, 3000, 2047}, {-5, -3000, -2047}, {31, 32767, 1056}};
  for (const Case& c : cases) {
    b = {};
    b[9] = int16_t(c.in);
    ASSERT_EQ(zeliQuant_MPEG2_16s_C1I(b.data(), c.qp, nullptr, &count), StatusOk);
    EXPECT_EQ(b[9], c.out) << c.qp << " " << c.in;
    EXPECT_EQ(count, c.out != 0);
  }
}

TEST(QuantMpeg2, NonFiniteWeightsGiveClampedLevels) {
  Block b;
  b.fill(100);
  std::array<float, 64> inverse;
  inverse.fill(std::numeric_limits<float>::infinity());
  inverse[3] = std::numeric_limits<float>::quiet_NaN();
  inverse[4] = -std::numeric_limits<float>::infinity();
  int32_t count;
  ASSERT_EQ(zeliQuant_MPEG2_16s_C1I(b.data(), 2, inverse.data(), &count), StatusOk);
  EXPECT_EQ(b[0], 2047);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], -2047);
  EXPECT_EQ(count, 63);
}

TEST(QuantMpeg2, Statuses) {
  Block b{};
  b[0] = 5;
  int32_t count = 99;
  EXPECT_EQ(zeliQuantIntra_MPEG2_16s_C1I(nullptr, 1, nullptr, &count), StatusNullPointer);
  EXPECT_EQ(zeliQuantIntra_MPEG2_16s_C1I(b.data(), 1, nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantIntra_MPEG2_16s_C1I(b.data(), 0, nullptr, &count), StatusZeroQuant);
  EXPECT_EQ(zeliQuant_MPEG2_16s_C1I(b.data(), 0, nullptr, &count), StatusZeroQuant);
  EXPECT_EQ(count, 99);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(zeliQuantInvIntra_MPEG2_16s_C1I(b.data(), 1, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantInv_MPEG2_16s_C1I(nullptr, 1, nullptr), StatusNullPointer);
}

}  // namespace
