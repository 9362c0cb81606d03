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

// Positions 0 .. 7 across the edge of lines first .. first + L - 1, as 16-bit lanes: rows 0 .. 7 of `at`
// for a horizontal edge, columns 0 .. 7 for a vertical one. `at` is position 0 of line 0.
template <Edge E, int L>
std::array<simd::Vec<std::int16_t, L>, 8> ReadAcross(Plane<const std::uint8_t> at, int first) {
  using namespace simd;
  std::array<Vec<std::int16_t, L>, 8> p;
  if constexpr (E == Edge::Horizontal) {
    for (int k = 0; k < 8; ++k) p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(Load<L>(at.Row(k) + first)));
  } else {
    // Each group of eight rows is an 8x8 square of bytes, turned over.
    std::array<std::array<Vec<std::uint8_t, 8>, 8>, L / 8> squares;
    for (int g = 0; g < L / 8; ++g) {
      for (int r = 0; r < 8; ++r) squares[g][r] = Load<8>(at.Row(first + 8 * g + r));
      Transpose(squares[g]);
    }
    for (int k = 0; k < 8; ++k) {
      Vec<std::uint8_t, L> lines;
      if constexpr (L == 8)
        lines = squares[0][k];
      else
        lines = Combine(squares[0][k], squares[1][k]);
      p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(lines));
    }
  }
  return p;
}

// Writes back positions 3 and 4 (the two next to the edge), each lane in 0..255.
template <Edge E, int L>
void WriteBesideEdge(Plane<std::uint8_t> at, int first, simd::Vec<std::int16_t, L> p3, simd::Vec<std::int16_t, L> p4) {
  using namespace simd;
  const auto before = ClampToBytes(p3), after = ClampToBytes(p4);
  if constexpr (E == Edge::Horizontal) {
    Store(at.Row(3) + first, before);
    Store(at.Row(4) + first, after);
  } else {
    std::uint8_t pairs[2 * L];
    Store(pairs, Combine(InterleaveLower(before, after), InterleaveUpper(before, after)));
    for (int r = 0; r < L; ++r) std::memcpy(at.Row(first + r) + 3, pairs + 2 * r, 2);
  }
}

}  // namespace zel::vc1
