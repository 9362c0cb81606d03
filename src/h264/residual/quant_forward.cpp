/*
 * Turns H.264 residual samples and DC coefficients into quantised levels, and reports how many are
 * nonzero and, for the forms with a scan table, the largest scan index among them. The exported
 * functions at the end forward to one of two templates, where the element type of the level buffer
 * selects 16-bit or 32-bit arithmetic. Both templates validate, transform (optionally for DC
 * blocks), derive shift, factor and offset from QP, then quantise and tally strip by strip. The
 * sign of the reported count carries the DC state, so its absolute value is the number of levels.
 * A failed check returns before anything is written.
 */
#include <zelvc/h264_residual.h>

#include <array>

#include "h264/residual/quant_forward.hpp"
#include "h264/residual/transform_forward.hpp"

namespace zel::h264 {
namespace {

using V32 = simd::Vec<std::int32_t, 4>;

// Rounding offsets of one level step 2^shift: about 1/3 for intra blocks, 1/6 for inter ones.
std::int32_t RoundingThird(int shift, bool intra) { return (std::int32_t(1) << shift) / (intra ? 3 : 6); }
// The same fractions as 682/2048 and 342/2048, scaled up to the step. At shift 16 the intra offset
// is 682 << 5 = 21824 where RoundingThird gives 21845, so exchanging the two can change a level on
// the border. The shift must be at least 11; the smallest used here is 12.
std::int32_t RoundingFixed(int shift, bool intra) { return (intra ? 682 : 342) << (shift - 11); }

// The 4x4 residual transform and quantiser. 16-bit levels come from a 16-bit transform (wrapping) and
// signed 32-bit quantisation; 32-bit levels from a 32-bit transform and unsigned 32-bit quantisation.
template <class Level>
void TransformQuant4x4(const std::int16_t* src, Level* dst, int qp, bool intra, const std::int16_t* scanIndex,
                       const std::int16_t* quantScale, std::int32_t* numLevels, std::int32_t* lastPos) {
  Rows4<simd::Vec<Level, 4>> rows;
  for (int r = 0; r < 4; ++r) {
    if constexpr (sizeof(Level) == 2)
      rows[r] = simd::Load<4>(src + 4 * r);
    else
      rows[r] = simd::Widen<std::int32_t>(simd::Load<4>(src + 4 * r));
  }
  ForwardTransform4x4(rows);
  // A caller's table gets 4 bits less shift, so its entries are on a scale 16 times smaller than
  // the built-in factors. At QP 28 without a table the shift is 4 + 15 = 19 and the factor row is
  // 4; an intra coefficient of 100 at position 0 gives (100 * 8192 + 174762) >> 19 = 1.
  const int shift = qp / 6 + (quantScale ? 11 : 15);
  const std::int32_t offset = RoundingThird(shift, intra);
  const std::int32_t* builtIn = kQuantFactor4x4.at[qp % 6];
  // Strips of one or two rows, as wide as a register of 32-bit lanes. Two-row strips of 16-bit levels take
  // rows 0 and 2, then 1 and 3, so that a pack of the two, which keeps to 16-byte blocks, is in raster order.
  constexpr int kStrip = kStrip32 >= 8 ? 8 : 4;
  constexpr int kApart = sizeof(Level) == 2 ? 2 : 1;
  using V = simd::Vec<std::int32_t, kStrip>;
  // Both tallies start at zero, so a block without nonzero levels reports last position 0, as does
  // one whose only level has scan index 0; the count tells them apart.
  LevelTally<kStrip> tally;
  std::array<V, 16 / kStrip> stored;
  for (int s = 0; s < 16 / kStrip; ++s) {
    // The first row of strip s: eight lanes of adjacent rows start at rows 0 and 2, while in the
    // other layouts strip s starts at row s.
    const int first = kStrip == 8 && kApart == 1 ? 2 * s : s;
    // The strip's values of a row-major 4x4 array.
    const auto rowsOf = [first](const auto* p) {
      if constexpr (kStrip == 4)
        return simd::Load<4>(p + 4 * first);
      else
        return simd::Combine(simd::Load<4>(p + 4 * first), simd::Load<4>(p + 4 * (first + kApart)));
    };
    const auto strip = [&] {
      if constexpr (kStrip == 4)
        return rows[first];
      else
        return simd::Combine(rows[first], rows[first + kApart]);
    }();
    // The caller's table has 16-bit entries and needs widening; the built-in one is already 32
    // bits wide. Factors and scan indices go through the same rowsOf, which keeps them in the lane
    // of their coefficient.
    const V factor = quantScale ? simd::Widen<std::int32_t>(rowsOf(quantScale)) : rowsOf(builtIn);
    const V scan = simd::Widen<std::int32_t>(rowsOf(scanIndex));
    if constexpr (sizeof(Level) == 2) {
      const V levels = QuantizeSigned(simd::Widen<std::int32_t>(strip), factor, offset, shift);
      // The stored low 16 bits, sign-extended so that the saturating pack keeps them.
      stored[s] = (levels << 16) >> 16;
      // Shifting out the high half tests just the bits that are stored: a level of 65536 is stored
      // as 0 and must not count.
      tally.Add(NonzeroMask(levels << 16), scan);
    } else {
      const V levels = QuantizeUnsigned(strip, factor, offset, shift);
      // Strips hold adjacent rows in this branch, so one store of 4 or 8 lanes lands in raster
      // order.
      simd::Store(dst + 4 * first, levels);
      tally.Add(NonzeroMask(levels), scan);
    }
  }
  if constexpr (sizeof(Level) == 2) {
    // With four lanes the two passes write rows 0 and 1, then 2 and 3; with eight lanes a single
    // pass writes all 16 levels. This must precede the count below, which takes its sign from
    // dst[0].
    for (int s = 0; s < 16 / kStrip; s += 2)
      simd::Store(dst + s * kStrip, simd::SaturateToInt16PerBlock(stored[s], stored[s + 1]));
  }
  *numLevels = dst[0] ? -tally.Count() : tally.Count();
  *lastPos = tally.Last();
}

// Checks the arguments and runs the 4x4 quantiser for the level type of pDst. pQuantScale may be
// null, which selects the built-in factors; the other pointers are required.
template <class Level>
ZelStatus TransformQuantFwd4x4(const std::int16_t* pSrc, Level* pDst, std::int32_t qp, std::int32_t* pNumLevels,
                               std::int32_t isIntra, const std::int16_t* pScanIndex, std::int32_t* pLastPos,
                               const std::int16_t* pQuantScale, std::int32_t maxQp) {
  if (!pSrc || !pDst || !pNumLevels || !pScanIndex || !pLastPos) return StatusNullPointer;
  // QP % 6 picks a factor row, so a negative QP has to stop here: -1 % 6 is -1 in C++, a row
  // before the table.
  if (qp < 0 || qp > maxQp) return StatusOutOfRange;
  TransformQuant4x4(pSrc, pDst, qp, isIntra != 0, pScanIndex, pQuantScale, pNumLevels, pLastPos);
  return StatusOk;
}

// ---- DC blocks ----

enum class DcBlock { Chroma2x2, Chroma2x4, Luma4x4 };

template <DcBlock Block>
inline constexpr int kDcCount = Block == DcBlock::Chroma2x2   ? 4
                                : Block == DcBlock::Chroma2x4 ? 8
                                                              : 16;

// The DC transforms of H.264 8.5.11 and 8.5.10 run forwards, in the lane type T (16-bit forms wrap; the
// 16-bit luma form forms its horizontal pass in 32 bits).
template <class T>
void TransformChromaDc2x2(const T* x, T* t) {
  // The 16-bit form sums in int and cuts the result to 16 bits: four inputs of 20000 make 80000,
  // stored as 14464. Outputs are written while x is still being read, so t must not overlap x.
  t[0] = T(x[0] + x[1] + x[2] + x[3]);
  t[1] = T(x[0] - x[1] + x[2] - x[3]);
  t[2] = T(x[0] + x[1] - x[2] - x[3]);
  t[3] = T(x[0] - x[1] - x[2] + x[3]);
}

template <class T>
void TransformChromaDc2x4(const T* x, T* t) {
  // Column 0 starts from the sum of the two values in a row, column 1 from their difference, and
  // the four results are then combined down the rows. Eight inputs of 1 give v = 2, 2, 2, 2 for
  // column 0, so t[0] = 8 and the other outputs are 0. Here too t must not overlap x.
  for (int column = 0; column < 2; ++column) {
    T v[4];
    for (int k = 0; k < 4; ++k) v[k] = T(column ? x[2 * k] - x[2 * k + 1] : x[2 * k] + x[2 * k + 1]);
    t[column] = T(v[0] + v[1] + v[2] + v[3]);
    t[2 + column] = T(v[0] + v[1] - v[2] - v[3]);
    t[4 + column] = T(v[0] - v[1] - v[2] + v[3]);
    t[6 + column] = T(v[0] - v[1] + v[2] - v[3]);
  }
}

template <class T>
void TransformLumaDc(const T* x, T* t) {
  Rows4<simd::Vec<T, 4>> rows = LoadRows4x4(x);
  Hadamard4(rows);  // down the columns
  Transpose4x4(rows);
  Rows4<V32> wide;
  for (int r = 0; r < 4; ++r) {
    if constexpr (sizeof(T) == 2)
      wide[r] = simd::Widen<std::int32_t>(rows[r]);
    else
      wide[r] = rows[r];
  }
  Hadamard4(wide);  // along the rows
  // Undoes the transpose between the passes, so the output is in raster order again.
  simd::Transpose(wide);
  for (int r = 0; r < 4; ++r) {
    // Halving comes before narrowing because the sum can exceed 16 bits: 40000 becomes 20000,
    // whereas narrowing first would make it -25536. The shift rounds towards minus infinity, so -3
    // becomes -2.
    const V32 halved = wide[r] >> 1;
    if constexpr (sizeof(T) == 2)
      simd::Store(t + 4 * r, Narrow<std::int16_t>(halved));
    else
      simd::Store(t + 4 * r, halved);
  }
}

// Quantises `Count` transformed DC values into levels. The 16-bit forms work in signed 32 bits and count a
// level by its stored 16 bits (2x2) or its full value; the 32-bit forms take a 64-bit product.
template <DcBlock Block, class T>
void QuantizeDc(const T* transformed, T* levels, std::int32_t factor, std::int32_t offset, int shift,
                const std::int16_t* scanIndex, std::int32_t* numLevels, std::int32_t* lastPos) {
  constexpr int kCount = kDcCount<Block>;
  // The 64-bit products limit the 32-bit forms to the 64-bit lanes of a register. The cap of 4 is
  // the size of the smallest block, so that a strip does not read past it.
  constexpr int kStrip = sizeof(T) == 2 ? 4 : (kStrip64 < 4 ? kStrip64 : 4);
  using V = simd::Vec<std::int32_t, kStrip>;
  LevelTally<kStrip> tally;
  for (int i = 0; i < kCount; i += kStrip) {
    // Without a scan table the indices are zero, which leaves the last position at 0.
    const V scan = scanIndex ? simd::Widen<std::int32_t>(simd::Load<kStrip>(scanIndex + i)) : simd::Zero<V>();
    if constexpr (sizeof(T) == 2) {
      const V level = QuantizeSigned(simd::Widen<std::int32_t>(simd::Load<kStrip>(transformed + i)),
                                     simd::Splat<V>(factor), offset, shift);
      const auto stored = Narrow<std::int16_t>(level);
      simd::Store(levels + i, stored);
      // The two tests differ once a level outgrows 16 bits: with a table factor of 8192 at shift
      // 12, -32768 gives -65536, stored as 0. The 2x2 form does not count it, the others do.
      tally.Add(NonzeroMask(Block == DcBlock::Chroma2x2 ? simd::Widen<std::int32_t>(stored) : level), scan);
    } else {
      const V level = QuantizeWide(simd::Load<kStrip>(transformed + i), simd::Splat<V>(factor), offset, shift);
      simd::Store(levels + i, level);
      tally.Add(NonzeroMask(level), scan);
    }
  }
  // The chroma forms negate the count for a nonzero DC level, the luma forms for a nonzero transformed DC.
  const bool dc = Block == DcBlock::Luma4x4 ? transformed[0] != 0 : levels[0] != 0;
  *numLevels = dc ? -tally.Count() : tally.Count();
  if (lastPos) *lastPos = tally.Last();
}

// pSrcDst supplies the input of the transform and receives the levels; pTransformed keeps the
// unquantised coefficients. The two must be separate buffers, since the luma form reads
// transformed[0] again after the levels are stored.
template <DcBlock Block, class T>
ZelStatus TransformQuantFwdDc(T* pSrcDst, T* pTransformed, std::int32_t qp, std::int32_t* pNumLevels,
                              std::int32_t isIntra, std::int32_t doTransform, const std::int16_t* pScanIndex,
                              std::int32_t* pLastPos, const std::int16_t* pQuantScale) {
  constexpr bool kLuma = Block == DcBlock::Luma4x4;
  if (!pSrcDst || !pTransformed || !pNumLevels) return StatusNullPointer;
  if (kLuma && (!pScanIndex || !pLastPos)) return StatusNullPointer;
  // These limits also keep the rounding step within 32 bits: the largest shift is 87 / 6 + 16 =
  // 30.
  const std::int32_t maxQp = sizeof(T) == 2 ? (kLuma ? 51 : 39) : (kLuma ? 87 : 75);
  if (qp < 0 || qp > maxQp) return StatusOutOfRange;
  // Without the transform, pTransformed is an input and must already hold the coefficients; the
  // old contents of pSrcDst are then just overwritten.
  if (doTransform) {
    if constexpr (Block == DcBlock::Chroma2x2) TransformChromaDc2x2(pSrcDst, pTransformed);
    if constexpr (Block == DcBlock::Chroma2x4) TransformChromaDc2x4(pSrcDst, pTransformed);
    if constexpr (kLuma) TransformLumaDc(pSrcDst, pTransformed);
  }
  // The 2x4 chroma DC is quantised at QP + 3, as H.264 has it for 4:2:2. QP 10 becomes 13, which
  // gives shift 2 + 16 = 18 and factor row 1. The range check above applies to the QP before this
  // step.
  const int quantQp = Block == DcBlock::Chroma2x4 ? qp + 3 : qp;
  const int shift = quantQp / 6 + (pQuantScale ? 12 : 16);
  // One factor serves the whole block, that of position 0, so a caller's table is read at its
  // first entry only.
  const std::int32_t factor = pQuantScale ? pQuantScale[0] : kQuantCoef4x4[quantQp % 6][0];
  // Luma DC blocks occur only in Intra 16x16 macroblocks, so they take the intra offset whatever
  // isIntra says.
  const bool intra = kLuma || isIntra != 0;
  // The 2x4 form uses the fixed-point offset with or without a table, the luma form only with one,
  // and the 2x2 form not at all.
  const std::int32_t offset =
      Block == DcBlock::Chroma2x4 || (kLuma && pQuantScale) ? RoundingFixed(shift, intra) : RoundingThird(shift, intra);
  QuantizeDc<Block>(pTransformed, pSrcDst, factor, offset, shift, pScanIndex, pNumLevels, pLastPos);
  return StatusOk;
}

}  // namespace
}  // namespace zel::h264

using zel::h264::DcBlock;

// 16-bit levels, QP 0 to 51.
ZelStatus zeliTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t QP, int32_t* pNumLevels,
                                               int32_t isIntra, const int16_t* pScanIndex, int32_t* pLastPos,
                                               const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwd4x4(pSrc, pDst, QP, pNumLevels, isIntra, pScanIndex, pLastPos, pQuantScale, 51);
}

// 32-bit levels from the same 16-bit residual, QP 0 to 87.
ZelStatus zeliTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, int32_t QP, int32_t* pNumLevels,
                                                  int32_t isIntra, const int16_t* pScanIndex, int32_t* pLastPos,
                                                  const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwd4x4(pSrc, pDst, QP, pNumLevels, isIntra, pScanIndex, pLastPos, pQuantScale, 87);
}

// The chroma DC forms pass no scan table and report no last position. QP runs from 0 to 39.
ZelStatus zeliTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                        int32_t* pNumLevels, int32_t isIntra, int32_t doTransform,
                                                        const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Chroma2x2>(pSrcDst, pTransformed, QP, pNumLevels, isIntra, doTransform,
                                                            nullptr, nullptr, pQuantScale);
}

// With 32-bit coefficients QP may go up to 75.
ZelStatus zeliTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                        int32_t* pNumLevels, int32_t isIntra, int32_t doTransform,
                                                        const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Chroma2x2>(pSrcDst, pTransformed, QP, pNumLevels, isIntra, doTransform,
                                                            nullptr, nullptr, pQuantScale);
}

// QP is passed without the 3 that the 2x4 form adds itself.
ZelStatus zeliTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                        int32_t* pNumLevels, int32_t isIntra, int32_t doTransform,
                                                        const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Chroma2x4>(pSrcDst, pTransformed, QP, pNumLevels, isIntra, doTransform,
                                                            nullptr, nullptr, pQuantScale);
}

ZelStatus zeliTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                        int32_t* pNumLevels, int32_t isIntra, int32_t doTransform,
                                                        const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Chroma2x4>(pSrcDst, pTransformed, QP, pNumLevels, isIntra, doTransform,
                                                            nullptr, nullptr, pQuantScale);
}

// Takes no intra flag, and needs both the scan table and pLastPos. QP runs from 0 to 51.
ZelStatus zeliTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                      int32_t* pNumLevels, int32_t doTransform,
                                                      const int16_t* pScanIndex, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Luma4x4>(pSrcDst, pTransformed, QP, pNumLevels, 1, doTransform,
                                                          pScanIndex, pLastPos, pQuantScale);
}

// The 32-bit luma form, for QP 0 to 87.
ZelStatus zeliTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                      int32_t* pNumLevels, int32_t doTransform,
                                                      const int16_t* pScanIndex, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  return zel::h264::TransformQuantFwdDc<DcBlock::Luma4x4>(pSrcDst, pTransformed, QP, pNumLevels, 1, doTransform,
                                                          pScanIndex, pLastPos, pQuantScale);
}
