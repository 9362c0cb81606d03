// DV and DV100: segment decoding of realistic segments, dequantisation, the 2-4-8 transforms and the
// conversions to packed 4:2:2.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <random>
#include <vector>

#include "dv/dv_stream.hpp"

namespace {

// Segments of blocks whose coefficients thin out with frequency, as in coded pictures: most codes short,
// some escapes, some blocks spilling into the spare bits of others.
struct Segments {
  explicit Segments(const dvt::Format& format) {
    std::mt19937 random(3);
    int density = 26;  // percent at the lowest frequency, lowered while segments do not fit
    while (bytes.size() < 16 * 400) {
      std::vector<dvt::Macroblock> mbs(5);
      for (dvt::Macroblock& mb : mbs) {
        mb.qno = int(random() % 16);
        for (int b = 0; b < format.blocks; ++b) {
          int levels[64] = {};
          for (int p = 1; p < 64; ++p) {
            if (int(random() % 64) >= density - p / 2) continue;
            const int amplitude = random() % 16 ? 1 + int(random() % (4 + 16 / p)) : 20 + int(random() % 100);
            levels[p] = random() % 2 ? amplitude : -amplitude;
          }
          mb.blocks.push_back(
              {int(random() % 512) - 256, int(random() % 2), int(random() % 4), dvt::EncodeLevels(levels)});
        }
      }
      uint8_t segment[400];
      if (!dvt::Pack(format, mbs, segment, random())) {
        density -= density > 4;
        continue;
      }
      bytes.insert(bytes.end(), segment, segment + 400);
    }
  }
  std::vector<uint8_t> bytes;
};

using Decoder = ZelStatus (*)(const uint8_t*, const int32_t*, const DvCodeLookupTable*, int16_t*, DvBlockInfo*);

template <Decoder Decode, bool Dv100>
void DecodeSegments(benchmark::State& state) {
  static const Segments segments(Dv100 ? dvt::kDv100 : dvt::kDv);
  static const dvt::Table table;
  alignas(64) static int16_t blocks[40 * 64];
  static DvBlockInfo info[40];
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decode(segments.bytes.data() + at, dvt::kScans, table.get(), blocks, info));
    benchmark::ClobberMemory();
    at = (at + 400) % segments.bytes.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items: segments");
}
BENCHMARK(DecodeSegments<zeliHuffmanDecodeSegment_DV_8u16s, false>);
BENCHMARK(DecodeSegments<zeliHuffmanDecodeSegment_DV100_8u16s, true>);

void DecodeSegmentsOnePass(benchmark::State& state) {
  static const Segments segments(dvt::kDv);
  static const dvt::Table table;
  alignas(64) static int16_t blocks[30 * 64];
  static DvBlockInfo info[30];
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliHuffmanDecodeSegmentOnePass_DV_8u16s(
        segments.bytes.data() + at, dvt::kScans, table.get(), blocks, info, uint8_t(state.range(0))));
    benchmark::ClobberMemory();
    at = (at + 400) % segments.bytes.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items: segments");
}
BENCHMARK(DecodeSegmentsOnePass)->Arg(10)->Arg(64);

struct Block {
  Block() {
    std::mt19937 random(1);
    for (auto& v : values) v = int16_t(int(random() % 512) - 256);
    for (auto& v : table) v = int16_t(random());
  }
  alignas(32) std::array<int16_t, 64> values, table;
};

template <ZelStatus (*Transform)(int16_t*)>
void Transform248(benchmark::State& state) {
  static Block b;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Transform(b.values.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Transform248<zeliDCT2x4x8Frw_16s_C1I>);
BENCHMARK(Transform248<zeliDCT2x4x8Inv_16s_C1I>);
BENCHMARK(Transform248<zeliDCT8x4x2To4x4Inv_DV_16s_C1I>);

void Dequantise(benchmark::State& state) {
  static Block b, a, w;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliQuantInv_DV_16s_C1I(b.values.data(), b.table.data()));
    benchmark::DoNotOptimize(zeliQuantWeightBlockInv_DV_16s_C1I(b.values.data(), a.table.data(), w.table.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Dequantise);

constexpr int kStep = 768;

template <ZelStatus (*Convert)(const int16_t* const*, uint8_t* const*, int32_t), int Slots>
void ConvertFive(benchmark::State& state) {
  alignas(64) static int16_t blocks[5][Slots * 64];
  alignas(64) static uint8_t picture[kStep * 80];
  std::mt19937 random(2);
  for (auto& mb : blocks)
    for (auto& v : mb) v = int16_t(int(random() % 300) - 150);
  const int16_t* sources[5];
  uint8_t* dests[5];
  for (int m = 0; m < 5; ++m) {
    sources[m] = blocks[m];
    dests[m] = picture + 16 * kStep * m + 64 * m;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Convert(sources, dests, kStep));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5);
  state.SetLabel("items: macroblocks");
}
BENCHMARK(ConvertFive<zeliYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R, 6>);
BENCHMARK(ConvertFive<zeliYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R, 6>);
BENCHMARK(ConvertFive<zeliYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R, 6>);
BENCHMARK(ConvertFive<zeliYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, 6>);
BENCHMARK(ConvertFive<zeliYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, 6>);
BENCHMARK(ConvertFive<zeliYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R, 6>);

void ConvertDv100(benchmark::State& state) {
  alignas(64) static int16_t blocks[40 * 64];
  alignas(64) static uint8_t picture[kStep * 80];
  std::mt19937 random(2);
  for (auto& v : blocks) v = int16_t(int(random() % 300) - 150);
  uint8_t* halves[10];
  for (int h = 0; h < 10; ++h) halves[h] = picture + 8 * kStep * h + 32 * (h % 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(blocks, halves, kStep));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 5);
  state.SetLabel("items: macroblocks");
}
BENCHMARK(ConvertDv100);

}  // namespace
