// The MC family: a one- or two-reference half-sample prediction plus a 16-bit residual, clamped to bytes.
#include <zelvc/mpeg12.h>

#include <algorithm>
#include <cstring>

#include "frame/kernel_table.hpp"
#include "frame/rows.hpp"
#include "general/half_sample.hpp"

namespace zel::mpeg12 {
namespace {

using namespace simd;

// R stacked rows of prediction + residual clamped to 0..255, exactly for every residual: the prediction is in
// 0..255, so the saturating 16-bit sum clamps as the true sum would.
template <int W, int R>
Vec<std::uint8_t, W * R> AddResidual(Vec<std::uint8_t, W * R> prediction, Plane<const std::int16_t> residual, int y) {
  if constexpr (W * R <= kLanes<std::int16_t>) {
    return ClampToBytes(AddSaturated(Widen<std::int16_t>(prediction), LoadRows<W, R>(residual, y)));
  } else if constexpr (R > 1) {
    return Combine(AddResidual<W, R / 2>(LowerHalf(prediction), residual, y),
                   AddResidual<W, R / 2>(UpperHalf(prediction), residual, y + R / 2));
  } else {
    return Combine(AddResidual<W / 2, 1>(LowerHalf(prediction), residual, y),
                   AddResidual<W / 2, 1>(UpperHalf(prediction), residual.At(W / 2, 0), y));
  }
}

// The next R rows of a prediction plus the residual. A prediction that is made in 16-bit lanes goes in as it
// is, with no round trip through bytes.
template <int W, int R, class Prediction>
[[gnu::always_inline]] inline Vec<std::uint8_t, W * R> AddResidualTo(Prediction& prediction,
                                                                     Plane<const std::int16_t> residual, int y) {
  if constexpr (Prediction::kExactSums)
    return ClampToBytes(AddSaturated(BitCast<std::int16_t>(prediction.NextWide()), LoadRows<W, R>(residual, y)));
  else
    return AddResidual<W, R>(prediction.Next(), residual, y);
}

// The next R rows of the rounded-up mean of two predictions plus the residual. Where either is made in 16-bit
// lanes, the mean is taken there too: it is the same for samples in 0..255.
template <int W, int R, class Forward, class Backward>
[[gnu::always_inline]] inline Vec<std::uint8_t, W * R> AddResidualToMean(Forward& f, Backward& b,
                                                                         Plane<const std::int16_t> residual, int y) {
  if constexpr (Forward::kExactSums || Backward::kExactSums)
    return ClampToBytes(
        AddSaturated(BitCast<std::int16_t>(AverageUp(f.NextWide(), b.NextWide())), LoadRows<W, R>(residual, y)));
  else
    return AddResidual<W, R>(AverageUp(f.Next(), b.Next()), residual, y);
}

// Rows per vector, and the kernels' height, for the blocks that take a kernel of the tables below (16 wide
// with 16-byte registers, 4 and 2 wide): blocks 16 wide take theirs as a value and share kernels (they
// stack one row per vector at every height), narrower ones keep it fixed (FixedH), so that their few rows
// unroll. Rows 2 samples wide go one to a vector: stacking them costs more shuffles than it saves.
template <int W, int H>
constexpr int kRowsPerVector = W == 2 ? 1 : kStackedRows<std::uint8_t, W, H>;
template <int W, int H>
constexpr int kFixedHeight = W == 16 ? 0 : H;

// One reference at table index kind (HalfSample order); roundDown is bit 0 of roundMode.
template <int W, int R, int FixedH, int D, int Index>
[[gnu::flatten]] void CompensateOne(Plane<const std::uint8_t> ref, Plane<const std::int16_t> residual,
                                    Plane<std::uint8_t> dst, int height, int roundDown) {
  HalfSampleRows<W, HalfSample(Index), std::uint8_t, D, R> prediction(ref, roundDown);
  const int h = FixedH ? FixedH : height;
  for (int y = 0; y < h; y += R) StoreRows<W, R>(dst, y, AddResidualTo<W, R>(prediction, residual, y));
}

// Two references at table index forward kind + 4 x backward kind. The average of the two predictions always
// rounds up.
template <int W, int R, int FixedH, int D, int Index>
[[gnu::flatten]] void CompensateTwo(Plane<const std::uint8_t> forward, Plane<const std::uint8_t> backward,
                                    Plane<const std::int16_t> residual, Plane<std::uint8_t> dst, int height,
                                    int roundDown) {
  HalfSampleRows<W, HalfSample(Index % 4), std::uint8_t, D, R> f(forward, roundDown);
  HalfSampleRows<W, HalfSample(Index / 4), std::uint8_t, D, R> b(backward, roundDown);
  const int h = FixedH ? FixedH : height;
  for (int y = 0; y < h; y += R) StoreRows<W, R>(dst, y, AddResidualToMean<W, R>(f, b, residual, y));
}

// ---- Blocks 8 or more samples wide whose row fits a register in 16-bit lanes (kAnyPosition) ----
//
// One kernel for every position: the prediction of AnyPositionRows, already in 16-bit lanes for the residual.

template <int N>
Vec<std::uint8_t, N> AddResidualRow(Vec<std::uint16_t, N> prediction, Plane<const std::int16_t> residual, int y) {
  return ClampToBytes(AddSaturated(BitCast<std::int16_t>(prediction), Load<N>(residual.Row(y))));
}

// One reference, or the rounded-up mean of two (refs of 2), position kinds as HalfSampleOfMode gives them.
template <int W, int D, int Refs>
void CompensateAnyPosition(const Plane<const std::uint8_t> (&refs)[Refs], const int (&kinds)[Refs],
                           Plane<const std::int16_t> residual, Plane<std::uint8_t> dst, int height, int roundDown) {
  const auto rows = [&](int r) { return AnyPositionRows<W, D>(refs[r], kinds[r], roundDown); };
  auto f = rows(0), b = rows(Refs - 1);
  for (int y = 0; y < height; ++y) {
    const auto p = Refs == 1 ? f.Next() : AverageUp(f.Next(), b.Next());
    Store(dst.Row(y), AddResidualRow(p, residual, y));
  }
}

// Planes travel in pairs of registers.
using OneKernel = void (*)(Plane<const std::uint8_t>, Plane<const std::int16_t>, Plane<std::uint8_t>, int, int);
using TwoKernel = void (*)(Plane<const std::uint8_t>, Plane<const std::uint8_t>, Plane<const std::int16_t>,
                           Plane<std::uint8_t>, int, int);

template <int W, int H, int D>
constexpr auto kOne = KernelTable<4>([]<int I> {
  return OneKernel(&CompensateOne<W, kRowsPerVector<W, H>, kFixedHeight<W, H>, D, I>);
});
template <int W, int H, int D>
constexpr auto kTwo = KernelTable<16>([]<int I> {
  return TwoKernel(&CompensateTwo<W, kRowsPerVector<W, H>, kFixedHeight<W, H>, D, I>);
});

using Samples = Plane<const std::uint8_t>;
using Residuals = Plane<const std::int16_t>;
using Destination = Plane<std::uint8_t>;

// ---- Blocks 2 and 4 samples wide: the whole roundMode m enters the rounding ----
//
// For m of 0 or 1 these are the kernels above. Any other m subtracts itself from the rounding constant, in
// 32-bit arithmetic with truncating division, and the prediction stays unclamped until the residual is in.

int PredictAnyRounding(Plane<const std::uint8_t> ref, HalfSample kind, int x, int y, std::int32_t m) {
  const auto r = [ref](int i, int j) { return int(ref.Row(j)[i]); };
  switch (kind) {
    case HalfSample::Full:
      return r(x, y);
    case HalfSample::Vertical:
      return (r(x, y) + r(x, y + 1) + 1 - m) / 2;
    case HalfSample::Horizontal:
      return (r(x, y) + r(x + 1, y) + 1 - m) / 2;
    default:  // both
      return (r(x, y) + r(x + 1, y) + r(x, y + 1) + r(x + 1, y + 1) + 2 - m) / 4;
  }
}

template <int W, int H>
void CompensateAnyRounding(Plane<const std::uint8_t> forward, HalfSample kindF,
                           const Plane<const std::uint8_t>* backward, HalfSample kindB, Residuals residual,
                           Destination dst, std::int32_t m) {
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      std::int16_t r16;  // an odd residual step leaves the row misaligned
      std::memcpy(&r16, residual.Row(y) + x, sizeof r16);
      const int r = r16;
      const int pf = PredictAnyRounding(forward, kindF, x, y, m);
      const int v = backward ? (pf + PredictAnyRounding(*backward, kindB, x, y, m) + 2 * r + 1) >> 1 : pf + r;
      dst.Row(y)[x] = std::uint8_t(std::clamp(v, 0, 255));
    }
  }
}

// A reference picture and the half-sample position its vector points at (hpMode: bit 3 horizontal, bit 2
// vertical).
struct Reference {
  const std::uint8_t* samples;
  std::int32_t step;
  std::int32_t hpMode;
};

// Every MC export: checks its arguments and runs the kernel for one reference, or for two averaged. Blocks 2
// and 4 samples wide take the whole roundMode; the others its bit 0.
template <int W, int H, int D = 1, std::size_t N>
ZelStatus Compensate(const Reference (&refs)[N], const std::int16_t* residual, std::int32_t residualStep,
                     std::uint8_t* dst, std::int32_t dstStep, std::int32_t roundMode) {
  const Reference& f = refs[0];
  const Reference& b = refs[N - 1];
  if (!f.samples || !b.samples || !residual || !dst) return StatusNullPointer;
  const int kindF = HalfSampleOfMode(f.hpMode), kindB = HalfSampleOfMode(b.hpMode);
  const auto forward = Samples::Bytes(f.samples, f.step);
  const auto backward = Samples::Bytes(b.samples, b.step);
  const auto values = Residuals::Bytes(residual, residualStep);
  const auto to = Destination::Bytes(dst, dstStep);
  if constexpr (W <= 4) {
    if (roundMode != 0 && roundMode != 1) {
      CompensateAnyRounding<W, H>(forward, HalfSample(kindF), N == 2 ? &backward : nullptr, HalfSample(kindB), values,
                                  to, roundMode);
      return StatusOk;
    }
  }
  if constexpr (kAnyPosition<W>) {
    if constexpr (N == 1)
      CompensateAnyPosition<W, D, 1>({forward}, {kindF}, values, to, H, roundMode & 1);
    else
      CompensateAnyPosition<W, D, 2>({forward, backward}, {kindF, kindB}, values, to, H, roundMode & 1);
  } else if constexpr (N == 1)
    kOne<W, H, D>[kindF](forward, values, to, H, roundMode & 1);
  else
    kTwo<W, H, D>[kindF + 4 * kindB](forward, backward, values, to, H, roundMode & 1);
  return StatusOk;
}

}  // namespace
}  // namespace zel::mpeg12

using zel::mpeg12::Compensate;

ZelStatus zeliMC16x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                            uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<16, 16>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC16x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<16, 8>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC16x8UV_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                             uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<16, 8, 2>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC16x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<16, 4, 2>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC8x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<8, 16>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC8x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<8, 8>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC8x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<8, 4>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC4x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<4, 8>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC4x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<4, 4>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC4x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<4, 2>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC2x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<2, 4>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}
ZelStatus zeliMC2x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                          uint8_t* pDst, int32_t dstStep, int32_t hpMode, int32_t roundMode) {
  return Compensate<2, 2>({{pRef, refStep, hpMode}}, pResidual, residualStep, pDst, dstStep, roundMode);
}

ZelStatus zeliMC16x16B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                             int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                             uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<16, 16>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                            dstStep, roundMode);
}
ZelStatus zeliMC16x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                            int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                            uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<16, 8>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                           dstStep, roundMode);
}
ZelStatus zeliMC16x8BUV_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                              int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                              uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<16, 8, 2>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                              dstStep, roundMode);
}
ZelStatus zeliMC16x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                            int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                            uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<16, 4, 2>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                              dstStep, roundMode);
}
ZelStatus zeliMC8x16B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                            int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                            uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<8, 16>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                           dstStep, roundMode);
}
ZelStatus zeliMC8x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<8, 8>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC8x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<8, 4>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC4x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<4, 8>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC4x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<4, 4>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC4x2B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<4, 2>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC2x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<2, 4>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
ZelStatus zeliMC2x2B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                           int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                           uint8_t* pDst, int32_t dstStep, int32_t roundMode) {
  return Compensate<2, 2>({{pRefF, refStepF, hpModeF}, {pRefB, refStepB, hpModeB}}, pResidual, residualStep, pDst,
                          dstStep, roundMode);
}
