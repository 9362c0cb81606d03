// MPEG-1/2: the MC family, the inverse DCT, quantisation and block decoding.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <random>
#include <vector>

#include "mpeg12/mpeg12_stream.hpp"

namespace {

// Times MPEG-1/2 motion compensation, the inverse DCT, both directions of quantisation and the
// decoding of coefficient blocks. Inputs come from generators with fixed seeds, so each run works
// on the same data. Most rows make one library call per iteration; DecodeBlocks first writes a
// bitstream of 512 blocks and then decodes all of it in each iteration.
constexpr int kStep = 64;

struct Picture {
  Picture() {
    std::mt19937 random(1);
    for (auto& v : ref) v = uint8_t(random());
    // The cast to int comes before the subtraction because the generator returns an unsigned
    // value; the residual lies between -32 and 31.
    for (auto& v : residual) v = int16_t(int(random() % 64) - 32);
  }
  alignas(64) std::array<uint8_t, kStep * kStep> ref, dst;
  alignas(64) std::array<int16_t, 16 * 16> residual;
};

template <ZelStatus (*MC)(const uint8_t*, int32_t, const int16_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t), int W>
void MotionCompensate(benchmark::State& state) {
  static Picture p;
  const int hpMode = int(state.range(0));
  for (auto _ : state) {
    // The offset of 3 puts the reference off any vector alignment. The residual step is in bytes:
    // W samples of two bytes each.
    benchmark::DoNotOptimize(MC(p.ref.data() + 3, kStep, p.residual.data(), 2 * W, p.dst.data(), kStep, hpMode, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MotionCompensate<zeliMC16x16_8u_C1, 16>)->Arg(0)->Arg(12);
BENCHMARK(MotionCompensate<zeliMC8x8_8u_C1, 8>)->Arg(0)->Arg(12);
BENCHMARK(MotionCompensate<zeliMC4x4_8u_C1, 4>)->Arg(0)->Arg(12);

void MotionCompensateBidirectional(benchmark::State& state) {
  static Picture p;
  for (auto _ : state) {
    // Offset 700 is row 10, column 60, so each 16-sample row runs on into the next row of the
    // array. The last sample read is still far below 4096.
    benchmark::DoNotOptimize(zeliMC16x16B_8u_C1(p.ref.data() + 3, kStep, 12, p.ref.data() + 700, kStep, 4,
                                                p.residual.data(), 32, p.dst.data(), kStep, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MotionCompensateBidirectional);

void InverseDct(benchmark::State& state) {
  std::array<int16_t, 64> block{};
  std::mt19937 random(2);
  // At most 16 coefficients are non-zero, fewer if a position is drawn twice. The block does not
  // depend on the Arg, so the rows differ only in lastPos.
  for (int i = 0; i < 16; ++i) block[random() % 64] = int16_t(int(random() % 512) - 256);
  alignas(16) std::array<uint8_t, 64> out;
  const int lastPos = int(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zeliDCT8x8Inv_AANTransposed_16s8u_C1R(block.data(), out.data(), 8, lastPos));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(InverseDct)->Arg(0)->Arg(5)->Arg(40);

void QuantiseInverse(benchmark::State& state) {
  std::array<int16_t, 64> levels{}, block;
  levels[0] = 12, levels[1] = -3, levels[9] = 2;
  for (auto _ : state) {
    // Quantisation overwrites the block, so it is refilled for each call; the 128-byte copy is
    // part of the time.
    block = levels;
    benchmark::DoNotOptimize(zeliQuantInv_MPEG2_16s_C1I(block.data(), 8, nullptr));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(QuantiseInverse);

// The forward quantisers, beside the inverse one above (64 coefficients a call each): with reciprocal weights
// (the intra default table, Arg 0) and without weights (the 16.16 reciprocal of QP, Arg 1).
void QuantiseForward(benchmark::State& state) {
  std::array<int16_t, 64> coefficients, block;
  std::mt19937 random(3);
  for (auto& c : coefficients) c = int16_t(int(random() % 512) - 256);
  const bool flat = state.range(0);
  int32_t count;
  for (auto _ : state) {
    block = coefficients;
    benchmark::DoNotOptimize(flat ? zeliQuant_MPEG2_16s_C1I(block.data(), 8, nullptr, &count)
                                  : zeliQuantIntra_MPEG2_16s_C1I(block.data(), 8, nullptr, &count));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(QuantiseForward)->Arg(0)->Arg(1);

// Block decoding of a stream of typical blocks: a few small levels near the start, an escape now and then.
void DecodeBlocks(benchmark::State& state) {
  using namespace mpeg12_stream;
  const bool intra = state.range(0);
  const Form form = intra ? Form::kMpeg2Intra : Form::kMpeg2Inter;
  const Table ac = CoefficientTable(kTableZero), dc = DcSizeTable(12);
  std::mt19937 random(3);
  Bits bits;
  constexpr int kBlocks = 512;
  for (int b = 0; b < kBlocks; ++b) {
    // An intra block opens with its DC difference: the code for size 3, then three bits holding 5,
    // which reads as +5 because the top bit is set.
    if (intra) bits.Put(kDcSizeLuma[3]), bits.Put(5, 3);
    // Position of the last coefficient written. Intra starts at 0, taken by the DC; inter starts
    // at -1, so that a run of 0 lands on 0. Eight coefficients with runs of up to 3 reach 32 at
    // most.
    int position = intra ? 0 : -1;
    const int count = 1 + int(random() % 8);
    for (int i = 0; i < count && position < 50; ++i) {
      // One level in 16, on average, is 300, too large for the code table and so written as an
      // escape; the others are 1 to 3.
      const int run = int(random() % 4), level = random() % 16 ? 1 + int(random() % 3) : 300;
      PutCoefficient(bits, kTableZero, form, run, random() % 2 ? level : -level, i == 0);
      position += run + 1;
    }
    // End of block in coefficient table zero.
    bits.Put("10");
  }
  const Stream stream(bits);
  std::array<int32_t, 64> scan;
  for (int i = 0; i < 64; ++i) scan[i] = i;
  std::array<int16_t, 64> weights, coeffs;
  weights.fill(16);
  for (auto _ : state) {
    const uint32_t* word = stream.words.data();
    // Reading starts at bit 31, the top bit of the first word. The position and the DC predictor
    // are reset for each pass, so all passes decode alike.
    int32_t bitPos = 31, lastPos;
    int16_t dcPred = 0;
    for (int b = 0; b < kBlocks; ++b) {
      const ZelStatus s =
          intra ? zeliReconstructDCTBlockIntra_MPEG2_32s(&word, &bitPos, dc.words, ac.words, scan.data(), 8,
                                                         weights.data(), &dcPred, 3, coeffs.data(), &lastPos)
                : zeliReconstructDCTBlock_MPEG2_32s(&word, &bitPos, ac.words, ac.words, scan.data(), 8, nullptr,
                                                    coeffs.data(), &lastPos);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.text.size() / 8));
  // The benchmark library multiplies this value by the iterations and divides by the time, so the
  // size of one pass is enough.
  state.counters["bits/s"] =
      benchmark::Counter(double(bits.text.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DecodeBlocks)->Arg(0)->Arg(1);

}  // namespace
