// H.264 chroma sample interpolation (8.4.2.2.2) over the sample type: bilinear weights of the four nearest
// samples at an eighth-sample position, for even block widths 2..16 from one template.
#pragma once

#include <array>
#include <cstdint>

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

// Whether a strip of N columns of two planes goes both planes a register.
template <class T, int N>
inline constexpr bool kPlanesTogether = sizeof(T) == 1 && 4 * N <= kRegisterBytes;

// One strip of N columns; where Pair, also the strip of a second plane (src2, dst2) with the same steps. The
// right and lower neighbours are read `right` samples and `down` rows away: 1 where the fraction on that axis is
// not 0, else 0, so that a zero weight reads the sample itself and nothing beyond the block. The row weighted
// across is formed once and serves as the lower row of one output and the upper row of the next.
template <class T, int N, bool Pair = false>
[[gnu::always_inline]] inline ZelStatus Strip(Plane<const T> src, Plane<T> dst, int height, int dx, int dy,
                                              Plane<const T> src2 = {}, Plane<T> dst2 = {}) {
  const int next = dx != 0, down = dy != 0;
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
        return InterleaveLowerPerBlock(LoadTwiceInBlocks(u, v), LoadTwiceInBlocks(u + next, v + next));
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
    const auto store = [&](Sums sum) {
      const auto out = Narrow(RoundingShiftRight<6>(sum));
      if constexpr (Pair)
        StoreHalves(dst.Row(0), dst2.Row(0), out);
      else if constexpr (kRows == 2)
        StoreHalves(dst.Row(0), dst.Row(1), out);
      else
        Store(dst.Row(0), out);
      dst = dst.At(0, kRows), dst2 = dst2.At(0, kRows);
    };
    const auto step = [&] { src = src.At(0, kRows), src2 = src2.At(0, kRows); };
    if (!down) {
      const auto only = weights(0);
      for (int y = 0; y < height; y += kRows, step()) store(MulAddBytePairs(stack(pairs(0), pairs(kRows - 1)), only));
      return StatusOk;
    }
    const auto upper = weights(0), lower = weights(1);
    Rows above = pairs(0);
    for (int y = 0; y < height; y += kRows, step()) {
      // Rows y + 1 and y + kRows.
      const Rows second = pairs(1), last = pairs(kRows);
      store(MulAddBytePairs(stack(above, second), upper) + MulAddBytePairs(stack(second, last), lower));
      above = last;
    }
  } else if constexpr (sizeof(T) == 2 && N == 2) {
    return WideStrip<N>(src, dst, height, {dx, dy});
  } else if constexpr (sizeof(T) == 2 && N <= 8) {
    // Samples below 1024 (depths up to 10 bits) keep every sum, at most 64 * 1023 + 32, exact in unsigned
    // 16-bit lanes. Each row is tested as it is loaded; from the first row pair that holds a larger sample on,
    // the rest of the strip goes through the 32-bit sums. Two rows go in one register where they fit (the
    // heights are even).
    constexpr int kRows = 4 * N <= kRegisterBytes ? 2 : 1;
    using Rows = Vec<T, N * kRows>;
    const Rows high = Splat<Rows>(T(0xFC00));
    // Rows `first` and `second` of `at` (with two rows a register), `offset` samples in. `at` moves down the
    // strip; src stays at its top, where the 32-bit sums take over by row number.
    Plane<const T> at = src;
    const auto rows = [&](int first, int second, int offset) {
      if constexpr (kRows == 2)
        return Combine(Load<N>(at.Row(first) + offset), Load<N>(at.Row(second) + offset));
      else
        return Load<N>(at.Row(first) + offset);
    };
    // The rows' sums weighted across by left and right; `fits` false where a sample is 1024 or more.
    const auto across = [&](int first, int second, Rows left, Rows right, bool& fits) {
      const Rows a = rows(first, second, 0), b = rows(first, second, next);
      fits = NoCommonBits(a | b, high);
      return a * left + b * right;
    };
    const auto store = [&](Rows sum) {
      const Rows out = (sum + T(32)) >> 6;
      if constexpr (kRows == 2)
        StoreHalves(dst.Row(0), dst.Row(1), out);
      else
        Store(dst.Row(0), out);
      dst = dst.At(0, kRows);
    };
    // The strip from row y on.
    const auto rest = [&](int y) { return WideStrip<N>(src.At(0, y), dst, height - y, {dx, dy}); };
    bool fits;
    if (!down) {
      const Rows left = Splat<Rows>(T(8 * (8 - dx))), right = Splat<Rows>(T(8 * dx));
      for (int y = 0; y < height; y += kRows, at = at.At(0, kRows)) {
        const Rows sums = across(0, 1, left, right, fits);
        if (!fits) return rest(y);
        store(sums);
      }
      return StatusOk;
    }
    const Rows left = Splat<Rows>(T(8 - dx)), right = Splat<Rows>(T(dx));
    const Rows upper = Splat<Rows>(T(8 - dy)), lower = Splat<Rows>(T(dy));
    // The sums of the last rows weighted across, the last of them in the upper part: row 0 to begin with.
    Rows above = across(0, 0, left, right, fits);
    if (!fits) return rest(0);
    for (int y = 0; y < height; y += kRows, at = at.At(0, kRows)) {
      // Rows y + 1 .. y + kRows; with two rows a register, the upper row of output y is the upper part of the
      // last sums.
      const Rows below = across(1, 2, left, right, fits);
      if (!fits) return rest(y);
      Rows top = above;
      if constexpr (kRows == 2) top = Slide<N>(above, below);
      store(top * upper + below * lower);
      above = below;
    }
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
// block of a second plane (src2, dst2) with the same steps too.
template <class T, int Width, bool Pair = false>
[[gnu::always_inline]] inline ZelStatus Strips(Plane<const T> src, Plane<T> dst, int height, int dx, int dy,
                                               Plane<const T> src2 = {}, Plane<T> dst2 = {}) {
  // 16-bit samples go eight to a 16-byte register of word pairs.
  constexpr int kMost = sizeof(T) == 2 ? 8 : kLanes<TapLane<T>>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : Width >= 4 ? 4 : 2;
  if constexpr (Width == kStrip) {
    return Strip<T, kStrip, Pair>(src, dst, height, dx, dy, src2, dst2);
  } else {
    Strip<T, kStrip, Pair>(src, dst, height, dx, dy, src2, dst2);
    return Strips<T, Width - kStrip, Pair>(src.At(kStrip, 0), dst.At(kStrip, 0), height, dx, dy, src2.At(kStrip, 0),
                                           dst2.At(kStrip, 0));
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
// the table and the kernel's own frame cost more than the code they save.
template <class T, int First, int... Rest>
[[gnu::always_inline]] inline ZelStatus RunChromaInLine(Plane<const T> src, Plane<T> dst, int width, int height, int dx,
                                                        int dy) {
  if (width == First) return chroma::Strips<T, First>(src, dst, height, dx, dy);
  if constexpr (sizeof...(Rest) > 0)
    return RunChromaInLine<T, Rest...>(src, dst, width, height, dx, dy);
  else
    return RunChroma<T>(src, dst, width, height, dx, dy);
}

// The U and V blocks of one vector in one call, so that a block's width costs one dispatch: both planes share
// the steps (bytes), the size and the fraction.
template <class T, int Width>
[[gnu::flatten]] void InterpolateChromaPair(const T* u, const T* v, std::ptrdiff_t srcStep, T* du, T* dv,
                                            std::ptrdiff_t dstStep, int height, int dx, int dy) {
  // Each strip of U and V together: in one register where it holds both, else one plane after the other.
  chroma::Strips<T, Width, true>({u, srcStep}, {du, dstStep}, height, dx, dy, {v, srcStep}, {dv, dstStep});
}

template <class T>
using ChromaPairKernel = void (*)(const T*, const T*, std::ptrdiff_t, T*, T*, std::ptrdiff_t, int, int, int);

template <class T>
inline constexpr auto kChromaPairKernels = KernelTable<8>([]<int I> {
  return ChromaPairKernel<T>(&InterpolateChromaPair<T, 2 * (I + 1)>);
});

}  // namespace zel::h264
