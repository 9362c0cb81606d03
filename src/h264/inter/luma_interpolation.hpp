// H.264 luma sample interpolation (8.4.2.2.1) over the sample type: 16 quarter-sample positions and block
// widths 4, 8, 12 and 16 from one template. 8-bit samples filter in 16-bit lanes, 16-bit samples in 32-bit
// lanes, which is exact for every depth up to 16.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <zelvc/types.h>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "frame/rows.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// The lane type tap sums are formed in.
template <class T>
using TapLane = std::conditional_t<sizeof(T) == 1, std::int16_t, std::int32_t>;

// The largest sample value of a bit depth; depths above 16 clamp as 16 does, depths below 1 to 0.
inline int MaxSampleOfDepth(std::int32_t bitDepth) { return (1 << std::clamp(bitDepth, 0, 16)) - 1; }

namespace luma {

using namespace simd;

// Where samples of at most kNarrowMax (10 bits) are filtered in 16-bit lanes: a half sample's tap sum,
// -10 max..42 max, is held with kBias added, which keeps it within 0..65535 and a multiple of 32 away
// from the true sum.
inline constexpr int kNarrowMax = 1024;
inline constexpr int kBias = 10240;

// The filter (1, -5, 20, 20, -5, 1), unrounded.
template <class V>
V SixTap(const std::array<V, 6>& s) {
  return (((s[2] + s[3]) << 2) - (s[1] + s[4])) * 5 + (s[0] + s[5]);
}

template <class T, int N, class W = TapLane<T>>
auto Samples(const T* p) {
  if constexpr (sizeof(W) == sizeof(T))
    return BitCast<W>(Load<N>(p));
  else
    return Widen<W>(Load<N>(p));
}

template <class T, class W, int N>
auto SixTapAcross(const T* p) {
  const auto at = [p](int x) { return Samples<T, N, W>(p + x); };
  return SixTap(std::array{at(-2), at(-1), at(0), at(1), at(2), at(3)});
}

// Clip((v + (1 << (bits - 1))) >> bits) to 0..max, narrowed to the sample type.
template <class T, int Bits, class V>
auto Rounded(V v, [[maybe_unused]] V max) {
  using W = typename V::Lane;
  if constexpr (sizeof(T) == 1) {
    return ClampToBytes((v + W(1 << (Bits - 1))) >> Bits);
  } else if constexpr (sizeof(W) == 2) {
    static_assert(Bits == 5, "16-bit lanes hold half samples only");
    // Below 2^11 once the bias is off, so that the signed minimum serves, which SSE2 has.
    const auto shifted = BitCast<std::uint16_t>(v + W(kBias + 16)) >> 5;
    using U = decltype(shifted);
    return BitCast<std::uint16_t>(Min(BitCast<W>(SubSaturated(shifted, Splat<U>(kBias >> 5))), max));
  } else {
    return ClampToUint16((v + W(1 << (Bits - 1))) >> Bits, max);
  }
}

// (SixTap(s) + 512) >> 10, clamped, over tap sums. 8-bit tap sums are 16-bit: dividing by 4 twice on the
// way keeps the sum exact in 16 bits.
template <class T, class V>
auto CentreSample(const std::array<V, 6>& s, V max) {
  if constexpr (sizeof(T) == 1) {
    const V outer = s[0] + s[5], middle = s[1] + s[4], inner = s[2] + s[3];
    const V t = ((outer - middle) >> 2) - middle;
    const V mean = (t & inner) + ((t ^ inner) >> 1);
    return ClampToBytes(((mean >> 1) + inner + 32) >> 6);
  } else {
    static_assert(sizeof(typename V::Lane) == 4);
    return Rounded<T, 10>(SixTap(s), max);
  }
}

// Rows a vector of W lanes holds: in 16-bit lanes for 4-wide strips, and for 8-wide ones where a register
// holds two such rows (32 bytes), rows y and y + 1 share one, a row in each half, so that the filters'
// arithmetic, which stays within the halves, covers both.
template <class W, int N>
inline constexpr int kRowsPerVector = sizeof(W) == 2 && (N == 4 || (N == 8 && kRegisterBytes == 32)) ? 2 : 1;

// Rows first and second of a strip of N samples, one in each half of the vector where Rows is 2.
template <class T, class W, int N, int Rows>
auto SamplesOfRows(const T* first, [[maybe_unused]] const T* second) {
  if constexpr (Rows == 1)
    return Samples<T, N, W>(first);
  else if constexpr (sizeof(W) == sizeof(T))
    return BitCast<W>(Combine(Load<N>(first), Load<N>(second)));
  else
    return Widen<W>(Combine(Load<N>(first), Load<N>(second)));
}

// The unrounded horizontal filter of eight outputs in each 16-byte block of `bytes`, which holds the
// samples around them: column c from the block's first output (-2..10) at byte Byte{}(block, c). The taps
// go in byte pairs, one byte shuffle and one pair multiply per two taps: every partial sum lies in
// -1275..10200, so no pair saturates.
template <class W, class Byte, int N>
auto SixTapOfBlocks(Vec<std::uint8_t, N> bytes, Byte) {
  const auto taps = [&bytes]<int J>(std::integral_constant<int, J>, int low, int high) {
    // Columns c and c + 1 for c = x - 2 + 2j beside output x.
    const auto pick = [](std::size_t i) {
      const int block = int(i / 16), c = int(i % 16 / 2) - 2 + 2 * J + int(i % 2);
      return 16 * block + Byte{}(block, c);
    };
    const auto weights = int16_t((low & 0xFF) | high * 256);  // the byte pair, little-endian
    return MulAddBytePairs(Rearrange(bytes, pick), BitCast<int8_t>(Splat<Vec<W, N / 2>>(weights)));
  };
  return taps(std::integral_constant<int, 0>{}, 1, -5) + taps(std::integral_constant<int, 1>{}, 20, 20) +
         taps(std::integral_constant<int, 2>{}, -5, 1);
}

// The unrounded horizontal filter of rows first and second (of first alone where Rows is 1). 8-bit samples
// filter in byte pairs where a register holds two blocks of eight outputs, from the 16 bytes each block
// reads: a 16-wide row's columns -2..13 and 3..18, or a pair of 8-wide rows' columns -2..5 and 3..10.
template <class T, class W, int N, int Rows>
auto SixTapAcrossRows(const T* first, [[maybe_unused]] const T* second) {
  constexpr bool kBytePairs = sizeof(T) == 1 && N * Rows == 16 && kLanes<W> == 16;
  if constexpr (kBytePairs && Rows == 1) {
    const Vec<T, 32> bytes = Combine(Load<16>(first - 2), Load<16>(first + 3));
    return SixTapOfBlocks<W>(bytes, [](int block, int c) { return block == 0 ? c + 2 : c + 5; });
  } else if constexpr (kBytePairs) {
    const auto columns = [](const T* p) { return Combine(Load<8>(p - 2), Load<8>(p + 3)); };
    const Vec<T, 32> bytes = Combine(columns(first), columns(second));
    return SixTapOfBlocks<W>(bytes, [](int, int c) { return c <= 5 ? c + 2 : c + 5; });
  } else if constexpr (sizeof(T) == 1 && N == 4 && Rows == 2 && kByteMultiplyAdd) {
    // A pair of 4-wide rows in byte pairs of columns c and c + 1, the first row's in the lower half: one
    // interleave and one pair multiply per two taps, where widened samples took a widening and an add each.
    using Pairs = Vec<T, 8>;
    // Columns at..at + 3 of a row, each with its right neighbour, as byte pairs.
    const auto pairs = [](const T* row, int at) {
      const auto wide = [](Vec<T, 4> v) { return Pairs{typename Pairs::Raw(v.raw)}; };
      return InterleaveLower(wide(Load<4>(row + at)), wide(Load<4>(row + at + 1)));
    };
    const auto taps = [&](int c, int low, int high) {
      const auto weights = int16_t((low & 0xFF) | high * 256);  // the byte pair, little-endian
      return MulAddBytePairs(Combine(pairs(first, c), pairs(second, c)), BitCast<int8_t>(Splat<Vec<W, 8>>(weights)));
    };
    return taps(-2, 1, -5) + taps(0, 20, 20) + taps(2, -5, 1);
  } else if constexpr (Rows == 1) {
    return SixTapAcross<T, W, N>(first);
  } else {
    const auto at = [&](int x) { return SamplesOfRows<T, W, N, Rows>(first + x, second + x); };
    return SixTap(std::array{at(-2), at(-1), at(0), at(1), at(2), at(3)});
  }
}

// The rows y - 2..y + 3 under a vertical filter at row y: each row is read once as the filter moves down.
// With two rows a vector, entry k holds rows y - 2 + k and y - 1 + k: each step down two rows reads the last
// pair and puts the one before it together from the halves of its neighbours.
template <class V, int Rows>
struct Window {
  std::array<V, 6> rows;

  static V Between(V upper, V lower) { return Slide<V::kN / 2>(upper, lower); }

  template <class ReadRow>
  [[gnu::always_inline]] void Start(ReadRow read) {
    if constexpr (Rows == 1) {
      rows = {read(-2), read(-2), read(-1), read(0), read(1), read(2)};  // the first is shifted out unread
    } else {
      const V top = read(-2), upper = read(-1), lower = read(1);
      rows = {top, top, top, upper, Between(upper, lower), lower};  // the first two are shifted out unread
    }
  }
  template <class ReadRow>
  [[gnu::always_inline]] void Advance(ReadRow read, std::ptrdiff_t y) {
    if constexpr (Rows == 1) {
      rows[0] = rows[1], rows[1] = rows[2], rows[2] = rows[3], rows[3] = rows[4], rows[4] = rows[5];
      rows[5] = read(y + 3);
    } else {
      rows[0] = rows[2], rows[1] = rows[3], rows[2] = rows[4], rows[3] = rows[5];
      rows[5] = read(y + 3);
      rows[4] = Between(rows[3], rows[5]);
    }
  }
};

// One strip of N columns, in lanes of W. Dx, Dy: 0 full, 1 quarter, 2 half sample; a quarter sample averages
// in the neighbour to its right (right = 1) or below (down = 1), which costs only a load offset, so positions
// 1 and 3 share a kernel. Reads columns -2..N+2 and rows -2..height+2 of src where the position filters that
// way, and only the block's own samples where it does not.
template <class T, class W, int N, int Dx, int Dy>
[[gnu::always_inline]] inline void Strip(Plane<const T> src, Plane<T> dst, int height, int maxValue, int right,
                                         int down) {
  constexpr int kRows = kRowsPerVector<W, N>;
  using V = Vec<W, N * kRows>;
  const V max = Splat<V>(W(maxValue));
  const auto nearest = src.At(right, down);
  const auto under = src.At(0, down);
  const auto beside = src.At(right, 0);
  // The centre sample filters the tap sums across rows; the vertical half sample, the samples of a column
  // (of the block's own, or the one to the right where it is averaged with the centre).
  constexpr bool kCentre = (Dx == 2 && Dy != 0) || (Dy == 2 && Dx != 0);
  constexpr bool kColumn = Dy != 0 && Dx != 2;
  const auto across = [&](std::ptrdiff_t y) { return SixTapAcrossRows<T, W, N, kRows>(src.Row(y), src.Row(y + 1)); };
  const auto samples = [&](std::ptrdiff_t y) {
    return SamplesOfRows<T, W, N, kRows>(beside.Row(y), beside.Row(y + 1));
  };
  Window<V, kRows> centre, column;
  const V below = Splat<V>(W(-down));  // a mask: the row below
  if constexpr (kCentre) centre.Start(across);
  if constexpr (kColumn) column.Start(samples);
  for (std::ptrdiff_t y = 0; y < height; y += kRows) {
    if constexpr (kCentre) centre.Advance(across, y);
    if constexpr (kColumn) column.Advance(samples, y);
    const auto full = [&] { return LoadRows<N, kRows>(nearest.At(0, y), 0); };
    // The horizontal half sample of row y + down; the centre's window holds its tap sums.
    const auto horizontal = [&] {
      if constexpr (kCentre)
        return Rounded<T, 5>(Select(below, centre.rows[3], centre.rows[2]), max);
      else
        return Rounded<T, 5>(SixTapAcrossRows<T, W, N, kRows>(under.Row(y), under.Row(y + 1)), max);
    };
    const auto vertical = [&](const auto& window) { return Rounded<T, 5>(SixTap(window.rows), max); };
    const auto middle = [&](const auto& window) { return CentreSample<T>(window.rows, max); };
    const auto store = [&](auto v) {
      if constexpr (kRows == 1)
        Store(dst.Row(y), v);
      else
        StoreHalves(dst.Row(y), dst.Row(y + 1), v);
    };
    if constexpr (Dx == 0 && Dy == 0)
      store(full());
    else if constexpr (Dx == 2 && Dy == 0)
      store(horizontal());
    else if constexpr (Dx == 0 && Dy == 2)
      store(vertical(column));
    else if constexpr (Dx == 2 && Dy == 2)
      store(middle(centre));
    else if constexpr (Dy == 0)
      store(AverageUp(horizontal(), full()));
    else if constexpr (Dx == 0)
      store(AverageUp(vertical(column), full()));
    else if constexpr (Dx == 2)
      store(AverageUp(middle(centre), horizontal()));
    else if constexpr (Dy == 2)
      store(AverageUp(middle(centre), vertical(column)));
    else
      store(AverageUp(horizontal(), vertical(column)));
  }
}

// Strips as wide as a register of W lanes holds, then narrower ones for the rest (12 = 8 + 4).
template <class T, class W, int Width, int Dx, int Dy>
[[gnu::always_inline]] inline void Strips(Plane<const T> src, Plane<T> dst, int height, int maxValue, int right,
                                          int down) {
  constexpr int kMost = kLanes<W>;
  constexpr int kStrip = Width >= kMost ? kMost : Width >= 8 ? 8 : 4;
  Strip<T, W, kStrip, Dx, Dy>(src, dst, height, maxValue, right, down);
  if constexpr (Width > kStrip)
    Strips<T, W, Width - kStrip, Dx, Dy>(src.At(kStrip, 0), dst.At(kStrip, 0), height, maxValue, right, down);
}

// The lanes a position is filtered in: 16-bit for 8-bit samples and for full samples, which are copied; for
// deeper ones 32-bit, or 16-bit when Narrow (samples of at most kNarrowMax) and the position has no centre
// sample, whose sums need 32 bits.
template <class T, bool Narrow, int Dx, int Dy>
using LanesOf = std::conditional_t<sizeof(T) == 1 || (Dx == 0 && Dy == 0) || (Narrow && Dx != 2 && Dy != 2) ||
                                       (Narrow && Dx == 2 && Dy == 0) || (Narrow && Dx == 0 && Dy == 2),
                                   std::int16_t, std::int32_t>;

}  // namespace luma

// The scalar arguments of a luma kernel, in 16 bytes, which travel in two registers: with the two planes every
// argument does, so that a caller can end in the jump to the kernel.
struct LumaShape {
  int height, maxValue, dx, dy;
};

// A Width x height block (an even height up to 16, as strips in 16-bit lanes may go two rows at a time) at
// quarter-sample position (dx, dy), clamped to 0..maxValue (8-bit: to 0..255, maxValue unused); Dx, Dy are
// the kinds of dx, dy (0 full, 1 quarter, 2 half sample). src is the reference sample of the block's first
// output; the source and destination must not overlap. Narrow: samples are at most luma::kNarrowMax.
// Returns StatusOk, so that an export can end in the call.
template <class T, int Width, int Dx, int Dy, bool Narrow = false>
[[gnu::flatten]] ZelStatus InterpolateLuma(Plane<const T> src, Plane<T> dst, LumaShape shape) {
  const auto [height, maxValue, dx, dy] = shape;
  luma::Strips<T, luma::LanesOf<T, Narrow, Dx, Dy>, Width, Dx, Dy>(src, dst, height, maxValue, dx == 3, dy == 3);
  return StatusOk;
}

template <class T>
using LumaKernel = ZelStatus (*)(Plane<const T>, Plane<T>, LumaShape);

// Indexed by LumaKernelIndex: 4 widths x 3 x 3 kinds, and for 16-bit samples as many again for samples of at
// most 10 bits (which share the wide-lane kernel where the lanes are the same).
template <class T>
inline constexpr auto kLumaKernels = KernelTable<sizeof(T) == 1 ? 36 : 72>([]<int I> {
  constexpr int kWidth = 4 * (I / 9 % 4 + 1), kDx = I / 3 % 3, kDy = I % 3;
  constexpr bool kNarrow =
      I >= 36 && !std::is_same_v<luma::LanesOf<T, true, kDx, kDy>, luma::LanesOf<T, false, kDx, kDy>>;
  return LumaKernel<T>(&InterpolateLuma<T, kWidth, kDx, kDy, kNarrow>);
});

// Width 4, 8, 12 or 16; dx, dy 0..3; maxValue the largest sample value.
template <class T>
int LumaKernelIndex(int width, int dx, int dy, int maxValue) {
  const bool narrow = sizeof(T) == 2 && maxValue <= luma::kNarrowMax;
  const auto kind = [](int d) { return d == 3 ? 1 : d; };
  return 36 * narrow + 9 * (width / 4 - 1) + 3 * kind(dx) + kind(dy);
}

}  // namespace zel::h264
