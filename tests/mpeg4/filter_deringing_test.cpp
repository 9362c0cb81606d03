#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Region = zt::GuardedPlane<uint8_t>;

int ThresholdOf(const Region& p, int x0, int y0, int* range) {
  int low = 255, high = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      low = std::min<int>(low, p.Get(x0 + x, y0 + y)), high = std::max<int>(high, p.Get(x0 + x, y0 + y));
  if (range) *range = high - low;
  return (high + low + 1) >> 1;
}

TEST(DeringingThreshold, AdjustsTheLumaThresholds) {
  zt::Rng rng(51);
  for (int trial = 0; trial < 200; ++trial) {
    Region y(16, 16, 16 + trial % 3), cb(8, 8, 9), cr(8, 8, 8);
    const int spread[4] = {int(rng.Shaped(0, 255)), int(rng.Shaped(0, 90)), int(rng.Shaped(0, 40)),
                           int(rng.Shaped(0, 20))};
    for (int k = 0; k < 4; ++k) {
      const int base = int(rng.Uniform(0, 255 - spread[k]));
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) y.Set(k % 2 * 8 + c, k / 2 * 8 + r, uint8_t(base + rng.Uniform(0, spread[k])));
    }
    cb.Fill(rng, 0, 255);
    cr.Fill(rng, 0, 255);
    int range[4], thr[4];
    for (int k = 0; k < 4; ++k) thr[k] = ThresholdOf(y, k % 2 * 8, k / 2 * 8, &range[k]);
    const int widest = int(std::max_element(range, range + 4) - range);
    std::vector<int32_t> expected(6);
    for (int k = 0; k < 4; ++k) {
      expected[k] = range[widest] < 16 ? 0 : thr[k];
      if (range[widest] >= 64 && range[k] < 32) expected[k] = thr[widest];
    }
    expected[4] = ThresholdOf(cb, 0, 0, nullptr);
    expected[5] = ThresholdOf(cr, 0, 0, nullptr);
    std::vector<int32_t> got(6, -1);
    ASSERT_EQ(zeliFilterDeringingThreshold_MPEG4_8u_P3R(y.origin(), y.step(), cb.origin(), cb.step(), cr.origin(),
                                                        cr.step(), got.data()),
              StatusOk);
    ASSERT_EQ(got, expected) << trial;
  }
}

TEST(DeringingSmooth, SmoothsUniformNeighbourhoodsWithinTheLimit) {
  zt::Rng rng(52);
  for (int trial = 0; trial < 300; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    Region area(10, 10, 10 + trial % 4, guard), dst(8, 8, 9, guard);
    const int base = int(rng.Uniform(0, 200)), spread = int(rng.Shaped(1, 60));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) area.Set(x, y, uint8_t(std::min(255, base + int(rng.Uniform(0, spread)))));
    const int qp = int(rng.Uniform(1, 31));
    const int32_t threshold = int32_t(trial % 10 == 0 ? rng.Uniform(-300, 600) : base + rng.Uniform(0, spread));
    const auto s = [&](int r, int c) { return int(area.Get(c + 1, r + 1)); };
    std::vector<uint8_t> expected;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        int below = 0;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) below += threshold > s(r + dr, c + dc);
        const int f = (s(r - 1, c - 1) + 2 * s(r - 1, c) + s(r - 1, c + 1) + 2 * s(r, c - 1) + 4 * s(r, c) +
                       2 * s(r, c + 1) + s(r + 1, c - 1) + 2 * s(r + 1, c) + s(r + 1, c + 1) + 8) >>
                      4;
        const int limit = qp >> 1;
        expected.push_back(
            uint8_t(qp > 1 && (below == 0 || below == 9) ? std::clamp(f, s(r, c) - limit, s(r, c) + limit) : s(r, c)));
      }
    ASSERT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(area.Row(1) + 1, area.step(), dst.origin(), dst.step(), qp,
                                                        threshold),
              StatusOk);
    ASSERT_EQ(dst.Samples(), expected) << "qp " << qp << " threshold " << threshold;
    EXPECT_TRUE(dst.GapsIntact());
  }
}

TEST(Deringing, Statuses) {
  uint8_t area[100] = {}, out[64];
  int32_t thresholds[6];
  EXPECT_EQ(zeliFilterDeringingThreshold_MPEG4_8u_P3R(nullptr, 16, area, 8, area, 8, thresholds), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingThreshold_MPEG4_8u_P3R(area, 16, nullptr, 8, area, 8, thresholds), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingThreshold_MPEG4_8u_P3R(area, 16, area, 8, nullptr, 8, thresholds), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingThreshold_MPEG4_8u_P3R(area, 6, area, 8, area, 8, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(nullptr, 10, out, 8, 4, 0), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(area + 11, 10, nullptr, 8, 4, 0), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(area + 11, 10, out, 8, 0, 0), StatusBadQuant);
  EXPECT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(area + 11, 10, out, 8, 32, 0), StatusBadQuant);
  // qp 1 copies the block and reads nothing around it.
  Region block(8, 8, 8);
  zt::Rng rng(53);
  block.Fill(rng, 0, 255);
  ASSERT_EQ(zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(block.origin(), 8, out, 8, 1, 100), StatusOk);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 64), block.Samples());
}

}  // namespace
