// H.264 chroma sample interpolation (8.4.2.2.2) over the sample type: bilinear weights of the four nearest
// samples at an eighth-sample position, for even block widths 2..16 from one template.
#pragma once

#include <array>
#include <cstdint>

#include <zelvc/h264_inter.h>
#include <zelvc/types.h>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "h264/inter/luma_interpolation.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {
namespace chroma {

using namespace simd;

// Results lie within the samples weighted, so narrowing needs no clamp beyond the lane type's.
template <class V>
auto Narrow(V v) {
  if constexpr (sizeof(typename V::Lane) == 2)
    return ClampToBytes(v);
  else
    return ClampToUint16(v);
}

// The samples of a row of N 16-bit samples and their right neighbours `next` samples away, moved to signed
// words by -32768 and interleaved: in one register, or in Parts registers of lower and upper halves.
template <int Parts, int N>
[[gnu::always_inline]] inline auto WordPairs(const std::uint16_t* row, int next) {
  using Words = Vec<std::int16_t, N>;
  if constexpr (Parts == 1 && 4 * N == 32) {
    // Each sample and its right neighbour as one 32-bit lane: no lane crosses the register's halves.
    const auto both = Widen<std::uint32_t>(Load<N>(row)) | Widen<std::uint32_t>(Load<N>(row + next)) << 16;
    return std::array{BitCast<std::int16_t>(both) ^ std::int16_t(-32768)};
  } else {
    const auto word = [](const std::uint16_t* p) { return BitCast<std::int16_t>(Load<N>(p) ^ std::uint16_t(0x8000)); };
    const Words left = word(row), right = word(row + next);
    if constexpr (Parts == 2) {
      return std::array{InterleaveLower(left, right), InterleaveUpper(left, right)};
    } else {
      using Pairs = Vec<std::int16_t, 2 * N>;
      using Wide = typename Pairs::Raw;
      return std::array{InterleaveLower(Pairs{Wide(left.raw)}, Pairs{Wide(right.raw)})};
    }
  }
}

// An eighth-sample position. Its eight bytes travel in one register, so that all the arguments of WideStrip and
// of the kernels do and a caller can end in a jump to them.
struct Fraction {
  int dx, dy;
};

// A strip of N 16-bit columns in 32-bit sums, exact for any samples; the right and lower neighbours as in
// Strip. Out of line: taken only where a sample exceeds the range of the 16-bit sums. Returns StatusOk, so
// that a caller can end in the jump to it.
template <int N>
[[gnu::noinline]] ZelStatus WideStrip(Plane<const std::uint16_t> src, Plane<std::uint16_t> dst, int height,
                                      Fraction fraction) {
  using T = std::uint16_t;
  const auto [dx, dy] = fraction;
  const int next = dx != 0, down = dy != 0;
  // Word pairs weighted into 32-bit sums. The weights sum to 64, so every sum is 64 times -32768 below the
  // true one and the shifted result 32768 below: it fits a signed word, and moving it back is exact.
  using Words = Vec<std::int16_t, N>;
  // A row's pairs in one register where its 32-bit sums fit one; else in a lower and an upper half.
  constexpr int kParts = 4 * N <= kRegisterBytes ? 1 : 2;
  using Pairs = Vec<std::int16_t, 2 * N / kParts>;
  // The word pair (8 - dx, dx) times a row's weight.
  const auto weights = [across = (8 - dx) | dx << 16](int rowWeight) {
    return BitCast<std::int16_t>(Splat<Vec<std::int32_t, Pairs::kN / 2>>(across * rowWeight));
  };
  const auto pairs = [&](int y) { return WordPairs<kParts, N>(src.Row(y), next); };
  // Two rows' sums narrowed in one step where each row's fills a register (the heights are even).
  constexpr int kRows = kParts == 1 && N >= 4 ? 2 : 1;
  const auto rounded = [](auto sum) { return (sum + std::int32_t(32)) >> 6; };
  // `sum(r, i)`: the sums of part i of row r.
  const auto store = [&](auto sum) {
    if constexpr (kRows == 2) {
      const auto out = SaturateToInt16(rounded(sum(0, 0)), rounded(sum(1, 0)));
      StoreHalves(dst.Row(0), dst.Row(1), BitCast<T>(out) ^ T(0x8000));
    } else {
      Words out;
      if constexpr (kParts == 2)
        out = SaturateToInt16(rounded(sum(0, 0)), rounded(sum(0, 1)));
      else
        out = SaturateToInt16(rounded(sum(0, 0)));
      Store(dst.Row(0), BitCast<T>(out) ^ T(0x8000));
    }
    dst = dst.At(0, kRows);
  };
  if (!down) {
    const auto only = weights(8);
    for (int y = 0; y < height; y += kRows, src = src.At(0, kRows)) {
      const std::array rows{pairs(0), pairs(kRows - 1)};
      store([&](int r, int i) { return MulAddPairs(rows[r][i], only); });
    }
    return StatusOk;
  }
  const auto upper = weights(8 - dy), lower = weights(dy);
  auto above = pairs(0);
  for (int y = 0; y < height; y += kRows, src = src.At(0, kRows)) {
    // Rows y .. y + kRows.
    const std::array rows{above, pairs(1), pairs(kRows)};
    store([&](int r, int i) { return MulAddPairs(rows[r][i], upper) + MulAddPairs(rows[r + 1][i], lower); });
    above = rows[2];
  }
  return StatusOk;
}

// For each position dx + 8 dy, the byte pair (8 - dx, dx) times the upper row's weight 8 - dy and times the
// lower row's dy, as 16-bit lanes; where dy is 0, the upper row's is 8 and is the only one. No product exceeds
// 64, so none carries into the next byte.
inline constexpr auto kBytePairWeights = [] {
  std::array<std::array<std::int16_t, 2>, 64> weights{};
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      const int across = (8 - dx) | dx << 8;
      weights[dx + 8 * dy] = {std::int16_t(across * (8 - dy)), std::int16_t(across * dy)};
    }
  return weights;
}();

// The weights (8 - d, d) of an eighth-sample fraction d across or down.
inline constexpr auto kWordWeights = [] {
  std::array<std::array<std::uint16_t, 2>, 8> weights{};
  for (int d = 0; d < 8; ++d) weights[d] = {std::uint16_t(8 - d), std::uint16_t(d)};
  return weights;
}();

// Whether a strip of N columns of two planes goes both planes a register.
template <class T, int N>
inline constexpr bool kPlanesTogether = sizeof(T) == 1 && 4 * N <= kRegisterBytes;

// f() once for each round of Rows rows of a strip `height` rows high. Where Height is not 0, it is that height
// and the rounds are written out: no loop steps or test.
template <int Height, int Rows, class F>
[[gnu::always_inline]] inline void ForRounds(int height, F f) {
  if constexpr (Height > 0) {
#pragma GCC unroll 16
    for (int y = 0; y < Height; y += Rows) f();
  } else {
    for (int y = 0; y < height; y += Rows) f();
  }
}

// One strip of N columns; where Pair, also the strip of a second plane (src2, dst2) with the same steps. The
// right and lower neighbours are read `next` samples and `down` rows away: 1 where the fraction on that axis is
// not 0 or where `neighbours` (the caller's area holds the right column and the lower row at every fraction),
// else 0, so that a zero weight reads the sample itself and nothing beyond the block. The row weighted across is
// formed once and serves as the lower row of one output and the upper row of the next. Where Height is not 0, it
// is `height`, and a strip of 16-bit samples has its rounds written out.
template <class T, int N, bool Pair = false, int Height = 0>
[[gnu::always_inline]] inline ZelStatus Strip(Plane<const T> src, Plane<T> dst, int height, int dx, int dy,
                                              Plane<const T> src2 = {}, Plane<T> dst2 = {}, bool neighbours = false) {
  const int next = neighbours || dx != 0, down = neighbours || dy != 0;
  if constexpr (Pair && !kPlanesTogether<T, N>) {
    // One plane, then the other: the pointers move on in registers, where an array of the two would go
    // through the stack.
    for (int c = 0; c < 2; ++c, src = src2, dst = dst2) Strip<T, N>(src, dst, height, dx, dy);
  } else if constexpr (sizeof(T) == 1 && 2 * N <= 16) {
    // Each row's samples interleaved with their right neighbours, weighted in byte pairs: by
    // ((8 - dx)(8 - dy), dx (8 - dy)) as the upper row of an output, by ((8 - dx) dy, dx dy) as the lower.
    // Every sum is at most 64 * 255, so the pairs never saturate. Where Pair, a row of both planes goes in one
    // register, the first plane's in the lower half; else two rows of the plane where they fit 16 bytes (the
    // heights are even): for a single plane a 32-byte register costs these short loops more in latency and in
    // the function's frame than it saves.
    constexpr int kRows = !Pair && 4 * N <= 16 ? 2 : 1;
    // Rows a register: of both planes where Pair, else of the plane.
    constexpr int kRegisterRows = Pair ? 2 : kRows;
    using Pairs = Vec<std::uint8_t, 2 * N>;
    using Sums = Vec<std::int16_t, N * kRegisterRows>;
    // A row's weighted byte pairs, splat from memory in one instruction.
    const auto weights = [position = dx + 8 * dy](int row) {
      return BitCast<std::int8_t>(Splat<Sums>(kBytePairWeights[position][row]));
    };
    const auto pairs = [&](int y) {
      const auto wide = [](Vec<T, N> v) { return Pairs{typename Pairs::Raw(v.raw)}; };
      const auto of = [&](Plane<const T> plane) {
        return InterleaveLower(wide(Load<N>(plane.Row(y))), wide(Load<N>(plane.Row(y) + next)));
      };
      if constexpr (Pair && 2 * N == 16 && kRegisterBytes == 32) {
        // 8-wide rows loaded straight into the register's blocks and interleaved there: no lane-crossing insert.
        const T *u = src.Row(y), *v = src2.Row(y);
        return InterleaveLowerPerBlock(LoadRepeatedInBlocks<8>(u, v), LoadRepeatedInBlocks<8>(u + next, v + next));
      } else if constexpr (Pair) {
        return Combine(of(src), of(src2));
      } else {
        return of(src);
      }
    };
    using Rows = decltype(pairs(0));
    const auto stack = [](Rows upper, Rows lower) {
      if constexpr (kRows == 2)
        return Combine(upper, lower);
      else
        return upper;
    };
    // Where a register holds a single row of the plane, two rows a round (the heights are even), narrowed into
    // one register and stored from its halves.
    constexpr bool kTwoRegisters = !Pair && kRows == 1;
    constexpr int kRound = kTwoRegisters ? 2 : kRows;
    const auto round = [](Sums sum) { return RoundingShiftRight<6>(sum); };
    // The sums of the round's first register and, where kTwoRegisters, of its second.
    const auto store = [&](Sums sum, [[maybe_unused]] Sums second) {
      if constexpr (kTwoRegisters)
        StoreHalves(dst.Row(0), dst.Row(1), ClampToBytesPerBlock(round(sum), round(second)));
      else if constexpr (Pair)
        StoreHalves(dst.Row(0), dst2.Row(0), Narrow(round(sum)));
      else
        StoreHalves(dst.Row(0), dst.Row(1), Narrow(round(sum)));
      dst = dst.At(0, kRound), dst2 = dst2.At(0, kRound);
    };
    const auto step = [&] { src = src.At(0, kRound), src2 = src2.At(0, kRound); };
    if (!down) {
      const auto only = weights(0);
      for (int y = 0; y < height; y += kRound, step()) {
        const auto first = MulAddBytePairs(stack(pairs(0), pairs(kRows - 1)), only);
        if constexpr (kTwoRegisters)
          store(first, MulAddBytePairs(pairs(1), only));
        else
          store(first, first);
      }
      return StatusOk;
    }
    const auto upper = weights(0), lower = weights(1);
    Rows above = pairs(0);
    for (int y = 0; y < height; y += kRound, step()) {
      // Rows y + 1 and y + kRows.
      const Rows second = pairs(1), last = pairs(kRows);
      const auto first = MulAddBytePairs(stack(above, second), upper) + MulAddBytePairs(stack(second, last), lower);
      if constexpr (kTwoRegisters) {
        const Rows third = pairs(2);
        store(first, MulAddBytePairs(second, upper) + MulAddBytePairs(third, lower));
        above = third;
      } else {
        store(first, first);
        above = last;
      }
    }
  } else if constexpr (sizeof(T) == 2 && N == 2) {
    return WideStrip<N>(src, dst, height, {dx, dy});
  } else if constexpr (sizeof(T) == 2 && N <= 8) {
    // Samples below 1024 (depths up to 10 bits) keep every sum, at most 64 * 1023 + 32, exact in unsigned
    // 16-bit lanes. Every sample read is ORed into one register and tested once at the end: where one is 1024
    // or more, the strip is weighted again in 32-bit sums. Two rows go in one register where they fit (the
    // heights are even).
    constexpr int kRows = 4 * N <= kRegisterBytes ? 2 : 1;
    using Rows = Vec<T, N * kRows>;
    // Rows `first` and `second` of `at` (with two rows a register), `offset` samples in. `at` and `out` move
    // down the strip; src and dst stay at its top for the 32-bit sums.
    Plane<const T> at = src;
    Plane<T> out = dst;
    const auto rows = [&](int first, int second, int offset) {
      if constexpr (kRows == 2)
        return Combine(Load<N>(at.Row(first) + offset), Load<N>(at.Row(second) + offset));
      else
        return Load<N>(at.Row(first) + offset);
    };
    Rows seen = Zero<Rows>();
    // The rows' sums weighted across by left and right.
    const auto across = [&](int first, int second, Rows left, Rows right) {
      const Rows a = rows(first, second, 0), b = rows(first, second, next);
      seen = seen | a | b;
      return a * left + b * right;
    };
    const auto store = [&](Rows sum) {
      const Rows result = (sum + T(32)) >> 6;
      if constexpr (kRows == 2)
        StoreHalves(out.Row(0), out.Row(1), result);
      else
        Store(out.Row(0), result);
      out = out.At(0, kRows);
    };
    const auto checked = [&]() -> ZelStatus {
      if (!AllZero(seen >> 10)) return WideStrip<N>(src, dst, height, {dx, dy});
      return StatusOk;
    };
    // The weights (8 - d, d) of a fraction d, splat from memory.
    const auto weight = [](int d, int i) { return Splat<Rows>(kWordWeights[d][i]); };
    if (!down) {
      const Rows left = weight(dx, 0) * T(8), right = weight(dx, 1) * T(8);
      for (int y = 0; y < height; y += kRows, at = at.At(0, kRows)) store(across(0, 1, left, right));
      return checked();
    }
    const Rows left = weight(dx, 0), right = weight(dx, 1), upper = weight(dy, 0), lower = weight(dy, 1);
    // The sums of the last rows weighted across, the last of them in the upper part: row 0 to begin with.
    Rows above = across(0, 0, left, right);
    ForRounds<Height, kRows>(height, [&] {
      // The round's rows 1 .. kRows; with two rows a register, the upper row of its first output is the upper part
      // of the last sums.
      const Rows below = across(1, 2, left, right);
      Rows top = above;
      if constexpr (kRows == 2) top = Slide<N>(above, below);
      store(top * upper + below * lower);
      above = below;
      at = at.At(0, kRows);
    });
    return checked();
  } else {
    using V = Vec<TapLane<T>, N>;
    using W = typename V::Lane;
    const V left = Splat<V>(W(8 - dx)), right = Splat<V>(W(dx)), upper = Splat<V>(W(8 - dy)), lower = Splat<V>(W(dy));
    const auto across = [&](int y) {
      const T* row = src.Row(y);
      return luma::Samples<T, N>(row) * left + luma::Samples<T, N>(row + next) * right;
    };
    V above = across(0);
    for (int y = 0; y < height; ++y) {
      const V below = across(y + down);
      if (!down) above = below;
      Store(dst.Row(y), Narrow((above * upper + below * lower + W(32)) >> 6));
      above = below;
    }
  }
  return StatusOk;
}

// Returns StatusOk, so that a caller can end in the last strip, and a strip of 16-bit samples in a jump to
// WideStrip: a function that makes a call keeps a frame aligned for 32-byte registers. Where Pair, the same
// block of a second plane (src2, dst2) with the same steps too; Height as for Strip.
template <class T, int Width, bool Pair = false, int Height = 0>
[[gnu::always_inline]] inline ZelStatus Strips(Plane<const T> src, Plane<T> dst, int height, int dx, int dy,
                                               Plane<const T> src2 = {}, Plane<T> dst2 = {}, bool neighbours = false) {
  // 16-bit samples go eight to a 16-byte register of word pairs.
  constexpr int kMost = sizeof(T) == 2 ? 8 : kLanes<TapLane<T>>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : Width >= 4 ? 4 : 2;
  if constexpr (Width == kStrip) {
    return Strip<T, kStrip, Pair, Height>(src, dst, height, dx, dy, src2, dst2, neighbours);
  } else {
    Strip<T, kStrip, Pair, Height>(src, dst, height, dx, dy, src2, dst2, neighbours);
    return Strips<T, Width - kStrip, Pair, Height>(src.At(kStrip, 0), dst.At(kStrip, 0), height, dx, dy,
                                                   src2.At(kStrip, 0), dst2.At(kStrip, 0), neighbours);
  }
}

}  // namespace chroma

// A Width x height block at an eighth-sample position. Returns StatusOk, so that an export can end in the
// call; every argument travels in a register, so that the call can be a jump.
template <class T, int Width>
[[gnu::flatten]] ZelStatus InterpolateChroma(Plane<const T> src, Plane<T> dst, int height, chroma::Fraction fraction) {
  return chroma::Strips<T, Width>(src, dst, height, fraction.dx, fraction.dy);
}

template <class T>
using ChromaKernel = ZelStatus (*)(Plane<const T>, Plane<T>, int, chroma::Fraction);

// Indexed by ChromaKernelIndex.
template <class T>
inline constexpr auto kChromaKernels = KernelTable<8>([]<int I> {
  return ChromaKernel<T>(&InterpolateChroma<T, 2 * (I + 1)>);
});

// An even width 2..16.
inline int ChromaKernelIndex(int width) { return (width >> 1) - 1; }

template <class T>
ZelStatus RunChroma(Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy) {
  return kChromaKernels<T>[ChromaKernelIndex(width)](src, dst, height, {dx, dy});
}

// RunChroma with the kernels of the widths First, Rest... in the caller: for the common widths a call through
// the table and the kernel's own frame cost more than the code they save. The 16-bit plain form's area holds the
// right column and the lower row at every fraction, so that its kernels need not branch on a zero one.
template <class T, int First, int... Rest>
[[gnu::always_inline]] inline ZelStatus RunChromaInLine(Plane<const T> src, Plane<T> dst, int width, int height, int dx,
                                                        int dy) {
  if (width == First) {
    // The 16-bit 8x8 block, the chroma of a 16x16 macroblock in 4:2:0, with its rounds written out.
    if constexpr (sizeof(T) == 2 && First == 8) {
      if (height == 8) return chroma::Strips<T, 8, false, 8>(src, dst, 8, dx, dy, {}, {}, true);
    }
    return chroma::Strips<T, First>(src, dst, height, dx, dy, {}, {}, sizeof(T) == 2);
  }
  if constexpr (sizeof...(Rest) > 0)
    return RunChromaInLine<T, Rest...>(src, dst, width, height, dx, dy);
  else
    return RunChroma<T>(src, dst, width, height, dx, dy);
}

// The U and V blocks of the block record p from the source rows u and v (srcStep bytes apart), in one call, so
// that a block's width costs one dispatch: both planes share the steps, the size and the fraction. The record
// carries the rest, so that every argument travels in a register and a caller can end in the jump here.
template <class T, int Width>
[[gnu::flatten]] ZelStatus InterpolateChromaPair(const ZelInterpolateBlockParams* p, const T* u, const T* v,
                                                 std::ptrdiff_t srcStep) {
  const std::ptrdiff_t dstStep = p->dstStep * std::ptrdiff_t(sizeof(T));
  // Each strip of U and V together: in one register where it holds both, else one plane after the other.
  return chroma::Strips<T, Width, true>({u, srcStep}, {static_cast<T*>(p->pDst[0]), dstStep}, p->blockSize.height,
                                        p->mv.x & 7, p->mv.y & 7, {v, srcStep}, {static_cast<T*>(p->pDst[1]), dstStep});
}

template <class T>
using ChromaPairKernel = ZelStatus (*)(const ZelInterpolateBlockParams*, const T*, const T*, std::ptrdiff_t);

template <class T>
inline constexpr auto kChromaPairKernels = KernelTable<8>([]<int I> {
  return ChromaPairKernel<T>(&InterpolateChromaPair<T, 2 * (I + 1)>);
});

}  // namespace zel::h264
