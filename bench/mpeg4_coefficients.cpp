// MPEG-4, H.263 and H.261 coefficient coding and quantisation.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Times coefficient coding and quantisation for MPEG-4, H.263 and H.261. Coefficients makes
// repeatable synthetic blocks, and Levels quantises them for the coding rows. DecodeStream and
// EncodeStream both run EncodeAll before the timed loop, to get a stream and its exact length in
// bits; each iteration then codes all 2048 blocks and the speed is given in bits per second. The
// quantiser rows go through QuantiseBlocks instead, one block per iteration.
constexpr int kBlocks = 2048;

// Coefficient blocks shaped like the transforms of prediction errors: magnitudes falling with frequency.
std::vector<std::array<int16_t, 64>> Coefficients(int scale) {
  std::vector<std::array<int16_t, 64>> blocks(kBlocks);
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The low bits of such a
  // generator repeat quickly, so the caller shifts out the lowest eight.
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (auto& b : blocks) {
    for (int i = 0; i < 64; ++i) {
      const int u = i % 8, v = i / 8;
      // Falls with the distance from the DC: for scale 600 it is 600 at the DC, about 316 where u
      // + v is 1 and about 3.4 at the last coefficient.
      const double spread = scale / (1.0 + 0.9 * (u + v) * (u + v));
      const double x = double(next() >> 8) / double(1 << 24) - 0.5;
      // x lies in [-0.5, 0.5), and x * |x| keeps its sign while favouring small values. The factor
      // 8 makes the largest magnitude twice the spread, so even scale 4800 gives at most 9600 and
      // fits int16_t.
      b[size_t(i)] = int16_t(std::lround(spread * x * std::fabs(x) * 8));
    }
  }
  return blocks;
}

// H.263 levels at a middle quantiser, as an encoder would hand them to the block coders.
std::vector<std::array<int16_t, 64>> Levels() {
  auto blocks = Coefficients(600);
  for (auto& b : blocks) {
    int32_t count;
    zeliQuantInter_H263_16s_C1I(b.data(), 8, &count, 1);
    // A block quantised to nothing would leave the coders without a last coefficient to mark, so
    // it gets a single level of 1.
    if (!count) b[0] = 1;
  }
  return blocks;
}

// Recounted from the block itself, because Levels may set b[0] after the quantiser has counted.
// EncodeStream does this inside the timed loop.
int Nonzero(const std::array<int16_t, 64>& b) {
  int n = 0;
  for (int16_t v : b) n += v != 0;
  return n;
}

struct Stream {
  std::vector<uint8_t> bytes;
  int64_t bits;
};

template <class Encode>
Stream EncodeAll(const std::vector<std::array<int16_t, 64>>& blocks, Encode encode) {
  // 300 bytes per block allow 37 bits for each of 64 coefficients.
  Stream s{std::vector<uint8_t>(kBlocks * 300 + 8, 0), 0};
  uint8_t* p = s.bytes.data();
  int32_t offset = 0;
  // The pointer and bit offset carry over from block to block, so the blocks are packed without
  // padding between them.
  for (const auto& b : blocks) encode(b.data(), &p, &offset, Nonzero(b));
  // Whole bytes passed plus bits used in the current one: 10 bytes and offset 3 make 83 bits.
  s.bits = (p - s.bytes.data()) * 8 + offset;
  return s;
}

void CountBits(benchmark::State& state, int64_t bitsPerIteration) {
  // Read the iteration count only after the timed loop, when it is final; kIsRate divides the
  // product by the elapsed time.
  state.counters["bits/s"] =
      benchmark::Counter(double(bitsPerIteration) * double(state.iterations()), benchmark::Counter::kIsRate);
}

template <class Encode, class Decode>
void DecodeStream(benchmark::State& state, Encode encode, Decode decode) {
  const auto blocks = Levels();
  const Stream s = EncodeAll(blocks, encode);
  alignas(64) static int16_t block[64];
  for (auto _ : state) {
    const uint8_t* p = s.bytes.data();
    int32_t offset = 0, last;
    for (int i = 0; i < kBlocks; ++i) benchmark::DoNotOptimize(decode(&p, &offset, block, &last));
    benchmark::ClobberMemory();
  }
  CountBits(state, s.bits);
}

template <class Encode>
void EncodeStream(benchmark::State& state, Encode encode) {
  const auto blocks = Levels();
  Stream s = EncodeAll(blocks, encode);
  for (auto _ : state) {
    // Each pass writes the same blocks from the start of the buffer, so it produces the length
    // that EncodeAll measured.
    uint8_t* p = s.bytes.data();
    int32_t offset = 0;
    for (const auto& b : blocks) benchmark::DoNotOptimize(encode(b.data(), &p, &offset, Nonzero(b)));
    benchmark::ClobberMemory();
  }
  CountBits(state, s.bits);
}

const auto kMpeg4Encode = [](const int16_t* b, uint8_t** p, int32_t* o, int n) {
  return zeliEncodeCoeffsInter_MPEG4_16s1u(b, p, o, n, 0, 0);
};
const auto kMpeg4Decode = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliDecodeCoeffsInter_MPEG4_1u16s(p, o, b, l, 0, 0);
};
// Differs from kMpeg4Encode in one flag, which kReversibleDecode has to set as well.
const auto kReversibleEncode = [](const int16_t* b, uint8_t** p, int32_t* o, int n) {
  return zeliEncodeCoeffsInter_MPEG4_16s1u(b, p, o, n, 1, 0);
};
const auto kReversibleDecode = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliDecodeCoeffsInter_MPEG4_1u16s(p, o, b, l, 1, 0);
};
const auto kH263Encode = [](const int16_t* b, uint8_t** p, int32_t* o, int n) {
  return zeliEncodeCoeffsInter_H263_16s1u(b, p, o, n, 1, 0);
};
const auto kH263Decode = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliDecodeCoeffsInter_H263_1u16s(p, o, b, l, 1, 0);
};
// Reads the stream of kH263Encode but also dequantises, with the quantiser 8 that Levels used. Set
// beside DecodeH263, it shows the cost of that step.
const auto kH263Reconstruct = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliReconstructCoeffsInter_H263_1u16s(p, o, b, l, 8, 1);
};
const auto kH261Encode = [](const int16_t* b, uint8_t** p, int32_t* o, int n) {
  return zeliEncodeCoeffsInter_H261_16s1u(b, p, o, n, 0);
};
const auto kH261Decode = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliDecodeCoeffsInter_H261_1u16s(p, o, b, l, 0);
};
const auto kH261Reconstruct = [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
  return zeliReconstructCoeffsInter_H261_1u16s(p, o, b, l, 8);
};

void DecodeMpeg4(benchmark::State& s) { DecodeStream(s, kMpeg4Encode, kMpeg4Decode); }
void DecodeMpeg4Reversible(benchmark::State& s) { DecodeStream(s, kReversibleEncode, kReversibleDecode); }
void DecodeH263(benchmark::State& s) { DecodeStream(s, kH263Encode, kH263Decode); }
void ReconstructH263(benchmark::State& s) { DecodeStream(s, kH263Encode, kH263Reconstruct); }
void DecodeH261(benchmark::State& s) { DecodeStream(s, kH261Encode, kH261Decode); }
void ReconstructH261(benchmark::State& s) { DecodeStream(s, kH261Encode, kH261Reconstruct); }
void EncodeMpeg4(benchmark::State& s) { EncodeStream(s, kMpeg4Encode); }
void EncodeMpeg4Reversible(benchmark::State& s) { EncodeStream(s, kReversibleEncode); }
void EncodeH263(benchmark::State& s) { EncodeStream(s, kH263Encode); }
void EncodeH261(benchmark::State& s) { EncodeStream(s, kH261Encode); }

void ReconstructMpeg4(benchmark::State& state) {
  std::array<uint8_t, 64> weights;
  for (int i = 0; i < 64; ++i) weights[size_t(i)] = uint8_t(16 + i / 2);
  // Static, so that the lambda can use it without a capture. It must be filled before DecodeStream
  // runs, and filling it is not timed.
  static uint8_t record[156];
  // This 8 is the sample depth in bits, while the 8 passed with the record below is the quantiser.
  zeliQuantInvInterInit_MPEG4(weights.data(), record, 8);
  DecodeStream(state, kMpeg4Encode, [](const uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
    return zeliReconstructCoeffsInter_MPEG4_1u16s(p, o, b, l, 0, 0, record, 8);
  });
}

BENCHMARK(DecodeMpeg4);
BENCHMARK(DecodeMpeg4Reversible);
BENCHMARK(ReconstructMpeg4);
BENCHMARK(DecodeH263);
BENCHMARK(ReconstructH263);
BENCHMARK(DecodeH261);
BENCHMARK(ReconstructH261);
BENCHMARK(EncodeMpeg4);
BENCHMARK(EncodeMpeg4Reversible);
BENCHMARK(EncodeH263);
BENCHMARK(EncodeH261);

// One block per call, each a fresh copy of one of 64 blocks; the 128-byte copy is inside the time.
template <class Quantise>
void QuantiseBlocks(benchmark::State& state, int scale, Quantise quantise) {
  const auto source = Coefficients(scale);
  alignas(32) std::array<int16_t, 64> block;
  size_t i = 0;
  for (auto _ : state) {
    block = source[i];
    // Only the first 64 of the 2048 blocks are used, 8 KB in all, which keeps the source in a
    // small part of the cache.
    i = (i + 1) % 64;
    benchmark::DoNotOptimize(quantise(block.data()));
    benchmark::ClobberMemory();
  }
}

void QuantInterH263(benchmark::State& s) {
  QuantiseBlocks(s, 1200, [](int16_t* b) {
    int32_t count;
    return zeliQuantInter_H263_16s_C1I(b, 8, &count, 0);
  });
}
void QuantInvInterH263(benchmark::State& s) {
  // The inverse quantiser takes levels rather than coefficients, hence the smaller scale: at most
  // 120 in magnitude, against 2400 for the forward row. 63 is the index of the last coefficient.
  QuantiseBlocks(s, 60, [](int16_t* b) { return zeliQuantInvInter_H263_16s_C1I(b, 63, 8, 0); });
}
void QuantInterMpeg4(benchmark::State& s) {
  static uint8_t record[412];
  std::array<uint8_t, 64> weights;
  // The weights rise from 16 at the DC to 47 at the last position.
  for (int i = 0; i < 64; ++i) weights[size_t(i)] = uint8_t(16 + i / 2);
  zeliQuantInterInit_MPEG4(weights.data(), record, 8);
  QuantiseBlocks(s, 1200, [](int16_t* b) {
    int32_t count;
    return zeliQuantInter_MPEG4_16s_C1I(b, record, 8, &count);
  });
}
void QuantInvInterMpeg4(benchmark::State& s) {
  static uint8_t record[156];
  std::array<uint8_t, 64> weights;
  for (int i = 0; i < 64; ++i) weights[size_t(i)] = uint8_t(16 + i / 2);
  zeliQuantInvInterInit_MPEG4(weights.data(), record, 8);
  QuantiseBlocks(s, 60, [](int16_t* b) { return zeliQuantInvInter_MPEG4_16s_C1I(b, 63, record, 8); });
}
void QuantIntraMpeg4NoMatrix(benchmark::State& s) {
  static uint8_t record[412];
  zeliQuantIntraInit_MPEG4(nullptr, record, 8);
  QuantiseBlocks(s, 1200, [](int16_t* b) {
    int32_t count;
    return zeliQuantIntra_MPEG4_16s_C1I(b, record, 8, &count, 0);
  });
}

// Above 8 bits per sample the forward quantiser divides exactly and, for quantisers above 257, the inverse one
// forms 64-bit products: beside the rows above, per coefficient.
void QuantInterMpeg4Bits10(benchmark::State& s) {
  static uint8_t record[412];
  std::array<uint8_t, 64> weights;
  for (int i = 0; i < 64; ++i) weights[size_t(i)] = uint8_t(16 + i / 2);
  zeliQuantInterInit_MPEG4(weights.data(), record, 10);
  // Two more bits per sample make coefficients four times as large, so the scale is 4800 instead
  // of 1200.
  QuantiseBlocks(s, 4800, [](int16_t* b) {
    int32_t count;
    return zeliQuantInter_MPEG4_16s_C1I(b, record, 8, &count);
  });
}
void QuantInterMpeg4Bits10NoMatrix(benchmark::State& s) {
  static uint8_t record[412];
  zeliQuantInterInit_MPEG4(nullptr, record, 10);
  QuantiseBlocks(s, 4800, [](int16_t* b) {
    int32_t count;
    return zeliQuantInter_MPEG4_16s_C1I(b, record, 8, &count);
  });
}
void QuantInvInterMpeg4Bits12(benchmark::State& s) {
  static uint8_t record[156];
  std::array<uint8_t, 64> weights;
  for (int i = 0; i < 64; ++i) weights[size_t(i)] = uint8_t(16 + i / 2);
  zeliQuantInvInterInit_MPEG4(weights.data(), record, 12);
  // Quantiser 300 lies above 257 and so takes the path with 64-bit products; levels stay within 40
  // in magnitude.
  QuantiseBlocks(s, 20, [](int16_t* b) { return zeliQuantInvInter_MPEG4_16s_C1I(b, 63, record, 300); });
}

BENCHMARK(QuantInterH263);
BENCHMARK(QuantInvInterH263);
BENCHMARK(QuantInterMpeg4);
BENCHMARK(QuantInvInterMpeg4);
BENCHMARK(QuantIntraMpeg4NoMatrix);
BENCHMARK(QuantInterMpeg4Bits10);
BENCHMARK(QuantInterMpeg4Bits10NoMatrix);
BENCHMARK(QuantInvInterMpeg4Bits12);

}  // namespace
