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
  using namespace simd;
  const auto biased = BitCast<std::uint16_t>(SaturateToInt16(v - 32768));
  return biased ^ Splat<decltype(biased)>(0x8000);
}

// ---- 4x4 ----

template <Arith A>
using Rows4 = std::array<simd::Vec<CoefOf<A>, 4>, 4>;

template <class C>
Rows4<sizeof(C) == 2 ? Arith::Wrap16 : Arith::Wide32> LoadRows4(const C* p) {
  return {simd::Load<4>(p), simd::Load<4>(p + 4), simd::Load<4>(p + 8), simd::Load<4>(p + 12)};
}

template <class C, class R>
void StoreRows4(C* p, const R& rows) {
  for (int i = 0; i < 4; ++i) simd::Store(p + 4 * i, rows[i]);
}

// Clause 8.5.12.2 with the rounding of 8.5.12: d in raster rows, the residual r in raster rows.
template <Arith A>
[[gnu::always_inline]] inline Rows4<A> InverseTransform4x4(Rows4<A> d) {
  using namespace simd;
  using V = Vec<CoefOf<A>, 4>;
  simd::Transpose(d);  // lanes are rows: the horizontal pass works down the vectors
  {
    const V e = Add<A>(d[0], d[2]), f = Sub<A>(d[0], d[2]);
    const V g = Sub<A>(d[1] >> 1, d[3]), h = Add<A>(d[1], d[3] >> 1);
    d = {Add<A>(e, h), Add<A>(f, g), Sub<A>(f, g), Sub<A>(e, h)};
  }
  simd::Transpose(d);
  V e = Add<A>(d[0], d[2]), f = Sub<A>(d[0], d[2]);
  const V g = Sub<A>(d[1] >> 1, d[3]), h = Add<A>(d[1], d[3] >> 1);
  if constexpr (A == Arith::Saturate16) {
    e = AddSaturated(e, Splat<V>(32));
    f = AddSaturated(f, Splat<V>(32));
    return {AddSaturated(e, h) >> 6, AddSaturated(f, g) >> 6, SubSaturated(f, g) >> 6, SubSaturated(e, h) >> 6};
  } else if constexpr (A == Arith::Wrap16) {
    using W = Vec<std::int32_t, 4>;
    const W e32 = Widen<std::int32_t>(e) + 32, f32 = Widen<std::int32_t>(f) + 32;
    const W g32 = Widen<std::int32_t>(g), h32 = Widen<std::int32_t>(h);
    return {Truncate<std::int16_t>((e32 + h32) >> 6), Truncate<std::int16_t>((f32 + g32) >> 6),
            Truncate<std::int16_t>((f32 - g32) >> 6), Truncate<std::int16_t>((e32 - h32) >> 6)};
  } else {
    e = e + 32;
    f = f + 32;
    return {(e + h) >> 6, (f + g) >> 6, (f - g) >> 6, (e - h) >> 6};
  }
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

template <int Strips = kStrips8>
[[gnu::always_inline]] inline void TransposeBlock8(Block8& b) {
  if constexpr (Strips == 1) {
    std::array<Strip8, 8> rows;
    for (int i = 0; i < 8; ++i) rows[i] = b[i][0];
    simd::Transpose(rows);
    for (int i = 0; i < 8; ++i) b[i][0] = rows[i];
  } else {
    Block8 t;
    for (int bi = 0; bi < 2; ++bi)
      for (int bj = 0; bj < 2; ++bj) {
        std::array<Strip8, 4> q = {b[4 * bi][bj], b[4 * bi + 1][bj], b[4 * bi + 2][bj], b[4 * bi + 3][bj]};
        simd::Transpose(q);
        for (int k = 0; k < 4; ++k) t[4 * bj + k][bi] = q[k];
      }
    b = t;
  }
}

// The one-dimensional transform of clause 8.5.13.2 on eight vectors, in 32-bit wrapping lanes.
[[gnu::always_inline]] inline void Transform8(std::array<Strip8, 8>& d) {
  const Strip8 a0 = d[0] + d[4], a4 = d[0] - d[4], a2 = (d[2] >> 1) - d[6], a6 = d[2] + (d[6] >> 1);
  const Strip8 b0 = a0 + a6, b2 = a4 + a2, b4 = a4 - a2, b6 = a0 - a6;
  const Strip8 a1 = d[5] - d[3] - d[7] - (d[7] >> 1), a3 = d[1] + d[7] - d[3] - (d[3] >> 1);
  const Strip8 a5 = d[7] - d[1] + d[5] + (d[5] >> 1), a7 = d[3] + d[5] + d[1] + (d[1] >> 1);
  const Strip8 b1 = a1 + (a7 >> 2), b7 = a7 - (a1 >> 2), b3 = a3 + (a5 >> 2), b5 = (a3 >> 2) - a5;
  d = {b0 + b7, b2 + b5, b4 + b3, b6 + b1, b6 - b1, b4 - b3, b2 - b5, b0 - b7};
}

// Rows, then columns; with `RowsWrap16` the row results keep only their low 16 bits (the 8-bit
// reconstruction exports). Returns h, before the rounding (h + 32) >> 6.
template <bool RowsWrap16>
[[gnu::always_inline]] inline Block8 InverseTransform8x8(Block8 b) {
  TransposeBlock8(b);
  for (int s = 0; s < kStrips8; ++s) {
    std::array<Strip8, 8> v;
    for (int i = 0; i < 8; ++i) v[i] = b[i][s];
    Transform8(v);
    for (int i = 0; i < 8; ++i) b[i][s] = RowsWrap16 ? (v[i] << 16) >> 16 : v[i];
  }
  TransposeBlock8(b);
  for (int s = 0; s < kStrips8; ++s) {
    std::array<Strip8, 8> v;
    for (int i = 0; i < 8; ++i) v[i] = b[i][s];
    Transform8(v);
    for (int i = 0; i < 8; ++i) b[i][s] = v[i];
  }
  return b;
}

// ---- Adding a residual to the prediction ----

// clamp(p + r, 0, 255) on a row of 8-bit samples; r in 16-bit lanes. Saturating the 16-bit sum and packing
// with unsigned saturation give the exact clamp for any r.
template <int N>
[[gnu::always_inline]] inline simd::Vec<std::uint8_t, N> AddClamped(simd::Vec<std::uint8_t, N> p,
                                                                    simd::Vec<std::int16_t, N> r) {
  return simd::ClampToBytes(simd::AddSaturated(simd::Widen<std::int16_t>(p), r));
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
  return ToSamples16(Clamp(limited + Widen<std::int32_t>(p), Zero<W>(), Splat<W>(maxSample)));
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

// The residual rows added to a 4x4 block of the plane in place.
template <class R>
[[gnu::always_inline]] inline void AddBlock4x4(Plane<std::uint8_t> block, const R& r) {
  for (int i = 0; i < 4; ++i) simd::Store(block.Row(i), AddClamped(simd::Load<4>(block.Row(i)), r[i]));
}

template <class R>
[[gnu::always_inline]] inline void AddBlock4x4(Plane<std::uint16_t> block, const R& r, std::int32_t maxSample) {
  for (int i = 0; i < 4; ++i) simd::Store(block.Row(i), AddClamped(simd::Load<4>(block.Row(i)), r[i], maxSample));
}

// One residual value r for all 16 samples.
inline void AddDc4x4(Plane<std::uint8_t> block, std::int16_t r) {
  const auto v = simd::Splat<simd::Vec<std::int16_t, 4>>(r);
  AddBlock4x4(block, std::array{v, v, v, v});
}

inline void AddDc4x4(Plane<std::uint16_t> block, std::int32_t r, std::int32_t maxSample) {
  const auto v = simd::Splat<simd::Vec<std::int32_t, 4>>(r);
  AddBlock4x4(block, std::array{v, v, v, v}, maxSample);
}

// Adds r = (h + 32) >> 6 of an 8x8 block (32-bit lanes) to 8-bit or deep samples.
inline Block8 Round8x8(const Block8& h) {
  Block8 r;
  for (int i = 0; i < 8; ++i)
    for (int s = 0; s < kStrips8; ++s) r[i][s] = (h[i][s] + 32) >> 6;
  return r;
}

template <int Strips = kStrips8>
inline void AddBlock8x8(Plane<const std::uint8_t> pred, Plane<std::uint8_t> dst, const Block8& r) {
  using namespace simd;
  for (int i = 0; i < 8; ++i) {
    Vec<std::int16_t, 8> row;
    if constexpr (Strips == 1)
      row = SaturateToInt16(r[i][0]);
    else
      row = Combine(SaturateToInt16(r[i][0]), SaturateToInt16(r[i][1]));
    Store(dst.Row(i), AddClamped(Load<8>(pred.Row(i)), row));
  }
}

inline void AddBlock8x8(Plane<std::uint8_t> block, const Block8& r) { AddBlock8x8<>(block, block, r); }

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
