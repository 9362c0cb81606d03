// Block-matching metrics at half-sample positions: SAD and SSD of a block against its prediction from one
// reference, or against the rounded-up mean of two. Sinks on the half-sample predictor.
#include <zelvc/general.h>

#include <algorithm>

#include "frame/kernel_table.hpp"
#include "frame/rows.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using simd::Vec;

// A kernel writes its result and returns StatusOk, so that the export ends in a jump to it.
template <class T>
using Metric = ZelStatus (*)(Plane<const T>, Plane<const T>, std::int32_t*);

template <class T, std::int32_t (*Sum)(Plane<const T>, Plane<const T>)>
ZelStatus Into(Plane<const T> cur, Plane<const T> ref, std::int32_t* result) {
  *result = Sum(cur, ref);
  return StatusOk;
}

// 8-bit SAD: sums of absolute differences eight samples at a time, exact, over 16 bytes a step: a 16-sample
// row, whose reference row the SAD instruction then reads from memory, or narrower rows stacked. Stacking
// rows in 32 bytes costs an insert for every two rows, more than it saves (four 8-byte rows take shuffles).
template <int Width, int Height, HalfSample Kind>
std::int32_t SumAbsErrors(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref) {
  constexpr int rows = std::min(16 / Width, Height);
  HalfSampleRows<Width, Kind, std::uint8_t, 1, rows> predicted(ref);
  Vec<std::uint64_t, rows * Width / 8> sums{};
  for (int y = 0; y < Height; y += rows, cur = cur.At(0, rows))
    sums += simd::SumsAbsDiff(LoadRows<Width, rows>(cur, 0), predicted.Next());
  return std::int32_t(simd::ReduceAdd(sums));
}

// 16-bit SAD: |S - p| of the saturated prediction, added as signed 16-bit values in pairs into 32-bit lanes.
template <int Width, int Height, HalfSample Kind>
std::int32_t SumAbsErrors16(Plane<const std::uint16_t> cur, Plane<const std::uint16_t> ref) {
  constexpr int n = std::min(Width, simd::kLanes<std::uint16_t>);
  using Terms = Vec<std::int16_t, n>;
  Vec<std::int32_t, n / 2> sums{};
  for (int x = 0; x < Width; x += n) {
    PredictHalfSample<n, Kind>(ref.At(x, 0), Height, 0, [&](int y, auto p) {
      const auto terms = simd::BitCast<std::int16_t>(simd::AbsDiff(simd::Load<n>(cur.Row(y) + x), p));
      sums += simd::MulAddPairs(terms, simd::Splat<Terms>(1));
    });
  }
  return simd::ReduceAdd(sums);
}

// Columns per strip of the squared errors: 16-bit differences fill a register.
template <int Width>
constexpr int kSquareStrip = std::min(Width, simd::kLanes<std::int16_t>);

template <int N>
Vec<std::int32_t, N / 2> SquaredErrors(Vec<std::uint8_t, N> s, Vec<std::uint8_t, N> p) {
  const auto d = simd::Widen<std::int16_t>(s) - simd::Widen<std::int16_t>(p);
  return simd::SquarePairs(d);
}

template <int Width, int Height, HalfSample Kind>
std::int32_t SumSquaredErrors(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref) {
  constexpr int n = kSquareStrip<Width>;
  Vec<std::int32_t, n / 2> sums{};
  // Strips one after the other: unrolled, they share the row addresses, which then spill.
#pragma GCC unroll 1
  for (int x = 0; x < Width; x += n) {
    HalfSampleRows<n, Kind> predicted(ref.At(x, 0));
    Plane<const std::uint8_t> block = cur.At(x, 0);
    // Eight rows a loop pass: unrolled whole, a 16-row block keeps more sums than there are registers.
#pragma GCC unroll 8
    for (int y = 0; y < Height; ++y, block = block.At(0, 1))
      sums += SquaredErrors(simd::Load<n>(block.Row(0)), predicted.Next());
  }
  return simd::ReduceAdd(sums);
}

// Against (pF + pB + 1) >> 1, the two predictions made side by side.
template <HalfSample KindF, HalfSample KindB>
std::int32_t SumSquaredErrorsOfTwo(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> refF,
                                   Plane<const std::uint8_t> refB) {
  constexpr int n = kSquareStrip<16>;
  Vec<std::int32_t, n / 2> sums{};
  for (int x = 0; x < 16; x += n) {
    HalfSampleRows<n, KindF> forward(refF.At(x, 0));
    HalfSampleRows<n, KindB> backward(refB.At(x, 0));
    for (int y = 0; y < 16; ++y)
      sums += SquaredErrors(simd::Load<n>(cur.Row(y) + x), simd::AverageUp(forward.Next(), backward.Next()));
  }
  return simd::ReduceAdd(sums);
}

// Each table is indexed by HalfSampleOfMode.
template <int Width, int Height>
constexpr auto kSad = KernelTable<4>([]<int I> {
  return Metric<std::uint8_t>(&Into<std::uint8_t, &SumAbsErrors<Width, Height, HalfSample(I)>>);
});
template <int Width, int Height>
constexpr auto kSad16 = KernelTable<4>([]<int I> {
  return Metric<std::uint16_t>(&Into<std::uint16_t, &SumAbsErrors16<Width, Height, HalfSample(I)>>);
});
template <int Width, int Height>
constexpr auto kSsd = KernelTable<4>([]<int I> {
  return Metric<std::uint8_t>(&Into<std::uint8_t, &SumSquaredErrors<Width, Height, HalfSample(I)>>);
});

using MetricOfTwo = std::int32_t (*)(Plane<const std::uint8_t>, Plane<const std::uint8_t>, Plane<const std::uint8_t>);
// Indexed by forward kind + 4 x backward kind.
constexpr auto kSsdOfTwo =
    KernelTable<16>([]<int I> { return MetricOfTwo(&SumSquaredErrorsOfTwo<HalfSample(I % 4), HalfSample(I / 4)>); });

template <class T, std::size_t N>
ZelStatus Measure(const std::array<Metric<T>, N>& kernels, const T* src, std::int32_t srcStep, const T* ref,
                  std::int32_t refStep, std::int32_t* result, std::int32_t hpMode) {
  if (!src || !ref || !result) return StatusNullPointer;
  const auto cur = Plane<const T>::Bytes(src, srcStep), from = Plane<const T>::Bytes(ref, refStep);
  // A motion search measures mostly full-sample positions (bits 3 and 2 clear): they take a direct call.
  if ((hpMode & 0xC) == 0) return kernels[0](cur, from, result);
  return kernels[HalfSampleOfMode(hpMode)](cur, from, result);
}

}  // namespace
}  // namespace zel

ZelStatus zeliSAD16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t* pSAD,
                             int32_t hpMode) {
  return zel::Measure(zel::kSad<16, 16>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSAD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                int32_t* pSAD, int32_t hpMode) {
  return zel::Measure(zel::kSad<16, 8>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSAD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                               int32_t* pSAD, int32_t hpMode) {
  return zel::Measure(zel::kSad<8, 8>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSAD4x4_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t* pSAD,
                           int32_t hpMode) {
  (void)hpMode;
  return zel::Measure(zel::kSad<4, 4>, pSrc, srcStep, pRef, refStep, pSAD, 0);
}

ZelStatus zeliSAD16x16_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                  int32_t* pSAD, int32_t hpMode) {
  return zel::Measure(zel::kSad16<16, 16>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSAD8x8_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                int32_t* pSAD, int32_t hpMode) {
  return zel::Measure(zel::kSad16<8, 8>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSAD4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                int32_t* pSAD, int32_t hpMode) {
  return zel::Measure(zel::kSad16<4, 4>, pSrc, srcStep, pRef, refStep, pSAD, hpMode);
}

ZelStatus zeliSSD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                               int32_t* pSSD, int32_t hpMode) {
  return zel::Measure(zel::kSsd<8, 8>, pSrc, srcStep, pRef, refStep, pSSD, hpMode);
}

ZelStatus zeliSSD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                               int32_t* pSSD, int32_t hpMode) {
  return zel::Measure(zel::kSsd<4, 4>, pSrc, srcStep, pRef, refStep, pSSD, hpMode);
}

ZelStatus zeliSqrDiff16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                 int32_t hpMode, int32_t* pSSD) {
  return zel::Measure(zel::kSsd<16, 16>, pSrc, srcStep, pRef, refStep, pSSD, hpMode);
}

ZelStatus zeliSqrDiff16x16B_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                  int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                  int32_t* pSSD) {
  using zel::Plane;
  if (!pSrc || !pRefF || !pRefB || !pSSD) return StatusNullPointer;
  const int index = zel::HalfSampleOfMode(hpModeF) + 4 * zel::HalfSampleOfMode(hpModeB);
  *pSSD =
      zel::kSsdOfTwo[index](Plane<const uint8_t>::Bytes(pSrc, srcStep), Plane<const uint8_t>::Bytes(pRefF, refStepF),
                            Plane<const uint8_t>::Bytes(pRefB, refStepB));
  return StatusOk;
}
