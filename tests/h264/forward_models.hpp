// Plain models of the H.264 forward transforms and quantisers for the tests, written from the formulas.
#pragma once

#include <array>
#include <cstdint>

namespace fm {

// H.264 forward quantisation factors by QP % 6 and 4x4 class (0: row and column even, 1: both odd, 2: the
// rest).
inline constexpr int32_t kQuantCoef4x4[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                                {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};

inline int Class4x4(int p) {
  const int i = p / 4, j = p % 4;
  return i % 2 == 0 && j % 2 == 0 ? 0 : i % 2 && j % 2 ? 1 : 2;
}

// W = Cf X Cf^T, exact.
inline std::array<int64_t, 16> Forward4x4(const std::array<int64_t, 16>& x) {
  static const int cf[4][4] = {{1, 1, 1, 1}, {2, 1, -1, -2}, {1, -1, -1, 1}, {1, -2, 2, -1}};
  std::array<int64_t, 16> w{};
  for (int u = 0; u < 4; ++u)
    for (int v = 0; v < 4; ++v)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) w[size_t(4 * u + v)] += cf[u][i] * x[size_t(4 * i + j)] * cf[v][j];
  return w;
}

// The 8-point butterfly of the forward 8x8 transform, as the formulas give it.
inline std::array<int64_t, 8> Butterfly8(const std::array<int64_t, 8>& x) {
  const int64_t a0 = x[0] + x[7], a1 = x[1] + x[6], a2 = x[2] + x[5], a3 = x[3] + x[4];
  const int64_t a4 = x[0] - x[7], a5 = x[1] - x[6], a6 = x[2] - x[5], a7 = x[3] - x[4];
  const int64_t b0 = a0 + a3, b1 = a1 + a2, b2 = a0 - a3, b3 = a1 - a2;
  const int64_t b4 = a5 + a6 + ((a4 >> 1) + a4), b5 = a4 - a7 - ((a6 >> 1) + a6);
  const int64_t b6 = a4 + a7 - ((a5 >> 1) + a5), b7 = a5 - a6 + ((a7 >> 1) + a7);
  return {b0 + b1, b4 + (b7 >> 2), b2 + (b3 >> 1), b5 + (b6 >> 2),
          b0 - b1, b6 - (b5 >> 2), (b2 >> 1) - b3, (b4 >> 2) - b7};
}

// Rows first, then columns.
inline std::array<int64_t, 64> Forward8x8(const int16_t* x) {
  std::array<int64_t, 64> r{}, y{};
  for (int i = 0; i < 8; ++i) {
    std::array<int64_t, 8> row;
    for (int j = 0; j < 8; ++j) row[size_t(j)] = x[8 * i + j];
    const auto out = Butterfly8(row);
    for (int j = 0; j < 8; ++j) r[size_t(8 * i + j)] = out[size_t(j)];
  }
  for (int j = 0; j < 8; ++j) {
    std::array<int64_t, 8> column;
    for (int i = 0; i < 8; ++i) column[size_t(i)] = r[size_t(8 * i + j)];
    const auto out = Butterfly8(column);
    for (int i = 0; i < 8; ++i) y[size_t(8 * i + j)] = out[size_t(i)];
  }
  return y;
}

// The count of nonzero levels, negated when `dcNonzero`, and the largest scan index over them and 0.
struct Tally {
  int32_t count = 0, last = 0;
  void Add(bool nonzero, int32_t scanIndex) {
    if (!nonzero) return;
    ++count;
    if (scanIndex >= last) last = scanIndex;
  }
  int32_t Signed(bool dcNonzero) const { return dcNonzero ? -count : count; }
};

}  // namespace fm
