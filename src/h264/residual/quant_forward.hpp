// The H.264 forward quantisers' arithmetic: level = sign(c) ((|c| factor + offset) >> shift), lane by lane,
// in the widths the exports state, and the built-in factors.
#pragma once

#include <cstdint>

#include "h264/residual/norm_adjust.hpp"
#include "h264/residual/transform_forward.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// The H.264 forward quantisation factors by QP % 6 and 4x4 position class (the inverse of normAdjust).
inline constexpr std::int32_t kQuantCoef4x4[6][3] = {
    {13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
    {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559},
};

inline constexpr std::int32_t kQuantCoef8x8[6][6] = {
    {13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
    {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
    {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640},
};

// The 4x4 factors spread over the raster positions.
inline constexpr auto kQuantFactor4x4 = [] {
  struct Table {
    std::int32_t at[6][16];
  } t{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) t.at[m][p] = kQuantCoef4x4[m][NormClass4x4(p / 4, p % 4)];
  return t;
}();

// The low half of each lane, also for vectors of a whole wide register (taken a half at a time).
template <class U, class T, int N>
simd::Vec<U, N> Narrow(simd::Vec<T, N> v) {
  if constexpr (simd::Vec<T, N>::kRawBytes == simd::Vec<U, N>::kRawBytes)
    return simd::Truncate<U>(v);
  else
    return simd::Combine(Narrow<U>(simd::LowerHalf(v)), Narrow<U>(simd::UpperHalf(v)));
}

// -magnitude where c is negative, magnitude elsewhere.
template <int N>
simd::Vec<std::int32_t, N> WithSignOf(simd::Vec<std::int32_t, N> c, simd::Vec<std::int32_t, N> magnitude) {
  const auto sign = c >> 31;
  return (magnitude ^ sign) - sign;
}

// In signed 32-bit arithmetic (wrapping), the shift arithmetic.
template <int N>
simd::Vec<std::int32_t, N> QuantizeSigned(simd::Vec<std::int32_t, N> c, simd::Vec<std::int32_t, N> factor,
                                          std::int32_t offset, int shift) {
  using V = simd::Vec<std::int32_t, N>;
  const V magnitude = (simd::Abs(c) * factor + offset) >> shift;
  return WithSignOf(c, magnitude);
}

// With |c| factor + offset taken as an unsigned 32-bit value.
template <int N>
simd::Vec<std::int32_t, N> QuantizeUnsigned(simd::Vec<std::int32_t, N> c, simd::Vec<std::int32_t, N> factor,
                                            std::int32_t offset, int shift) {
  using V = simd::Vec<std::int32_t, N>;
  const auto sum =
      simd::BitCast<std::uint32_t>(simd::Abs(c)) * simd::BitCast<std::uint32_t>(factor) + std::uint32_t(offset);
  const V magnitude = simd::BitCast<std::int32_t>(sum >> shift);
  return WithSignOf(c, magnitude);
}

// With |c| (in 32 bits) times the factor a signed 64-bit product; the magnitude is the low 32 bits of the
// shifted sum. N is at most the 64-bit lanes of a register.
template <int N>
simd::Vec<std::int32_t, N> QuantizeWide(simd::Vec<std::int32_t, N> c, simd::Vec<std::int32_t, N> factor,
                                        std::int64_t offset, int shift) {
  using V = simd::Vec<std::int32_t, N>;
  const auto product = simd::Widen<std::int64_t>(simd::Abs(c)) * simd::Widen<std::int64_t>(factor);
  const V magnitude = Narrow<std::int32_t>((product + offset) >> shift);
  return WithSignOf(c, magnitude);
}

// Lanes of the widest 32-bit and 64-bit vectors of the target, the strips of the quantisers.
inline constexpr int kStrip32 = simd::kLanes<std::int32_t>;
inline constexpr int kStrip64 = simd::kLanes<std::int64_t>;

// The level count and the largest scan index of a nonzero level, gathered lane by lane.
template <int N>
struct LevelTally {
  using V = simd::Vec<std::int32_t, N>;
  V count = simd::Zero<V>();
  V last = simd::Zero<V>();

  // nonzero: all ones where the level counts.
  void Add(V nonzero, V scanIndex) {
    count -= nonzero;
    last = simd::Max(last, nonzero & scanIndex);
  }
  std::int32_t Count() const { return simd::ReduceAdd(count); }
  std::int32_t Last() const { return ReduceMax(last); }
};

template <int N>
simd::Vec<std::int32_t, N> NonzeroMask(simd::Vec<std::int32_t, N> v) {
  return ~(v == simd::Zero<simd::Vec<std::int32_t, N>>());
}

}  // namespace zel::h264
