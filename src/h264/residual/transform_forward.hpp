// The H.264 forward transforms of the encoder: the 4x4 integer transform, the DC Hadamard transforms and the
// 8x8 integer transform, on rows of vectors over the element type.
#pragma once

#include <array>
#include <cstdint>

#include "simd/vec.hpp"

namespace zel::h264 {

template <class V>
using Rows4 = std::array<V, 4>;
template <class V>
using Rows8 = std::array<V, 8>;

// The butterflies and transposes below are inlined so that a block stays in registers.
#define ZELVC_INLINE inline __attribute__((always_inline))

// The 4-point core of the forward 4x4 transform (H.264 8.5.12 run backwards), lane by lane across four
// vectors: (1, 1, 1, 1), (2, 1, -1, -2), (1, -1, -1, 1), (1, -2, 2, -1).
template <class V>
ZELVC_INLINE void ForwardButterfly4(Rows4<V>& x) {
  const V s0 = x[0] + x[3], s1 = x[1] + x[2], d0 = x[0] - x[3], d1 = x[1] - x[2];
  x = {s0 + s1, d0 + d0 + d1, s0 - s1, d0 - (d1 + d1)};
}

// The 4-point Hadamard of the DC transforms: (1, 1, 1, 1), (1, 1, -1, -1), (1, -1, -1, 1), (1, -1, 1, -1).
template <class V>
ZELVC_INLINE void Hadamard4(Rows4<V>& x) {
  const V s0 = x[0] + x[1], s1 = x[2] + x[3], d0 = x[0] - x[1], d1 = x[2] - x[3];
  x = {s0 + s1, s0 - s1, d0 - d1, d0 + d1};
}

// Rows become columns. Four-lane 16-bit rows go through two full registers, where each interleave is one
// instruction.
template <class T>
ZELVC_INLINE void Transpose4x4(Rows4<simd::Vec<T, 4>>& rows) {
  if constexpr (sizeof(T) == 2) {
    using simd::InterleaveLower;
    using simd::InterleaveUpper;
    const auto r01 = simd::Combine(rows[0], rows[1]), r23 = simd::Combine(rows[2], rows[3]);
    const auto t0 = InterleaveLower(r01, r23), t1 = InterleaveUpper(r01, r23);
    const auto c01 = InterleaveLower(t0, t1), c23 = InterleaveUpper(t0, t1);
    rows = {simd::LowerHalf(c01), simd::UpperHalf(c01), simd::LowerHalf(c23), simd::UpperHalf(c23)};
  } else {
    simd::Transpose(rows);
  }
}

// The forward 4x4 integer transform of four rows in place. Without scaling it is exact in any lane type
// that holds the result, or wraps as that type does, so the order of the passes does not matter.
template <class T>
ZELVC_INLINE void ForwardTransform4x4(Rows4<simd::Vec<T, 4>>& rows) {
  ForwardButterfly4(rows);
  Transpose4x4(rows);
  ForwardButterfly4(rows);
  Transpose4x4(rows);
}

template <class T>
Rows4<simd::Vec<T, 4>> LoadRows4x4(const T* p) {
  return {simd::Load<4>(p), simd::Load<4>(p + 4), simd::Load<4>(p + 8), simd::Load<4>(p + 12)};
}

// The 8-point core of the forward 8x8 transform (H.264 8.5.13 run backwards), lane by lane across eight
// vectors; the shifts are arithmetic.
template <class V>
ZELVC_INLINE void ForwardButterfly8(Rows8<V>& x) {
  const V a0 = x[0] + x[7], a1 = x[1] + x[6], a2 = x[2] + x[5], a3 = x[3] + x[4];
  const V a4 = x[0] - x[7], a5 = x[1] - x[6], a6 = x[2] - x[5], a7 = x[3] - x[4];
  const V b0 = a0 + a3, b1 = a1 + a2, b2 = a0 - a3, b3 = a1 - a2;
  const V b4 = a5 + a6 + ((a4 >> 1) + a4), b5 = a4 - a7 - ((a6 >> 1) + a6);
  const V b6 = a4 + a7 - ((a5 >> 1) + a5), b7 = a5 - a6 + ((a7 >> 1) + a7);
  x = {b0 + b1, b4 + (b7 >> 2), b2 + (b3 >> 1), b5 + (b6 >> 2),
       b0 - b1, b6 - (b5 >> 2), (b2 >> 1) - b3, (b4 >> 2) - b7};
}

// Inputs within +-511 keep every stage of the 8x8 transform inside 16 bits: a pass gains at most 8, and
// 64 x 511 < 32768.
inline constexpr int kForward8x8Narrow = 511;

// The forward 8x8 transform of 16-bit rows whose values lie within +-kForward8x8Narrow, exactly, in 16 bits,
// from the columns of the rows.
ZELVC_INLINE void ForwardTransform8x8Narrow(Rows8<simd::Vec<std::int16_t, 8>>& rows) {
  ForwardButterfly8(rows);
  simd::Transpose(rows);
  ForwardButterfly8(rows);
}

// The forward 8x8 transform in 32 bits, exact for any 16-bit input: each row is two halves of four lanes,
// [r] columns 0..3 and [r + 8] columns 4..7. The row pass runs on the transposed block, the column pass on
// the block turned back.
ZELVC_INLINE void ForwardTransform8x8Wide(std::array<simd::Vec<std::int32_t, 4>, 16>& half) {
  using V = simd::Vec<std::int32_t, 4>;
  // Transposes the 8x8 block of 4x4 quarters: quarter (R, C) becomes quarter (C, R).
  const auto transpose = [](std::array<V, 16>& h) {
    std::array<V, 16> t;
    for (int rowQuarter = 0; rowQuarter < 2; ++rowQuarter) {
      for (int columnQuarter = 0; columnQuarter < 2; ++columnQuarter) {
        Rows4<V> q;
        for (int r = 0; r < 4; ++r) q[r] = h[4 * rowQuarter + r + 8 * columnQuarter];
        simd::Transpose(q);
        for (int r = 0; r < 4; ++r) t[4 * columnQuarter + r + 8 * rowQuarter] = q[r];
      }
    }
    h = t;
  };
  const auto butterflies = [](std::array<V, 16>& h) {
    for (int side = 0; side < 2; ++side) {
      Rows8<V> x;
      for (int r = 0; r < 8; ++r) x[r] = h[r + 8 * side];
      ForwardButterfly8(x);
      for (int r = 0; r < 8; ++r) h[r + 8 * side] = x[r];
    }
  };
  transpose(half);
  butterflies(half);
  transpose(half);
  butterflies(half);
}

// The largest lane.
template <class T, int N>
T ReduceMax(simd::Vec<T, N> v) {
  if constexpr (N == 1)
    return v[0];
  else
    return ReduceMax(simd::Max(simd::LowerHalf(v), simd::UpperHalf(v)));
}

// The forward 8x8 transform of 64 raster values at src, handing each output row u (eight 32-bit values as
// two halves of four, or eight 16-bit values on the narrow path) to `sink`.
template <class NarrowSink, class WideSink>
ZELVC_INLINE void ForwardTransform8x8(const std::int16_t* src, NarrowSink narrow, WideSink wide) {
  using V16 = simd::Vec<std::int16_t, 8>;
  // The magnitudes ORed, in whole registers: below 512 just for values within +-511 (that of -32768 keeps its
  // top bit).
  constexpr int n = simd::kLanes<std::int16_t>;
  simd::Vec<std::int16_t, n> reach = simd::Abs(simd::Load<n>(src));
  for (int k = n; k < 64; k += n) reach = reach | simd::Abs(simd::Load<n>(src + k));
  static_assert(kForward8x8Narrow == 511);
  if (simd::NoCommonBits(reach, simd::Splat<decltype(reach)>(std::int16_t(~kForward8x8Narrow)))) {
    Rows8<V16> rows = simd::LoadTransposed8x8(src);
    ForwardTransform8x8Narrow(rows);
    for (int u = 0; u < 8; ++u) narrow(u, rows[u]);
    return;
  }
  std::array<simd::Vec<std::int32_t, 4>, 16> half;
  for (int r = 0; r < 8; ++r) {
    half[r] = simd::Widen<std::int32_t>(simd::Load<4>(src + 8 * r));
    half[r + 8] = simd::Widen<std::int32_t>(simd::Load<4>(src + 8 * r + 4));
  }
  ForwardTransform8x8Wide(half);
  for (int u = 0; u < 8; ++u) wide(u, half[u], half[u + 8]);
}

#undef ZELVC_INLINE

}  // namespace zel::h264
