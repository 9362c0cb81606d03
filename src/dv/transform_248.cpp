// The DV 2-4-8 transforms (IEC 61834-2): the lines of a block taken as four pairs, a 4-point vertical
// transform of the pair sums and another of the pair differences, and an 8-point horizontal transform.
#include <zelvc/dv.h>

#include <array>

#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

using Row = Vec<int16_t, 8>;
using Block = std::array<Row, 8>;
// 32-bit lanes of the eight 16-bit lanes of a row: all of them in one register, or half of them.
constexpr int kWide = kLanes<int32_t> < 8 ? kLanes<int32_t> : 8;
using Wide = Vec<int32_t, kWide>;
using WideBlock = std::array<Wide, 8>;

[[gnu::always_inline]] inline Block LoadBlock(const int16_t* p) {
  Block b;
  for (int r = 0; r < 8; ++r) b[r] = Load<8>(p + 8 * r);
  return b;
}

// Applies a 32-bit stage to the eight vectors, lane by lane, and wraps its results to 16 bits; the rows are
// widened whole or in halves, as the register holds them.
template <class Stage, int Parts = 8 / kWide>
[[gnu::always_inline]] inline Block Lanewise(const Block& in, Stage stage) {
  using Part = std::array<Vec<int32_t, 8 / Parts>, 8>;
  Block out;
  if constexpr (Parts == 1) {
    Part x;
    for (int k = 0; k < 8; ++k) x[k] = Widen<int32_t>(in[k]);
    const Part y = stage(x);
    for (int k = 0; k < 8; ++k) out[k] = Truncate<std::int16_t>(y[k]);
  } else {
    Part low, high;
    for (int k = 0; k < 8; ++k) {
      low[k] = Widen<int32_t>(LowerHalf(in[k]));
      high[k] = Widen<int32_t>(UpperHalf(in[k]));
    }
    const Part a = stage(low), b = stage(high);
    for (int k = 0; k < 8; ++k) out[k] = Combine(Truncate<std::int16_t>(a[k]), Truncate<std::int16_t>(b[k]));
  }
  return out;
}

// Where a row's 32-bit lanes fill a register, the block stays in them from stage to stage, each stage's
// results wrapped to 16 bits within their lanes: the same values as narrowing, without the narrowing and
// widening around each transpose.
template <int W>
using WideRows = std::array<Vec<int32_t, W>, 8>;

template <int W>
[[gnu::always_inline]] inline WideRows<W> LoadWide(const int16_t* p) {
  WideRows<W> x;
  for (int r = 0; r < 8; ++r) x[r] = Widen<int32_t>(Load<8>(p + 8 * r));
  return x;
}

// The 16-bit wrap of each lane, sign-extended.
template <int W>
[[gnu::always_inline]] inline Vec<int32_t, W> Wrapped(Vec<int32_t, W> v) {
  return v << 16 >> 16;
}

// Rows 2k and 2k + 1 narrowed with the wrap to one vector each.
template <int W>
[[gnu::always_inline]] inline void StoreWrapped(int16_t* p, const WideRows<W>& x) {
  for (int r = 0; r < 8; r += 2) Store(p + 8 * r, Truncate<std::int16_t>(x[r], x[r + 1]));
}

// wx x + wy y for lanes x and y in the 16-bit range: one pair multiply-add where the target has one.
[[gnu::always_inline]] inline Wide Dot(Wide x, Wide y, Wide wx, Wide wy) {
  if constexpr (kPairMultiplyAdd)
    return MulAddPairs(SaturateToInt16Interleaved(x, y), BitCast<int16_t>((wx & 0xFFFF) | (wy << 16)));
  else
    return x * wx + y * wy;
}

[[gnu::always_inline]] inline Wide Dot(Wide x, Wide y, int32_t wx, int32_t wy) {
  return Dot(x, y, Splat<Wide>(wx), Splat<Wide>(wy));
}

// w (x - y) for lanes x and y in the 16-bit range.
[[gnu::always_inline]] inline Wide TimesDifference(Wide w, Wide x, Wide y) {
  if constexpr (kPairMultiplyAdd)
    return Dot(x, y, w, -w);
  else
    return w * (x - y);
}

// Lanes of even rows take `even`, of odd rows `odd`.
Wide Alternating(int32_t even, int32_t odd) {
  Wide v;
  for (int i = 0; i < kWide; ++i) v.raw[i] = i % 2 ? odd : even;
  return v;
}

// ---- Forward ----

// tan(pi/8) in 2^16 fixed point, rounded.
Wide Tan(Wide v) { return (v * 27146 + 32768) >> 16; }

[[gnu::always_inline]] inline void Forward4(Wide u0, Wide u1, Wide u2, Wide u3, Wide* out) {
  const Wide a = u0 + u3, b = u1 + u2, c = u0 - u3, d = u1 - u2;
  out[0] = a + b;
  out[1] = c + Tan(d);
  out[2] = a - b;
  out[3] = Tan(c) - d;
}

// Lines paired: rows 0..3 the pair sums, rows 4..7 the differences, each through the 4-point stage.
WideBlock ForwardVertical(const WideBlock& x) {
  WideBlock out;
  Forward4(x[0] + x[1], x[2] + x[3], x[4] + x[5], x[6] + x[7], &out[0]);
  Forward4(x[0] - x[1], x[2] - x[3], x[4] - x[5], x[6] - x[7], &out[4]);
  return out;
}

// On columns of the intermediate block (lanes are rows): even rows scale by the constants of a sum's
// frequency, odd rows by those of a difference's.
WideBlock ForwardHorizontal(const WideBlock& c) {
  const Wide g = Alternating(8192, 10703);
  const Wide o1 = Alternating(11363, 14846), o3 = Alternating(9633, 12586), o5 = Alternating(6436, 8410),
             o7 = Alternating(2260, 2953);
  const Wide e1 = Alternating(10703, 13985), e2 = Alternating(4433, 5793);
  Wide b[4];
  for (int k = 0; k < 4; ++k) b[k] = c[k] + c[7 - k];
  // w a_k, a_k = c_k - c_(7-k).
  const auto a = [&](Wide w, int k) { return TimesDifference(w, c[k], c[7 - k]); };
  const auto round = [](Wide v) { return (v + 32768) >> 16; };
  WideBlock out;
  out[0] = round(g * (b[0] + b[1] + b[2] + b[3]));
  out[1] = round(a(o1, 0) + a(o3, 1) + a(o5, 2) + a(o7, 3));
  out[2] = round(e1 * (b[0] - b[3]) + e2 * (b[1] - b[2]));
  out[3] = round(a(o3, 0) - a(o7, 1) - a(o1, 2) - a(o5, 3));
  out[4] = round(g * (b[0] - b[1] - b[2] + b[3]));
  out[5] = round(a(o5, 0) - a(o1, 1) + a(o7, 2) + a(o3, 3));
  out[6] = round(e2 * (b[0] - b[3]) - e1 * (b[1] - b[2]));
  out[7] = round(a(o7, 0) - a(o5, 1) + a(o3, 2) - a(o1, 3));
  return out;
}

template <int W = kWide>
[[gnu::flatten]] void Forward(int16_t* p) {
  if constexpr (W == 8) {
    WideRows<W> x = ForwardVertical(LoadWide<W>(p));
    for (auto& v : x) v = Wrapped(v);
    Transpose(x);
    x = ForwardHorizontal(x);
    Transpose(x);
    StoreWrapped(p, x);
  } else {
    Block b = Lanewise(LoadBlock(p), ForwardVertical);
    Transpose(b);
    b = Lanewise(b, ForwardHorizontal);
    Transpose(b);
    for (int r = 0; r < 8; ++r) Store(p + 8 * r, b[r]);
  }
}

// ---- Inverse ----

// On columns of the coefficient block (lanes are rows), 2^14 fixed point.
WideBlock InverseHorizontal(const WideBlock& x) {
  const Wide a = Dot(x[1], x[7], 22725, 4520), b = Dot(x[1], x[7], 4520, -22725);
  const Wide c = Dot(x[3], x[5], 19265, 12872), d = Dot(x[3], x[5], -12872, 19265);
  Wide o[4];
  o[0] = a + c;
  o[3] = b + d;
  o[1] = (((a + b - c - d + 1024) >> 11) * 11585) >> 3;
  o[2] = (((a - b - c + d + 1024) >> 11) * 11585) >> 3;
  const Wide f = Dot(x[2], x[6], 21406, 8866), g = Dot(x[2], x[6], 8866, -21406);
  const Wide sum = (x[0] + x[4]) * 16384, difference = (x[0] - x[4]) * 16384;
  const Wide e[4] = {sum + f, difference + g, difference - g, sum - f};
  WideBlock y;
  for (int j = 0; j < 4; ++j) {
    y[j] = (e[j] + o[j] + 8192) >> 14;
    y[7 - j] = (e[j] - o[j] + 8192) >> 14;
  }
  return y;
}

[[gnu::always_inline]] inline void Inverse4(const Wide* x, Wide* z) {
  const Wide p = x[0] * 16384, q = x[2] * 16384;
  const Wide f = Dot(x[1], x[3], 21406, 8866), g = Dot(x[1], x[3], 8866, -21406);
  z[0] = (p + q + f + 65536) >> 17;
  z[1] = (p - q + g + 65536) >> 17;
  z[2] = (p - q - g + 65536) >> 17;
  z[3] = (p + q - f + 65536) >> 17;
}

// Rows 0..3 of the result from the sums' coefficients, rows 4..7 from the differences'.
WideBlock InverseVertical(const WideBlock& x) {
  WideBlock z;
  Inverse4(&x[0], &z[0]);
  Inverse4(&x[4], &z[4]);
  return z;
}

// The lines of the inverse transform in 32-bit lanes, as yet unwrapped.
template <int W>
[[gnu::always_inline]] inline WideRows<W> InverseWide(const int16_t* p) {
  WideRows<W> x = LoadWide<W>(p);
  Transpose(x);
  x = InverseHorizontal(x);
  for (auto& v : x) v = Wrapped(v);
  Transpose(x);
  x = InverseVertical(x);
  // The vertical results and the lines are wrapped at the end: the 16-bit sums and differences are those of
  // the 32-bit ones, wrapped.
  WideRows<W> lines;
  for (int k = 0; k < 4; ++k) {
    lines[2 * k] = x[k] + x[4 + k];
    lines[2 * k + 1] = x[k] - x[4 + k];
  }
  return lines;
}

// The lines of the inverse transform.
template <int W = kWide>
[[gnu::always_inline]] inline Block Inverse(const int16_t* p) {
  if constexpr (W == 8) {
    const WideRows<W> x = InverseWide<W>(p);
    Block lines;
    for (int r = 0; r < 8; ++r) lines[r] = Truncate<std::int16_t>(x[r]);
    return lines;
  }
  Block b = LoadBlock(p);
  Transpose(b);
  b = Lanewise(b, InverseHorizontal);
  Transpose(b);
  b = Lanewise(b, InverseVertical);
  Block lines;
  for (int k = 0; k < 4; ++k) {
    lines[2 * k] = b[k] + b[4 + k];
    lines[2 * k + 1] = b[k] - b[4 + k];
  }
  return lines;
}

template <int W = kWide>
[[gnu::flatten]] void InverseInPlace(int16_t* p) {
  if constexpr (W == 8) {
    StoreWrapped<W>(p, InverseWide<W>(p));
  } else {
    const Block lines = Inverse(p);
    for (int r = 0; r < 8; ++r) Store(p + 8 * r, lines[r]);
  }
}

// The inverse's rows 2..7 in place and the means of its 2x2 cells in elements 0..15.
[[gnu::flatten]] void InverseTo4x4(int16_t* p) {
  const Block lines = Inverse(p);
  for (int r = 2; r < 8; ++r) Store(p + 8 * r, lines[r]);
  const Row ones = Splat<Row>(1);
  for (int r = 0; r < 4; ++r) {
    const auto sum = MulAddPairs(lines[2 * r], ones) + MulAddPairs(lines[2 * r + 1], ones);
    Store(p + 4 * r, Truncate<std::int16_t>(DivideByPowerOfTwo(sum, 2)));
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliDCT2x4x8Frw_16s_C1I(int16_t* pBlock) {
  if (!pBlock) return StatusNullPointer;
  zel::Forward(pBlock);
  return StatusOk;
}

ZelStatus zeliDCT2x4x8Inv_16s_C1I(int16_t* pBlock) {
  if (!pBlock) return StatusNullPointer;
  zel::InverseInPlace(pBlock);
  return StatusOk;
}

ZelStatus zeliDCT8x4x2To4x4Inv_DV_16s_C1I(int16_t* pBlock) {
  if (!pBlock) return StatusNullPointer;
  zel::InverseTo4x4(pBlock);
  return StatusOk;
}
