/*
 * Builds the H.264 scaling tables from a weight list and uses such tables to quantise and
 * dequantise 8x8 blocks. The two generators fill a LevelScale and a QuantScale table in raster
 * order for one remainder qp % 6; the quantiser multiplies by QuantScale, the dequantiser by
 * LevelScale. The quotient qp / 6 enters just there, as a shift, so one pair of tables serves
 * every qp with the same remainder. The exported functions at the end forward to the code above
 * them, where the pointer type selects the 16-bit or 32-bit form. Arguments are checked before
 * anything is written, so a failed call leaves the outputs untouched.
 */
#include <zelvc/h264_residual.h>

#include <cstddef>

#include "h264/residual/norm_adjust.hpp"
#include "h264/residual/quant_forward.hpp"

namespace zel::h264 {
namespace {

// LevelScale = weight x normAdjust (H.264 8.5.9) and QuantScale = floor(QuantCoef / weight); a weight of
// 0 gives LevelScale 0 and QuantScale 1.
void ScalePair(int weight, int normAdjust, std::int32_t quantCoef, std::int16_t* levelScale, std::int16_t* quantScale) {
  *levelScale = std::int16_t(weight * normAdjust);
  *quantScale = std::int16_t(weight ? quantCoef / weight : 1);
}

ZelStatus GenScaleLevel4x4(const std::uint8_t* pScalingList, std::int16_t* pLevelScale, std::int16_t* pQuantScale,
                           std::int32_t qpMod6) {
  if (!pScalingList || !pLevelScale || !pQuantScale) return StatusNullPointer;
  if (qpMod6 < 0 || qpMod6 > 5) return StatusOutOfRange;
  // The list is read in raster order, not scan order: p = 6 is row 1, column 2. A weight of 16
  // with a normAdjust of 10 gives a LevelScale of 160.
  for (int p = 0; p < 16; ++p)
    ScalePair(pScalingList[p], NormAdjust4x4(qpMod6, p), kQuantCoef4x4[qpMod6][NormClass4x4(p / 4, p % 4)],
              pLevelScale + p, pQuantScale + p);
  return StatusOk;
}

ZelStatus GenScaleLevel8x8(const std::uint8_t* pScalingList, std::int32_t listStep, std::int16_t* pLevelScale,
                           std::int16_t* pQuantScale, std::int32_t qpMod6) {
  if (!pScalingList || !pLevelScale || !pQuantScale) return StatusNullPointer;
  // A bad remainder is StatusBadQuant here but StatusOutOfRange in the 4x4 generator, so callers
  // cannot test both for one code.
  if (qpMod6 < 0 || qpMod6 > 5) return StatusBadQuant;
  for (int i = 0; i < 8; ++i) {
    // The step counts bytes between list rows and is widened before the pointer moves. Both output
    // tables are packed, eight entries to a row, whatever the step.
    const std::uint8_t* row = pScalingList + i * std::ptrdiff_t(listStep);
    for (int j = 0; j < 8; ++j)
      ScalePair(row[j], NormAdjust8x8(qpMod6, 8 * i + j), kQuantCoef8x8[qpMod6][NormClass8x8(i, j)],
                pLevelScale + 8 * i + j, pQuantScale + 8 * i + j);
  }
  return StatusOk;
}

// ---- 8x8 quantisation and dequantisation ----

// The forward 8x8 quantiser: the rounding offset is 682 / 4096 (intra) or 342 / 4096 (inter) of a level
// step 2^(q + 12). 16-bit levels use signed 32-bit arithmetic and keep their low 16 bits; 32-bit levels take
// a 64-bit product.
template <class Coeff>
void QuantLuma8x8(const Coeff* src, Coeff* dst, int qpDiv6, bool intra, const std::int16_t* scanIndex,
                  const std::int16_t* quantScale, std::int32_t* pNonzeroCount, std::int32_t* pLastScanIndex) {
  // The strip must divide 64, or the last load would run past the block. 32-bit levels use the
  // strip meant for 64-bit products.
  constexpr int kStrip = sizeof(Coeff) == 2 ? kStrip32 : kStrip64;
  using V = simd::Vec<std::int32_t, kStrip>;
  const int shift = qpDiv6 + 12;
  // The offset grows with the shift, so the rounding fraction is the same for each qpDiv6. At
  // qpDiv6 = 0 the step is 4096 and the offset 1364 for intra, about a third, or 684 for inter,
  // about a sixth.
  const std::int32_t offset = (intra ? 682 : 342) << (qpDiv6 + 1);
  // Gathers the results of all strips. The count is negated at the end when the first level is
  // nonzero: five nonzero levels including dst[0] are reported as -5, without it as 5.
  LevelTally<kStrip> tally;
  for (int k = 0; k < 64; k += kStrip) {
    const V factor = simd::Widen<std::int32_t>(simd::Load<kStrip>(quantScale + k));
    const V scan = simd::Widen<std::int32_t>(simd::Load<kStrip>(scanIndex + k));
    V level;
    if constexpr (sizeof(Coeff) == 2) {
      level = QuantizeSigned(simd::Widen<std::int32_t>(simd::Load<kStrip>(src + k)), factor, offset, shift);
      simd::Store(dst + k, Narrow<std::int16_t>(level));
    } else {
      level = QuantizeWide(simd::Load<kStrip>(src + k), factor, offset, shift);
      simd::Store(dst + k, level);
    }
    // The loop runs in raster order, so each level is paired with its scan position from scanIndex
    // to find the last one in scan order.
    tally.Add(NonzeroMask(level), scan);
  }
  *pNonzeroCount = dst[0] ? -tally.Count() : tally.Count();
  *pLastScanIndex = tally.Last();
}

template <class Coeff>
ZelStatus QuantLuma8x8Checked(const Coeff* pSrc, Coeff* pDst, std::int32_t qpDiv6, std::int32_t isIntra,
                              const std::int16_t* pScanIndex, const std::int16_t* pQuantScale,
                              std::int32_t* pNonzeroCount, std::int32_t* pLastScanIndex) {
  if (!pSrc || !pDst || !pScanIndex || !pQuantScale || !pNonzeroCount || !pLastScanIndex) return StatusNullPointer;
  // The quotient limit keeps the shift at 20 or less for 16-bit coefficients and 26 or less for
  // 32-bit ones.
  if (qpDiv6 < 0 || qpDiv6 > (sizeof(Coeff) == 2 ? 8 : 14)) return StatusBadQuant;
  QuantLuma8x8(pSrc, pDst, qpDiv6, isIntra != 0, pScanIndex, pQuantScale, pNonzeroCount, pLastScanIndex);
  return StatusOk;
}

// The 8x8 scaling of H.264 8.5.13.1: level x LevelScale in 32 bits (wrapping), shifted left by q - 6 or
// rounded right by 6 - q; 16-bit coefficients keep the low 16 bits.
template <class Coeff>
ZelStatus DequantLuma8x8(Coeff* pSrcDst, std::int32_t qpDiv6, const std::int16_t* pLevelScale) {
  if (!pSrcDst || !pLevelScale) return StatusNullPointer;
  if (qpDiv6 < 0 || qpDiv6 > (sizeof(Coeff) == 2 ? 8 : 14)) return StatusBadQuant;
  using V = simd::Vec<std::int32_t, kStrip32>;
  for (int k = 0; k < 64; k += kStrip32) {
    // Even 16-bit coefficients are widened before the product, which can leave 16 bits: 300 x 160
    // is 48000.
    V c;
    if constexpr (sizeof(Coeff) == 2)
      c = simd::Widen<std::int32_t>(simd::Load<kStrip32>(pSrcDst + k));
    else
      c = simd::Load<kStrip32>(pSrcDst + k);
    const V product = c * simd::Widen<std::int32_t>(simd::Load<kStrip32>(pLevelScale + k));
    // Splitting at 6 keeps both shift counts from going negative. At qpDiv6 = 4 a product of 10
    // becomes (10 + 2) >> 2 = 3; at 8 it becomes 10 << 2 = 40.
    const V scaled =
        qpDiv6 >= 6 ? product << (qpDiv6 - 6) : (product + (std::int32_t(1) << (5 - qpDiv6))) >> (6 - qpDiv6);
    if constexpr (sizeof(Coeff) == 2)
      simd::Store(pSrcDst + k, Narrow<std::int16_t>(scaled));
    else
      simd::Store(pSrcDst + k, scaled);
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliGenScaleLevel4x4_H264_8u16s_C1(const uint8_t* pScalingList, int16_t* pLevelScale, int16_t* pQuantScale,
                                             int32_t qpMod6) {
  return zel::h264::GenScaleLevel4x4(pScalingList, pLevelScale, pQuantScale, qpMod6);
}

ZelStatus zeliGenScaleLevel8x8_H264_8u16s_D2(const uint8_t* pScalingList, int32_t listStep, int16_t* pLevelScale,
                                             int16_t* pQuantScale, int32_t qpMod6) {
  return zel::h264::GenScaleLevel8x8(pScalingList, listStep, pLevelScale, pQuantScale, qpMod6);
}

ZelStatus zeliQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t qpDiv6, int32_t isIntra,
                                       const int16_t* pScanIndex, const int16_t* pQuantScale, int32_t* pNonzeroCount,
                                       int32_t* pLastScanIndex) {
  return zel::h264::QuantLuma8x8Checked(pSrc, pDst, qpDiv6, isIntra, pScanIndex, pQuantScale, pNonzeroCount,
                                        pLastScanIndex);
}

ZelStatus zeliQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t qpDiv6, int32_t isIntra,
                                       const int16_t* pScanIndex, const int16_t* pQuantScale, int32_t* pNonzeroCount,
                                       int32_t* pLastScanIndex) {
  return zel::h264::QuantLuma8x8Checked(pSrc, pDst, qpDiv6, isIntra, pScanIndex, pQuantScale, pNonzeroCount,
                                        pLastScanIndex);
}

// Works in place: the levels are overwritten by the scaled coefficients, so a caller that still
// needs them must copy them first.
ZelStatus zeliQuantLuma8x8Inv_H264_16s_C1I(int16_t* pSrcDst, int32_t qpDiv6, const int16_t* pLevelScale) {
  return zel::h264::DequantLuma8x8(pSrcDst, qpDiv6, pLevelScale);
}

ZelStatus zeliQuantInvLuma8x8_H264_32s_C1I(int32_t* pSrcDst, int32_t qpDiv6, const int16_t* pLevelScale) {
  return zel::h264::DequantLuma8x8(pSrcDst, qpDiv6, pLevelScale);
}
