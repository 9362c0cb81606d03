// The inverse DCT of transposed coefficient blocks, in 16.16 fixed point with fixed roundings.
#include <zelvc/mpeg12.h>

#include <array>
#include <type_traits>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::mpeg12 {
namespace {

using namespace simd;

constexpr int kLanes32 = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;
using V = Vec<std::int32_t, kLanes32>;
constexpr int kStrips = 8 / kLanes32;
using Row = std::array<V, kStrips>;  // eight 32-bit values in strips of a register
using Block = std::array<Row, 8>;

// 65536 cos(k pi / 16), rounded down.
constexpr std::int32_t c1 = 64276, c2 = 60547, c3 = 54491, c4 = 46340, c5 = 36409, c6 = 25079, c7 = 12785;

// Twice the orthonormal 1-D inverse DCT in units of 1/65536, then (y + bias) >> shift, in place on the
// eight rows of a strip. 32-bit, wrapping. The even half is finished before the odd one starts, which keeps
// few values live at once.
// With kUpperZero, inputs 4..7 are zero and not read.
template <std::int32_t kBias, int kShift, bool kUpperZero>
[[gnu::always_inline]] inline void Pass(Block& rows, int s) {
  const auto out = [](V y) { return (y + kBias) >> kShift; };
  const auto in = [&](int r) { return kUpperZero && r > 3 ? Zero<V>() : rows[r][s]; };
  const V x0 = in(0), x2 = in(2), x4 = in(4), x6 = in(6);
  const V a0 = (x0 + x4) * c4, a1 = (x0 - x4) * c4;
  const V b0 = x2 * c2 + x6 * c6, b1 = x2 * c6 - x6 * c2;
  const V e0 = a0 + b0, e1 = a1 + b1, e2 = a1 - b1, e3 = a0 - b0;
  const V x1 = in(1), x3 = in(3), x5 = in(5), x7 = in(7);
  const V o0 = x1 * c1 + x3 * c3 + x5 * c5 + x7 * c7;
  rows[0][s] = out(e0 + o0);
  rows[7][s] = out(e0 - o0);
  const V o1 = x1 * c3 - x3 * c7 - x5 * c1 - x7 * c5;
  rows[1][s] = out(e1 + o1);
  rows[6][s] = out(e1 - o1);
  const V o2 = x1 * c5 - x3 * c1 + x5 * c7 + x7 * c3;
  rows[2][s] = out(e2 + o2);
  rows[5][s] = out(e2 - o2);
  const V o3 = x1 * c7 - x3 * c5 + x5 * c3 - x7 * c1;
  rows[3][s] = out(e3 + o3);
  rows[4][s] = out(e3 - o3);
}

[[gnu::always_inline]] inline Block Transposed(const Block& m) {
  Block t;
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

constexpr std::int32_t kFirstFour[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// Output rows of the transform: rows[y] holds the values of row y, columns in order. Element 8r + c of the
// source holds horizontal frequency r and vertical frequency c; with `reduced`, only r, c < 4 count.
template <bool kReduced>
Block Transform(const std::int16_t* src) {
  Block coefficients{};
  for (int r = 0; r < (kReduced ? 4 : 8); ++r) {
    for (int s = 0; s < (kReduced ? (4 + kLanes32 - 1) / kLanes32 : kStrips); ++s) {
      coefficients[r][s] = Widen<std::int32_t>(Load<kLanes32>(src + 8 * r + kLanes32 * s));
      if (kReduced && kLanes32 > 4) coefficients[r][s] = coefficients[r][s] & Load<kLanes32>(kFirstFour);
    }
  }
  // The first pass runs down each vertical frequency's horizontal frequencies: row r of `coefficients` is
  // frequency r, lanes the vertical frequencies; its outputs are the horizontal positions.
  for (int s = 0; s < kStrips; ++s) Pass<0x8000, 16, kReduced>(coefficients, s);
  Block rows = Transposed(coefficients);
  // One half plus one eighth of an output unit.
  for (int s = 0; s < kStrips; ++s) Pass<0x28000, 18, kReduced>(rows, s);
  return rows;
}

// DC only: the DC divided by 8, truncated (not the transform of a lone DC); the 16-bit forms give a zero
// block for a negative lastPos.
template <class T>
Row DcRow(const std::int16_t* src, std::int32_t lastPos) {
  Row flat;
  flat.fill(Splat<V>(lastPos < 0 && !std::is_same_v<T, std::uint8_t> ? 0 : src[0] / 8));
  return flat;
}

// The strips of a row of 16-bit values as one vector.
template <std::size_t M>
Vec<std::int16_t, 8> Joined(const std::array<Vec<std::int16_t, 8 / M>, M>& strips) {
  if constexpr (M == 1) {
    return strips[0];
  } else {
    return Combine(strips[0], strips[1]);
  }
}

// A row clamped to 0..255 as bytes, or to -256..255 as 16-bit values.
template <class T>
Vec<T, 8> Narrowed(const Row& row) {
  constexpr std::int32_t low = std::is_same_v<T, std::uint8_t> ? 0 : -256;
  std::array<Vec<std::int16_t, kLanes32>, kStrips> strips;
  for (int s = 0; s < kStrips; ++s) strips[s] = SaturateToInt16(Clamp(row[s], Splat<V>(low), Splat<V>(255)));
  const Vec<std::int16_t, 8> values = Joined(strips);
  if constexpr (std::is_same_v<T, std::uint8_t>)
    return ClampToBytes(values);
  else
    return values;
}

template <class T>
ZelStatus One(const std::int16_t* src, T* dst, std::int32_t dstStep, std::int32_t lastPos) {
  if (!src || !dst) return StatusNullPointer;
  if (dstStep < 1) return StatusBadStep;
  const auto out = Plane<T>::Bytes(dst, dstStep);
  if (lastPos > 0) {
    const Block rows = lastPos > 9 ? Transform<false>(src) : Transform<true>(src);
    for (int y = 0; y < 8; ++y) Store(out.Row(y), Narrowed<T>(rows[y]));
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
