// H.264 inverse transforms, intra prediction and macroblock reconstruction.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cstring>

namespace {

// Times H.264 residual reconstruction for whole macroblocks, then single transform blocks, DC
// blocks and intra prediction. The macroblock rows for 8-bit samples share Reconstruct, which
// takes a lambda with the library call and feeds it synthetic levels and a picture position that
// has neighbours. Levels are copied anew before each call, while the picture is not, so a result
// written there stays for the next iteration.
constexpr int kStep = 64;

// A picture with room above and to the left of the macroblock at (16, 16).
struct Picture {
  alignas(64) std::array<uint8_t, kStep * 48> samples;
  Picture() {
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 37 + i / kStep * 11);
  }
  // Row 16, column 16 is sample 1040. Intra prediction finds real neighbours above, to the left
  // and above right, and there is still room for a second block at Mb() + 16.
  uint8_t* Mb() { return samples.data() + 16 * kStep + 16; }
};

// Levels of a typical residual: small, mostly near the DC.
template <size_t N>
std::array<int16_t, N> Levels(int blockSize) {
  std::array<int16_t, N> levels{};
  for (size_t i = 0; i < N; ++i) {
    const int position = int(i % blockSize);
    // Only the first quarter of each block can be non-zero: 4 of 16 levels, or 16 of 64. The
    // remainder is cast to int before 4 is subtracted, as size_t would wrap. A block of 16 starts
    // -4, 3, 1, -1 and then holds zeros.
    if (position < blockSize / 4) levels[i] = int16_t(int(i * 7 % 9) - 4);
  }
  return levels;
}

// The levels are restored before each call, as a decoder writes fresh ones for every macroblock; the copy is
// part of the time.
template <size_t N, class Call>
void Reconstruct(benchmark::State& state, int blockSize, Call call) {
  Picture picture;
  const auto levels = Levels<N>(blockSize);
  alignas(64) std::array<int16_t, N> stream;
  for (auto _ : state) {
    stream = levels;
    // The call gets the address of this pointer and may move it, so it is set back to the start of
    // the stream in each iteration.
    int16_t* pointer = stream.data();
    benchmark::DoNotOptimize(call(&pointer, picture.Mb()));
    benchmark::ClobberMemory();
  }
}

void LumaInterFlat(benchmark::State& state) {
  // 0x1FFFE sets bits 1 to 16, as many bits as there are 4x4 blocks in 256 levels.
  Reconstruct<256>(state, 16, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaInterMB_H264_16s8u_C1R(p, mb, kStep, 0x1FFFE, 28);
  });
}

void LumaInter8x8(benchmark::State& state) {
  // Static, so that the lambda can use it without a capture.
  static int16_t ls[64];
  for (int16_t& v : ls) v = 320;
  Reconstruct<256>(state, 64, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(p, mb, kStep, 0xF, 28, ls, 0);
  });
}

void LumaIntra4x4Flat(benchmark::State& state) {
  // One mode per 4x4 block. The nine H.264 modes, 0 to 8, each occur at least once, so the time
  // mixes all of them.
  static const uint32_t modes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6};
  Reconstruct<256>(state, 16, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaIntraMB_H264_16s8u_C1R(p, mb, kStep, modes, 0x1FFFE, 28, 0);
  });
}

void LumaIntra8x8(benchmark::State& state) {
  static const uint32_t modes[4] = {3, 4, 5, 8};
  static int16_t ls[64];
  for (int16_t& v : ls) v = 320;
  Reconstruct<256>(state, 64, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(p, mb, kStep, modes, 0xF, 28, 0, ls, 0);
  });
}

void LumaIntra16x16Flat(benchmark::State& state) {
  const int mode = int(state.range(0));
  // 272 levels are the 256 of the macroblock and 16 more for the luma DC block; the mask has bit 0
  // set as well.
  Reconstruct<272>(state, 16, [mode](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(p, mb, kStep, mode, 0x1FFFF, 28, 0);
  });
}

// With LevelScale: the luma DC block goes through its own Hadamard and the 8x8 rule.
void LumaIntra16x16Scaled(benchmark::State& state) {
  static int16_t ls[16];
  for (int16_t& v : ls) v = 256;
  // The mode is fixed at 2, so the row to compare with is LumaIntra16x16Flat/2, which passes no
  // LevelScale.
  Reconstruct<272>(state, 16, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(p, mb, kStep, 2, 0x1FFFF, 28, 0, ls, 0);
  });
}

void ChromaInterFlat(benchmark::State& state) {
  // 136 levels are two chroma DC blocks of 4 and eight 4x4 blocks of 16. The mask has ten bits
  // set, 17 to 26, one for each of these blocks.
  Reconstruct<136>(state, 16, [](int16_t** p, uint8_t* mb) {
    return zeliReconstructChromaInterMB_H264_16s8u_P2R(p, mb, mb + 16, kStep, 0x7FE0000, 28);
  });
}

void LumaInterHigh(benchmark::State& state) {
  alignas(64) static std::array<uint16_t, kStep * 32> plane;
  static int16_t ls[16];
  for (int16_t& v : ls) v = 256;
  alignas(64) std::array<int32_t, 256> stream, levels;
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = i % 16 < 4 ? int32_t(i * 7 % 9) - 4 : 0;
  for (auto _ : state) {
    stream = levels;
    int32_t* pointer = stream.data();
    // Holds the address of pointer, which lives for one iteration only, so it is built inside the
    // loop.
    const ZelReconstructParams params{&pointer, plane.data() + 8 * kStep + 8, kStep, 0x1FFFE, 40, ls, 0, 10};
    benchmark::DoNotOptimize(zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&params));
    benchmark::ClobberMemory();
  }
}

void SingleBlock4x4(benchmark::State& state) {
  Picture picture;
  const auto levels = Levels<16>(16);
  std::array<int16_t, 16> block;
  for (auto _ : state) {
    block = levels;
    // Prediction and destination are the same samples, so each call adds the residual to the
    // previous result.
    benchmark::DoNotOptimize(zeliDequantTransformResidualAndAdd_H264_16s_C1I(picture.Mb(), block.data(), nullptr,
                                                                             picture.Mb(), kStep, kStep, 28, 1));
    benchmark::ClobberMemory();
  }
}

void SingleBlock8x8(benchmark::State& state) {
  Picture picture;
  auto levels = Levels<64>(64);
  // This call takes no quantiser, so the levels are scaled up beforehand to the size of
  // dequantised coefficients: -4 becomes -160.
  for (int16_t& v : levels) v = int16_t(v * 40);
  std::array<int16_t, 64> block;
  for (auto _ : state) {
    block = levels;
    benchmark::DoNotOptimize(
        zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(picture.Mb(), kStep, block.data(), picture.Mb(), kStep));
    benchmark::ClobberMemory();
  }
}

// The DC blocks and the SP/SI block, whose kernels are scalar, per call beside SingleBlock4x4 (16 coefficients,
// vector code): Arg 0 luma DC with LevelScale, 1 flat luma DC, 2 chroma 2x2 DC with LevelScale, 3 SP/SI 4x4.
void DcBlocks(benchmark::State& state) {
  const auto levels = Levels<16>(16);
  std::array<int16_t, 16> block;
  // With a block size of 4 only every fourth entry is non-zero: -4, -3, -2 and -1 at 0, 4, 8 and
  // 12.
  const std::array<int16_t, 16> prediction = Levels<16>(4);
  const int form = int(state.range(0));
  for (auto _ : state) {
    block = levels;
    ZelStatus s = StatusOk;
    if (form == 0) s = zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(block.data(), 28, nullptr);
    if (form == 1) s = zeliTransformDequantLumaDC_H264_16s_C1I(block.data(), 28);
    if (form == 2) s = zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(block.data(), 28, nullptr);
    if (form == 3)
      s = zeliDequantTransformResidual_SISP_H264_16s_C1I(block.data(), prediction.data(), nullptr, 1, 28, 30, 0);
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DcBlocks)->DenseRange(0, 3);

template <ZelStatus (*Predict)(uint8_t*, int32_t, int32_t, int32_t)>
void PredictIntra(benchmark::State& state) {
  Picture picture;
  const int mode = int(state.range(0));
  for (auto _ : state) {
    // Prediction reads the neighbours and writes the block itself, so the input stays the same
    // without a reset.
    benchmark::DoNotOptimize(Predict(picture.Mb(), kStep, mode, 0x63));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(SingleBlock4x4);
BENCHMARK(SingleBlock8x8);
BENCHMARK(PredictIntra<zeliPredictIntra_4x4_H264_8u_C1IR>)->DenseRange(0, 8);
BENCHMARK(PredictIntra<zeliPredictIntra_16x16_H264_8u_C1IR>)->DenseRange(0, 3);
BENCHMARK(PredictIntra<zeliPredictIntraChroma8x8_H264_8u_C1IR>)->DenseRange(0, 3);
BENCHMARK(LumaInterFlat);
BENCHMARK(LumaInter8x8);
BENCHMARK(LumaIntra4x4Flat);
BENCHMARK(LumaIntra8x8);
BENCHMARK(LumaIntra16x16Flat)->DenseRange(0, 3);
BENCHMARK(LumaIntra16x16Scaled);
BENCHMARK(ChromaInterFlat);
BENCHMARK(LumaInterHigh);

}  // namespace
