// The half-sample predictor: a block of the reference at a full-sample position or halfway to the next
// sample horizontally, vertically or both, rounded up or down. It hands each predicted row to a sink, which
// stores, averages, adds a residual, differences or measures it; every half-sample family is one sink.
#pragma once

#include <cstdint>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {

enum class HalfSample { Full, Horizontal, Vertical, Both };

// The kind and rounding of the copies' table index: bit 0 of hpFlags horizontal, bit 1 vertical, bit 0 of
// roundMode rounding down.
constexpr HalfSample HalfSampleKind(int index) { return HalfSample(index / 2 % 4); }
constexpr bool HalfSampleRoundsDown(int index) { return index % 2; }
inline int HalfSampleIndex(std::int32_t hpFlags, std::int32_t roundMode) { return (roundMode & 1) + 2 * (hpFlags & 3); }

// For each row y of a Width x height block, sink(y, prediction) with, of the samples a = (x, y),
// b = (x + 1, y), c = (x, y + 1), d = (x + 1, y + 1):
//   Full a; Horizontal (a + b + r) >> 1; Vertical (a + c + r) >> 1; Both (a + b + c + d + 1 + r) >> 2,
// r being 1 when rounding up and 0 when rounding down. Reads Width (+ 1 for the horizontal kinds) samples
// of height (+ 1 for the vertical kinds) rows, and nothing else.
template <int Width, HalfSample Kind, bool RoundDown, class Sink>
[[gnu::always_inline]] inline void PredictHalfSample(Plane<const std::uint8_t> src, int height, Sink sink) {
  using namespace simd;
  using V = Vec<std::uint8_t, Width>;
  const auto at = [src](int x, int y) { return Load<Width>(src.Row(y) + x); };
  const auto pair = [](V a, V b) { return RoundDown ? AverageDown(a, b) : AverageUp(a, b); };

  if constexpr (Kind == HalfSample::Full) {
    for (int y = 0; y < height; ++y) sink(y, at(0, y));
  } else if constexpr (Kind == HalfSample::Horizontal) {
    for (int y = 0; y < height; ++y) sink(y, pair(at(0, y), at(1, y)));
  } else if constexpr (Kind == HalfSample::Vertical) {
    V above = at(0, 0);
    for (int y = 0; y < height; ++y) {
      const V below = at(0, y + 1);
      sink(y, pair(above, below));
      above = below;
    }
  } else {
    // In bytes throughout. Rounding up: with t = the rounded-up average of each row's pair and e its lost
    // half (a ^ b) & 1, avg(t0, t1) is one too high exactly where (e0 | e1) & (t0 ^ t1) & 1. Rounding down
    // is rounding up of the complements, complemented: 255 - (1022 - s) / 4 = (s + 1) / 4.
    const V flip = Splat<V>(RoundDown ? 0xFF : 0);
    struct Pair {
      V mean, odd;
    };
    const auto pairOf = [&](int y) {
      const V a = at(0, y) ^ flip, b = at(1, y) ^ flip;
      return Pair{AverageUp(a, b), a ^ b};
    };
    Pair above = pairOf(0);
    for (int y = 0; y < height; ++y) {
      const Pair below = pairOf(y + 1);
      const V correction = (above.odd | below.odd) & (above.mean ^ below.mean) & std::uint8_t(1);
      sink(y, (AverageUp(above.mean, below.mean) - correction) ^ flip);
      above = below;
    }
  }
}

}  // namespace zel
