// The half-sample predictor: a block of the reference at a full-sample position or halfway to the next
// sample horizontally, vertically or both, rounded up or down. It hands each predicted row to a sink, which
// stores, averages, adds a residual, differences or measures it; every half-sample family is one sink.
#pragma once

#include <cstdint>

#include "frame/plane.hpp"
#include "frame/rows.hpp"
#include "simd/vec.hpp"

namespace zel {

enum class HalfSample { Full, Horizontal, Vertical, Both };

// The kind and rounding of the copies' table index: bit 0 of hpFlags horizontal, bit 1 vertical, bit 0 of
// roundMode rounding down.
constexpr HalfSample HalfSampleKind(int index) { return HalfSample(index / 2 % 4); }
constexpr bool HalfSampleRoundsDown(int index) { return index % 2; }
inline int HalfSampleIndex(std::int32_t hpFlags, std::int32_t roundMode) { return (roundMode & 1) + 2 * (hpFlags & 3); }

// The rows of a Width-wide block, top to bottom, Rows of them stacked in each vector that Next() returns,
// with, of the samples a = (x, y), b = (x + D, y), c = (x, y + 1), d = (x + D, y + 1):
//   Full a; Horizontal (a + b + r) >> 1; Vertical (a + c + r) >> 1; Both (a + b + c + d + 1 + r) >> 2,
// r being 1 when rounding up and 0 when rounding down. The neighbour distance D is 1 in a plane and 2 in
// interleaved pairs of channels. For h rows, reads Width (+ D for the horizontal kinds) samples of h (+ 1 for
// the vertical kinds) rows, and nothing else. The rows below those returned are read before they are returned,
// so a caller may overwrite the source in place.
template <int Width, HalfSample Kind, bool RoundDown, int D = 1, int Rows = 1>
class HalfSamplePredictor {
 public:
  using V = simd::Vec<std::uint8_t, Width * Rows>;

  explicit HalfSamplePredictor(Plane<const std::uint8_t> src) : src_(src) {
    if constexpr (kCarries && Kind == HalfSample::Vertical) above_.mean = At(0, 0);
    if constexpr (kCarries && Kind == HalfSample::Both) above_ = PairOf(0);
  }

  V Next() {
    using namespace simd;
    const int y = y_;
    y_ += Rows;
    if constexpr (Kind == HalfSample::Full) {
      return At(0, y);
    } else if constexpr (Kind == HalfSample::Horizontal) {
      return Mean(At(0, y), At(D, y));
    } else if constexpr (Kind == HalfSample::Vertical) {
      const V below = At(0, y + 1);
      const V row = Mean(kCarries ? above_.mean : At(0, y), below);
      above_.mean = below;
      return row;
    } else {
      // In bytes throughout. Rounding up: with t = the rounded-up average of each row's pair and e its lost
      // half (a ^ b) & 1, avg(t0, t1) is one too high exactly where (e0 | e1) & (t0 ^ t1) & 1. Rounding down
      // is rounding up of the complements, complemented: 255 - (1022 - s) / 4 = (s + 1) / 4.
      const Pair above = kCarries ? above_ : PairOf(y), below = PairOf(y + 1);
      const V correction = (above.odd | below.odd) & (above.mean ^ below.mean) & std::uint8_t(1);
      above_ = below;
      return (AverageUp(above.mean, below.mean) - correction) ^ kFlip;
    }
  }

 private:
  struct Pair {
    V mean, odd;
  };
  static constexpr std::uint8_t kFlip = RoundDown ? 0xFF : 0;
  // With one row a vector, each source row is loaded once and carried to the next call.
  static constexpr bool kCarries = Rows == 1;

  // Rows y.. y + Rows - 1 from column x, stacked.
  V At(int x, int y) const { return LoadRows<Width, Rows>(src_.At(x, 0), y); }
  static V Mean(V a, V b) { return RoundDown ? simd::AverageDown(a, b) : simd::AverageUp(a, b); }
  Pair PairOf(int y) const {
    const V a = At(0, y) ^ kFlip, b = At(D, y) ^ kFlip;
    return {simd::AverageUp(a, b), a ^ b};
  }

  Plane<const std::uint8_t> src_;
  int y_ = 0;
  Pair above_{};
};

// Hands each row of a Width x height prediction to sink(y, row).
template <int Width, HalfSample Kind, bool RoundDown, int D = 1, class Sink>
[[gnu::always_inline]] inline void PredictHalfSample(Plane<const std::uint8_t> src, int height, Sink sink) {
  HalfSamplePredictor<Width, Kind, RoundDown, D> predictor(src);
  for (int y = 0; y < height; ++y) sink(y, predictor.Next());
}

}  // namespace zel
