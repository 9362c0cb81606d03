/*
 * Copies a block of 8-bit samples, interpolated at full or half-sample positions, from one plane
 * to another. The exports fix the block size as template arguments, and most go through Copy,
 * which rejects null pointers and turns hpFlags into one of four kinds and roundMode into a
 * rounding flag. Blocks 16 wide then pick a kernel compiled for their kind from a table, while
 * blocks 8 wide share one kernel per size that takes the kind at run time. The plain 8x8 export
 * skips this selection and calls the full-sample kernel directly.
 */
#include <zelvc/general.h>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

// The kernels return StatusOk, so that an export ends in a jump to its kernel.
template <int Width, int Height, HalfSample Kind>
ZelStatus CopyHalfSample(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
                         int roundDown) {
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  PredictHalfSample<Width, Kind>(Plane<const std::uint8_t>::Bytes(src, srcStep), Height, roundDown,
                                 [out](int y, auto row) { simd::Store(out.Row(y), row); });
  return StatusOk;
}

// The same at any position, for blocks 8 wide: one kernel, the position a value (AnyPositionRows).
template <int Width, int Height>
ZelStatus CopyAnyPosition(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
                          int kind, int roundDown) {
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  AnyPositionRows<Width> rows(Plane<const std::uint8_t>::Bytes(src, srcStep), kind, roundDown);
  // Next() takes no row number, so it must be called once for each output row, top to bottom, to
  // keep source and destination in step.
  for (int y = 0; y < Height; ++y)
    simd::Store(out.Row(y), simd::ClampToBytes(simd::BitCast<std::int16_t>(rows.Next())));  // 0..255: nothing clamps
  return StatusOk;
}

using CopyKernel = ZelStatus (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, int);

// The index is the numeric value of HalfSample, so HalfSampleOfFlags has to yield 0..3 in the
// enumerator order.
template <int Width, int Height>
constexpr auto kCopies = KernelTable<4>([]<int I> {
  return CopyKernel(&CopyHalfSample<Width, Height, HalfSample(I)>);
});

template <int Width, int Height>
ZelStatus Copy(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
               std::int32_t hpFlags, std::int32_t roundMode) {
  if (!src || !dst) return StatusNullPointer;
  // Decided at compile time, so the four kernels of kCopies are not instantiated for blocks 8
  // wide.
  if constexpr (Width == 8)
    return CopyAnyPosition<Width, Height>(src, srcStep, dst, dstStep, HalfSampleOfFlags(hpFlags),
                                          RoundsDown(roundMode));
  else
    return kCopies<Width, Height>[HalfSampleOfFlags(hpFlags)](src, srcStep, dst, dstStep, RoundsDown(roundMode));
}

}  // namespace
}  // namespace zel

ZelStatus zeliCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t hpFlags,
                                 int32_t roundMode) {
  return zel::Copy<16, 16>(pSrc, srcStep, pDst, dstStep, hpFlags, roundMode);
}

ZelStatus zeliCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t hpFlags,
                                int32_t roundMode) {
  return zel::Copy<16, 8>(pSrc, srcStep, pDst, dstStep, hpFlags, roundMode);
}

ZelStatus zeliCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t hpFlags,
                               int32_t roundMode) {
  return zel::Copy<8, 4>(pSrc, srcStep, pDst, dstStep, hpFlags, roundMode);
}

ZelStatus zeliCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t hpFlags,
                               int32_t roundMode) {
  return zel::Copy<8, 8>(pSrc, srcStep, pDst, dstStep, hpFlags, roundMode);
}

ZelStatus zeliCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return zel::Copy<16, 16>(pSrc, srcStep, pDst, dstStep, 0, 0);
}

ZelStatus zeliCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  // The kernel does not test its pointers, and this call bypasses Copy, so the check is made here.
  if (!pSrc || !pDst) return StatusNullPointer;
  return zel::CopyHalfSample<8, 8, zel::HalfSample::Full>(pSrc, srcStep, pDst, dstStep, 0);
}
