// H.264 intra prediction (clause 8.3) over the sample type: 4x4 and 8x8 luma with their substitutes for
// missing neighbours, 16x16 luma and chroma 8x8 (4:2:0) and 8x16 (4:2:2). The block is written in place
// from the row above it and the column to its left; `mid` is 2^(bitDepth - 1), `maxSample` 2^bitDepth - 1.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "frame/plane.hpp"
#include "h264/residual/transform_inverse.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// Availability as the stand-alone exports give it: a set bit means the neighbour is there.
inline constexpr std::uint32_t kHasTop = 0x01, kHasLeft = 0x02, kHasTopLeft = 0x20, kHasTopRight = 0x40;

// The macroblock exports' edge flags: a set bit means the neighbouring macroblock is missing.
inline constexpr std::uint32_t kNoLeft = 0x01, kNoTop = 0x04, kNoTopLeft = 0x10, kNoTopRight = 0x20;

template <int Width, class T>
[[gnu::always_inline]] inline void FillRows(Plane<T> block, int height, T value) {
  constexpr int kW = simd::kLanes<T> < Width ? simd::kLanes<T> : Width;
  const auto v = simd::Splat<simd::Vec<T, kW>>(value);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < Width; x += kW) simd::Store(block.Row(y) + x, v);
}

// ---- 4x4 luma ----

// Predicts the 4x4 block by `mode` (0..8). Missing top, left or corner samples read by the mode become `mid`
// and make it return true; missing top-right samples are four copies of the fourth sample above.
template <class T>
[[gnu::always_inline]] inline bool PredictIntra4x4(Plane<T> block, int mode, std::uint32_t availability, int mid) {
  const bool hasTop = availability & kHasTop, hasLeft = availability & kHasLeft;
  const bool hasCorner = availability & kHasTopLeft, hasTopRight = availability & kHasTopRight;
  using Row = simd::Vec<T, 4>;
  if (mode == 0) {
    const Row top = hasTop ? simd::Load<4>(block.Row(-1)) : simd::Splat<Row>(T(mid));
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), top);
    return !hasTop;
  }
  if (mode == 1) {
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), simd::Splat<Row>(hasLeft ? block.Row(y)[-1] : T(mid)));
    return !hasLeft;
  }
  if (mode == 2) {
    const T* above = block.Row(-1);
    const int st = hasTop ? above[0] + above[1] + above[2] + above[3] : 0;
    const int sl = hasLeft ? block.Row(0)[-1] + block.Row(1)[-1] + block.Row(2)[-1] + block.Row(3)[-1] : 0;
    const int dc = hasTop && hasLeft ? (st + sl + 4) >> 3 : hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
    for (int y = 0; y < 4; ++y) simd::Store(block.Row(y), simd::Splat<Row>(T(dc)));
    return false;
  }
  // e: L3 L2 L1 L0 Q T0 .. T7.
  // Gathered one by one into what stay registers once the loops below are unrolled.
  int e[13];
  const T* above = block.Row(-1);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) e[5 + i] = hasTop ? above[i] : mid;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) e[9 + i] = hasTopRight ? above[4 + i] : e[8];
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) e[3 - j] = hasLeft ? block.Row(j)[-1] : mid;
  e[4] = hasCorner ? above[-1] : mid;
  const int* t = e + 5;
  const int* l = e + 3;  // l[-j] = L[j]
  const auto A = [](int u, int v) { return (u + v + 1) >> 1; };
  const auto B = [](int u, int v, int w) { return (u + 2 * v + w + 2) >> 2; };
  const auto L = [l](int j) { return l[-j]; };

  int p[4][4];
  bool warned = false;
  switch (mode) {
    case 3:
      warned = !hasTop;
#pragma GCC unroll 4
      for (int y = 0; y < 4; ++y)
#pragma GCC unroll 4
        for (int x = 0; x < 4; ++x)
          p[y][x] = x + y == 6 ? (t[6] + 3 * t[7] + 2) >> 2 : B(t[x + y], t[x + y + 1], t[x + y + 2]);
      break;
    case 4:
      warned = !hasTop || !hasLeft || !hasCorner;
#pragma GCC unroll 4
      for (int y = 0; y < 4; ++y)
#pragma GCC unroll 4
        for (int x = 0; x < 4; ++x) p[y][x] = B(e[3 + x - y], e[4 + x - y], e[5 + x - y]);
      break;
    case 5: {
      warned = !hasTop || !hasLeft || !hasCorner;
      const int q = e[4];
      const int r0[4] = {A(q, t[0]), A(t[0], t[1]), A(t[1], t[2]), A(t[2], t[3])};
      const int r1[4] = {B(L(0), q, t[0]), B(q, t[0], t[1]), B(t[0], t[1], t[2]), B(t[1], t[2], t[3])};
      for (int x = 0; x < 4; ++x) p[0][x] = r0[x], p[1][x] = r1[x];
      p[2][0] = B(q, L(0), L(1));
      p[3][0] = B(L(0), L(1), L(2));
      for (int x = 1; x < 4; ++x) p[2][x] = r0[x - 1], p[3][x] = r1[x - 1];
      break;
    }
    case 6: {
      warned = !hasTop || !hasLeft || !hasCorner;
      const int q = e[4];
      const int c[8] = {A(q, L(0)),    B(L(0), q, t[0]),    A(L(0), L(1)), B(q, L(0), L(1)),
                        A(L(1), L(2)), B(L(0), L(1), L(2)), A(L(2), L(3)), B(L(1), L(2), L(3))};
      const int r0[4] = {c[0], c[1], B(q, t[0], t[1]), B(t[0], t[1], t[2])};
      for (int x = 0; x < 4; ++x) p[0][x] = r0[x];
      for (int y = 1; y < 4; ++y) {
        p[y][0] = c[2 * y], p[y][1] = c[2 * y + 1];
        p[y][2] = p[y - 1][0], p[y][3] = p[y - 1][1];
      }
      break;
    }
    case 7:
      warned = !hasTop;
#pragma GCC unroll 4
      for (int x = 0; x < 4; ++x) {
        p[0][x] = A(t[x], t[x + 1]);
        p[1][x] = B(t[x], t[x + 1], t[x + 2]);
        p[2][x] = A(t[x + 1], t[x + 2]);
        p[3][x] = B(t[x + 1], t[x + 2], t[x + 3]);
      }
      break;
    default: {
      warned = !hasLeft;
      const int l3 = L(3), last = (L(2) + 3 * l3 + 2) >> 2;
      const int r[10] = {
          A(L(0), L(1)), B(L(0), L(1), L(2)), A(L(1), L(2)), B(L(1), L(2), l3), A(L(2), l3), last, l3, l3, l3, l3};
#pragma GCC unroll 4
      for (int y = 0; y < 4; ++y)
#pragma GCC unroll 4
        for (int x = 0; x < 4; ++x) p[y][x] = r[2 * y + x];
      break;
    }
  }
  // Rows built in registers: a load of samples just stored one by one would wait for them.
  for (int y = 0; y < 4; ++y)
    simd::Store(block.Row(y), Row{typename Row::Raw{T(p[y][0]), T(p[y][1]), T(p[y][2]), T(p[y][3])}});
  return warned;
}

// ---- 16x16 luma and chroma ----

template <int Width, class T>
void PredictVertical(Plane<T> block, int height) {
  constexpr int kW = simd::kLanes<T> < Width ? simd::kLanes<T> : Width;
  for (int x = 0; x < Width; x += kW) {
    const auto top = simd::Load<kW>(block.Row(-1) + x);
    for (int y = 0; y < height; ++y) simd::Store(block.Row(y) + x, top);
  }
}

template <int Width, class T>
void PredictHorizontal(Plane<T> block, int height) {
  for (int y = 0; y < height; ++y) FillRows<Width>(block.At(0, y), 1, block.Row(y)[-1]);
}

template <class T>
int SumAbove(Plane<T> block, int x0, int count) {
  int s = 0;
  for (int x = x0; x < x0 + count; ++x) s += block.Row(-1)[x];
  return s;
}

template <class T>
int SumLeft(Plane<T> block, int y0, int count) {
  int s = 0;
  for (int y = y0; y < y0 + count; ++y) s += block.Row(y)[-1];
  return s;
}

template <class T>
void PredictDc16x16(Plane<T> block, bool hasTop, bool hasLeft, int mid) {
  int dc = mid;
  if (hasTop && hasLeft)
    dc = (SumAbove(block, 0, 16) + SumLeft(block, 0, 16) + 16) >> 5;
  else if (hasTop)
    dc = (SumAbove(block, 0, 16) + 8) >> 4;
  else if (hasLeft)
    dc = (SumLeft(block, 0, 16) + 8) >> 4;
  FillRows<16>(block, 16, T(dc));
}

// Chroma DC by 4x4 quadrant of an 8-wide block of `height` 8 or 16 rows (8.3.4.1 to 8.3.4.3): the top-right
// quadrant prefers the top, the quadrants of the left column below the first prefer the left.
template <class T>
void PredictDcChroma(Plane<T> block, int height, bool hasTop, bool hasLeftUpper, bool hasLeftLower, int mid) {
  for (int by = 0; by < height / 4; ++by) {
    const bool hasLeft = by < height / 8 ? hasLeftUpper : hasLeftLower;
    const int sl = hasLeft ? SumLeft(block, 4 * by, 4) : 0;
    for (int bx = 0; bx < 2; ++bx) {
      const int st = hasTop ? SumAbove(block, 4 * bx, 4) : 0;
      int dc = mid;
      const bool preferTop = bx == 1 && by == 0, preferLeft = bx == 0 && by > 0;
      if (preferTop)
        dc = hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
      else if (preferLeft)
        dc = hasLeft ? (sl + 2) >> 2 : hasTop ? (st + 2) >> 2 : mid;
      else if (hasTop && hasLeft)
        dc = (st + sl + 4) >> 3;
      else if (hasTop)
        dc = (st + 2) >> 2;
      else if (hasLeft)
        dc = (sl + 2) >> 2;
      const auto v = simd::Splat<simd::Vec<T, 4>>(T(dc));
      for (int y = 0; y < 4; ++y) simd::Store(block.Row(4 * by + y) + 4 * bx, v);
    }
  }
}

// Plane prediction of a Width x Height block (8.3.3.4, 8.3.4.4): H and V over the half-width and half-height
// neighbours, b = (scaleX H + round) >> shift, likewise c.
template <class T, int Width, int Height>
void PredictPlane(Plane<T> block, int maxSample) {
  using Int = std::conditional_t<sizeof(T) == 1, std::int16_t, std::int32_t>;
  const T* above = block.Row(-1);
  const auto left = [block](int y) { return int(block.Row(y)[-1]); };  // y = -1 is the corner
  int h = 0, v = 0;
  for (int i = 0; i < Width / 2; ++i) h += (i + 1) * (above[Width / 2 + i] - above[Width / 2 - 2 - i]);
  for (int i = 0; i < Height / 2; ++i) v += (i + 1) * (left(Height / 2 + i) - left(Height / 2 - 2 - i));
  const auto slope = [](int s, int size) { return size == 16 ? (5 * s + 32) >> 6 : (34 * s + 32) >> 6; };
  const int b = slope(h, Width), c = slope(v, Height);
  const int a = 16 * (left(Height - 1) + above[Width - 1]);
  constexpr int kW = simd::kLanes<Int> < Width ? simd::kLanes<Int> : Width;
  using V = simd::Vec<Int, kW>;
  for (int x0 = 0; x0 < Width; x0 += kW) {
    Int ramp[kW];
    for (int i = 0; i < kW; ++i) ramp[i] = Int(b * (x0 + i - (Width / 2 - 1)));
    V row = simd::Load<kW>(ramp) + Int(a + 16 - c * (Height / 2 - 1));
    const V step = simd::Splat<V>(Int(c));
    for (int y = 0; y < Height; ++y, row += step) {
      const V value = simd::Clamp(row >> 5, simd::Zero<V>(), simd::Splat<V>(Int(maxSample)));
      if constexpr (sizeof(T) == 1)
        simd::Store(block.Row(y) + x0, simd::ClampToBytes(value));
      else
        simd::Store(block.Row(y) + x0, ToSamples16(value));
    }
  }
}

// ---- 8x8 luma ----

// Availability of an 8x8 block's four neighbour groups.
struct Neighbours8x8 {
  bool top, left, corner, topRight;
};

// The filtered reference samples of an 8x8 block (8.3.2.2.1): top[0..15] = p'[0..15, -1], left[0..7] =
// p'[-1, 0..7], corner = p'[-1, -1]. Missing groups take `mid`, missing top-right samples copies of p[7, -1].
struct Reference8x8 {
  int top[16], left[8], corner;
};

template <class T>
Reference8x8 FilterReference8x8(Plane<T> block, Neighbours8x8 n, int mid) {
  int p[16], l[8];
  const T* above = block.Row(-1);
  for (int x = 0; x < 8; ++x) p[x] = n.top ? above[x] : mid;
  for (int x = 8; x < 16; ++x) p[x] = n.topRight ? above[x] : p[7];
  for (int y = 0; y < 8; ++y) l[y] = n.left ? block.Row(y)[-1] : mid;
  const int q = n.corner ? above[-1] : mid;
  Reference8x8 r;
  if (n.top) {
    r.top[0] = n.corner ? (q + 2 * p[0] + p[1] + 2) >> 2 : (3 * p[0] + p[1] + 2) >> 2;
    for (int x = 1; x < 15; ++x) r.top[x] = (p[x - 1] + 2 * p[x] + p[x + 1] + 2) >> 2;
    r.top[15] = (p[14] + 3 * p[15] + 2) >> 2;
  } else {
    for (int x = 0; x < 16; ++x) r.top[x] = p[x];
  }
  if (!n.corner)
    r.corner = mid;
  else if (n.top && n.left)
    r.corner = (p[0] + 2 * q + l[0] + 2) >> 2;
  else if (n.top)
    r.corner = (3 * q + p[0] + 2) >> 2;
  else if (n.left)
    r.corner = (3 * q + l[0] + 2) >> 2;
  else
    r.corner = q;
  if (n.left) {
    r.left[0] = n.corner ? (q + 2 * l[0] + l[1] + 2) >> 2 : (3 * l[0] + l[1] + 2) >> 2;
    for (int y = 1; y < 7; ++y) r.left[y] = (l[y - 1] + 2 * l[y] + l[y + 1] + 2) >> 2;
    r.left[7] = (l[6] + 3 * l[7] + 2) >> 2;
  } else {
    for (int y = 0; y < 8; ++y) r.left[y] = mid;
  }
  return r;
}

// The nine Intra 8x8 modes (8.3.2.2.2 to 8.3.2.2.10) from the filtered reference.
template <class T>
void PredictIntra8x8(Plane<T> block, int mode, const Reference8x8& r, Neighbours8x8 n, int mid) {
  // e[1 + i]: p'[-1, 7] .. p'[-1, 0] for i = 0..7, p'[-1, -1] at i = 8, p'[0..15, -1] at i = 9..24; each end
  // repeated once, so that the three-tap sums at the ends give (3 a + b + 2) >> 2.
  int e[27];
  for (int y = 0; y < 8; ++y) e[1 + 7 - y] = r.left[y];
  e[1 + 8] = r.corner;
  for (int x = 0; x < 16; ++x) e[1 + 9 + x] = r.top[x];
  e[0] = e[1];
  e[26] = e[25];
  // Two- and three-tap filters centred on edge index c.
  const auto a = [&e](int c) { return (e[1 + c] + e[2 + c] + 1) >> 1; };
  const auto b = [&e](int c) { return (e[c] + 2 * e[1 + c] + e[2 + c] + 2) >> 2; };
  using Row = simd::Vec<T, 8>;
  // Every mode below is a function of the sample position alone; unrolled, each index is a constant.
  // Each row is built in a register: the residual that follows loads it whole, and a load of samples stored
  // one by one would wait for them.
  const auto fill = [block](auto value) {
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y) {
      const Row row{typename Row::Raw{T(value(0, y)), T(value(1, y)), T(value(2, y)), T(value(3, y)), T(value(4, y)),
                                      T(value(5, y)), T(value(6, y)), T(value(7, y))}};
      simd::Store(block.Row(y), row);
    }
  };
  switch (mode) {
    case 0: {
      const int* t = r.top;
      const Row row{typename Row::Raw{T(t[0]), T(t[1]), T(t[2]), T(t[3]), T(t[4]), T(t[5]), T(t[6]), T(t[7])}};
      for (int y = 0; y < 8; ++y) simd::Store(block.Row(y), row);
      break;
    }
    case 1:
      for (int y = 0; y < 8; ++y) simd::Store(block.Row(y), simd::Splat<Row>(T(r.left[y])));
      break;
    case 2: {
      int st = 0, sl = 0;
      for (int i = 0; i < 8; ++i) st += r.top[i], sl += r.left[i];
      const int dc = n.top && n.left ? (st + sl + 8) >> 4 : n.top ? (st + 4) >> 3 : n.left ? (sl + 4) >> 3 : mid;
      FillRows<8>(block, 8, T(dc));
      break;
    }
    case 3:  // diagonal down-left; at (7, 7) the end repeated gives (p'[14] + 3 p'[15] + 2) >> 2
      fill([&](int x, int y) { return b(10 + x + y); });
      break;
    case 4:  // diagonal down-right
      fill([&](int x, int y) { return b(8 + x - y); });
      break;
    case 5:  // vertical-right, by z = 2x - y
      fill([&](int x, int y) {
        const int z = 2 * x - y, k = x - (y >> 1);
        return z >= 0 ? (z % 2 == 0 ? a(8 + k) : b(8 + k)) : z == -1 ? b(8) : b(9 - y + 2 * x);
      });
      break;
    case 6:  // horizontal-down, by z = 2y - x
      fill([&](int x, int y) {
        const int z = 2 * y - x, k = y - (x >> 1);
        return z >= 0 ? (z % 2 == 0 ? a(7 - k) : b(8 - k)) : z == -1 ? b(8) : b(7 + x - 2 * y);
      });
      break;
    case 7:  // vertical-left
      fill([&](int x, int y) {
        const int k = x + (y >> 1);
        return y % 2 == 0 ? a(9 + k) : b(10 + k);
      });
      break;
    default:  // horizontal-up, by z = x + 2y
      fill([&](int x, int y) {
        const int z = x + 2 * y, k = y + (x >> 1);
        return z > 13 ? e[1] : z == 13 ? b(0) : z % 2 == 0 ? a(6 - k) : b(6 - k);
      });
      break;
  }
}

}  // namespace zel::h264
