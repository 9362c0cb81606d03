// Sample-wise combinations of one or two prediction blocks: rounded averages and H.264 weighted
// prediction (8.4.2.3), over the sample type: in 32-bit lanes as the standard's arithmetic is, and 8-bit
// samples in byte pairs where 16-bit lanes give the same values.
#pragma once

#include <algorithm>
#include <cstdint>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

namespace weight {

using namespace simd;

// The samples of a row as lanes of W.
template <class W, int N, class T>
Vec<W, N> Wide(const T* p) {
  if constexpr (sizeof(W) == sizeof(T) * 2)
    return Widen<W>(Load<N>(p));
  else
    return Widen<W>(Widen<std::int16_t>(Load<N>(p)));
}

// 0..max, narrowed to the sample type.
template <class T, class W, int N>
auto Clamped(Vec<W, N> v, Vec<W, N> max) {
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(SaturateToInt16(v));
  else
    return ClampToUint16(Min(v, max));
}

// f(N, x) over a row of `width` samples: strips of a register's lanes of W, then of 8, 4, 2 and 1.
template <class W, class F>
[[gnu::always_inline]] inline void AcrossRow(int width, F f) {
  constexpr int kMost = kLanes<W>;
  int x = 0;
  for (; x + kMost <= width; x += kMost) f.template operator()<kMost>(x);
  if constexpr (kMost > 8) {
    if (width - x >= 8) f.template operator()<8>(x), x += 8;
  }
  if constexpr (kMost > 4) {
    if (width - x >= 4) f.template operator()<4>(x), x += 4;
  }
  if (width - x >= 2) f.template operator()<2>(x), x += 2;
  if (width - x >= 1) f.template operator()<1>(x);
}

}  // namespace weight

// dst(x, y) = combine(a(x, y), b(x, y)) clamped to 0..maxValue, combine taking and giving lanes of W: 32-bit
// lanes hold the standard's arithmetic for any argument. dst may be a or b: each row is read before it is
// written.
template <class W, class T, class Combine>
[[gnu::always_inline]] inline void CombineBlocks(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width,
                                                 int height, int maxValue, Combine combine) {
  using namespace simd;
  const auto rows = [&](auto strips) {
    for (int y = 0; y < height; ++y)
      strips([&]<int N>(int x) {
        using V = Vec<W, N>;
        const V sum = combine(weight::Wide<W, N>(a.Row(y) + x), weight::Wide<W, N>(b.Row(y) + x));
        Store(dst.Row(y) + x, weight::Clamped<T>(sum, Splat<V>(W(maxValue))));
      });
  };
  // The H.264 partition widths without a test per row; any other width strip by strip.
  const auto fixed = [&]<int Width>() {
    rows([](auto strip) {
      constexpr int kStrip = std::min(Width, kLanes<W>);
      for (int x = 0; x < Width; x += kStrip) strip.template operator()<kStrip>(x);
    });
  };
  if (width == 16) return fixed.template operator()<16>();
  if (width == 8) return fixed.template operator()<8>();
  if (width == 4) return fixed.template operator()<4>();
  rows([width](auto strip) { weight::AcrossRow<W>(width, strip); });
}

// ((a w1 + b w2 + 2^(shift - 1)) >> shift) + offset for 8-bit samples in 16-bit lanes, each pair of samples
// multiplied and summed in one step.
struct BytePairWeights {
  std::int32_t w1, w2, shift, offset;
};

// The byte-pair form of ((a w1 + b w2 + round) >> shift) + offset where it gives the same value for all 8-bit
// samples: round is 2^(shift - 1), or 0 with a shift of 0 (made a shift of 1 of doubled weights); the weights
// are signed bytes; every sum, rounded, shifted and offset, stays within 16 bits. Else a shift of 0.
inline BytePairWeights BytePairsOf(std::int32_t w1, std::int32_t w2, std::int32_t round, std::int32_t shift,
                                   std::int32_t offset) {
  using I = std::int64_t;
  I v1 = w1, v2 = w2;
  if (shift == 0 && round == 0) v1 *= 2, v2 *= 2, shift = 1, round = 1;
  const auto within = [](I v, I low, I high) { return v >= low && v <= high; };
  if (shift < 1 || shift > 15 || round != std::int32_t(1) << (shift - 1)) return {};
  if (!within(v1, INT8_MIN, INT8_MAX) || !within(v2, INT8_MIN, INT8_MAX)) return {};
  const I low = 255 * (std::min<I>(v1, 0) + std::min<I>(v2, 0)), high = 255 * (std::max<I>(v1, 0) + std::max<I>(v2, 0));
  if (!within(low, INT16_MIN, INT16_MAX) || !within(high + round, INT16_MIN, INT16_MAX)) return {};
  if (!within((low >> shift) + offset, INT16_MIN, INT16_MAX) ||
      !within(((high + round) >> shift) + offset, INT16_MIN, INT16_MAX))
    return {};
  return {std::int32_t(v1), std::int32_t(v2), shift, offset};
}

namespace weight {

// Rows rows of N columns from column x: a's and b's samples interleaved into pairs, weighted in one step each,
// and packed back in order. Where OneSource, b is a and is read once.
template <int N, int Rows, bool OneSource>
[[gnu::always_inline]] inline void BytePairStrip(Plane<const std::uint8_t> a, Plane<const std::uint8_t> b,
                                                 Plane<std::uint8_t> dst, int x, BytePairWeights w) {
  using Bytes = Vec<std::uint8_t, N * Rows>;
  using Sums = Vec<std::int16_t, N * Rows / 2>;
  const auto rows = [x](Plane<const std::uint8_t> p) {
    if constexpr (Rows == 1)
      return Load<N>(p.Row(0) + x);
    else if constexpr (Rows == 2)
      return Combine(Load<N>(p.Row(0) + x), Load<N>(p.Row(1) + x));
    else
      return Combine(Combine(Load<N>(p.Row(0) + x), Load<N>(p.Row(1) + x)),
                     Combine(Load<N>(p.Row(2) + x), Load<N>(p.Row(3) + x)));
  };
  const auto weights = BitCast<std::int8_t>(Splat<Sums>(std::int16_t((w.w1 & 0xFF) | (w.w2 << 8))));
  const auto weigh = [&](Bytes pairs) {
    return RoundingShiftRight(MulAddBytePairs(pairs, weights), w.shift) + std::int16_t(w.offset);
  };
  const Bytes p = rows(a), q = OneSource ? p : rows(b);
  const Bytes out = ClampToBytesPerBlock(weigh(InterleaveLowerPerBlock(p, q)), weigh(InterleaveUpperPerBlock(p, q)));
  if constexpr (Rows == 1) {
    Store(dst.Row(0) + x, out);
  } else if constexpr (Rows == 2) {
    StoreHalves(dst.Row(0) + x, dst.Row(1) + x, out);
  } else {
    StoreHalves(dst.Row(0) + x, dst.Row(1) + x, LowerHalf(out));
    StoreHalves(dst.Row(2) + x, dst.Row(3) + x, UpperHalf(out));
  }
}

// R rows of Width columns, then the planes moved on past them.
template <int Width, int R, bool OneSource>
[[gnu::always_inline]] inline void BytePairRows(Plane<const std::uint8_t>& a, Plane<const std::uint8_t>& b,
                                                Plane<std::uint8_t>& dst, std::ptrdiff_t& height, BytePairWeights w) {
  BytePairStrip<Width, R, OneSource>(a, b, dst, 0, w);
  a = a.At(0, R), b = b.At(0, R), dst = dst.At(0, R), height -= R;
}

// Rows a register of Width columns: as many as it holds, up to four.
template <int Width>
inline constexpr int kBytePairRows = std::min(4, kRegisterBytes / Width);

// A block of Width columns, kBytePairRows a register. The rows beyond a multiple of that go first (the H.264
// partition heights leave none), so that the loop ends the block.
template <int Width, bool OneSource>
[[gnu::always_inline]] inline void BytePairBlock(Plane<const std::uint8_t> a, Plane<const std::uint8_t> b,
                                                 Plane<std::uint8_t> dst, std::ptrdiff_t height, BytePairWeights w) {
  constexpr int kRows = kBytePairRows<Width>;
  if constexpr (kRows > 1) {
    if (height % 2 > 0) BytePairRows<Width, 1, OneSource>(a, b, dst, height, w);
  }
  if constexpr (kRows > 2) {
    if (height % 4 >= 2) BytePairRows<Width, 2, OneSource>(a, b, dst, height, w);
  }
  while (height > 0) BytePairRows<Width, kRows, OneSource>(a, b, dst, height, w);
}

// A block of Width columns and Height rows, a multiple of kBytePairRows, with the strips written out: no loop
// steps or test, and no load instruction repeats within a call.
template <int Width, int Height, bool OneSource>
[[gnu::always_inline]] inline void BytePairBlockOf(Plane<const std::uint8_t> a, Plane<const std::uint8_t> b,
                                                   Plane<std::uint8_t> dst, BytePairWeights w) {
  constexpr int kRows = kBytePairRows<Width>;
  static_assert(Height % kRows == 0);
#pragma GCC unroll 16
  for (int y = 0; y < Height; y += kRows)
    BytePairStrip<Width, kRows, OneSource>(a.At(0, y), b.At(0, y), dst.At(0, y), 0, w);
}

}  // namespace weight

// dst = BytePairWeights of a and b, clamped to 0..255, for weights made by BytePairsOf. The H.264 partition
// widths go as many rows a register as it holds, up to four; dst may be a or b, and where OneSource b is a.
template <bool OneSource = false>
[[gnu::always_inline]] inline void WeighBytePairs(Plane<const std::uint8_t> a, Plane<const std::uint8_t> b,
                                                  Plane<std::uint8_t> dst, int width, int height, BytePairWeights w) {
  using namespace simd;
  if (width == 16) return weight::BytePairBlock<16, OneSource>(a, b, dst, height, w);
  if (width == 8) return weight::BytePairBlock<8, OneSource>(a, b, dst, height, w);
  if (width == 4) return weight::BytePairBlock<4, OneSource>(a, b, dst, height, w);
  if (width == 2) return weight::BytePairBlock<2, OneSource>(a, b, dst, height, w);
  for (int y = 0; y < height; ++y, a = a.At(0, 1), b = b.At(0, 1), dst = dst.At(0, 1))
    weight::AcrossRow<std::int16_t>(width, [&]<int N>(int x) {
      if constexpr (N == 1) {
        const int v = ((a.Row(0)[x] * w.w1 + b.Row(0)[x] * w.w2 + (1 << (w.shift - 1))) >> w.shift) + w.offset;
        dst.Row(0)[x] = std::uint8_t(std::clamp(v, 0, 255));
      } else {
        weight::BytePairStrip<N, 1, OneSource>(a, b, dst, x, w);
      }
    });
}

// WeighBytePairs of a 16-wide block, as the 8-bit exports weigh it in line: a 16-row block (a whole
// macroblock partition) with its strips written out where a register holds two rows, any other height through
// the loop. With a row a register the sixteen strips grew the code more than they gained.
template <bool OneSource = false>
[[gnu::always_inline]] inline void WeighBytePairs16(Plane<const std::uint8_t> a, Plane<const std::uint8_t> b,
                                                    Plane<std::uint8_t> dst, int height, BytePairWeights w) {
  constexpr int kRows = weight::kBytePairRows<16>;
  if constexpr (kRows > 1) {
    if (height == 16) return weight::BytePairBlockOf<16, 16, OneSource>(a, b, dst, w);
  }
  weight::BytePairBlock<16, OneSource>(a, b, dst, height, w);
}

// A shift count made safe: 0..31.
inline int ShiftCount(std::int32_t bits) { return std::clamp(bits, 0, 31); }

}  // namespace zel::h264
