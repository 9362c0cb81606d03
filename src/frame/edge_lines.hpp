// The samples across a block edge as vectors whose lanes are the lines along it: the transposing adapter that
// lets one edge filter, written for such lines, serve horizontal edges (a line is a column, its samples lie in
// successive rows) and vertical ones (a line is a row, its samples are transposed out of it).
//
// Across<K, L, T>: sample k across the edge of line i is lane i of vector k, for K samples (4 or 8) and L
// lines (a multiple of K). The samples stay in their own type; the filter widens them as it needs.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::edge {

template <int K, int L, class T>
using Across = std::array<simd::Vec<T, L>, K>;

// The lanes of parts, in order.
template <class T, int N, std::size_t P>
[[gnu::always_inline]] inline auto Joined(const std::array<simd::Vec<T, N>, P>& parts) {
  if constexpr (P == 1) {
    return parts[0];
  } else {
    std::array<simd::Vec<T, 2 * N>, P / 2> pairs;
    for (std::size_t i = 0; i < P / 2; ++i) pairs[i] = simd::Combine(parts[2 * i], parts[2 * i + 1]);
    return Joined(pairs);
  }
}

// Lanes part * N .. of v, as a vector of N lanes.
template <int N, class T, int M>
[[gnu::always_inline]] inline simd::Vec<T, N> Part(simd::Vec<T, M> v, int part) {
  if constexpr (N == M)
    return v;
  else if (part < M / N / 2)
    return Part<N>(simd::LowerHalf(v), part);
  else
    return Part<N>(simd::UpperHalf(v), part - M / N / 2);
}

// A horizontal edge: sample k of line i is sample i of row k of `first`.
template <int K, int L, class T>
[[gnu::always_inline]] inline Across<K, L, T> ReadRows(Plane<const T> first) {
  Across<K, L, T> across;
  for (int k = 0; k < K; ++k) across[k] = simd::Load<L>(first.Row(k));
  return across;
}

// Writes samples First .. First + Count - 1 of every line back to their rows.
template <int First, int Count, class T, int L, std::size_t K>
[[gnu::always_inline]] inline void WriteRows(Plane<T> first, const std::array<simd::Vec<T, L>, K>& across) {
  static_assert(First >= 0 && First + Count <= int(K));
  for (int k = First; k < First + Count; ++k) simd::Store(first.Row(k), across[k]);
}

// L rows of 8 bytes, row(0..L-1) (L 8 or 16), turned into their 8 columns of L bytes: pairs of rows are
// interleaved by bytes, then by 2, 4 and 8 bytes.
template <int L, class Row>
[[gnu::always_inline]] inline Across<8, L, std::uint8_t> TransposeByteRows(Row row8) {
  using namespace simd;
  using Bytes = Vec<std::uint8_t, 16>;
  const auto row = [&](int r) { return Bytes{Bytes::Raw(row8(r).raw)}; };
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
  Across<8, L, std::uint8_t> columns;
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

// L rows of 4 bytes at line(0..L-1) (L 4, 8 or 16) turned into their 4 columns of L bytes: each square of
// four rows becomes one register whose 32-bit lanes are its columns, and the squares' lanes are transposed.
template <int L, class Line>
[[gnu::always_inline]] inline Across<4, L, std::uint8_t> TransposeFourByteRows(Line line) {
  using namespace simd;
  using Bytes = Vec<std::uint8_t, 16>;
  const auto row = [&](int r) { return Bytes{Bytes::Raw(Load<4>(static_cast<const std::uint8_t*>(line(r))).raw)}; };
  std::array<Vec<std::uint32_t, 4>, 4> squares{};
  for (int q = 0; q < L / 4; ++q) {
    const auto upper = BitCast<std::uint16_t>(InterleaveLower(row(4 * q), row(4 * q + 1)));
    const auto lower = BitCast<std::uint16_t>(InterleaveLower(row(4 * q + 2), row(4 * q + 3)));
    squares[q] = BitCast<std::uint32_t>(InterleaveLower(upper, lower));
  }
  Transpose(squares);
  Across<4, L, std::uint8_t> columns;
  for (int k = 0; k < 4; ++k) columns[k] = Part<L>(BitCast<std::uint8_t>(squares[k]), 0);
  return columns;
}

// Rows of one register's half, K of them in each half (rows i and K + i in vector i), transposed within the
// halves: what the rounds of Transpose do, without crossing halves.
template <class T, int N, std::size_t K>
[[gnu::always_inline]] inline void TransposeHalves(std::array<simd::Vec<T, N>, K>& rows) {
  for (std::size_t round = 1; round < K; round *= 2) {
    std::array<simd::Vec<T, N>, K> next;
    for (std::size_t i = 0; i < K / 2; ++i) {
      next[2 * i] = simd::InterleaveLowerPerBlock(rows[i], rows[i + K / 2]);
      next[2 * i + 1] = simd::InterleaveUpperPerBlock(rows[i], rows[i + K / 2]);
    }
    rows = next;
  }
}

// The side of the squares that K samples across an edge are transposed in: K itself up to 8 where it is a
// power of two, else 8, with a last square only partly filled.
template <int K>
inline constexpr int kSquare = K < 8 && (K & (K - 1)) == 0 ? K : 8;

// Exactly Count samples from p, in the low lanes of N.
template <int N, int Count, class T>
[[gnu::always_inline]] inline simd::Vec<T, N> LoadFirst(const T* p) {
  static_assert(Count >= 1 && Count <= N);
  using V = simd::Vec<T, N>;
  if constexpr (Count == N) {
    return simd::Load<N>(p);
  } else if constexpr ((Count & (Count - 1)) == 0 && V::kRawBytes == simd::Vec<T, Count>::kRawBytes) {
    return V{typename V::Raw(simd::Load<Count>(p).raw)};  // the lanes above Count are zero
  } else {
    alignas(16) T samples[N] = {};
    std::memcpy(samples, p, Count * sizeof(T));
    return simd::Load<N>(samples);
  }
}

// L rows of four 16-bit samples at line(0..L-1) (L 8 or 16, a register at most) turned into their 4
// columns: each 16-byte block takes eight rows, one row in the low half of each of eight registers, and
// interleaving them by 2, 4 and 8 bytes transposes every block at once.
template <int L, class Line>
[[gnu::always_inline]] inline Across<4, L, std::uint16_t> TransposeFourSampleRows(Line line) {
  using namespace simd;
  using Row = Vec<std::uint16_t, 8>;
  constexpr int kBlocks = L / 8;
  static_assert(L % 8 == 0);
  std::array<Vec<std::uint16_t, L>, 8> rows;
  for (int r = 0; r < 8; ++r) {
    std::array<Row, kBlocks> blocks;
    for (int b = 0; b < kBlocks; ++b)
      blocks[b] = CombineWithZero(Load<4>(static_cast<const std::uint16_t*>(line(8 * b + r))));
    rows[r] = Joined(blocks);
  }
  // Rows 2j and 2j + 1, column by column.
  std::array<Vec<std::uint32_t, L / 2>, 4> pairs;
  for (int j = 0; j < 4; ++j) pairs[j] = BitCast<std::uint32_t>(InterleaveLowerPerBlock(rows[2 * j], rows[2 * j + 1]));
  // Rows 4j .. 4j + 3: columns 0 and 1 in quads[2j], 2 and 3 in quads[2j + 1].
  std::array<Vec<std::uint64_t, L / 4>, 4> quads;
  for (int j = 0; j < 2; ++j) {
    quads[2 * j] = BitCast<std::uint64_t>(InterleaveLowerPerBlock(pairs[2 * j], pairs[2 * j + 1]));
    quads[2 * j + 1] = BitCast<std::uint64_t>(InterleaveUpperPerBlock(pairs[2 * j], pairs[2 * j + 1]));
  }
  Across<4, L, std::uint16_t> columns;
  for (int h = 0; h < 2; ++h) {
    columns[2 * h] = BitCast<std::uint16_t>(InterleaveLowerPerBlock(quads[h], quads[2 + h]));
    columns[2 * h + 1] = BitCast<std::uint16_t>(InterleaveUpperPerBlock(quads[h], quads[2 + h]));
  }
  return columns;
}

// Lanes From .. From + Count - 1 of v to p: v moved down in its register and stored a power of two of lanes
// at a time, where a copy through memory would load narrower than it stored (a stall in forwarding).
template <int From, int Count, class T, int N>
[[gnu::always_inline]] inline void StoreLanes(T* p, simd::Vec<T, N> v) {
  using V = simd::Vec<T, N>;
  constexpr int kAtOnce = int(std::bit_floor(unsigned(Count)));
  V lanes = v;
  if constexpr (From > 0 && V::kBytes >= 16) {
    lanes = simd::Slide<From>(v, simd::Zero<V>());
  } else if constexpr (From > 0) {
    using Whole = std::conditional_t<V::kBytes == 8, std::uint64_t, std::uint32_t>;
    lanes = simd::BitCast<T>(simd::BitCast<Whole>(v) >> (8 * From * int(sizeof(T))));
  }
  simd::Store(p, Part<kAtOnce>(lanes, 0));
  if constexpr (kAtOnce < Count) StoreLanes<From + kAtOnce, Count - kAtOnce>(p + kAtOnce, v);
}

// Whether L lines of K samples go as two squares, one in each half of a register.
template <int K, int L, class T>
inline constexpr bool kSquaresInHalves = simd::kRegisterBytes == 32 && (L == 2 * K) && (K * int(sizeof(T)) == 16);

// A square of rows becomes its columns; bytes in registers throughout.
template <class T, int S, std::size_t N>
[[gnu::always_inline]] inline void TransposeSquare(std::array<simd::Vec<T, S>, N>& rows) {
  if constexpr (sizeof(T) == 1 && S == 8)
    rows = TransposeByteRows<8>([&](int r) { return rows[r]; });
  else
    simd::Transpose(rows);
}

// Samples First .. of the lines, the columns of one square of each group of kSquare rows, and those after.
template <int K, int First, class Line, class T, int L, std::size_t N>
[[gnu::always_inline]] inline void ReadSquares(Line line, std::array<simd::Vec<T, L>, N>& across) {
  constexpr int S = kSquare<K>, kWidth = K - First < S ? K - First : S;
  std::array<std::array<simd::Vec<T, S>, L / S>, S> squares;  // [k][square]
  for (int q = 0; q < L / S; ++q) {
    std::array<simd::Vec<T, S>, S> rows;
    for (int r = 0; r < S; ++r) rows[r] = LoadFirst<S, kWidth>(static_cast<const T*>(line(S * q + r)) + First);
    TransposeSquare(rows);
    for (int k = 0; k < kWidth; ++k) squares[k][q] = rows[k];
  }
  for (int k = 0; k < kWidth; ++k) across[First + k] = Joined(squares[k]);
  if constexpr (First + S < K) ReadSquares<K, First + S>(line, across);
}

// Writes samples From .. To - 1 of the lines back, from the square of samples First ..; then the squares
// after it.
template <int From, int To, int First, class Line, class T, int L, std::size_t K>
[[gnu::always_inline]] inline void WriteSquares(Line line, const std::array<simd::Vec<T, L>, K>& across) {
  constexpr int S = kSquare<int(K)>;
  constexpr int kFrom = std::max(From, First), kTo = std::min(To, First + S);
  if constexpr (kFrom < kTo) {
    for (int q = 0; q < L / S; ++q) {
      std::array<simd::Vec<T, S>, S> rows{};
      for (int k = 0; k < S && First + k < int(K); ++k) rows[k] = Part<S>(across[First + k], q);
      TransposeSquare(rows);
      for (int r = 0; r < S; ++r) StoreLanes<kFrom - First, kTo - kFrom>(line(S * q + r) + kFrom, rows[r]);
    }
  }
  if constexpr (First + S < To) WriteSquares<From, To, First + S>(line, across);
}

// A vertical edge: sample k of line i is sample k of the row at line(i). The rows go in squares of K rows of
// K samples, each transposed in registers.
template <int K, int L, class T, class Line>
[[gnu::always_inline]] inline Across<K, L, T> ReadColumns(Line line) {
  static_assert(L % kSquare<K> == 0);
  if constexpr (sizeof(T) == 1 && K == 8 && (L == 8 || L == 16))
    return TransposeByteRows<L>([&](int r) { return simd::Load<8>(static_cast<const T*>(line(r))); });
  else if constexpr (sizeof(T) == 1 && K == 4 && L <= 16)
    return TransposeFourByteRows<L>(line);
  else if constexpr (sizeof(T) == 2 && K == 4 && L % 8 == 0 && L * 2 <= simd::kRegisterBytes)
    return TransposeFourSampleRows<L>(line);
  else if constexpr (kSquaresInHalves<K, L, T>) {
    Across<K, L, T> rows;
    for (int r = 0; r < K; ++r)
      rows[r] = simd::Combine(simd::Load<K>(static_cast<const T*>(line(r))),
                              simd::Load<K>(static_cast<const T*>(line(K + r))));
    TransposeHalves(rows);
    return rows;
  }
  Across<K, L, T> across;
  ReadSquares<K, 0>(line, across);
  return across;
}

// Writes the K samples of every line back to its row.
template <class Line, class T, int L, std::size_t K>
[[gnu::always_inline]] inline void WriteWholeColumns(Line line, const std::array<simd::Vec<T, L>, K>& across) {
  if constexpr (kSquaresInHalves<int(K), L, T>) {
    auto rows = across;
    TransposeHalves(rows);
    for (int r = 0; r < int(K); ++r) {
      simd::Store(line(r), simd::LowerHalf(rows[r]));
      simd::Store(line(int(K) + r), simd::UpperHalf(rows[r]));
    }
    return;
  }
  WriteSquares<0, int(K), 0>(line, across);
}

// Writes samples First .. First + Count - 1 of every line back to the row at line(i). Two or four samples go
// as interleaved pairs or quads, a row at a time; others transposed back in squares. The interleaves stay
// within 16-byte blocks, which in a 32-byte register hold lines 0 .. kBlock - 1 and kBlock .. 2 kBlock - 1.
template <int First, int Count, class Line, class T, int L, std::size_t K>
[[gnu::always_inline]] inline void WriteColumns(Line line, const std::array<simd::Vec<T, L>, K>& across) {
  using namespace simd;
  static_assert(First >= 0 && First + Count <= int(K));
  using Pair = std::conditional_t<sizeof(T) == 1, std::uint16_t, std::uint32_t>;
  using Quad = std::conditional_t<sizeof(T) == 1, std::uint32_t, std::uint64_t>;
  constexpr int kBlock = std::min(L, 16 / int(sizeof(T)));
  // Lane j of `lanes`, the p-th of a block's lanes: the samples of line `offset` + p of that block.
  const auto put = [&](int offset, auto lanes) {
    constexpr int kPerBlock = decltype(lanes)::kN * kBlock / L;
    for (int j = 0; j < decltype(lanes)::kN; ++j) {
      const auto samples = lanes[j];
      std::memcpy(line(j / kPerBlock * kBlock + offset + j % kPerBlock) + First, &samples, sizeof samples);
    }
  };
  const auto lower = [](auto a, auto b) { return InterleaveLowerPerBlock(a, b); };
  const auto upper = [](auto a, auto b) { return InterleaveUpperPerBlock(a, b); };
  if constexpr (Count == 2 && L >= 2) {
    put(0, BitCast<Pair>(lower(across[First], across[First + 1])));
    put(kBlock / 2, BitCast<Pair>(upper(across[First], across[First + 1])));
  } else if constexpr (Count == 4 && L >= 4) {
    const auto a = BitCast<Pair>(lower(across[First], across[First + 1]));
    const auto b = BitCast<Pair>(upper(across[First], across[First + 1]));
    const auto c = BitCast<Pair>(lower(across[First + 2], across[First + 3]));
    const auto d = BitCast<Pair>(upper(across[First + 2], across[First + 3]));
    put(0, BitCast<Quad>(lower(a, c)));
    put(kBlock / 4, BitCast<Quad>(upper(a, c)));
    put(kBlock / 2, BitCast<Quad>(lower(b, d)));
    put(3 * kBlock / 4, BitCast<Quad>(upper(b, d)));
  } else if constexpr (First == 0 && Count == int(K)) {
    WriteWholeColumns(line, across);
  } else {
    WriteSquares<First, First + Count, 0>(line, across);
  }
}

// Eight rows of eight bytes at line(0..7), four bytes across each of two side-by-side edges, as the four
// columns of both: column k of the first edge's bytes in the low half of result k, the second edge's in the
// high half. Three rounds of interleaves transpose the rows; a fourth pairs the edges' columns.
template <class Line>
[[gnu::always_inline]] inline Across<4, 16, std::uint8_t> ReadColumnsOfTwoEdges(Line line) {
  using namespace simd;
  using Bytes = Vec<std::uint8_t, 16>;
  const auto row = [&](int r) { return Bytes{Bytes::Raw(Load<8>(static_cast<const std::uint8_t*>(line(r))).raw)}; };
  // Rows 2j and 2j + 1, byte by byte.
  std::array<Vec<std::uint16_t, 8>, 4> pairs;
  for (int j = 0; j < 4; ++j) pairs[j] = BitCast<std::uint16_t>(InterleaveLower(row(2 * j), row(2 * j + 1)));
  // Rows 4j .. 4j + 3: columns 0..3 in quads[2j], 4..7 in quads[2j + 1].
  std::array<Vec<std::uint32_t, 4>, 4> quads;
  for (int j = 0; j < 2; ++j) {
    quads[2 * j] = BitCast<std::uint32_t>(InterleaveLower(pairs[2 * j], pairs[2 * j + 1]));
    quads[2 * j + 1] = BitCast<std::uint32_t>(InterleaveUpper(pairs[2 * j], pairs[2 * j + 1]));
  }
  // Columns 2c and 2c + 1 of the first edge (h 0) or the second (h 1) in octets[h][c].
  std::array<std::array<Vec<std::uint64_t, 2>, 2>, 2> octets;
  for (int h = 0; h < 2; ++h) {
    octets[h][0] = BitCast<std::uint64_t>(InterleaveLower(quads[h], quads[2 + h]));
    octets[h][1] = BitCast<std::uint64_t>(InterleaveUpper(quads[h], quads[2 + h]));
  }
  Across<4, 16, std::uint8_t> columns;
  for (int c = 0; c < 2; ++c) {
    columns[2 * c] = BitCast<std::uint8_t>(InterleaveLower(octets[0][c], octets[1][c]));
    columns[2 * c + 1] = BitCast<std::uint8_t>(InterleaveUpper(octets[0][c], octets[1][c]));
  }
  return columns;
}

// The inverse: the four columns of both edges written back as the eight rows of eight bytes at line(0..7).
template <class Line>
[[gnu::always_inline]] inline void WriteColumnsOfTwoEdges(Line line, const Across<4, 16, std::uint8_t>& columns) {
  using namespace simd;
  // Columns 2c and 2c + 1 byte by byte: the first edge's rows in pairs[c][0], the second's in pairs[c][1].
  std::array<std::array<Vec<std::uint16_t, 8>, 2>, 2> pairs;
  for (int c = 0; c < 2; ++c) {
    pairs[c][0] = BitCast<std::uint16_t>(InterleaveLower(columns[2 * c], columns[2 * c + 1]));
    pairs[c][1] = BitCast<std::uint16_t>(InterleaveUpper(columns[2 * c], columns[2 * c + 1]));
  }
  // The four bytes of an edge's rows 4g .. 4g + 3 in quads[h][g].
  std::array<std::array<Vec<std::uint32_t, 4>, 2>, 2> quads;
  for (int h = 0; h < 2; ++h) {
    quads[h][0] = BitCast<std::uint32_t>(InterleaveLower(pairs[0][h], pairs[1][h]));
    quads[h][1] = BitCast<std::uint32_t>(InterleaveUpper(pairs[0][h], pairs[1][h]));
  }
  // Rows 4g + 2i and 4g + 2i + 1 of both edges, each a row of eight bytes.
  for (int g = 0; g < 2; ++g) {
    const auto low = BitCast<std::uint8_t>(InterleaveLower(quads[0][g], quads[1][g]));
    const auto high = BitCast<std::uint8_t>(InterleaveUpper(quads[0][g], quads[1][g]));
    StoreHalves(line(4 * g), line(4 * g + 1), low);
    StoreHalves(line(4 * g + 2), line(4 * g + 3), high);
  }
}

// The same for the L rows of `first`.
template <int K, int L, class T>
[[gnu::always_inline]] inline Across<K, L, T> ReadColumns(Plane<const T> first) {
  return ReadColumns<K, L, T>([first](int i) { return first.Row(i); });
}

template <class T, int L, std::size_t K>
[[gnu::always_inline]] inline void WriteColumns(Plane<T> first, const std::array<simd::Vec<T, L>, K>& across) {
  WriteWholeColumns([first](int i) { return first.Row(i); }, across);
}

// The samples across an edge that a filter reads, Before of them before it and After after, and those it
// changes, First .. Last.
template <int Before, int After, int First, int Last>
struct Span {
  static constexpr int kBefore = Before, kLines = Before + After, kFirst = First, kLast = Last;
  static_assert(0 <= First && First <= Last && Last < Before + After && Before + After <= 16);
};

// Eight lines of four 16-bit samples, s[k] holding sample k of each, written back as four bytes at line(0..7),
// narrowed to 0..255: two samples narrowed per pack and paired by two interleaves of bytes and two of words,
// where narrowing each sample on its own leaves its bytes to be moved into place one by one.
template <class Line>
[[gnu::always_inline]] inline void WriteFourNarrowedColumns(Line line,
                                                            const std::array<simd::Vec<std::int16_t, 8>, 4>& s) {
  using namespace simd;
  const auto outer = ClampToBytesPerBlock(s[0], s[2]), inner = ClampToBytesPerBlock(s[1], s[3]);
  const auto first = BitCast<std::uint16_t>(InterleaveLower(outer, inner));  // samples 0 and 1 of each line
  const auto second = BitCast<std::uint16_t>(InterleaveUpper(outer, inner));
  const std::array<Vec<std::uint32_t, 4>, 2> rows = {BitCast<std::uint32_t>(InterleaveLower(first, second)),
                                                     BitCast<std::uint32_t>(InterleaveUpper(first, second))};
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t four = rows[std::size_t(i / 4)][i % 4];
    std::memcpy(line(i), &four, sizeof four);
  }
}

// An edge filter written for lines across an edge, run on an edge of 8-bit samples: `filter` gets the
// Span::kLines samples of up to a register of lines as 16-bit lanes (an array, nearest the first
// sample before the edge first), and samples kFirst .. kLast go back narrowed to 0..255. Horizontal edges lie
// above the row at `edge`, the lines being columns 0 .. Positions - 1; vertical ones left of the column at
// `edge`, the lines being rows 0 .. Positions - 1.
template <bool Vertical, class S, int Positions, class Filter>
[[gnu::always_inline]] inline void FilterAcrossEdge(std::uint8_t* edge, std::ptrdiff_t step, Filter filter) {
  using namespace simd;
  constexpr int kGroup = Positions < kLanes<std::int16_t> ? Positions : kLanes<std::int16_t>;
  constexpr int K = S::kLines;
  const Plane<std::uint8_t> at{edge, step};
  for (int x = 0; x < Positions; x += kGroup) {
    const auto line = [&](int i) { return at.Row(x + i) - S::kBefore; };
    Across<K, kGroup, std::uint8_t> samples;
    if constexpr (Vertical)
      samples = ReadColumns<K, kGroup, std::uint8_t>(line);
    else
      samples = ReadRows<K, kGroup, std::uint8_t>(at.At(x, -S::kBefore));
    std::array<Vec<std::int16_t, kGroup>, K> lines;
    for (int k = 0; k < K; ++k) lines[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(samples[k]));
    filter(lines);
    if constexpr (Vertical && K == 4 && S::kFirst == 0 && S::kLast == 3 && kGroup == 8) {
      WriteFourNarrowedColumns(line, lines);
    } else {
      for (int k = S::kFirst; k <= S::kLast; ++k) samples[k] = ClampToBytes(lines[k]);
      if constexpr (Vertical)
        WriteColumns<S::kFirst, S::kLast - S::kFirst + 1>(line, samples);
      else
        WriteRows<S::kFirst, S::kLast - S::kFirst + 1>(at.At(x, -S::kBefore), samples);
    }
  }
}

}  // namespace zel::edge
