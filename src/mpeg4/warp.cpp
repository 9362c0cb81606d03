// Sprite warping of luma blocks and of Cb/Cr block pairs (ISO/IEC 14496-2 7.8.7): a position for every
// sample from the record's mapping (translation, affine in integers or perspective in doubles), then one
// bilinear sampling rule in sixteenth samples that clamps each coordinate to the sprite.
#include <zelvc/general.h>
#include <zelvc/mpeg4.h>

#include <algorithm>
#include <cstring>

#include "frame/memory.hpp"
#include "frame/plane.hpp"
#include "mpeg4/warp_record.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// The reference planes (one for luma, Cb and Cr for chroma) and what the sprite rectangle gives them.
struct Sprite {
  Plane<const std::uint8_t> planes[2];
  Plane<std::uint8_t> out[2];
  int count;
  std::int32_t width, height;  // of every plane, at least 1
  std::int32_t rounding;       // R, added before the final shift of 8
};

// Positions of up to kChunk samples of one or more rows, in sixteenth samples relative to the sprite's first
// sample; filling a row may run on by a register's lanes. A chunk is large enough that its samples, fetched one
// by one, have left the store buffer before they are loaded as vectors.
inline constexpr int kChunk = 256;
inline constexpr int kSpill = 32;
struct Positions {
  alignas(32) std::int32_t x[kChunk + kSpill], y[kChunk + kSpill];
};

// The sampling rule for planes of at least 2 x 2: a coordinate left of (above) the plane becomes column
// (row) 0 with fraction 0, and one at or right of the last becomes the one before it with fraction 16, so
// that every sample pair read lies inside the plane and the clamped rule's value comes out.
struct Taps {
  alignas(32) std::int32_t x[kChunk + kSpill], y[kChunk + kSpill];
  alignas(32) std::int16_t fx[kChunk + kSpill], fy[kChunk + kSpill];
};

// Positions clamped to the plane's first..last sample (in 32 bits: a larger plane cannot be passed by), then
// split into the pair's first sample, at most size - 2, and the fraction, at most 16.
template <class V>
struct Splitter {
  V last16, lastPair;

  explicit Splitter(std::int32_t size)
      : last16(Splat<V>(std::int32_t(std::min<std::int64_t>(16 * (std::int64_t(size) - 1), INT32_MAX)))),
        lastPair(Splat<V>(size - 2)) {}

  void operator()(V pos, V& at, V& fraction) const {
    const V clamped = Clamp(pos, Zero<V>(), last16);
    at = Min(clamped >> 4, lastPair);
    fraction = clamped - (at << 4);
  }
};

void PrepareTaps(const Positions& p, int n, const Sprite& s, Taps& t) {
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  const Splitter<V> columns(s.width), rows(s.height);
  for (int i = 0; i < n; i += V::kN) {
    V x, y, fx, fy;
    columns(Load<V::kN>(p.x + i), x, fx);
    rows(Load<V::kN>(p.y + i), y, fy);
    Store(t.x + i, x);
    Store(t.y + i, y);
    Store(t.fx + i, SaturateToInt16(fx));
    Store(t.fy + i, SaturateToInt16(fy));
  }
}

// Whether every sample's offset from the plane's first, row times step plus column, fits 32 bits.
bool OffsetsFit(Plane<const std::uint8_t> ref, const Sprite& s) {
  const std::int64_t step = ref.step < 0 ? -ref.step : ref.step;
  return (std::int64_t(s.height) * step + s.width) < (std::int64_t(1) << 31);
}

// Whether the n taps from `first` read one run of columns of one row pair: each column one right of the last.
bool Consecutive(const Taps& t, int first, int n) {
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  V lane;
  for (int i = 0; i < V::kN; ++i) lane.raw[i] = i;
  V bad = Zero<V>();
  for (int i = 0; i < n - 1; i += V::kN) {
    const int at = first + i;
    const V step = Load<V::kN>(t.x + at + 1) - Load<V::kN>(t.x + at),
            rise = Load<V::kN>(t.y + at + 1) - Load<V::kN>(t.y + at);
    const V inRow = lane < Splat<V>(n - 1 - i);
    bad = bad | (inRow & ~((step == Splat<V>(1)) & (rise == Zero<V>())));
  }
  return ReduceAdd(bad) == 0;
}

// The same for a row of positions that grow linearly (in exact integers) along it: the columns step by the
// floor or the ceiling of the slope, so with no clamping at either end, ends n - 1 columns apart mean every
// step is 1, and ends on one row mean one row.
bool RunsAlong(const Positions& p, const Taps& t, int first, int n, const Sprite& s) {
  const int last = first + n - 1;
  const std::int64_t right = 16 * (std::int64_t(s.width) - 1), bottom = 16 * (std::int64_t(s.height) - 1);
  return p.x[first] >= 0 && p.x[last] < right && p.y[first] >= 0 && p.y[first] < bottom && p.y[last] >= 0 &&
         p.y[last] < bottom && t.x[last] - t.x[first] == n - 1 && t.y[last] == t.y[first];
}

// A row whose taps are consecutive: the two reference rows as they lie, with each lane's fractions, N at a
// time.
template <int N>
void SampleRun(const Taps& t, int first, int n, const Sprite& s, Plane<const std::uint8_t> ref, std::uint8_t* dst) {
  using V = Vec<std::uint16_t, N>;
  const std::uint8_t* upper = ref.Row(t.y[first]) + t.x[first];
  const std::uint8_t* lower = upper + ref.step;
  const V rounding = Splat<V>(std::uint16_t(s.rounding));
  for (int i = 0; i < n; i += N) {
    const auto at = [](const std::uint8_t* p) { return Widen<std::uint16_t>(Load<N>(p)); };
    const V fx = BitCast<std::uint16_t>(Load<N>(t.fx + first + i));
    const V fy = BitCast<std::uint16_t>(Load<N>(t.fy + first + i));
    const auto blend = [fx](V left, V right) { return (left << 4) + fx * (right - left); };
    const V top = blend(at(upper + i), at(upper + i + 1)), bottom = blend(at(lower + i), at(lower + i + 1));
    const V sample = ((top << 4) + fy * (bottom - top) + rounding) >> 8;
    Store(dst + i, ClampToBytes(BitCast<std::int16_t>(sample)));
  }
}

// Eight taps from i whose columns lie within 15 of the first (clamped so that 16 columns fit the plane) and
// that share one row pair, sampled from one 16-byte window of each row by byte lookups into out; false, with
// nothing written, for others. The horizontal blend is (16 - fx) left + fx right, one multiply-add of byte pairs.
template <class V = Vec<std::int32_t, kLanes<std::int32_t>>>
bool SampleWindow(const Taps& t, int i, const Sprite& s, Plane<const std::uint8_t> ref, std::uint8_t* out) {
  using W = Vec<std::int16_t, 8>;
  const std::int32_t base = std::min(t.x[i], s.width - 16), row = t.y[i];
  V index[8 / V::kN], bad = Zero<V>();
  for (int k = 0; k < 8 / V::kN; ++k) {
    const V at = Load<V::kN>(t.x + i + k * V::kN) - base, rise = Load<V::kN>(t.y + i + k * V::kN) - row;
    bad = bad | at | (Splat<V>(14) - at) | rise | -rise;
    // The pair's bytes at and at + 1 of the window.
    index[k] = at * 257 + 256;
  }
  if (s.width < 16 || !NoCommonBits(bad, Splat<V>(INT32_MIN))) return false;
  W pairs;
  if constexpr (V::kN == 8)
    pairs = SaturateToInt16(index[0]);
  else
    pairs = SaturateToInt16(index[0], index[1]);
  const auto picks = BitCast<std::uint8_t>(pairs);
  const std::uint8_t* upper = ref.Row(row) + base;
  const W fx = Load<8>(t.fx + i), fy = Load<8>(t.fy + i);
  const auto weights = BitCast<std::int8_t>(fx * std::int16_t(255) + std::int16_t(16));
  const W top = MulAddBytePairs(LookupBytes(Load<16>(upper), picks), weights);
  const W bottom = MulAddBytePairs(LookupBytes(Load<16>(upper + ref.step), picks), weights);
  const auto sample = BitCast<std::uint16_t>((top << 4) + fy * (bottom - top) + std::int16_t(s.rounding)) >> 8;
  Store(out + i, ClampToBytes(BitCast<std::int16_t>(sample)));
  return true;
}

// Samples `rows` rows of n positions each into dst, row by row. Rows whose taps run along one row pair are
// read as vectors; the others sample by sample.
void SampleChunk(const Positions& positions, const Taps& t, int n, int rows, bool linear, const Sprite& s,
                 Plane<const std::uint8_t> ref, Plane<std::uint8_t> dst) {
  const std::int32_t rounding = s.rounding;
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  using Pairs = Vec<std::uint16_t, 2 * V::kN>;
  // The four samples of each position: p00 | p01 << 8 | p10 << 16 | p11 << 24.
  alignas(32) std::uint32_t square[kChunk + kSpill];
  alignas(32) std::uint8_t out[kChunk + kSpill];
  bool run[kChunk];
  for (int r = 0; r < rows; ++r)
    run[r] = n % 8 == 0 && (linear ? RunsAlong(positions, t, r * n, n, s) : Consecutive(t, r * n, n));
  const auto fetch = [&](int i, const std::uint8_t* p) {
    const std::uint8_t* q = p + ref.step;
    square[i] = std::uint32_t(p[0] | p[1] << 8) | std::uint32_t(q[0] | q[1] << 8) << 16;
  };
  const bool narrow = OffsetsFit(ref, s);
  // Groups of eight taps sampled from windows, where byte lookups are fast.
  bool windowed[kChunk / 8] = {};
  for (int r = 0; r < rows; ++r) {
    if (run[r]) continue;
    const int first = r * n;
    if (kLookupBytesFast && n % 8 == 0) {
      bool all = true;
      for (int i = first; i < first + n; i += 8) all &= windowed[i / 8] = SampleWindow(t, i, s, ref, out);
      if (all) continue;
    }
    if (narrow) {
      alignas(32) std::int32_t offset[kChunk + kSpill];
      for (int i = 0; i < n; i += V::kN)
        Store(offset + i, Load<V::kN>(t.y + first + i) * std::int32_t(ref.step) + Load<V::kN>(t.x + first + i));
      for (int i = 0; i < n; ++i) fetch(first + i, ref.origin + offset[i]);
    } else {
      for (int i = first; i < first + n; ++i) fetch(i, ref.Row(t.y[i]) + t.x[i]);
    }
  }
  // Horizontally in 16-bit halves (16 p00 + fx (p01 - p00) is at most 4080, the difference wrapping back into
  // it), then vertically in 32 bits.
  for (int r = 0; r < rows; ++r) {
    const int first = r * n;
    if (run[r]) {
      if (n % kLanes<std::uint16_t> == 0)
        SampleRun<kLanes<std::uint16_t>>(t, first, n, s, ref, dst.Row(r));
      else
        SampleRun<8>(t, first, n, s, ref, dst.Row(r));
      continue;
    }
    for (int i = first; i < first + n; i += V::kN) {
      if (windowed[i / 8]) continue;
      const Pairs pairs = BitCast<std::uint16_t>(Load<V::kN>(square + i));
      const Pairs left = pairs & std::uint16_t(0xFF), right = pairs >> 8;
      // Each position's fx in both halves of its lane.
      const V fx = Widen<std::int32_t>(Load<V::kN>(t.fx + i)), fy = Widen<std::int32_t>(Load<V::kN>(t.fy + i));
      const Pairs rows2 = (left << 4) + BitCast<std::uint16_t>(fx | (fx << 16)) * (right - left);
      // 16 upper + fy (lower - upper) as (16 - fy) upper + fy lower: one multiply-add of the pair.
      const V weights = (Splat<V>(16) - fy) | (fy << 16);
      const V sample = (MulAddPairs(BitCast<std::int16_t>(rows2), BitCast<std::int16_t>(weights)) + rounding) >> 8;
      Store(out + i, ClampToBytes(SaturateToInt16(sample)));
    }
    std::uint8_t* to = dst.Row(r);
    const std::uint8_t* from = out + first;
    if (n == 16)
      std::memcpy(to, from, 16);
    else if (n == 8)
      std::memcpy(to, from, 8);
    else
      std::memcpy(to, from, std::size_t(n));
  }
}

// The rule itself, for planes one sample wide or tall.
std::uint8_t SampleClamped(Plane<const std::uint8_t> ref, const Sprite& s, std::int32_t x16, std::int32_t y16) {
  const std::int32_t x = x16 >> 4, y = y16 >> 4, fx = x16 & 15, fy = y16 & 15;
  const auto at = [&](std::int32_t cx, std::int32_t cy) {
    return int(ref.Row(std::clamp(cy, 0, s.height - 1))[std::clamp(cx, 0, s.width - 1)]);
  };
  const std::int32_t top = 16 * at(x, y) + fx * (at(x + 1, y) - at(x, y));
  const std::int32_t bottom = 16 * at(x, y + 1) + fx * (at(x + 1, y + 1) - at(x, y + 1));
  return std::uint8_t((16 * top + fy * (bottom - top) + s.rounding) >> 8);
}

// Fills every row of the block: fill(v, u, n, x, y) stores the positions of columns u..u + n - 1 of row v at x
// and y, called in order of rows and, within a row, of columns; it may store up to 32 values beyond them.
template <class Fill>
void Warp(const Sprite& s, std::int32_t width, std::int32_t height, bool linear, Fill fill) {
  Positions p;
  Taps t;
  const bool pairs = s.width >= 2 && s.height >= 2;
  const int n = int(std::min<std::int32_t>(kChunk, width));
  const std::int32_t rowsPerChunk = kChunk / n;
  for (std::int64_t v = 0; v < height; v += rowsPerChunk) {
    const int rows = int(std::min<std::int64_t>(rowsPerChunk, height - v));
    for (std::int64_t u = 0; u < width; u += kChunk) {
      const int columns = int(std::min<std::int64_t>(n, width - u));
      for (int r = 0; r < rows; ++r)
        fill(std::int32_t(v + r), std::int32_t(u), columns, p.x + r * columns, p.y + r * columns);
      if (pairs) PrepareTaps(p, columns * rows, s, t);
      for (int plane = 0; plane < s.count; ++plane) {
        const Plane<std::uint8_t> dst = s.out[plane].At(u, v);
        if (pairs) {
          SampleChunk(p, t, columns, rows, linear, s, s.planes[plane], dst);
        } else {
          for (int r = 0; r < rows; ++r)
            for (int i = 0; i < columns; ++i)
              dst.Row(r)[i] = SampleClamped(s.planes[plane], s, p.x[r * columns + i], p.y[r * columns + i]);
        }
      }
    }
  }
}

// Positions of an evenly spaced row, in wrapping 32-bit arithmetic: (start + column * step) >> shift << rho.
void FillAffine(std::int32_t* xs, std::int32_t* ys, int n, std::int32_t startX, std::int32_t stepX, std::int32_t startY,
                std::int32_t stepY, std::int32_t shift, std::int32_t rho) {
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  V lane;
  for (int i = 0; i < V::kN; ++i) lane.raw[i] = i;
  const int down = std::clamp(shift, 0, 31);  // a 32-bit value shifted down by 31 or more leaves its sign
  // Stepped by additions, which wrap as the products do; SSE2 has no 32-bit product.
  V x = Splat<V>(startX) + lane * stepX, y = Splat<V>(startY) + lane * stepY;
  const std::int32_t strideX = std::int32_t(std::uint32_t(stepX) * V::kN),
                     strideY = std::int32_t(std::uint32_t(stepY) * V::kN);
  for (int i = 0; i < n; i += V::kN, x += Splat<V>(strideX), y += Splat<V>(strideY)) {
    Store(xs + i, (x >> down) << rho);
    Store(ys + i, (y >> down) << rho);
  }
}

// The 16 bytes from p in each 16-byte block, the upper block's 8 further on.
template <int N>
Vec<std::uint8_t, N> Windows(const std::uint8_t* p) {
  if constexpr (N == 32)
    return Combine(Load<16>(p), Load<16>(p + 8));
  else
    return Load<16>(p);
}

// An affine warp of a luma block 16 wide, row by row from positions kept in registers. The columns of a strip
// of 2 kN sit in 32-bit lanes ordered so that a pack within 16-byte blocks gives them in order: lane j of the
// first vector holds column j / 4 * 8 + j % 4, of the second 4 more. Each block of eight columns is sampled from
// a 16-byte window of the rows it reads by byte lookups, a row's taps lying on one row pair or, where the mapping
// turns, on two neighbouring ones. From the first row whose taps leave the windows (a strong zoom or turn, which
// the rows after it share), `general(row)` does the rest. Planes at least 24 wide, 2 tall. Without Clamped,
// every position lies within the plane, left of (above) its last sample, so that it splits without clamping.
template <bool Clamped, class General>
void WarpAffineRows(const Sprite& s, std::int32_t height, std::int32_t startX, std::int32_t colX, std::int32_t rowX,
                    std::int32_t startY, std::int32_t colY, std::int32_t rowY, std::int32_t shift, std::int32_t rho,
                    General general) {
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  using H = Vec<std::int16_t, 2 * V::kN>;
  using B = Vec<std::uint8_t, 4 * V::kN>;
  constexpr int kStrip = 2 * V::kN, kStrips = 16 / kStrip;
  const Plane<const std::uint8_t> ref = s.planes[0];
  const Plane<std::uint8_t> dst = s.out[0];
  const int down = std::clamp(shift, 0, 31);  // as FillAffine
  const Splitter<V> columns(s.width), rows(s.height);
  const std::int32_t lastBase = s.width - 24;  // a strip's first window column, a block's 8 and 16 after it
  const H rounding = Splat<H>(std::int16_t(s.rounding));
  V lane;
  for (int j = 0; j < V::kN; ++j) lane.raw[j] = j / 4 * 8 + j % 4;
  // Each lane's window starts at its block's first column.
  const V first = (lane >> 3) << 3, stepX = Splat<V>(rowX), stepY = Splat<V>(rowY);
  V x[kStrips][2], y[kStrips][2];
  for (int c = 0; c < kStrips; ++c)
    for (int h = 0; h < 2; ++h) {
      const V column = lane + (c * kStrip + 4 * h);
      x[c][h] = Splat<V>(startX) + column * colX;
      y[c][h] = Splat<V>(startY) + column * colY;
    }
  const auto split = [&](const Splitter<V>& clamp, V at, V& pair, V& fraction) {
    const V position = (at >> down) << rho;
    if constexpr (Clamped) {
      clamp(position, pair, fraction);
    } else {
      pair = position >> 4;
      fraction = position & 15;
    }
  };
  for (std::int32_t r = 0; r < height; ++r) {
    for (int c = 0; c < kStrips; ++c) {
      V ax[2], fx[2], ay[2], fy[2];
      for (int h = 0; h < 2; ++h) {
        split(columns, x[c][h], ax[h], fx[h]);
        split(rows, y[c][h], ay[h], fy[h]);
        x[c][h] += stepX;
        y[c][h] += stepY;
      }
      const std::int32_t row = ay[0][0], base = std::min(ax[0][0], lastBase);
      const V at0 = ax[0] - (first + base), at1 = ax[1] - (first + base), fourteen = Splat<V>(14);
      const V down0 = ay[0] - row, down1 = ay[1] - row;
      // Every pair within its window (0..14 from its start), on the first row pair or the next.
      const V outside = (at0 | at1 | (fourteen - at0) | (fourteen - at1)) & INT32_MIN;
      if (!AllZero(outside | ((down0 | down1) & -2))) {
        general(r);
        return;
      }
      // The pair's bytes at and at + 1 of the window, weighted by 16 - fx and fx.
      const B picks = BitCast<std::uint8_t>(SaturateToInt16PerBlock(at0 * 257 + 256, at1 * 257 + 256));
      const H fx16 = SaturateToInt16PerBlock(fx[0], fx[1]), fy16 = SaturateToInt16PerBlock(fy[0], fy[1]);
      const auto weights = BitCast<std::int8_t>(fx16 * std::int16_t(255) + std::int16_t(16));
      const std::uint8_t* upper = ref.Row(row) + base;
      const auto window = [&picks](const std::uint8_t* p) { return LookupBytesPerBlock(Windows<B::kN>(p), picks); };
      B top = window(upper), bottom = window(upper + ref.step);
      if (!AllZero(down0 | down1)) {
        // Lanes on the next pair, whose lower row lies in the plane as their upper row is not its last.
        const B next = BitCast<std::uint8_t>(SaturateToInt16PerBlock(-down0, -down1));
        top = Select(next, bottom, top);
        bottom = Select(next, window(upper + 2 * ref.step), bottom);
      }
      const H above = MulAddBytePairs(top, weights), below = MulAddBytePairs(bottom, weights);
      // 16 above + fy (below - above) + R is at most 65408: exact in unsigned 16 bits, the difference wrapping.
      const auto sample = BitCast<std::uint16_t>((above << 4) + fy16 * (below - above) + rounding) >> 8;
      Store(dst.Row(r) + c * kStrip, ClampToBytes(BitCast<std::int16_t>(sample)));
    }
  }
}

// A perspective coordinate rounded to the warp's grid, halves away from zero, in sixteenth samples from the
// sprite origin; a value beyond 32 bits, or not a number, stands for the far edge on its side.
std::int32_t PerspectivePosition(double v, std::int32_t rho, std::int32_t origin16) {
  const double rounded = v < 0.0 ? v - 0.5000000001 : v + 0.5000000001;
  if (!(rounded > -2147483649.0)) return INT32_MIN;
  if (!(rounded < 2147483648.0)) return INT32_MAX;
  return ShiftUp(std::int32_t(rounded), rho) - origin16;
}

struct Perspective {
  double x, y, den;
};

void FillPerspective(Perspective& run, Perspective& rowStart, Perspective column, Perspective row, std::int32_t u,
                     int n, std::int32_t rho, std::int32_t sx16, std::int32_t sy16, std::int32_t* xs,
                     std::int32_t* ys) {
  if (u == 0) {
    run = rowStart;
    rowStart.x += row.x;
    rowStart.y += row.y;
    rowStart.den += row.den;
  }
  for (int i = 0; i < n; ++i) {
    const double q = 1.0 / run.den;
    const double vy = run.y * q, vx = q * run.x;
    ys[i] = PerspectivePosition(vy, rho, sy16);
    xs[i] = PerspectivePosition(vx, rho, sx16);
    run.x += column.x;
    run.y += column.y;
    run.den += column.den;
  }
}

bool Inside(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, const Sprite& s) {
  return x >= 0 && y >= 0 && x + width <= s.width && y + height <= s.height;
}

enum class Kind { Luma, Chroma };

template <Kind K>
void WarpBlock(const Mpeg4WarpRecord& w, Sprite& s, Rect block) {
  constexpr bool luma = K == Kind::Luma;
  constexpr int side = luma ? 16 : 8;
  const Rect area = luma ? w.spriteRect : w.chromaSpriteRect;
  s.width = area.width;
  s.height = area.height;
  // Zero points copy whole samples, clamped to the sprite: their fractions are 0 and no rounding term is
  // added (a zero-point record has no word 47).
  s.rounding = w.numPoints == 0 ? 0 : w.sampleRounding;
  if (s.width < 1 || s.height < 1 || block.width < 1 || block.height < 1) return;
  const std::int32_t accuracy = w.accuracy & 3, rho = 3 - accuracy, sx16 = 16 * area.x, sy16 = 16 * area.y;
  const std::int32_t i0 = luma ? w.vopX : w.vopX / 2, j0 = luma ? w.vopY : w.vopY / 2;

  if (w.numPoints == 0 || w.numPoints == 1) {
    // A translation by whole samples (0 points) or by the first point: every sample moves alike.
    std::int64_t x = std::int64_t(block.x) - area.x, y = std::int64_t(block.y) - area.y;
    std::int32_t fx = 0, fy = 0;
    if (w.numPoints == 1) {
      const std::int32_t px = luma ? w.p0[0] : w.chromaP0[0], py = luma ? w.p0[1] : w.chromaP0[1];
      x += std::int64_t(px >> 4) - i0;
      y += std::int64_t(py >> 4) - j0;
      fx = px & 15;
      fy = py & 15;
    }
    const bool square = block.width == side && block.height == side;
    if (w.numPoints == 0 && Inside(x, y, block.width, block.height, s)) {
      for (int plane = 0; plane < s.count; ++plane) {
        const std::uint8_t* from = s.planes[plane].Row(y) + x;
        if (square)
          (luma ? zeliCopy16x16_8u_C1R : zeliCopy8x8_8u_C1R)(from, std::int32_t(s.planes[plane].step),
                                                             s.out[plane].origin, std::int32_t(s.out[plane].step));
        else
          CopyRegion8u(from, std::int32_t(s.planes[plane].step), s.out[plane].origin, std::int32_t(s.out[plane].step),
                       block.width, block.height);
      }
      return;
    }
    if (w.numPoints == 1 && square && (fx & 7) == 0 && (fy & 7) == 0 && Inside(x, y, side + 1, side + 1, s)) {
      for (int plane = 0; plane < s.count; ++plane)
        (luma ? zeliCopy16x16HP_8u_C1R : zeliCopy8x8HP_8u_C1R)(
            s.planes[plane].Row(y) + x, std::int32_t(s.planes[plane].step), s.out[plane].origin,
            std::int32_t(s.out[plane].step), (fy >> 2) + (fx >> 3), w.roundingFlag);
      return;
    }
    // Columns (rows) beyond -1 or the size sample like -1 or the size: clamped so, the positions fit 32 bits.
    const auto position = [](std::int64_t at, std::int32_t fraction, std::int32_t size) {
      return std::int32_t(
          std::clamp<std::int64_t>(16 * std::clamp<std::int64_t>(at, -1, size) + fraction, INT32_MIN, INT32_MAX));
    };
    Warp(s, block.width, block.height, true,
         [&](std::int32_t v, std::int32_t u, int n, std::int32_t* xs, std::int32_t* ys) {
           for (int i = 0; i < n; ++i) {
             xs[i] = position(x + u + i, fx, s.width);
             ys[i] = position(y + v, fy, s.height);
           }
         });
    return;
  }

  if (w.numPoints == 2 || w.numPoints == 3) {
    const std::int32_t shift = w.affineShift, k = shift - rho;
    std::int32_t startX, startY, colX, colY, rowX, rowY, down;
    if constexpr (luma) {
      const std::int32_t x = block.x - i0, y = block.y - j0;
      startX = ShiftUp(w.p0[0] - sx16, k) + w.affineRounding + w.columnStepX * x + w.rowStepX * y;
      startY = ShiftUp(w.p0[1] - sy16, k) + w.affineRounding + w.columnStepY * x + w.rowStepY * y;
      colX = w.columnStepX, colY = w.columnStepY, rowX = w.rowStepX, rowY = w.rowStepY;
      down = shift;
    } else {
      const std::int32_t xc = 4 * block.x - 2 * w.vopX + 1, yc = 4 * block.y - 2 * w.vopY + 1;
      startX = w.columnStepX * xc + w.rowStepX * yc + 2 * w.virtualSize * (w.p0[0] - 8) + 4 * w.affineRounding -
               ShiftUp(sx16, k + 2);
      startY = w.columnStepY * xc + w.rowStepY * yc + 2 * w.virtualSize * (w.p0[1] - 8) + 4 * w.affineRounding -
               ShiftUp(sy16, k + 2);
      colX = 4 * w.columnStepX, colY = 4 * w.columnStepY, rowX = 4 * w.rowStepX, rowY = 4 * w.rowStepY;
      down = shift + 2;
    }
    // The positions are linear along each row unless a sum wraps; the extremes lie at the corners.
    const auto unwrapped = [&](std::int32_t start, std::int32_t column, std::int32_t row) {
      for (std::int64_t a : {std::int64_t(0), std::int64_t(block.width) - 1})
        for (std::int64_t b : {std::int64_t(0), std::int64_t(block.height) - 1}) {
          const std::int64_t sum = start + a * column + b * row;
          if (sum < INT32_MIN || sum > INT32_MAX) return false;
        }
      return true;
    };
    const bool linear = unwrapped(startX, colX, rowX) && unwrapped(startY, colY, rowY);
    std::int32_t firstRow = 0;
    const auto fill = [&](std::int32_t v, std::int32_t u, int n, std::int32_t* xs, std::int32_t* ys) {
      const std::int32_t row = firstRow + v;
      FillAffine(xs, ys, n, startX + rowX * row + colX * u, colX, startY + rowY * row + colY * u, colY, down, rho);
    };
    if (kLookupBytesFast && luma && block.width == 16 && s.width >= 24 && s.height >= 2) {
      const auto general = [&](std::int32_t r) {
        Sprite rest = s;
        rest.out[0] = s.out[0].At(0, r);
        firstRow = r;
        Warp(rest, 16, block.height - r, linear, fill);
      };
      // Without wrapping, the positions are monotonic along rows and columns: their extremes lie at the corners.
      const auto within = [&](std::int32_t start, std::int32_t column, std::int32_t row, std::int32_t size) {
        for (std::int64_t a : {std::int64_t(0), std::int64_t(15)})
          for (std::int64_t b : {std::int64_t(0), std::int64_t(block.height) - 1}) {
            const std::int64_t at = ((start + a * column + b * row) >> std::clamp(down, 0, 31)) * (1 << rho);
            if (at < 0 || at >= 16 * (std::int64_t(size) - 1)) return false;
          }
        return true;
      };
      if (linear && within(startX, colX, rowX, s.width) && within(startY, colY, rowY, s.height))
        WarpAffineRows<false>(s, block.height, startX, colX, rowX, startY, colY, rowY, down, rho, general);
      else
        WarpAffineRows<true>(s, block.height, startX, colX, rowX, startY, colY, rowY, down, rho, general);
      return;
    }
    Warp(s, block.width, block.height, linear, fill);
    return;
  }

  if (w.numPoints == 4) {
    Perspective rowStart, column, row;
    if constexpr (luma) {
      const double x0 = block.x - i0, y0 = block.y - j0;
      rowStart = {((w.a * x0) + (w.b * y0)) + w.c, ((w.d * x0) + (w.e * y0)) + w.f, ((x0 * w.g) + (y0 * w.h)) + w.DWH};
      column = {w.a, w.d, w.g};
      row = {w.b, w.e, w.h};
    } else {
      const double xc = 4 * block.x - 2 * w.vopX + 1, yc = 4 * block.y - 2 * w.vopY + 1;
      const double scale = double(2 << accuracy);
      const double tm = ((w.DWH + w.DWH) + (w.g * xc)) + (w.h * yc);
      rowStart = {(((w.c * 4.0) - (tm * scale)) + ((w.a + w.a) * xc)) + ((w.b + w.b) * yc),
                  ((((w.d + w.d) * xc) + ((w.e + w.e) * yc)) + (w.f * 4.0)) - (tm * scale),
                  (((xc * w.g) + (yc * w.h)) * 4.0) + (w.DWH * 8.0)};
      column = {(w.a * 8.0) - ((w.g * 4.0) * scale), (w.d * 8.0) - ((w.g * 4.0) * scale), w.g * 16.0};
      row = {(w.b * 8.0) - ((4.0 * w.h) * scale), (8.0 * w.e) - ((4.0 * w.h) * scale), w.h * 16.0};
    }
    Perspective run{};
    Warp(s, block.width, block.height, false,
         [&](std::int32_t, std::int32_t u, int n, std::int32_t* xs, std::int32_t* ys) {
           FillPerspective(run, rowStart, column, row, u, n, rho, sx16, sy16, xs, ys);
         });
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliWarpLuma_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                    const Rect* pBlockRect, const uint8_t* pSpecBuffer) {
  if (!pSpecBuffer || !pSource || !pDest || !pBlockRect) return StatusNullPointer;
  const Mpeg4WarpRecord& w = zel::RecordIn(pSpecBuffer);
  if (!zel::IsWarpRecord(w)) return StatusWrongRecord;
  zel::Sprite s{{zel::Plane<const uint8_t>::Bytes(pSource, sourceStep)},
                {zel::Plane<uint8_t>::Bytes(pDest, destStep)},
                1,
                0,
                0,
                0};
  zel::WarpBlock<zel::Kind::Luma>(w, s, *pBlockRect);
  return StatusOk;
}

ZelStatus zeliWarpChroma_MPEG4_8u_P2R(const uint8_t* pSourceCb, int32_t sourceStepCb, const uint8_t* pSourceCr,
                                      int32_t sourceStepCr, uint8_t* pDestCb, int32_t destStepCb, uint8_t* pDestCr,
                                      int32_t destStepCr, const Rect* pBlockRect, const uint8_t* pSpecBuffer) {
  if (!pSpecBuffer || !pSourceCb || !pDestCb || !pSourceCr || !pDestCr || !pBlockRect) return StatusNullPointer;
  const Mpeg4WarpRecord& w = zel::RecordIn(pSpecBuffer);
  if (!zel::IsWarpRecord(w)) return StatusWrongRecord;
  zel::Sprite s{{zel::Plane<const uint8_t>::Bytes(pSourceCb, sourceStepCb),
                 zel::Plane<const uint8_t>::Bytes(pSourceCr, sourceStepCr)},
                {zel::Plane<uint8_t>::Bytes(pDestCb, destStepCb), zel::Plane<uint8_t>::Bytes(pDestCr, destStepCr)},
                2,
                0,
                0,
                0};
  zel::WarpBlock<zel::Kind::Chroma>(w, s, *pBlockRect);
  return StatusOk;
}
