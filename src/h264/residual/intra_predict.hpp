// H.264 intra prediction (clause 8.3) over the sample type: 4x4 and 8x8 luma with their substitutes for
// missing neighbours, 16x16 luma and chroma 8x8 (4:2:0) and 8x16 (4:2:2). The block is written in place
// from the row above it and the column to its left; `mid` is 2^(bitDepth - 1), `maxSample` 2^bitDepth - 1.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/plane.hpp"
#include "h264/residual/transform_inverse.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// Availability as the stand-alone exports give it: a set bit means the neighbour is there.
inline constexpr std::uint32_t kHasTop = 0x01, kHasLeft = 0x02, kHasTopLeft = 0x20, kHasTopRight = 0x40;

// The macroblock exports' edge flags: a set bit means the neighbouring macroblock is missing.
inline constexpr std::uint32_t kNoLeft = 0x01, kNoTop = 0x04, kNoTopLeft = 0x10, kNoTopRight = 0x20;

template <int Width, class T>
[[gnu::always_inline]] inline void FillRows(Plane<T> block, int height, T value) {
  constexpr int kW = simd::kLanes<T> < Width ? simd::kLanes<T> : Width;
  const auto v = simd::Splat<simd::Vec<T, kW>>(value);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < Width; x += kW) simd::Store(block.Row(y) + x, v);
}

// ---- Edges in 16-bit lanes ----

// Eight samples of a block's edge in 16-bit lanes, whatever the sample type: the filters below never leave 16
// bits.
using Edge8 = simd::Vec<std::uint16_t, 8>;

// (a + 2 b + c + 2) >> 2 of samples of type T, as (((a + c) >> 1) + b + 1) >> 1: for 8-bit samples a + c fits
// the lanes, deep ones (up to 16 bits) take the halved sum without the carry.
template <class T>
[[gnu::always_inline]] inline Edge8 Tap3(Edge8 a, Edge8 b, Edge8 c) {
  if constexpr (sizeof(T) == 1)
    return simd::AverageUp((a + c) >> 1, b);
  else
    return simd::AverageUp(simd::AverageDown(a, c), b);
}

// Lanes K..K+7 of the sequence held in v[0], v[1], ...
template <int K, std::size_t M>
[[gnu::always_inline]] inline Edge8 Window(const std::array<Edge8, M>& v) {
  if constexpr (K % 8 == 0)
    return v[K / 8];
  else
    return simd::Slide<K % 8>(v[K / 8], v[K / 8 + 1]);
}

template <int N, class T>
[[gnu::always_inline]] inline simd::Vec<std::uint16_t, N> LoadEdge(const T* p) {
  if constexpr (sizeof(T) == 1)
    return simd::Widen<std::uint16_t>(simd::Load<N>(p));
  else
    return simd::Load<N>(p);
}

template <class T>
[[gnu::always_inline]] inline simd::Vec<T, 8> EdgeToSamples(Edge8 v) {
  if constexpr (sizeof(T) == 1)
    return simd::ClampToBytes(simd::BitCast<std::int16_t>(v));  // the lanes lie in 0..255
  else
    return v;
}

// Eight 16-bit lanes from values built in integer registers, four to a 64-bit word, the first lowest: lanes
// stored one by one and loaded whole would wait for the stores.
[[gnu::always_inline]] inline std::uint64_t Pack4(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  return a | b << 16 | c << 32 | d << 48;
}

[[gnu::always_inline]] inline Edge8 EdgeOf(std::uint64_t low, std::uint64_t high) {
  return simd::BitCast<std::uint16_t>(simd::Vec<std::uint64_t, 2>{{low, high}});
}

// ---- 4x4 luma ----

// The edge of a 4x4 block e[0..12]: L3 L2 L1 L0 Q T0 .. T7, then T7 repeated, with its filtered forms
// b[c] = (e[c - 1] + 2 e[c] + e[c + 1] + 2) >> 2 (e[-1] = e[0]) and a[c] = (e[c] + e[c + 1] + 1) >> 1:
// lanes 0..7 in e0, b0, a0, lanes 8.. in e1, B1() and A1().
template <class T>
struct Edge4x4 {
  Edge8 e0, e1, b0, a0;

  Edge8 B1() const { return Tap3<T>(simd::Slide<7>(e0, e1), e1, simd::Slide<1>(e1, simd::Broadcast<7>(e1))); }
  Edge8 A1() const { return simd::AverageUp(e1, simd::Slide<1>(e1, simd::Broadcast<7>(e1))); }
};

// The edge with missing top, left or corner samples as `mid` and missing top-right samples as four copies of the
// fourth sample above; the samples are read at `top` (eight of them where the top-right is present) and
// `corner`, and left(y) gives the sample left of row y as the edge has it.
template <class T, class Left>
[[gnu::always_inline]] inline Edge4x4<T> MakeEdge4x4(const T* top, const T* topRight, const T* corner, bool hasTop,
                                                     bool hasCorner, bool hasTopRight, int mid, Left left) {
  using namespace simd;
  using Half = Vec<std::uint16_t, 4>;
  const Half above = hasTop ? LoadEdge<4>(top) : Splat<Half>(std::uint16_t(mid));
  const Edge8 t = Combine(above, hasTopRight ? LoadEdge<4>(topRight) : Broadcast<3>(above));
  const std::uint64_t q = std::uint64_t(hasCorner ? *corner : mid);
  const Edge8 e0 = Slide<3>(EdgeOf(left(3) << 48, Pack4(left(2), left(1), left(0), q)), t);
  const Edge8 e1 = Slide<3>(t, Broadcast<7>(t));
  const Edge8 n0 = Slide<1>(e0, e1);
  return {e0, e1, Tap3<T>(Slide<7>(Broadcast<0>(e0), e0), e0, n0), AverageUp(e0, n0)};
}

// Every 4x4 mode as byte picks from three registers: b[0..15]; a[0..15]; the samples T0 .. T7, L3 L2 L1 L0 Q
// followed by the DC. For each mode (0..8) and register, the byte of that register at each position 4y + x of
// the block, or 0x80 where the position takes its value from another register (clause 8.3.1.2, in the terms of
// Edge4x4).
inline constexpr auto kIntra4x4Picks = [] {
  struct Pick {
    int from, k;  // from: 0 for b, 1 for a, 2 for e and the DC
  };
  const auto pick = [](int mode, int y, int x) -> Pick {
    switch (mode) {
      case 0:  // vertical: T[x]
        return {2, 5 + x};
      case 1:  // horizontal: L[y]
        return {2, 3 - y};
      case 2:  // DC
        return {2, 12};
      case 3:  // diagonal down left
        return {0, 6 + y + x};
      case 4:  // diagonal down right
        return {0, 4 - y + x};
      case 5:  // vertical right: a[4 ..], b[4 ..], then both moved right by one after b[3] and b[2]
        if (y < 2) return {y == 0 ? 1 : 0, 4 + x};
        if (x == 0) return {0, y == 2 ? 3 : 2};
        return {y == 2 ? 1 : 0, 3 + x};
      case 6: {  // horizontal down: lanes 6 - 2y + x of a[0], b[1], a[1], b[2], a[2], b[3], a[3], b[4], b[5], ...
        const int k = 6 - 2 * y + x;
        if (k >= 8) return {0, k - 3};
        return k % 2 == 0 ? Pick{1, k / 2} : Pick{0, k / 2 + 1};
      }
      case 7:  // vertical left: a[5 ..], b[6 ..], a[6 ..], b[7 ..]
        return y % 2 == 0 ? Pick{1, 5 + y / 2 + x} : Pick{0, 6 + y / 2 + x};
      default: {  // horizontal up: lanes 2y + x of a[2], b[2], a[1], b[1], a[0], b[0], then L3
        const int k = 2 + 2 * y + x;
        if (k >= 8) return {2, 0};
        return {k % 2 == 0 ? 1 : 0, 3 - k / 2};
      }
    }
  };
  std::array<std::array<std::array<std::uint8_t, 16>, 3>, 9> table{};
  for (int mode = 0; mode < 9; ++mode)
    for (int from = 0; from < 3; ++from)
      for (int p = 0; p < 16; ++p) {
        const Pick at = pick(mode, p / 4, p % 4);
        // The third register holds the samples T0 .. T7, L3 L2 L1 L0 Q, then the DC.
        const int k = from != 2 ? at.k : mode == 2 ? 13 : at.k < 5 ? 8 + at.k : at.k - 5;
        table[mode][from][p] = std::uint8_t(at.from == from ? k : 0x80);
      }
  return table;
}();

// The neighbours whose absence a 4x4 mode reports, by mode: the top, the left, all three, or none (DC).
inline constexpr std::uint32_t kTopLeftAndCorner = kHasTop | kHasLeft | kHasTopLeft;
inline constexpr std::uint32_t kIntra4x4Reported[9] = {
    kHasTop, kHasLeft, 0, kHasTop, kTopLeftAndCorner, kTopLeftAndCorner, kTopLeftAndCorner, kHasTop, kHasLeft};

// The neighbours a 4x4 mode reads (clause 8.3.1.2): the top-right samples only for the two diagonals that run
// down to the left, the corner only for the three that run down to the right.
inline constexpr std::uint32_t kIntra4x4Reads[9] = {
    kHasTop,           kHasLeft,          kHasTop | kHasLeft, kHasTop | kHasTopRight,
    kTopLeftAndCorner, kTopLeftAndCorner, kTopLeftAndCorner,  kHasTop | kHasTopRight,
    kHasLeft};

// Predicts the 4x4 block by `mode` (0..8). Missing top, left or corner samples read by the mode become `mid`
// and make it return true; missing top-right samples are four copies of the fourth sample above. No sample of a
// neighbour the mode does not read is touched, whatever the flags say of it.
template <class T>
[[gnu::always_inline]] inline bool PredictIntra4x4(Plane<T> block, int mode, std::uint32_t availability, int mid) {
  const bool hasTop = availability & kHasTop, hasLeft = availability & kHasLeft;
  const bool hasCorner = availability & kHasTopLeft, hasTopRight = availability & kHasTopRight;
  // A present neighbour that the mode does not read is read at the block's own first row instead, whose values
  // the mode then leaves unused: the choice is a pointer, not a branch on the mode.
  const std::uint32_t reads = kIntra4x4Reads[mode];
  const T* const above = block.Row(-1);
  const T* const own = block.Row(0);
  const T* const top = reads & kHasTop ? above : own;
  const T* const topRight = reads & kHasTopRight ? above + 4 : own;
  const T* const corner = reads & kHasTopLeft ? above - 1 : own;
  const Plane<T> leftColumn = block.At(reads & kHasLeft ? -1 : 0, 0);
  const auto left = [&](int y) { return std::uint64_t(hasLeft ? leftColumn.Row(y)[0] : mid); };
  if constexpr (sizeof(T) == 1 && simd::kLookupBytesFast) {
    // Every mode's samples made at once and picked by a table, where a byte pick is one instruction: a random
    // mode then costs no jump that the processor cannot foresee.
    using namespace simd;
    using Bytes = Vec<std::uint8_t, 16>;
    // The samples as bytes in one register, T0 .. T7 then L3 L2 L1 L0 Q (in a second one the DC after them),
    // from which byte picks make the edge e[0..15] = L3 L2 L1 L0 Q T0 .. T7 T7 T7 T7 and its neighbours
    // e[c - 1] (e[-1] = e[0]) and e[c + 1] (e[16] = e[15]) at once: no widening, no packs.
    const auto word = [](const T* p) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      return std::uint64_t(w);
    };
    const std::uint64_t up = hasTop ? word(top) : std::uint64_t(mid) * 0x01010101u;
    const std::uint64_t right = hasTopRight ? word(topRight) : (up >> 24) * 0x01010101u;
    const std::uint64_t q = std::uint64_t(hasCorner ? *corner : mid);
    const std::uint64_t sides = left(3) | left(2) << 8 | left(1) << 16 | left(0) << 24 | q << 32;
    const auto samples = [above = up | right << 32](std::uint64_t s) {
      return BitCast<std::uint8_t>(Vec<std::uint64_t, 2>{{above, s}});
    };
    const Bytes x = samples(sides);
    constexpr auto kPicks = [] {
      // For each of e[c - 1], e[c], e[c + 1]: the byte of x.
      std::array<std::array<std::uint8_t, 16>, 3> k{};
      const auto at = [](int c) { return std::uint8_t(c < 0 ? 8 : c < 5 ? 8 + c : c < 13 ? c - 5 : 7); };
      for (int c = 0; c < 16; ++c)
        for (int d = 0; d < 3; ++d) k[std::size_t(d)][std::size_t(c)] = at(c + d - 1);
      return k;
    }();
    const Bytes e = LookupBytes(x, Load<16>(kPicks[1].data())), next = LookupBytes(x, Load<16>(kPicks[2].data()));
    const Bytes b = AverageUp(AverageDown(LookupBytes(x, Load<16>(kPicks[0].data())), next), e);
    const Bytes a = AverageUp(e, next);
    const int st = hasTop ? top[0] + top[1] + top[2] + top[3] : 0;
    const int sl = hasLeft ? int(left(0) + left(1) + left(2) + left(3)) : 0;
    const int dc = hasTop && hasLeft ? (st + sl + 4) >> 3 : hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
    const auto& picks = kIntra4x4Picks[mode];
    const Bytes out = LookupBytes(b, Load<16>(picks[0].data())) | LookupBytes(a, Load<16>(picks[1].data())) |
                      LookupBytes(samples(sides | std::uint64_t(dc) << 40), Load<16>(picks[2].data()));
    const auto rows = BitCast<std::uint32_t>(out);
    for (int y = 0; y < 4; ++y) {
      const std::uint32_t row = rows[y];
      std::memcpy(block.Row(y), &row, 4);
    }
    const std::uint32_t reported = kIntra4x4Reported[mode];
    return (availability & reported) != reported;
  }
  using Row = simd::Vec<T, 4>;
  if (mode == 0) {
    const Row row = hasTop ? simd::Load<4>(top) : simd::Splat<Row>(T(mid));
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), row);
    return !hasTop;
  }
  if (mode == 1) {
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), simd::Splat<Row>(T(left(y))));
    return !hasLeft;
  }
  if (mode == 2) {
    const int st = hasTop ? top[0] + top[1] + top[2] + top[3] : 0;
    const int sl = hasLeft ? int(left(0) + left(1) + left(2) + left(3)) : 0;
    const int dc = hasTop && hasLeft ? (st + sl + 4) >> 3 : hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), simd::Splat<Row>(T(dc)));
    return false;
  }
  using namespace simd;
  const Edge4x4<T> x = MakeEdge4x4<T>(top, topRight, corner, hasTop, hasCorner, hasTopRight, mid, left);
  const Edge8 e0 = x.e0, b0 = x.b0, a0 = x.a0;
  const auto rows = [block](auto row) {
    [&]<std::size_t... Y>(std::index_sequence<Y...>) {
      (Store(block.Row(int(Y)), LowerHalf(EdgeToSamples<T>(row(std::integral_constant<int, int(Y)>{})))), ...);
    }
    (std::make_index_sequence<4>{});
  };
  // Lane 3 of `other` in place of lane 3 of v.
  const auto lane3 = [](Edge8 other, Edge8 v) { return Select(Iota<Edge8>() == Splat<Edge8>(3), other, v); };
  switch (mode) {
    case 3: {  // row y is b[6 + y ..]; at (3, 3) the repeated end gives (T6 + 3 T7 + 2) >> 2
      const std::array<Edge8, 2> b = {b0, x.B1()};
      rows([&](auto y) { return Window<6 + y()>(b); });
      return !hasTop;
    }
    case 4:  // row y is b[4 - y ..]
      rows([&](auto y) { return Slide<4 - y()>(b0, b0); });
      break;
    case 5: {  // rows 0 and 1 are a[4 ..] and b[4 ..]; rows 2 and 3 the same moved right by one, after b[3] and b[2]
      const Edge8 even = lane3(b0, a0), odd = lane3(Slide<7>(b0, b0), b0);
      rows([&](auto y) { return y() % 2 == 0 ? Slide<4 - y() / 2>(even, even) : Slide<4 - y() / 2>(odd, odd); });
      break;
    }
    case 6: {  // row y is lanes 6 - 2y .. of a[0], b[1], a[1], b[2], a[2], b[3], a[3], b[4], b[5], b[6]
      const std::array<Edge8, 2> s = {InterleaveLower(a0, Slide<1>(b0, b0)), Slide<5>(b0, b0)};
      rows([&](auto y) { return Window<6 - 2 * y()>(s); });
      break;
    }
    case 7: {  // rows a[5 ..], b[6 ..], a[6 ..], b[7 ..]
      const std::array<Edge8, 2> a = {a0, x.A1()}, b = {b0, x.B1()};
      rows([&](auto y) { return y() % 2 == 0 ? Window<5 + y() / 2>(a) : Window<6 + y() / 2>(b); });
      return !hasTop;
    }
    default: {  // row y is lanes 2y .. of a[2], b[2], a[1], b[1], a[0], b[0], then L3
      const std::array<Edge8, 2> s = {InterleaveUpper(Reverse(a0), Reverse(b0)), Broadcast<0>(e0)};
      rows([&](auto y) { return Window<2 + 2 * y()>(s); });
      return !hasLeft;
    }
  }
  return !hasTop || !hasLeft || !hasCorner;
}

// ---- 16x16 luma and chroma ----

template <int Width, class T>
void PredictVertical(Plane<T> block, int height) {
  constexpr int kW = simd::kLanes<T> < Width ? simd::kLanes<T> : Width;
  for (int x = 0; x < Width; x += kW) {
    const auto top = simd::Load<kW>(block.Row(-1) + x);
    for (int y = 0; y < height; ++y) simd::Store(block.Row(y) + x, top);
  }
}

template <int Width, class T>
void PredictHorizontal(Plane<T> block, int height) {
  for (int y = 0; y < height; ++y) FillRows<Width>(block.At(0, y), 1, block.Row(y)[-1]);
}

// The sum of N samples from p: a sum of absolute differences from zero for bytes.
template <int N, class T>
int SumSamples(const T* p) {
  using namespace simd;
  if constexpr (sizeof(T) == 1) {
    return int(SumAbsDiff(Load<N>(p), Zero<Vec<T, N>>()));
  } else if constexpr (4 * N > kRegisterBytes) {
    return SumSamples<N / 2>(p) + SumSamples<N / 2>(p + N / 2);
  } else {
    return int(ReduceAdd(Widen<std::uint32_t>(Load<N>(p))));
  }
}

template <class T>
int SumLeft(Plane<T> block, int y0, int count) {
  int s = 0;
  for (int y = y0; y < y0 + count; ++y) s += block.Row(y)[-1];
  return s;
}

template <class T>
void PredictDc16x16(Plane<T> block, bool hasTop, bool hasLeft, int mid) {
  int dc = mid;
  if (hasTop && hasLeft)
    dc = (SumSamples<16>(block.Row(-1)) + SumLeft(block, 0, 16) + 16) >> 5;
  else if (hasTop)
    dc = (SumSamples<16>(block.Row(-1)) + 8) >> 4;
  else if (hasLeft)
    dc = (SumLeft(block, 0, 16) + 8) >> 4;
  FillRows<16>(block, 16, T(dc));
}

// Chroma DC by 4x4 quadrant of an 8-wide block of `height` 8 or 16 rows (8.3.4.1 to 8.3.4.3): the top-right
// quadrant takes the left only without the top, the quadrants of the left column below the first take the top
// only without the left. Each band of four rows is stored as whole rows of its two DC values.
template <class T>
[[gnu::always_inline]] inline void PredictDcChroma(Plane<T> block, int height, bool hasTop, bool hasLeftUpper,
                                                   bool hasLeftLower, int mid) {
  const int st[2] = {hasTop ? SumSamples<4>(block.Row(-1)) : 0, hasTop ? SumSamples<4>(block.Row(-1) + 4) : 0};
  for (int by = 0; by < height / 4; ++by) {
    const bool hasLeft = by < height / 8 ? hasLeftUpper : hasLeftLower;
    const int sl = hasLeft ? SumLeft(block, 4 * by, 4) : 0;
    int dc[2];
    for (int bx = 0; bx < 2; ++bx) {
      const bool useTop = hasTop && !(bx == 0 && by > 0 && hasLeft);
      const bool useLeft = hasLeft && !(bx == 1 && by == 0 && hasTop);
      // The mean of 4 or 8 samples, rounded.
      const int n = int(useTop) + int(useLeft);
      const int sum = (useTop ? st[bx] : 0) + (useLeft ? sl : 0);
      dc[bx] = n == 0 ? mid : (sum + (1 << n)) >> (n + 1);
    }
    using Half = simd::Vec<T, 4>;
    const auto row = simd::Combine(simd::Splat<Half>(T(dc[0])), simd::Splat<Half>(T(dc[1])));
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(4 * by + y), row);
  }
}

// Plane prediction of a Width x Height block (8.3.3.4, 8.3.4.4): H and V over the half-width and half-height
// neighbours, b = (scaleX H + round) >> shift, likewise c.
template <class T, int Width, int Height>
void PredictPlane(Plane<T> block, int maxSample) {
  using Int = std::conditional_t<sizeof(T) == 1, std::int16_t, std::int32_t>;
  const T* above = block.Row(-1);
  const auto left = [block](int y) { return int(block.Row(y)[-1]); };  // y = -1 is the corner
  int h = 0, v = 0;
  if constexpr (sizeof(T) == 1 && simd::kPairMultiplyAdd) {
    // H is the sum of (x - (Width / 2 - 1)) p[x, -1] over x = -1..Width - 1: the row above by multiply-adds.
    constexpr int kW = simd::kLanes<std::int16_t> < Width ? simd::kLanes<std::int16_t> : Width;
    using W = simd::Vec<std::int16_t, kW>;
    auto sums = simd::Zero<simd::Vec<std::int32_t, kW / 2>>();
    for (int x0 = 0; x0 < Width; x0 += kW) {
      const W samples = simd::BitCast<std::int16_t>(simd::Widen<std::uint16_t>(simd::Load<kW>(above + x0)));
      sums += simd::MulAddPairs(samples, simd::Iota<W>() + std::int16_t(x0 - (Width / 2 - 1)));
    }
    h = int(simd::ReduceAdd(sums)) - Width / 2 * above[-1];
  } else {
    for (int i = 0; i < Width / 2; ++i) h += (i + 1) * (above[Width / 2 + i] - above[Width / 2 - 2 - i]);
  }
  for (int i = 0; i < Height / 2; ++i) v += (i + 1) * (left(Height / 2 + i) - left(Height / 2 - 2 - i));
  const auto slope = [](int s, int size) { return size == 16 ? (5 * s + 32) >> 6 : (34 * s + 32) >> 6; };
  const int b = slope(h, Width), c = slope(v, Height);
  const int a = 16 * (left(Height - 1) + above[Width - 1]);
  if constexpr (sizeof(T) == 1) {
    // 8-bit samples (maxSample 255, the saturation of the pack to bytes). Each 16-byte block of a register
    // holds eight columns of one row, so that one pack serves two registers and needs no exchange of blocks:
    // 16 wide, the left and the right eight columns of the same rows; 8 wide, rows y.. and rows y + kRows...
    using V = simd::Vec<std::int16_t, simd::kLanes<std::int16_t>>;
    constexpr int kRows = V::kN / 8;  // rows to a register, one to each block
    const V lane = simd::Iota<V>();   // column lane % 8 of row lane / 8
    const V ramp =
        ((lane & 7) - Int(Width / 2 - 1)) * Int(b) + ((lane >> 3) - Int(Height / 2 - 1)) * Int(c) + Int(a + 16);
    constexpr int kRowsPerStep = Width == 16 ? kRows : 2 * kRows;
    const V step = simd::Splat<V>(Int(kRowsPerStep * c));
    V first = ramp, second = ramp + Int(Width == 16 ? 8 * b : kRows * c);
    const auto blockOf = [](auto bytes, int k) {
      if constexpr (decltype(bytes)::kN == 16)
        return bytes;
      else
        return k == 0 ? simd::LowerHalf(bytes) : simd::UpperHalf(bytes);
    };
    for (int y = 0; y < Height; y += kRowsPerStep, first += step, second += step) {
      const auto bytes = simd::ClampToBytesPerBlock(first >> 5, second >> 5);
      for (int k = 0; k < kRows; ++k) {
        const simd::Vec<std::uint8_t, 16> blockBytes = blockOf(bytes, k);
        if constexpr (Width == 16)
          simd::Store(block.Row(y + k), blockBytes);
        else
          simd::StoreHalves(block.Row(y + k), block.Row(y + kRows + k), blockBytes);
      }
    }
    return;
  }
  constexpr int kW = simd::kLanes<Int> < Width ? simd::kLanes<Int> : Width;
  using V = simd::Vec<Int, kW>;
  for (int x0 = 0; x0 < Width; x0 += kW) {
    // b (x - (Width / 2 - 1)) in the lanes' arithmetic, made in registers (a ramp stored and loaded back
    // would wait for its stores).
    V row = (simd::Iota<V>() + Int(x0 - (Width / 2 - 1))) * Int(b) + Int(a + 16 - c * (Height / 2 - 1));
    const V step = simd::Splat<V>(Int(c));
    for (int y = 0; y < Height; ++y, row += step) {
      const V value = simd::Clamp(row >> 5, simd::Zero<V>(), simd::Splat<V>(Int(maxSample)));
      if constexpr (sizeof(T) == 1)
        simd::Store(block.Row(y) + x0, simd::ClampToBytes(value));
      else
        simd::Store(block.Row(y) + x0, ToSamples16(value));
    }
  }
}

// ---- 8x8 luma ----

// Availability of an 8x8 block's four neighbour groups.
struct Neighbours8x8 {
  bool top, left, corner, topRight;
};

inline int SumEdge8(Edge8 v) {
  return int(simd::ReduceAdd(simd::Widen<std::uint32_t>(simd::LowerHalf(v))) +
             simd::ReduceAdd(simd::Widen<std::uint32_t>(simd::UpperHalf(v))));
}

// The nine Intra 8x8 modes (8.3.2.2.2 to 8.3.2.2.10) from the reference samples filtered by 8.3.2.2.1. Missing
// groups of neighbours take `mid`, missing top-right samples copies of p[7, -1].
template <class T>
void PredictIntra8x8(Plane<T> block, int mode, Neighbours8x8 n, int mid) {
  using namespace simd;
  const T* above = block.Row(-1);
  const Edge8 mids = Splat<Edge8>(std::uint16_t(mid));
  const int q = n.corner ? above[-1] : mid;
  const Edge8 top0 = n.top ? LoadEdge<8>(above) : mids;
  const Edge8 top1 = n.topRight ? LoadEdge<8>(above + 8) : Broadcast<7>(top0);
  // p[-1, 0] and p[0, -1] loaded apart: taken from the vectors, they would wait for the whole edge.
  const int leftFirst = n.left ? block.Row(0)[-1] : mid, topFirst = n.top ? above[0] : mid;
  // The left column from the bottom up: p[-1, 7] .. p[-1, 0].
  Edge8 left = mids;
  if (n.left) {
    const auto l = [block](int y) { return std::uint64_t(block.Row(y)[-1]); };
    left = EdgeOf(Pack4(l(7), l(6), l(5), l(4)), Pack4(l(3), l(2), l(1), l(0)));
  }
  // Filtered: at the ends of each group the missing neighbour is the sample itself, or the corner when present.
  Edge8 fLeft = mids, fTop0 = top0, fTop1 = top1;
  if (n.left) {
    const Edge8 beyond = Splat<Edge8>(std::uint16_t(n.corner ? q : leftFirst));
    fLeft = Tap3<T>(Slide<7>(Broadcast<0>(left), left), left, Slide<1>(left, beyond));
  }
  if (n.top) {
    const Edge8 before = Splat<Edge8>(std::uint16_t(n.corner ? q : topFirst));
    fTop0 = Tap3<T>(Slide<7>(before, top0), top0, Slide<1>(top0, top1));
    fTop1 = Tap3<T>(Slide<7>(top0, top1), top1, Slide<1>(top1, Broadcast<7>(top1)));
  }
  int corner = mid;
  if (n.corner) corner = ((n.left ? leftFirst : q) + 2 * q + (n.top ? topFirst : q) + 2) >> 2;

  // The filtered edge e[i]: p'[-1, 7] .. p'[-1, 0] for i = 0..7, p'[-1, -1] at 8, p'[0..15, -1] at 9..24, the
  // last repeated. b[c] = (e[c - 1] + 2 e[c] + e[c + 1] + 2) >> 2 (e[-1] = e[0]), a[c] = (e[c] + e[c + 1] + 1) >> 1.
  const std::array<Edge8, 4> e = {fLeft, Slide<7>(Splat<Edge8>(std::uint16_t(corner)), fTop0), Slide<7>(fTop0, fTop1),
                                  Slide<7>(fTop1, Broadcast<7>(fTop1))};
  const auto next = [&e](int k) { return k < 3 ? Slide<1>(e[k], e[k + 1]) : Broadcast<7>(e[3]); };
  const auto prev = [&e](int k) { return k > 0 ? Slide<7>(e[k - 1], e[k]) : Slide<7>(Broadcast<0>(e[0]), e[0]); };
  const auto b = [&](int k) { return Tap3<T>(prev(k), e[k], next(k)); };
  const auto a = [&](int k) { return AverageUp(e[k], next(k)); };

  using Row = Vec<T, 8>;
  const auto rows = [block](auto row) {
    [&]<std::size_t... Y>(std::index_sequence<Y...>) {
      (Store(block.Row(int(Y)), EdgeToSamples<T>(row(std::integral_constant<int, int(Y)>{}))), ...);
    }
    (std::make_index_sequence<8>{});
  };
  switch (mode) {
    case 0: {
      const Row row = EdgeToSamples<T>(fTop0);
      for (int y = 0; y < 8; ++y) Store(block.Row(y), row);
      break;
    }
    case 1:
      rows([&](auto y) { return Broadcast<7 - y()>(fLeft); });
      break;
    case 2: {
      const int st = SumEdge8(fTop0), sl = SumEdge8(fLeft);
      const int dc = n.top && n.left ? (st + sl + 8) >> 4 : n.top ? (st + 4) >> 3 : n.left ? (sl + 4) >> 3 : mid;
      FillRows<8>(block, 8, T(dc));
      break;
    }
    case 3: {  // diagonal down-left: row y is b[10 + y ..]; at (7, 7) the repeated end gives (p'[14] + 3 p'[15] + 2) >>
               // 2
      const std::array<Edge8, 4> bs = {b(0), b(1), b(2), b(3)};
      rows([&](auto y) { return Window<10 + y()>(bs); });
      break;
    }
    case 4: {  // diagonal down-right: row y is b[8 - y ..]
      const std::array<Edge8, 2> bs = {b(0), b(1)};
      rows([&](auto y) { return Window<8 - y()>(bs); });
      break;
    }
    case 5: {  // vertical-right: row 2m is b[9 - 2m], b[11 - 2m] .. b[7], then a[8 ..]; row 2m + 1 likewise from b[8 -
               // 2m]
      const Edge8 b0 = b(0), b1 = b(1);
      const std::array<Edge8, 2> even = {ConcatEven(b0, Slide<1>(b0, b1)), a(1)};
      const std::array<Edge8, 2> odd = {ConcatEven(b0, b0), b1};
      rows([&](auto y) {
        constexpr int m = y() / 2;
        return y() % 2 == 0 ? Window<8 - m>(even) : Window<8 - m>(odd);
      });
      break;
    }
    case 6: {  // horizontal-down: row y is lanes 14 - 2y .. of a[0], b[1], a[1], b[2] .. a[7], b[8], then b[9 ..]
      const Edge8 b0 = b(0), b1 = b(1), a0 = a(0), shifted = Slide<1>(b0, b1);
      const std::array<Edge8, 3> s = {InterleaveLower(a0, shifted), InterleaveUpper(a0, shifted), Slide<1>(b1, b(2))};
      rows([&](auto y) { return Window<14 - 2 * y()>(s); });
      break;
    }
    case 7: {  // vertical-left: even rows a[9 + y / 2 ..], odd rows b[10 + y / 2 ..]
      const std::array<Edge8, 3> as = {a(0), a(1), a(2)}, bs = {b(0), b(1), b(2)};
      rows([&](auto y) { return y() % 2 == 0 ? Window<9 + y() / 2>(as) : Window<10 + y() / 2>(bs); });
      break;
    }
    default: {  // horizontal-up: row y is lanes 2y .. of a[6], b[6], a[5], b[5] .. a[0], b[0], then e[0]
      const Edge8 ra = Reverse(a(0)), rb = Reverse(b(0));
      const std::array<Edge8, 3> s = {InterleaveLower(ra, rb), InterleaveUpper(ra, rb), Broadcast<0>(e[0])};
      rows([&](auto y) { return Window<2 + 2 * y()>(s); });
      break;
    }
  }
}

}  // namespace zel::h264
