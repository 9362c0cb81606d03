// Single H.264 residual blocks: 4x4 dequantisation, inverse transform and add (flat, with LevelScale and the
// SP/SI form), the DC blocks of chroma and Intra 16x16 luma, and the 8x8 inverse transform and add.
#include <zelvc/h264_residual.h>

#include <cstdlib>

#include "h264/residual/reconstruct_walk.hpp"

namespace zel::h264 {
namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using std::int64_t;

// The unsigned conversion turns a negative qp into a huge value, so one comparison rejects both
// ends: -1 becomes 4294967295, which is above every limit used here.
bool QpAbove(i32 qp, std::uint32_t limit) { return std::uint32_t(qp) > limit; }

constexpr int Class4x4(int p) { return NormClass4x4(p / 4, p % 4); }
// normAdjust4x4 << (QP / 6) by class: the flat dequantisation of the in-place and SP/SI forms.
constexpr i32 FlatByClass(int qp, int c) { return kNormAdjust4x4[qp % 6][c] << (qp / 6); }

// (a + b + c + d, a - b + c - d, a + b - c - d, a - b - c + d) of a 2x2 block in raster order.
template <class C, class Narrow>
void Hadamard2x2(C* v, Narrow narrow) {
  // All four inputs are copied out before the first write because the results replace them in
  // place. The 64-bit sums are exact, so wrapping happens only in narrow.
  const int64_t a = v[0], b = v[1], c = v[2], d = v[3];
  v[0] = narrow(a + b + c + d);
  v[1] = narrow(a - b + c - d);
  v[2] = narrow(a + b - c - d);
  v[3] = narrow(a - b - c + d);
}

// The 4:2:2 chroma DC transform of a 2-wide, 4-tall block (8.5.11.1).
template <class C, class Narrow>
void Hadamard2x4(C* v, Narrow narrow) {
  // Row sums go to r and row differences to d, and both are complete before v is overwritten. The
  // column pass then turns r into the left column (0, 2, 4, 6) and d into the right one (1, 3, 5,
  // 7).
  int64_t r[4], d[4];
  for (int k = 0; k < 4; ++k) r[k] = int64_t(v[2 * k]) + v[2 * k + 1], d[k] = int64_t(v[2 * k]) - v[2 * k + 1];
  const auto column = [&](const int64_t* x, int at) {
    v[at] = narrow(x[0] + x[1] + x[2] + x[3]);
    v[at + 2] = narrow(x[0] + x[1] - x[2] - x[3]);
    v[at + 4] = narrow(x[0] - x[1] - x[2] + x[3]);
    v[at + 6] = narrow(x[0] - x[1] + x[2] - x[3]);
  };
  column(r, 0);
  column(d, 1);
}

// These two choose the width at which the DC transforms wrap their results.
constexpr auto kWide = [](int64_t x) { return Wrap32(x); };
constexpr auto kNarrow = [](int64_t x) { return Wrap16(x); };

// LS of a DC form: the caller's first value, or the flat list's for `qp` % 6.
i32 DcLevelScale(const i16* pLevelScale, int qp) {
  // A caller's table is used as given, without regard to qp, so it must already be the one for the
  // right QP remainder. For the 2x4 form that is the remainder of qp + 3.
  return pLevelScale ? pLevelScale[0] : kFlatLevelScale4x4[qp % 6][0];
}

// Reduces a wide result to the coefficient type by its low bits, without saturating: 70000 stored
// in 16 bits becomes 4464.
template <class C>
C StoreAs(int64_t x) {
  return C(sizeof(C) == 2 ? Wrap16(x) : Wrap32(x));
}

// Works in place on raster order: transform, multiply by LevelScale, then one shift. qp must
// already be the chroma QP, since nothing is mapped here.
template <class C>
ZelStatus ChromaDc2x2(C* v, i32 qp, const i16* pLevelScale, std::uint32_t qpLimit) {
  if (!v) return StatusNullPointer;
  if (QpAbove(qp, qpLimit)) return StatusOutOfRange;
  i32 f[4] = {v[0], v[1], v[2], v[3]};  // the transform of 16-bit levels is held in 32 bits
  Hadamard2x2(f, kWide);
  const i32 ls = DcLevelScale(pLevelScale, qp);
  // Joins the left shift by qp / 6 and the right shift by 5 into one. At qp 12 it is -3, so a
  // product of 1600 becomes 200; from qp 30 up it is zero or a left shift. The right shift has no
  // rounding term, unlike the 2x4 form.
  const int shift = qp / 6 - 5;
  for (int k = 0; k < 4; ++k) {
    const i32 product = Wrap32(int64_t(f[k]) * ls);
    v[k] = StoreAs<C>(shift >= 0 ? ShiftLeft32(product, shift) : product >> -shift);
  }
  return StatusOk;
}

// The 4:2:2 form uses qp + 3 for both the scale and the shift. The addition is made here, so
// callers pass the chroma QP without it, and the limit is checked against that value.
template <class C>
ZelStatus ChromaDc2x4(C* v, i32 qp, const i16* pLevelScale, std::uint32_t qpLimit) {
  if (!v) return StatusNullPointer;
  if (QpAbove(qp, qpLimit)) return StatusOutOfRange;
  // The 16-bit form wraps the transform itself to 16 bits, before scaling, while ChromaDc2x2 holds
  // it in 32.
  if constexpr (sizeof(C) == 2)
    Hadamard2x4(v, kNarrow);
  else
    Hadamard2x4(v, kWide);
  const i32 ls = DcLevelScale(pLevelScale, qp + 3);
  // At qp 10 the rule is made for 13: a right shift by 4 with rounding 8. At qp 39 it is made for
  // 42 and becomes a left shift by 1.
  const LevelScaleRule rule = LevelScaleRule::Of8x8(qp + 3);
  for (int k = 0; k < 8; ++k) v[k] = StoreAs<C>(rule.Apply(Wrap32(int64_t(v[k]) * ls)));
  return StatusOk;
}

// The 4x4 luma DC transform in 32-bit wrapping lanes (the order of the passes does not matter there), scaled
// by LevelScale; the results keep the low bits of C.
template <class C>
ZelStatus LumaDc4x4(C* v, i32 qp, const i16* pLevelScale, std::uint32_t qpLimit) {
  if (!v) return StatusNullPointer;
  if (QpAbove(qp, qpLimit)) return StatusOutOfRange;
  using namespace simd;
  using B = Block4<Arith::Wide32>;
  // 16-bit levels are widened first, so that the transform and the product with ls have 32 bits
  // before the result is cut back on storing.
  B f;
  for (int i = 0; i < 4; ++i) {
    if constexpr (sizeof(C) == 2)
      f.rows[i] = Widen<i32>(Load<4>(v + 4 * i));
    else
      f.rows[i] = Load<4>(v + 4 * i);
  }
  f = Hadamard4x4(f);
  const i32 ls = DcLevelScale(pLevelScale, qp);
  // The shift passes from right to left at qp 36: qp 0 gives a right shift by 6 with rounding 32,
  // qp 51 a left shift by 2.
  const LevelScaleRule rule = LevelScaleRule::Of8x8(qp);
  for (int i = 0; i < 4; ++i) f.rows[i] = ApplyLevelScale(f.rows[i] * ls, rule);
  if constexpr (sizeof(C) == 2) {
    Store(v, Truncate<i16>(f.rows[0], f.rows[1]));
    Store(v + 8, Truncate<i16>(f.rows[2], f.rows[3]));
  } else {
    f.Store(v);
  }
  return StatusOk;
}

// The SP/SI decoding (8.6.1) by raster position: the weight of the prediction's dequantised residual, and the
// factor of the requantisation with QS, which rounds to nearest before dequantising again.
constexpr auto kSwitchingWeight4x4 = [] {
  // Indexed by the class from NormClass4x4, so the order must match the columns of
  // kSwitchingQuant4x4.
  constexpr i32 weight[3] = {16, 25, 20};
  std::array<i32, 16> table{};
  for (int p = 0; p < 16; ++p) table[p] = weight[Class4x4(p)];
  return table;
}();
// Spread out to raster positions so that the SP/SI loop can load a whole vector of factors at
// offset k.
constexpr auto kSwitchingQuantByPosition = [] {
  std::array<std::array<i32, 16>, 6> table{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) table[m][p] = kSwitchingQuant4x4[m][Class4x4(p)];
  return table;
}();

// (dc + 32) >> 6: exact from a 16-bit dc, wrapping in 32 bits from a 32-bit one.
template <class C>
C DcResidual(C dc) {
  // With only the DC present, the inverse transform gives this same value at all 16 positions, so
  // callers splat it instead of running the transform. A dc of 100 gives 2, and -100 gives -2.
  return C(sizeof(C) == 2 ? (int64_t(dc) + 32) >> 6 : Wrap32(int64_t(dc) + 32) >> 6);
}

// The 4x4 add with LevelScale of the single-block exports, pred and dst apart.
template <class T>
void AddPred4x4(Plane<const T> pred, Plane<T> dst, typename Depth<T>::Coef* c, const typename Depth<T>::Coef* pDC,
                bool hasAc, const i16* ls, LevelScaleRule rule, i32 maxSample) {
  using Coef = typename Depth<T>::Coef;
  using B = Block4<Depth<T>::kArith>;
  const auto add = [&](const B& r) {
    if constexpr (sizeof(T) == 1)
      AddBlock4x4(pred, dst, r);
    else
      AddBlock4x4(pred, dst, r, maxSample, -65535);
  };
  // A DC passed through pDC is taken as already dequantised and is not scaled again; c[0] is then
  // ignored.
  const Coef dc = pDC ? *pDC : StoreAs<Coef>(rule.Apply(Wrap32(int64_t(c[0]) * ls[0])));
  // The DC-only path leaves the coefficient buffer unchanged.
  if (!hasAc) {
    add(B::Splat(DcResidual(dc)));
    return;
  }
  B d = ScaleBlock4x4(B::Load(c), ls, rule);
  // Must follow the scaling, which also processed position 0; set earlier, the DC would be scaled
  // a second time.
  SetDc(d, dc);
  const B r = InverseTransform4x4(d);
  // The caller's levels are replaced by the residual, so the same buffer cannot be dequantised
  // again.
  r.Store(c);
  add(r);
}

}  // namespace
}  // namespace zel::h264

using namespace zel;
using namespace zel::h264;

// ---- Flat 4x4 ----

ZelStatus zeliDequantTransformResidualAndAdd_H264_16s_C1I(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                                          uint8_t* pDst, int32_t predStep, int32_t dstStep, int32_t qp,
                                                          int32_t hasAC) {
  if (!pPred || !pDst) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // The coefficients may be absent only when the DC comes separately and there is no AC to read.
  if (!pCoeffs && (!pDC || hasAC)) return StatusNullPointer;
  FlatAdd4x4(Plane<const u8>::Bytes(pPred, predStep), Plane<u8>::Bytes(pDst, dstStep), pCoeffs, pDC, qp, hasAC != 0,
             true);
  return StatusOk;
}

ZelStatus zeliDequantTransformResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t step, const int16_t* pDC, int32_t hasAC,
                                                    int32_t qp) {
  if (!pSrcDst) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // The step is in bytes, and a row of four 16-bit values takes 8. An odd step is rounded down to
  // a whole number of values, 9 to 8.
  if (step < 8) return StatusBadStep;
  const Plane<i16> block = Plane<i16>::Bytes(pSrcDst, step & ~1);
  // Read before the block is overwritten. As in the other forms, a separate DC is already
  // dequantised.
  const i16 dc = pDC ? *pDC : Wrap16(int64_t(pSrcDst[0]) * FlatByClass(qp, 0));
  if (!hasAC) {
    const auto r = simd::Splat<simd::Vec<i16, 4>>(i16((dc + 32) >> 6));
    for (int i = 0; i < 4; ++i) simd::Store(block.Row(i), r);
    return StatusOk;
  }
  using B = Block4<Arith::Wrap16>;
  // Rows may lie apart in memory, so two rows of four are joined to fill one 8-lane vector.
  const auto rows = [&](int i) { return simd::Combine(simd::Load<4>(block.Row(i)), simd::Load<4>(block.Row(i + 1))); };
  // The products keep their low 16 bits. Position 0 is scaled along with the rest and then
  // replaced by dc, which has the same value unless pDC was given.
  B d{rows(0) * simd::Load<8>(kFlatDequant4x4[qp].data()), rows(2) * simd::Load<8>(kFlatDequant4x4[qp].data() + 8)};
  SetDc(d, dc);
  const B r = InverseTransform4x4(d);
  for (int i = 0; i < 4; ++i) simd::Store(block.Row(i), r.Row(i));
  return StatusOk;
}

// Adds the dequantised residual to the prediction's transform coefficients, requantises the sum
// with qs, dequantises it and transforms it back. The output in pSrcDst is therefore finished
// samples, not a residual.
ZelStatus zeliDequantTransformResidual_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredCoeffs,
                                                         const int16_t* pDC, int32_t hasAC, int32_t qp, int32_t qs,
                                                         int32_t useQsForResidual) {
  if (!pSrcDst || !pPredCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 51) || QpAbove(qs, 51)) return StatusOutOfRange;
  // This choice affects only the residual's dequantisation; the requantisation below uses qs in
  // either case.
  const int q = useQsForResidual ? qs : qp;
  // 32-bit wrapping lanes, as the products and sums of the definition wrap.
  using namespace simd;
  using W = Vec<i32, kLanes<i32>>;
  constexpr int n = W::kN;
  const auto widened = [](const i16* p) { return Widen<i32>(Load<n>(p)); };
  const int sh = 15 + qs / 6;
  i16 d[16];
  for (int k = 0; k < 16; k += n) {
    W residual =
        (widened(pSrcDst + k) * widened(kFlatDequant4x4[q].data() + k) * Load<n>(kSwitchingWeight4x4.data() + k)) >> 6;
    // Without AC, only lane 0 of the first vector survives. The prediction is still added at every
    // position, so the loop cannot be skipped.
    if (!hasAC) residual = k == 0 ? WithLane0(Zero<W>(), residual[0]) : Zero<W>();  // the DC alone
    const W s = widened(pPredCoeffs + k) + residual;
    // Quantises the magnitude, rounding to nearest. At qs 0, position 0, a sum of 100 gives (100 x
    // 13107 + 16384) >> 15 = 40.
    const W level = (Abs(s) * Load<n>(kSwitchingQuantByPosition[qs % 6].data() + k) + (1 << (sh - 1))) >> sh;
    const W value = level * widened(kFlatDequant4x4[qs].data() + k);
    // Restores the sign. A zero sum takes the negated branch, which does no harm because its level
    // is 0.
    Store(d + k, Truncate<i16>(Select(s > Zero<W>(), value, -value)));
  }
  // Replaces the DC computed by the loop, prediction included, so pDC must hold the final
  // dequantised value.
  if (pDC) d[0] = *pDC;
  using B = Block4<Arith::Wrap16>;
  using P = B::Pair;
  const B r = InverseTransform4x4(B::Load(d));
  // The prediction is already part of the sum, so nothing is added here; the clamp to 0..255
  // yields 8-bit samples held in 16-bit elements.
  const B clamped{simd::Clamp(r.r01, simd::Zero<P>(), simd::Splat<P>(255)),
                  simd::Clamp(r.r23, simd::Zero<P>(), simd::Splat<P>(255))};
  clamped.Store(pSrcDst);
  return StatusOk;
}

// ---- 4x4 with LevelScale ----

ZelStatus zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                        const int16_t* pDC, uint8_t* pDst, int32_t dstStep, int32_t qp,
                                                        int32_t hasAC, const int16_t* pLevelScale) {
  if (!pPred || !pDst || !pCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // pLevelScale points straight at the 16 entries to use. With a caller's table, qp selects only
  // the shift.
  const i16* ls = pLevelScale ? pLevelScale : kFlatLevelScale4x4[qp % 6].data();
  AddPred4x4<u8>(Plane<const u8>::Bytes(pPred, predStep), Plane<u8>::Bytes(pDst, dstStep), pCoeffs, pDC, hasAC != 0, ls,
                 LevelScaleRule::Of4x4(qp), 255);
  return StatusOk;
}

ZelStatus zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                        const int32_t* pDC, uint16_t* pDst, int32_t dstStep, int32_t qp,
                                                        int32_t hasAC, int32_t bitDepth, const int16_t* pLevelScale) {
  if (!pPred || !pCoeffs || !pDst) return StatusNullPointer;
  // H.264 extends the QP range by 6 for each bit above 8, so 14 bits give 51 + 36 = 87.
  if (QpAbove(qp, 87) || bitDepth < 9 || bitDepth > 14) return StatusOutOfRange;
  const i16* ls = pLevelScale ? pLevelScale : kFlatLevelScale4x4[qp % 6].data();
  // Steps arrive in bytes and are halved to count 16-bit samples. The sample maximum follows from
  // the depth: 10 bits give 1023.
  AddPred4x4<u16>(Plane<const u16>::Samples(pPred, predStep >> 1), Plane<u16>::Samples(pDst, dstStep >> 1), pCoeffs,
                  pDC, hasAC != 0, ls, LevelScaleRule::Of4x4(qp), (1 << bitDepth) - 1);
  return StatusOk;
}

// ---- DC blocks ----

ZelStatus zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  // 39 is the highest chroma QP for 8-bit video in H.264.
  return ChromaDc2x2(pSrcDst, qp, pLevelScale, 39);
}

ZelStatus zeliTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  // 39 plus 6 for each of the six extra bits of 14-bit video.
  return ChromaDc2x2(pSrcDst, qp, pLevelScale, 75);
}

ZelStatus zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  return ChromaDc2x4(pSrcDst, qp, pLevelScale, 39);
}

ZelStatus zeliTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  return ChromaDc2x4(pSrcDst, qp, pLevelScale, 75);
}

ZelStatus zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  return LumaDc4x4(pSrcDst, qp, pLevelScale, 51);
}

ZelStatus zeliTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t qp, const int16_t* pLevelScale) {
  return LumaDc4x4(pSrcDst, qp, pLevelScale, 87);
}

ZelStatus zeliTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t qp) {
  if (!pSrcDst) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  Hadamard2x2(pSrcDst, kNarrow);
  // The flat scale lacks the factor 16 of LevelScale, so the shift by 5 becomes a shift by 1. With
  // f = 3 and a scale of 11 the result is 33 >> 1 = 16. The product is formed in 64 bits and
  // wrapped only after the shift.
  for (int k = 0; k < 4; ++k) pSrcDst[k] = Wrap16((int64_t(pSrcDst[k]) * FlatChromaDcScale(qp)) >> 1);
  return StatusOk;
}

ZelStatus zeliTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t qp) {
  if (!pSrcDst) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // 16-bit wrapping lanes: each sum keeps its low 16 bits in any order. The rounding 2^(shift - 1) of shifts 1
  // and 2 is the shift itself.
  using B = Block4<Arith::Wrap16>;
  const B f = Hadamard4x4(B::Load(pSrcDst));
  // Below qp 12 this is a rounding right shift, by 2 and then by 1. From 12 up it is 0, and the
  // left shift is already part of FlatLumaDcScale.
  const int shift = FlatLumaDcShift(qp);
  const LevelScaleRule rule{shift, shift};
  const auto scale = simd::Splat<B::Pair>(i16(FlatLumaDcScale(qp)));
  B{ScaleLevels(f.r01, scale, rule), ScaleLevels(f.r23, scale, rule)}.Store(pSrcDst);
  return StatusOk;
}

ZelStatus zeliTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredDC, int32_t qp,
                                                         int32_t qs, int32_t isSI) {
  if (!pSrcDst || !pPredDC) return StatusNullPointer;
  if (QpAbove(qp, 51) || QpAbove(qs, 51)) return StatusOutOfRange;
  // The transform works in place, so the caller's constant prediction is copied first.
  i16 prediction[4] = {pPredDC[0], pPredDC[1], pPredDC[2], pPredDC[3]};
  Hadamard2x2(prediction, kNarrow);
  // For SI the residual is scaled with qs as well; the dequantisation after requantising uses qs
  // in both cases.
  const i32 a1 = FlatChromaDcScale(isSI ? qs : qp), a2 = FlatChromaDcScale(qs);
  const i32 m = kSwitchingQuant4x4[qs % 6][0];
  const int shift = qs / 6 + 16;
  i32 e[4];
  for (int i = 0; i < 4; ++i) {
    // The levels are already transform coefficients, so they are scaled and added to the
    // transformed prediction directly. The steps wrap to 32 bits one by one, so regrouping them
    // could change results for large input.
    const i32 t = Wrap32((Wrap32(int64_t(Wrap32(int64_t(pSrcDst[i]) * a1)) * 16) >> 5) + int64_t(prediction[i]));
    // Rounds the magnitude to nearest: at qs 0, t = 100 gives (100 x 13107 + 32768) >> 16 = 20.
    // The absolute value is taken in 64 bits because the most negative 32-bit t has no 32-bit
    // counterpart.
    const i32 u = Wrap32(int64_t(Wrap32(std::abs(int64_t(t)))) * m + (int64_t(1) << (shift - 1))) >> shift;
    const i32 scaled = Wrap32(int64_t(u) * a2);
    e[i] = Wrap16(t > 0 ? scaled : -int64_t(scaled));
  }
  Hadamard2x2(e, [](int64_t x) { return Wrap32(x); });
  // The halving comes after the second transform, on the full sums, so the bit it drops is lost
  // only once.
  for (int i = 0; i < 4; ++i) pSrcDst[i] = Wrap16(e[i] >> 1);
  return StatusOk;
}

// ---- 8x8 ----

ZelStatus zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                        uint8_t* pDst, int32_t dstStep) {
  if (!pPred || !pCoeffs || !pDst) return StatusNullPointer;
  Plane<const u8> pred = Plane<const u8>::Bytes(pPred, predStep);
  Plane<u8> dst = Plane<u8>::Bytes(pDst, dstStep);
  // Two rows at a time: one pack makes the bytes of both. The planes move down two rows a pass, so that each row
  // is addressed from a base and the step alone.
  const auto add = [&](const Block16& h) __attribute__((always_inline)) {
    using namespace simd;
    // pred and dst are captured by reference and move on with i, so the add can run only once per
    // call.
    for (int i = 0; i < 8; i += 2, pred = pred.At(0, 2), dst = dst.At(0, 2)) {
      // Rounding is applied only to the value being added; the stores below put the transform
      // output into pCoeffs before that step. Both prediction rows are read before either output
      // row is written.
      const auto sum = [&](int r) { return AddSaturated(Widen<i16>(Load<8>(pred.Row(r))), Round16(h[i + r])); };
      Store(pCoeffs + 8 * i, h[i]);
      Store(pCoeffs + 8 * i + 8, h[i + 1]);
      StoreHalves(dst.Row(0), dst.Row(1), ClampToBytesPerBlock(sum(0), sum(1)));
    }
  };
  InverseTransform8x8Low16(pCoeffs, add);
  return StatusOk;
}

ZelStatus zeliTransformInvAddPredLuma8x8_H264_32s16u_C1R(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                         uint16_t* pDst, int32_t dstStep, int32_t bitDepth) {
  if (!pPred || !pCoeffs || !pDst) return StatusNullPointer;
  const Plane<const u16> pred = Plane<const u16>::Samples(pPred, predStep >> 1);
  const Plane<u16> dst = Plane<u16>::Samples(pDst, dstStep >> 1);
  const Block8 h = InverseTransform8x8<false>(LoadBlock8(pCoeffs));
  // Keeps the transform output before rounding, so pCoeffs does not hold the final residual.
  StoreBlock8(pCoeffs, h);
  // The mask keeps the shift count within the 32-bit width.
  const i32 maxSample = i32((std::uint32_t(1) << (bitDepth & 31)) - 1);
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) {
      const Strip8 p = simd::Widen<i32>(simd::Load<kStrip8>(pred.Row(i) + kStrip8 * s));
      // The prediction is scaled by 64 so that one rounding shift serves the whole sum. With h =
      // 100 and p = 500 this is 32132 >> 6 = 502, the same as 500 + (132 >> 6). The clamp must
      // come before the narrowing to 16 bits, which would wrap values out of range.
      const Strip8 out =
          simd::Clamp((h[i][s] + (p << 6) + 32) >> 6, simd::Zero<Strip8>(), simd::Splat<Strip8>(maxSample));
      simd::Store(dst.Row(i) + kStrip8 * s, simd::BitCast<u16>(Wrap16Lanes(out)));
    }
  return StatusOk;
}
