// The one packed 4:2:2 writer of the DV conversions, over a macroblock layout (where the values of an output
// row lie) and a reduction (one element, or the truncating mean of a cell of elements).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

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

// Columns / CellCols values from CellRows rows of `Columns` elements, `side` elements apart.
template <int Columns, int CellRows, int CellCols>
[[gnu::always_inline]] inline Vec<int16_t, Columns / CellCols> Reduce(const int16_t* p, int side) {
  constexpr int n = CellRows * CellCols, shift = __builtin_ctz(n);  // the cells' means, truncated
  if constexpr (n == 1) {
    return Load<Columns>(p);
  } else if constexpr (CellCols == 1) {
    const auto group = [&](int g) {
      auto sum = Zero<Vec<int32_t, 4>>();
      for (int r = 0; r < CellRows; ++r) sum += Widen<int32_t>(Load<4>(p + r * side + g));
      return Truncate<std::int16_t>(DivideByPowerOfTwo(sum, shift));
    };
    if constexpr (Columns == 4)
      return group(0);
    else
      return Combine(group(0), group(4));
  } else {
    using Sums = Vec<int32_t, Columns / 2>;
    const auto ones = Splat<Vec<int16_t, Columns>>(1);
    auto sum = Zero<Sums>();
    for (int r = 0; r < CellRows; ++r) sum += MulAddPairs(Load<Columns>(p + r * side), ones);
    if constexpr (CellCols == 2) {
      return Truncate<std::int16_t>(DivideByPowerOfTwo(sum, shift));
    } else {
      static_assert(CellCols == 4 && Columns == 8);
      // Neighbouring pair sums added; lanes 0 and 2 hold the cells.
      const Sums quads = sum + Slide<1>(sum, Zero<Sums>());
      return Truncate<std::int16_t>(DivideByPowerOfTwo(Truncate<int32_t>(BitCast<int64_t>(quads)), shift));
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

// The bytes Y Cb Y Cr of N / 2 pixel pairs, from their luma and their chroma as Cb Cr, Cb Cr, ...
template <int N>
[[gnu::always_inline]] inline Vec<uint8_t, 2 * N> PackPairs(Vec<int16_t, N> luma, Vec<int16_t, N> chroma) {
  return Combine(LevelShift(InterleaveLower(luma, chroma)), LevelShift(InterleaveUpper(luma, chroma)));
}

// The same bytes where each 16-byte block of the vectors holds the luma and chroma of N / 4 pairs of its own
// (the lower block the first pairs): two blocks a register, packed as they stand.
template <int N>
[[gnu::always_inline]] inline Vec<uint8_t, 2 * N> PackPairsPerBlock(Vec<int16_t, N> luma, Vec<int16_t, N> chroma) {
  const auto shift = Splat<Vec<int16_t, N>>(128);
  return ClampToBytesPerBlock(AddSaturated(InterleaveLowerPerBlock(luma, chroma), shift),
                              AddSaturated(InterleaveUpperPerBlock(luma, chroma), shift));
}

// Pixel pairs per packing step: 4, or all of a narrower row.
template <const Layout& L>
inline constexpr int kChunk = L.pairs < 4 ? L.pairs : 4;

// The luma of a step: `Count` blocks side by side from block `first` of the block row, reduced.
template <const Layout& L, int Count>
[[gnu::always_inline]] inline auto LumaRun(const int16_t* blocks, int down, int row, int first) {
  constexpr Luma l = L.luma;
  if constexpr (Count == 1) {
    return Reduce<l.columns, l.cell, l.cell>(blocks + 64 * l.slots[down * l.across + first] + row * l.side, l.side);
  } else {
    return Combine(LumaRun<L, Count / 2>(blocks, down, row, first),
                   LumaRun<L, Count / 2>(blocks, down, row, first + Count / 2));
  }
}

// One chroma component of output row y, one value per pair: up to eight pairs per part.
template <const Layout& L>
[[gnu::always_inline]] inline auto ChromaRow(const int16_t* block, int y) {
  constexpr Chroma c = L.chroma;
  constexpr int parts = (L.pairs + 7) / 8;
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
  const auto v = Reduce<c.columns, c.cellRows, c.cellCols>(block + row * c.side + column, c.side);
  using Part = Vec < int16_t, L.pairs<8 ? L.pairs : 8>;
  std::array<Part, parts> out;
  if constexpr (c.spread == Spread::kNone) {
    out[0] = v;
  } else if constexpr (c.spread == Spread::kDuplicate) {
    out[0] = InterleaveLower(Combine(v, v), Combine(v, v));
  } else {
    // Pair 2k takes value k, pair 2k + 1 the mean of values k and k + 1; the last value stands alone.
    constexpr int values = c.columns / c.cellCols;
    if constexpr (values == 8) {
      const auto next = Slide<1>(v, Broadcast<7>(v)), mean = MeanTruncating(v, next);
      out[0] = InterleaveLower(v, mean);
      out[1] = InterleaveUpper(v, mean);
    } else {
      static_assert(values == 4);
      const auto wide = Combine(v, Broadcast<3>(v)), mean = MeanTruncating(wide, Slide<1>(wide, wide));
      out[0] = InterleaveLower(wide, mean);
    }
  }
  return out;
}

// Writes output row y of a macroblock's area; `blocks` is its slot 0.
template <const Layout& L>
[[gnu::always_inline]] inline void ConvertRow(const int16_t* blocks, uint8_t* out, int y) {
  constexpr Luma luma = L.luma;
  constexpr int chunk = kChunk<L>, perBlock = luma.columns / luma.cell, rowsPerBlock = L.rows / luma.down;
  constexpr int blocksPerChunk = 2 * chunk > perBlock ? 2 * chunk / perBlock : 1;
  const int down = y / rowsPerBlock, row = y % rowsPerBlock * luma.cell;
  const auto cb = ChromaRow<L>(blocks + 64 * L.chroma.cb, y), cr = ChromaRow<L>(blocks + 64 * L.chroma.cr, y);
  if constexpr (chunk == 4 && L.pairs % 8 == 0 && kLanes<int16_t> >= 16) {
    // Eight pairs a store, four in each block of a register.
    for (int k = 0; k < L.pairs / chunk; k += 2) {
      const auto lumaValues = Combine(LumaRun<L, blocksPerChunk>(blocks, down, row, 2 * chunk * k / perBlock),
                                      LumaRun<L, blocksPerChunk>(blocks, down, row, 2 * chunk * (k + 1) / perBlock));
      const int part = k / 2;
      const auto chroma = Combine(InterleaveLower(cb[part], cr[part]), InterleaveUpper(cb[part], cr[part]));
      Store(out + 16 * k, PackPairsPerBlock(lumaValues, chroma));
    }
    return;
  }
  for (int k = 0; k < L.pairs / chunk; ++k) {
    const auto lumaValues = LumaRun<L, blocksPerChunk>(blocks, down, row, 2 * chunk * k / perBlock);
    if constexpr (chunk == 4 && L.pairs >= 8) {
      const int part = k / 2;
      const auto chroma = k % 2 ? InterleaveUpper(cb[part], cr[part]) : InterleaveLower(cb[part], cr[part]);
      Store(out + 16 * k, PackPairs(lumaValues, chroma));
    } else {
      const auto chroma = InterleaveLower(Combine(cb[0], cb[0]), Combine(cr[0], cr[0]));
      Store(out + 4 * chunk * k, PackPairs(lumaValues, chroma));
    }
  }
}

// Writes one macroblock's area, every row's geometry known at compile time.
template <const Layout& L>
[[gnu::always_inline]] inline void ConvertMacroblock(const int16_t* blocks, uint8_t* dst, std::ptrdiff_t step) {
  [&]<int... Y>(std::integer_sequence<int, Y...>) { (ConvertRow<L>(blocks, dst + Y * step, Y), ...); }
  (std::make_integer_sequence<int, L.rows>{});
}

}  // namespace zel::dv
