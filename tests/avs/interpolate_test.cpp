// AVS luma interpolation: all 16 quarter-sample positions against exact sums of the 4-tap filters, with the
// reference frame in an exact-size guarded buffer so that reads outside the frame fault.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// Predicted samples from the frame, positions outside it taking the nearest frame sample.
std::vector<uint8_t> Predict(const zt::GuardedPlane<uint8_t>& frame, int bx, int by, int width, int height, int mvx,
                             int mvy) {
  // Clamping each coordinate by itself extends the border sample outwards without end: in a
  // 20-wide frame x = -46 reads column 0 and x = 25 reads column 19. Every filter below reads
  // through P, so taps outside the frame need no special case.
  const auto P = [&](int64_t x, int64_t y) -> int64_t {
    return frame.Get(int(std::clamp<int64_t>(x, 0, frame.width() - 1)),
                     int(std::clamp<int64_t>(y, 0, frame.height() - 1)));
  };
  // H and V are left undivided: each is 8 times the half sample, as the taps -1, 5, 5, -1 add up
  // to 8. Rounding happens once, at the end of each case.
  const auto H = [&](int64_t x, int64_t y) { return 5 * (P(x, y) + P(x + 1, y)) - P(x - 1, y) - P(x + 2, y); };
  const auto V = [&](int64_t x, int64_t y) { return 5 * (P(x, y) + P(x, y + 1)) - P(x, y - 1) - P(x, y + 2); };
  // Runs the horizontal taps over the vertical sums, giving 64 times the centre sample. Nothing is
  // rounded in between, so filtering rows first would give the same number.
  const auto J = [&](int64_t x, int64_t y) { return 5 * (V(x, y) + V(x + 1, y)) - V(x - 1, y) - V(x + 2, y); };
  const int dx = mvx & 3, dy = mvy & 3;
  std::vector<uint8_t> out;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // The shift rounds down, which pairs with the fraction taken by & 3: a component of -3 is
      // whole part -1 and fraction 1, that is -1 + 1/4.
      const int64_t x = int64_t(bx) + (mvx >> 2) + i, y = int64_t(by) + (mvy >> 2) + j;
      int64_t v = 0;
      // The index is four times the vertical fraction plus the horizontal one: 0 is the whole
      // sample, 2, 8 and 10 are the half samples, the others are quarter positions built from
      // those.
      switch (dy * 4 + dx) {
        case 0:
          v = P(x, y);
          break;
        case 2:
          v = (H(x, y) + 4) >> 3;
          break;
        case 8:
          v = (V(x, y) + 4) >> 3;
          break;
        case 10:
          v = (J(x, y) + 32) >> 6;
          break;
        case 1:
          // Weights 1, 7, 7, 1 over 16 on half, whole, half and whole sample. H already carries a
          // factor of 8, so the whole samples get 7 * 8 = 56 and 8, and the divisor is 16 * 8 =
          // 128.
          v = (H(x - 1, y) + 56 * P(x, y) + 7 * H(x, y) + 8 * P(x + 1, y) + 64) >> 7;
          break;
        case 3:
          v = (8 * P(x, y) + 7 * H(x, y) + 56 * P(x + 1, y) + H(x + 1, y) + 64) >> 7;
          break;
        case 4:
          v = (V(x, y - 1) + 56 * P(x, y) + 7 * V(x, y) + 8 * P(x, y + 1) + 64) >> 7;
          break;
        case 12:
          v = (8 * P(x, y) + 7 * V(x, y) + 56 * P(x, y + 1) + V(x, y + 1) + 64) >> 7;
          break;
        case 6:
          // The same 1, 7, 7, 1 weights one level up, between H (scale 8) and J (scale 64): H is
          // multiplied by 8 to match J, and the divisor becomes 16 * 64 = 1024.
          v = (J(x, y - 1) + 56 * H(x, y) + 7 * J(x, y) + 8 * H(x, y + 1) + 512) >> 10;
          break;
        case 14:
          v = (8 * H(x, y) + 7 * J(x, y) + 56 * H(x, y + 1) + J(x, y + 1) + 512) >> 10;
          break;
        case 9:
          v = (J(x - 1, y) + 56 * V(x, y) + 7 * J(x, y) + 8 * V(x + 1, y) + 512) >> 10;
          break;
        case 11:
          v = (8 * V(x, y) + 7 * J(x, y) + 56 * V(x + 1, y) + J(x + 1, y) + 512) >> 10;
          break;
        case 5:
          // Diagonal quarters average the centre sample with the whole sample at the nearest
          // corner; 64 brings P to the scale of J.
          v = (64 * P(x, y) + J(x, y) + 64) >> 7;
          break;
        case 7:
          v = (64 * P(x + 1, y) + J(x, y) + 64) >> 7;
          break;
        case 13:
          v = (64 * P(x, y + 1) + J(x, y) + 64) >> 7;
          break;
        default:
          // Only index 15 gets here, three quarters both across and down, so the corner is the
          // lower right one.
          v = (64 * P(x + 1, y + 1) + J(x, y) + 64) >> 7;
          break;
      }
      // Clamped only now, since the filters overshoot: samples 0, 255, 255, 0 give H = 2550 and
      // (2550 + 4) >> 3 = 319, stored as 255, while the inverse pattern goes negative and becomes
      // 0.
      out.push_back(uint8_t(std::clamp<int64_t>(v, 0, 255)));
    }
  }
  return out;
}

// Fields not assigned here stay zero. The record holds plain pointers, so both buffers must
// outlive the call it is used for; mv is in quarter samples, pos in whole ones.
ZelInterpolateBlockParams Params(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, Size frame,
                                 Size block, Point pos, Point mv) {
  ZelInterpolateBlockParams p{};
  p.pSrc[0] = src;
  p.srcStep = srcStep;
  p.pDst[0] = dst;
  p.dstStep = dstStep;
  p.frameSize = frame;
  p.blockSize = block;
  p.blockPos = pos;
  p.mv = mv;
  return p;
}

// The random test casts trial % 4 to this type, so a new enumerator is reached there only if that
// modulus grows too.
enum class Fill { kRandom, kBinary, kBright, kStripes };

void FillFrame(const zt::GuardedPlane<uint8_t>& frame, zt::Rng& rng, Fill fill) {
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      int v = 0;
      switch (fill) {
        case Fill::kRandom:
          v = int(rng.Shaped(0, 255));
          break;
        case Fill::kBinary:
          v = rng.Chance(50) ? 255 : 0;
          break;
        case Fill::kBright:
          v = rng.Chance(90) ? 255 : int(rng.Uniform(0, 255));
          break;
        // 0, 255, 255, 0 in both directions: the largest half-sample sums of the (-1, 5, 5, -1) filter.
        case Fill::kStripes:
          // The two conditions are combined by inequality, so row 0 is 0, 255, 255, 0 and row 1
          // its inverse. This drives J to both its extremes, 104 * 255 = 26520 and -40 * 255 =
          // -10200.
          v = ((x + 1) % 4 < 2) != ((y + 1) % 4 < 2) ? 255 : 0;
          break;
      }
      frame.Set(x, y, uint8_t(v));
    }
  }
}

// Random frames (some smaller than the block), positions, vectors from small to far outside the frame, and
// every fraction; bright and extreme frames, where the sums leave 16 bits.
TEST(AvsInterpolateLuma, MatchesTheModelEverywhere) {
  zt::Rng rng(401);
  for (int trial = 0; trial < 6000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const int fw = int(rng.Chance(10) ? rng.Uniform(1, 7) : rng.Uniform(8, 48));
    const int fh = int(rng.Chance(10) ? rng.Uniform(1, 7) : rng.Uniform(8, 48));
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // Every third trial has no padding, so the row step equals the width.
    const zt::GuardedPlane<uint8_t> frame(fw, fh, fw + int32_t(rng.Uniform(0, 8)) * (trial % 3 ? 1 : 0), guard);
    FillFrame(frame, rng, Fill(trial % 4));
    const int w = rng.Chance(50) ? 8 : 16, h = rng.Chance(50) ? 8 : 16;
    const Point pos{int32_t(rng.Uniform(-4, fw + 4)), int32_t(rng.Uniform(-4, fh + 4))};
    // Draws one vector component in quarter samples: within 3 samples, far enough to push the
    // block wholly off the frame, whole steps with an evenly drawn fraction, or within 20 samples.
    const auto component = [&](int frameSide) {
      switch (rng.Uniform(0, 3)) {
        case 0:
          return int32_t(rng.Uniform(-12, 12));
        case 1:
          return int32_t(rng.Uniform(-4 * (frameSide + 60), 4 * (frameSide + 60)));
        case 2:
          return int32_t(4 * rng.Uniform(-8, 8) + rng.Uniform(0, 3));
        default:
          return int32_t(rng.Uniform(-4 * 20, 4 * 20));
      }
    };
    Point mv{component(fw), component(fh)};
    // A zero vector is a plain copy that ignores the frame edges, whereas Predict clamps. With a
    // position such as -4 that copy would also read outside the guarded buffer, so this case has
    // its own test.
    if (mv.x == 0 && mv.y == 0) mv.x = 1;
    const zt::GuardedPlane<uint8_t> dst(w, h, w + int32_t(rng.Uniform(0, 5)), guard);
    const auto p = Params(frame.origin(), frame.step(), dst.origin(), dst.step(), {fw, fh}, {w, h}, pos, mv);
    ASSERT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusOk);
    ASSERT_EQ(dst.Samples(), Predict(frame, pos.x, pos.y, w, h, mv.x, mv.y))
        << "frame " << fw << "x" << fh << " block " << w << "x" << h << " at " << pos.x << "," << pos.y << " mv "
        << mv.x << "," << mv.y;
    EXPECT_TRUE(dst.GapsIntact());
  }
}

// Inside the frame, every fraction on 255s, on stripes and on a flat frame (half samples of v are v).
TEST(AvsInterpolateLuma, ExactOnBrightAndFlatAreas) {
  zt::Rng rng(402);
  for (Fill fill : {Fill::kBright, Fill::kStripes, Fill::kBinary}) {
    for (int flat : {-1, 0, 77, 255}) {
      const zt::GuardedPlane<uint8_t> frame(40, 40, 40);
      FillFrame(frame, rng, fill);
      // -1 keeps the pattern; the other values overwrite it.
      if (flat >= 0)
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) frame.Set(x, y, uint8_t(flat));
      for (int fraction = 0; fraction < 16; ++fraction) {
        for (int origin = 0; origin < 4; ++origin) {
          SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " flat " << flat << " fraction " << fraction);
          // The whole part (1, -1) keeps fraction 0 from being a zero vector. Blocks start at 9 to
          // 12 across and 8 to 11 down, so all taps stay inside the 40x40 frame.
          const Point pos{8 + origin, 9 + origin}, mv{4 + (fraction & 3), -4 + (fraction >> 2)};
          zt::GuardedPlane<uint8_t> dst(16, 16, 16);
          const auto p = Params(frame.origin(), 40, dst.origin(), 16, {40, 40}, {16, 16}, pos, mv);
          ASSERT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusOk);
          const std::vector<uint8_t> expected = Predict(frame, pos.x, pos.y, 16, 16, mv.x, mv.y);
          EXPECT_EQ(dst.Samples(), expected);
          if (flat >= 0) {
            // Checks the model rather than the library: in each case the weights add up to the
            // divisor, as in (128 * 77 + 64) >> 7 = 77.
            EXPECT_EQ(expected, std::vector<uint8_t>(256, uint8_t(flat)));
          }
        }
      }
    }
  }
}

// Far outside: 50 samples to the left gives each row's first sample; 50 below, the last row.
TEST(AvsInterpolateLuma, FarOutsideTheFrame) {
  zt::Rng rng(403);
  const zt::GuardedPlane<uint8_t> frame(20, 20, 20);
  frame.Fill(rng, 0, 255);
  zt::GuardedPlane<uint8_t> dst(8, 8, 8);
  // Columns 4 - 50 = -46 to -39 all clamp to 0 while the rows stay 4 to 11. The vector has no
  // fraction but is not zero, so edges still apply.
  auto p = Params(frame.origin(), 20, dst.origin(), 8, {20, 20}, {8, 8}, {4, 4}, {-4 * 50, 0});
  ASSERT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, y), frame.Get(0, 4 + y));
  // Rows 54 to 61 clamp to 19, the last one.
  p.mv = {0, 4 * 50};
  ASSERT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Get(x, y), frame.Get(4 + x, 19));
}

// A zero vector copies the block at its position without looking at the frame size, even past the frame.
TEST(AvsInterpolateLuma, ZeroVectorCopiesWithoutEdges) {
  zt::Rng rng(404);
  for (int size : {8, 16}) {
    // With the block at (5, 3) the plane ends exactly at the block's last column and row. The
    // record claims a 4x4 frame, so clamping to it would repeat column 3 and row 3 and fail the
    // comparison.
    const zt::GuardedPlane<uint8_t> plane(size + 5, size + 3, size + 9);
    plane.Fill(rng, 0, 255);
    zt::GuardedPlane<uint8_t> dst(size, size, size + 1);
    const auto p = Params(plane.origin(), plane.step(), dst.origin(), dst.step(), {4, 4}, {size, size}, {5, 3}, {0, 0});
    ASSERT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusOk);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) EXPECT_EQ(dst.Get(x, y), plane.Get(5 + x, 3 + y));
    EXPECT_TRUE(dst.GapsIntact());
  }
}

// Widths and heights of 0, 8 and 16 pass (0 writes nothing); the rest, width 24 and heights above 16 or below
// 0 included, give StatusBadSize; null pointers come first. Nothing is written on failure.
TEST(AvsInterpolateLuma, SizesAndNulls) {
  // The destination holds even the largest size listed, so a bad size that was processed anyway
  // would show up as changed bytes.
  uint8_t src[40 * 40], dst[32 * 32];
  for (int i = 0; i < 40 * 40; ++i) src[i] = uint8_t(i * 7);
  // A zero side does not excuse the other one: 24x0 and 0x32 are still bad sizes.
  struct Case {
    int w, h;
    ZelStatus expected;
  } cases[] = {{8, 8, StatusOk},       {16, 8, StatusOk},      {8, 16, StatusOk},      {16, 16, StatusOk},
               {0, 8, StatusOk},       {16, 0, StatusOk},      {0, 0, StatusOk},       {24, 8, StatusBadSize},
               {24, 0, StatusBadSize}, {8, 24, StatusBadSize}, {0, 32, StatusBadSize}, {8, -8, StatusBadSize},
               {4, 8, StatusBadSize},  {8, 12, StatusBadSize}, {12, 8, StatusBadSize}, {-8, 8, StatusBadSize},
               {32, 8, StatusBadSize}, {8, 4, StatusBadSize},  {1, 8, StatusBadSize}};
  for (const Case& c : cases) {
    // A plain copy, a diagonal quarter position and a block 100 samples to the left: the size
    // rules must not depend on the vector.
    for (Point mv : {Point{0, 0}, Point{5, -3}, Point{-400, 0}}) {
      std::fill(std::begin(dst), std::end(dst), uint8_t(0xEE));
      const auto p = Params(src, 40, dst, 32, {40, 40}, {c.w, c.h}, {8, 8}, mv);
      EXPECT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), c.expected) << c.w << "x" << c.h;
      if (c.expected != StatusOk || c.w == 0 || c.h == 0) {
        for (uint8_t v : dst) ASSERT_EQ(v, 0xEE) << c.w << "x" << c.h;
      }
    }
  }
  EXPECT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(nullptr), StatusNullPointer);
  // Width 24 is a bad size by itself, so this result shows that the pointer is checked before the
  // size.
  auto p = Params(nullptr, 40, dst, 32, {40, 40}, {24, 8}, {8, 8}, {1, 1});
  EXPECT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusNullPointer);
  p = Params(src, 40, nullptr, 32, {40, 40}, {8, 8}, {8, 8}, {1, 1});
  EXPECT_EQ(zeliInterpolateLumaBlock_AVS_8u_P1R(&p), StatusNullPointer);
}

}  // namespace
