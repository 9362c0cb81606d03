// Codec-neutral block operations per sample, each beside its nearest measured sibling (the row named first in
// each group), so that a kernel that falls far behind its sibling stands out. items_per_second counts the
// samples (or coefficients) of the block that the operation produces or measures.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>

namespace {

constexpr int kStep = 64;

template <class T>
std::array<T, kStep * kStep> Filled(unsigned a, unsigned b) {
  std::array<T, kStep * kStep> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = T(i * a + i / kStep * b);
  return r;
}

alignas(64) auto gRef = Filled<uint8_t>(13, 5);
alignas(64) auto gCur = Filled<uint8_t>(7, 1);
alignas(64) auto gRef16 = Filled<uint16_t>(1301, 17);
alignas(64) auto gCur16 = Filled<uint16_t>(701, 3);
alignas(64) std::array<uint8_t, kStep * kStep> gOut;
alignas(64) std::array<int16_t, kStep * kStep> gDiff, gPred;

template <class Call>
void PerSample(benchmark::State& state, int samples, Call call) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(call());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * samples);
}

int32_t gResult[16];
uint16_t gSads16[16];
uint32_t gSads32[16];

// ---- SAD and SSD: sibling zeliSAD16x16_8u32s ----
BENCHMARK_CAPTURE(PerSample, SAD16x16_8u, 256,
                  [] { return zeliSAD16x16_8u32s(gCur.data(), kStep, gRef.data(), kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SAD16x8_8u, 128,
                  [] { return zeliSAD16x8_8u32s_C1R(gCur.data(), kStep, gRef.data(), kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SAD4x4_8u, 16,
                  [] { return zeliSAD4x4_8u32s(gCur.data(), kStep, gRef.data(), kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SAD16x16_16u, 256, [] {
  return zeliSAD16x16_16u32s_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gResult, 0);
});
BENCHMARK_CAPTURE(PerSample, SAD8x8_16u, 64,
                  [] { return zeliSAD8x8_16u32s_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SAD4x4_16u, 16,
                  [] { return zeliSAD4x4_16u32s_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SSD4x4_8u, 16,
                  [] { return zeliSSD4x4_8u32s_C1R(gCur.data(), kStep, gRef.data(), kStep, gResult, 0); });
BENCHMARK_CAPTURE(PerSample, SqrDiff16x16B_8u, 256, [] {
  return zeliSqrDiff16x16B_8u32s(gCur.data(), kStep, gRef.data(), kStep, 12, gRef.data() + 3, kStep, 4, gResult);
});
BENCHMARK_CAPTURE(PerSample, SAD16x16Blocks4x4_8u, 256,
                  [] { return zeliSAD16x16Blocks4x4_8u16u(gCur.data(), kStep, gRef.data(), kStep, gSads16, 0); });
BENCHMARK_CAPTURE(PerSample, SAD16x16Blocks8x8_8u, 256,
                  [] { return zeliSAD16x16Blocks8x8_8u16u(gCur.data(), kStep, gRef.data(), kStep, gSads16, 0); });
BENCHMARK_CAPTURE(PerSample, SAD16x16Blocks4x4_16u, 256, [] {
  return zeliSAD16x16Blocks4x4_16u32u_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gSads32, 0);
});
BENCHMARK_CAPTURE(PerSample, SAD16x16Blocks8x8_16u, 256, [] {
  return zeliSAD16x16Blocks8x8_16u32u_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gSads32, 0);
});
BENCHMARK_CAPTURE(PerSample, FrameFieldSAD16x16_8u, 256,
                  [] { return zeliFrameFieldSAD16x16_8u32s_C1R(gCur.data(), kStep, gResult, gResult + 1); });
BENCHMARK_CAPTURE(PerSample, FrameFieldSAD16x16_16s, 256, [] {
  return zeliFrameFieldSAD16x16_16s32s_C1R(reinterpret_cast<const int16_t*>(gCur16.data()), 2 * kStep, gResult,
                                           gResult + 1);
});

// ---- Statistics: sibling zeliVariance16x16_8u32s ----
BENCHMARK_CAPTURE(PerSample, Variance16x16_8u, 256,
                  [] { return zeliVariance16x16_8u32s(gCur.data(), kStep, gResult); });
BENCHMARK_CAPTURE(PerSample, MeanAbsDev16x16_8u, 256,
                  [] { return zeliMeanAbsDev16x16_8u32s_C1R(gCur.data(), kStep, gResult); });
BENCHMARK_CAPTURE(PerSample, MeanAbsDev8x8_8u, 64,
                  [] { return zeliMeanAbsDev8x8_8u32s_C1R(gCur.data(), kStep, gResult); });
BENCHMARK_CAPTURE(PerSample, VarSum8x8_8u, 64,
                  [] { return zeliVarSum8x8_8u32s_C1R(gCur.data(), kStep, gResult, gResult + 1); });
BENCHMARK_CAPTURE(PerSample, VarSum8x8_16s, 64, [] {
  return zeliVarSum8x8_16s32s_C1R(reinterpret_cast<const int16_t*>(gCur16.data()), 2 * kStep, gResult, gResult + 1);
});
BENCHMARK_CAPTURE(PerSample, VarMeanDiff16x16_8u, 256, [] {
  static const int32_t sums[4] = {9000, 9100, 9200, 9300};
  return zeliVarMeanDiff16x16_8u32s_C1R(gCur.data(), kStep, gRef.data(), kStep, sums, gResult, gResult + 4, 12);
});
BENCHMARK_CAPTURE(PerSample, EdgesDetect16x16_8u, 256, [] {
  uint8_t flag;
  return zeliEdgesDetect16x16_8u_C1R(gCur.data(), kStep, 200, 224, &flag);
});
BENCHMARK_CAPTURE(PerSample, EdgesDetect16x16_16u, 256, [] {
  uint32_t flag;
  return zeliEdgesDetect16x16_16u_C1R(gCur16.data(), 2 * kStep, 60000, 224, &flag);
});
BENCHMARK_CAPTURE(PerSample, CountZeros8x8_16s, 64, [] { return zeliCountZeros8x8_16s_C1(gDiff.data(), gResult); });

// ---- Differences: sibling zeliSub8x8_8u16s_C1R ----
BENCHMARK_CAPTURE(PerSample, Sub8x8_8u, 64,
                  [] { return zeliSub8x8_8u16s_C1R(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 16); });
BENCHMARK_CAPTURE(PerSample, Sub16x16_8u, 256,
                  [] { return zeliSub16x16_8u16s_C1R(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 32); });
BENCHMARK_CAPTURE(PerSample, Sub4x4_8u, 16,
                  [] { return zeliSub4x4_8u16s_C1R(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 8); });
BENCHMARK_CAPTURE(PerSample, Sub8x8_16u, 64, [] {
  return zeliSub8x8_16u16s_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gDiff.data(), 16);
});
BENCHMARK_CAPTURE(PerSample, SubSAD8x8_8u, 64, [] {
  return zeliSubSAD8x8_8u16s_C1R(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 16, gResult);
});
BENCHMARK_CAPTURE(PerSample, SumsDiff16x16Blocks4x4_8u, 256, [] {
  return zeliSumsDiff16x16Blocks4x4_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, gPred.data(), gDiff.data());
});
BENCHMARK_CAPTURE(PerSample, SumsDiff8x8Blocks4x4_8u, 64, [] {
  return zeliSumsDiff8x8Blocks4x4_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, gPred.data(), gDiff.data());
});
BENCHMARK_CAPTURE(PerSample, SumsDiff16x16Blocks4x4_16u, 256, [] {
  return zeliSumsDiff16x16Blocks4x4_16u32s_C1R(gCur16.data(), 2 * kStep, gRef16.data(), 2 * kStep, gResult,
                                               gDiff.data());
});
BENCHMARK_CAPTURE(PerSample, GetDiff16x16_8u, 256, [] {
  return zeliGetDiff16x16_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 32, nullptr, 0, 12, 0);
});
BENCHMARK_CAPTURE(PerSample, GetDiff8x4_8u, 32, [] {
  return zeliGetDiff8x4_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 16, nullptr, 0, 12, 0);
});
BENCHMARK_CAPTURE(PerSample, GetDiff4x4_8u, 16, [] {
  return zeliGetDiff4x4_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, gDiff.data(), 8, nullptr, 0, 0, 0);
});
BENCHMARK_CAPTURE(PerSample, GetDiff16x16B_8u, 256, [] {
  return zeliGetDiff16x16B_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, 12, gRef.data() + 3, kStep, 4, gDiff.data(),
                                    32, 0);
});
BENCHMARK_CAPTURE(PerSample, GetDiff8x8B_8u, 64, [] {
  return zeliGetDiff8x8B_8u16s_C1(gCur.data(), kStep, gRef.data(), kStep, 12, gRef.data() + 3, kStep, 4, gDiff.data(),
                                  16, 0);
});

// ---- Copies, averages and additions: sibling zeliCopy16x16HP_8u_C1R ----
BENCHMARK_CAPTURE(PerSample, Copy16x16HP_8u, 256,
                  [] { return zeliCopy16x16HP_8u_C1R(gRef.data(), kStep, gOut.data(), kStep, 3, 0); });
BENCHMARK_CAPTURE(PerSample, Copy16x8HP_8u, 128,
                  [] { return zeliCopy16x8HP_8u_C1R(gRef.data(), kStep, gOut.data(), kStep, 3, 0); });
BENCHMARK_CAPTURE(PerSample, Copy8x4HP_8u, 32,
                  [] { return zeliCopy8x4HP_8u_C1R(gRef.data(), kStep, gOut.data(), kStep, 3, 0); });
BENCHMARK_CAPTURE(PerSample, InterpolateAverage16x8_8u, 128,
                  [] { return zeliInterpolateAverage16x8_8u_C1IR(gRef.data(), kStep, gOut.data(), kStep, 3, 0); });
BENCHMARK_CAPTURE(PerSample, Average16x16_8u, 256,
                  [] { return zeliAverage16x16_8u_C1R(gRef.data(), kStep, gCur.data(), kStep, gOut.data(), kStep); });
BENCHMARK_CAPTURE(PerSample, Add8x8HP_8u, 64, [] {
  return zeliAdd8x8HP_16s8u_C1RS(gDiff.data(), 16, gRef.data(), kStep, gOut.data(), kStep, 3, 0);
});
BENCHMARK_CAPTURE(PerSample, AddC8x8_8u, 64, [] { return zeliAddC8x8_16s8u_C1IR(-7, gOut.data(), kStep); });

// ---- Scans: sibling zeliSub8x8_8u16s_C1R (64 coefficients written) ----
BENCHMARK_CAPTURE(PerSample, ScanFwd_16s_all, 64, [] { return zeliScanFwd_16s_C1(gDiff.data(), gPred.data(), 64, 0); });
BENCHMARK_CAPTURE(PerSample, ScanFwd_16s_few, 64, [] { return zeliScanFwd_16s_C1(gDiff.data(), gPred.data(), 5, 0); });
BENCHMARK_CAPTURE(PerSample, ScanInv_16s, 64, [] { return zeliScanInv_16s_C1(gDiff.data(), gPred.data(), 63, 0); });

}  // namespace
