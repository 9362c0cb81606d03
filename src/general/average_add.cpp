// Block averaging and residual addition: sinks on the half-sample predictor that average the prediction
// into the destination or add a 16-bit residual to it.
#include <zelvc/general.h>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using simd::Vec;

// The kernels return StatusOk, so that an export ends in a jump to its kernel.

// (P + D + 1) >> 1 into the destination, P predicted from src.
template <int Width, int Height, HalfSample Kind>
ZelStatus AverageHalfSample(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* srcDst,
                            std::int32_t srcDstStep, int roundDown) {
  // The sink reads each destination row just before overwriting it, so the old samples enter the
  // mean. roundDown affects the prediction alone; this second mean rounds up whatever its value: P
  // = 10 and D = 13 give (10 + 13 + 1) >> 1 = 12.
  const auto out = Plane<std::uint8_t>::Bytes(srcDst, srcDstStep);
  PredictHalfSample<Width, Kind>(
      Plane<const std::uint8_t>::Bytes(src, srcStep), Height, roundDown,
      [out](int y, auto row) { simd::Store(out.Row(y), simd::AverageUp(row, simd::Load<Width>(out.Row(y)))); });
  return StatusOk;
}

// (S1 + S2 + 1) >> 1 into dst.
template <int Side>
void AverageBlocks(const std::uint8_t* src1, std::int32_t src1Step, const std::uint8_t* src2, std::int32_t src2Step,
                   std::uint8_t* dst, std::int32_t dstStep) {
  // With the Full kind the predicted row is the row of src1 itself, so the predictor serves here
  // as the row loop. Row y of src2 is loaded before row y of dst is stored, which lets dst be the
  // src2 block itself at the same step.
  const auto other = Plane<const std::uint8_t>::Bytes(src2, src2Step);
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  PredictHalfSample<Side, HalfSample::Full>(
      Plane<const std::uint8_t>::Bytes(src1, src1Step), Side, 0,
      [=](int y, auto row) { simd::Store(out.Row(y), simd::AverageUp(row, simd::Load<Side>(other.Row(y)))); });
}

// Clamp(Wrap16(P + R)) of an 8-wide prediction and residual row: the sum wraps in 16 bits, then saturates
// to bytes.
inline Vec<std::uint8_t, 8> AddResidualRow(Vec<std::uint8_t, 8> prediction, Vec<std::int16_t, 8> residual) {
  // Widening to signed 16 bits lets negative residuals subtract. P = 200 and R = 100 give 300,
  // stored as 255. P = 255 and R = 32767 give 33022, which wraps to -32514 and is stored as 0; a
  // saturating add would store 255 instead.
  return simd::ClampToBytes(simd::Widen<std::int16_t>(prediction) + residual);
}

// 8x8: P predicted from ref, plus the residual rows at residualStep bytes, into dst.
template <HalfSample Kind>
ZelStatus AddHalfSample(const std::int16_t* residual, std::int32_t residualStep, const std::uint8_t* ref,
                        std::int32_t refStep, std::uint8_t* dst, std::int32_t dstStep, int roundDown) {
  // The residual step counts bytes, not values: tightly packed rows of eight 16-bit values are 16
  // apart.
  const auto r = Plane<const std::int16_t>::Bytes(residual, residualStep);
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  PredictHalfSample<8, Kind>(Plane<const std::uint8_t>::Bytes(ref, refStep), 8, roundDown, [=](int y, auto row) {
    simd::Store(out.Row(y), AddResidualRow(row, simd::Load<8>(r.Row(y))));
  });
  return StatusOk;
}

using AverageKernel = ZelStatus (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, int);
using AddKernel = ZelStatus (*)(const std::int16_t*, std::int32_t, const std::uint8_t*, std::int32_t, std::uint8_t*,
                                std::int32_t, int);

// The index is cast straight to the enum, so the order of the table follows the numeric values of
// HalfSample, and a caller's index must lie in 0..3. The kind is fixed at compile time in each
// instance, while roundDown stays a run-time argument.
template <int Width, int Height>
constexpr auto kAverages = KernelTable<4>([]<int I> {
  return AverageKernel(&AverageHalfSample<Width, Height, HalfSample(I)>);
});

// The block size is 8x8 throughout, so the kind is the only thing this table selects.
constexpr auto kAdds = KernelTable<4>([]<int I> { return AddKernel(&AddHalfSample<HalfSample(I)>); });

// The same at any position: one kernel, the position a value (AnyPositionRows); the mean taken in 16 bits.
// For blocks 8 wide: 16-wide rows take twice the work in 16-bit lanes as in bytes, and their 16 rows share
// the one table call.
template <int Width, int Height>
ZelStatus AverageAnyPosition(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* srcDst,
                             std::int32_t srcDstStep, int kind, int roundDown) {
  const auto out = Plane<std::uint8_t>::Bytes(srcDst, srcDstStep);
  // Next takes no row number: the object keeps its own place in the source. The loop must
  // therefore call it once per row, from the top down, to stay in step with y.
  AnyPositionRows<Width> rows(Plane<const std::uint8_t>::Bytes(src, srcStep), kind, roundDown);
  for (int y = 0; y < Height; ++y) {
    // The predicted row arrives in 16-bit lanes, so the destination row is widened to match before
    // the two are averaged. The bit cast below only changes the lane type to the signed one that
    // the clamp takes.
    const auto mean = simd::AverageUp(rows.Next(), simd::Widen<std::uint16_t>(simd::Load<Width>(out.Row(y))));
    simd::Store(out.Row(y), simd::ClampToBytes(simd::BitCast<std::int16_t>(mean)));  // 0..255: nothing clamps
  }
  return StatusOk;
}

template <int Width, int Height>
ZelStatus InterpolateAverage(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* srcDst,
                             std::int32_t srcDstStep, std::int32_t hpFlags, std::int32_t roundMode) {
  // The kernels do not test their pointers, so the test has to come before either route. Steps are
  // passed on unchecked.
  if (!src || !srcDst) return StatusNullPointer;
  // The width settles the route at compile time: blocks 8 wide hand the kind over as a value, and
  // blocks 16 wide use it as a table index. Both routes decode the flags and the rounding mode
  // with the same helpers.
  if constexpr (Width == 8)
    return AverageAnyPosition<Width, Height>(src, srcStep, srcDst, srcDstStep, HalfSampleOfFlags(hpFlags),
                                             RoundsDown(roundMode));
  return kAverages<Width, Height>[HalfSampleOfFlags(hpFlags)](src, srcStep, srcDst, srcDstStep, RoundsDown(roundMode));
}

template <int Side>
ZelStatus Average(const std::uint8_t* src1, std::int32_t src1Step, const std::uint8_t* src2, std::int32_t src2Step,
                  std::uint8_t* dst, std::int32_t dstStep) {
  if (!src1 || !src2 || !dst) return StatusNullPointer;
  AverageBlocks<Side>(src1, src1Step, src2, src2Step, dst, dstStep);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliAdd8x8HP_16s8u_C1RS(const int16_t* pResidual, int32_t residualStep, const uint8_t* pRef, int32_t refStep,
                                  uint8_t* pDst, int32_t dstStep, int32_t hpFlags, int32_t roundMode) {
  // Null is rejected before the table call, because the kernel reads and writes through all three
  // pointers without a test.
  if (!pResidual || !pRef || !pDst) return StatusNullPointer;
  return zel::kAdds[zel::HalfSampleOfFlags(hpFlags)](pResidual, residualStep, pRef, refStep, pDst, dstStep,
                                                     zel::RoundsDown(roundMode));
}

ZelStatus zeliAdd8x8_16s8u_C1IRS(const int16_t* pResidual, int32_t residualStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  if (!pResidual || !pSrcDst) return StatusNullPointer;
  // The block is both reference and destination. This works in place because the sink holds the
  // predicted row in a vector before it stores to that row, and the Full kind needs no
  // neighbouring row that an earlier store could have changed.
  return zel::AddHalfSample<zel::HalfSample::Full>(pResidual, residualStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep,
                                                   0);
}

ZelStatus zeliAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t srcDstStep) {
  if (!pSrcDst) return StatusNullPointer;
  const auto block = zel::Plane<uint8_t>::Bytes(pSrcDst, srcDstStep);
  // The constant is spread over eight lanes once and added to each row with the same wrap and
  // clamp as a residual block. A value of -20 turns a sample of 100 into 80 and a sample of 5 into
  // 0.
  const auto residual = zel::simd::Splat<zel::simd::Vec<int16_t, 8>>(value);
  for (int y = 0; y < 8; ++y)
    zel::simd::Store(block.Row(y), zel::AddResidualRow(zel::simd::Load<8>(block.Row(y)), residual));
  return StatusOk;
}

ZelStatus zeliAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  if (!pSrc || !pSrcDst) return StatusNullPointer;
  // The kind is a constant here, so the kernel is called directly and no table is read.
  return zel::AverageHalfSample<16, 16, zel::HalfSample::Full>(pSrc, srcStep, pSrcDst, srcDstStep, 0);
}

ZelStatus zeliAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  if (!pSrc || !pSrcDst) return StatusNullPointer;
  return zel::AverageHalfSample<8, 8, zel::HalfSample::Full>(pSrc, srcStep, pSrcDst, srcDstStep, 0);
}

ZelStatus zeliAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                  uint8_t* pDst, int32_t dstStep) {
  return zel::Average<16>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}

ZelStatus zeliAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                uint8_t* pDst, int32_t dstStep) {
  return zel::Average<8>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}

ZelStatus zeliInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                              int32_t srcDstStep, int32_t hpFlags, int32_t roundMode) {
  return zel::InterpolateAverage<16, 16>(pSrc, srcStep, pSrcDst, srcDstStep, hpFlags, roundMode);
}

ZelStatus zeliInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                             int32_t hpFlags, int32_t roundMode) {
  // The height is part of the table's type, so 16x8 blocks have a table of their own, separate
  // from that of 16x16.
  return zel::InterpolateAverage<16, 8>(pSrc, srcStep, pSrcDst, srcDstStep, hpFlags, roundMode);
}

ZelStatus zeliInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t hpFlags, int32_t roundMode) {
  // At width 8 this takes the any-position route, with four calls of Next for the four rows.
  return zel::InterpolateAverage<8, 4>(pSrc, srcStep, pSrcDst, srcDstStep, hpFlags, roundMode);
}

ZelStatus zeliInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t hpFlags, int32_t roundMode) {
  return zel::InterpolateAverage<8, 8>(pSrc, srcStep, pSrcDst, srcDstStep, hpFlags, roundMode);
}
