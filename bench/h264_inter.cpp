// H.264 inter prediction and deblocking.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>

namespace {

// Times H.264 sub-sample interpolation, deblocking and weighted prediction, one library call per
// iteration. Two patterned 64x64 planes, 8-bit and 10-bit, are the sources; kernels that work in
// place get a static copy instead. Each loop hands the returned status to DoNotOptimize and then
// clobbers memory, so neither the call nor its stores can be dropped.
constexpr int kStep = 64;

// The pattern stays within 90 to 150, away from both ends of the byte range. Sample 65 is (455 +
// 3) % 61 + 90 = 121.
alignas(64) std::array<uint8_t, kStep* kStep> gPlane8 = [] {
  std::array<uint8_t, kStep * kStep> p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7 + i / 64 * 3) % 61 + 90);
  return p;
}();

// Reads gPlane8, so it must stay defined after it: initialisation follows the order of definition.
// Four times an 8-bit sample gives 360 to 600, the same picture at 10-bit scale.
alignas(64) std::array<uint16_t, kStep* kStep> gPlane16 = [] {
  std::array<uint16_t, kStep * kStep> p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(4 * gPlane8[i]);
  return p;
}();

// Every quarter-sample position in turn.
void InterpolateLuma8u(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, 16 * 16> dst;
  const int side = int(state.range(0));
  int position = 0;
  for (auto _ : state) {
    // The block starts at row 8, column 8, because the six-tap luma filter also reads two samples
    // before it and three after it.
    benchmark::DoNotOptimize(zeliInterpolateLuma_H264_8u_C1R(gPlane8.data() + 8 * kStep + 8, kStep, dst.data(), 16,
                                                             position >> 2, position & 3, {side, side}));
    // 5 shares no factor with 16, so the walk 0, 5, 10, 15, 4 and on meets all 16 positions before
    // repeating. Position 5 gives dx = 1 and dy = 1.
    position = (position + 5) & 15;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InterpolateLuma8u)->Arg(4)->Arg(8)->Arg(16);

void InterpolateLuma16u(benchmark::State& state) {
  alignas(64) static std::array<uint16_t, 16 * 16> dst;
  const int side = int(state.range(0));
  ZelInterpolateParams_16u p{gPlane16.data() + 8 * kStep + 8, kStep, dst.data(), 16, 0, 0, side, side, 10};
  int position = 0;
  for (auto _ : state) {
    p.dx = position >> 2, p.dy = position & 3;
    benchmark::DoNotOptimize(zeliInterpolateLuma_H264_16u_C1R(&p));
    position = (position + 5) & 15;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InterpolateLuma16u)->Arg(8)->Arg(16);

void InterpolateChroma8u(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, 8 * 8> dst;
  const int side = int(state.range(0));
  int position = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliInterpolateChroma_H264_8u_C1R(gPlane8.data() + 8 * kStep + 8, kStep, dst.data(), 8,
                                                               position >> 3, position & 7, {side, side}));
    // 9 is odd, so all 64 eighth-sample positions are met: 9 gives (1, 1), 63 gives (7, 7), and
    // then 72 & 63 = 8 gives (1, 0).
    position = (position + 9) & 63;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InterpolateChroma8u)->Arg(4)->Arg(8);

// A block whose vector reaches past the plane's corner.
void InterpolateLumaBlockAtEdge(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, 16 * 16> dst;
  // In quarter samples, -9 is three whole samples left plus 3/4 and -6 is two up plus 1/2, so a
  // block at (0, 0) needs samples the plane does not hold.
  ZelInterpolateBlockParams p{
      {gPlane8.data(), nullptr}, kStep, {dst.data(), nullptr}, 16, {kStep, kStep}, {16, 16}, {0, 0}, {-9, -6}, 8};
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliInterpolateLumaBlock_H264_8u_P1R(&p));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InterpolateLumaBlockAtEdge);

// The edges of an intra macroblock: bS 4 on its edge, 3 inside.
template <bool Vertical>
void DeblockLuma8u(benchmark::State& state) {
  // Filtered in place and not restored, so each call takes the output of the last. As a static in
  // a template, each direction has its own copy.
  alignas(64) static std::array<uint8_t, kStep* kStep> plane = gPlane8;
  const uint8_t alpha[2] = {40, 36}, beta[2] = {8, 7};
  const uint8_t tc0[16] = {2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const uint8_t bs[16] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  const auto filter =
      Vertical ? zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR : zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter(plane.data() + 8 * kStep + 8, kStep, alpha, beta, tc0, bs));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeblockLuma8u<false>);
BENCHMARK(DeblockLuma8u<true>);

template <bool Vertical>
void DeblockChroma8u(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep* kStep> plane = gPlane8;
  const uint8_t alpha[2] = {40, 36}, beta[2] = {8, 7};
  const uint8_t tc0[8] = {2, 2, 2, 2, 1, 1, 1, 1};
  const uint8_t bs[16] = {3, 3, 2, 2, 0, 0, 0, 0, 2, 2, 1, 1, 0, 0, 0, 0};
  const auto filter =
      Vertical ? zeliFilterDeblockingChroma_VerEdge_H264_8u_C1IR : zeliFilterDeblockingChroma_HorEdge_H264_8u_C1IR;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter(plane.data() + 8 * kStep + 8, kStep, alpha, beta, tc0, bs));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeblockChroma8u<false>);
BENCHMARK(DeblockChroma8u<true>);

template <bool Vertical>
void DeblockLuma16u(benchmark::State& state) {
  alignas(64) static std::array<uint16_t, kStep* kStep> plane = gPlane16;
  // Thresholds and clipping limits are four times those of DeblockLuma8u (40 becomes 160, 7
  // becomes 28), to keep their proportion to the samples of gPlane16.
  const uint16_t alpha[2] = {160, 144}, beta[2] = {32, 28};
  const uint16_t tc0[16] = {8, 8, 8, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  const uint8_t bs[16] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  const ZelDeblockParams_16u p{plane.data() + 8 * kStep + 8, kStep, alpha, beta, tc0, bs, 10};
  const auto filter =
      Vertical ? zeliFilterDeblockingLumaVerEdge_H264_16u_C1IR : zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter(&p));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeblockLuma16u<false>);
BENCHMARK(DeblockLuma16u<true>);

}  // namespace

namespace {

void UniDirWeight8u(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep* kStep> plane = gPlane8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliUniDirWeightBlock_H264_8u_C1IR(plane.data(), kStep, 5, 33, -3, 16, 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(UniDirWeight8u);

void BiDirWeight8u(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep* kStep> plane = gPlane8;
  for (auto _ : state) {
    // The first source is also the destination, so that input changes from call to call; the
    // second stays fixed.
    benchmark::DoNotOptimize(zeliBiDirWeightBlock_H264_8u_P2P1R(plane.data(), gPlane8.data() + 16, plane.data(), kStep,
                                                                kStep, 5, 40, 3, 25, -5, 16, 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BiDirWeight8u);

}  // namespace

namespace {

void ImplicitWeight8uApart(benchmark::State& state) {
  alignas(64) static std::array<uint8_t, kStep* kStep> plane = gPlane8;
  for (auto _ : state) {
    // Both sources are in gPlane8 and the output goes to row 32 (2048 / 64) of another plane, so
    // no call reads what an earlier one wrote. The weights 20 and 44 add up to 64, as H.264
    // implicit weights do.
    benchmark::DoNotOptimize(zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(
        gPlane8.data(), gPlane8.data() + 16, plane.data() + 2048, kStep, kStep, 20, 44, 16, 16));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ImplicitWeight8uApart);

}  // namespace
