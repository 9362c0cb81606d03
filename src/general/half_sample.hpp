// The half-sample predictor: a block of the reference at a full-sample position or halfway to the next
// sample horizontally, vertically or both, rounded up or down. It hands each predicted row to a sink, which
// stores, averages, adds a residual, differences or measures it; every half-sample family is one sink.
// Where two predictions meet in one sink (two references), the row generators below run side by side.
#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/plane.hpp"
#include "frame/rows.hpp"
#include "simd/vec.hpp"

namespace zel {

enum class HalfSample { Full, Horizontal, Vertical, Both };

// The copies code the position as hpFlags: bit 0 horizontal, bit 1 vertical, the order of HalfSample; bit 0
// of their roundMode rounds down.
inline int HalfSampleOfFlags(std::int32_t hpFlags) { return hpFlags & 3; }
inline int RoundsDown(std::int32_t roundMode) { return roundMode & 1; }

// The metrics and prediction errors code the position the other way round: bit 3 of hpMode horizontal,
// bit 2 vertical, every other bit ignored. Gives the HalfSample kind as an index 0..3.
inline int HalfSampleOfMode(std::int32_t hpMode) { return (hpMode >> 3 & 1) | (hpMode >> 1 & 2); }

constexpr bool Horizontally(HalfSample kind) { return kind == HalfSample::Horizontal || kind == HalfSample::Both; }
constexpr bool Vertically(HalfSample kind) { return kind == HalfSample::Vertical || kind == HalfSample::Both; }

// The predicted rows of a Width-wide block, top to bottom, Rows of them stacked in each vector that Next()
// returns. Of the samples a = (x, y), b = (x + D, y), c = (x, y + 1), d = (x + D, y + 1), row y is
//   Full a; Horizontal (a + b + r) >> 1; Vertical (a + c + r) >> 1; Both (a + b + c + d + 1 + r) >> 2,
// r being 1 when rounding up and 0 when rounding down. The neighbour distance D is 1 in a plane and 2 in
// interleaved pairs of channels. For h rows, reads Width (+ D for the horizontal kinds) samples of h (+ 1 for
// the vertical kinds) rows, and nothing else; the rows below those returned are read before they are
// returned, so a caller may overwrite the source in place. 16-bit samples round up only (roundDown 0), and
// their sums saturate at 65535 before the shift. The rounding is a value, not a template argument: it enters
// as the complement of the samples, which costs a few XORs and halves the kernels; a constant 0 costs nothing.
// Where the 16-bit sums of a vector's rows fit one register, Both adds them exactly instead, the rounding a
// constant of the sum.
template <int Width, HalfSample Kind, class T = std::uint8_t, int D = 1, int Rows = 1>
class HalfSampleRows {
  static_assert(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>);

 public:
  using V = simd::Vec<T, Width * Rows>;

  // roundDown: 0 rounds halves up, 1 down (8-bit samples only).
  explicit HalfSampleRows(Plane<const T> src, int roundDown = 0)
      : bias_(simd::Splat<Bias>(kSums ? 2 - roundDown : 0)),
        flip_(simd::Splat<V>(T(kWide || kSums ? 0 : -roundDown))),
        src_(src) {
    if constexpr (kCarries && Vertically(Kind)) above_ = Carried(0);
  }

  V Next() {
    const V row = Predict();
    // Moving the origin keeps every load at a pointer plus 0 to 2 steps, with no row multiplications.
    src_ = src_.At(0, Rows);
    return row;
  }

  // The same rows in 16-bit lanes (0..255), for a sink that goes on in 16 bits. Where Both adds exact sums
  // (kExactSums), the prediction is made there: narrowing it to bytes only to widen it again would cost two
  // instructions a vector.
  using Wide = simd::Vec<std::uint16_t, Width * Rows>;
  Wide NextWide() {
    if constexpr (kExactSums) {
      const Sums above = kCarries ? above_ : Carried(0), below = Carried(1);
      above_ = below;
      src_ = src_.At(0, Rows);
      return Quarter(above, below);
    } else {
      return simd::Widen<std::uint16_t>(Next());
    }
  }

 private:
  static constexpr bool kWide = sizeof(T) == 2;
  // With one row a vector, each source row is read once and carried to the next row.
  static constexpr bool kCarries = Rows == 1;

  // What a row hands on to the next: its samples, or for Both the pair of each sample and its right
  // neighbour. Rounding 8-bit samples up: with t = the rounded-up average of a pair and e its lost half
  // (a ^ b) & 1, avg(t0, t1) is one too high exactly where (e0 | e1) & (t0 ^ t1) & 1. Rounding down is
  // rounding up of the complements, complemented (flip_ all ones): 255 - (1022 - s) / 4 = (s + 1) / 4, and
  // 255 - (510 - s + 1) / 2 = s / 2. 16-bit samples carry the saturated pair sums.
  struct Pairs {
    V mean, odd;
  };
  static constexpr bool kSums = !kWide && Kind == HalfSample::Both && 2 * V::kBytes <= simd::kRegisterBytes;

 public:
  static constexpr bool kExactSums = kSums;

 private:
  using Sums = simd::Vec<std::uint16_t, kSums ? Width * Rows : 1>;  // the pair sums of a row, 0..510
  using Bias = std::conditional_t<kSums, Sums, V>;
  using Row = std::conditional_t<kSums, Sums, std::conditional_t<Kind == HalfSample::Both && !kWide, Pairs, V>>;

  // The prediction of the top Rows rows of src_.
  V Predict() {
    if constexpr (Kind == HalfSample::Full) {
      return At(0, 0);
    } else if constexpr (Kind == HalfSample::Horizontal) {
      return Pair(At(0, 0), At(D, 0));
    } else {
      const Row above = kCarries ? above_ : Carried(0), below = Carried(1);
      above_ = below;
      return Meet(above, below);
    }
  }

  // Rows y .. y + Rows - 1 from column x, stacked.
  V At(int x, int y) const { return LoadRows<Width, Rows>(src_.At(x, 0), y); }

  V Pair(V a, V b) const {
    using namespace simd;
    if constexpr (kWide) {
      return AddSaturated(AddSaturated(a, b), Splat<V>(1)) >> 1;
    } else {
      return AverageUp(a ^ flip_, b ^ flip_) ^ flip_;
    }
  }

  Row Carried(int y) const {
    using namespace simd;
    if constexpr (Kind == HalfSample::Vertical) {
      return At(0, y);
    } else if constexpr (kWide) {
      return AddSaturated(At(0, y), At(D, y));
    } else if constexpr (kSums) {
      return Widen<std::uint16_t>(At(0, y)) + Widen<std::uint16_t>(At(D, y));
    } else {
      const V a = At(0, y) ^ flip_, b = At(D, y) ^ flip_;
      return Pairs{AverageUp(a, b), a ^ b};
    }
  }

  V Meet(Row above, Row below) const {
    using namespace simd;
    if constexpr (Kind == HalfSample::Vertical) {
      return Pair(above, below);
    } else if constexpr (kWide) {
      return AddSaturated(AddSaturated(above, below), Splat<V>(2)) >> 2;
    } else if constexpr (kSums) {
      return ClampToBytes(BitCast<std::int16_t>(Quarter(above, below)));  // 0..255: nothing clamps
    } else {
      const V correction = (above.odd | below.odd) & (above.mean ^ below.mean) & std::uint8_t(1);
      return (AverageUp(above.mean, below.mean) - correction) ^ flip_;
    }
  }

  // The rounded quarter of the four-sample sums, 0..255.
  Sums Quarter(Sums above, Sums below) const { return (above + below + bias_) >> 2; }

  // Vectors first, so that the pointer and the row count pack after them.
  Row above_{};
  Bias bias_;
  V flip_;
  Plane<const T> src_;
};

// For each row y of a Width x height block, sink(y, prediction), the prediction as HalfSampleRows gives it.
template <int Width, HalfSample Kind, class Sink, class T>
[[gnu::always_inline]] inline void PredictHalfSample(Plane<const T> src, int height, int roundDown, Sink sink) {
  HalfSampleRows<Width, Kind, T> rows(src, roundDown);
  for (int y = 0; y < height; ++y) sink(y, rows.Next());
}

// The exact sums of the one, two or four samples of each position, N to a row in 32-bit lanes, one row per
// call from the top: for rounding terms that rounding up and down do not cover. Reads as HalfSampleRows.
template <int N, HalfSample Kind>
class HalfSampleSums {
  using V = simd::Vec<std::int32_t, N>;

 public:
  explicit HalfSampleSums(Plane<const std::uint8_t> src) : src_(src) {
    if constexpr (Vertically(Kind)) above_ = Across(0);
  }

  V Next() {
    const int y = y_++;
    if constexpr (!Vertically(Kind)) {
      return Across(y);
    } else {
      const V below = Across(y + 1), sum = above_ + below;
      above_ = below;
      return sum;
    }
  }

 private:
  V At(int x, int y) const {
    return simd::Widen<std::int32_t>(simd::Widen<std::uint16_t>(simd::Load<N>(src_.Row(y) + x)));
  }
  V Across(int y) const { return Horizontally(Kind) ? At(0, y) + At(1, y) : At(0, y); }

  Plane<const std::uint8_t> src_;
  int y_ = 0;
  V above_{};
};

// The predicted rows of a Width-wide block of 8-bit samples at any position, one row per Next() in 16-bit
// lanes (0..255), the position a value: kind as HalfSampleOfFlags or HalfSampleOfMode give it, roundDown as
// for HalfSampleRows. With the offsets dx (0 or D) and dy (0 or 1 row) of the position, every prediction is
//   (a + b + c + d + 2 - roundDown) >> 2,  a = (x, y), b = (x + dx, y), c = (x, y + dy), d = (x + dx, y + dy):
// at a full-sample position the four are one sample, (4a + 2 - roundDown) >> 2 = a, and halfway in one
// direction they are two, (2s + 2 - roundDown) >> 2 = (s + 1 - roundDown) >> 1. It reads what HalfSampleRows
// of that kind reads. One kernel then serves every position, so that the position steers no call, whose
// target a processor foresees poorly when positions vary from block to block. It costs more instructions a
// row than the kernel of one kind: it pays where rows fit a register in 16-bit lanes (kAnyPosition) and the
// sink goes on in 16 bits, or for rows 8 wide.
template <int Width>
constexpr bool kAnyPosition = Width >= 8 && 2 * Width <= simd::kRegisterBytes;

template <int Width, int D = 1>
class AnyPositionRows {
 public:
  using Wide = simd::Vec<std::uint16_t, Width>;

  AnyPositionRows(Plane<const std::uint8_t> src, int kind, int roundDown)
      : bottom_(src.At(0, kind >> 1)),
        dx_(kind & 1 ? D : 0),
        bias_(simd::Splat<Wide>(std::uint16_t(2 - roundDown))),
        vertical_(simd::Splat<Wide>(std::uint16_t(-(kind >> 1)))),
        above_(PairSum(src)) {}

  // Row y + dy is read once; with dy = 1 it is the upper row of the next.
  Wide Next() {
    const Wide below = PairSum(bottom_), above = simd::Select(vertical_, above_, below);
    above_ = below;
    bottom_ = bottom_.At(0, 1);
    return (above + below + bias_) >> 2;
  }

 private:
  Wide PairSum(Plane<const std::uint8_t> row) const {
    using simd::Widen;
    return Widen<std::uint16_t>(simd::Load<Width>(row.Row(0))) +
           Widen<std::uint16_t>(simd::Load<Width>(row.Row(0) + dx_));
  }

  Plane<const std::uint8_t> bottom_;
  int dx_;
  Wide bias_, vertical_, above_;
};

}  // namespace zel
