// Codec-neutral block operations.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>

namespace {

constexpr int kStep = 64;

// One call per iteration over a fixed 64x64 reference, at each half-sample position.
template <ZelStatus (*Copy)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t)>
void CopyHalfSample(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep * kStep> src, dst;
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + i / 64);
  const int hpFlags = int(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Copy(src.data() + 1, kStep, dst.data(), kStep, hpFlags, 0));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(CopyHalfSample<zeliCopy16x16HP_8u_C1R>)->DenseRange(0, 3);
BENCHMARK(CopyHalfSample<zeliCopy8x8HP_8u_C1R>)->DenseRange(0, 3);

}  // namespace

namespace {

alignas(64) std::array<uint8_t, kStep* kStep> gReference = [] {
  std::array<uint8_t, kStep * kStep> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(i * 13 + i / 64 * 5);
  return r;
}();
alignas(64) std::array<uint8_t, kStep* kStep> gBlock = [] {
  std::array<uint8_t, kStep * kStep> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(i * 7 + i / 64);
  return r;
}();

// Averaging into a block at each half-sample position (hpFlags 0..3).
template <ZelStatus (*Average)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t)>
void AverageHalfSample(benchmark::State& state) {
  const int hpFlags = int(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Average(gReference.data() + 1, kStep, gBlock.data(), kStep, hpFlags, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AverageHalfSample<zeliInterpolateAverage16x16_8u_C1IR>)->DenseRange(0, 3);
BENCHMARK(AverageHalfSample<zeliInterpolateAverage8x8_8u_C1IR>)->DenseRange(0, 3);

void AddResidual8x8(benchmark::State& state) {
  alignas(32) std::array<int16_t, 64> residual;
  for (size_t i = 0; i < residual.size(); ++i) residual[i] = int16_t(int(i * 37 % 600) - 300);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliAdd8x8_16s8u_C1IRS(residual.data(), 16, gBlock.data(), kStep));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AddResidual8x8);

// Metrics at each position in the hpMode code (0, 4, 8, 12).
template <ZelStatus (*Metric)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t)>
void HalfSampleMetric(benchmark::State& state) {
  const int hpMode = int(state.range(0));
  int32_t result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Metric(gBlock.data(), kStep, gReference.data() + 3, kStep, &result, hpMode));
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(HalfSampleMetric<zeliSAD16x16_8u32s>)->DenseRange(0, 12, 4);
BENCHMARK(HalfSampleMetric<zeliSAD8x8_8u32s_C1R>)->DenseRange(0, 12, 4);
BENCHMARK(HalfSampleMetric<zeliSSD8x8_8u32s_C1R>)->DenseRange(0, 12, 4);

void SqrDiff16x16(benchmark::State& state) {
  const int hpMode = int(state.range(0));
  int32_t result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliSqrDiff16x16_8u32s(gBlock.data(), kStep, gReference.data(), kStep, hpMode, &result));
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(SqrDiff16x16)->DenseRange(0, 12, 4);

// Prediction error with the prediction stored, at each position.
void GetDiff16x16(benchmark::State& state) {
  alignas(32) std::array<int16_t, 256> diff, pred;
  const int hpMode = int(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliGetDiff16x16_8u16s_C1(gBlock.data(), kStep, gReference.data(), kStep, diff.data(), 32,
                                                       pred.data(), 32, hpMode, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GetDiff16x16)->DenseRange(0, 12, 4);

void Sub8x8(benchmark::State& state) {
  alignas(32) std::array<int16_t, 64> diff;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliSub8x8_8u16s_C1R(gBlock.data(), kStep, gReference.data(), kStep, diff.data(), 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Sub8x8);

void Variance16x16(benchmark::State& state) {
  int32_t var;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliVariance16x16_8u32s(gBlock.data(), kStep, &var));
    benchmark::DoNotOptimize(var);
  }
}
BENCHMARK(Variance16x16);

}  // namespace
