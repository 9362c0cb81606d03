/*
 * Checks the three quarter-sample block copies against a plain model of the interpolation and
 * against rows worked out by hand. Random samples go into a guarded plane just as large as the
 * position needs, and the same samples go to Predict, whose result the copy must match. Predict
 * filters the rows first and then the columns of that result, so the order of the two passes is
 * part of what is tested. The hand-worked rows do not depend on Predict, so a mistake shared by
 * model and library would still show. The last test covers null pointers and out-of-range
 * arguments.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "support/guarded.hpp"

namespace {

using CopyQP = ZelStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

struct Shape {
  const char* name;
  CopyQP copy;
  int width, height;
};

const Shape kShapes[] = {
    {"16x16", zeliCopy16x16QP_MPEG4_8u_C1R, 16, 16},
    {"16x8", zeliCopy16x8QP_MPEG4_8u_C1R, 16, 8},
    {"8x8", zeliCopy8x8QP_MPEG4_8u_C1R, 8, 8},
};

// Reflects an index into 0..n with the edge sample repeated: -1 gives 0, -2 gives 1, and n + 1
// gives n. The filter reaches from 3 below to 4 above an index in 0..n - 1, so one reflection is
// enough for these sizes.
int Mirror(int k, int n) { return k < 0 ? -1 - k : k > n ? 2 * n + 1 - k : k; }

// The filter and averaging as the standard writes them, on a (W + 1) x (H + 1) block.
std::vector<uint8_t> Predict(const std::vector<std::vector<int>>& p, int w, int h, int position, int round) {
  // The low two bits are the horizontal quarter, the next two the vertical one; higher bits of
  // position and all but the lowest bit of round are ignored.
  const int fx = position & 3, fy = position >> 2 & 3, r = round & 1;
  const auto filter = [r](auto at) {
    const int taps[8] = {-1, 3, -6, 20, 20, -6, 3, -1};
    // The taps add up to 32, so the shift by 5 keeps flat areas unchanged. Rounding control lowers
    // the added half from 16 to 15.
    int sum = 16 - r;
    for (int k = 0; k < 8; ++k) sum += taps[k] * at(k - 3);
    return std::clamp(sum >> 5, 0, 255);
  };
  // Halves go up with r 0 and down with r 1: 1 and 2 average to 2 or to 1.
  const auto avg = [r](int a, int b) { return (a + b + 1 - r) >> 1; };
  // One row more than the output, because the vertical pass also uses row h.
  std::vector<std::vector<int>> q(h + 1, std::vector<int>(w));
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x < w; ++x) {
      const int half = filter([&](int k) { return p[y][Mirror(x + k, w)]; });
      // Quarter 1 averages with the sample on the left, quarter 3 with the one on the right, which
      // for the last x is column w.
      q[y][x] = fx == 0 ? p[y][x] : fx == 2 ? half : avg(half, p[y][x + (fx == 3)]);
    }
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int half = filter([&](int k) { return q[Mirror(y + k, h)][x]; });
      out.push_back(uint8_t(fy == 0 ? q[y][x] : fy == 2 ? half : avg(half, q[y + (fy == 3)][x])));
    }
  return out;
}

// Every position and rounding on reference blocks of exactly the area read, guarded on either side.
TEST(CopyQP, MatchesTheFilterAndReadsOnlyTheBlock) {
  zt::Rng rng(5);
  for (const Shape& shape : kShapes) {
    // Runs past 15 to show that bit 4 of the position has no effect.
    for (int position = 0; position < 32; ++position) {
      for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(testing::Message() << shape.name << " position " << position << " trial " << trial);
        // Gives 0, 1, 2, 3 over the trials, so bit 1 of round is set in half of them and must not
        // matter.
        const int round = trial % 2 + (trial & 2);
        // The extra column or row exists only when that direction is interpolated, so a copy that
        // reads it needlessly runs into the guard. Trial 3 also walks the source upwards with a
        // negative step.
        const int readWidth = shape.width + ((position & 3) != 0), readHeight = shape.height + ((position & 12) != 0);
        const zt::Guard guard = trial < 2 ? zt::Guard::After : zt::Guard::Before;
        zt::GuardedPlane<uint8_t> src(readWidth, readHeight, (readWidth + trial) * (trial == 3 ? -1 : 1), guard);
        zt::GuardedPlane<uint8_t> dst(shape.width, shape.height, shape.width + 5, guard);
        src.Fill(rng, 0, 255);
        std::vector<std::vector<int>> p(shape.height + 1, std::vector<int>(shape.width + 1));
        for (int y = 0; y < readHeight; ++y)
          for (int x = 0; x < readWidth; ++x) p[y][x] = src.Get(x, y);
        ASSERT_EQ(shape.copy(src.origin(), src.step(), dst.origin(), dst.step(), position, round), StatusOk);
        EXPECT_EQ(dst.Samples(), Predict(p, shape.width, shape.height, position, round));
        EXPECT_TRUE(dst.GapsIntact());
      }
    }
  }
}

// A bright column 0 mirrored at the left edge, and the clamped step edges.
TEST(CopyQP, HandWorkedRows) {
  // For {2, 0} and the bright column, mirroring puts 255 under taps -6 and 20: (14 * 255 + 16) >>
  // 5 = 112. At x = 1 the sum is negative and clamps to 0. Position 1 then gives (112 + 255 + 1)
  // >> 1 = 184, or 183 with rounding control.
  struct Case {
    int position, round;
    uint8_t row[9];
    uint8_t first[4];
  } cases[] = {
      {2, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {112, 0, 16, 0}},
      {1, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {184, 0, 8, 0}},
      {1, 1, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {183, 0, 8, 0}},
      {3, 1, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {56, 0, 8, 0}},
      {2, 0, {0, 0, 0, 0, 255, 255, 255, 255, 255}, {0, 16, 0, 128}},
      {2, 1, {0, 0, 0, 0, 255, 255, 255, 255, 255}, {0, 16, 0, 127}},
  };
  for (const Case& c : cases) {
    uint8_t src[9 * 8], dst[8 * 8];
    for (int y = 0; y < 8; ++y) std::copy(c.row, c.row + 9, src + 9 * y);
    ASSERT_EQ(zeliCopy8x8QP_MPEG4_8u_C1R(src, 9, dst, 8, c.position, c.round), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), std::vector<uint8_t>(c.first, c.first + 4)) << c.position;
  }
}

TEST(CopyQP, NullPointersAreTheOnlyFailure) {
  uint8_t block[17 * 17] = {};
  for (const Shape& shape : kShapes) {
    EXPECT_EQ(shape.copy(nullptr, 17, block, 17, 5, 0), StatusNullPointer);
    EXPECT_EQ(shape.copy(block, 17, nullptr, 17, 5, 0), StatusNullPointer);
    // Negative arguments are accepted, as only their low bits count: -1 selects quarter 3 both
    // ways, which needs the full 17 x 17 source for the largest shape.
    EXPECT_EQ(shape.copy(block, 17, block + 1, 17, -1, -7), StatusOk);
  }
}

}  // namespace
