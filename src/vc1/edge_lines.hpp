// The samples across a block edge as vectors whose lanes are the lines along it: the transposing adapter
// that lets one edge filter serve horizontal edges (a line is a column) and vertical ones (a line is a row).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {

enum class Edge { Horizontal, Vertical };

// Rows first .. first + L - 1 of 8 bytes each, turned into the 8 columns of L bytes: pairs of rows are
// interleaved by bytes, then by 2, 4 and 8 bytes.
template <int L>
[[gnu::always_inline]] inline std::array<simd::Vec<std::uint8_t, L>, 8> TransposeRows(Plane<const std::uint8_t> at,
                                                                                      int first) {
  using namespace simd;
  using Bytes = Vec<std::uint8_t, 16>;
  const auto row = [&](int r) { return Combine(Load<8>(at.Row(first + r)), Zero<Vec<std::uint8_t, 8>>()); };
  // Rows 2j and 2j + 1, column by column.
  std::array<Bytes, L / 2> pairs;
  for (int j = 0; j < L / 2; ++j) pairs[j] = InterleaveLower(row(2 * j), row(2 * j + 1));
  // Rows 4j .. 4j + 3, columns 0 .. 3 in quads[2j] and 4 .. 7 in quads[2j + 1].
  std::array<Vec<std::uint16_t, 8>, L / 2> quads;
  for (int j = 0; j < L / 4; ++j) {
    const auto a = BitCast<std::uint16_t>(pairs[2 * j]), b = BitCast<std::uint16_t>(pairs[2 * j + 1]);
    quads[2 * j] = InterleaveLower(a, b);
    quads[2 * j + 1] = InterleaveUpper(a, b);
  }
  // Rows 8g .. 8g + 7 of columns 2c and 2c + 1 in octets[g][c].
  std::array<std::array<Vec<std::uint32_t, 4>, 4>, L / 8> octets;
  for (int g = 0; g < L / 8; ++g)
    for (int h = 0; h < 2; ++h) {
      const auto a = BitCast<std::uint32_t>(quads[4 * g + h]), b = BitCast<std::uint32_t>(quads[4 * g + 2 + h]);
      octets[g][2 * h] = InterleaveLower(a, b);
      octets[g][2 * h + 1] = InterleaveUpper(a, b);
    }
  std::array<Vec<std::uint8_t, L>, 8> columns;
  for (int c = 0; c < 4; ++c) {
    if constexpr (L == 8) {
      const auto both = BitCast<std::uint8_t>(octets[0][c]);
      columns[2 * c] = LowerHalf(both);
      columns[2 * c + 1] = UpperHalf(both);
    } else {
      const auto a = BitCast<std::uint64_t>(octets[0][c]), b = BitCast<std::uint64_t>(octets[1][c]);
      columns[2 * c] = BitCast<std::uint8_t>(InterleaveLower(a, b));
      columns[2 * c + 1] = BitCast<std::uint8_t>(InterleaveUpper(a, b));
    }
  }
  return columns;
}

// Positions 0 .. 7 across the edge of lines first .. first + L - 1, as 16-bit lanes: rows 0 .. 7 of `at`
// for a horizontal edge, columns 0 .. 7 for a vertical one. `at` is position 0 of line 0.
template <Edge E, int L>
[[gnu::always_inline]] inline std::array<simd::Vec<std::int16_t, L>, 8> ReadAcross(Plane<const std::uint8_t> at,
                                                                                   int first) {
  using namespace simd;
  std::array<Vec<std::int16_t, L>, 8> p;
  if constexpr (E == Edge::Horizontal) {
    for (int k = 0; k < 8; ++k) p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(Load<L>(at.Row(k) + first)));
  } else {
    const auto columns = TransposeRows<L>(at, first);
    for (int k = 0; k < 8; ++k) p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(columns[k]));
  }
  return p;
}

// Writes back positions 3 and 4 (the two next to the edge), each lane in 0..255.
template <Edge E, int L>
[[gnu::always_inline]] inline void WriteBesideEdge(Plane<std::uint8_t> at, int first, simd::Vec<std::int16_t, L> p3,
                                                   simd::Vec<std::int16_t, L> p4) {
  using namespace simd;
  const auto before = ClampToBytes(p3), after = ClampToBytes(p4);
  if constexpr (E == Edge::Horizontal) {
    Store(at.Row(3) + first, before);
    Store(at.Row(4) + first, after);
  } else {
    const auto pairs = BitCast<std::uint16_t>(Combine(InterleaveLower(before, after), InterleaveUpper(before, after)));
    for (int r = 0; r < L; ++r) {
      const std::uint16_t pair = pairs[r];
      std::memcpy(at.Row(first + r) + 3, &pair, sizeof pair);
    }
  }
}

}  // namespace zel::vc1
