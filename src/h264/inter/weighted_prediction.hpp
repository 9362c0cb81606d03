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

template <int N, class T>
Vec<std::int32_t, N> Wide(const T* p) {
  if constexpr (sizeof(T) == 1)
    return Widen<std::int32_t>(Widen<std::int16_t>(Load<N>(p)));
  else
    return Widen<std::int32_t>(Load<N>(p));
}

// 0..max, narrowed to the sample type.
template <class T, int N>
auto Clamped(Vec<std::int32_t, N> v, Vec<std::int32_t, N> max) {
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(SaturateToInt16(v));
  else
    return ClampToUint16(Min(v, max));
}

// f(N, x) over a row of `width` samples: strips of a register's 32-bit lanes, then of 4, 2 and 1.
template <class F>
[[gnu::always_inline]] inline void AcrossRow(int width, F f) {
  constexpr int kMost = kLanes<std::int32_t>;
  int x = 0;
  for (; x + kMost <= width; x += kMost) f.template operator()<kMost>(x);
  if constexpr (kMost > 4) {
    if (width - x >= 4) f.template operator()<4>(x), x += 4;
  }
  if (width - x >= 2) f.template operator()<2>(x), x += 2;
  if (width - x >= 1) f.template operator()<1>(x);
}

}  // namespace weight

// dst(x, y) = combine(a(x, y), b(x, y)) clamped to 0..maxValue, combine taking and giving 32-bit lanes.
// dst may be a or b: each row is read before it is written.
template <class T, class Combine>
[[gnu::always_inline]] inline void CombineBlocks(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width,
                                                 int height, int maxValue, Combine combine) {
  using namespace simd;
  for (int y = 0; y < height; ++y) {
    weight::AcrossRow(width, [&]<int N>(int x) {
      using V = Vec<std::int32_t, N>;
      const V sum = combine(weight::Wide<N>(a.Row(y) + x), weight::Wide<N>(b.Row(y) + x));
      Store(dst.Row(y) + x, weight::Clamped<T>(sum, Splat<V>(maxValue)));
    });
  }
}

// A shift count made safe: 0..31.
inline int ShiftCount(std::int32_t bits) { return std::clamp(bits, 0, 31); }

}  // namespace zel::h264
