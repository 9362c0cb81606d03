// H.264 entropy decoding and the forward transforms and quantisers.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cstdint>
#include <vector>

// The test folder's code tables and block encoder, until the library's table builder is merged.
#include "h264/cavlc_tables.hpp"

namespace {

// A fixed pseudo-random sequence.
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

// Residual blocks as a mid-QP encoder makes them: mostly empty or sparse, levels mostly +-1 and small,
// now and then large; nC following the previous block.
struct CavlcStream {
  ct::CavlcTables tables = ct::Tables4x4();
  std::vector<uint32_t> words;
  std::vector<int> nC;
  size_t bits = 0;

  CavlcStream() {
    Lcg rng;
    ct::BitWriter out;
    int previous = 0;
    for (int b = 0; b < 4096; ++b) {
      int32_t block[16] = {};
      const int coded = rng.Below(100) < 35 ? 0 : 1 + rng.Below(rng.Below(100) < 70 ? 5 : 16);
      for (int k = 0; k < coded; ++k) {
        const int position = rng.Below(rng.Below(100) < 70 ? 8 : 16);
        const int r = rng.Below(100);
        const int32_t magnitude = r < 60   ? 1
                                  : r < 85 ? 2 + rng.Below(3)
                                  : r < 98 ? 5 + rng.Below(20)
                                           : 30 + rng.Below(500);
        block[ct::kZigzag4x4[position]] = rng.Below(2) ? magnitude : -magnitude;
      }
      ct::PutBlock(out, ct::Kind::Block4x4, block, previous, 16, ct::kZigzag4x4);
      nC.push_back(previous);
      int total = 0;
      for (int32_t c : block) total += c != 0;
      previous = (previous + total + 1) / 2;
    }
    bits = out.Count();
    words = out.Words();
  }
};

template <class Coeff,
          ZelStatus (*Decode)(const uint32_t**, int32_t*, uint16_t*, Coeff**, int32_t, int16_t, const int32_t* const*,
                              const int32_t* const*, const int32_t* const*, const int32_t*)>
void DecodeCavlcStream(benchmark::State& state) {
  static const CavlcStream stream;
  std::vector<Coeff> coeffs(16 * stream.nC.size());
  for (auto _ : state) {
    const uint32_t* at = stream.words.data();
    int32_t bitPos = 31;
    Coeff* next = coeffs.data();
    for (int nC : stream.nC) {
      uint16_t totalCoeff;
      Decode(&at, &bitPos, &totalCoeff, &next, nC, 16, stream.tables.coeffTokenPointers.data(),
             stream.tables.totalZerosPointers.data(), stream.tables.runBeforePointers.data(), ct::kZigzag4x4);
    }
    benchmark::DoNotOptimize(next);
    benchmark::ClobberMemory();
  }
  state.counters["bits/s"] =
      benchmark::Counter(double(stream.bits) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(DecodeCavlcStream<int16_t, zeliDecodeCAVLCCoeffs_H264_1u16s>);
BENCHMARK(DecodeCavlcStream<int32_t, zeliDecodeCAVLCCoeffs_H264_1u32s>);

// Header and macroblock-layer values: mostly short codes (mb_type, ref_idx, small mvd), some long.
struct ExpGolombStream {
  std::vector<uint32_t> words;
  size_t codes = 0, bits = 0;

  ExpGolombStream() {
    Lcg rng;
    ct::BitWriter out;
    for (int i = 0; i < 20000; ++i) {
      const int r = rng.Below(100);
      const uint32_t codeNum = uint32_t(r < 50 ? rng.Below(3) : r < 90 ? rng.Below(30) : rng.Below(5000));
      int lz = 0;
      while (((codeNum + 1) >> (lz + 1)) != 0) ++lz;
      out.Put(0, lz);
      out.Put(codeNum + 1, lz + 1);
      ++codes;
    }
    bits = out.Count();
    words = out.Words();
  }
};

template <class Value, class Flag, ZelStatus (*Decode)(const uint32_t**, int32_t*, Value*, Flag)>
void DecodeExpGolombStream(benchmark::State& state) {
  static const ExpGolombStream stream;
  for (auto _ : state) {
    const uint32_t* at = stream.words.data();
    int32_t bitPos = 31;
    Value v{};
    for (size_t i = 0; i < stream.codes; ++i) Decode(&at, &bitPos, &v, Flag(i & 1));
    benchmark::DoNotOptimize(v);
  }
  state.counters["bits/s"] =
      benchmark::Counter(double(stream.bits) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(DecodeExpGolombStream<int16_t, uint8_t, zeliDecodeExpGolombOne_H264_1u16s>);
BENCHMARK(DecodeExpGolombStream<int32_t, int32_t, zeliDecodeExpGolombOne_H264_1u32s>);

// One residual block per call, from a small rotating set.
template <int Side>
struct Residuals {
  std::array<std::array<int16_t, Side * Side>, 16> blocks;
  Residuals() {
    Lcg rng;
    for (auto& b : blocks)
      for (int16_t& v : b) v = int16_t(rng.Below(255) - 127);
  }
};

void TransformQuantFwd4x4(benchmark::State& state) {
  static const Residuals<4> in;
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  int16_t levels[16];
  int32_t count, last;
  size_t i = 0;
  for (auto _ : state) {
    zeliTransformQuantFwd4x4_H264_16s_C1(in.blocks[i++ % 16].data(), levels, 28, &count, 0, scan, &last, nullptr);
    benchmark::DoNotOptimize(levels);
  }
}
BENCHMARK(TransformQuantFwd4x4);

void TransformFwd8x8(benchmark::State& state) {
  static const Residuals<8> in;
  int16_t out[64];
  size_t i = 0;
  for (auto _ : state) {
    zeliTransformFwdLuma8x8_H264_16s_C1(in.blocks[i++ % 16].data(), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TransformFwd8x8);

void QuantLuma8x8(benchmark::State& state) {
  static const Residuals<8> in;
  int16_t scale[64], scan[64], out[64];
  for (int k = 0; k < 64; ++k) scale[k] = 819, scan[k] = int16_t(k);
  int32_t count, last;
  size_t i = 0;
  for (auto _ : state) {
    zeliQuantLuma8x8_H264_16s_C1(in.blocks[i++ % 16].data(), out, 4, 1, scan, scale, &count, &last);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(QuantLuma8x8);

}  // namespace
