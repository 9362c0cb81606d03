// AVS: luma interpolation, reconstruction, deblocking, weighted prediction and block decoding.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <random>

#include "avs/avs_stream.hpp"

namespace {

constexpr int kStep = 64;

struct Picture {
  Picture() {
    std::mt19937 random(1);
    for (auto& v : ref) v = uint8_t(random());
  }
  alignas(64) std::array<uint8_t, kStep * kStep> ref, dst;
};

// Block side and fraction index dy * 4 + dx, inside the frame.
void AvsInterpolateLuma(benchmark::State& state) {
  static Picture p;
  const int side = int(state.range(0)), fraction = int(state.range(1));
  ZelInterpolateBlockParams params{};
  params.pSrc[0] = p.ref.data();
  params.srcStep = kStep;
  params.pDst[0] = p.dst.data();
  params.dstStep = kStep;
  params.frameSize = {kStep, kStep};
  params.blockSize = {side, side};
  params.blockPos = {16, 16};
  params.mv = {4 + (fraction & 3), 4 + (fraction >> 2)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliInterpolateLumaBlock_AVS_8u_P1R(&params));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AvsInterpolateLuma)->ArgsProduct({{16, 8}, {0, 2, 8, 10, 1, 6, 5}});

// Four coded luma blocks with the given count: 1 (DC), 6 (the 4x4 corner) or 64 (full).
void AvsReconstructLumaInter(benchmark::State& state) {
  static Picture p;
  const int32_t count = int32_t(state.range(0));
  std::array<int16_t, 4 * 64> levels{}, coeffs;
  std::mt19937 random(2);
  constexpr int kCorner[] = {0, 1, 8, 16, 9, 2};  // the first six zigzag positions
  for (int b = 0; b < 4; ++b) {
    int16_t* block = levels.data() + 64 * b;
    block[0] = int16_t(int(random() % 40) - 20);
    if (count > 1 && count <= 10)
      for (int i : kCorner) block[i] = int16_t(int(random() % 40) - 20);
    if (count > 10)
      for (int i = 0; i < 64; ++i) block[i] = random() % 3 ? 0 : int16_t(int(random() % 40) - 20);
  }
  const int32_t counts[4] = {count, count, count, count};
  for (auto _ : state) {
    coeffs = levels;
    int16_t* c = coeffs.data();
    benchmark::DoNotOptimize(zeliReconstructLumaInter_AVS_16s8u_C1R(&c, p.dst.data() + 16, kStep, counts, 15, 30));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AvsReconstructLumaInter)->Arg(1)->Arg(6)->Arg(64);

// Both luma edges of a macroblock on a smooth picture, so that most lines are filtered.
template <ZelStatus (*Filter)(ZelDeblockParamsAvs*)>
void AvsDeblockLuma(benchmark::State& state) {
  static std::array<uint8_t, kStep * kStep> picture;
  std::mt19937 random(3);
  for (int y = 0; y < kStep; ++y)
    for (int x = 0; x < kStep; ++x) picture[size_t(kStep * y + x)] = uint8_t(100 + x / 2 + y / 3 + int(random() % 5));
  const uint8_t alphas[2] = {30, 25}, betas[2] = {12, 10}, limits[2] = {6, 5}, strengths[4] = {2, 1, 1, 2};
  ZelDeblockParamsAvs params{picture.data() + 16 * kStep + 16, kStep, alphas, betas, limits, strengths};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Filter(&params));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AvsDeblockLuma<zeliFilterDeblockingLuma_HorEdge_AVS_8u_C1IR>);
BENCHMARK(AvsDeblockLuma<zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR>);

void AvsWeightPrediction(benchmark::State& state) {
  static Picture p;
  const int side = int(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliWeightPrediction_AVS_8u_C1R(p.ref.data(), kStep, p.dst.data(), kStep, 40, -3, side, side));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AvsWeightPrediction)->Arg(8)->Arg(16);

// Block decoding of a stream of typical blocks: a few small levels near the start, an escape now and then.
void AvsDecodeBlocks(benchmark::State& state) {
  using namespace avs_stream;
  const Kind& kind = *kKinds[state.range(0)];
  std::mt19937 random(4);
  Bits bits;
  constexpr int kBlocks = 512;
  for (int b = 0; b < kBlocks; ++b) {
    std::array<int, 64> levels{};
    const int count = int(random() % 10);
    for (int i = 0, position = 0; i < count && position < 40; ++i) {
      const int level = random() % 16 ? 1 + int(random() % 3) : 20 + int(random() % 40);
      levels[size_t(position)] = random() % 2 ? level : -level;
      position += 1 + int(random() % 4);
    }
    PutBlock(bits, kind, levels);
  }
  const Stream stream(bits);
  std::array<int16_t, 64> coeffs;
  for (auto _ : state) {
    const uint32_t* word = stream.words.data();
    int32_t bitPos = 31, count;
    for (int b = 0; b < kBlocks; ++b) benchmark::DoNotOptimize(kind.decode(&word, &bitPos, &count, coeffs.data(), 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.text.size() / 8));
  state.counters["bits/s"] =
      benchmark::Counter(double(bits.text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(AvsDecodeBlocks)->DenseRange(0, 2)->ArgName("kind");

}  // namespace
