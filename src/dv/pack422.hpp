// The one packed 4:2:2 writer of the DV conversions, over a macroblock layout (where the values of an output
// row lie) and a reduction (one element, or the truncating mean of a cell of elements).
#pragma once

#include <cstddef>
#include <cstdint>

#include "simd/vec.hpp"

namespace zel::dv {

using namespace simd;

// How a row of chroma values becomes one value per pixel pair.
enum class Spread {
  kNone,         // one value per pair
  kDuplicate,    // each value on two pairs (4:1:1 at the chroma's own resolution)
  kInterpolate,  // each value on a pair, the mean of two neighbours between, the last repeated (4:1:1)
};

// Which chroma row and column feed output row y.
enum class ChromaRows {
  kDirect,    // cell row y
  kHalves,    // 4:1:1 right edge: the upper rows from the left columns, the lower rows from the right ones
  kFields,    // 4:2:0 at full size: rows 4k and 4k + 2 from chroma row 2k, 4k + 1 and 4k + 3 from 2k + 1
  kShared,    // rows 2k and 2k + 1 from cell row k
  kFirstOnly  // element 0 for every row
};

struct Luma {
  int across, down;  // blocks side by side, and above each other, in the area
  int slots[4];      // slot of the block across x, down y at [y * across + x]
  int side;          // elements between block rows: 8, or 4 for reduced blocks
  int columns;       // columns read per block row: all, or 1 for element 0 only
  int cell;          // square cells of cell x cell elements per value
};

struct Chroma {
  int side, columns;  // as for luma; columns read per output row
  int cellRows, cellCols;
  Spread spread;
  ChromaRows rows;
  int cr, cb;  // slots
};

struct Layout {
  int rows, pairs;  // of the output area
  Luma luma;
  Chroma chroma;
};

// The sum of n = 2^k values, divided by n and rounded toward zero.
template <int N, class V>
[[gnu::always_inline]] inline V DivideTruncating(V sum) {
  constexpr int shift = __builtin_ctz(N);
  return (sum + ((sum >> 31) & (N - 1))) >> shift;
}

// Columns / CellCols values from CellRows rows of `Columns` elements, `side` elements apart.
template <int Columns, int CellRows, int CellCols>
[[gnu::always_inline]] inline void Reduce(const int16_t* p, int side, int16_t* out) {
  constexpr int n = CellRows * CellCols;
  if constexpr (n == 1) {
    Store(out, Load<Columns>(p));
  } else if constexpr (CellCols == 1) {
    for (int g = 0; g < Columns; g += 4) {
      auto sum = Zero<Vec<int32_t, 4>>();
      for (int r = 0; r < CellRows; ++r) sum += Widen<int32_t>(Load<4>(p + r * side + g));
      Store(out + g, WrapToInt16(DivideTruncating<n>(sum)));
    }
  } else {
    using Sums = Vec<int32_t, Columns / 2>;
    const auto ones = Splat<Vec<int16_t, Columns>>(1);
    auto sum = Zero<Sums>();
    for (int r = 0; r < CellRows; ++r) sum += MulAddPairs(Load<Columns>(p + r * side), ones);
    if constexpr (CellCols == 2) {
      Store(out, WrapToInt16(DivideTruncating<n>(sum)));
    } else {
      static_assert(CellCols == 4 && Columns == 8);
      // Neighbouring pair sums added; lanes 0 and 2 hold the cells.
      const Sums quads = sum + Slide<1>(sum, Zero<Sums>());
      Store(out, WrapToInt16(DivideTruncating<n>(Truncate<int32_t>(BitCast<int64_t>(quads)))));
    }
  }
}

// (a + b) / 2 rounded toward zero, without overflow: the floor of the mean, plus 1 where the sum is odd
// and negative.
template <int N>
[[gnu::always_inline]] inline Vec<int16_t, N> MeanTruncating(Vec<int16_t, N> a, Vec<int16_t, N> b) {
  const auto odd = a ^ b;
  const auto floor = (a & b) + (odd >> 1);
  return floor + ((odd & (floor >> 15)) & int16_t(1));
}

// min(max(v + 128, 0), 255) of every lane.
template <int N>
[[gnu::always_inline]] inline Vec<uint8_t, N> LevelShift(Vec<int16_t, N> v) {
  return ClampToBytes(AddSaturated(v, Splat<Vec<int16_t, N>>(128)));
}

// Pairs of pixels Y Cb Y Cr from 2 x Pairs luma values and Pairs values of each chroma component (the chroma
// arrays hold 2 x Pairs values, the upper half unused).
template <int Pairs>
[[gnu::always_inline]] inline void PackRow(const int16_t* y, const int16_t* cb, const int16_t* cr, uint8_t* out) {
  constexpr int chunk = Pairs < 4 ? Pairs : 4;
  for (int k = 0; k < Pairs; k += chunk) {
    const auto luma = Load<2 * chunk>(y + 2 * k);
    const auto chroma = InterleaveLower(Load<2 * chunk>(cb + k), Load<2 * chunk>(cr + k));
    Store(out + 4 * k, Combine(LevelShift(InterleaveLower(luma, chroma)), LevelShift(InterleaveUpper(luma, chroma))));
  }
}

template <const Layout& L>
[[gnu::always_inline]] inline void ChromaRow(const int16_t* block, int y, int16_t* out) {
  constexpr Chroma c = L.chroma;
  int row = y * c.cellRows, column = 0;
  if constexpr (c.rows == ChromaRows::kHalves) {
    constexpr int half = L.rows / 2;
    row = y % half * c.cellRows;
    column = y / half * c.columns;
  } else if constexpr (c.rows == ChromaRows::kFields) {
    row = 2 * (y / 4) + y % 2;
  } else if constexpr (c.rows == ChromaRows::kShared) {
    row = y / 2 * c.cellRows;
  } else if constexpr (c.rows == ChromaRows::kFirstOnly) {
    row = 0;
  }
  const int16_t* p = block + row * c.side + column;
  constexpr int values = c.columns / c.cellCols;
  if constexpr (c.spread == Spread::kNone) {
    Reduce<c.columns, c.cellRows, c.cellCols>(p, c.side, out);
  } else {
    alignas(16) int16_t v[16] = {};
    Reduce<c.columns, c.cellRows, c.cellCols>(p, c.side, v);
    if constexpr (c.spread == Spread::kDuplicate) {
      const auto x = Load<2 * values>(v);
      Store(out, InterleaveLower(x, x));
    } else {
      v[values] = v[values - 1];
      const auto here = Load<8>(v), next = Load<8>(v + 1), mean = MeanTruncating(here, next);
      Store(out, InterleaveLower(here, mean));
      if constexpr (values == 8) Store(out + 8, InterleaveUpper(here, mean));
    }
  }
}

// Writes one macroblock's area; `blocks` is its slot 0.
template <const Layout& L>
[[gnu::always_inline]] inline void ConvertMacroblock(const int16_t* blocks, uint8_t* dst, std::ptrdiff_t step) {
  constexpr Luma luma = L.luma;
  constexpr int perBlock = luma.columns / luma.cell, rowsPerBlock = L.rows / luma.down;
  for (int y = 0; y < L.rows; ++y) {
    alignas(16) int16_t yRow[2 * L.pairs], cbRow[2 * L.pairs] = {}, crRow[2 * L.pairs] = {};
    const int down = y / rowsPerBlock, row = y % rowsPerBlock * luma.cell;
    for (int x = 0; x < luma.across; ++x)
      Reduce<luma.columns, luma.cell, luma.cell>(blocks + 64 * luma.slots[down * luma.across + x] + row * luma.side,
                                                 luma.side, yRow + x * perBlock);
    ChromaRow<L>(blocks + 64 * L.chroma.cb, y, cbRow);
    ChromaRow<L>(blocks + 64 * L.chroma.cr, y, crRow);
    PackRow<L.pairs>(yRow, cbRow, crRow, dst + y * step);
  }
}

}  // namespace zel::dv
