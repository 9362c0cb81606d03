// Sample-wise combinations of one or two prediction blocks: rounded averages and H.264 weighted
// prediction (8.4.2.3), over the sample type, in 32-bit lanes as the standard's arithmetic is.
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
  if constexpr (sizeof(T) == 1 && sizeof(W) == 2)
    return ClampToBytes(v);
  else if constexpr (sizeof(T) == 1)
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
// lanes hold the standard's arithmetic for any argument, 16-bit lanes where the caller has shown that every
// intermediate fits them. dst may be a or b: each row is read before it is written.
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

// A shift count made safe: 0..31.
inline int ShiftCount(std::int32_t bits) { return std::clamp(bits, 0, 31); }

}  // namespace zel::h264
