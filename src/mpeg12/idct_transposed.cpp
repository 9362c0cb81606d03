// The inverse DCT of transposed coefficient blocks, in 16.16 fixed point with fixed roundings.
#include <zelvc/mpeg12.h>

#include <algorithm>
#include <array>
#include <type_traits>

#include "frame/plane.hpp"
#include "mpeg12/idct_factors.hpp"
#include "simd/vec.hpp"

namespace zel::mpeg12 {
namespace {

using namespace simd;

// Where a register holds eight 32-bit lanes, a row's products are 32-bit multiplies, one instruction for
// eight. Elsewhere 32-bit multiplies are slow (SSE2 has none for four lanes), and the same values come
// from pairs of 16-bit products summed into 32 bits.
constexpr bool kRowMultiply = kLanes<std::int32_t> >= 8;

// ---- 32-bit rows ----

constexpr int kLanes32 = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;
using V = Vec<std::int32_t, kLanes32>;
constexpr int kStrips = 8 / kLanes32;
using Row32 = std::array<V, kStrips>;  // eight 32-bit values in strips of a register
using Block32 = std::array<Row32, 8>;

// A factor of the table of pass 0 or 1, loaded as the multiplies' memory operand.
template <std::int32_t kFactor>
[[gnu::always_inline]] inline V Factor(int pass) {
  constexpr auto i =
      std::size_t(std::find(kIdctFactorValues.begin(), kIdctFactorValues.end(), kFactor) - kIdctFactorValues.begin());
  static_assert(i < kIdctFactorValues.size(), "a factor of the table");
  return Load<kLanes32>(kIdctFactorLanes[std::size_t(pass)][i].data());
}

// Twice the orthonormal 1-D inverse DCT in units of 1/65536, then (y + bias) >> shift, in place on the
// eight rows of a strip. 32-bit, wrapping. The even half is finished before the odd one starts, which keeps
// few values live at once. Both halves share products between outputs: the factors of the shared terms are
// sums and differences of the k's, so the results are those of the plain sums of products for every input,
// with 14 multiplies where those take 22.
// With kUpperZero, inputs 4..7 are zero and not read.
template <std::int32_t kBias, int kShift, bool kUpperZero>
[[gnu::always_inline]] inline void Pass32(Block32& rows, int s) {
  const int pass = kShift == 16 ? 0 : 1;
  const auto out = [](V y) { return (y + kBias) >> kShift; };
  const auto in = [&](int r) { return kUpperZero && r > 3 ? Zero<V>() : rows[r][s]; };
  const V x0 = in(0), x2 = in(2), x4 = in(4), x6 = in(6);
  const V a0 = (x0 + x4) * Factor<k4>(pass), a1 = (x0 - x4) * Factor<k4>(pass);
  // b0 = x2 k2 + x6 k6, b1 = x2 k6 - x6 k2
  const V b = (x2 + x6) * Factor<k6>(pass), b0 = b + x2 * Factor<k2 - k6>(pass), b1 = b - x6 * Factor<k2 + k6>(pass);
  const V e0 = a0 + b0, e1 = a1 + b1, e2 = a1 - b1, e3 = a0 - b0;
  // o0 = x1 k1 + x3 k3 + x5 k5 + x7 k7, o1 = x1 k3 - x3 k7 - x5 k1 - x7 k5,
  // o2 = x1 k5 - x3 k1 + x5 k7 + x7 k3, o3 = x1 k7 - x3 k5 + x5 k3 - x7 k1
  const V x1 = in(1), x3 = in(3), x5 = in(5), x7 = in(7);
  const V all = (x1 + x3 + x5 + x7) * Factor<k3>(pass);
  const V z17 = (x1 + x7) * Factor<k7 - k3>(pass), z35 = (x3 + x5) * Factor<-k1 - k3>(pass);
  const V z37 = (x3 + x7) * Factor<-k3 - k5>(pass) + all, z15 = (x1 + x5) * Factor<k5 - k3>(pass) + all;
  const V o0 = x1 * Factor<k1 + k3 - k5 - k7>(pass) + z17 + z15;
  rows[0][s] = out(e0 + o0);
  rows[7][s] = out(e0 - o0);
  const V o1 = x3 * Factor<k1 + k3 + k5 - k7>(pass) + z35 + z37;
  rows[1][s] = out(e1 + o1);
  rows[6][s] = out(e1 - o1);
  const V o2 = x5 * Factor<k1 + k3 - k5 + k7>(pass) + z35 + z15;
  rows[2][s] = out(e2 + o2);
  rows[5][s] = out(e2 - o2);
  const V o3 = x7 * Factor<-k1 + k3 + k5 - k7>(pass) + z17 + z37;
  rows[3][s] = out(e3 + o3);
  rows[4][s] = out(e3 - o3);
}

[[gnu::always_inline]] inline Block32 Transposed(const Block32& m) {
  Block32 t;
  for (int bi = 0; bi < kStrips; ++bi) {
    for (int bj = 0; bj < kStrips; ++bj) {
      std::array<V, kLanes32> square;
      for (int i = 0; i < kLanes32; ++i) square[i] = m[bi * kLanes32 + i][bj];
      Transpose(square);
      for (int i = 0; i < kLanes32; ++i) t[bj * kLanes32 + i][bi] = square[i];
    }
  }
  return t;
}

constexpr std::int32_t kFirstFour32[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// Output rows of the transform: rows[y] holds the values of row y, columns in order. Element 8r + c of the
// source holds horizontal frequency r and vertical frequency c; with `reduced`, only r, c < 4 count.
template <bool kReduced>
[[gnu::always_inline]] inline Block32 Transform32(const std::int16_t* src) {
  Block32 coefficients{};
  for (int r = 0; r < (kReduced ? 4 : 8); ++r) {
    for (int s = 0; s < (kReduced ? (4 + kLanes32 - 1) / kLanes32 : kStrips); ++s) {
      coefficients[r][s] = Widen<std::int32_t>(Load<kLanes32>(src + 8 * r + kLanes32 * s));
      if (kReduced && kLanes32 > 4) coefficients[r][s] = coefficients[r][s] & Load<kLanes32>(kFirstFour32);
    }
  }
  // The first pass runs down each vertical frequency's horizontal frequencies: row r of `coefficients` is
  // frequency r, lanes the vertical frequencies; its outputs are the horizontal positions.
  for (int s = 0; s < kStrips; ++s) Pass32<0x8000, 16, kReduced>(coefficients, s);
  Block32 rows = Transposed(coefficients);
  // One half plus one eighth of an output unit.
  for (int s = 0; s < kStrips; ++s) Pass32<0x28000, 18, kReduced>(rows, s);
  return rows;
}

// ---- 16-bit rows and pairs of products ----

using H = Vec<std::int16_t, 8>;    // a row of eight values
using Block16 = std::array<H, 8>;  // eight rows

// The 32-bit sums of a row, columns 0..3 and 4..7.
struct Sums {
  Vec<std::int32_t, 4> low, high;
  Sums operator+(Sums b) const { return {low + b.low, high + b.high}; }
  Sums operator-(Sums b) const { return {low - b.low, high - b.high}; }
};

// 65536 cos(k pi / 16), rounded down, as signed 16-bit factors: those of 32768 and up less 65536. A
// product x c is then, modulo 2^32, x (c - 65536) + x 2^16, and the second term only adds x to the upper
// half of the sum; those additions are made on 16-bit lanes (`Pass16`).
constexpr std::int16_t c1 = 64276 - 65536, c2 = 60547 - 65536, c3 = 54491 - 65536, c4 = 46340 - 65536,
                       c5 = 36409 - 65536, c6 = 25079, c7 = 12785;

// Rows a and b paired lane by lane, for MulAddPairs: columns 0..3, then 4..7.
using Pairs = std::array<H, 2>;
template <class R>
[[gnu::always_inline]] inline Pairs Paired(R a, R b) {
  return {InterleaveLower(a, b), InterleaveUpper(a, b)};
}

// ka a + kb b for the pairs (a, b), in 32-bit lanes, wrapping.
template <std::int16_t ka, std::int16_t kb>
[[gnu::always_inline]] inline Sums Dot(Pairs p) {
  constexpr std::int32_t k = std::int32_t(std::uint16_t(ka) | std::uint32_t(std::uint16_t(kb)) << 16);
  const H factors = BitCast<std::int16_t>(Splat<Vec<std::int32_t, 4>>(k));
  return {MulAddPairs(p[0], factors), MulAddPairs(p[1], factors)};
}

// The upper 16 bits of each sum plus the bias.
template <std::int32_t kBias>
[[gnu::always_inline]] inline H Upper(Sums y) {
  return UpperHalves(y.low + kBias, y.high + kBias);
}

// Twice the orthonormal 1-D inverse DCT in units of 1/65536, then (y + bias) >> shift, in place on the
// eight rows: 32-bit and wrapping, the same values as with the full factors. y's upper 16 bits are the
// upper half of the sum with the small factors, plus `up` (the inputs whose factor lost 65536, with its
// sign) on 16-bit lanes; the lower half of y needs no correction.
// With kUpperZero, inputs 4..7 are zero and not read.
template <std::int32_t kBias, int kShift, bool kUpperZero>
[[gnu::always_inline]] inline void Pass16(Block16& rows) {
  static_assert(kShift >= 16);
  const auto out = [](Sums y, H up) { return (Upper<kBias>(y) + up) >> (kShift - 16); };
  const auto in = [&](int r) { return kUpperZero && r > 3 ? Zero<H>() : rows[r]; };
  const H x0 = in(0), x2 = in(2), x4 = in(4), x6 = in(6);
  const Pairs p04 = Paired(x0, x4), p26 = Paired(x2, x6);
  const Sums a0 = Dot<c4, c4>(p04), a1 = Dot<c4, -c4>(p04);
  const Sums b0 = Dot<c2, c6>(p26), b1 = Dot<c6, -c2>(p26);
  const Sums e0 = a0 + b0, e1 = a1 + b1, e2 = a1 - b1, e3 = a0 - b0;
  const H ua0 = x0 + x4, ua1 = x0 - x4;
  const H ue0 = ua0 + x2, ue1 = ua1 - x6, ue2 = ua1 + x6, ue3 = ua0 - x2;
  const H x1 = in(1), x3 = in(3), x5 = in(5), x7 = in(7);
  const Pairs p13 = Paired(x1, x3), p57 = Paired(x5, x7);
  const Sums o0 = Dot<c1, c3>(p13) + Dot<c5, c7>(p57);
  const H uo0 = x1 + x3 + x5;
  rows[0] = out(e0 + o0, ue0 + uo0);
  rows[7] = out(e0 - o0, ue0 - uo0);
  const Sums o1 = Dot<c3, -c7>(p13) + Dot<-c1, -c5>(p57);
  const H uo1 = x1 - x5 - x7;
  rows[1] = out(e1 + o1, ue1 + uo1);
  rows[6] = out(e1 - o1, ue1 - uo1);
  const Sums o2 = Dot<c5, -c1>(p13) + Dot<c7, c3>(p57);
  const H uo2 = x1 - x3 + x7;
  rows[2] = out(e2 + o2, ue2 + uo2);
  rows[5] = out(e2 - o2, ue2 - uo2);
  const Sums o3 = Dot<c7, -c5>(p13) + Dot<c3, -c1>(p57);
  const H uo3 = x5 - x3 - x7;
  rows[3] = out(e3 + o3, ue3 + uo3);
  rows[4] = out(e3 - o3, ue3 - uo3);
}

constexpr std::int16_t kFirstFour16[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// Output rows of the transform: rows[y] holds the values of row y, columns in order. Element 8r + c of the
// source holds horizontal frequency r and vertical frequency c; with `reduced`, only r, c < 4 count.
template <bool kReduced>
Block16 Transform16(const std::int16_t* src) {
  Block16 rows{};
  for (int r = 0; r < (kReduced ? 4 : 8); ++r) {
    rows[r] = Load<8>(src + 8 * r);
    if (kReduced) rows[r] = rows[r] & Load<8>(kFirstFour16);
  }
  // The first pass runs down each vertical frequency's horizontal frequencies: row r is frequency r, lanes
  // the vertical frequencies; its outputs are the horizontal positions.
  Pass16<0x8000, 16, kReduced>(rows);
  Transpose(rows);
  // One half plus one eighth of an output unit.
  Pass16<0x28000, 18, kReduced>(rows);
  return rows;
}

using Row = std::conditional_t<kRowMultiply, Row32, H>;
using Block = std::array<Row, 8>;

// The strips of a row of 16-bit values as one vector.
template <std::size_t M>
Vec<std::int16_t, 8> Joined(const std::array<Vec<std::int16_t, 8 / M>, M>& strips) {
  if constexpr (M == 1) {
    return strips[0];
  } else {
    return Combine(strips[0], strips[1]);
  }
}

template <bool kReduced>
[[gnu::always_inline]] inline Block Transform(const std::int16_t* src) {
  if constexpr (kRowMultiply)
    return Transform32<kReduced>(src);
  else
    return Transform16<kReduced>(src);
}

// DC only: the DC divided by 8, truncated (not the transform of a lone DC); the 16-bit forms give a zero
// block for a negative lastPos.
template <class T, class R = Row>
R DcRow(const std::int16_t* src, std::int32_t lastPos) {
  const std::int16_t dc = std::int16_t(lastPos < 0 && !std::is_same_v<T, std::uint8_t> ? 0 : src[0] / 8);
  if constexpr (std::is_same_v<R, H>) {
    return Splat<H>(dc);
  } else {
    R flat;
    flat.fill(Splat<V>(dc));
    return flat;
  }
}

// Values clamped to 0..255 as bytes, or to -256..255 as 16-bit values.
template <class T, int N>
Vec<T, N> Narrowed(Vec<std::int16_t, N> values) {
  using W = Vec<std::int16_t, N>;
  if constexpr (std::is_same_v<T, std::uint8_t>)
    return ClampToBytes(values);
  else
    return Clamp(values, Splat<W>(-256), Splat<W>(255));
}
template <class T>
Vec<T, 8> Narrowed(const Row32& row) {
  std::array<Vec<std::int16_t, kLanes32>, kStrips> strips;  // the outputs lie in -8192..8191
  for (int s = 0; s < kStrips; ++s) strips[s] = SaturateToInt16(row[s]);
  return Narrowed<T>(Joined(strips));
}

// Output rows y and y + 1. Where a row is one register of 32-bit values, the two are narrowed together, one
// pack (and one more for bytes) serving both.
template <class T, class R>
[[gnu::always_inline]] inline void StoreRows(const Plane<T>& out, int y, const R& a, const R& b) {
  if constexpr (std::is_same_v<R, Row32> && kStrips == 1) {
    const auto both = Narrowed<T>(SaturateToInt16(a[0], b[0]));  // the outputs lie in -8192..8191
    StoreHalves(out.Row(y), out.Row(y + 1), both);
  } else {
    Store(out.Row(y), Narrowed<T>(a));
    Store(out.Row(y + 1), Narrowed<T>(b));
  }
}

// Output rows y .. y + 3 as bytes, where a row is one register of 32-bit values: packs within 16-byte blocks
// leave columns 0..3 of the four rows in the lower block and 4..7 in the upper, which one interleave of
// 32-bit lanes rejoins two rows at a time. Three packs, an extraction and two interleaves for four rows, where
// narrowing two rows in order takes a lane exchange and an extraction for each pair.
[[gnu::always_inline]] inline void StoreFourByteRows(const Plane<std::uint8_t>& out, int y, const Block32& rows) {
  // The outputs lie in -8192..8191.
  const auto bytes = ClampToBytesPerBlock(SaturateToInt16PerBlock(rows[y][0], rows[y + 1][0]),
                                          SaturateToInt16PerBlock(rows[y + 2][0], rows[y + 3][0]));
  const auto low = BitCast<std::uint32_t>(LowerHalf(bytes)), high = BitCast<std::uint32_t>(UpperHalf(bytes));
  StoreHalves(out.Row(y), out.Row(y + 1), BitCast<std::uint8_t>(InterleaveLower(low, high)));
  StoreHalves(out.Row(y + 2), out.Row(y + 3), BitCast<std::uint8_t>(InterleaveUpper(low, high)));
}

template <class T>
ZelStatus One(const std::int16_t* src, T* dst, std::int32_t dstStep, std::int32_t lastPos) {
  if (!src || !dst) return StatusNullPointer;
  if (dstStep < 1) return StatusBadStep;
  const auto out = Plane<T>::Bytes(dst, dstStep);
  if (lastPos > 0) {
    const Block rows = lastPos > 9 ? Transform<false>(src) : Transform<true>(src);
    if constexpr (std::is_same_v<T, std::uint8_t> && std::is_same_v<Row, Row32> && kStrips == 1) {
      for (int y = 0; y < 8; y += 4) StoreFourByteRows(out, y, rows);
    } else {
      for (int y = 0; y < 8; y += 2) StoreRows(out, y, rows[y], rows[y + 1]);
    }
  } else {
    const auto flat = Narrowed<T>(DcRow<T>(src, lastPos));
    for (int y = 0; y < 8; ++y) Store(out.Row(y), flat);
  }
  return StatusOk;
}

// The U block into the even values of each row, the V block into the odd ones.
template <class T>
ZelStatus Pair(const std::int16_t* srcU, const std::int16_t* srcV, T* dst, std::int32_t dstStep, std::int32_t lastPosU,
               std::int32_t lastPosV) {
  if (!srcU || !srcV || !dst) return StatusNullPointer;
  if (dstStep < 1) return StatusBadStep;
  const auto out = Plane<T>::Bytes(dst, dstStep);
  const auto rows = [](const std::int16_t* src, std::int32_t lastPos) {
    if (lastPos > 9) return Transform<false>(src);
    if (lastPos > 0) return Transform<true>(src);
    Block flat;
    flat.fill(DcRow<T>(src, lastPos));
    return flat;
  };
  const Block u = rows(srcU, lastPosU), v = rows(srcV, lastPosV);
  for (int y = 0; y < 8; ++y) {
    const auto a = Narrowed<T>(u[y]), b = Narrowed<T>(v[y]);
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      const auto none = Zero<Vec<T, 8>>();
      Store(out.Row(y), InterleaveLower(Combine(a, none), Combine(b, none)));
    } else {
      Store(out.Row(y), InterleaveLower(a, b));
      Store(out.Row(y) + 8, InterleaveUpper(a, b));
    }
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::mpeg12

ZelStatus zeliDCT8x8Inv_AANTransposed_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t lastPos) {
  return zel::mpeg12::One(pSrc, pDst, dstStep, lastPos);
}

ZelStatus zeliDCT8x8Inv_AANTransposed_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t lastPos) {
  return zel::mpeg12::One(pSrc, pDst, dstStep, lastPos);
}

ZelStatus zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst,
                                                  int32_t dstStep, int32_t lastPosU, int32_t lastPosV) {
  return zel::mpeg12::Pair(pSrcU, pSrcV, pDst, dstStep, lastPosU, lastPosV);
}

ZelStatus zeliDCT8x8Inv_AANTransposed_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst,
                                                int32_t dstStep, int32_t lastPosU, int32_t lastPosV) {
  return zel::mpeg12::Pair(pSrcU, pSrcV, pDst, dstStep, lastPosU, lastPosV);
}
