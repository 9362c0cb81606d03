/*
 * Checks three H.264 transform-and-quantise calls (chroma DC, luma DC and residual) against a
 * scalar model. A random trial first works out the transformed values, then passes them to one
 * shared quantiser model, which predicts the status, levels, count byte and last-index byte. The
 * library runs on copies of the same input, and its results must match exactly, including the
 * bytes it leaves unwritten after a refusal. Two smaller tests pin the level limit with fixed
 * numbers and the status returned for null pointers and QP bounds.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>

#include "h264/forward_models.hpp"
#include "support/guarded.hpp"

namespace {

int32_t Sat(int32_t v) { return std::clamp(v, -32768, 32767); }

// The luma DC transform with every step saturated to 16 bits; the halving of x + y formed as
// ((x + (y & 1)) >> 1) + (y >> 1).
std::array<int16_t, 16> LumaDcSaturating(const int16_t* x) {
  // The first pass combines the four values of column j. Because each step saturates, the pairing
  // matters: s0 = 32767 and s1 = -32768 give -1 even where the exact sums would cancel to 0.
  std::array<int32_t, 16> v;
  for (int j = 0; j < 4; ++j) {
    const int32_t s0 = Sat(x[j] + x[4 + j]), s1 = Sat(x[8 + j] + x[12 + j]);
    const int32_t d0 = Sat(x[j] - x[4 + j]), d1 = Sat(x[8 + j] - x[12 + j]);
    v[size_t(j)] = Sat(s0 + s1), v[size_t(4 + j)] = Sat(s0 - s1), v[size_t(8 + j)] = Sat(d0 - d1),
    v[size_t(12 + j)] = Sat(d0 + d1);
  }
  // Without saturation this equals (a + b) >> 1: for a = 3, b = 1 it gives 2 + 0. The inner Sat
  // shows only at the edge: a = 32767, b = 1 gives 16383, not 16384.
  const auto halfSum = [](int32_t a, int32_t b) { return Sat((Sat(a + (b & 1)) >> 1) + (b >> 1)); };
  const auto halfDifference = [](int32_t a, int32_t b) { return Sat((Sat(a - (b & 1)) >> 1) - (b >> 1)); };
  std::array<int16_t, 16> t;
  for (int i = 0; i < 4; ++i) {
    const int32_t* r = &v[size_t(4 * i)];
    const int32_t x0 = Sat(r[0] + r[1]), y0 = Sat(r[2] + r[3]), x1 = Sat(r[0] - r[1]), y1 = Sat(r[2] - r[3]);
    t[size_t(4 * i)] = int16_t(halfSum(x0, y0));
    t[size_t(4 * i + 1)] = int16_t(halfDifference(x0, y0));
    t[size_t(4 * i + 2)] = int16_t(halfDifference(x1, y1));
    t[size_t(4 * i + 3)] = int16_t(halfSum(x1, y1));
  }
  return t;
}

// |x| in 16 bits (so -32768 stays), times the factor plus f as an unsigned 32-bit value, shifted,
// saturated to 32767, the sign restored.
int32_t Magnitude(int16_t x, int32_t factor, int32_t f, int shift) {
  // The cast turns 32768 back into -32768, so m can be negative. The sum then becomes a large
  // unsigned number, so the shift has to be unsigned and the cap has to follow it.
  const int32_t m = int16_t(x < 0 ? -x : x);
  return int32_t(std::min<uint32_t>(uint32_t(m * factor + f) >> shift, 32767u));
}

// What a call must leave behind. A count or last of 0x55 means the call did not write that byte.
struct Outcome {
  ZelStatus status;
  std::array<int16_t, 16> values;
  int8_t count;
  uint8_t last;
};

// The model of all three forms on n values already transformed (t), `rows` groups of four; the DC forms
// stop before writing a row over the limit, the chroma form writes everything.
Outcome Model(const std::array<int16_t, 16>& t, std::array<int16_t, 16> before, int n, const int32_t* factors,
              int32_t f, int shift, const int16_t* scan, bool writesAll) {
  // Starting from the old contents lets rows that are never reached keep what the caller had
  // there.
  Outcome o{StatusOk, before, 0x55, 0x55};
  fm::Tally tally;
  for (int row = 0; row < n / 4; ++row) {
    std::array<int16_t, 4> levels;
    bool tooLarge = false;
    for (int k = 0; k < 4; ++k) {
      const int p = 4 * row + k;
      const int32_t m = Magnitude(t[size_t(p)], factors[p], f, shift);
      tooLarge |= m > 2063;
      levels[size_t(k)] = int16_t(t[size_t(p)] < 0 ? -m : m);
    }
    // An early stop keeps the rows already written: if value 9 is too large, values 0 to 7 are
    // levels and 8 to 15 are still the old contents.
    if (tooLarge && !writesAll) return {StatusLevelTooLarge, o.values, 0x55, 0x55};
    for (int k = 0; k < 4; ++k) {
      o.values[size_t(4 * row + k)] = levels[size_t(k)];
      tally.Add(levels[size_t(k)] != 0, scan ? scan[4 * row + k] : 0);
    }
    if (tooLarge) o.status = StatusLevelTooLarge;
  }
  o.count = int8_t(tally.Signed(o.values[0] != 0));
  // Only the low seven bits of the index are kept, so an index above 127 comes back smaller.
  o.last = uint8_t(tally.last & 0x7F);
  return o;
}

TEST(QuantLimited, AllThreeFormsMatchTheModel) {
  zt::Rng rng(61);
  for (int trial = 0; trial < 6000; ++trial) {
    const int form = trial % 3;  // chroma DC, luma DC, residual
    const int n = form == 0 ? 4 : 16;
    const int qp = int(rng.Uniform(0, form == 0 ? 39 : 51));
    // The luma DC call has no intra argument, so its model always uses the intra rounding;
    // likewise the residual call cannot skip its transform.
    const bool intra = form == 1 || rng.Chance(50);
    const bool doTransform = form == 2 || rng.Chance(70);
    const int range = int(rng.Chance(50) ? 600 : rng.Chance(50) ? 6000 : 32768);
    std::array<int16_t, 16> input{}, given{};
    rng.Fill(input.data(), size_t(n), -range, range - 1);
    rng.Fill(given.data(), size_t(n), -range, range - 1);
    std::array<int16_t, 16> scan;
    for (int16_t& s : scan) s = int16_t(rng.Chance(10) ? rng.Shaped(-32768, 32767) : rng.Uniform(0, 300));

    // When a DC form skips its transform, the values in the second buffer are quantised as given.
    std::array<int16_t, 16> t = given;
    if (doTransform && form == 0) {
      // The 2x2 sums are formed in int and narrowed by the cast, unlike the luma DC path, which
      // saturates at each step.
      t = {int16_t(input[0] + input[1] + input[2] + input[3]), int16_t(input[0] - input[1] + input[2] - input[3]),
           int16_t(input[0] + input[1] - input[2] - input[3]), int16_t(input[0] - input[1] - input[2] + input[3])};
    } else if (doTransform && form == 1) {
      t = LumaDcSaturating(input.data());
    } else if (form == 2) {
      std::array<int64_t, 16> x;
      for (int i = 0; i < 16; ++i) x[size_t(i)] = input[size_t(i)];
      const auto w = fm::Forward4x4(x);
      for (int i = 0; i < 16; ++i) t[size_t(i)] = int16_t(w[size_t(i)]);
    }
    int32_t factors[16];
    // The DC forms use the class 0 factor at every position and shift one bit further than the
    // residual form.
    for (int p = 0; p < 16; ++p) factors[p] = fm::kQuantCoef4x4[qp % 6][form == 2 ? fm::Class4x4(p) : 0];
    const int shift = qp / 6 + (form == 2 ? 15 : 16);
    // Rounding adds a third of a step for intra and a sixth otherwise: with shift 16 that is 21845
    // or 10922.
    const int32_t f = (1 << shift) / (intra ? 3 : 6);
    // The residual form transforms in place, so after an early stop its unwritten rows hold
    // coefficients, not the input; hence t is passed as the old contents.
    const Outcome e =
        Model(t, form == 2 ? t : input, n, factors, f, shift, form == 0 ? nullptr : scan.data(), form == 0);

    zt::Guarded<int16_t> srcDst{size_t(n)}, transformed{size_t(n)};
    for (int i = 0; i < n; ++i) srcDst[size_t(i)] = input[size_t(i)], transformed[size_t(i)] = given[size_t(i)];
    int8_t count = 0x55;
    uint8_t last = 0x55;
    ZelStatus status;
    // The flags are passed as 1, 0x80, 0x40 or 4 because any nonzero value has to count as set.
    if (form == 0)
      status = zeliTransformQuantChromaDC_H264_16s_C1I(srcDst.data(), transformed.data(), qp, &count,
                                                       uint8_t(intra ? (trial % 2 ? 1 : 0x80) : 0),
                                                       uint8_t(doTransform ? 4 : 0));
    else if (form == 1)
      status = zeliTransformQuantLumaDC_H264_16s_C1I(srcDst.data(), transformed.data(), qp, &count,
                                                     uint8_t(doTransform), scan.data(), &last);
    else
      status = zeliTransformQuantResidual_H264_16s_C1I(srcDst.data(), qp, &count, uint8_t(intra ? 0x40 : 0),
                                                       scan.data(), &last);
    ASSERT_EQ(status, e.status) << trial;
    for (int i = 0; i < n; ++i) ASSERT_EQ(srcDst[size_t(i)], e.values[size_t(i)]) << trial << " " << i;
    // The DC calls must leave the transform in the second buffer, or leave that buffer unchanged
    // when the transform is skipped.
    for (int i = 0; form != 2 && i < n; ++i) ASSERT_EQ(transformed[size_t(i)], t[size_t(i)]) << trial << " " << i;
    EXPECT_EQ(count, e.count) << trial;
    EXPECT_EQ(last, form == 0 ? 0x55 : e.last) << trial;
  }
}

// At QP 0, intra, a transformed chroma DC of 10314 quantises to 2063, 10320 to 2064, and -32768 saturates.
TEST(QuantLimited, TheLimitIs2063) {
  struct Case {
    int16_t t;
    ZelStatus status;
    int16_t level;
  } cases[] = {{10314, StatusOk, 2063},
               {-10314, StatusOk, -2063},
               {10320, StatusLevelTooLarge, 2064},
               {-32768, StatusLevelTooLarge, -32767}};
  for (const Case& c : cases) {
    // The transform flag is 0 below, so t is quantised directly. Its one nonzero value makes the
    // count -1, even when the level is refused.
    int16_t dc[4] = {}, t[4] = {c.t, 0, 0, 0};
    int8_t count = 0;
    EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(dc, t, 0, &count, 1, 0), c.status);
    EXPECT_EQ(dc[0], c.level);
    EXPECT_EQ(count, -1);
  }
  // Sixteen nonzero levels with a nonzero DC: count byte -16; last scan index 200 is stored as 72.
  int16_t block[16], scan[16] = {};
  for (int16_t& v : block) v = 0;
  // A lone corner sample reaches all sixteen coefficients, each at least 1000, so no level
  // quantises to zero at QP 0.
  block[0] = 1000;
  scan[0] = 200;
  int8_t count;
  uint8_t last;
  EXPECT_EQ(zeliTransformQuantResidual_H264_16s_C1I(block, 0, &count, 1, scan, &last), StatusOk);
  EXPECT_EQ(count, -16);
  EXPECT_EQ(last, 72);
}

TEST(QuantLimited, Statuses) {
  int16_t a[16] = {}, b[16] = {};
  const int16_t scan[16] = {};
  int8_t count;
  uint8_t last;
  EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(nullptr, b, 0, &count, 0, 1), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(a, nullptr, 0, &count, 0, 1), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(a, b, 0, nullptr, 0, 1), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(a, b, 40, &count, 0, 1), StatusOutOfRange);
  // QP 39 is the last value accepted for chroma DC, while the other two forms accept up to 51.
  EXPECT_EQ(zeliTransformQuantChromaDC_H264_16s_C1I(a, b, 39, &count, 0, 1), StatusOk);
  EXPECT_EQ(zeliTransformQuantLumaDC_H264_16s_C1I(a, b, 0, &count, 1, nullptr, &last), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantLumaDC_H264_16s_C1I(a, b, 0, &count, 1, scan, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantLumaDC_H264_16s_C1I(a, b, 52, &count, 1, scan, &last), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantLumaDC_H264_16s_C1I(a, b, -1, &count, 1, scan, &last), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantResidual_H264_16s_C1I(nullptr, 0, &count, 1, scan, &last), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantResidual_H264_16s_C1I(a, 0, nullptr, 1, scan, &last), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantResidual_H264_16s_C1I(a, 52, &count, 1, scan, &last), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantResidual_H264_16s_C1I(a, 51, &count, 1, scan, &last), StatusOk);
}

}  // namespace
