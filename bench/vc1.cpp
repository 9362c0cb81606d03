// VC-1 transforms, interpolation, range mapping and deblocking.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <vector>

namespace {

// Times zelvc's VC-1 calls with Google Benchmark. Each function prepares its inputs outside the
// timed loop and then repeats one library call, where DoNotOptimize keeps the returned status
// alive and ClobberMemory makes the compiler treat the output as read. Interpolation and the edge
// filters work on 64x64 pictures with kStep bytes from line to line, while range mapping uses two
// planes kept for the whole run.
constexpr int kStep = 64;

alignas(64) std::array<uint8_t, kStep* kStep> gReference = [] {
  std::array<uint8_t, kStep * kStep> r;
  for (size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(i * 7 + i / 64);
  return r;
}();

// One call per iteration at the position 4 fracX + fracY given by the row's argument.
template <ZelStatus (*Interpolate)(const ZelInterpolateQPParamsVc1*), int Width, int Height>
void InterpolateAt(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep * kStep> dst;
  const int position = int(state.range(0));
  // The source starts at row 2, column 2, so filter taps reaching above or left of the block still
  // fall inside gReference. Argument 7 gives the fractions 1 and 3.
  const ZelInterpolateQPParamsVc1 p{
      gReference.data() + 2 * kStep + 2, kStep, dst.data(), kStep, position / 4, position % 4, Width, Height, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Interpolate(&p));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(InterpolateAt<zeliInterpolateQPBicubic_VC1_8u_C1R, 16, 16>)->DenseRange(0, 15, 5);
BENCHMARK(InterpolateAt<zeliInterpolateQPBicubic_VC1_8u_C1R, 8, 8>)->DenseRange(0, 15, 5);
// A step of 1 measures all sixteen positions; the rows with a step of 5 take 0, 5, 10 and 15,
// where both fractions are equal.
BENCHMARK(InterpolateAt<zeliInterpolateQPBilinear_VC1_8u_C1R, 8, 8>)->DenseRange(0, 15, 1);
BENCHMARK(InterpolateAt<zeliInterpolateQPBilinear_VC1_8u_C1R, 16, 16>)->DenseRange(0, 15, 5);

void InverseTransform8x8(benchmark::State& state) {
  alignas(32) std::array<int16_t, 64> coefficients{}, residuals;
  // The values, -100 to 99, do not depend on the argument, so the rows differ only in the size
  // passed.
  for (int i = 0; i < 64; ++i) coefficients[i] = int16_t((i * 37) % 200 - 100);
  const int32_t side = int32_t(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliTransform8x8Inv_VC1_16s_C1R(coefficients.data(), 16, residuals.data(), 16, {side, side}));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InverseTransform8x8)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

void ForwardTransform8x8(benchmark::State& state) {
  alignas(32) std::array<int16_t, 64> residuals, coefficients;
  for (int i = 0; i < 64; ++i) residuals[i] = int16_t((i * 37) % 512 - 256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliTransform8x8Fwd_VC1_16s_C1R(residuals.data(), 16, coefficients.data(), 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ForwardTransform8x8);

template <ZelStatus (*Filter)(uint8_t*, int32_t, int32_t, int32_t), bool Vertical>
void Deblock(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep * kStep> picture;
  // The picture is static and filtered in place, so it is refilled on entry; otherwise a later run
  // would start from samples already filtered.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(100 + (i % 7) + (i % kStep >= 32 ? 6 : 0));
  // Both starting points leave samples on either side of the edge. The vertical one, at row 16 and
  // column 32, sits where the picture steps up by 6.
  uint8_t* edge = picture.data() + (Vertical ? 16 * kStep + 32 : 32 * kStep + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Filter(edge, 12, kStep, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Deblock<zeliFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, false>);
BENCHMARK(Deblock<zeliFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, true>);

// Overlap smoothing of a 16-line luma edge (64 values in, 64 samples out), beside the deblocking rows above.
template <bool Vertical>
void SmoothLuma(benchmark::State& state) {
  alignas(64) static std::array<int16_t, 16 * 16> before, after;
  alignas(64) static std::array<uint8_t, kStep * kStep> picture;
  // The arithmetic is unsigned: for i = 0 the subtraction wraps, and the narrowing to int16_t
  // brings back -20.
  for (size_t i = 0; i < before.size(); ++i) before[i] = int16_t(i * 13 % 300 - 20), after[i] = int16_t(i * 7 % 280);
  for (auto _ : state) {
    // The edge lies between the last two columns or rows of before (index 14 on) and the first two
    // of after.
    if constexpr (Vertical)
      benchmark::DoNotOptimize(zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(before.data() + 14, 32, after.data(), 32,
                                                                       picture.data() + 32, kStep, 0, 15));
    else
      benchmark::DoNotOptimize(zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(before.data() + 14 * 16, 32, after.data(), 32,
                                                                       picture.data() + 2 * kStep, kStep, 15));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SmoothLuma<false>);
BENCHMARK(SmoothLuma<true>);

// Range mapping of a 1920x1080 plane, to set beside the Memcpy/2073600 row of the same bytes.
constexpr int kPlaneWidth = 1920, kPlaneHeight = 1080;

// The planes are built on the first call and reused, so a run that skips range mapping never
// allocates them. The index must be 0 (source) or 1 (destination); it is not checked.
std::vector<uint8_t>& PlaneBuffer(int which) {
  static std::vector<uint8_t> planes[2] = {std::vector<uint8_t>(kPlaneWidth * kPlaneHeight, 77),
                                           std::vector<uint8_t>(kPlaneWidth * kPlaneHeight)};
  return planes[which];
}

void RangeMapping1920x1080(benchmark::State& state) {
  const auto& src = PlaneBuffer(0);
  auto& dst = PlaneBuffer(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliRangeMapping_VC1_8u_C1R(src.data(), kPlaneWidth, dst.data(), kPlaneWidth, {kPlaneWidth, kPlaneHeight}, 5));
    benchmark::ClobberMemory();
  }
  // Counts source bytes only, 2073600 per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(RangeMapping1920x1080);

}  // namespace
