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

// One strip of N columns. The right and lower neighbours are read `right` samples and `down` rows away:
// 1 where the fraction on that axis is not 0, else 0, so that a zero weight reads the sample itself and
// nothing beyond the block. The row weighted across is formed once and serves as the lower row of one
// output and the upper row of the next.
template <class T, int N>
[[gnu::always_inline]] inline void Strip(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  const int next = dx != 0, down = dy != 0;
  if constexpr (sizeof(T) == 1 && 2 * N <= 16) {
    // Each row's samples interleaved with their right neighbours, weighted in byte pairs: by
    // ((8 - dx)(8 - dy), dx (8 - dy)) as the upper row of an output, by ((8 - dx) dy, dx dy) as the lower.
    using Pairs = Vec<std::uint8_t, 2 * N>;
    const auto weights = [](int left, int right) {
      return BitCast<std::int8_t>(Splat<Vec<std::int16_t, N>>(std::int16_t(left | right << 8)));
    };
    const auto upper = weights((8 - dx) * (8 - dy), dx * (8 - dy)), lower = weights((8 - dx) * dy, dx * dy);
    const auto pairs = [&](int y) {
      const auto wide = [](Vec<T, N> v) { return Pairs{typename Pairs::Raw(v.raw)}; };
      return InterleaveLower(wide(Load<N>(src.Row(y))), wide(Load<N>(src.Row(y) + next)));
    };
    Pairs above = pairs(0);
    for (int y = 0; y < height; ++y) {
      const Pairs below = down ? pairs(y + 1) : above;
      const auto sum = MulAddBytePairs(above, upper) + MulAddBytePairs(below, lower);
      Store(dst.Row(y), Narrow((sum + std::int16_t(32)) >> 6));
      above = down ? below : pairs(y + 1 < height ? y + 1 : y);
    }
  } else if constexpr (sizeof(T) == 2 && N >= 2 && N <= 8) {
    // Samples moved to signed words by -32768 and interleaved with their right neighbours, weighted in word
    // pairs into 32-bit sums. The weights sum to 64, so every sum is 64 times -32768 below the true one and
    // the shifted result 32768 below: it fits a signed word, and moving it back is exact.
    using Words = Vec<std::int16_t, N>;
    using Pairs = Vec<std::int16_t, N == 8 ? 8 : 2 * N>;  // one register of pairs
    const auto weights = [](int left, int right) {
      return BitCast<std::int16_t>(Splat<Vec<std::int32_t, Pairs::kN / 2>>(left | right << 16));
    };
    const auto upper = weights((8 - dx) * (8 - dy), dx * (8 - dy)), lower = weights((8 - dx) * dy, dx * dy);
    const auto word = [](const T* p) { return BitCast<std::int16_t>(Load<N>(p) ^ T(0x8000)); };
    const auto pairs = [&](int y) {
      const Words left = word(src.Row(y)), right = word(src.Row(y) + next);
      if constexpr (N == 8) {
        return std::array{InterleaveLower(left, right), InterleaveUpper(left, right)};
      } else {
        const auto wide = [](Words v) { return Pairs{typename Pairs::Raw(v.raw)}; };
        return std::array{InterleaveLower(wide(left), wide(right))};
      }
    };
    const auto weigh = [&](const auto& above, const auto& below, int i) {
      return (MulAddPairs(above[i], upper) + MulAddPairs(below[i], lower) + std::int32_t(32)) >> 6;
    };
    auto above = pairs(0);
    for (int y = 0; y < height; ++y) {
      const auto below = down ? pairs(y + 1) : above;
      Words out;
      if constexpr (N == 8)
        out = SaturateToInt16(weigh(above, below, 0), weigh(above, below, 1));
      else
        out = SaturateToInt16(weigh(above, below, 0));
      Store(dst.Row(y), BitCast<T>(out) ^ T(0x8000));
      if (y + 1 < height) above = down ? below : pairs(y + 1);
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
}

template <class T, int Width>
[[gnu::always_inline]] inline void Strips(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  // 16-bit samples go eight to a 16-byte register of word pairs.
  constexpr int kMost = sizeof(T) == 2 ? 8 : kLanes<TapLane<T>>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : Width >= 4 ? 4 : 2;
  Strip<T, kStrip>(src, dst, height, dx, dy);
  if constexpr (Width > kStrip) Strips<T, Width - kStrip>(src.At(kStrip, 0), dst.At(kStrip, 0), height, dx, dy);
}

}  // namespace chroma

// A Width x height block at eighth-sample position (dx, dy). Returns StatusOk, so that an export can end in
// the call.
template <class T, int Width>
[[gnu::flatten]] ZelStatus InterpolateChroma(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  chroma::Strips<T, Width>(src, dst, height, dx, dy);
  return StatusOk;
}

template <class T>
using ChromaKernel = ZelStatus (*)(Plane<const T>, Plane<T>, int, int, int);

// Indexed by ChromaKernelIndex.
template <class T>
inline constexpr auto kChromaKernels = KernelTable<8>([]<int I> {
  return ChromaKernel<T>(&InterpolateChroma<T, 2 * (I + 1)>);
});

// An even width 2..16.
inline int ChromaKernelIndex(int width) { return width / 2 - 1; }

template <class T>
ZelStatus RunChroma(Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy) {
  return kChromaKernels<T>[ChromaKernelIndex(width)](src, dst, height, dx, dy);
}

// The U and V blocks of one vector: both planes share the steps, the size and the fraction.
template <class T>
struct ChromaPair {
  const T* src[2];
  std::ptrdiff_t srcStep;
  T* dst[2];
  std::ptrdiff_t dstStep;
  int height, dx, dy;
};

// Both blocks in one call, so that a block's width costs one dispatch.
template <class T, int Width>
[[gnu::flatten]] void InterpolateChromaPair(const ChromaPair<T>& p) {
  for (int c = 0; c < 2; ++c)
    chroma::Strips<T, Width>({p.src[c], p.srcStep}, {p.dst[c], p.dstStep}, p.height, p.dx, p.dy);
}

template <class T>
using ChromaPairKernel = void (*)(const ChromaPair<T>&);

template <class T>
inline constexpr auto kChromaPairKernels = KernelTable<8>([]<int I> {
  return ChromaPairKernel<T>(&InterpolateChromaPair<T, 2 * (I + 1)>);
});

}  // namespace zel::h264
