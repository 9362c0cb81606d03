// The VC-1 transform matrices and the pieces of arithmetic that the inverse and forward transforms share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "simd/vec.hpp"

namespace zel::vc1 {

// A square matrix of 16-bit entries, M[row][column].
template <int N>
using Matrix = std::array<std::array<std::int16_t, N>, N>;

// SMPTE 421M 8.1.3.11: row k is basis function k, column n the sample position.
inline constexpr Matrix<8> kT8 = {{
    {12, 12, 12, 12, 12, 12, 12, 12},
    {16, 15, 9, 4, -4, -9, -15, -16},
    {16, 6, -6, -16, -16, -6, 6, 16},
    {15, -4, -16, -9, 9, 16, 4, -15},
    {12, -12, -12, 12, 12, -12, -12, 12},
    {9, -16, 4, 15, -15, -4, 16, -9},
    {6, -16, 16, -6, -6, 16, -16, 6},
    {4, -9, 15, -16, 16, -15, 9, -4},
}};
inline constexpr Matrix<4> kT4 = {{
    {17, 17, 17, 17},
    {22, 10, -10, -22},
    {17, -17, -17, 17},
    {10, -22, 22, -10},
}};

template <int N>
constexpr Matrix<N> InverseMatrix() {
  if constexpr (N == 8)
    return kT8;
  else
    return kT4;
}

// The lanes of one output strip of a row product out[o] = sum over i of M[i][o] in[i]: the two rows of M
// that meet the input pair (2j, 2j + 1) interleaved, pairs[j][2o + b] = M[2j + b][o], for the pair
// multiply-add.
template <int N>
using PairRows = std::array<std::array<std::int16_t, 2 * N>, N / 2>;

template <int N>
constexpr PairRows<N> InterleavePairs(const Matrix<N>& m) {
  PairRows<N> pairs{};
  for (int j = 0; j < N / 2; ++j)
    for (int o = 0; o < N; ++o)
      for (int b = 0; b < 2; ++b) pairs[j][2 * o + b] = m[2 * j + b][o];
  return pairs;
}

// Lanes o = x0 .. x0 + L - 1 of sum over i < Used of M[i][o] row[i], exact in 32 bits; reads row[0 .. Used).
template <int L, int Used, class Pairs>
[[gnu::always_inline]] inline simd::Vec<std::int32_t, L> RowProduct(const std::int16_t* row, const Pairs& pairs,
                                                                    int x0) {
  using namespace simd;
  static_assert(Used % 2 == 0 && Used <= 2 * int(std::tuple_size_v<Pairs>));
  using V = Vec<std::int32_t, L>;
  V sum = Zero<V>();
#pragma GCC unroll 4
  for (int j = 0; j < Used / 2; ++j) {
    std::int32_t pair;
    std::memcpy(&pair, row + 2 * j, sizeof pair);
    sum += MulAddPairs(BitCast<std::int16_t>(Splat<V>(pair)), Load<2 * L>(pairs[j].data() + 2 * x0));
  }
  return sum;
}

// The low 16 bits of each lane, as the signed 16-bit value they hold.
template <int L>
simd::Vec<std::int16_t, L> LowHalves(simd::Vec<std::int32_t, L> v) {
  return simd::SaturateToInt16((v << 16) >> 16);
}

// The lanes of a row of 32-bit values: one register's worth, at most the row.
template <int Width>
inline constexpr int kStripLanes = std::min(Width, simd::kLanes<std::int32_t>);

}  // namespace zel::vc1
