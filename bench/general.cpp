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
