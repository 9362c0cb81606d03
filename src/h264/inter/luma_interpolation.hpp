// H.264 luma sample interpolation (8.4.2.2.1) over the sample type: 16 quarter-sample positions and block
// widths 4, 8, 12 and 16 from one template. 8-bit samples filter in 16-bit lanes, 16-bit samples in 32-bit
// lanes, which is exact for every depth up to 16.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// The lane type tap sums are formed in.
template <class T>
using TapLane = std::conditional_t<sizeof(T) == 1, std::int16_t, std::int32_t>;

// The largest sample value of a bit depth; depths above 16 clamp as 16 does, depths below 1 to 0.
inline int MaxSampleOfDepth(std::int32_t bitDepth) { return (1 << std::clamp(bitDepth, 0, 16)) - 1; }

namespace luma {

using namespace simd;

// The filter (1, -5, 20, 20, -5, 1), unrounded.
template <class V>
V SixTap(const std::array<V, 6>& s) {
  return (((s[2] + s[3]) << 2) - (s[1] + s[4])) * 5 + (s[0] + s[5]);
}

template <class T, int N>
auto Samples(const T* p) {
  return Widen<TapLane<T>>(Load<N>(p));
}

template <class T, int N>
auto SixTapAcross(const T* p) {
  const auto at = [p](int x) { return Samples<T, N>(p + x); };
  return SixTap(std::array{at(-2), at(-1), at(0), at(1), at(2), at(3)});
}

// Clip((v + (1 << (bits - 1))) >> bits) to 0..max, narrowed to the sample type.
template <class T, int Bits, class V>
auto Rounded(V v, [[maybe_unused]] V max) {
  const V shifted = (v + typename V::Lane(1 << (Bits - 1))) >> Bits;
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(shifted);
  else
    return ClampToUint16(Min(shifted, max));
}

// (SixTap(s) + 512) >> 10, clamped, over tap sums. 8-bit tap sums are 16-bit: dividing by 4 twice on the
// way keeps the sum exact in 16 bits.
template <class T, class V>
auto CentreSample(const std::array<V, 6>& s, V max) {
  if constexpr (sizeof(T) == 1) {
    const V outer = s[0] + s[5], middle = s[1] + s[4], inner = s[2] + s[3];
    const V t = ((outer - middle) >> 2) - middle;
    const V mean = (t & inner) + ((t ^ inner) >> 1);
    return ClampToBytes(((mean >> 1) + inner + 32) >> 6);
  } else {
    return Rounded<T, 10>(SixTap(s), max);
  }
}

// The six rows under a vertical filter, each read once as the filter moves down.
template <class ReadRow>
auto SlidingWindow(ReadRow read) {
  auto rows = std::array{read(-2), read(-2), read(-1), read(0), read(1), read(2)};
  return [=](int y) mutable { return rows = {rows[1], rows[2], rows[3], rows[4], rows[5], read(y + 3)}; };
}

// One strip of N columns. Reads columns -2..N+2 and rows -2..height+2 of src where the position filters
// that way, and only the block's own samples where it does not.
template <class T, int N, int Dx, int Dy>
[[gnu::always_inline]] inline void Strip(Plane<const T> src, Plane<T> dst, int height, int maxValue) {
  using V = Vec<TapLane<T>, N>;
  const V max = Splat<V>(typename V::Lane(maxValue));
  const auto nearest = src.At(Dx == 3, Dy == 3);
  const auto fill = [&](auto predict) {
    for (int y = 0; y < height; ++y) Store(dst.Row(y), predict(y));
  };
  const auto full = [&](int y) { return Load<N>(nearest.Row(y)); };
  const auto horizontal = [&](int y) { return Rounded<T, 5>(SixTapAcross<T, N>(src.Row(y + (Dy == 3))), max); };
  const auto verticalHalf = [&] {
    auto window = SlidingWindow([&](int y) { return Samples<T, N>(src.Row(y) + (Dx == 3)); });
    return [=](int y) mutable { return Rounded<T, 5>(SixTap(window(y)), max); };
  };
  const auto centreHalf = [&] {
    auto window = SlidingWindow([&](int y) { return SixTapAcross<T, N>(src.Row(y)); });
    return [=](int y) mutable { return CentreSample<T>(window(y), max); };
  };
  const auto mean = [](auto a, auto b) { return [=](int y) mutable { return AverageUp(a(y), b(y)); }; };

  if constexpr (Dx == 0 && Dy == 0)
    fill(full);
  else if constexpr (Dx == 2 && Dy == 0)
    fill(horizontal);
  else if constexpr (Dx == 0 && Dy == 2)
    fill(verticalHalf());
  else if constexpr (Dx == 2 && Dy == 2)
    fill(centreHalf());
  else if constexpr (Dy == 0)
    fill(mean(horizontal, full));
  else if constexpr (Dx == 0)
    fill(mean(verticalHalf(), full));
  else if constexpr (Dx == 2)
    fill(mean(centreHalf(), horizontal));
  else if constexpr (Dy == 2)
    fill(mean(centreHalf(), verticalHalf()));
  else
    fill(mean(horizontal, verticalHalf()));
}

// Strips as wide as a register of tap lanes holds, then narrower ones for the rest (12 = 8 + 4).
template <class T, int Width, int Dx, int Dy>
[[gnu::always_inline]] inline void Strips(Plane<const T> src, Plane<T> dst, int height, int maxValue) {
  constexpr int kMost = kLanes<TapLane<T>>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : 4;
  Strip<T, kStrip, Dx, Dy>(src, dst, height, maxValue);
  if constexpr (Width > kStrip)
    Strips<T, Width - kStrip, Dx, Dy>(src.At(kStrip, 0), dst.At(kStrip, 0), height, maxValue);
}

}  // namespace luma

// A Width x height block (height 1..16) at quarter-sample position (Dx, Dy), clamped to 0..maxValue (8-bit:
// to 0..255, maxValue unused). src is the reference sample of the block's first output; the source and
// destination must not overlap.
template <class T, int Width, int Dx, int Dy>
[[gnu::flatten]] void InterpolateLuma(Plane<const T> src, Plane<T> dst, int height, int maxValue) {
  luma::Strips<T, Width, Dx, Dy>(src, dst, height, maxValue);
}

template <class T>
using LumaKernel = void (*)(Plane<const T>, Plane<T>, int, int);

// Indexed by LumaKernelIndex.
template <class T>
inline constexpr auto kLumaKernels = KernelTable<64>([]<int I> {
  return LumaKernel<T>(&InterpolateLuma<T, 4 * (I / 16 + 1), I / 4 % 4, I % 4>);
});

// Width 4, 8, 12 or 16; dx, dy 0..3.
inline int LumaKernelIndex(int width, int dx, int dy) { return 16 * (width / 4 - 1) + 4 * dx + dy; }

}  // namespace zel::h264
