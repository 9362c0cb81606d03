/*
 * Checks the call that shrinks a packed 4:2:2 picture by 2, 4 or 8, converts it to 16-bit RGB and
 * rotates it. Model works out each output pixel from the source samples by decimation or staged
 * averaging and ends in Rgb, which does the fixed-point colour conversion. The main test places
 * those pixels by rotation and compares them with the library's output on guarded planes. Flat
 * colours with known results check the conversion, and a last test covers the error statuses and
 * their precedence.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "support/guarded.hpp"

namespace {

// A half rounds up, so Avg(16, 17) is 17. Nested calls round up at each level, which makes the
// order of pairing in Model part of the expected result.
int Avg(int a, int b) { return (a + b + 1) >> 1; }

// The factors are scaled by 1024, and 19072 is 1192 * 16, the black level. Shifting by 13 removes
// that scale and cuts 8 bits to 5; the 6-bit green shifts by 12. Luma 128 with neutral chroma
// gives y = 133504, so red and blue are 16, green is 32 and the pixel is 0x8410. The clamps are
// needed because strong chroma drives the sums below zero or past the top.
uint16_t Rgb(int luma, int cb, int cr, bool rgb555) {
  const int y = 1192 * luma - 19072, u = cb - 128, v = cr - 128;
  const int r = std::clamp((y + 1634 * v) >> 13, 0, 31), b = std::clamp((y + 2065 * u) >> 13, 0, 31);
  const int g = y - 401 * u - 833 * v;
  if (rgb555) return uint16_t(r << 10 | std::clamp(g >> 13, 0, 31) << 5 | b);
  return uint16_t(r << 11 | std::clamp(g >> 12, 0, 63) << 5 | b);
}

// The formulas, one output pixel at a time.
struct Model {
  // Held by reference, so the plane must outlive the model.
  const zt::GuardedPlane<uint8_t>& src;
  int factor, wo;
  bool average;

  int Y(int x, int y) const { return src.Get(2 * x + 1, y); }
  int Ch(int x, int y, int part) const { return src.Get(2 * x + part, y); }  // x even; part 0 Cb, 2 Cr

  // Factor 4 and 8 line trees: avg over pairs of lines 2^k apart.
  template <class F>
  int Lines(int y0, F perLine) const {
    // Each pass halves the list, which needs `factor` to be a power of two. Values 0, 0, 0, 1
    // become 0, 1 and then 1, where a single rounded mean would give 0.
    std::vector<int> v;
    for (int k = 0; k < factor; ++k) v.push_back(perLine(y0 + k));
    while (v.size() > 1) {
      std::vector<int> next;
      for (size_t i = 0; i < v.size(); i += 2) next.push_back(Avg(v[i], v[i + 1]));
      v = next;
    }
    return v[0];
  }

  uint16_t Pixel(int c, int r, bool rgb555) const {
    const int x = factor * c, y0 = factor * r;
    // Output pixels share chroma in pairs. With an odd output width the last column has no
    // partner, and averaging over a whole pair would read past the last source column in use.
    const bool lone = wo % 2 && c == wo - 1;
    // Both pixels of a pair start from the even one: with factor 4, columns 2 and 3 both take
    // chroma from source column 8 onwards.
    const int pairX = factor * (c & ~1);
    int luma, chroma[2];
    if (!average) {
      luma = Y(x, y0);
      for (int p = 0; p < 2; ++p) chroma[p] = Ch(lone ? x : pairX, y0, 2 * p);
    } else if (factor == 2) {
      luma = Avg(Avg(Y(x, y0), Y(x + 1, y0)), Avg(Y(x, y0 + 1), Y(x + 1, y0 + 1)));
      for (int p = 0; p < 2; ++p)
        chroma[p] = lone ? Avg(Ch(x, y0, 2 * p), Ch(x, y0 + 1, 2 * p))
                         : Avg(Avg(Ch(pairX, y0, 2 * p), Ch(pairX + 2, y0, 2 * p)),
                               Avg(Ch(pairX, y0 + 1, 2 * p), Ch(pairX + 2, y0 + 1, 2 * p)));
    } else if (lone) {
      const auto mean = [&](auto value, int count) {
        int sum = 0;
        for (int y = y0; y < y0 + factor; ++y) {
          int line = count / 2;
          for (int k = 0; k < count; ++k) line += value(y, k);
          sum += line / count;
        }
        return (sum + factor / 2) / factor;
      };
      luma = mean([&](int y, int k) { return Y(x + k, y); }, factor);
      for (int p = 0; p < 2; ++p) chroma[p] = mean([&](int y, int k) { return Ch(x + 2 * k, y, 2 * p); }, factor / 2);
    } else if (factor == 4) {
      // Columns two apart are paired first, and this shows in the rounding: 0, 1, 0, 3 gives
      // Avg(0, 2) = 1, while pairing neighbours first would give Avg(1, 2) = 2.
      luma = Lines(y0, [&](int y) { return Avg(Avg(Y(x, y), Y(x + 2, y)), Avg(Y(x + 1, y), Y(x + 3, y))); });
      for (int p = 0; p < 2; ++p)
        chroma[p] = Lines(y0, [&](int y) {
          return Avg(Avg(Ch(pairX, y, 2 * p), Ch(pairX + 2, y, 2 * p)),
                     Avg(Ch(pairX + 4, y, 2 * p), Ch(pairX + 6, y, 2 * p)));
        });
    } else {
      // Factor 8 reverses the order used for factor 4: each column is reduced over its eight lines
      // first, and the columns are combined afterwards.
      const auto v = [&](auto value) { return Lines(y0, value); };
      int V[8], K[2][8];
      for (int k = 0; k < 8; ++k) {
        V[k] = v([&](int y) { return Y(x + k, y); });
        for (int p = 0; p < 2; ++p) K[p][k] = v([&](int y) { return Ch(pairX + 2 * k, y, 2 * p); });
      }
      luma = Avg(Avg(Avg(V[0], V[4]), Avg(V[2], V[6])), Avg(Avg(V[1], V[5]), Avg(V[3], V[7])));
      for (int p = 0; p < 2; ++p)
        chroma[p] =
            Avg(Avg(Avg(K[p][0], K[p][2]), Avg(K[p][1], K[p][3])), Avg(Avg(K[p][4], K[p][6]), Avg(K[p][5], K[p][7])));
    }
    return Rgb(luma, chroma[0], chroma[1], rgb555);
  }
};

TEST(ResizeCCRotate, MatchesTheFormulas) {
  zt::Rng rng(41);
  const Size sizes[] = {{9, 8}, {10, 6}, {17, 17}, {300, 6}, {536 + 3, 16}, {62, 41}, {130, 8}, {66, 64}};
  for (const Size size : sizes) {
    for (int factor : {2, 4, 8}) {
      // A side shorter than the factor would leave no output pixel; the status test covers that
      // case.
      if (factor > size.width || factor > size.height) continue;
      for (int interpolation : {int(ZelResizeDecimate), int(ZelResizeAverage)}) {
        for (int rotation = 0; rotation < 4; ++rotation) {
          // The format flag is 7 here and 1 in the hand-worked test, since both nonzero values
          // must select 5-5-5.
          const int rgb555 = rotation % 2 ? 7 : 0;
          SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " factor " << factor << " mode "
                                          << interpolation << " rotation " << rotation);
          const int wo = size.width / factor, ho = size.height / factor;
          const zt::Guard guard = rotation % 2 ? zt::Guard::Before : zt::Guard::After;
          // The plane covers only whole factor x factor blocks. For 17 x 17 at factor 8 it holds
          // 16 x 16 pixels, so the leftover column and line are not part of it.
          zt::GuardedPlane<uint8_t> src(2 * factor * wo, factor * ho, 2 * size.width + 2, guard);
          src.Fill(rng, 0, 255);
          const bool quarter = rotation == 1 || rotation == 2;
          const int dw = quarter ? ho : wo, dh = quarter ? wo : ho;
          // Samples are 16 bits wide but steps count bytes, so each line ends in a gap of two
          // samples.
          zt::GuardedPlane<uint16_t> dst(dw, dh, 2 * dw + 4, guard);
          ASSERT_EQ(zeliResizeCCRotate_8u_C2R(src.origin(), src.step(), size, dst.origin(), dst.step(), factor,
                                              interpolation, rgb555, rotation),
                    (size.width | size.height) & 1 ? WarningOddSize : StatusOk);
          const Model model{src, factor, wo, interpolation == ZelResizeAverage};
          std::vector<uint16_t> expected(size_t(dw * dh));
          for (int r = 0; r < ho; ++r) {
            for (int c = 0; c < wo; ++c) {
              // Pixel works in the unturned grid and only its result is moved. Chroma pairs are
              // therefore horizontal neighbours in the source, and after a quarter turn they lie
              // one above the other.
              int line = r, column = c;
              if (rotation == 1) line = wo - 1 - c, column = r;
              if (rotation == 2) line = c, column = ho - 1 - r;
              if (rotation == 3) line = ho - 1 - r, column = wo - 1 - c;
              expected[size_t(line * dw + column)] = model.Pixel(c, r, rgb555 != 0);
            }
          }
          EXPECT_EQ(dst.Samples(), expected);
          EXPECT_TRUE(dst.GapsIntact());
        }
      }
    }
  }
}

// Flat pictures through the colour conversion, and the rounding up at each averaging stage.
TEST(ResizeCCRotate, HandWorkedColoursAndRounding) {
  struct Case {
    uint8_t y, cb, cr;
    int rgb555;
    uint16_t pixel;
  } cases[] = {
      {235, 128, 128, 0, 0xFFFF}, {235, 128, 128, 1, 0x7FFF}, {16, 128, 128, 0, 0},
      {128, 128, 128, 0, 0x8410}, {128, 128, 128, 1, 0x4210}, {81, 90, 240, 0, 0xF800},
  };
  for (const Case& c : cases) {
    uint8_t src[2][8];
    for (auto& line : src)
      for (int i = 0; i < 8; i += 4) line[i] = c.cb, line[i + 1] = c.y, line[i + 2] = c.cr, line[i + 3] = c.y;
    uint16_t dst[2] = {};
    ASSERT_EQ(zeliResizeCCRotate_8u_C2R(&src[0][0], 8, {4, 2}, dst, 4, 2, ZelResizeAverage, c.rgb555, 0), StatusOk);
    EXPECT_EQ(dst[0], c.pixel);
    EXPECT_EQ(dst[1], c.pixel);
  }
  // Luma 16 17 over 16 16 rounds up at each stage: avg(avg(16, 17), avg(16, 16)) = avg(17, 16) = 17.
  const uint8_t lines[2][8] = {{128, 16, 128, 17, 128, 16, 128, 17}, {128, 16, 128, 16, 128, 16, 128, 16}};
  uint16_t dst[2] = {};
  ASSERT_EQ(zeliResizeCCRotate_8u_C2R(&lines[0][0], 8, {4, 2}, dst, 4, 2, ZelResizeAverage, 0, 0), StatusOk);
  EXPECT_EQ(dst[0], Rgb(17, 128, 128, false));
}

// Several cases break two rules to fix the order of the checks: size comes before interpolation
// and rotation, and interpolation comes before rotation.
TEST(ResizeCCRotate, Statuses) {
  uint8_t src[256] = {};
  uint16_t dst[64] = {};
  struct Case {
    ZelStatus got, expected;
  } cases[] = {
      {zeliResizeCCRotate_8u_C2R(nullptr, 32, {8, 8}, dst, 16, 2, 1, 0, 0), StatusNullPointer},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, nullptr, 16, 2, 1, 0, 0), StatusNullPointer},
      {zeliResizeCCRotate_8u_C2R(src, 32, {7, 8}, dst, 16, 8, 1, 0, 0), StatusBadSize},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 3}, dst, 16, 4, 0, 0, 9), StatusBadSize},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, dst, 16, 3, 1, 0, 0), StatusBadFactor},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, dst, 16, 2, 0, 0, 0), StatusBadInterpolation},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, dst, 16, 2, 3, 0, 9), StatusBadInterpolation},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, dst, 16, 2, 2, 0, 4), StatusBadMode},
      {zeliResizeCCRotate_8u_C2R(src, 32, {8, 8}, dst, 16, 2, 2, 0, -1), StatusBadMode},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  // A zero source does not convert to zero: luma and chroma of 0 give g = 138880, hence green 33,
  // so a converted pixel written by a rejected call would show up here.
  for (uint16_t v : dst) EXPECT_EQ(v, 0);
}

}  // namespace
