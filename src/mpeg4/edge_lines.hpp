// Edge filters are written once, for lines across an edge: line i holds, for each position along the edge,
// the i-th sample across it, from the farthest before the edge to the farthest after. These adapters make the
// lines of a horizontal edge (rows as they lie) and of a vertical edge (columns, transposed from the rows),
// run the filter, and write back only the lines it may change, narrowed to bytes with saturation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/vec.hpp"

namespace zel {

// The samples across an edge: Before of them before it, After after; the filter writes lines First..Last.
template <int Before, int After, int First, int Last>
struct EdgeSpan {
  static constexpr int kBefore = Before, kLines = Before + After, kFirst = First, kLast = Last;
  static_assert(0 <= First && First <= Last && Last < Before + After && Before + After <= 16);
};

// Positions along the edge treated at once.
template <int Positions>
constexpr int kEdgeGroup = Positions < simd::kLanes<std::int16_t> ? Positions : simd::kLanes<std::int16_t>;

// A horizontal edge above the row at `edge`: the lines are the rows, positions the columns 0..Positions - 1.
template <class Span, int Positions, class Filter>
void FilterHorizontalEdge(std::uint8_t* edge, std::ptrdiff_t step, Filter filter) {
  using namespace simd;
  constexpr int kGroup = kEdgeGroup<Positions>;
  using Line = Vec<std::int16_t, kGroup>;
  for (int x = 0; x < Positions; x += kGroup) {
    std::array<Line, Span::kLines> lines;
    for (int i = 0; i < Span::kLines; ++i)
      lines[i] = Widen<std::int16_t>(Load<kGroup>(edge + (i - Span::kBefore) * step + x));
    filter(lines);
    for (int i = Span::kFirst; i <= Span::kLast; ++i)
      Store(edge + (i - Span::kBefore) * step + x, ClampToBytes(lines[i]));
  }
}

namespace edge {

// Exactly `Count` bytes from p, in the low lanes of eight.
template <int Count>
simd::Vec<std::uint8_t, 8> LoadBytes(const std::uint8_t* p) {
  using namespace simd;
  if constexpr (Count == 8) {
    return Load<8>(p);
  } else if constexpr (Count == 4) {
    return Combine(Load<4>(p), Zero<Vec<std::uint8_t, 4>>());
  } else if constexpr (Count == 2) {
    return Combine(Combine(Load<2>(p), Zero<Vec<std::uint8_t, 2>>()), Zero<Vec<std::uint8_t, 4>>());
  } else {
    alignas(16) std::uint8_t bytes[8] = {};
    std::memcpy(bytes, p, Count);
    return Load<8>(bytes);
  }
}

// Lanes From..From + Count - 1 of v to p.
template <int From, int Count>
void StoreBytes(std::uint8_t* p, simd::Vec<std::uint8_t, 8> v) {
  using namespace simd;
  if constexpr (From == 0 && Count == 8) {
    Store(p, v);
  } else if constexpr (From == 0 && Count == 4) {
    Store(p, LowerHalf(v));
  } else if constexpr (From == 0 && Count == 2) {
    Store(p, LowerHalf(LowerHalf(v)));
  } else {
    alignas(16) std::uint8_t bytes[8];
    Store(bytes, v);
    std::memcpy(p, bytes + From, Count);
  }
}

}  // namespace edge

namespace edge {

// Four lines across a vertical edge, a register's worth of rows at a time: each row's four bytes are one
// 32-bit lane, and one rearrangement of the bytes puts each line's samples side by side.
template <class Span, int Positions, class Filter>
void FilterFourColumns(std::uint8_t* left, std::ptrdiff_t step, Filter filter) {
  using namespace simd;
  constexpr int kRows = kRegisterBytes / 4;
  using Packed = Vec<std::uint32_t, kRows>;
  using Line = Vec<std::int16_t, kRows>;
  static_assert(Positions % kRows == 0);
  const auto byLine = [](std::size_t i) { return i % kRows * 4 + i / kRows; };
  const auto byRow = [](std::size_t i) { return i % 4 * kRows + i / 4; };
  for (int y = 0; y < Positions; y += kRows) {
    Packed rows;
    for (int r = 0; r < kRows; ++r) {
      std::uint32_t row;
      std::memcpy(&row, left + (y + r) * step, 4);
      rows.raw[r] = row;
    }
    const auto t = Rearrange(BitCast<std::uint8_t>(rows), byLine);
    std::array<Line, 4> lines = {
        Widen<std::int16_t>(LowerHalf(LowerHalf(t))), Widen<std::int16_t>(UpperHalf(LowerHalf(t))),
        Widen<std::int16_t>(LowerHalf(UpperHalf(t))), Widen<std::int16_t>(UpperHalf(UpperHalf(t)))};
    filter(lines);
    const auto bytes = Combine(Combine(ClampToBytes(lines[0]), ClampToBytes(lines[1])),
                               Combine(ClampToBytes(lines[2]), ClampToBytes(lines[3])));
    const Packed out = BitCast<std::uint32_t>(Rearrange(bytes, byRow));
    for (int r = 0; r < kRows; ++r) {
      const std::uint32_t row = out[r];
      std::memcpy(left + (y + r) * step, &row, 4);
    }
  }
}

}  // namespace edge

// A vertical edge left of the column at `edge`: the lines are the columns, positions the rows
// 0..Positions - 1: four lines that are all written go through one byte rearrangement, others eight rows at a
// time through transposed squares of 16-bit samples.
template <class Span, int Positions, class Filter>
void FilterVerticalEdge(std::uint8_t* edge, std::ptrdiff_t step, Filter filter) {
  using namespace simd;
  if constexpr (Span::kLines == 4 && Span::kFirst == 0 && Span::kLast == 3) {
    edge::FilterFourColumns<Span, Positions>(edge - Span::kBefore, step, filter);
  } else {
    using Line = Vec<std::int16_t, 8>;
    constexpr int kSquares = (Span::kLines + 7) / 8;
    static_assert(Positions % 8 == 0);
    std::uint8_t* const left = edge - Span::kBefore;
    for (int y = 0; y < Positions; y += 8) {
      std::array<Line, Span::kLines> lines;
      for (int square = 0; square < kSquares; ++square) {
        constexpr int kLast = Span::kLines - 8 * (kSquares - 1);
        std::array<Line, 8> rows;
        for (int r = 0; r < 8; ++r) {
          const std::uint8_t* p = left + (y + r) * step + 8 * square;
          rows[r] = Widen<std::int16_t>(square + 1 < kSquares ? edge::LoadBytes<8>(p) : edge::LoadBytes<kLast>(p));
        }
        Transpose(rows);
        for (int i = 0; i < 8 && 8 * square + i < Span::kLines; ++i) lines[8 * square + i] = rows[i];
      }
      filter(lines);
      for (int square = Span::kFirst / 8; square <= Span::kLast / 8; ++square) {
        std::array<Line, 8> rows{};
        for (int i = 0; i < 8 && 8 * square + i < Span::kLines; ++i) rows[i] = lines[8 * square + i];
        Transpose(rows);
        for (int r = 0; r < 8; ++r) {
          std::uint8_t* p = left + (y + r) * step + 8 * square;
          const auto bytes = ClampToBytes(rows[r]);
          if (square == Span::kFirst / 8 && square == Span::kLast / 8)
            edge::StoreBytes<Span::kFirst % 8, Span::kLast - Span::kFirst + 1>(p + Span::kFirst % 8, bytes);
          else if (square == Span::kFirst / 8)
            edge::StoreBytes<Span::kFirst % 8, 8 - Span::kFirst % 8>(p + Span::kFirst % 8, bytes);
          else
            edge::StoreBytes<0, Span::kLast % 8 + 1>(p, bytes);
        }
      }
    }
  }
}

}  // namespace zel
