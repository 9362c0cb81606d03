// Deinterlacing and picture conversions on a 1920x1080 frame, beside a memcpy of the larger of the bytes
// each reads and writes (the Memcpy rows, by byte count, which the picture rows of every family share).
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::vector<uint8_t> Frame(size_t bytes) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = uint8_t(i * 37 + i / 4096);
  return v;
}

void Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0));
  std::vector<uint8_t> src = Frame(bytes), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
// What the decimating resizes read (factors 8, 4, 2), a frame (deinterlacers), packed 4:2:2 (conversions).
BENCHMARK(Memcpy)->Arg(kWidth* kHeight / 4)->Arg(kWidth* kHeight / 2)->Arg(kWidth* kHeight)->Arg(2 * kWidth * kHeight);

// The given field of 540 lines (and one line beyond) to the 540 built lines.
void DeinterlaceEdgeDetect(benchmark::State& state) {
  std::vector<uint8_t> src = Frame(size_t(kWidth) * (kHeight / 2 + 1)), dst(size_t(kWidth) * kHeight / 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliDeinterlaceEdgeDetect_8u_C1R(src.data(), kWidth, dst.data(), kWidth, {kWidth, kHeight / 2}, 1, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeinterlaceEdgeDetect);

void DeinterlaceFilterTriangle(benchmark::State& state) {
  std::vector<uint8_t> src = Frame(size_t(kWidth) * kHeight), dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliDeinterlaceFilterTriangle_8u_C1R(src.data(), kWidth, dst.data(), kWidth, {kWidth, kHeight}, 128, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeinterlaceFilterTriangle);

void DeinterlaceMedianThreshold(benchmark::State& state) {
  std::vector<uint8_t> src = Frame(size_t(kWidth) * kHeight), dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliDeinterlaceMedianThreshold_8u_C1R(src.data(), kWidth, dst.data(), kWidth, {kWidth, kHeight}, 10, 1, 1));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeinterlaceMedianThreshold);

struct Planes420 {
  Planes420(int rotation) {
    const bool quarter = rotation == 1 || rotation == 2;
    const int lumaStep = quarter ? kHeight : kWidth;
    y.resize(size_t(kWidth) * kHeight);
    cb.resize(y.size() / 4);
    cr.resize(y.size() / 4);
    pointers[0] = y.data(), pointers[1] = cb.data(), pointers[2] = cr.data();
    steps[0] = lumaStep, steps[1] = steps[2] = lumaStep / 2;
  }
  std::vector<uint8_t> y, cb, cr;
  uint8_t* pointers[3];
  int32_t steps[3];
};

// Argument: the rotation.
void CbYCr422ToYCbCr420RotatePacked(benchmark::State& state) {
  const int rotation = int(state.range(0));
  std::vector<uint8_t> src = Frame(size_t(2 * kWidth) * kHeight);
  Planes420 dst(rotation);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(src.data(), 2 * kWidth, {kWidth, kHeight},
                                                                    dst.pointers, dst.steps, rotation));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CbYCr422ToYCbCr420RotatePacked)->DenseRange(0, 3);

void CbYCr422ToYCbCr420RotatePlanar(benchmark::State& state) {
  const int rotation = int(state.range(0));
  std::vector<uint8_t> y = Frame(size_t(kWidth) * kHeight), cb = Frame(y.size() / 2), cr = Frame(y.size() / 2);
  const uint8_t* src[3] = {cb.data(), y.data(), cr.data()};
  const int32_t srcSteps[3] = {kWidth / 2, kWidth, kWidth / 2};
  Planes420 dst(rotation);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, srcSteps, {kWidth, kHeight}, dst.pointers, dst.steps, rotation));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CbYCr422ToYCbCr420RotatePlanar)->DenseRange(0, 3);

// Arguments: factor, interpolation, rotation.
void ResizeCCRotate(benchmark::State& state) {
  const int factor = int(state.range(0)), interpolation = int(state.range(1)), rotation = int(state.range(2));
  std::vector<uint8_t> src = Frame(size_t(2 * kWidth) * kHeight);
  const int wo = kWidth / factor, ho = kHeight / factor;
  const int lineWidth = rotation == 1 || rotation == 2 ? ho : wo;
  std::vector<uint16_t> dst(size_t(wo) * ho);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliResizeCCRotate_8u_C2R(src.data(), 2 * kWidth, {kWidth, kHeight}, dst.data(),
                                                       2 * lineWidth, factor, interpolation, 0, rotation));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ResizeCCRotate)->ArgsProduct({{2, 4, 8}, {1, 2}, {0, 1, 2, 3}});

}  // namespace
