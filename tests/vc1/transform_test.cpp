#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Inplace = ZelStatus (*)(int16_t*, int32_t, Size);
using ToDest = ZelStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, Size);
using FwdInplace = ZelStatus (*)(int16_t*, int32_t);
using FwdToDest = ZelStatus (*)(const int16_t*, int32_t, int16_t*, int32_t);

struct Shape {
  const char* name;
  int width, height;
  Inplace inverseInPlace;
  ToDest inverse;
  FwdInplace forwardInPlace;
  FwdToDest forward;
};

const Shape kShapes[] = {
    {"8x8", 8, 8, zeliTransform8x8Inv_VC1_16s_C1IR, zeliTransform8x8Inv_VC1_16s_C1R, zeliTransform8x8Fwd_VC1_16s_C1IR,
     zeliTransform8x8Fwd_VC1_16s_C1R},
    {"8x4", 8, 4, zeliTransform8x4Inv_VC1_16s_C1IR, zeliTransform8x4Inv_VC1_16s_C1R, zeliTransform8x4Fwd_VC1_16s_C1IR,
     zeliTransform8x4Fwd_VC1_16s_C1R},
    {"4x8", 4, 8, zeliTransform4x8Inv_VC1_16s_C1IR, zeliTransform4x8Inv_VC1_16s_C1R, zeliTransform4x8Fwd_VC1_16s_C1IR,
     zeliTransform4x8Fwd_VC1_16s_C1R},
    {"4x4", 4, 4, zeliTransform4x4Inv_VC1_16s_C1IR, zeliTransform4x4Inv_VC1_16s_C1R, zeliTransform4x4Fwd_VC1_16s_C1IR,
     zeliTransform4x4Fwd_VC1_16s_C1R},
};

const int kT8[8][8] = {{12, 12, 12, 12, 12, 12, 12, 12},     {16, 15, 9, 4, -4, -9, -15, -16},
                       {16, 6, -6, -16, -16, -6, 6, 16},     {15, -4, -16, -9, 9, 16, 4, -15},
                       {12, -12, -12, 12, 12, -12, -12, 12}, {9, -16, 4, 15, -15, -4, 16, -9},
                       {6, -16, 16, -6, -6, 16, -16, 6},     {4, -9, 15, -16, 16, -15, 9, -4}};
const int kT4[4][4] = {{17, 17, 17, 17}, {22, 10, -10, -22}, {17, -17, -17, 17}, {10, -22, 22, -10}};

int T(int n, int k, int i) { return n == 8 ? kT8[k][i] : kT4[k][i]; }

// The forward matrices as the standard's inverse ones scaled to unit norm, entry by entry.
int F(int n, int k, int i) {
  const int t = T(n, k, i), a = t < 0 ? -t : t;
  int f;
  if (n == 4)
    f = a == 17 ? 15420 : a == 22 ? 19751 : 8978;
  else if (k % 4 == 0)
    f = 21845;
  else if (k % 2 == 0)
    f = a == 16 ? 28728 : 10773;
  else
    f = a == 16 ? 29026 : a == 15 ? 27212 : a == 9 ? 16327 : 7257;
  return t < 0 ? -f : f;
}

// The side of the top-left corner that a region selects for a shape.
int Corner(int width, int height, Size region) {
  const bool dc = region.width <= 1 && region.height <= 1, two = region.width <= 2 && region.height <= 2,
             four = region.width <= 4 && region.height <= 4;
  if (dc) return 1;
  if (width == height && two) return 2;
  if (width == 8 && height == 8 && four) return 4;
  return 8;
}

// The two passes as the formula gives them, in 32-bit arithmetic.
std::vector<int16_t> InverseModel(const std::vector<int16_t>& d, int w, int h, Size region) {
  const int corner = Corner(w, h, region);
  std::vector<int32_t> e(w * h);
  for (int r = 0; r < h; ++r)
    for (int n = 0; n < w; ++n) {
      int32_t sum = 0;
      for (int k = 0; k < w; ++k) sum += (r < corner && k < corner) ? d[r * w + k] * T(w, k, n) : 0;
      e[r * w + n] = (sum + 4) >> 3;
    }
  std::vector<int16_t> out(w * h);
  for (int m = 0; m < h; ++m)
    for (int n = 0; n < w; ++n) {
      int32_t sum = 0;
      for (int k = 0; k < h; ++k) sum += T(h, k, m) * e[k * w + n];
      out[m * w + n] = int16_t((sum + 64 + (h == 8 && m >= 4)) >> 7);
    }
  return out;
}

int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

std::vector<int16_t> ForwardModel(const std::vector<int16_t>& x, int w, int h) {
  const int sw = w == 8 ? 12 : 11, sh = h == 8 ? 20 : 19;
  std::vector<int16_t> t(w * h), y(w * h);
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k) {
      int64_t sum = 0;
      for (int n = 0; n < w; ++n) sum += int64_t(F(w, k, n)) * x[r * w + n];
      t[r * w + k] = int16_t(Wrap(Wrap(sum) + (int64_t(1) << (sw - 1))) >> sw);
    }
  for (int k = 0; k < h; ++k)
    for (int c = 0; c < w; ++c) {
      int64_t sum = 0;
      for (int m = 0; m < h; ++m) sum += int64_t(F(h, k, m)) * t[m * w + c];
      y[k * w + c] = int16_t(Wrap(Wrap(sum) + (int64_t(1) << (sh - 1))) >> sh);
    }
  return y;
}

// A source and a destination block, guarded on alternate sides, with odd, wide and negative steps.
struct Blocks {
  Blocks(const Shape& s, int trial)
      : src(s.width, s.height, Step(s.width, trial), trial % 2 ? zt::Guard::Before : zt::Guard::After),
        dst(s.width, s.height, Step(s.width, trial + 1), trial % 2 ? zt::Guard::After : zt::Guard::Before) {}
  static int Step(int width, int trial) {
    const int steps[] = {2 * width, 2 * width + 1, -2 * width - 6, 2 * width + 16};
    return steps[trial % 4];
  }
  void CopySourceToDest() const {
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) dst.Set(x, y, src.Get(x, y));
  }
  zt::GuardedPlane<int16_t> src, dst;
};

// Full 16-bit coefficients, most of them zero outside a random corner, under every region a caller may pass.
TEST(Vc1InverseTransform, MatchesTheFormulaForEveryRegion) {
  zt::Rng rng(21);
  const Size regions[] = {{0, 0}, {1, 1}, {-3, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 1}, {8, 8}, {100, 3}, {8, 4}};
  for (const Shape& shape : kShapes) {
    for (const Size region : regions) {
      for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(testing::Message() << shape.name << " region " << region.width << "x" << region.height << " trial "
                                        << trial);
        Blocks b(shape, trial);
        b.src.Fill(rng, -32768, 32767);
        if (trial % 2)  // a sparse block, as a quantiser leaves it
          for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
              if (!rng.Chance(20)) b.src.Set(x, y, 0);
        const auto expected = InverseModel(b.src.Samples(), shape.width, shape.height, region);
        ASSERT_EQ(shape.inverse(b.src.origin(), b.src.step(), b.dst.origin(), b.dst.step(), region), StatusOk);
        EXPECT_EQ(b.dst.Samples(), expected);
        EXPECT_TRUE(b.dst.GapsIntact());
        b.CopySourceToDest();
        ASSERT_EQ(shape.inverseInPlace(b.dst.origin(), b.dst.step(), region), StatusOk);
        EXPECT_EQ(b.dst.Samples(), expected);
        EXPECT_TRUE(b.dst.GapsIntact());
      }
    }
  }
}

// Single coefficients worked by hand: every row of the 8x8 results is alike.
TEST(Vc1InverseTransform, GivesTheWorkedFigures) {
  struct Case {
    const Shape& shape;
    int row, column, value;
    std::vector<int16_t> column0;  // output rows, column 0
    std::vector<int16_t> row0;     // output columns, row 0
  } cases[] = {
      {kShapes[0], 0, 0, 64, {9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9}},
      {kShapes[0], 0, 0, -64, {-9, -9, -9, -9, -9, -9, -9, -9}, {-9, -9, -9, -9, -9, -9, -9, -9}},
      {kShapes[0], 1, 0, -5, {-1, -1, 0, 0, 0, 1, 1, 1}, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {kShapes[0], 0, 1, 10, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 1, 0, 0, -1, -2, -2}},
      {kShapes[3], 0, 0, 64, {18, 18, 18, 18}, {18, 18, 18, 18}},
      {kShapes[1], 0, 0, 64, {13, 13, 13, 13}, {13, 13, 13, 13, 13, 13, 13, 13}},
      {kShapes[2], 0, 0, 64, {13, 13, 13, 13, 13, 13, 13, 13}, {13, 13, 13, 13}},
  };
  for (const Case& c : cases) {
    for (const Size region : {Size{c.column + 1, c.row + 1}, Size{8, 8}, Size{4, 4}}) {
      const int w = c.shape.width, h = c.shape.height;
      std::vector<int16_t> block(w * h, 0);
      block[c.row * w + c.column] = int16_t(c.value);
      ASSERT_EQ(c.shape.inverseInPlace(block.data(), 2 * w, region), StatusOk);
      std::vector<int16_t> column0, row0(block.begin(), block.begin() + w);
      for (int y = 0; y < h; ++y) column0.push_back(block[y * w]);
      EXPECT_EQ(column0, c.column0) << c.shape.name << " " << c.value;
      EXPECT_EQ(row0, c.row0) << c.shape.name << " " << c.value;
    }
  }
}

// A region smaller than the nonzero one hides what lies outside the chosen corner.
TEST(Vc1InverseTransform, IgnoresCoefficientsOutsideTheCorner) {
  int16_t block[64] = {}, alone[64] = {}, full[64];
  block[0] = alone[0] = 100;
  block[9] = alone[9] = -40;
  block[3 * 8 + 3] = 77;
  int16_t out[64], expected[64];
  ASSERT_EQ(zeliTransform8x8Inv_VC1_16s_C1R(block, 16, out, 16, {2, 2}), StatusOk);
  ASSERT_EQ(zeliTransform8x8Inv_VC1_16s_C1R(alone, 16, expected, 16, {8, 8}), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(out, out + 64), std::vector<int16_t>(expected, expected + 64));
  ASSERT_EQ(zeliTransform8x8Inv_VC1_16s_C1R(block, 16, full, 16, {4, 4}), StatusOk);
  EXPECT_NE(std::vector<int16_t>(full, full + 64), std::vector<int16_t>(expected, expected + 64));
}

TEST(Vc1ForwardTransform, MatchesTheFormulaWrapsIncluded) {
  zt::Rng rng(22);
  for (const Shape& shape : kShapes) {
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(testing::Message() << shape.name << " trial " << trial);
      Blocks b(shape, trial);
      if (trial % 3)
        b.src.Fill(rng, -256, 255);
      else
        b.src.Fill(rng, -32768, 32767);
      const auto expected = ForwardModel(b.src.Samples(), shape.width, shape.height);
      ASSERT_EQ(shape.forward(b.src.origin(), b.src.step(), b.dst.origin(), b.dst.step()), StatusOk);
      EXPECT_EQ(b.dst.Samples(), expected);
      EXPECT_TRUE(b.dst.GapsIntact());
      b.CopySourceToDest();
      ASSERT_EQ(shape.forwardInPlace(b.dst.origin(), b.dst.step()), StatusOk);
      EXPECT_EQ(b.dst.Samples(), expected);
    }
  }
}

// Constant blocks give only a DC, and the inverse transform brings it back.
TEST(Vc1ForwardTransform, GivesTheWorkedDcs) {
  struct Case {
    const Shape& shape;
    int value, dc;
  } cases[] = {
      {kShapes[0], 10, 71},    {kShapes[0], -10, -71},    {kShapes[3], 10, 35},      {kShapes[1], 10, 50},
      {kShapes[2], 10, 50},    {kShapes[0], 255, 1813},   {kShapes[1], 255, 1280},   {kShapes[2], 255, 1280},
      {kShapes[3], 255, 904},  {kShapes[0], -256, -1820}, {kShapes[1], -256, -1285}, {kShapes[3], -256, -907},
      {kShapes[0], 511, -462}, {kShapes[2], 511, -1531},  {kShapes[1], 511, 2565},   {kShapes[3], 511, 1811},
  };
  for (const Case& c : cases) {
    const int n = c.shape.width * c.shape.height;
    std::vector<int16_t> block(n, int16_t(c.value));
    ASSERT_EQ(c.shape.forwardInPlace(block.data(), 2 * c.shape.width), StatusOk);
    EXPECT_EQ(block[0], c.dc) << c.shape.name << " " << c.value;
    for (int i = 1; i < n; ++i) ASSERT_EQ(block[i], 0) << c.shape.name << " " << c.value << " at " << i;
  }
  std::vector<int16_t> block(64, 0);
  block[0] = 71;
  ASSERT_EQ(zeliTransform8x8Inv_VC1_16s_C1IR(block.data(), 16, {1, 1}), StatusOk);
  EXPECT_EQ(block, std::vector<int16_t>(64, 10));

  std::vector<int16_t> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[i] = int16_t(i % 8);
  ASSERT_EQ(zeliTransform8x8Fwd_VC1_16s_C1IR(ramp.data(), 16), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(ramp.begin(), ramp.begin() + 8), (std::vector<int16_t>{25, -16, 0, -2, 0, -1, 0, -1}));
  EXPECT_EQ(std::vector<int16_t>(ramp.begin() + 8, ramp.end()), std::vector<int16_t>(56, 0));
}

TEST(Vc1Transforms, NullPointersAreTheOnlyFailure) {
  int16_t block[64] = {};
  for (const Shape& s : kShapes) {
    EXPECT_EQ(s.inverseInPlace(nullptr, 16, {8, 8}), StatusNullPointer);
    EXPECT_EQ(s.inverse(nullptr, 16, block, 16, {8, 8}), StatusNullPointer);
    EXPECT_EQ(s.inverse(block, 16, nullptr, 16, {8, 8}), StatusNullPointer);
    EXPECT_EQ(s.forwardInPlace(nullptr, 16), StatusNullPointer);
    EXPECT_EQ(s.forward(nullptr, 16, block, 16), StatusNullPointer);
    EXPECT_EQ(s.forward(block, 16, nullptr, 16), StatusNullPointer);
    EXPECT_EQ(s.inverseInPlace(block, 16, {-3, 100}), StatusOk);
  }
}

}  // namespace
