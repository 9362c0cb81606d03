/*
 * Checks three deinterlacing filters, edge detect, triangle and median threshold, against plain
 * per-pixel formulas. Lines supplies random source planes that can hold extra lines above or below
 * the picture, because some modes read past its first or last line. Each test gives the source
 * exactly the lines its mode may read, then compares every destination line and the gaps between
 * lines. The last test covers null pointers and sizes that are too small.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Plane = zt::GuardedPlane<uint8_t>;

// Fills the destination before the triangle filter runs, so that lines the filter must leave alone
// can be told from lines it wrote.
constexpr uint8_t kUnwritten = 0x5C;

// A plane of `rows` lines whose line 0 is line `top` of the memory, filled with random samples.
struct Lines {
  // `rows` counts all lines in memory, including the `top` lines above the picture and those below
  // it. At(x, -1) is therefore valid only when `top` is at least 1.
  Lines(zt::Rng& rng, int width, int rows, int top, zt::Guard guard, int extraStep = 3)
      : plane(width, rows, width + extraStep, guard), top(top) {
    plane.Fill(rng, 0, 255);
  }
  uint8_t* Origin() const { return plane.Row(top); }
  int At(int x, int y) const { return plane.Get(x, y + top); }
  Plane plane;
  int top;
};

int Avg(int a, int b) { return (a + b + 1) >> 1; }

TEST(DeinterlaceEdgeDetect, MatchesTheFormula) {
  zt::Rng rng(21);
  for (int parity : {0, 1, 5}) {
    for (int copyBorder : {0, 1}) {
      for (int width : {1, 2, 3, 17, 40, 71}) {
        for (int height : {1, 2, 5}) {
          SCOPED_TRACE(testing::Message()
                       << "parity " << parity << " border " << copyBorder << " " << width << "x" << height);
          // Nonzero parity builds the odd lines and zero the even ones; 5 is there to show that
          // the value need not be 1.
          const bool odd = parity != 0;
          // Without the border copy, line -1 (even lines built) or line height (odd lines built) is read.
          const int extra = copyBorder ? 0 : 1;
          const zt::Guard guard = width % 2 ? zt::Guard::Before : zt::Guard::After;
          // Building even lines needs the extra line above the picture, building odd lines needs
          // it below.
          Lines src(rng, width, height + extra, odd ? 0 : extra, guard);
          Plane dst(width, height, width + 2, guard);
          ASSERT_EQ(zeliDeinterlaceEdgeDetect_8u_C1R(src.Origin(), src.plane.step(), dst.origin(), dst.step(),
                                                     {width, height}, parity, copyBorder),
                    StatusOk);
          std::vector<uint8_t> expected;
          for (int y = 0; y < height; ++y) {
            // The copied border is the one line whose outer neighbour would lie outside the
            // picture: the last for odd parity, the first for even.
            const bool copied = copyBorder && y == (odd ? height - 1 : 0);
            // The result for line y lies between source lines a and b. Odd parity pairs y with the
            // line below it, even parity with the line above.
            const int a = odd ? y : y - 1, b = a + 1;
            for (int x = 0; x < width; ++x) {
              // The diagonals need a neighbour on both sides, so the outer columns are plain
              // copies. At widths 1 and 2 that is the whole line.
              if (copied || x == 0 || x == width - 1) {
                expected.push_back(uint8_t(src.At(x, y)));
                continue;
              }
              // Picks the direction with the smallest difference. With 10, 20, 200 over 150, 90,
              // 12 the differences are d1 = 2, d2 = 50 and d0 = 70, so the result is Avg(10, 12) =
              // 11.
              const int d1 = std::abs(src.At(x - 1, a) - src.At(x + 1, b));
              const int d2 = std::abs(src.At(x + 1, a) - src.At(x - 1, b));
              const int d0 = std::abs(src.At(x, a) - src.At(x, b));
              int v = Avg(src.At(x, a), src.At(x, b));
              // A diagonal must beat the vertical strictly, so a tie with d0 keeps the vertical
              // average. When d1 equals d2 and both are below d0, the second diagonal wins.
              if (d1 < d2 && d1 < d0) v = Avg(src.At(x - 1, a), src.At(x + 1, b));
              if (d1 >= d2 && d2 < d0) v = Avg(src.At(x + 1, a), src.At(x - 1, b));
              expected.push_back(uint8_t(v));
            }
          }
          EXPECT_EQ(dst.Samples(), expected);
          EXPECT_TRUE(dst.GapsIntact());
        }
      }
    }
  }
}

TEST(DeinterlaceFilterTriangle, MatchesTheFormulaPerLayout) {
  zt::Rng rng(22);
  for (int layout :
       {int(ZelDeinterlaceFirstSlice), int(ZelDeinterlaceMiddleSlice), int(ZelDeinterlaceLastSlice), 0, 2}) {
    for (uint32_t weight : {0u, 1u, 100u, 255u, 256u, 300u, 0xFFFFFFFFu}) {
      for (int width : {1, 15, 16, 33, 100}) {
        for (int height : {3, 4, 9}) {
          SCOPED_TRACE(testing::Message()
                       << "layout " << layout << " weight " << weight << " " << width << "x" << height);
          // A slice's last line needs the line below it, which belongs to the next slice. First
          // and middle slices therefore leave it unwritten, and middle and last slices start by
          // filtering line -1, which reads line -2.
          const bool above = layout == ZelDeinterlaceMiddleSlice || layout == ZelDeinterlaceLastSlice;
          const zt::Guard guard = height % 2 ? zt::Guard::Before : zt::Guard::After;
          // Middle and last slices read two lines above the slice and write one.
          Lines src(rng, width, height + (above ? 2 : 0), above ? 2 : 0, guard);
          Plane dst(width, height + (above ? 1 : 0), width + 5, guard);
          for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < width; ++x) dst.Set(x, y, kUnwritten);
          uint8_t* origin = dst.Row(above ? 1 : 0);
          ASSERT_EQ(zeliDeinterlaceFilterTriangle_8u_C1R(src.Origin(), src.plane.step(), origin, dst.step(),
                                                         {width, height}, weight, layout),
                    StatusOk);
          // The cap is applied while the weight is still unsigned, so 0xFFFFFFFF becomes 256 and
          // not a negative number. Weight 100 gives each neighbour 78, which adds up to 256. An
          // odd weight loses one to the shift: 255 leaves the neighbours 0 and turns 200 into 200
          // * 255 >> 8 = 199.
          const int w = int(std::min(weight, 256u)), s = (256 - w) >> 1;
          std::vector<uint8_t> expected;
          for (int y = above ? -1 : 0; y < height; ++y) {
            const bool filtered = y < height - 1 && (y > 0 || above);
            const bool copied = (y == 0 && !above) || (y == height - 1 && layout != ZelDeinterlaceFirstSlice &&
                                                       layout != ZelDeinterlaceMiddleSlice);
            for (int x = 0; x < width; ++x) {
              if (filtered)
                expected.push_back(uint8_t(((src.At(x, y - 1) + src.At(x, y + 1)) * s + src.At(x, y) * w) >> 8));
              else
                expected.push_back(copied ? uint8_t(src.At(x, y)) : kUnwritten);
            }
          }
          EXPECT_EQ(dst.Samples(), expected);
          EXPECT_TRUE(dst.GapsIntact());
        }
      }
    }
  }
}

// Every destination line is written: the given field (the last line too when it belongs to it), the
// border lines, and the built lines.
TEST(DeinterlaceMedianThreshold, MatchesTheFormulaOnEveryLine) {
  zt::Rng rng(23);
  for (int parity : {0, 1, -3}) {
    for (int copyBorder : {0, 1}) {
      for (int threshold : {-5, 0, 1, 40, 255, 256}) {
        for (int width : {1, 31, 64, 77}) {
          for (int height : {2, 3, 4, 7}) {
            SCOPED_TRACE(testing::Message() << "parity " << parity << " border " << copyBorder << " threshold "
                                            << threshold << " " << width << "x" << height);
            const bool odd = parity != 0;
            const int first = copyBorder ? (odd ? 1 : 2) : (odd ? 1 : 0);
            const int end = height - (copyBorder ? 1 : 0);
            // Stays -1 when no line is built, as for height 2 with odd parity and the border
            // copied; `bottom` is then 0.
            int last = -1;
            for (int y = first; y < end; y += 2) last = y;
            const int top = first == 0 ? 1 : 0, bottom = last == height - 1 ? 1 : 0;
            const zt::Guard guard = width % 2 ? zt::Guard::Before : zt::Guard::After;
            Lines src(rng, width, height + top + bottom, top, guard);
            Plane dst(width, height, width + 1, guard);
            ASSERT_EQ(zeliDeinterlaceMedianThreshold_8u_C1R(src.Origin(), src.plane.step(), dst.origin(), dst.step(),
                                                            {width, height}, threshold, parity, copyBorder),
                      StatusOk);
            std::vector<uint8_t> expected;
            for (int y = 0; y < height; ++y) {
              const bool built = y >= first && y < end && (y - first) % 2 == 0;
              for (int x = 0; x < width; ++x) {
                const int c = src.At(x, y);
                if (!built) {
                  expected.push_back(uint8_t(c));
                  continue;
                }
                int v[3] = {src.At(x, y - 1), c, src.At(x, y + 1)};
                std::sort(v, v + 3);
                // The median replaces the sample only if it differs by at least the threshold. For
                // 10, 90, 20 the median is 20, a difference of 70, so threshold 40 gives 20 and
                // 255 keeps 90. Zero or less takes the median every time, and 256 is out of reach
                // for 8-bit samples.
                expected.push_back(uint8_t(std::abs(v[1] - c) >= threshold ? v[1] : c));
              }
            }
            EXPECT_EQ(dst.Samples(), expected);
            EXPECT_TRUE(dst.GapsIntact());
          }
        }
      }
    }
  }
}

// The smallest accepted height differs by filter: edge detect takes 1, median threshold 2 and
// triangle 3. A null pointer is reported ahead of a bad size.
TEST(Deinterlace, Statuses) {
  uint8_t src[64] = {}, dst[64] = {};
  struct Case {
    ZelStatus got, expected;
  } cases[] = {
      {zeliDeinterlaceEdgeDetect_8u_C1R(nullptr, 4, dst, 4, {4, 2}, 0, 1), StatusNullPointer},
      {zeliDeinterlaceEdgeDetect_8u_C1R(src, 4, nullptr, 4, {4, 2}, 0, 1), StatusNullPointer},
      {zeliDeinterlaceEdgeDetect_8u_C1R(src, 4, dst, 4, {0, 2}, 0, 1), StatusBadSize},
      {zeliDeinterlaceEdgeDetect_8u_C1R(src, 4, dst, 4, {4, 0}, 0, 1), StatusBadSize},
      {zeliDeinterlaceFilterTriangle_8u_C1R(nullptr, 4, dst, 4, {4, 3}, 0, 0), StatusNullPointer},
      {zeliDeinterlaceFilterTriangle_8u_C1R(src, 4, nullptr, 4, {4, 3}, 0, 0), StatusNullPointer},
      {zeliDeinterlaceFilterTriangle_8u_C1R(src, 4, dst, 4, {4, 2}, 0, 0), StatusBadSize},
      {zeliDeinterlaceFilterTriangle_8u_C1R(src, 4, dst, 4, {0, 3}, 0, 0), StatusBadSize},
      {zeliDeinterlaceFilterTriangle_8u_C1R(nullptr, 4, dst, 4, {0, 0}, 0, 0), StatusNullPointer},
      {zeliDeinterlaceMedianThreshold_8u_C1R(nullptr, 4, dst, 4, {4, 2}, 0, 0, 1), StatusNullPointer},
      {zeliDeinterlaceMedianThreshold_8u_C1R(src, 4, nullptr, 4, {4, 2}, 0, 0, 1), StatusNullPointer},
      {zeliDeinterlaceMedianThreshold_8u_C1R(src, 4, dst, 4, {0, 2}, 0, 0, 1), StatusBadSize},
      {zeliDeinterlaceMedianThreshold_8u_C1R(src, 4, dst, 4, {4, 1}, 0, 0, 1), StatusBadSize},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  for (uint8_t v : dst) EXPECT_EQ(v, 0);
}

}  // namespace
