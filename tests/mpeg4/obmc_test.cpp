// Overlapped block motion compensation.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

const int kWc[8][8] = {{4, 5, 5, 5, 5, 5, 5, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                       {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                       {5, 5, 5, 5, 5, 5, 5, 5}, {4, 5, 5, 5, 5, 5, 5, 4}};
const int kWab[8][8] = {{2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                        {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                        {1, 1, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
const int kWlr[8][8] = {{2, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                        {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                        {2, 2, 1, 1, 1, 1, 2, 2}, {2, 1, 1, 1, 1, 1, 1, 2}};

using Obmc = ZelStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, const MotionVector*, const MotionVector*,
                           const MotionVector*, const MotionVector*, const MotionVector*, int32_t);

// A reference with room for vectors of up to 12 samples around a block at its middle.
constexpr int kMargin = 14, kSide = 16 + 2 * kMargin;

struct Reference {
  zt::GuardedPlane<uint8_t> plane{kSide, kSide, kSide + 3};
  const uint8_t* Block() const { return plane.Row(kMargin) + kMargin; }
};

// The half-sample prediction of one sample with a vector in half samples.
int HalfSample(const Reference& ref, MotionVector v, int x, int y, int round) {
  return int(zt::HalfSamplePrediction(ref.plane, kMargin + x + (v.x >> 1), kMargin + y + (v.y >> 1), v.x & 1, v.y & 1,
                                      1 - (round & 1)));
}

TEST(Obmc, HalfAndQuarterSampleFormsMatchTheWeightedSum) {
  zt::Rng rng(31);
  struct Form {
    Obmc obmc;
    int side;
    bool quarter;
  } forms[] = {{zeliOBMC8x8HP_MPEG4_8u_C1R, 8, false},
               {zeliOBMC16x16HP_MPEG4_8u_C1R, 16, false},
               {zeliOBMC8x8QP_MPEG4_8u_C1R, 8, true}};
  for (const Form& form : forms) {
    for (int trial = 0; trial < 200; ++trial) {
      Reference ref;
      ref.plane.Fill(rng, 0, 255);
      const int reach = form.quarter ? 40 : 20;
      MotionVector v[5];
      for (MotionVector& mv : v) mv = {int16_t(rng.Uniform(-reach, reach)), int16_t(rng.Uniform(-reach, reach))};
      for (int i = 1; i < 5; ++i)
        if (rng.Chance(25)) v[i] = v[0];
      const int round = int(rng.Uniform(0, 1));
      // Each vector's whole prediction.
      std::vector<std::vector<int>> p(5, std::vector<int>(form.side * form.side));
      for (int k = 0; k < 5; ++k) {
        if (form.quarter) {
          uint8_t block[64];
          ASSERT_EQ(zeliCopy8x8QP_MPEG4_8u_C1R(ref.Block() + (v[k].x >> 2) + (v[k].y >> 2) * ref.plane.step(),
                                               ref.plane.step(), block, 8, (v[k].x & 3) + 4 * (v[k].y & 3), round),
                    StatusOk);
          p[k].assign(block, block + 64);
        } else {
          for (int y = 0; y < form.side; ++y)
            for (int x = 0; x < form.side; ++x) p[k][y * form.side + x] = HalfSample(ref, v[k], x, y, round);
        }
      }
      std::vector<uint8_t> expected;
      const int half = form.side / 2, scale = form.side / 8;
      for (int y = 0; y < form.side; ++y)
        for (int x = 0; x < form.side; ++x) {
          const int i = y * form.side + x, wy = y / scale, wx = x / scale;
          const int lr = x < half ? p[1][i] : p[2][i], ab = y < half ? p[3][i] : p[4][i];
          expected.push_back(uint8_t((kWc[wy][wx] * p[0][i] + kWlr[wy][wx] * lr + kWab[wy][wx] * ab + 4) >> 3));
        }
      zt::GuardedPlane<uint8_t> dst(form.side, form.side, form.side + 5,
                                    trial % 2 ? zt::Guard::Before : zt::Guard::After);
      ASSERT_EQ(
          form.obmc(ref.Block(), ref.plane.step(), dst.origin(), dst.step(), &v[0], &v[1], &v[2], &v[3], &v[4], round),
          StatusOk);
      ASSERT_EQ(dst.Samples(), expected) << "side " << form.side << (form.quarter ? " QP" : " HP") << " trial "
                                         << trial;
      EXPECT_TRUE(dst.GapsIntact());
    }
  }
}

TEST(Obmc, HandWorkedWeights) {
  // Pc = 100 from vector 0, every neighbour 20 from a vector two samples right, into the flat halves.
  uint8_t ref[24 * 24];
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ref[24 * y + x] = x < 10 ? 100 : 20;
  const MotionVector current{0, 0}, other{24, 0};
  uint8_t out[64];
  ASSERT_EQ(zeliOBMC8x8HP_MPEG4_8u_C1R(ref, 24, out, 8, &current, &other, &other, &other, &other, 0), StatusOk);
  EXPECT_EQ(out[0], 60);
  EXPECT_EQ(out[8 * 3], 70);
  EXPECT_EQ(out[8 * 3 + 3], 80);
  const MotionVector same{3, -1};
  ASSERT_EQ(zeliOBMC8x8HP_MPEG4_8u_C1R(ref + 24 * 4 + 4, 24, out, 8, &same, &same, &same, &same, &same, 1), StatusOk);
  uint8_t plain[64];
  ASSERT_EQ(zeliCopy8x8HP_8u_C1R(ref + 24 * 3 + 5, 24, plain, 8, 3, 1), StatusOk);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 64), std::vector<uint8_t>(plain, plain + 64)) << "five equal vectors";
}

TEST(Obmc, Statuses) {
  uint8_t ref[48 * 48] = {}, out[256];
  const MotionVector v{0, 0};
  for (Obmc f : {zeliOBMC8x8HP_MPEG4_8u_C1R, zeliOBMC16x16HP_MPEG4_8u_C1R, zeliOBMC8x8QP_MPEG4_8u_C1R}) {
    EXPECT_EQ(f(nullptr, 48, out, 16, &v, &v, &v, &v, &v, 0), StatusNullPointer);
    EXPECT_EQ(f(ref, 48, nullptr, 16, &v, &v, &v, &v, &v, 0), StatusNullPointer);
    for (int missing = 0; missing < 5; ++missing) {
      const MotionVector* p[5] = {&v, &v, &v, &v, &v};
      p[missing] = nullptr;
      EXPECT_EQ(f(ref + 48 * 16 + 16, 48, out, 16, p[0], p[1], p[2], p[3], p[4], 0), StatusNullPointer) << missing;
    }
  }
  // roundMode is reduced to bit 0.
  zt::Rng rng(33);
  for (uint8_t& sample : ref) sample = uint8_t(rng.Uniform(0, 255));
  const MotionVector a{3, 1}, b{-1, 2}, c{5, -3};
  for (Obmc f : {zeliOBMC8x8HP_MPEG4_8u_C1R, zeliOBMC16x16HP_MPEG4_8u_C1R, zeliOBMC8x8QP_MPEG4_8u_C1R}) {
    uint8_t odd[256] = {}, one[256] = {};
    ASSERT_EQ(f(ref + 48 * 16 + 16, 48, odd, 16, &a, &b, &c, &b, &a, 7), StatusOk);
    ASSERT_EQ(f(ref + 48 * 16 + 16, 48, one, 16, &a, &b, &c, &b, &a, 1), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(odd, odd + 128), std::vector<uint8_t>(one, one + 128));
  }
}

}  // namespace
