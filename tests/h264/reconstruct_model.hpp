// Plain models of H.264 dequantisation, inverse transforms and intra prediction, written from the formulas
// (clauses 8.3 and 8.5), for the reconstruction tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace rm {

using i64 = std::int64_t;

// Going through the unsigned types keeps the low 16 bits without an out-of-range signed step:
// 32768 becomes -32768 and 65536 becomes 0.
inline std::int16_t W16(i64 x) { return std::int16_t(std::uint16_t(std::uint64_t(x))); }
inline std::int32_t W32(i64 x) { return std::int32_t(std::uint32_t(std::uint64_t(x))); }
// Clamps where W16 wraps: 40000 gives 32767 here and -25536 there.
inline std::int16_t S16(i64 x) { return std::int16_t(std::clamp<i64>(x, -32768, 32767)); }

// Rows are QP % 6 and columns follow the numbering of Class4; kNorm8 pairs with Class8 in the same
// way. Reordering a column means changing the matching class function.
constexpr int kNorm4[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
constexpr int kNorm8[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
                              {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};

// p is a raster index. Class 0 has row and column both even, class 1 both odd, class 2 one of
// each: p = 5 is (1, 1), class 1.
inline int Class4(int p) {
  const int i = p / 4, j = p % 4;
  return i % 2 == 0 && j % 2 == 0 ? 0 : (i % 2 && j % 2) ? 1 : 2;
}
// The tests do not overlap. What falls through to 5 has one odd index and the other equal to 2 mod
// 4, such as p = 10 at (1, 2).
inline int Class8(int p) {
  const int i = p / 8, j = p % 8;
  if (i % 4 == 0 && j % 4 == 0) return 0;
  if (i % 2 && j % 2) return 1;
  if (i % 4 == 2 && j % 4 == 2) return 2;
  if ((i % 4 == 0 && j % 2) || (j % 4 == 0 && i % 2)) return 3;
  if ((i % 4 == 0 && j % 4 == 2) || (j % 4 == 0 && i % 4 == 2)) return 4;
  return 5;
}
// Leaves out the weight of 16 that FlatLs4 multiplies in. For qp 28, p 0 this is kNorm4[4][0] << 4
// = 16 << 4 = 256.
inline int Flat4(int qp, int p) { return kNorm4[qp % 6][Class4(p)] << (qp / 6); }

// The flat LevelScale lists (weight 16).
inline std::array<std::int16_t, 16> FlatLs4(int m) {
  // The largest entry is 16 * 29 = 464, and 16 * 58 = 928 in FlatLs8, so the narrowing casts lose
  // nothing.
  std::array<std::int16_t, 16> t;
  for (int p = 0; p < 16; ++p) t[p] = std::int16_t(16 * kNorm4[m][Class4(p)]);
  return t;
}
inline std::array<std::int16_t, 64> FlatLs8(int m) {
  std::array<std::int16_t, 64> t;
  for (int p = 0; p < 64; ++p) t[p] = std::int16_t(16 * kNorm8[m][Class8(p)]);
  return t;
}

// The LevelScale rule: (c LS + 2^(b - 1 - q)) >> (b - q) below q = b, else (c LS) << (q - b); 32-bit.
inline std::int32_t Scale(i64 c, i64 ls, int qpDiv6, int base) {
  // The product wraps before the shift, so high bits lost here do not come back in a right shift.
  const std::int32_t product = W32(c * ls);
  // The unsigned cast avoids shifting a negative number left; W32 then restores the sign from bit
  // 31.
  if (qpDiv6 >= base) return W32(i64(std::uint32_t(product)) << (qpDiv6 - base));
  const int shift = base - qpDiv6;
  // shift is at least 1 here, so the rounding term is defined. The sum wraps before the arithmetic
  // shift. With c 3, ls 160, base 4 and qpDiv6 0 this is (480 + 8) >> 4 = 30.
  return W32(i64(product) + (i64(1) << (shift - 1))) >> shift;
}

// What happens to an intermediate that outgrows its width: Saturate clamps to 16 bits, Wrap keeps
// the low 16 bits, Wide keeps the low 32 bits.
enum class Arith { Saturate, Wrap, Wide };

inline i64 Narrow(i64 x, Arith a) { return a == Arith::Saturate ? S16(x) : a == Arith::Wrap ? W16(x) : W32(x); }

// 8.5.12.2 on d (raster); the residual r = (x + 32) >> 6 with each policy's widths.
inline std::array<i64, 16> Idct4(const std::array<i64, 16>& d, Arith a) {
  // Rows are transformed into t, then columns into r. The halving shifts drop low bits, so
  // swapping the two passes could change results.
  const auto n = [a](i64 x) { return Narrow(x, a); };
  std::array<i64, 16> t{}, r{};
  for (int i = 0; i < 4; ++i) {
    const i64* x = &d[4 * i];
    const i64 e = n(x[0] + x[2]), f = n(x[0] - x[2]), g = n((x[1] >> 1) - x[3]), h = n(x[1] + (x[3] >> 1));
    t[4 * i] = n(e + h), t[4 * i + 1] = n(f + g), t[4 * i + 2] = n(f - g), t[4 * i + 3] = n(e - h);
  }
  for (int j = 0; j < 4; ++j) {
    const i64 x0 = t[j], x1 = t[4 + j], x2 = t[8 + j], x3 = t[12 + j];
    i64 e = n(x0 + x2), f = n(x0 - x2);
    const i64 g = n((x1 >> 1) - x3), h = n(x1 + (x3 >> 1));
    i64 out[4];
    if (a == Arith::Saturate) {
      // The rounding 32 enters before the last butterfly and saturates there, which shows near the
      // limits: e = 32767 and h = -64 give 32703 >> 6 = 510, while rounding after the sum would
      // give 511.
      e = S16(e + 32), f = S16(f + 32);
      out[0] = S16(e + h) >> 6, out[1] = S16(f + g) >> 6, out[2] = S16(f - g) >> 6, out[3] = S16(e - h) >> 6;
    } else {
      // With Wrap the final sum keeps its full width, although e, f, g and h were cut to 16 bits:
      // e = h = 32767 gives 65566 >> 6 = 1024.
      const auto w = [a](i64 x) { return a == Arith::Wide ? W32(x) : x; };
      out[0] = w(e + h + 32) >> 6, out[1] = w(f + g + 32) >> 6, out[2] = w(f - g + 32) >> 6;
      out[3] = w(e - h + 32) >> 6;
    }
    for (int i = 0; i < 4; ++i) r[4 * i + j] = out[i];
  }
  return r;
}

// The one-dimensional 8-point transform of 8.5.13.2, each value narrowed by n.
template <class N>
void Idct8Line(i64* v, int stride, N n) {
  // The input is copied first because the results overwrite the same elements of v.
  i64 d[8];
  for (int k = 0; k < 8; ++k) d[k] = v[k * stride];
  const i64 a0 = n(d[0] + d[4]), a4 = n(d[0] - d[4]), a2 = n((d[2] >> 1) - d[6]), a6 = n(d[2] + (d[6] >> 1));
  const i64 b0 = n(a0 + a6), b2 = n(a4 + a2), b4 = n(a4 - a2), b6 = n(a0 - a6);
  // Odd half. Each sum is narrowed once as a whole, which for wrapping arithmetic equals narrowing
  // after every addition; a saturating n would not have that property.
  const i64 a1 = n(d[5] - d[3] - d[7] - (d[7] >> 1)), a3 = n(d[1] + d[7] - d[3] - (d[3] >> 1));
  const i64 a5 = n(d[7] - d[1] + d[5] + (d[5] >> 1)), a7 = n(d[3] + d[5] + d[1] + (d[1] >> 1));
  const i64 b1 = n(a1 + (a7 >> 2)), b7 = n(a7 - (a1 >> 2)), b3 = n(a3 + (a5 >> 2)), b5 = n((a3 >> 2) - a5);
  // Outputs k and 7 - k come from the same pair, once added and once subtracted.
  const i64 e[8] = {b0 + b7, b2 + b5, b4 + b3, b6 + b1, b6 - b1, b4 - b3, b2 - b5, b0 - b7};
  for (int k = 0; k < 8; ++k) v[k * stride] = n(e[k]);
}

// h of the 8x8 transform in 32-bit wrapping arithmetic; rowsWrap16 keeps the row results' low 16 bits.
inline std::array<i64, 64> Idct8(std::array<i64, 64> d, bool rowsWrap16) {
  const auto n = [](i64 x) { return i64(W32(x)); };
  for (int i = 0; i < 8; ++i) {
    Idct8Line(&d[8 * i], 1, n);
    // Done between the passes, so the column pass reads values that went through 16-bit storage.
    if (rowsWrap16)
      for (int j = 0; j < 8; ++j) d[8 * i + j] = W16(d[8 * i + j]);
  }
  // The columns work on the row results in place. Unlike Idct4, no (x + 32) >> 6 is applied, so
  // the caller has to do it.
  for (int j = 0; j < 8; ++j) Idct8Line(&d[j], 8, n);
  return d;
}

// ---- Intra prediction ----

// The neighbours of a block: top[-1] is the corner; top[0..2w-1] the row above; left[0..h-1].
struct Edges {
  std::vector<int> top, left;
  // Held apart from the vectors, which have no index -1. The predictors below take it as an
  // argument and map negative indices to it.
  int corner;
};

// Rounds halves up: A2(1, 2) is 2. B3 weighs its middle argument twice: B3(1, 2, 4) is 11 >> 2 =
// 2.
inline int A2(int u, int v) { return (u + v + 1) >> 1; }
inline int B3(int u, int v, int w) { return (u + 2 * v + w + 2) >> 2; }

// 8.3.1.2 for the nine 4x4 modes; t[0..7] above (t[4..7] already substituted), l[0..3], q the corner.
inline std::array<int, 16> Pred4x4(int mode, const int* t, const int* l, int q, bool hasTop, bool hasLeft, int mid) {
  std::array<int, 16> p{};
  // Index -1 reads the corner, which lets the diagonal modes run across it without special cases.
  const auto T = [&](int i) { return i < 0 ? q : t[i]; };
  const auto L = [&](int j) { return j < 0 ? q : l[j]; };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      int v = 0;
      switch (mode) {
        case 0:
          v = t[x];
          break;
        case 1:
          v = l[y];
          break;
        case 2: {
          // Both sums are formed before availability is tested, so t and l must point to readable
          // values even when hasTop or hasLeft is false.
          const int st = t[0] + t[1] + t[2] + t[3], sl = l[0] + l[1] + l[2] + l[3];
          v = hasTop && hasLeft ? (st + sl + 4) >> 3 : hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
          break;
        }
        case 3:
          // The last sample would need t[8], which does not exist, so t[7] is counted again in its
          // place.
          v = x == 3 && y == 3 ? (t[6] + 3 * t[7] + 2) >> 2 : B3(t[x + y], t[x + y + 1], t[x + y + 2]);
          break;
        case 4:
          v = x > y   ? B3(T(x - y - 2), T(x - y - 1), T(x - y))
              : x < y ? B3(L(y - x - 2), L(y - x - 1), L(y - x))
                      : B3(t[0], q, l[0]);
          break;
        case 5: {
          // z picks the filter: even and non-negative averages two samples, odd and positive
          // filters three, -1 is centred on the corner, and lower values run down the left edge.
          // Mode 6 is the same with the axes and edges swapped.
          const int z = 2 * x - y;
          v = z >= 0 && z % 2 == 0 ? A2(T(x - (y >> 1) - 1), T(x - (y >> 1)))
              : z > 0              ? B3(T(x - (y >> 1) - 2), T(x - (y >> 1) - 1), T(x - (y >> 1)))
              : z == -1            ? B3(l[0], q, t[0])
                                   : B3(L(y - 1), L(y - 2), L(y - 3));
          break;
        }
        case 6: {
          const int z = 2 * y - x;
          v = z >= 0 && z % 2 == 0 ? A2(L(y - (x >> 1) - 1), L(y - (x >> 1)))
              : z > 0              ? B3(L(y - (x >> 1) - 2), L(y - (x >> 1) - 1), L(y - (x >> 1)))
              : z == -1            ? B3(l[0], q, t[0])
                                   : B3(T(x - 1), T(x - 2), T(x - 3));
          break;
        }
        case 7:
          v = y % 2 == 0 ? A2(t[x + (y >> 1)], t[x + (y >> 1) + 1])
                         : B3(t[x + (y >> 1)], t[x + (y >> 1) + 1], t[x + (y >> 1) + 2]);
          break;
        default: {
          const int z = x + 2 * y;
          // Past the end of the left edge l[3] is repeated. At x 1, y 2, z is 5 and the filter
          // would need l[4], so l[3] takes weight 3.
          v = z > 5        ? l[3]
              : z == 5     ? (l[2] + 3 * l[3] + 2) >> 2
              : z % 2 == 0 ? A2(l[y + (x >> 1)], l[y + (x >> 1) + 1])
                           : B3(l[y + (x >> 1)], l[y + (x >> 1) + 1], l[y + (x >> 1) + 2]);
        }
      }
      p[4 * y + x] = v;
    }
  return p;
}

// 16x16 (8.3.3) and chroma (8.3.4) plane prediction of a w x h block.
inline std::vector<int> PredPlane(const int* top, const int* left, int corner, int w, int h, int maxSample) {
  const auto T = [&](int i) { return i < 0 ? corner : top[i]; };
  const auto L = [&](int j) { return j < 0 ? corner : left[j]; };
  int hh = 0, vv = 0;
  // Differences mirrored around the middle of the edge, weighted by distance. The last step, i =
  // w/2 - 1, subtracts T(-1), the corner.
  for (int i = 0; i < w / 2; ++i) hh += (i + 1) * (T(w / 2 + i) - T(w / 2 - 2 - i));
  for (int i = 0; i < h / 2; ++i) vv += (i + 1) * (L(h / 2 + i) - L(h / 2 - 2 - i));
  // The factor depends on the length of that axis, so an 8 x 16 block uses 34 across and 5 down.
  const int b = w == 16 ? (5 * hh + 32) >> 6 : (34 * hh + 32) >> 6;
  const int c = h == 16 ? (5 * vv + 32) >> 6 : (34 * vv + 32) >> 6;
  // With every neighbour at 100 the gradients are 0, a is 3200, and each sample is (3200 + 16) >>
  // 5 = 100.
  const int a = 16 * (L(h - 1) + T(w - 1));
  std::vector<int> p(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[w * y + x] = std::clamp((a + b * (x - (w / 2 - 1)) + c * (y - (h / 2 - 1)) + 16) >> 5, 0, maxSample);
  return p;
}

// Chroma DC of an 8 x h block by 4x4 quadrant (8.3.4.1 - 8.3.4.3).
inline std::vector<int> PredChromaDc(const int* top, const int* left, int h, bool hasTop, bool leftUpper,
                                     bool leftLower, int mid) {
  std::vector<int> p(8 * h);
  for (int by = 0; by < h / 4; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      // The upper and lower halves of the left edge can differ in availability. For h = 16, block
      // rows 0 and 1 use leftUpper, rows 2 and 3 leftLower.
      const bool hasLeft = by < h / 8 ? leftUpper : leftLower;
      int st = 0, sl = 0;
      for (int i = 0; i < 4; ++i) st += top[4 * bx + i], sl += left[4 * by + i];
      int v;
      // The top right quadrant prefers the row above and the lower left ones prefer the left
      // column, falling back to the other edge. The rest average both edges when they can.
      if (bx == 1 && by == 0)
        v = hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
      else if (bx == 0 && by > 0)
        v = hasLeft ? (sl + 2) >> 2 : hasTop ? (st + 2) >> 2 : mid;
      else
        v = hasTop && hasLeft ? (st + sl + 4) >> 3 : hasTop ? (st + 2) >> 2 : hasLeft ? (sl + 2) >> 2 : mid;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[8 * (4 * by + y) + 4 * bx + x] = v;
    }
  return p;
}

// Decoding order of 4x4 luma blocks.
inline int BlockX(int n) { return 8 * (n / 4 % 2) + 4 * (n % 2); }
inline int BlockY(int n) { return 8 * (n / 8) + 4 * (n / 2 % 2); }

}  // namespace rm
