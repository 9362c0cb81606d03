// H.263 factor-2 resampling, spatial interpolation and reference picture resampling.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Region = zt::GuardedPlane<uint8_t>;

// The reference for factor-2 upsampling. A negative fill repeats the border samples; any other
// value stands in for every sample outside the source.
std::vector<uint8_t> Upsampled(const Region& s, int round, int fill) {
  const int w = s.width(), h = s.height();
  // Takes row then column, while Get takes column then row.
  const auto at = [&](int i, int j) {
    if (fill < 0) return int(s.Get(std::clamp(j, 0, w - 1), std::clamp(i, 0, h - 1)));
    return i < 0 || j < 0 || i >= h || j >= w ? fill : int(s.Get(j, i));
  };
  std::vector<uint8_t> out(4 * w * h);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          // Each source sample yields a 2x2 group, and each of the four outputs leans toward the
          // neighbours on its own side: up or left for 0, down or right for 1.
          const int ni = a ? i + 1 : i - 1, nj = b ? j + 1 : j - 1;
          // The weights 9, 3, 3 and 1 add up to 16. Adding 7 + round sends an exact half down when
          // round is 0 and up when it is 1.
          out[(2 * i + a) * 2 * w + 2 * j + b] =
              uint8_t((9 * at(i, j) + 3 * at(i, nj) + 3 * at(ni, j) + at(ni, nj) + 7 + round) >> 4);
        }
  return out;
}

TEST(Upsample, MatchesTheWeightsWithReplicationOrFill) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 120; ++trial) {
    // Both sizes are even and at least 4, the smallest the functions accept. Every third trial may
    // be up to 80 wide, which gives long rows as well as short ones.
    const int w = 2 * int(rng.Uniform(2, trial % 3 ? 12 : 40)), h = 2 * int(rng.Uniform(2, 6));
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    Region src(w, h, w + int(rng.Uniform(0, 3)), guard), dst(2 * w, 2 * h, 2 * w + 1, guard);
    src.Fill(rng, 0, 255);
    const int round = int(rng.Uniform(0, 1)), fill = trial % 4 == 0 ? int(rng.Uniform(0, 255)) : -1;
    ASSERT_EQ(zeliUpsampleFour_H263_8u_C1R(src.origin(), src.step(), {w, h}, dst.origin(), dst.step(), round, fill),
              StatusOk);
    ASSERT_EQ(dst.Samples(), Upsampled(src, round, fill)) << w << "x" << h << " fill " << fill;
    EXPECT_TRUE(dst.GapsIntact());
    if (fill < 0) {
      // Mode 3 interpolates in both directions and must equal upsampling with round 1 and repeated
      // borders, so it is checked only in trials without a fill.
      Region both(2 * w, 2 * h, 2 * w, guard);
      ASSERT_EQ(zeliSpatialInterpolation_H263_8u_C1R(src.origin(), src.step(), {w, h}, both.origin(), both.step(), 3),
                StatusOk);
      EXPECT_EQ(both.Samples(), Upsampled(src, 1, -1));
    }
  }
  // A constant 100 with fill 0: corners 56, edges 75, inside 100.
  uint8_t flat[16], out[64];
  std::fill(flat, flat + 16, 100);
  ASSERT_EQ(zeliUpsampleFour_H263_8u_C1R(flat, 4, {4, 4}, out, 8, 1, 0), StatusOk);
  // A corner has only its own weight inside: (900 + 8) >> 4 = 56. Along an edge 9 + 3 of the 16
  // count: (1200 + 8) >> 4 = 75.
  EXPECT_EQ(out[0], 56);
  EXPECT_EQ(out[3], 75);
  EXPECT_EQ(out[8 * 3 + 3], 100);
  uint8_t spot[16] = {};
  // A single bright sample at row 1, column 1 shows each weight alone, with round 0: (9 * 255 + 7)
  // >> 4 = 143, (255 + 7) >> 4 = 16 and (3 * 255 + 7) >> 4 = 48.
  spot[5] = 255;
  ASSERT_EQ(zeliUpsampleFour_H263_8u_C1R(spot, 4, {4, 4}, out, 8, 0, -1), StatusOk);
  EXPECT_EQ(out[8 * 2 + 2], 143);
  EXPECT_EQ(out[8 * 1 + 1], 16);
  EXPECT_EQ(out[8 * 1 + 2], 48);
}

TEST(SpatialInterpolation, OneDirectionModes) {
  zt::Rng rng(42);
  for (int trial = 0; trial < 120; ++trial) {
    const int w = 2 * int(rng.Uniform(2, trial % 3 ? 10 : 40)), h = 2 * int(rng.Uniform(2, 6));
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    Region src(w, h, w + int(rng.Uniform(0, 3)), guard);
    src.Fill(rng, 0, 255);
    const auto s = [&](int i, int j) { return int(src.Get(std::clamp(j, 0, w - 1), std::clamp(i, 0, h - 1))); };
    Region vertical(w, 2 * h, w + 2, guard), horizontal(2 * w, h, 2 * w + 3, guard);
    std::vector<uint8_t> expectV, expectH;
    // Output row r takes three parts of source row r / 2 and one part of the row above when r is
    // even, below when it is odd. At the top and bottom the neighbour is the row itself, so those
    // rows are plain copies.
    for (int r = 0; r < 2 * h; ++r)
      for (int j = 0; j < w; ++j)
        expectV.push_back(uint8_t((3 * s(r / 2, j) + s(r % 2 ? r / 2 + 1 : r / 2 - 1, j) + 2) >> 2));
    for (int i = 0; i < h; ++i)
      for (int c = 0; c < 2 * w; ++c)
        expectH.push_back(uint8_t((3 * s(i, c / 2) + s(i, c % 2 ? c / 2 + 1 : c / 2 - 1) + 2) >> 2));
    ASSERT_EQ(
        zeliSpatialInterpolation_H263_8u_C1R(src.origin(), src.step(), {w, h}, vertical.origin(), vertical.step(), 2),
        StatusOk);
    // Mode 2 is vertical and 3 is both; the other values tried here, -1, 0, 1 and 7, all have to
    // act as horizontal.
    const int other = trial % 4 == 0 ? -1 : trial % 4 == 1 ? 0 : trial % 4 == 2 ? 1 : 7;
    ASSERT_EQ(zeliSpatialInterpolation_H263_8u_C1R(src.origin(), src.step(), {w, h}, horizontal.origin(),
                                                   horizontal.step(), other),
              StatusOk);
    ASSERT_EQ(vertical.Samples(), expectV) << w << "x" << h;
    ASSERT_EQ(horizontal.Samples(), expectH) << w << "x" << h;
    EXPECT_TRUE(vertical.GapsIntact() && horizontal.GapsIntact());
  }
  const uint8_t ramp[4] = {0, 40, 80, 120};
  uint8_t row[8];
  // A step of 0 makes all four rows read the same ramp and write the same output row. The second
  // sample is (3 * 0 + 40 + 2) >> 2 = 10 and the third (3 * 40 + 0 + 2) >> 2 = 30.
  ASSERT_EQ(zeliSpatialInterpolation_H263_8u_C1R(ramp, 0, {4, 4}, row, 0, 1), StatusOk);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{0, 10, 30, 50, 70, 90, 110, 120}));
}

TEST(Downsample, MeansOfSquaresWithOddSizes) {
  zt::Rng rng(43);
  for (int trial = 0; trial < 120; ++trial) {
    const int w = int(rng.Uniform(1, trial % 3 ? 20 : 90)), h = int(rng.Uniform(1, 9));
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    Region src(w, h, w + int(rng.Uniform(0, 3)), guard);
    src.Fill(rng, 0, 255);
    // An odd width loses its last column, while an odd height keeps its last row: 5x3 becomes 2x2.
    const int round = int(rng.Uniform(0, 1)), ow = w / 2, oh = (h + 1) / 2;
    std::vector<uint8_t> expected;
    for (int i = 0; i < oh; ++i)
      for (int j = 0; j < ow; ++j) {
        // The last row of an odd height is paired with itself.
        const int lower = std::min(2 * i + 1, h - 1);
        expected.push_back(uint8_t((src.Get(2 * j, 2 * i) + src.Get(2 * j + 1, 2 * i) + src.Get(2 * j, lower) +
                                    src.Get(2 * j + 1, lower) + 1 + round) >>
                                   2));
      }
    // A source one sample wide has no output columns. The call must still succeed and leave the
    // destination alone.
    if (ow == 0) {
      uint8_t untouched = 9;
      ASSERT_EQ(zeliDownsampleFour_H263_8u_C1R(src.origin(), src.step(), {w, h}, &untouched, 1, round), StatusOk);
      EXPECT_EQ(untouched, 9);
      continue;
    }
    Region dst(ow, oh, ow + 1, guard);
    ASSERT_EQ(zeliDownsampleFour_H263_8u_C1R(src.origin(), src.step(), {w, h}, dst.origin(), dst.step(), round),
              StatusOk);
    ASSERT_EQ(dst.Samples(), expected) << w << "x" << h;
    EXPECT_TRUE(dst.GapsIntact());
  }
  const uint8_t square[4] = {1, 2, 3, 4};
  uint8_t out = 0;
  // The sum is 10, exactly two and a half on average: (10 + 1) >> 2 = 2 with round 0 and (10 + 2)
  // >> 2 = 3 with round 1.
  ASSERT_EQ(zeliDownsampleFour_H263_8u_C1R(square, 2, {2, 2}, &out, 1, 0), StatusOk);
  EXPECT_EQ(out, 2);
  ASSERT_EQ(zeliDownsampleFour_H263_8u_C1R(square, 2, {2, 2}, &out, 1, 1), StatusOk);
  EXPECT_EQ(out, 3);
}

TEST(Resample16s, BlocksUpAndDown) {
  zt::Rng rng(44);
  for (int trial = 0; trial < 100; ++trial) {
    // Steps are in bytes. Odd trials use an odd step, which puts every second row of 16-bit
    // samples on an odd address.
    zt::GuardedPlane<int16_t> src(8, 8, 2 * 8 + 2 * (trial % 3) + trial % 2), big(16, 16, 34);
    src.Fill(rng, -32768, 32767);
    ASSERT_EQ(zeliUpsampleFour8x8_H263_16s_C1R(src.origin(), src.step(), big.origin(), big.step()), StatusOk);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int i = y / 2, j = x / 2, ni = std::clamp(y % 2 ? i + 1 : i - 1, 0, 7),
                  nj = std::clamp(x % 2 ? j + 1 : j - 1, 0, 7);
        // This divides, truncating toward zero, where a shift would round negative values down.
        int v = (9 * src.Get(j, i) + 3 * src.Get(nj, i) + 3 * src.Get(j, ni) + src.Get(nj, ni) + 8) / 16;
        // The four corners are copied, not computed. The formula would change negative ones: with
        // -3 in all four places, (-48 + 8) / 16 gives -2.
        if ((x == 0 || x == 15) && (y == 0 || y == 15)) v = src.Get(j, i);
        ASSERT_EQ(big.Get(x, y), v) << x << "," << y;
      }
    zt::GuardedPlane<int16_t> small(8, 8, 18);
    big.Fill(rng, -32768, 32767);
    ASSERT_EQ(zeliDownsampleFour16x16_H263_16s_C1R(big.origin(), big.step(), small.origin(), small.step()), StatusOk);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const int sum = big.Get(2 * j, 2 * i) + big.Get(2 * j + 1, 2 * i) + big.Get(2 * j, 2 * i + 1) +
                        big.Get(2 * j + 1, 2 * i + 1) + 2;
        // The sum wraps to 16 bits before the shift. Four samples of 32767 add up to 131070 with
        // the rounding, which wraps to -2 and shifts to -1.
        ASSERT_EQ(small.Get(j, i), int16_t(int16_t(sum) >> 2)) << i << "," << j;
      }
  }
  int16_t corner[64] = {}, out[256];
  corner[0] = -3;
  corner[1] = -1;
  corner[2] = -2;
  ASSERT_EQ(zeliUpsampleFour8x8_H263_16s_C1R(corner, 16, out, 32), StatusOk);
  EXPECT_EQ(out[0], -3);
}

TEST(Resample, FactorTwoStatuses) {
  uint8_t a[64] = {}, b[256];
  int16_t c[256] = {}, d[256];
  // The width of 3 is wrong as well, so this also fixes the order: pointers are checked before
  // sizes.
  EXPECT_EQ(zeliUpsampleFour_H263_8u_C1R(nullptr, 4, {3, 4}, b, 8, 0, -1), StatusNullPointer);
  // Each of these has a side that is odd or below 4.
  for (Size bad : {Size{3, 4}, Size{2, 4}, Size{4, 2}, Size{4, 7}, Size{5, 4}}) {
    EXPECT_EQ(zeliUpsampleFour_H263_8u_C1R(a, 8, bad, b, 16, 0, -1), StatusBadSize);
    EXPECT_EQ(zeliSpatialInterpolation_H263_8u_C1R(a, 8, bad, b, 16, 2), StatusBadSize);
  }
  EXPECT_EQ(zeliSpatialInterpolation_H263_8u_C1R(a, 8, {6, 4}, nullptr, 16, 2), StatusNullPointer);
  // Downsampling takes odd and tiny sizes and refuses only empty ones.
  EXPECT_EQ(zeliDownsampleFour_H263_8u_C1R(a, 8, {0, 4}, b, 8, 0), StatusBadSize);
  EXPECT_EQ(zeliDownsampleFour_H263_8u_C1R(a, 8, {4, 0}, b, 8, 0), StatusBadSize);
  EXPECT_EQ(zeliDownsampleFour_H263_8u_C1R(nullptr, 8, {0, 4}, b, 8, 0), StatusNullPointer);
  EXPECT_EQ(zeliUpsampleFour8x8_H263_16s_C1R(c, 16, nullptr, 32), StatusNullPointer);
  EXPECT_EQ(zeliDownsampleFour16x16_H263_16s_C1R(nullptr, 32, d, 16), StatusNullPointer);
}

// ---- Reference picture resampling ----

struct Picture {
  // Chroma has half the luma size in both directions, and the three planes get different gaps
  // between rows, so a step used for the wrong plane shows up.
  Picture(int w, int h, zt::Guard guard)
      : y(w, h, w + 1, guard), cb(w / 2, h / 2, w / 2 + 2, guard), cr(w / 2, h / 2, w / 2, guard) {}
  Region y, cb, cr;
};

// Rounds to nearest with halves away from zero, for a positive divisor: 7 / 2 gives 4 and -7 / 2
// gives -4.
int64_t DivRound(int64_t a, int64_t d) { return a >= 0 ? (a + d / 2) / d : (a - d / 2) / d; }

// The resampling as the annex writes it, per sample.
void ResampleModel(const Picture& ref, Picture& out, const int16_t* p, int accuracy, int round, const int fill[3]) {
  const int64_t WR = ref.y.width(), HR = ref.y.height(), W = out.y.width(), H = out.y.height();
  // Corner displacements in 1/32 of a sample. The warp values come in pairs of x and y, in half
  // samples: the first pair applies to all corners, the second is added on the right, the third at
  // the bottom, and the fourth at the bottom right only. The size difference is added at the far
  // edges, so that a zero warp stretches the whole reference over the output.
  const int64_t dx00 = 16 * p[0], dy00 = 16 * p[1], dx10 = 16 * (p[0] + p[2]) + 32 * (WR - W),
                dy10 = 16 * (p[1] + p[3]);
  const int64_t dx01 = 16 * (p[0] + p[4]), dy01 = 16 * (p[1] + p[5]) + 32 * (HR - H);
  const int64_t dx11 = 16 * (p[0] + p[2] + p[4] + p[6]) + 32 * (WR - W),
                dy11 = 16 * (p[1] + p[3] + p[5] + p[7]) + 32 * (HR - H);
  // Finds the powers of two that are at least as large as the output: 40 gives 64, and 64 stays
  // 64.
  int m = 0, n = 0;
  while ((1 << m) < W) ++m;
  while ((1 << n) < H) ++n;
  const int64_t vw = 1 << m, vh = 1 << n;
  // Moves the right and bottom displacements out to the enlarged power-of-two picture along a
  // straight line, so that the later divisions by its width can be shifts. When W is already a
  // power of two, DX10 is simply dx10.
  const int64_t DX10 = DivRound((W - vw) * dx00 + vw * dx10, W), DY10 = DivRound((W - vw) * dy00 + vw * dy10, W);
  const int64_t DX01 = DivRound((H - vh) * dx00 + vh * dx01, H), DY01 = DivRound((H - vh) * dy00 + vh * dy01, H);
  // The far corner is extended in both directions at once and divided by W * H once. Two separate
  // divisions would round twice and could differ.
  const int64_t DX11 = DivRound(((W - vw) * dx00 + vw * dx10) * (H - vh) + ((W - vw) * dx01 + vw * dx11) * vh, W * H);
  const int64_t DY11 = DivRound(((W - vw) * dy00 + vw * dy10) * (H - vh) + ((W - vw) * dy01 + vw * dy11) * vh, W * H);
  // Positions come out in 1/16 of a sample when accuracy is non-zero and in halves otherwise. One
  // sample is 2 to the power m + 6 before the shift by k, and 2 to the power s after it.
  const int s = accuracy ? 4 : 1, k = m + 6 - s;
  const auto sample = [&](const Region& plane, int f, int64_t u, int64_t v) {
    // The shift rounds down and the mask keeps the fraction non-negative, so the two agree left of
    // the picture: with s 4, -3 is sample -1 plus 13 sixteenths.
    const int64_t xi = u >> s, yi = v >> s;
    const int fx = int(u & ((1 << s) - 1)), fy = int(v & ((1 << s) - 1));
    const auto at = [&](int64_t x, int64_t y) -> int {
      // A negative f repeats the border; otherwise a neighbour outside the plane counts as the
      // fill value, so a position just past the last sample blends the two.
      if (f < 0)
        return plane.Get(int(std::clamp<int64_t>(x, 0, plane.width() - 1)),
                         int(std::clamp<int64_t>(y, 0, plane.height() - 1)));
      return x < 0 || y < 0 || x >= plane.width() || y >= plane.height() ? f : plane.Get(int(x), int(y));
    };
    const int one = 1 << s;
    return uint8_t(((one - fy) * (one * at(xi, yi) + fx * (at(xi + 1, yi) - at(xi, yi))) +
                    fy * (one * at(xi, yi + 1) + fx * (at(xi + 1, yi + 1) - at(xi, yi + 1))) + (1 << (2 * s - 1)) - 1 +
                    round) >>
                   (2 * s));
  };
  for (int y = 0; y < H; ++y) {
    // a and b are weights adding up to 2 * vh and place the row at its centre, (2 * y + 1) / (2 *
    // vh) of the way down. The displacements at both ends of the row are rounded here, before the
    // step across, and that order affects the result.
    const int64_t a = 2 * vh - 1 - 2 * y, b = 2 * y + 1;
    const int64_t uL = DivRound(a * dx00 + b * DX01, 2 * vh), vL = DivRound(a * dy00 + b * DY01, 2 * vh);
    const int64_t uR = DivRound(a * DX10 + b * DX11, 2 * vh), vR = DivRound(a * DY10 + b * DY11, 2 * vh);
    for (int x = 0; x < W; ++x) {
      // The displacement at the centre of column x is added to x itself. Adding half of the
      // divisor and shifting rounds halves upward, unlike DivRound.
      const int64_t u = (2 * vw * (uL + 32 * x) + (2 * x + 1) * (uR - uL) + (int64_t(1) << (k - 1))) >> k;
      const int64_t v = (2 * vw * (vL + 32 * y) + (2 * x + 1) * (vR - vL) + (int64_t(1) << (k - 1))) >> k;
      out.y.Set(x, y, sample(ref.y, fill[0], u, v));
    }
  }
  // Chroma has half as many rows and columns, so the weights add up to vh. A displacement is
  // scaled by vw against 64 * vw for a whole sample, which halves the luma movement.
  for (int y = 0; y < H / 2; ++y) {
    const int64_t a = vh - 1 - 2 * y, b = 2 * y + 1;
    const int64_t uL = DivRound(a * dx00 + b * DX01, vh), vL = DivRound(a * dy00 + b * DY01, vh);
    const int64_t uR = DivRound(a * DX10 + b * DX11, vh), vR = DivRound(a * DY10 + b * DY11, vh);
    for (int x = 0; x < W / 2; ++x) {
      const int64_t u = (vw * uL + 64 * vw * x + (2 * x + 1) * (uR - uL) + (int64_t(1) << (k - 1))) >> k;
      const int64_t v = (vw * vL + 64 * vw * y + (2 * x + 1) * (vR - vL) + (int64_t(1) << (k - 1))) >> k;
      out.cb.Set(x, y, sample(ref.cb, fill[1], u, v));
      out.cr.Set(x, y, sample(ref.cr, fill[2], u, v));
    }
  }
}

// Passes on each plane's own step and the luma sizes; the chroma sizes follow from those.
ZelStatus Resample(const Picture& ref, Picture& out, const int16_t* p, int accuracy, int round, int mode,
                   const int32_t* colour) {
  return zeliResample_H263_8u_P3R(ref.y.origin(), ref.y.step(), {ref.y.width(), ref.y.height()}, ref.cb.origin(),
                                  ref.cb.step(), ref.cr.origin(), ref.cr.step(), out.y.origin(), out.y.step(),
                                  {out.y.width(), out.y.height()}, out.cb.origin(), out.cb.step(), out.cr.origin(),
                                  out.cr.step(), p, accuracy, round, mode, colour);
}

TEST(ReferenceResampling, MatchesTheAnnexAndStaysInsideTheReference) {
  zt::Rng rng(45);
  for (int trial = 0; trial < 60; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int wr = 2 * int(rng.Uniform(2, 20)), hr = 2 * int(rng.Uniform(2, 12));
    // Every fifth trial keeps the reference size, and with the zero warp below the output has to
    // be a plain copy.
    const int w = trial % 5 == 0 ? wr : 2 * int(rng.Uniform(2, 20)),
              h = trial % 5 == 0 ? hr : 2 * int(rng.Uniform(2, 12));
    Picture ref(wr, hr, guard), out(w, h, guard), expected(w, h, zt::Guard::After);
    ref.y.Fill(rng, 0, 255);
    ref.cb.Fill(rng, 0, 255);
    ref.cr.Fill(rng, 0, 255);
    int16_t p[8];
    // 300 half samples is 150 samples, more than any reference here is wide or high, so many
    // positions fall outside it. A reach of 8 keeps most displacements small.
    const int reach = trial % 3 == 0 ? 300 : 8;
    for (int16_t& v : p) v = int16_t(trial % 5 == 0 ? 0 : rng.Uniform(-reach, reach));
    // The range of accuracy includes 2, which the model treats like 1.
    const int mode = int(rng.Uniform(-1, 3)), accuracy = int(rng.Uniform(0, 2)), round = int(rng.Uniform(0, 1));
    const int32_t colour[3] = {int32_t(rng.Uniform(-1, 255)), int32_t(rng.Uniform(0, 255)),
                               int32_t(rng.Uniform(0, 255))};
    // -1 means repeated borders. Mode 0 takes the given colour unless its first entry is negative,
    // mode 1 uses 16, 128, 128 and mode 2 uses 128 throughout; the remaining modes keep the
    // borders.
    int fill[3] = {-1, -1, -1};
    if (mode == 0 && colour[0] >= 0) fill[0] = colour[0], fill[1] = colour[1], fill[2] = colour[2];
    if (mode == 1) fill[0] = 16, fill[1] = fill[2] = 128;
    if (mode == 2) fill[0] = fill[1] = fill[2] = 128;
    ResampleModel(ref, expected, p, accuracy, round, fill);
    ASSERT_EQ(Resample(ref, out, p, accuracy, round, mode, colour), StatusOk);
    SCOPED_TRACE(testing::Message() << wr << "x" << hr << " to " << w << "x" << h << " mode " << mode);
    ASSERT_EQ(out.y.Samples(), expected.y.Samples());
    ASSERT_EQ(out.cb.Samples(), expected.cb.Samples());
    ASSERT_EQ(out.cr.Samples(), expected.cr.Samples());
    if (trial % 5 == 0) {
      EXPECT_EQ(out.y.Samples(), ref.y.Samples()) << "no warp, same size: a copy";
    }
    EXPECT_TRUE(out.y.GapsIntact() && out.cb.GapsIntact() && out.cr.GapsIntact());
  }
}

// 704x576 from 352x288 takes numerators beyond 32 bits: compared at a few samples with the exact formula.
TEST(ReferenceResampling, LargePicturesAreExact) {
  zt::Rng rng(46);
  Picture ref(352, 288, zt::Guard::After), out(704, 576, zt::Guard::After), expected(704, 576, zt::Guard::After);
  ref.y.Fill(rng, 0, 255);
  ref.cb.Fill(rng, 0, 255);
  ref.cr.Fill(rng, 0, 255);
  const int16_t p[8] = {5, -7, 30, 12, -9, 41, 17, -23};
  const int fill[3] = {-1, -1, -1};
  // The x numerator for the bottom right corner is about -6.1 billion with this warp. The Y and Cr
  // planes are then compared whole.
  ResampleModel(ref, expected, p, 1, 0, fill);
  ASSERT_EQ(Resample(ref, out, p, 1, 0, 3, nullptr), StatusOk);
  EXPECT_EQ(out.y.Samples(), expected.y.Samples());
  EXPECT_EQ(out.cr.Samples(), expected.cr.Samples());
}

// Rows so wide that the positions leave 31 bits take the 64-bit path, with the same values.
TEST(ReferenceResampling, VeryWideRowsAreExact) {
  zt::Rng rng(47);
  // A width of 16400 rounds up to 32768, so in the model one column step is 64 * 32768, or 2 to
  // the power 21, and column 1024 already reaches 2 to the power 31.
  Picture ref(8200, 4, zt::Guard::After), out(16400, 4, zt::Guard::Before), expected(16400, 4, zt::Guard::After);
  ref.y.Fill(rng, 0, 255);
  ref.cb.Fill(rng, 0, 255);
  ref.cr.Fill(rng, 0, 255);
  const int16_t p[8] = {3, -2, 11, 7, -5, 4, 9, -6};
  for (int mode : {2, 3}) {
    // The two modes cover both kinds of outside sample, the fixed 128 and the repeated border.
    const int fill[3] = {mode == 2 ? 128 : -1, mode == 2 ? 128 : -1, mode == 2 ? 128 : -1};
    ResampleModel(ref, expected, p, 1, 1, fill);
    ASSERT_EQ(Resample(ref, out, p, 1, 1, mode, nullptr), StatusOk);
    EXPECT_EQ(out.y.Samples(), expected.y.Samples());
    EXPECT_EQ(out.cb.Samples(), expected.cb.Samples());
  }
}

TEST(ReferenceResampling, HandWorkedRowsAndStatuses) {
  Picture ref(4, 4, zt::Guard::After), out(8, 8, zt::Guard::After);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ref.y.Set(x, y, uint8_t(10 * (x + 1)));
  for (int y = 0; y < 2; ++y) ref.cb.Set(0, y, 100), ref.cb.Set(1, y, 120), ref.cr.Set(0, y, 0), ref.cr.Set(1, y, 0);
  const int16_t zero[8] = {};
  // The last column lands on position 3.5, halfway between the final sample and the outside. Luma
  // gives (40 + 16) / 2 = 28 in mode 1, (40 + 128) / 2 = 84 in mode 2 and 40 with repeated
  // borders; chroma gives (120 + 128) / 2 = 124 or 120.
  struct Case {
    int mode;
    uint8_t last, chromaLast;
  } cases[] = {{1, 28, 124}, {2, 84, 124}, {3, 40, 120}, {7, 40, 120}, {-1, 40, 120}};
  for (const Case& c : cases) {
    ASSERT_EQ(Resample(ref, out, zero, 0, 0, c.mode, nullptr), StatusOk);
    EXPECT_EQ(out.y.Get(0, 0), 10);
    EXPECT_EQ(out.y.Get(1, 0), 15);
    EXPECT_EQ(out.y.Get(6, 0), 40);
    EXPECT_EQ(out.y.Get(7, 0), c.last) << c.mode;
    EXPECT_EQ(out.cb.Get(1, 0), 110);
    EXPECT_EQ(out.cb.Get(3, 0), c.chromaLast) << c.mode;
  }
  const int32_t colour[3] = {-5, 0, 0};
  ASSERT_EQ(Resample(ref, out, zero, 0, 0, 0, colour), StatusOk);
  EXPECT_EQ(out.y.Get(7, 0), 40) << "a negative Y extends the edges";

  int16_t p[8] = {};
  uint8_t plane[64] = {};
  // Leaves open only the arguments under test; the one buffer serves for all the other planes, as
  // source and as destination.
  const auto call = [&](const uint8_t* y, Size from, Size to, int mode, const int32_t* fill) {
    return zeliResample_H263_8u_P3R(y, 8, from, plane, 8, plane, 8, plane, 8, to, plane, 8, plane, 8, p, 0, 0, mode,
                                    fill);
  };
  EXPECT_EQ(call(nullptr, {4, 4}, {4, 4}, 0, nullptr), StatusNullPointer);
  EXPECT_EQ(call(plane, {2, 4}, {4, 4}, 0, nullptr), StatusBadSize);
  EXPECT_EQ(call(plane, {4, 5}, {4, 4}, 0, nullptr), StatusBadSize);
  EXPECT_EQ(call(plane, {4, 4}, {7, 4}, 0, nullptr), StatusBadSize);
  // Mode 0 reads the colour and so needs the pointer; mode 1 does without it on the next line.
  EXPECT_EQ(call(plane, {4, 4}, {4, 4}, 0, nullptr), StatusNullPointer);
  EXPECT_EQ(call(plane, {4, 4}, {4, 4}, 1, nullptr), StatusOk);
  EXPECT_EQ(zeliResample_H263_8u_P3R(plane, 8, {4, 4}, plane, 8, plane, 8, plane, 8, {4, 4}, plane, 8, plane, 8,
                                     nullptr, 0, 0, 1, nullptr),
            StatusNullPointer);
}

}  // namespace
