// The H.264 inverse transforms (clauses 8.5.10 to 8.5.13) over an arithmetic policy, and the addition of a
// residual to a prediction over the sample type.
//
// The policies differ only where values leave the range of conforming streams:
//   Saturate16  every sum and difference saturates to 16 bits, the rounding 32 joins the even part first;
//   Wrap16      every sum and difference wraps modulo 2^16, the last (x + y + 32) >> 6 is exact;
//   Wide32      32-bit arithmetic throughout, wrapping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

enum class Arith { Saturate16, Wrap16, Wide32 };

template <Arith A>
using CoefOf = std::conditional_t<A == Arith::Wide32, std::int32_t, std::int16_t>;

// Scalar sums that wrap by contract; signed overflow is kept out of the language.
constexpr std::int32_t Wrap32(std::int64_t x) { return std::int32_t(std::uint32_t(std::uint64_t(x))); }
constexpr std::int16_t Wrap16(std::int64_t x) { return std::int16_t(std::uint16_t(std::uint64_t(x))); }
// x << s, s in 0..31, keeping the low 32 bits.
constexpr std::int32_t ShiftLeft32(std::int32_t x, int s) { return std::int32_t(std::uint32_t(x) << s); }
constexpr std::int16_t Saturate16(std::int64_t x) { return std::int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

template <Arith A, class V>
[[gnu::always_inline]] inline V Add(V a, V b) {
  if constexpr (A == Arith::Saturate16)
    return simd::AddSaturated(a, b);
  else
    return a + b;
}

template <Arith A, class V>
[[gnu::always_inline]] inline V Sub(V a, V b) {
  if constexpr (A == Arith::Saturate16)
    return simd::SubSaturated(a, b);
  else
    return a - b;
}

// 32-bit lanes known to lie in 0..65535, as 16-bit samples.
template <int N>
[[gnu::always_inline]] inline simd::Vec<std::uint16_t, N> ToSamples16(simd::Vec<std::int32_t, N> v) {
  return simd::NarrowToUint16(v);
}

// ---- 4x4 ----

// A 4x4 block of coefficients. 16-bit: rows 0|1 and 2|3 in two registers. 32-bit: one register per row.
template <Arith A>
struct Block4;

template <Arith A>
requires(A != Arith::Wide32) struct Block4<A> {
  using Coef = std::int16_t;
  using Pair = simd::Vec<std::int16_t, 8>;
  Pair r01, r23;

  static Block4 Load(const Coef* p) { return {simd::Load<8>(p), simd::Load<8>(p + 8)}; }
  static Block4 Splat(Coef v) {
    const Pair x = simd::Splat<Pair>(v);
    return {x, x};
  }
  void Store(Coef* p) const {
    simd::Store(p, r01);
    simd::Store(p + 8, r23);
  }
  simd::Vec<Coef, 4> Row(int i) const {
    const Pair pair = i < 2 ? r01 : r23;
    return i % 2 ? simd::UpperHalf(pair) : simd::LowerHalf(pair);
  }
};

template <>
struct Block4<Arith::Wide32> {
  using Coef = std::int32_t;
  std::array<simd::Vec<std::int32_t, 4>, 4> rows;

  static Block4 Load(const Coef* p) {
    return {{simd::Load<4>(p), simd::Load<4>(p + 4), simd::Load<4>(p + 8), simd::Load<4>(p + 12)}};
  }
  static Block4 Splat(Coef v) {
    const auto x = simd::Splat<simd::Vec<std::int32_t, 4>>(v);
    return {{x, x, x, x}};
  }
  void Store(Coef* p) const {
    for (int i = 0; i < 4; ++i) simd::Store(p + 4 * i, rows[i]);
  }
  simd::Vec<Coef, 4> Row(int i) const { return rows[i]; }
};

// Lane 0 of v replaced by x.
template <class V>
[[gnu::always_inline]] inline V WithLane0(V v, typename V::Lane x) {
  V keep = simd::Splat<V>(typename V::Lane(-1)), first = simd::Zero<V>();
  keep.raw[0] = 0;
  first.raw[0] = x;
  return (v & keep) | first;
}

template <Arith A>
[[gnu::always_inline]] inline void SetDc(Block4<A>& b, CoefOf<A> dc) {
  if constexpr (A == Arith::Wide32)
    b.rows[0] = WithLane0(b.rows[0], dc);
  else
    b.r01 = WithLane0(b.r01, dc);
}

// The 64-bit halves of two registers: (a.low, b.low) or (a.high, b.high), in each 16-byte block.
template <class V>
[[gnu::always_inline]] inline V LowHalves(V a, V b) {
  using namespace simd;
  return BitCast<typename V::Lane>(InterleaveLowerPerBlock(BitCast<std::uint64_t>(a), BitCast<std::uint64_t>(b)));
}
template <class V>
[[gnu::always_inline]] inline V HighHalves(V a, V b) {
  using namespace simd;
  return BitCast<typename V::Lane>(InterleaveUpperPerBlock(BitCast<std::uint64_t>(a), BitCast<std::uint64_t>(b)));
}

// The two 64-bit halves of each 16-byte block exchanged: one shuffle.
template <class V>
[[gnu::always_inline]] inline V SwapHalves(V v) {
  using namespace simd;
  return BitCast<typename V::Lane>(Rearrange(BitCast<std::uint64_t>(v), [](std::size_t k) { return int(k ^ 1); }));
}

// Rows (0|1, 2|3) become columns (0|1, 2|3), and back; each 16-byte block holds a block of its own.
template <class V>
[[gnu::always_inline]] inline void TransposePairs(V& p01, V& p23) {
  using namespace simd;
  const V a = InterleaveLowerPerBlock(p01, p23), b = InterleaveUpperPerBlock(p01, p23);
  p01 = InterleaveLowerPerBlock(a, b);
  p23 = InterleaveUpperPerBlock(a, b);
}

// The row pass of clause 8.5.12.2 and the butterflies of the column pass on 16-bit rows (0|1, 2|3): (e|f) and
// (h|g) of every column. Each 16-byte block of the registers holds a block of its own.
template <Arith A, class P>
[[gnu::always_inline]] inline void ColumnButterflies4x4(P r01, P r23, P& ef, P& hg) {
  // One pass on (x0|x1, x2|x3): (e|f) and (h|g), where e, f, g, h are the butterflies of x0..x3.
  const auto butterflies = [](P x01, P x23, P& e_f, P& h_g) {
    const P even = Add<A>(x01, x23), odd = Sub<A>(x01, x23);
    const P h = Add<A>(x01, x23 >> 1), g = Sub<A>(x01 >> 1, x23);
    e_f = LowHalves(even, odd);
    h_g = HighHalves(h, g);
  };
  TransposePairs(r01, r23);
  butterflies(r01, r23, ef, hg);
  P o01 = Add<A>(ef, hg), o32 = Sub<A>(ef, hg);  // columns 0|1 and 3|2 of the row results
  P o23 = SwapHalves(o32);                       // columns 2|3
  TransposePairs(o01, o23);
  butterflies(o01, o23, ef, hg);
}

// The saturating transform in place on rows (0|1, 2|3) of one block, or of two in the two 16-byte blocks of
// 32-byte registers.
template <int N>
[[gnu::always_inline]] inline void InverseTransformSaturating(simd::Vec<std::int16_t, N>& r01,
                                                              simd::Vec<std::int16_t, N>& r23) {
  using namespace simd;
  using P = Vec<std::int16_t, N>;
  const auto transform = [&r01, &r23]<Arith A>() {
    P ef, hg;
    ColumnButterflies4x4<A>(r01, r23, ef, hg);
    ef = Add<A>(ef, Splat<P>(32));
    const P r32 = Sub<A>(ef, hg) >> 6;
    r01 = Add<A>(ef, hg) >> 6;
    r23 = SwapHalves(r32);
  };
  if constexpr (!kSaturatingAdd16) {
    // A pass takes the largest magnitude at most 3.5 times, so from inputs below 2^11 no sum reaches
    // 12.25 x 2047 + 32 < 2^15: plain sums give the saturating ones.
    if (AllZero((Abs(r01) | Abs(r23)) & Splat<P>(std::int16_t(-2048)))) {
      transform.template operator()<Arith::Wrap16>();
      return;
    }
  }
  transform.template operator()<Arith::Saturate16>();
}

// Four rows of 32-bit lanes holding N / 4 4x4 blocks side by side, one to each 16-byte block of the registers:
// register r holds row r of each.
template <int N>
using Blocks32 = std::array<simd::Vec<std::int32_t, N>, 4>;

// Each 4x4 block of the rows transposed on its own: every interleave stays within its 16-byte block.
template <int N>
[[gnu::always_inline]] inline void TransposeBlocks4(Blocks32<N>& r) {
  using namespace simd;
  for (int round = 0; round < 2; ++round) {
    const Blocks32<N> x = r;
    for (int i = 0; i < 2; ++i) {
      r[2 * i] = InterleaveLowerPerBlock(x[i], x[i + 2]);
      r[2 * i + 1] = InterleaveUpperPerBlock(x[i], x[i + 2]);
    }
  }
}

// Clause 8.5.12.2 with the rounding of 8.5.12 on each 4x4 block of r, 32-bit lanes wrapping.
template <int N>
[[gnu::always_inline]] inline Blocks32<N> InverseTransformBlocks4(Blocks32<N> r) {
  using V = simd::Vec<std::int32_t, N>;
  TransposeBlocks4(r);  // lanes are rows: the horizontal pass works down the vectors
  {
    const V e = r[0] + r[2], f = r[0] - r[2], g = (r[1] >> 1) - r[3], h = r[1] + (r[3] >> 1);
    r = {e + h, f + g, f - g, e - h};
  }
  TransposeBlocks4(r);
  const V e = r[0] + r[2] + 32, f = r[0] - r[2] + 32, g = (r[1] >> 1) - r[3], h = r[1] + (r[3] >> 1);
  return {(e + h) >> 6, (f + g) >> 6, (f - g) >> 6, (e - h) >> 6};
}

// Clause 8.5.12.2 with the rounding of 8.5.12, on the coefficients d; returns the residual r.
template <Arith A>
[[gnu::always_inline]] inline Block4<A> InverseTransform4x4(Block4<A> d) {
  using namespace simd;
  if constexpr (A == Arith::Wide32) {
    return {InverseTransformBlocks4(d.rows)};
  } else if constexpr (A == Arith::Saturate16) {
    InverseTransformSaturating(d.r01, d.r23);
    return d;
  } else {
    using P = typename Block4<A>::Pair;
    P ef, hg;
    ColumnButterflies4x4<A>(d.r01, d.r23, ef, hg);
    using W = Vec<std::int32_t, 4>;
    const W e = Widen<std::int32_t>(LowerHalf(ef)) + 32, f = Widen<std::int32_t>(UpperHalf(ef)) + 32;
    const W h = Widen<std::int32_t>(LowerHalf(hg)), g = Widen<std::int32_t>(UpperHalf(hg));
    const auto pack = [](W x, W y) { return Combine(Truncate<std::int16_t>(x >> 6), Truncate<std::int16_t>(y >> 6)); };
    return {pack(e + h, f + g), pack(f - g, e - h)};
  }
}

// The 4x4 Hadamard transform of the Intra 16x16 luma DC (8.5.10) in 16-bit lanes, rows then columns, each
// butterfly saturating or wrapping by the policy: (a0 + a1) + (a2 + a3), (a0 + a1) - (a2 + a3),
// (a0 - a1) - (a2 - a3), (a0 - a1) + (a2 - a3).
template <Arith A>
requires(A != Arith::Wide32) Block4<A> Hadamard4x4(Block4<A> b) {
  using P = typename Block4<A>::Pair;
  // On (x0|x1, x2|x3), vectors across the other direction: the four outputs as (0|1, 2|3).
  const auto pass = [](P& x01, P& x23) {
    const P x02 = LowHalves(x01, x23), x13 = HighHalves(x01, x23);
    const P sums = Add<A>(x02, x13), differences = Sub<A>(x02, x13);  // (s01|s23), (d01|d23)
    const P firsts = LowHalves(sums, differences), seconds = HighHalves(sums, differences);
    const P plus = Add<A>(firsts, seconds), minus = Sub<A>(firsts, seconds);  // (o0|o3), (o1|o2)
    x01 = LowHalves(plus, minus);
    x23 = HighHalves(minus, plus);
  };
  TransposePairs(b.r01, b.r23);
  pass(b.r01, b.r23);
  TransposePairs(b.r01, b.r23);
  pass(b.r01, b.r23);
  return b;
}

// The same in 32-bit wrapping lanes, where the order of the sums does not matter.
inline Block4<Arith::Wide32> Hadamard4x4(Block4<Arith::Wide32> b) {
  using V = simd::Vec<std::int32_t, 4>;
  auto& r = b.rows;
  const auto pass = [&r] {
    const V s01 = r[0] + r[1], d01 = r[0] - r[1], s23 = r[2] + r[3], d23 = r[2] - r[3];
    r = {s01 + s23, s01 - s23, d01 - d23, d01 + d23};
  };
  pass();
  simd::Transpose(r);
  pass();
  simd::Transpose(r);
  return b;
}

// ---- 8x8 ----

// The block as 8 rows of 8 / kStrip strips of 32-bit lanes.
inline constexpr int kStrip8 = simd::kLanes<std::int32_t> < 8 ? simd::kLanes<std::int32_t> : 8;
using Strip8 = simd::Vec<std::int32_t, kStrip8>;
inline constexpr int kStrips8 = 8 / kStrip8;
using Block8 = std::array<std::array<Strip8, kStrips8>, 8>;

template <class C>
Block8 LoadBlock8(const C* p) {
  Block8 b;
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) {
      if constexpr (sizeof(C) == 2)
        b[i][s] = simd::Widen<std::int32_t>(simd::Load<kStrip8>(p + 8 * i + kStrip8 * s));
      else
        b[i][s] = simd::Load<kStrip8>(p + 8 * i + kStrip8 * s);
    }
  return b;
}

template <class V, std::size_t Strips>
[[gnu::always_inline]] inline void TransposeBlock8(std::array<std::array<V, Strips>, 8>& b) {
  if constexpr (Strips == 1) {
    std::array<V, 8> rows;
    for (int i = 0; i < 8; ++i) rows[i] = b[i][0];
    simd::Transpose(rows);
    for (int i = 0; i < 8; ++i) b[i][0] = rows[i];
  } else {
    std::array<std::array<V, Strips>, 8> t;
    for (int bi = 0; bi < 2; ++bi)
      for (int bj = 0; bj < 2; ++bj) {
        std::array<V, 4> q = {b[4 * bi][bj], b[4 * bi + 1][bj], b[4 * bi + 2][bj], b[4 * bi + 3][bj]};
        simd::Transpose(q);
        for (int k = 0; k < 4; ++k) t[4 * bj + k][bi] = q[k];
      }
    b = t;
  }
}

// The one-dimensional transform of clause 8.5.13.2 on eight vectors, in wrapping lanes.
template <class V>
[[gnu::always_inline]] inline void Transform8(std::array<V, 8>& d) {
  const V a0 = d[0] + d[4], a4 = d[0] - d[4], a2 = (d[2] >> 1) - d[6], a6 = d[2] + (d[6] >> 1);
  const V b0 = a0 + a6, b2 = a4 + a2, b4 = a4 - a2, b6 = a0 - a6;
  const V a1 = d[5] - d[3] - d[7] - (d[7] >> 1), a3 = d[1] + d[7] - d[3] - (d[3] >> 1);
  const V a5 = d[7] - d[1] + d[5] + (d[5] >> 1), a7 = d[3] + d[5] + d[1] + (d[1] >> 1);
  const V b1 = a1 + (a7 >> 2), b7 = a7 - (a1 >> 2), b3 = a3 + (a5 >> 2), b5 = (a3 >> 2) - a5;
  d = {b0 + b7, b2 + b5, b4 + b3, b6 + b1, b6 - b1, b4 - b3, b2 - b5, b0 - b7};
}

// Transform8 down the columns of b, in place; with `Wrap16` the results keep only their low 16 bits.
template <bool Wrap16 = false>
[[gnu::always_inline]] inline void ColumnTransform8(Block8& b) {
  for (int s = 0; s < kStrips8; ++s) {
    std::array<Strip8, 8> v;
    for (int i = 0; i < 8; ++i) v[i] = b[i][s];
    Transform8(v);
    for (int i = 0; i < 8; ++i) b[i][s] = Wrap16 ? (v[i] << 16) >> 16 : v[i];
  }
}

// InverseTransform8x8 (below) from the columns of its inputs: the row pass, then the column pass of its rows.
template <bool RowsWrap16>
[[gnu::always_inline]] inline Block8 InverseTransform8x8OnColumns(Block8 b) {
  ColumnTransform8<RowsWrap16>(b);
  TransposeBlock8(b);
  ColumnTransform8(b);
  return b;
}

// Rows, then columns; with `RowsWrap16` the row results keep only their low 16 bits (the 8-bit
// reconstruction exports). Returns h, before the rounding (h + 32) >> 6.
template <bool RowsWrap16>
[[gnu::always_inline]] inline Block8 InverseTransform8x8(Block8 b) {
  TransposeBlock8(b);
  return InverseTransform8x8OnColumns<RowsWrap16>(b);
}

// A row of strips as eight 16-bit lanes, each strip mapped by f first (the values then lie in 16 bits or
// saturate).
template <class V, std::size_t Strips, class F>
[[gnu::always_inline]] inline simd::Vec<std::int16_t, 8> RowToInt16(const std::array<V, Strips>& row, F f) {
  if constexpr (Strips == 1)
    return simd::SaturateToInt16(f(row[0]));
  else
    return simd::Combine(simd::SaturateToInt16(f(row[0])), simd::SaturateToInt16(f(row[1])));
}

template <class V, std::size_t Strips>
[[gnu::always_inline]] inline simd::Vec<std::int16_t, 8> RowToInt16(const std::array<V, Strips>& row) {
  return RowToInt16(row, [](V x) { return x; });
}

// ---- 8x8 in 16-bit lanes, where that is exact ----

using Row16 = simd::Vec<std::int16_t, 8>;
using Block16 = std::array<Row16, 8>;

// Eight rows of 16-bit lanes holding N / 8 blocks side by side, one to each 16-byte block of the registers:
// register r holds row r of each.
template <int N>
using Blocks16 = std::array<simd::Vec<std::int16_t, N>, 8>;

inline Block8 WidenBlock(const Block16& b) {
  std::int16_t values[64];
  for (int i = 0; i < 8; ++i) simd::Store(values + 8 * i, b[i]);
  return LoadBlock8(values);
}

// Whether a bound on what the row pass of the 8x8 transform makes from the columns d of its inputs is at most
// limit (below 2^15), in every lane (a row of a block). The bound is the even inputs' magnitudes plus twice the
// odd ones': a row result's gain is at most 1 for an even input and 1.5 for an odd one, and the floors of its
// shifts add less than 1.5, so every row result, and every value on the way to it, lies within the bound plus 1.5.
template <int N>
bool RowPassWithin(const Blocks16<N>& d, int limit) {
  using U = simd::Vec<std::uint16_t, N>;
  const auto m = [&d](int k) { return simd::BitCast<std::uint16_t>(simd::Abs(d[k])); };
  if constexpr (simd::kSaturatingAdd16) {
    // Sums that saturate, in one chain: it is off the critical path, and no partial sum is left to spill.
    U bound = m(1);
    for (int k = 3; k < 8; k += 2) bound = simd::AddSaturated(bound, m(k));
    bound = simd::AddSaturated(bound, bound);
    for (int k = 0; k < 8; k += 2) bound = simd::AddSaturated(bound, m(k));
    return simd::AllZero(simd::SubSaturated(bound, simd::Splat<U>(std::uint16_t(limit))));
  } else {
    // Plain sums, exact where every magnitude is below 2^12 (twelve times 4095 fits 16 bits); a block with a
    // larger one takes the wide path here, which gives the same values.
    U bound = m(1), magnitudes = m(1);
    for (int k = 3; k < 8; k += 2) bound += m(k), magnitudes = magnitudes | m(k);
    bound += bound;
    for (int k = 0; k < 8; k += 2) bound += m(k), magnitudes = magnitudes | m(k);
    return simd::AllZero((magnitudes >> 12) | (bound > simd::Splat<U>(std::uint16_t(limit))));
  }
}

// The largest row-pass bound for which InverseTransform8x8<RowsWrap16> runs exactly in 16-bit lanes. Within
// 9362 every value of a pass but its results fits 16 bits, so wrapping lanes give the results' low 16 bits.
// The single-block export needs the whole row results and the low 16 bits of h: row results within 9361. The
// 8-bit reconstruction needs the whole h, at most 7.375 times the largest row result plus 1.4: row results
// within 4401.
constexpr int RowPassLimit(bool rowsWrap16) { return rowsWrap16 ? 4400 : 9359; }

// Where the row-pass bound of every block in d, the columns of its inputs, is within the limit: both passes
// in 16-bit lanes, leaving h (or its low 16 bits) in d, as rows. Returns whether they ran.
template <bool RowsWrap16, int N>
[[gnu::always_inline]] inline bool InverseTransform8x8NarrowOnColumns(Blocks16<N>& d) {
  if (!RowPassWithin(d, RowPassLimit(RowsWrap16))) return false;
  Transform8(d);
  simd::TransposePerBlock(d);
  Transform8(d);
  return true;
}

// The same from the rows of the inputs: true with each h in d where the values of all blocks allow, else false
// (d then holds their columns).
template <bool RowsWrap16, int N>
[[gnu::always_inline]] inline bool InverseTransform8x8Narrow(Blocks16<N>& d) {
  simd::TransposePerBlock(d);
  return InverseTransform8x8NarrowOnColumns<RowsWrap16>(d);
}

// The same for one block, from its columns, with the whole h of InverseTransform8x8<RowsWrap16> in wide where
// the values do not allow: made from the columns in hand, as reading the inputs again would keep their loads
// alive through the common path.
template <bool RowsWrap16>
[[gnu::always_inline]] inline bool InverseTransform8x8NarrowOnColumns(Block16& d, Block8& wide) {
  if (InverseTransform8x8NarrowOnColumns<RowsWrap16>(d)) return true;
  wide = InverseTransform8x8OnColumns<RowsWrap16>(WidenBlock(d));
  return false;
}

// The same from its rows.
template <bool RowsWrap16>
[[gnu::always_inline]] inline bool InverseTransform8x8Narrow(Block16& d, Block8& wide) {
  simd::TransposePerBlock(d);
  return InverseTransform8x8NarrowOnColumns<RowsWrap16>(d, wide);
}

// The low 16 bits of h of InverseTransform8x8<false> from the 64 coefficients at c, passed to finish. The
// common narrow path calls finish on its own, so that its block stays in registers.
template <class F>
[[gnu::always_inline]] inline void InverseTransform8x8Low16(const std::int16_t* c, F finish) {
  Block16 d = simd::LoadTransposed8x8(c);
  Block8 wide;
  if (InverseTransform8x8NarrowOnColumns<false>(d, wide)) [[likely]] {
    finish(d);
    return;
  }
  for (int i = 0; i < 8; ++i) d[i] = RowToInt16(wide[i], [](Strip8 x) { return (x << 16) >> 16; });
  finish(d);
}

// (h + 32) >> 6 of 16-bit h without leaving 16 bits.
template <int N>
simd::Vec<std::int16_t, N> Round16(simd::Vec<std::int16_t, N> h) {
  return simd::RoundingShiftRight<6>(h);
}

// ---- Adding a residual to the prediction ----

// clamp(p + r, 0, 255) on a row of 8-bit samples; r in 16-bit lanes. Saturating the 16-bit sum and packing
// with unsigned saturation give the exact clamp for any r.
template <int N>
[[gnu::always_inline]] inline simd::Vec<std::uint8_t, N> AddClamped(simd::Vec<std::uint8_t, N> p,
                                                                    simd::Vec<std::int16_t, N> r) {
  using namespace simd;
  using V = Vec<std::int16_t, N>;
  if constexpr (kSaturatingAdd16) {
    return ClampToBytes(AddSaturated(Widen<std::int16_t>(p), r));
  } else {
    // Beyond +-256 the byte is 0 or 255 either way, so r clamped there gives the same bytes.
    return ClampToBytes(Widen<std::int16_t>(p) + Clamp(r, Splat<V>(-256), Splat<V>(256)));
  }
}

// Deep samples: r limited to rLow .. M - 1, then p + r clamped to 0 .. M - 1 (M - 1 = maxSample). The
// reconstruction exports limit r to 1 - M first; a limit of -65535 gives the exact clamp of p + r.
template <int N>
[[gnu::always_inline]] inline simd::Vec<std::uint16_t, N> AddClamped(simd::Vec<std::uint16_t, N> p,
                                                                     simd::Vec<std::int32_t, N> r,
                                                                     std::int32_t maxSample, std::int32_t rLow) {
  using namespace simd;
  using W = Vec<std::int32_t, N>;
  const W limited = Clamp(r, Splat<W>(rLow), Splat<W>(maxSample));
  return ClampToUint16(limited + Widen<std::int32_t>(p), Splat<W>(maxSample));
}

template <int N>
[[gnu::always_inline]] inline simd::Vec<std::uint16_t, N> AddClamped(simd::Vec<std::uint16_t, N> p,
                                                                     simd::Vec<std::int32_t, N> r,
                                                                     std::int32_t maxSample) {
  return AddClamped(p, r, maxSample, -maxSample);
}

// The low 16 bits of 32-bit lanes, as signed 16-bit lanes.
template <int N>
[[gnu::always_inline]] inline simd::Vec<std::int16_t, N> Wrap16Lanes(simd::Vec<std::int32_t, N> v) {
  return simd::SaturateToInt16((v << 16) >> 16);
}

// The residual added to a 4x4 block: pred and dst may be one block.
template <Arith A>
[[gnu::always_inline]] inline void AddBlock4x4(Plane<const std::uint8_t> pred, Plane<std::uint8_t> dst,
                                               const Block4<A>& r) {
  using namespace simd;
  const auto pair = [&](int i, typename Block4<A>::Pair residual) {
    const Vec<std::uint8_t, 8> p = Combine(Load<4>(pred.Row(i)), Load<4>(pred.Row(i + 1)));
    const Vec<std::uint8_t, 8> out = AddClamped(p, residual);
    StoreHalves(dst.Row(i), dst.Row(i + 1), out);
  };
  pair(0, r.r01);
  pair(2, r.r23);
}

template <Arith A>
[[gnu::always_inline]] inline void AddBlock4x4(Plane<std::uint8_t> block, const Block4<A>& r) {
  AddBlock4x4(Plane<const std::uint8_t>(block), block, r);
}

inline void AddBlock4x4(Plane<const std::uint16_t> pred, Plane<std::uint16_t> dst, const Block4<Arith::Wide32>& r,
                        std::int32_t maxSample, std::int32_t rLow) {
  for (int i = 0; i < 4; ++i)
    simd::Store(dst.Row(i), AddClamped(simd::Load<4>(pred.Row(i)), r.rows[i], maxSample, rLow));
}

inline void AddBlock4x4(Plane<std::uint16_t> block, const Block4<Arith::Wide32>& r, std::int32_t maxSample) {
  AddBlock4x4(block, block, r, maxSample, -maxSample);
}

// One residual value r for all 16 samples.
inline void AddDc4x4(Plane<std::uint8_t> block, std::int16_t r) { AddBlock4x4(block, Block4<Arith::Wrap16>::Splat(r)); }

inline void AddDc4x4(Plane<std::uint16_t> block, std::int32_t r, std::int32_t maxSample) {
  AddBlock4x4(block, Block4<Arith::Wide32>::Splat(r), maxSample);
}

// Adds r = (h + 32) >> 6 of an 8x8 block (32-bit lanes) to 8-bit or deep samples.
inline Block8 Round8x8(const Block8& h) {
  Block8 r;
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) r[i][s] = (h[i][s] + 32) >> 6;
  return r;
}

inline void AddBlock8x8(Plane<const std::uint8_t> pred, Plane<std::uint8_t> dst, const Block8& r) {
  for (int i = 0; i < 8; ++i) simd::Store(dst.Row(i), AddClamped(simd::Load<8>(pred.Row(i)), RowToInt16(r[i])));
}

inline void AddBlock8x8(Plane<std::uint8_t> block, const Block8& r) { AddBlock8x8(block, block, r); }

inline void AddBlock8x8(Plane<std::uint16_t> block, const Block8& r, std::int32_t maxSample) {
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) {
      std::uint16_t* at = block.Row(i) + kStrip8 * s;
      simd::Store(at, AddClamped(simd::Load<kStrip8>(at), r[i][s], maxSample));
    }
}

template <class C>
void StoreBlock8(C* p, const Block8& b) {
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) {
      if constexpr (sizeof(C) == 2)  // the values lie in 16 bits already
        simd::Store(p + 8 * i + kStrip8 * s, simd::SaturateToInt16(b[i][s]));
      else
        simd::Store(p + 8 * i + kStrip8 * s, b[i][s]);
    }
}

}  // namespace zel::h264
