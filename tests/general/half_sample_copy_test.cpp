/*
 * Checks the block copies that predict at half-sample positions, and the plain full-sample copies.
 * kShapes lets one test run every half-sample size through the same signature, with Predict giving
 * the expected block. Sources are only as large as the chosen position needs, so an extra column
 * or line read leaves the plane. Further tests fix the rounding by hand and show that null
 * pointers are rejected.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "support/guarded.hpp"

namespace {

using CopyHP = ZelStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

struct Shape {
  const char* name;
  CopyHP copy;
  int width, height;
};

const Shape kShapes[] = {
    {"16x16", zeliCopy16x16HP_8u_C1R, 16, 16},
    {"16x8", zeliCopy16x8HP_8u_C1R, 16, 8},
    {"8x4", zeliCopy8x4HP_8u_C1R, 8, 4},
    {"8x8", zeliCopy8x8HP_8u_C1R, 8, 8},
};

// The formula, sample by sample.
std::vector<uint8_t> Predict(const zt::GuardedPlane<uint8_t>& src, int width, int height, int hpFlags, int roundMode) {
  // Bit 0 moves half a sample right and bit 1 half a sample down. A neighbour is fetched only if
  // its bit is set, because otherwise the source plane does not contain it.
  const bool right = hpFlags & 1, down = hpFlags & 2;
  // An even mode rounds halves up and an odd one rounds them down. Four samples add 2 or 1 before
  // the shift: 1, 1, 0, 0 gives (2 + 2) >> 2 = 1 or (2 + 1) >> 2 = 0.
  const int r = (roundMode & 1) ? 0 : 1;
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int a = src.Get(x, y);
      const int b = right ? src.Get(x + 1, y) : 0, c = down ? src.Get(x, y + 1) : 0;
      const int d = right && down ? src.Get(x + 1, y + 1) : 0;
      if (right && down)
        out.push_back(uint8_t((a + b + c + d + 1 + r) >> 2));
      else if (right)
        out.push_back(uint8_t((a + b + r) >> 1));
      else if (down)
        out.push_back(uint8_t((a + c + r) >> 1));
      else
        out.push_back(uint8_t(a));
    }
  }
  return out;
}

// Every size, position and rounding, on source areas of exactly what the kind reads (guarded on either side),
// with odd and negative steps; the low bits alone count.
TEST(CopyHP, MatchesTheFormulaAndTouchesOnlyTheBlock) {
  zt::Rng rng(3);
  for (const Shape& shape : kShapes) {
    // Flags above 3 and modes above 1 repeat the lower ones with extra bits set, which must change
    // nothing.
    for (int hpFlags = 0; hpFlags < 8; ++hpFlags) {
      for (int roundMode = 0; roundMode < 4; ++roundMode) {
        for (int trial = 0; trial < 6; ++trial) {
          SCOPED_TRACE(testing::Message() << shape.name << " hp " << hpFlags << " round " << roundMode);
          const int readWidth = shape.width + (hpFlags & 1), readHeight = shape.height + (hpFlags >> 1 & 1);
          const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
          // Trials 2 and 5 use a negative step, and they fall on different guard sides.
          const int srcStep = int(readWidth + rng.Uniform(0, 5)) * (trial % 3 == 2 ? -1 : 1);
          zt::GuardedPlane<uint8_t> src(readWidth, readHeight, srcStep, guard);
          zt::GuardedPlane<uint8_t> dst(shape.width, shape.height, shape.width + int(rng.Uniform(0, 3)), guard);
          src.Fill(rng, 0, 255);
          ASSERT_EQ(shape.copy(src.origin(), src.step(), dst.origin(), dst.step(), hpFlags, roundMode), StatusOk);
          EXPECT_EQ(dst.Samples(), Predict(src, shape.width, shape.height, hpFlags, roundMode));
          EXPECT_TRUE(dst.GapsIntact());
        }
      }
    }
  }
}

// Four samples 1, 1, 0, 0 round to 1 or 0; 1, 1, 1, 0 give 1 either way; 255s stay 255.
TEST(CopyHP, RoundsTheFourSampleSumsExactly) {
  struct Case {
    // `up` and `down` are the results for rounding modes 0 and 1, not directions.
    uint8_t top[2], bottom[2];
    uint8_t up, down;
  } cases[] = {
      {{1, 1}, {0, 0}, 1, 0}, {{1, 1}, {1, 0}, 1, 1}, {{255, 255}, {255, 255}, 255, 255}, {{0, 1}, {0, 0}, 0, 0}};
  for (const Case& c : cases) {
    uint8_t src[9 * 9], dst[8 * 8];
    // An 8 x 8 block moved both ways reads 9 x 9 samples. The pattern repeats every two, so dst[0]
    // averages exactly the four values of the case.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) src[9 * y + x] = (y % 2 ? c.bottom : c.top)[x % 2];
    ASSERT_EQ(zeliCopy8x8HP_8u_C1R(src, 9, dst, 8, 3, 0), StatusOk);
    EXPECT_EQ(dst[0], c.up);
    ASSERT_EQ(zeliCopy8x8HP_8u_C1R(src, 9, dst, 8, 3, 1), StatusOk);
    EXPECT_EQ(dst[0], c.down);
  }
}

TEST(Copy, FullSampleCopiesAreExact) {
  zt::Rng rng(4);
  struct Case {
    ZelStatus (*copy)(const uint8_t*, int32_t, uint8_t*, int32_t);
    int side;
  } cases[] = {{zeliCopy16x16_8u_C1R, 16}, {zeliCopy8x8_8u_C1R, 8}};
  for (const Case& c : cases) {
    // Covers lines without a gap, an odd step and a negative step with a wide gap.
    for (int step : {c.side, c.side + 1, -c.side - 16}) {
      zt::GuardedPlane<uint8_t> src(c.side, c.side, step), dst(c.side, c.side, c.side + 3);
      src.Fill(rng, 0, 255);
      ASSERT_EQ(c.copy(src.origin(), src.step(), dst.origin(), dst.step()), StatusOk);
      EXPECT_EQ(dst.Samples(), src.Samples());
      EXPECT_TRUE(dst.GapsIntact());
    }
  }
}

TEST(Copy, NullPointersAreTheOnlyFailure) {
  // 17 x 17 holds the largest block plus the extra column and line that flags 3 would read.
  uint8_t block[17 * 17] = {};
  for (const Shape& shape : kShapes) {
    EXPECT_EQ(shape.copy(nullptr, 17, block, 17, 0, 0), StatusNullPointer);
    EXPECT_EQ(shape.copy(block, 17, nullptr, 17, 3, 1), StatusNullPointer);
  }
  EXPECT_EQ(zeliCopy16x16_8u_C1R(nullptr, 16, block, 16), StatusNullPointer);
  EXPECT_EQ(zeliCopy8x8_8u_C1R(block, 8, nullptr, 8), StatusNullPointer);
}

}  // namespace
