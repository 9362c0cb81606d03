// Single H.264 residual blocks: 4x4 and 8x8 inverse transforms with their adds, and the DC blocks.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/reconstruct_model.hpp"
#include "support/guarded.hpp"

namespace {

using rm::i64;

// Widens a result buffer to the model's integer type, so whole blocks can be compared as vectors
// with no narrowing of the expected side.
template <class T>
std::vector<i64> Wide(const T* p, int n) {
  return std::vector<i64>(p, p + n);
}

// Flat dequantise-transform-add against the model, with levels reaching the 16-bit ends, in place and apart,
// guarded on either side.
TEST(DequantTransformResidualAndAdd, MatchesTheSaturatingModel) {
  zt::Rng rng(11);
  for (int trial = 0; trial < 3000; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int qp = int(rng.Uniform(0, 51));
    // The divisors 5, 3 and 4 have no common factor, so the trials reach every combination of AC
    // or not, separate DC or not, and in place or apart.
    const bool hasAc = trial % 5 != 0, withDc = trial % 3 == 0, inPlace = trial % 4 == 0;
    zt::GuardedPlane<uint8_t> pred(4, 4, 4 + int(rng.Uniform(0, 9)), guard), other(4, 4, 7, guard);
    pred.Fill(rng, 0, 255);
    const zt::GuardedPlane<uint8_t>& dst = inPlace ? pred : other;
    zt::Guarded<int16_t> levels(16, guard);
    // The shift is by qp / 6, matching the doubling of the scale every six QP steps: the peak is
    // 300 at QP 0 and 1 at QP 51. Every seventh trial ignores this and uses the full range to
    // reach the saturation.
    const int peak = trial % 7 == 0 ? 32767 : 300 >> qp / 6;
    rng.Fill(levels.data(), 16, -peak, peak);
    const int16_t dc = int16_t(rng.Shaped(-32768, 32767));
    // Saved before the call, because in place the prediction is overwritten by the result.
    const std::vector<uint8_t> before = pred.Samples();

    std::array<i64, 16> d;
    for (int p = 0; p < 16; ++p) d[p] = rm::W16(i64(levels[p]) * rm::Flat4(qp, p));
    // A DC given separately replaces position 0 after dequantisation, so it is taken as already
    // scaled and levels[0] has no effect.
    if (withDc) d[0] = dc;
    const auto r = hasAc ? rm::Idct4(d, rm::Arith::Saturate) : std::array<i64, 16>{};
    // Without AC the transform reduces to one rounded value added to all sixteen samples; a DC of
    // 64 gives (64 + 32) >> 6 = 1.
    const i64 dcOnly = rm::W16(d[0] + 32) >> 6;
    std::vector<uint8_t> want(16);
    for (int p = 0; p < 16; ++p) want[p] = uint8_t(std::clamp<i64>(before[p] + (hasAc ? r[p] : dcOnly), 0, 255));
    const std::vector<int16_t> levelsBefore = levels.Values();

    ASSERT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(pred.origin(), levels.data(), withDc ? &dc : nullptr,
                                                              dst.origin(), pred.step(), dst.step(), qp, hasAc),
              StatusOk);
    EXPECT_EQ(dst.Samples(), want) << "trial " << trial;
    // With AC the call leaves the residual, before the prediction is added, in the levels buffer.
    // Without AC it must leave that buffer as it was.
    if (hasAc) {
      EXPECT_EQ(Wide(levels.data(), 16), std::vector<i64>(r.begin(), r.end()));
    } else {
      EXPECT_EQ(levels.Values(), levelsBefore);
    }
    EXPECT_TRUE(dst.GapsIntact());
  }
}

TEST(DequantTransformResidualAndAdd, Statuses) {
  uint8_t block[16] = {};
  int16_t levels[16] = {}, dc = 64;
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(nullptr, levels, nullptr, block, 4, 4, 0, 1),
            StatusNullPointer);
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, levels, nullptr, nullptr, 4, 4, 0, 1),
            StatusNullPointer);
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, levels, nullptr, block, 4, 4, 52, 1),
            StatusOutOfRange);
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, levels, nullptr, block, 4, 4, -1, 1),
            StatusOutOfRange);
  // Levels may be null only when nothing needs them. Here AC is requested, and in the next call
  // there is no separate DC, so position 0 would have to come from the levels.
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, nullptr, &dc, block, 4, 4, 0, 1), StatusNullPointer);
  EXPECT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, nullptr, nullptr, block, 4, 4, 0, 0),
            StatusNullPointer);
  // A given DC without AC levels needs no levels at all: (64 + 32) >> 6 = 1 everywhere.
  ASSERT_EQ(zeliDequantTransformResidualAndAdd_H264_16s_C1I(block, nullptr, &dc, block, 4, 4, 0, 0), StatusOk);
  for (uint8_t v : block) EXPECT_EQ(v, 1);
}

// In place, rows step & ~1 bytes apart, with the wrapping transform.
TEST(DequantTransformResidual, MatchesTheWrappingModel) {
  zt::Rng rng(12);
  for (int trial = 0; trial < 2000; ++trial) {
    // The step is in bytes and may be odd. The call gets the raw value while the plane is laid out
    // with the even one, so step 11 must address rows 10 bytes apart.
    const int qp = int(rng.Uniform(0, 51)), step = int(rng.Uniform(8, 15));
    const bool hasAc = trial % 4 != 0, withDc = trial % 3 == 0;
    zt::GuardedPlane<int16_t> block(4, 4, step & ~1, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    // Every fifth trial draws from the full 16-bit range, so that products and transform sums
    // overflow and the wrapping is exercised; the others stay within 200.
    block.Fill(rng, trial % 5 ? -200 : -32768, trial % 5 ? 200 : 32767);
    const int16_t dc = int16_t(rng.Shaped(-32768, 32767));
    const std::vector<int16_t> in = block.Samples();
    std::array<i64, 16> d;
    for (int p = 0; p < 16; ++p) d[p] = rm::W16(i64(in[p]) * rm::Flat4(qp, p));
    if (withDc) d[0] = dc;
    // This form has no prediction to add: it writes the residual over the input, and without AC
    // all sixteen values are the rounded DC.
    std::vector<int16_t> want(16, int16_t((d[0] + 32) >> 6));
    if (hasAc) {
      const auto r = rm::Idct4(d, rm::Arith::Wrap);
      want.assign(r.begin(), r.end());
    }
    ASSERT_EQ(zeliDequantTransformResidual_H264_16s_C1I(block.origin(), step, withDc ? &dc : nullptr, hasAc, qp),
              StatusOk);
    EXPECT_EQ(block.Samples(), want) << "trial " << trial;
    EXPECT_TRUE(block.GapsIntact());
  }
  int16_t b[16] = {};
  EXPECT_EQ(zeliDequantTransformResidual_H264_16s_C1I(nullptr, 8, nullptr, 1, 0), StatusNullPointer);
  EXPECT_EQ(zeliDequantTransformResidual_H264_16s_C1I(b, 8, nullptr, 1, 52), StatusOutOfRange);
  // A row of four 16-bit values takes 8 bytes, so 7 is the largest step that is too small.
  EXPECT_EQ(zeliDequantTransformResidual_H264_16s_C1I(b, 7, nullptr, 1, 0), StatusBadStep);
  // Level 1 at position 0, QP 0, no AC: dc = 10 and every value (10 + 32) >> 6 = 0.
  b[0] = 1;
  ASSERT_EQ(zeliDequantTransformResidual_H264_16s_C1I(b, 8, nullptr, 0, 0), StatusOk);
  for (int16_t v : b) EXPECT_EQ(v, 0);
}

// The SP/SI block against the requantisation formula; QP or QS out of range is refused before any write.
TEST(DequantTransformResidualSISP, MatchesTheModelAndRefusesTableIndicesOutOfRange) {
  zt::Rng rng(13);
  constexpr int kWeight[3] = {16, 25, 20};
  for (int trial = 0; trial < 1000; ++trial) {
    const int qp = int(rng.Uniform(0, 51)), qs = int(rng.Uniform(0, 51));
    const bool hasAc = trial % 3 != 0, withDc = trial % 4 == 0, useQs = trial % 2;
    int16_t levels[16], pred[16];
    rng.Fill(levels, 16, -40, 40);
    rng.Fill(pred, 16, -3000, 3000);
    const int16_t dc = int16_t(rng.Uniform(-2000, 2000));
    // The flag chooses which parameter scales the levels. The requantisation below uses qs in
    // either case.
    const int q = useQs ? qs : qp;
    std::array<i64, 16> d;
    for (int p = 0; p < 16; ++p) {
      // Position class: it selects the column of the scale, the weight and the quantiser, which
      // must all agree for one coefficient.
      const int c = rm::Class4(p);
      // Position 0 takes its level even without AC, the others then only the transformed
      // prediction. The shift rounds down: at q 0 in class 0, level 1 adds 160 >> 6 = 2 but level
      // -1 adds -160 >> 6 = -3.
      const i64 s =
          p == 0 || hasAc ? pred[p] + ((i64(levels[p]) * (rm::kNorm4[q % 6][c] << q / 6) * kWeight[c]) >> 6) : pred[p];
      const int qbits = 15 + qs / 6;
      constexpr int kQuant[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                    {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
      // Quantises the magnitude with half added and puts the sign back afterwards, so positive and
      // negative sums round alike. With s = 100, qs 0 and class 0 this is (1310700 + 16384) >> 15
      // = 40, and the value is 40 * 10 = 400; s = -100 gives -400.
      const i64 level = (std::abs(s) * kQuant[qs % 6][c] + (i64(1) << (qbits - 1))) >> qbits;
      const i64 value = level * (rm::kNorm4[qs % 6][c] << qs / 6);
      d[p] = rm::W16(s > 0 ? value : -value);
    }
    // A separate DC skips both the addition of the prediction and the requantisation.
    if (withDc) d[0] = dc;
    const auto r = rm::Idct4(d, rm::Arith::Wrap);
    std::vector<i64> want(16);
    // The prediction is already part of the coefficients, so the transform yields samples, not a
    // residual. They are clamped to 8 bits and returned in the levels array.
    for (int p = 0; p < 16; ++p) want[p] = std::clamp<i64>(r[p], 0, 255);
    ASSERT_EQ(
        zeliDequantTransformResidual_SISP_H264_16s_C1I(levels, pred, withDc ? &dc : nullptr, hasAc, qp, qs, useQs),
        StatusOk);
    EXPECT_EQ(Wide(levels, 16), want) << "trial " << trial;
  }
  int16_t a[16] = {1}, b[16] = {};
  EXPECT_EQ(zeliDequantTransformResidual_SISP_H264_16s_C1I(nullptr, b, nullptr, 1, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zeliDequantTransformResidual_SISP_H264_16s_C1I(a, nullptr, nullptr, 1, 0, 0, 0), StatusNullPointer);
  for (auto [qp, qs] : {std::pair{52, 0}, {0, 52}, {-1, 10}, {10, -1}}) {
    EXPECT_EQ(zeliDequantTransformResidual_SISP_H264_16s_C1I(a, b, nullptr, 1, qp, qs, 0), StatusOutOfRange);
    // The level is still 1, which shows that the refusal came before any write to this in-place
    // buffer.
    EXPECT_EQ(a[0], 1);
  }
}

// The LevelScale add, 8-bit and deep, with the caller's table or the flat one.
TEST(TransformQuantInvAddPred4x4, MatchesTheModel) {
  zt::Rng rng(14);
  for (int trial = 0; trial < 3000; ++trial) {
    // deep changes every trial and ownTable every two, so both sample widths run with the caller's
    // table and with the flat one.
    const bool deep = trial % 2, hasAc = trial % 5 != 0, withDc = trial % 3 == 0, ownTable = trial % 4 < 2;
    const int bitDepth = deep ? int(rng.Uniform(9, 14)) : 8, maxSample = (1 << bitDepth) - 1;
    // The deep limit of 87 is 51 plus 6 for each of the six bits above 8 at depth 14. QP is drawn
    // independently of the depth, so 87 may also occur at 9 bits.
    const int qp = int(rng.Uniform(0, deep ? 87 : 51));
    int16_t ls[16];
    rng.Fill(ls, 16, 0, 4000);
    const auto flat = rm::FlatLs4(qp % 6);
    // The model needs a real table in either case, while the calls below get null for the flat one
    // and must come to the same scaling.
    const int16_t* table = ownTable ? ls : flat.data();
    const int peak = trial % 9 == 0 ? (deep ? 1 << 20 : 32767) : 2000 >> qp / 6;
    i64 levels[16], dc = rng.Shaped(-peak, peak);
    for (i64& c : levels) c = rng.Shaped(-peak, peak);
    std::array<i64, 16> d;
    for (int p = 0; p < 16; ++p) d[p] = rm::Scale(levels[p], table[p], qp / 6, 4);
    // The 8-bit form keeps scaled coefficients in 16 bits, the deep form does not, so only the
    // former is cut here, before the separate DC is put in.
    if (!deep) {
      for (i64& v : d) v = rm::W16(v);
    }
    if (withDc) d[0] = dc;
    const auto r = rm::Idct4(d, deep ? rm::Arith::Wide : rm::Arith::Wrap);
    // The deep form adds the rounding in 32 bits, so a DC near the top of that range wraps before
    // the shift. The 8-bit DC fits 16 bits and cannot overflow the sum.
    const i64 dcOnly = deep ? rm::W32(d[0] + 32) >> 6 : (d[0] + 32) >> 6;
    // Steps are in bytes. For 16-bit samples the pair of draws makes values from 8 to 19, odd ones
    // included; the plane below is laid out with the low bit cleared, while the call receives the
    // raw step.
    const int predStep = int(rng.Uniform(4, 9)) * (deep ? 2 : 1) + (deep ? int(rng.Uniform(0, 1)) : 0);
    const zt::Guard guard = trial % 3 ? zt::Guard::After : zt::Guard::Before;
    if (!deep) {
      zt::GuardedPlane<uint8_t> plane(4, 4, predStep, guard);
      plane.Fill(rng, 0, 255);
      const auto before = plane.Samples();
      zt::Guarded<int16_t> c(16, guard);
      for (int p = 0; p < 16; ++p) c[p] = int16_t(levels[p]);
      const int16_t dc16 = int16_t(dc);
      // Prediction and destination are the same plane, so each sample has to be read before it is
      // overwritten, and the expectation uses the copy in before.
      ASSERT_EQ(zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(plane.origin(), plane.step(), c.data(),
                                                              withDc ? &dc16 : nullptr, plane.origin(), plane.step(),
                                                              qp, hasAc, ownTable ? ls : nullptr),
                StatusOk);
      for (int p = 0; p < 16; ++p)
        ASSERT_EQ(plane.Samples()[p], std::clamp<i64>(before[p] + (hasAc ? r[p] : dcOnly), 0, 255)) << trial;
      // As in the flat form above, the coefficient buffer returns the residual when AC is present.
      if (hasAc) {
        EXPECT_EQ(Wide(c.data(), 16), std::vector<i64>(r.begin(), r.end()));
      }
    } else {
      zt::GuardedPlane<uint16_t> plane(4, 4, predStep & ~1, guard);
      plane.Fill(rng, 0, maxSample);
      const auto before = plane.Samples();
      zt::Guarded<int32_t> c(16, guard);
      for (int p = 0; p < 16; ++p) c[p] = int32_t(levels[p]);
      const int32_t dc32 = int32_t(dc);
      ASSERT_EQ(zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(plane.origin(), predStep, c.data(),
                                                              withDc ? &dc32 : nullptr, plane.origin(), predStep, qp,
                                                              hasAc, bitDepth, ownTable ? ls : nullptr),
                StatusOk);
      for (int p = 0; p < 16; ++p)
        ASSERT_EQ(plane.Samples()[p], std::clamp<i64>(before[p] + (hasAc ? r[p] : dcOnly), 0, maxSample)) << trial;
    }
  }
  uint8_t b8[16] = {};
  uint16_t b16[16] = {};
  int16_t c16[16] = {};
  int32_t c32[16] = {};
  EXPECT_EQ(zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(b8, 4, nullptr, nullptr, b8, 4, 0, 1, nullptr),
            StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(b8, 4, c16, nullptr, b8, 4, 52, 1, nullptr),
            StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(b16, 8, c32, nullptr, b16, 8, 88, 1, 10, nullptr),
            StatusOutOfRange);
  // Depths 8 and 15 lie just outside the 9 to 14 used in the trials; 8-bit video has its own call.
  EXPECT_EQ(zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(b16, 8, c32, nullptr, b16, 8, 0, 1, 8, nullptr),
            StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(b16, 8, c32, nullptr, b16, 8, 0, 1, 15, nullptr),
            StatusOutOfRange);
  // Level 1 at the DC, QP 28, flat: every residual (256 + 32) >> 6 = 4 on both paths.
  for (int hasAc : {0, 1}) {
    // At QP 28 the flat scale of position 0 is 16 << 4 = 256. Set on each pass because the buffer
    // is also an output.
    c16[0] = 1;
    uint8_t block[16] = {};
    ASSERT_EQ(zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(block, 4, c16, nullptr, block, 4, 28, hasAc, nullptr),
              StatusOk);
    for (uint8_t v : block) EXPECT_EQ(v, 4);
  }
}

// The DC forms against their formulas.
TEST(DcTransforms, MatchTheModel) {
  zt::Rng rng(15);
  // The four coefficients are in raster order: f[0] is the sum, f[1] the difference of the
  // columns, f[2] that of the rows and f[3] the diagonal one.
  const auto hadamard2 = [](const i64* c, i64* f) {
    f[0] = c[0] + c[1] + c[2] + c[3], f[1] = c[0] - c[1] + c[2] - c[3];
    f[2] = c[0] + c[1] - c[2] - c[3], f[3] = c[0] - c[1] - c[2] + c[3];
  };
  for (int trial = 0; trial < 400; ++trial) {
    const bool ownTable = trial % 2;
    int16_t ls[16];
    rng.Fill(ls, 16, 1, 3000);
    const int peak = trial % 5 == 0 ? 32767 : 500;
    i64 c[16];
    for (i64& v : c) v = rng.Shaped(-peak, peak);
    int16_t s16[16];
    int32_t s32[16];
    // Puts the same values in the 16-bit and 32-bit arrays. The calls work in place, so load must
    // run again before each group of them.
    const auto load = [&](int n) {
      for (int k = 0; k < n; ++k) s16[k] = int16_t(c[k]), s32[k] = int32_t(c[k]);
    };
    // 2x2 with LS.
    {
      // 39 is the highest QP the 16-bit chroma forms accept. The 32-bit forms go further but share
      // the draw, so that one model value serves both.
      const int qp = int(rng.Uniform(0, 39));
      // DC scaling uses only entry 0 of the table, and the flat equivalent is 16 times the normal
      // scale: 160 at QP 0.
      const i64 l = ownTable ? ls[0] : 16 * rm::kNorm4[qp % 6][0];
      i64 f[4];
      hadamard2(c, f);
      load(4);
      ASSERT_EQ(zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(s16, qp, ownTable ? ls : nullptr), StatusOk);
      ASSERT_EQ(zeliTransformQuantInvChromaDC2x2_H264_32s_C1I(s32, qp, ownTable ? ls : nullptr), StatusOk);
      for (int k = 0; k < 4; ++k) {
        const i64 p = rm::W32(f[k] * l);
        // The right shift adds no rounding, unlike the other DC forms here. Below QP 30 it drops
        // bits, 160 >> 5 = 5 at QP 0; from there on it turns into a left shift, 160 << 1 = 320 at
        // QP 36. The cast to unsigned keeps the left shift of a negative product well defined.
        const i64 want = qp / 6 >= 5 ? rm::W32(i64(uint32_t(p)) << (qp / 6 - 5)) : p >> (5 - qp / 6);
        EXPECT_EQ(s16[k], rm::W16(want));
        EXPECT_EQ(s32[k], want);
      }
    }
    // 2x4 with LS at QP + 3; the 16-bit form wraps the transform.
    {
      const int qp = int(rng.Uniform(0, 39));
      // Both the table row and the shift use qp + 3, so QP 0 scales by 16 * 14 = 224 and crosses
      // into the next group of six already at QP 3.
      const i64 l = ownTable ? ls[0] : 16 * rm::kNorm4[(qp + 3) % 6][0];
      i64 r[4], d[4], f[8];
      // The coefficients are four rows of two. The sums and differences within each row come
      // first, then a four-point transform runs down each of the two resulting columns.
      for (int k = 0; k < 4; ++k) r[k] = c[2 * k] + c[2 * k + 1], d[k] = c[2 * k] - c[2 * k + 1];
      for (int col = 0; col < 2; ++col) {
        const i64* x = col ? d : r;
        f[col] = x[0] + x[1] + x[2] + x[3], f[2 + col] = x[0] + x[1] - x[2] - x[3];
        f[4 + col] = x[0] - x[1] - x[2] + x[3], f[6 + col] = x[0] - x[1] + x[2] - x[3];
      }
      load(8);
      ASSERT_EQ(zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(s16, qp, ownTable ? ls : nullptr), StatusOk);
      ASSERT_EQ(zeliTransformQuantInvChromaDC2x4_H264_32s_C1I(s32, qp, ownTable ? ls : nullptr), StatusOk);
      for (int k = 0; k < 8; ++k) {
        // The 16-bit form cuts the transform sums to 16 bits before scaling, so a full-range block
        // wraps twice; the 32-bit form scales the whole sum.
        EXPECT_EQ(s16[k], rm::W16(rm::Scale(rm::W16(f[k]), l, (qp + 3) / 6, 6)));
        EXPECT_EQ(s32[k], rm::Scale(f[k], l, (qp + 3) / 6, 6));
      }
    }
    // 4x4 luma DC with LS, and the flat forms.
    {
      const int qp = int(rng.Uniform(0, 51));
      const i64 l = ownTable ? ls[0] : 16 * rm::kNorm4[qp % 6][0];
      i64 f[16];
      // One four-point pass in place. The inputs are copied to locals first because each output
      // overwrites an element that the later ones still need.
      const auto pass = [](i64* x, int stride) {
        const i64 a = x[0], b = x[stride], cc = x[2 * stride], dd = x[3 * stride];
        x[0] = a + b + cc + dd, x[stride] = a + b - cc - dd, x[2 * stride] = a - b - cc + dd;
        x[3 * stride] = a - b + cc - dd;
      };
      std::copy(c, c + 16, f);
      for (int j = 0; j < 4; ++j) pass(f + j, 4);
      for (int i = 0; i < 4; ++i) pass(f + 4 * i, 1);
      load(16);
      ASSERT_EQ(zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(s16, qp, ownTable ? ls : nullptr), StatusOk);
      ASSERT_EQ(zeliTransformQuantInvLumaDC4x4_H264_32s_C1I(s32, qp, ownTable ? ls : nullptr), StatusOk);
      for (int k = 0; k < 16; ++k) {
        // Unlike the 2x4 form, this one scales the whole sum and cuts only the result to 16 bits.
        EXPECT_EQ(s16[k], rm::W16(rm::Scale(f[k], l, qp / 6, 6)));
        EXPECT_EQ(s32[k], rm::Scale(f[k], l, qp / 6, 6));
      }
      load(16);
      ASSERT_EQ(zeliTransformDequantLumaDC_H264_16s_C1I(s16, qp), StatusOk);
      // Adding shift itself serves as the rounding, since half of 4 is 2 and half of 2 is 1. At QP
      // 0 a sum of 1 gives (10 + 2) >> 2 = 3; from QP 12 nothing is dropped and the scale grows
      // instead, to 10 << 1 = 20 at QP 18.
      const int shift = qp < 6 ? 2 : qp < 12 ? 1 : 0;
      const i64 scale = rm::kNorm4[qp % 6][0] << std::max(0, qp / 6 - 2);
      for (int k = 0; k < 16; ++k) EXPECT_EQ(s16[k], rm::W16((rm::W16(f[k]) * scale + shift) >> shift));
      i64 f2[4];
      hadamard2(c, f2);
      load(4);
      ASSERT_EQ(zeliTransformDequantChromaDC_H264_16s_C1I(s16, qp), StatusOk);
      // The halving rounds down with nothing added, so a sum of -1 at QP 0 gives -10 >> 1 = -5,
      // and an odd product loses its last bit.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(s16[k], rm::W16((rm::W16(f2[k]) * (rm::kNorm4[qp % 6][0] << qp / 6)) >> 1));
    }
  }
}

TEST(DcTransforms, HandWorkedFiguresAndStatuses) {
  // A single 1 at position 0 makes every transform output 1, so the last element shows the scaling
  // alone and also that the whole block was written.
  int16_t v[16] = {1};
  ASSERT_EQ(zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(v, 0, nullptr), StatusOk);
  EXPECT_EQ(v[3], 5);  // 160 >> 5
  int16_t w[16] = {1};
  ASSERT_EQ(zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(w, 0, nullptr), StatusOk);
  EXPECT_EQ(w[15], 3);  // (160 + 32) >> 6
  int16_t x[8] = {1};
  ASSERT_EQ(zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(x, 0, nullptr), StatusOk);
  EXPECT_EQ(x[7], 4);  // (224 + 32) >> 6
  EXPECT_EQ(zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(nullptr, 0, nullptr), StatusNullPointer);
  // Each refused QP is the first above the range of its form: 39 for 16-bit chroma, 51 for 16-bit
  // luma, 75 and 87 for the 32-bit forms.
  EXPECT_EQ(zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(v, 40, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(x, 40, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(w, 52, nullptr), StatusOutOfRange);
  int32_t y[16] = {};
  EXPECT_EQ(zeliTransformQuantInvChromaDC2x2_H264_32s_C1I(y, 76, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformQuantInvLumaDC4x4_H264_32s_C1I(y, 88, nullptr), StatusOutOfRange);
  EXPECT_EQ(zeliTransformDequantChromaDC_H264_16s_C1I(v, 52), StatusOutOfRange);
  EXPECT_EQ(zeliTransformDequantLumaDC_H264_16s_C1I(nullptr, 0), StatusNullPointer);
  int16_t pred[4] = {};
  EXPECT_EQ(zeliTransformDequantChromaDC_SISP_H264_16s_C1I(v, nullptr, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zeliTransformDequantChromaDC_SISP_H264_16s_C1I(v, pred, 0, 52, 0), StatusOutOfRange);
  EXPECT_EQ(zeliTransformDequantChromaDC_SISP_H264_16s_C1I(v, pred, -1, 0, 0), StatusOutOfRange);
}

// The SP/SI chroma DC: zero levels and prediction give zero; with isSI, QP does not matter.
TEST(DcTransforms, SwitchingChromaDc) {
  zt::Rng rng(16);
  for (int trial = 0; trial < 200; ++trial) {
    int16_t levels[4], pred[4];
    rng.Fill(levels, 4, -50, 50);
    rng.Fill(pred, 4, -2000, 2000);
    const int qs = int(rng.Uniform(0, 51)), qp = int(rng.Uniform(0, 51));
    int16_t a[4], b[4];
    std::copy(levels, levels + 4, a);
    std::copy(levels, levels + 4, b);
    ASSERT_EQ(zeliTransformDequantChromaDC_SISP_H264_16s_C1I(a, pred, qp, qs, 1), StatusOk);
    // Adding 7 modulo 52 always gives a different, still valid QP, so equal results mean that QP
    // really has no influence with the last argument set.
    ASSERT_EQ(zeliTransformDequantChromaDC_SISP_H264_16s_C1I(b, pred, (qp + 7) % 52, qs, 1), StatusOk);
    EXPECT_EQ(std::vector<int16_t>(a, a + 4), std::vector<int16_t>(b, b + 4));
    // The model of the steps, for the first position.
    i64 p[4];
    const i64 c0 = pred[0], c1 = pred[1], c2 = pred[2], c3 = pred[3];
    p[0] = c0 + c1 + c2 + c3, p[1] = c0 - c1 + c2 - c3, p[2] = c0 + c1 - c2 - c3, p[3] = c0 - c1 - c2 + c3;
    constexpr i64 kM[6] = {13107, 11916, 10082, 9362, 8192, 7282};
    i64 e[4];
    for (int i = 0; i < 4; ++i) {
      // The level is scaled with qs, not qp, because of the flag: level 1 at qs 0 adds (10 * 16)
      // >> 5 = 5 to the transformed prediction.
      const i64 t = ((levels[i] * (rm::kNorm4[qs % 6][0] << qs / 6) * 16) >> 5) + rm::W16(p[i]);
      // Rounds the magnitude to nearest and restores the sign on the next line. With t = 100 and
      // qs 0, (1310700 + 32768) >> 16 = 20, which scales back to 200.
      const i64 u = (std::abs(t) * kM[qs % 6] + (i64(1) << (qs / 6 + 15))) >> (qs / 6 + 16);
      e[i] = rm::W16(t > 0 ? u * (rm::kNorm4[qs % 6][0] << qs / 6) : -u * (rm::kNorm4[qs % 6][0] << qs / 6));
    }
    // Two of the four outputs are checked against the model, position 0 with all plus signs and
    // position 3 with mixed ones; both drop a bit without rounding.
    EXPECT_EQ(a[0], rm::W16((e[0] + e[1] + e[2] + e[3]) >> 1));
    EXPECT_EQ(a[3], rm::W16((e[0] - e[1] - e[2] + e[3]) >> 1));
  }
}

// 8x8: h back in the coefficients, (h + 64 p + 32) >> 6 clamped; the 8u form wraps h to 16 bits.
TEST(TransformLuma8x8InvAddPred, MatchesTheModel) {
  zt::Rng rng(17);
  for (int trial = 0; trial < 1500; ++trial) {
    const bool deep = trial % 2;
    const int bitDepth = deep ? int(rng.Uniform(8, 16)) : 8, maxSample = (1 << bitDepth) - 1;
    // The deep form takes 32-bit coefficients, so every sixth trial can go up to 1 << 22, far
    // beyond 16 bits, while the 8-bit form stops at the end of its input type.
    const int peak = trial % 6 == 0 ? (deep ? 1 << 22 : 32767) : 4000;
    std::array<i64, 64> c;
    for (i64& v : c) v = rng.Shaped(-peak, peak);
    auto h = rm::Idct8(c, false);
    if (!deep) {
      for (i64& v : h) v = rm::W16(v);
    }
    const zt::Guard guard = trial % 3 ? zt::Guard::After : zt::Guard::Before;
    if (!deep) {
      zt::GuardedPlane<uint8_t> pred(8, 8, 8 + int(rng.Uniform(0, 5)), guard), dst(8, 8, 11, guard);
      pred.Fill(rng, 0, 255);
      zt::Guarded<int16_t> coeffs(64, guard);
      for (int k = 0; k < 64; ++k) coeffs[k] = int16_t(c[k]);
      ASSERT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred.origin(), pred.step(), coeffs.data(), dst.origin(),
                                                              dst.step()),
                StatusOk);
      const auto p = pred.Samples();
      for (int k = 0; k < 64; ++k) {
        // Here the buffer returns h before rounding and shifting, whereas the 4x4 forms return the
        // finished residual.
        ASSERT_EQ(coeffs[k], h[k]) << trial;
        // The prediction is scaled by 64 so that one rounding covers the sum: h = 12 and p = 100
        // give (12 + 6400 + 32) >> 6 = 100.
        ASSERT_EQ(dst.Samples()[k], std::clamp<i64>((h[k] + 64 * p[k] + 32) >> 6, 0, 255)) << trial;
      }
      EXPECT_TRUE(dst.GapsIntact());
    } else {
      // From 16, the bytes in a row of eight samples, up to 23. As in the 4x4 test, odd values go
      // to the call unchanged while the plane uses the even step.
      const int step = 16 + int(rng.Uniform(0, 7));
      zt::GuardedPlane<uint16_t> pred(8, 8, step & ~1, guard), dst(8, 8, 18, guard);
      pred.Fill(rng, 0, maxSample);
      zt::Guarded<int32_t> coeffs(64, guard);
      for (int k = 0; k < 64; ++k) coeffs[k] = int32_t(c[k]);
      ASSERT_EQ(zeliTransformInvAddPredLuma8x8_H264_32s16u_C1R(pred.origin(), step, coeffs.data(), dst.origin(), 18,
                                                               bitDepth),
                StatusOk);
      const auto p = pred.Samples();
      for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(coeffs[k], h[k]) << trial;
        // The sum is formed in 32 bits and may wrap before the shift, so the clamp has to come
        // after W32.
        const i64 out = rm::W32(h[k] + 64 * p[k] + 32) >> 6;
        ASSERT_EQ(dst.Samples()[k], uint16_t(std::clamp<i64>(out, 0, maxSample))) << trial;
      }
    }
  }
  uint8_t b[64] = {};
  int16_t c[64] = {};
  EXPECT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(nullptr, 8, c, b, 8), StatusNullPointer);
  EXPECT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(b, 8, nullptr, b, 8), StatusNullPointer);
  EXPECT_EQ(zeliTransformInvAddPredLuma8x8_H264_32s16u_C1R(nullptr, 16, nullptr, nullptr, 16, 10), StatusNullPointer);
  // d(0, 1) = 8 alone: every row of h is 12, 10, 6, 3, -3, -6, -10, -12.
  c[1] = 8;
  ASSERT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(b, 8, c, b, 8), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(c + 56, c + 64), (std::vector<int16_t>{12, 10, 6, 3, -3, -6, -10, -12}));
}

// Levels of one magnitude and random signs, at and around the magnitudes up to which the 8x8 transforms may
// run in 16-bit lanes: the results must not tell the paths apart.
TEST(TransformLuma8x8InvAddPred, ExactAroundTheNarrowBounds) {
  zt::Rng rng(18);
  for (const int magnitude : {4095, 4096, 4159, 4160, 4161, 8191, 8192, 9361, 9362, 9363, 1170, 1171}) {
    for (int trial = 0; trial < 300; ++trial) {
      std::array<i64, 64> c;
      for (i64& v : c) v = rng.Chance(50) ? magnitude : -magnitude;
      // Every third trial keeps only about 30 percent of the levels, so blocks of the same
      // magnitude also occur with much smaller row sums.
      if (trial % 3 == 0)
        for (i64& v : c) v = rng.Chance(30) ? v : 0;
      uint8_t pred[64], dst[64];
      for (uint8_t& p : pred) p = uint8_t(rng.Uniform(0, 255));
      int16_t coeffs[64];
      for (int k = 0; k < 64; ++k) coeffs[k] = int16_t(c[k]);
      ASSERT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, coeffs, dst, 8), StatusOk);
      auto h = rm::Idct8(c, false);
      for (int k = 0; k < 64; ++k) {
        // The model works at full width and is cut at the end. A narrow path that overflowed on
        // the way in a manner that matters would differ here.
        ASSERT_EQ(coeffs[k], rm::W16(h[k])) << magnitude;
        ASSERT_EQ(dst[k], std::clamp<i64>((rm::W16(h[k]) + 64 * pred[k] + 32) >> 6, 0, 255)) << magnitude;
      }
      // The macroblock form with d = c (QP 36, LevelScale 1), whose row results keep their low 16 bits, on all
      // four blocks: 0 and 1 at this magnitude (its signs drawn again for 1), 2 too beside sparse small levels.
      int16_t ones[64];
      std::fill(ones, ones + 64, int16_t(1));
      uint8_t mb[16 * 16];
      for (uint8_t& p : mb) p = uint8_t(rng.Uniform(0, 255));
      const std::vector<uint8_t> before(mb, mb + 256);
      std::array<std::array<i64, 64>, 4> blocks = {c, c, c, {}};
      // Flips about half of the signs and leaves zeros at zero, so block 1 has the same magnitudes
      // and the same empty positions as c.
      for (i64& v : blocks[1]) v = v && rng.Chance(50) ? -v : v;
      for (i64& v : blocks[3]) v = rng.Chance(10) ? rng.Uniform(-3, 3) : 0;
      int16_t levels[4 * 64];
      for (int k = 0; k < 4 * 64; ++k) levels[k] = int16_t(blocks[k / 64][k % 64]);
      // The call takes the address of a pointer, so it gets a separate one. The checks index
      // levels itself and do not depend on where the pointer ends up.
      int16_t* pointer = levels;
      ASSERT_EQ(zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&pointer, mb, 16, 0xF, 36, ones, 0), StatusOk);
      for (int b = 0; b < 4; ++b) {
        const auto r = rm::Idct8(blocks[b], true);
        for (int k = 0; k < 64; ++k) {
          const i64 residual = rm::W16((r[k] + 32) >> 6);
          // Turns block and coefficient numbers into a macroblock offset: block 3, coefficient 9
          // is row 9, column 9, so 16 * 9 + 9 = 153.
          const int at = 16 * (8 * (b / 2) + k / 8) + 8 * (b % 2) + k % 8;
          ASSERT_EQ(levels[64 * b + k], residual) << magnitude << " block " << b;
          ASSERT_EQ(mb[at], std::clamp<i64>(before[at] + residual, 0, 255)) << magnitude << " block " << b;
        }
      }
    }
  }
}

// A block whose rows each have even levels' magnitudes plus twice their odd levels' of `sum`: in one even level
// alone for a quarter of the trials (the row results are then that level or half of it), else spread.
std::array<i64, 64> RowsOfSum(zt::Rng& rng, int sum, int trial) {
  std::array<i64, 64> c{};
  for (int i = 0; i < 8; ++i) {
    if (trial % 4 == 0) {
      // Only columns 0, 2, 4 and 6 can be drawn here, because an even level counts once towards
      // the sum and may carry all of it.
      c[std::size_t(8 * i + 2 * rng.Uniform(0, 3))] = rng.Chance(50) ? sum : -sum;
      continue;
    }
    int left = sum;
    while (left > 0) {
      const int k = int(rng.Uniform(0, 7)), weight = k % 2 ? 2 : 1;
      // Even trials build the row from many parts of at most 300, odd ones may spend most of the
      // sum at once. The cap left / weight keeps an odd column, which costs double, from
      // overshooting.
      const int m = std::min<int>(int(rng.Uniform(1, trial % 2 ? sum : 300)), left / weight);
      // Happens when 1 is left and an odd column was drawn. Drawing again ends the loop, since an
      // even column can take the last 1.
      if (m == 0) continue;
      // A column may be drawn more than once, so parts are added up. No level can exceed sum in
      // magnitude, which keeps the callers' casts to int16_t exact.
      c[std::size_t(8 * i + k)] += rng.Chance(50) ? m : -m;
      left -= weight * m;
    }
  }
  return c;
}

// Around the largest such sums for which the 8x8 transforms run in 16-bit lanes: 9359 for the single-block
// form (row results within 9361), 4400 for the macroblock form (whose whole h must fit 16 bits). The results
// must match the model on both sides; -32768 saturates the sum.
TEST(TransformLuma8x8InvAddPred, ExactAroundTheRowSumBound) {
  zt::Rng rng(19);
  for (const int sum : {9356, 9358, 9359, 9360, 9361, 9364}) {
    for (int trial = 0; trial < 400; ++trial) {
      std::array<i64, 64> c = RowsOfSum(rng, sum, trial);
      // Put in after the rows are built, so one row goes far beyond the bound. The value has no
      // positive counterpart in 16 bits, which makes it the hard case for taking magnitudes.
      if (trial % 50 == 0) c[std::size_t(rng.Uniform(0, 63))] = -32768;
      uint8_t pred[64], dst[64];
      for (uint8_t& p : pred) p = uint8_t(rng.Uniform(0, 255));
      int16_t coeffs[64];
      for (int k = 0; k < 64; ++k) coeffs[k] = int16_t(c[k]);
      ASSERT_EQ(zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, coeffs, dst, 8), StatusOk);
      const auto h = rm::Idct8(c, false);
      for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(coeffs[k], rm::W16(h[k])) << sum << " trial " << trial;
        ASSERT_EQ(dst[k], std::clamp<i64>((rm::W16(h[k]) + 64 * pred[k] + 32) >> 6, 0, 255)) << sum;
      }
    }
  }
  // The macroblock form with d = c (QP 36, LevelScale 1), blocks 0 and 1 coded: one pair through one transform
  // where both allow it.
  int16_t ones[64];
  std::fill(ones, ones + 64, int16_t(1));
  for (const int sum : {4396, 4399, 4400, 4401, 4402, 4410}) {
    for (int trial = 0; trial < 200; ++trial) {
      const std::array<std::array<i64, 64>, 2> blocks = {RowsOfSum(rng, sum, trial),
                                                         RowsOfSum(rng, trial % 3 ? sum : 4000, trial / 2)};
      int16_t levels[2 * 64];
      for (int k = 0; k < 2 * 64; ++k) levels[k] = int16_t(blocks[std::size_t(k / 64)][std::size_t(k % 64)]);
      uint8_t mb[16 * 16];
      for (uint8_t& p : mb) p = uint8_t(rng.Uniform(0, 255));
      const std::vector<uint8_t> before(mb, mb + 256);
      int16_t* pointer = levels;
      // Mask 0x3 codes blocks 0 and 1, whose levels lie one after the other, 64 each. Only these
      // two are compared.
      ASSERT_EQ(zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&pointer, mb, 16, 0x3, 36, ones, 0), StatusOk);
      for (int b = 0; b < 2; ++b) {
        const auto r = rm::Idct8(blocks[std::size_t(b)], true);
        for (int k = 0; k < 64; ++k) {
          const i64 residual = rm::W16((r[std::size_t(k)] + 32) >> 6);
          // Both blocks are in the upper half, so only the column moves with b: block 1,
          // coefficient 8 is 16 + 8 = 24.
          const int at = 16 * (k / 8) + 8 * b + k % 8;
          ASSERT_EQ(levels[64 * b + k], residual) << sum << " block " << b;
          ASSERT_EQ(mb[at], std::clamp<i64>(before[std::size_t(at)] + residual, 0, 255)) << sum << " block " << b;
        }
      }
    }
  }
}

}  // namespace
