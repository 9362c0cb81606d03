#include <zelvc/h264_residual.h>

#include "h264/residual/quant_forward.hpp"
#include "h264/residual/transform_forward.hpp"

namespace zel::h264 {
namespace {

using V16 = simd::Vec<std::int16_t, 4>;
using V32 = simd::Vec<std::int32_t, 4>;

// The largest level magnitude these quantisers let through: the largest that CAVLC's level_prefix 15
// codes without an escape.
constexpr std::int32_t kLevelLimit = 2063;

// Four levels of 16-bit values x: |x| taken in 16 bits (-32768 stays), times the factor plus the offset as
// an unsigned 32-bit value, shifted and saturated to 32767, the sign of x restored. `tooLarge` tells
// whether a magnitude exceeds the limit.
V16 QuantizeLimited(V16 x, V32 factor, std::int32_t offset, int shift, bool& tooLarge) {
  const auto sum = simd::BitCast<std::uint32_t>(simd::Widen<std::int32_t>(simd::Abs(x)) * factor + offset);
  const auto magnitude = simd::Min(sum >> shift, simd::Splat<simd::Vec<std::uint32_t, 4>>(32767));
  tooLarge = ReduceMax(magnitude) > std::uint32_t(kLevelLimit);
  const V16 m = Narrow<std::int16_t>(simd::BitCast<std::int32_t>(magnitude));
  return simd::Select(x < simd::Zero<V16>(), -m, m);
}

std::int32_t Offset(int shift, bool intra) { return (std::int32_t(1) << shift) / (intra ? 3 : 6); }

// The count of nonzero levels, negated for a nonzero DC level, and the largest scan index among them.
struct ByteTally {
  LevelTally<4> tally;
  void Add(V16 levels, const std::int16_t* scanIndex) {
    tally.Add(NonzeroMask(simd::Widen<std::int32_t>(levels)),
              scanIndex ? simd::Widen<std::int32_t>(simd::Load<4>(scanIndex)) : simd::Zero<V32>());
  }
  void Store(std::int16_t dc, std::int8_t* pNumLevels, std::uint8_t* pLastPos) const {
    *pNumLevels = std::int8_t(dc ? -tally.Count() : tally.Count());
    if (pLastPos) *pLastPos = std::uint8_t(tally.Last() & 0x7F);
  }
};

// The luma DC transform with saturating 16-bit steps: the vertical pass saturates every sum and difference,
// the horizontal pass its pair sums x and y and each step of the halved (x + y) / 2 and (x - y) / 2.
void TransformLumaDcSaturating(const std::int16_t* src, std::int16_t* dst) {
  using simd::AddSaturated;
  using simd::SubSaturated;
  Rows4<V16> r = LoadRows4x4(src);
  const V16 s0 = AddSaturated(r[0], r[1]), s1 = AddSaturated(r[2], r[3]);
  const V16 d0 = SubSaturated(r[0], r[1]), d1 = SubSaturated(r[2], r[3]);
  r = {AddSaturated(s0, s1), SubSaturated(s0, s1), SubSaturated(d0, d1), AddSaturated(d0, d1)};
  Transpose4x4(r);
  const auto halfSum = [](V16 x, V16 y) { return AddSaturated(AddSaturated(x, y & 1) >> 1, y >> 1); };
  const auto halfDifference = [](V16 x, V16 y) { return SubSaturated(SubSaturated(x, y & 1) >> 1, y >> 1); };
  const V16 x0 = AddSaturated(r[0], r[1]), y0 = AddSaturated(r[2], r[3]);
  const V16 x1 = SubSaturated(r[0], r[1]), y1 = SubSaturated(r[2], r[3]);
  r = {halfSum(x0, y0), halfDifference(x0, y0), halfDifference(x1, y1), halfSum(x1, y1)};
  Transpose4x4(r);
  for (int i = 0; i < 4; ++i) simd::Store(dst + 4 * i, r[i]);
}

ZelStatus QuantChromaDc(std::int16_t* pSrcDst, std::int16_t* pTransformed, std::int32_t qp, std::int8_t* pNumLevels,
                        std::uint8_t isIntra, std::uint8_t doTransform) {
  if (!pSrcDst || !pTransformed || !pNumLevels) return StatusNullPointer;
  if (qp < 0 || qp > 39) return StatusOutOfRange;
  if (doTransform) {
    const V16 x = simd::Load<4>(pSrcDst);
    pTransformed[0] = std::int16_t(x[0] + x[1] + x[2] + x[3]);
    pTransformed[1] = std::int16_t(x[0] - x[1] + x[2] - x[3]);
    pTransformed[2] = std::int16_t(x[0] + x[1] - x[2] - x[3]);
    pTransformed[3] = std::int16_t(x[0] - x[1] - x[2] + x[3]);
  }
  const int shift = qp / 6 + 16;
  bool tooLarge;
  const V16 levels = QuantizeLimited(simd::Load<4>(pTransformed), simd::Splat<V32>(kQuantCoef4x4[qp % 6][0]),
                                     Offset(shift, isIntra != 0), shift, tooLarge);
  simd::Store(pSrcDst, levels);
  ByteTally tally;
  tally.Add(levels, nullptr);
  tally.Store(levels[0], pNumLevels, nullptr);
  return tooLarge ? StatusLevelTooLarge : StatusOk;
}

// Quantises four rows of four values into pSrcDst, stopping before the first row with a level above the
// limit.
ZelStatus QuantRows(const Rows4<V16>& rows, std::int16_t* pSrcDst, const std::int32_t* factors, std::int32_t offset,
                    int shift, const std::int16_t* pScanIndex, std::int8_t* pNumLevels, std::uint8_t* pLastPos) {
  ByteTally tally;
  V16 dc = simd::Zero<V16>();
  for (int r = 0; r < 4; ++r) {
    bool tooLarge;
    const V16 levels = QuantizeLimited(rows[r], simd::Load<4>(factors + 4 * r), offset, shift, tooLarge);
    if (tooLarge) return StatusLevelTooLarge;
    simd::Store(pSrcDst + 4 * r, levels);
    tally.Add(levels, pScanIndex + 4 * r);
    if (r == 0) dc = levels;
  }
  tally.Store(dc[0], pNumLevels, pLastPos);
  return StatusOk;
}

ZelStatus QuantLumaDc(std::int16_t* pSrcDst, std::int16_t* pTransformed, std::int32_t qp, std::int8_t* pNumLevels,
                      std::uint8_t doTransform, const std::int16_t* pScanIndex, std::uint8_t* pLastPos) {
  if (!pSrcDst || !pTransformed || !pNumLevels || !pScanIndex || !pLastPos) return StatusNullPointer;
  if (qp < 0 || qp > 51) return StatusOutOfRange;
  if (doTransform) TransformLumaDcSaturating(pSrcDst, pTransformed);
  const int shift = qp / 6 + 16;
  std::int32_t factors[16];
  for (int i = 0; i < 16; ++i) factors[i] = kQuantCoef4x4[qp % 6][0];
  return QuantRows(LoadRows4x4<std::int16_t>(pTransformed), pSrcDst, factors, Offset(shift, true), shift, pScanIndex,
                   pNumLevels, pLastPos);
}

ZelStatus QuantResidual(std::int16_t* pSrcDst, std::int32_t qp, std::int8_t* pNumLevels, std::uint8_t isIntra,
                        const std::int16_t* pScanIndex, std::uint8_t* pLastPos) {
  if (!pSrcDst || !pNumLevels || !pScanIndex || !pLastPos) return StatusNullPointer;
  if (qp < 0 || qp > 51) return StatusOutOfRange;
  Rows4<V16> rows = LoadRows4x4<std::int16_t>(pSrcDst);
  ForwardTransform4x4(rows);
  // Rows at and after a row over the limit keep the transform coefficients.
  for (int r = 0; r < 4; ++r) simd::Store(pSrcDst + 4 * r, rows[r]);
  const int shift = qp / 6 + 15;
  return QuantRows(rows, pSrcDst, kQuantFactor4x4.at[qp % 6], Offset(shift, isIntra != 0), shift, pScanIndex,
                   pNumLevels, pLastPos);
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                  int8_t* pNumLevels, uint8_t isIntra, uint8_t doTransform) {
  return zel::h264::QuantChromaDc(pSrcDst, pTransformed, QP, pNumLevels, isIntra, doTransform);
}

ZelStatus zeliTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP, int8_t* pNumLevels,
                                                uint8_t doTransform, const int16_t* pScanIndex, uint8_t* pLastPos) {
  return zel::h264::QuantLumaDc(pSrcDst, pTransformed, QP, pNumLevels, doTransform, pScanIndex, pLastPos);
}

ZelStatus zeliTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t QP, int8_t* pNumLevels, uint8_t isIntra,
                                                  const int16_t* pScanIndex, uint8_t* pLastPos) {
  return zel::h264::QuantResidual(pSrcDst, QP, pNumLevels, isIntra, pScanIndex, pLastPos);
}
