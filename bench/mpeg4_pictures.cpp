// MPEG-4 and H.263 prediction, warping, filters and resampling. The picture rows work on 1920x1080 (the
// larger side of each operation), to set beside the Memcpy/2073600 row of as many bytes.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <vector>

namespace {

// Times picture-level and block-level MPEG-4 and H.263 operations. The 1080p rows resample or
// brighten a whole picture and report bytes per second, counted on the larger of source and
// destination so that they compare with a plain copy. The block rows make one call per iteration
// on a 64x64 picture, except ResampleCifTo4Cif, which converts three whole planes. Kernels that
// work in place go on from their own last output.
constexpr int kWidth = 1920, kHeight = 1080;

std::vector<uint8_t> Picture(int width, int height) {
  // The cast makes the product size_t, so the size is not limited by int.
  std::vector<uint8_t> p(size_t(width) * height);
  // The second term steps every 1920 samples whatever the width, and the sum wraps modulo 256:
  // sample 1920 is 13443, stored as 131.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + i / 1920 * 3);
  return p;
}

void UpsampleFour1080p(benchmark::State& state) {
  const auto src = Picture(kWidth / 2, kHeight / 2);
  std::vector<uint8_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliUpsampleFour_H263_8u_C1R(src.data(), kWidth / 2, {kWidth / 2, kHeight / 2}, dst.data(), kWidth, 0, -1));
    benchmark::ClobberMemory();
  }
  // Counts the 1920x1080 output, four times as many bytes as the 960x540 source.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(UpsampleFour1080p);

void DownsampleFour1080p(benchmark::State& state) {
  const auto src = Picture(kWidth, kHeight);
  std::vector<uint8_t> dst(src.size() / 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliDownsampleFour_H263_8u_C1R(src.data(), kWidth, {kWidth, kHeight}, dst.data(), kWidth / 2, 0));
    benchmark::ClobberMemory();
  }
  // Here the source is the larger side, so it is the one counted.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(DownsampleFour1080p);

// Mode 3 doubles both ways, 2 vertically, 1 horizontally; the result is 1920x1080 in each.
void SpatialInterpolation1080p(benchmark::State& state) {
  const int mode = int(state.range(0));
  // Mode 2 keeps the width of 1920 and starts from 540 rows; mode 1 keeps 1080 rows and starts
  // from 960 columns; mode 3 halves both.
  const int width = mode == 2 ? kWidth : kWidth / 2, height = mode == 1 ? kHeight : kHeight / 2;
  const auto src = Picture(width, height);
  std::vector<uint8_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zeliSpatialInterpolation_H263_8u_C1R(src.data(), width, {width, height}, dst.data(), kWidth, mode));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(SpatialInterpolation1080p)->Arg(3)->Arg(2)->Arg(1);

void SpriteBrightness1080p(benchmark::State& state) {
  // Not const: the brightness is changed in place and the picture is not reloaded between calls.
  auto sprite = Picture(kWidth, kHeight);
  int factor = 1;
  for (auto _ : state) {
    // Alternating factors keep the samples from settling at the ends of the range.
    benchmark::DoNotOptimize(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(sprite.data(), kWidth, kWidth, kHeight, factor));
    factor = factor == 1 ? -1 : 1;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sprite.size()));
}
BENCHMARK(SpriteBrightness1080p);

// Block operations on a 64x64 reference, one call per iteration.
constexpr int kStep = 64;

template <ZelStatus (*Copy)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t)>
void CopyQuarterSample(benchmark::State& state) {
  const auto src = Picture(kStep, kStep);
  std::vector<uint8_t> dst(kStep * kStep);
  const int position = int(state.range(0));
  for (auto _ : state) {
    // Starting at row 8, column 8 leaves samples on all sides for the interpolation filter.
    benchmark::DoNotOptimize(Copy(src.data() + 8 * kStep + 8, kStep, dst.data(), kStep, position, 0));
    benchmark::ClobberMemory();
  }
}
// As two fields of two bits, 0, 2 and 8 have at least one field at zero, while 5 and 15 have both
// set.
BENCHMARK(CopyQuarterSample<zeliCopy16x16QP_MPEG4_8u_C1R>)->Arg(0)->Arg(2)->Arg(8)->Arg(5)->Arg(15);
BENCHMARK(CopyQuarterSample<zeliCopy8x8QP_MPEG4_8u_C1R>)->Arg(0)->Arg(2)->Arg(8)->Arg(5)->Arg(15);

// A pan with a slight zoom and rotation over a 512x512 picture, and a stronger warp of a 64x64 one.
void WarpLumaAffine(benchmark::State& state) {
  const auto src = Picture(kStep, kStep);
  std::vector<uint8_t> dst(16 * 16);
  alignas(16) uint8_t record[ZelWarpBufferSize];
  // The same offsets serve both Args. Over a side of 64 instead of 512 they act on an eighth of
  // the distance, so the warp is eight times as steep.
  const int32_t du[3] = {5, 2, -1}, dv[3] = {-3, 1, 2};
  const int side = int(state.range(0));
  const Rect sprite{0, 0, kStep, kStep}, vop{0, 0, side, side}, block{16, 16, 16, 16};
  // Prepares the record that each warp call reads, so it must come first; it runs once, outside
  // the time.
  zeliWarpInit_MPEG4(record, du, dv, 3, 2, 3, 0, 0, 2, &sprite, &vop);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliWarpLuma_MPEG4_8u_C1R(src.data(), kStep, dst.data(), 16, &block, record));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WarpLumaAffine)->Arg(512)->Arg(64);

template <ZelStatus (*Filter)(uint8_t*, int32_t, int32_t)>
void DeblockH263(benchmark::State& state) {
  auto picture = Picture(kStep, kStep);
  for (auto _ : state) {
    // The edge lies at row 8 or column 8, with samples on both sides of it for the filter. The
    // picture is not restored, so later calls filter samples already filtered.
    benchmark::DoNotOptimize(Filter(picture.data() + 8 * kStep + 8, kStep, 12));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeblockH263<zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR>);
BENCHMARK(DeblockH263<zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR>);

// 352x288 resampled to 704x576 with a slight warp, edge extension.
void ResampleCifTo4Cif(benchmark::State& state) {
  const auto y = Picture(352, 288), c = Picture(176, 144);
  // Chroma planes have half the luma size each way, 352x288 beside 704x576.
  std::vector<uint8_t> outY(704 * 576), outC(352 * 288);
  const int16_t warp[8] = {3, -2, 5, 4, -3, 2, 1, -1};
  for (auto _ : state) {
    // One chroma plane stands in for both sources and one buffer takes both results. The second
    // overwrites the first, which does no harm here because the output is not read.
    benchmark::DoNotOptimize(zeliResample_H263_8u_P3R(y.data(), 352, {352, 288}, c.data(), 176, c.data(), 176,
                                                      outY.data(), 704, {704, 576}, outC.data(), 352, outC.data(), 352,
                                                      warp, 1, 0, 3, nullptr));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ResampleCifTo4Cif);

template <ZelStatus (*Obmc)(const uint8_t*, int32_t, uint8_t*, int32_t, const MotionVector*, const MotionVector*,
                            const MotionVector*, const MotionVector*, const MotionVector*, int32_t)>
void OverlappedMotion(benchmark::State& state) {
  const auto src = Picture(kStep, kStep);
  std::vector<uint8_t> dst(16 * 16);
  // No component exceeds 7, so from row and column 24 a 16x16 block stays inside the 64x64 picture
  // even if they were whole samples: 24 - 7 = 17 and 24 + 16 + 7 = 47.
  const MotionVector v[5] = {{3, 1}, {-5, 2}, {7, -3}, {1, 6}, {-2, -7}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Obmc(src.data() + 24 * kStep + 24, kStep, dst.data(), 16, &v[0], &v[1], &v[2], &v[3], &v[4], 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(OverlappedMotion<zeliOBMC8x8HP_MPEG4_8u_C1R>);
BENCHMARK(OverlappedMotion<zeliOBMC16x16HP_MPEG4_8u_C1R>);
BENCHMARK(OverlappedMotion<zeliOBMC8x8QP_MPEG4_8u_C1R>);

void DeringSmooth(benchmark::State& state) {
  const auto src = Picture(kStep, kStep);
  std::vector<uint8_t> dst(64);
  for (auto _ : state) {
    // The source is only read, so each call does the same work. Row 9, column 9 leaves neighbours
    // on all sides of the 8x8 block.
    benchmark::DoNotOptimize(
        zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(src.data() + 9 * kStep + 9, kStep, dst.data(), 8, 12, 128));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeringSmooth);

template <ZelStatus (*Filter)(uint8_t*, int32_t, int32_t, int32_t, int32_t)>
void DeblockMpeg4(benchmark::State& state) {
  auto picture = Picture(kStep, kStep);
  for (auto _ : state) {
    // Works in place at row 8, column 8, so each call takes the samples left by the one before.
    benchmark::DoNotOptimize(Filter(picture.data() + 8 * kStep + 8, kStep, 12, 2, 6));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeblockMpeg4<zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR>);
BENCHMARK(DeblockMpeg4<zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR>);

}  // namespace
