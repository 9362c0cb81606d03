// H.264 chroma sample interpolation (8.4.2.2.2) over the sample type: bilinear weights of the four nearest
// samples at an eighth-sample position, for even block widths 2..16 from one template.
#pragma once

#include <cstdint>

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

// One strip of N columns. X: a horizontal fraction (reads column N); Y: a vertical one (reads row height).
// The row weighted across is formed once and serves as the lower row of one output and the upper of the next.
template <class T, int N, bool X, bool Y>
[[gnu::always_inline]] inline void Strip(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  using V = Vec<TapLane<T>, N>;
  using W = typename V::Lane;
  if constexpr (!X && !Y) {
    for (int y = 0; y < height; ++y) Store(dst.Row(y), Load<N>(src.Row(y)));
  } else {
    const V left = Splat<V>(W(8 - dx)), right = Splat<V>(W(dx)), upper = Splat<V>(W(8 - dy)), lower = Splat<V>(W(dy));
    const auto across = [&](int y) {
      const V p = luma::Samples<T, N>(src.Row(y));
      if constexpr (X)
        return p * left + luma::Samples<T, N>(src.Row(y) + 1) * right;
      else
        return p;
    };
    // The weights sum to 8 on each axis filtered.
    constexpr int kShift = 3 * (int(X) + int(Y));
    constexpr W kRound = W(1 << (kShift - 1));
    if constexpr (Y) {
      V above = across(0);
      for (int y = 0; y < height; ++y) {
        const V below = across(y + 1);
        Store(dst.Row(y), Narrow((above * upper + below * lower + kRound) >> kShift));
        above = below;
      }
    } else {
      for (int y = 0; y < height; ++y) Store(dst.Row(y), Narrow((across(y) + kRound) >> kShift));
    }
  }
}

template <class T, int Width, bool X, bool Y>
[[gnu::always_inline]] inline void Strips(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  constexpr int kMost = kLanes<TapLane<T>>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : Width >= 4 ? 4 : 2;
  Strip<T, kStrip, X, Y>(src, dst, height, dx, dy);
  if constexpr (Width > kStrip) Strips<T, Width - kStrip, X, Y>(src.At(kStrip, 0), dst.At(kStrip, 0), height, dx, dy);
}

}  // namespace chroma

// A Width x height block at eighth-sample position (dx, dy); X and Y tell whether dx and dy are nonzero.
template <class T, int Width, bool X, bool Y>
[[gnu::flatten]] void InterpolateChroma(Plane<const T> src, Plane<T> dst, int height, int dx, int dy) {
  chroma::Strips<T, Width, X, Y>(src, dst, height, dx, dy);
}

template <class T>
using ChromaKernel = void (*)(Plane<const T>, Plane<T>, int, int, int);

// Indexed by ChromaKernelIndex.
template <class T>
inline constexpr auto kChromaKernels = KernelTable<32>([]<int I> {
  return ChromaKernel<T>(&InterpolateChroma<T, 2 * (I / 4 + 1), (I & 2) != 0, (I & 1) != 0>);
});

// An even width 2..16; dx, dy 0..7.
inline int ChromaKernelIndex(int width, int dx, int dy) { return 4 * (width / 2 - 1) + 2 * (dx != 0) + (dy != 0); }

template <class T>
void RunChroma(Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy) {
  kChromaKernels<T>[ChromaKernelIndex(width, dx, dy)](src, dst, height, dx, dy);
}

}  // namespace zel::h264
