// AVS weighted prediction: ((s * scale + 16) >> 5) + offset, the product wrapping as an unsigned 32-bit number,
// clamped to bytes.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// The rounding 16 is added in 32 bits too, so it can wrap as well: s = 1 with scale 0xFFFFFFF0
// gives 0xFFFFFFF0 + 16 = 0. The shift is unsigned, which keeps the scaled value in 0..2^27 - 1.
// The offset is added in 64 bits, because INT32_MAX plus such a value does not fit in 32.
uint8_t Weighted(uint8_t s, uint32_t scale, int32_t offset) {
  const uint32_t scaled = (uint32_t(s) * scale + 16u) >> 5;
  return uint8_t(std::clamp<int64_t>(int64_t(scaled) + offset, 0, 255));
}

std::vector<uint8_t> Model(const zt::GuardedPlane<uint8_t>& src, uint32_t scale, int32_t offset) {
  std::vector<uint8_t> out;
  for (uint8_t s : src.Samples()) out.push_back(Weighted(s, scale, offset));
  return out;
}

// Every width and height, scales up to the full 32 bits (the product wraps), offsets far beyond the sample
// range, steps with gaps or negative, and in place.
TEST(AvsWeightPrediction, MatchesTheModel) {
  zt::Rng rng(501);
  for (int trial = 0; trial < 4000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    // Widths run from 4 to 28 and heights from 4 to 20 in steps of 4. A width of 28 combines the
    // parts 16, 8 and 4.
    const int width = 4 * int(rng.Uniform(1, 7)), height = 4 * int(rng.Uniform(1, 5));
    uint32_t scale;
    switch (rng.Uniform(0, 3)) {
      case 0:
        scale = uint32_t(rng.Shaped(0, 255));
        break;
      case 1:
        scale = 32;
        break;
      case 2:
        scale = rng.Next();
        break;
      default:
        // Scales just below 2^32 act as small negative factors modulo 2^32. After the unsigned
        // shift they give values near 2^27 instead of negative ones.
        scale = uint32_t(rng.Shaped(0xFFFFFF00u, 0xFFFFFFFFu));
        break;
    }
    int32_t offset;
    switch (rng.Uniform(0, 2)) {
      case 0:
        offset = int32_t(rng.Shaped(-300, 300));
        break;
      case 1:
        offset = int32_t(rng.Shaped(INT32_MIN, INT32_MAX));
        break;
      default:
        // Offsets up to 2^28 in size are of the same order as the largest scaled value, 2^27 - 1,
        // so a large product and a negative offset can nearly cancel. The clamp then has to work
        // on the exact sum.
        offset = int32_t(rng.Shaped(-(1 << 28), 1 << 28));
        break;
    }
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int32_t srcStep = (width + int32_t(rng.Uniform(0, 9))) * (trial % 4 == 3 ? -1 : 1);
    const zt::GuardedPlane<uint8_t> src(width, height, srcStep, guard);
    src.Fill(rng, 0, 255);
    // The expected samples are computed before the call, since the in-place trials overwrite the
    // source.
    const std::vector<uint8_t> expected = Model(src, scale, offset);
    if (trial % 5 == 0) {
      ASSERT_EQ(zeliWeightPrediction_AVS_8u_C1R(src.origin(), src.step(), src.origin(), src.step(), scale, offset,
                                                width, height),
                StatusOk);
      EXPECT_EQ(src.Samples(), expected);
      EXPECT_TRUE(src.GapsIntact());
      continue;
    }
    const zt::GuardedPlane<uint8_t> dst(width, height, width + int32_t(rng.Uniform(0, 5)), guard);
    ASSERT_EQ(zeliWeightPrediction_AVS_8u_C1R(src.origin(), src.step(), dst.origin(), dst.step(), scale, offset, width,
                                              height),
              StatusOk);
    EXPECT_EQ(dst.Samples(), expected) << "scale " << scale << " offset " << offset;
    EXPECT_TRUE(dst.GapsIntact());
  }
}

// The cases check the model as well as the function. In the last one 3 * 0xAAAAAAAB wraps to 1, (1
// + 16) >> 5 is 0, and only the offset 100 remains.
TEST(AvsWeightPrediction, HandWorkedSamples) {
  struct Case {
    uint8_t s;
    uint32_t scale;
    int32_t offset;
    uint8_t expected;
  } cases[] = {
      {200, 32, 0, 200},          {255, 16, 0, 128},
      {0, 32, -300, 0},           {0, 32, 300, 255},
      {255, 32, -300, 0},         {100, 32, INT32_MAX, 255},
      {100, 32, INT32_MIN, 0},    {1, 0xFFFFFFF0u, 0, 0},
      {2, 0x80000000u, 0, 0},     {255, 0xFFFFFFFFu, 300, 255},
      {3, 0xAAAAAAABu, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Weighted(c.s, c.scale, c.offset), c.expected) << int(c.s) << " " << c.scale << " " << c.offset;
    uint8_t block[4 * 4];
    std::fill(std::begin(block), std::end(block), c.s);
    ASSERT_EQ(zeliWeightPrediction_AVS_8u_C1R(block, 4, block, 4, c.scale, c.offset, 4, 4), StatusOk);
    for (uint8_t v : block) EXPECT_EQ(v, c.expected) << int(c.s) << " " << c.scale << " " << c.offset;
  }
}

// Widths with only the bits 4, 8 and 16, heights a multiple of 4; 0 or a negative height writes nothing.
TEST(AvsWeightPrediction, SizesAndNulls) {
  uint8_t src[32 * 32], dst[32 * 32];
  std::fill(std::begin(src), std::end(src), uint8_t(9));
  // A width of 32 or -4 has bits outside 4, 8 and 16, so it is a bad size, while 0 is accepted
  // with nothing to do. The height is tested for its multiple of 4 even when negative: -4 passes
  // and writes nothing, -2 fails.
  struct Case {
    int width, height;
    ZelStatus expected;
    bool writes;
  } cases[] = {{12, 4, StatusOk, true},       {28, 8, StatusOk, true},      {0, 8, StatusOk, false},
               {16, 0, StatusOk, false},      {16, -4, StatusOk, false},    {2, 4, StatusBadSize, false},
               {32, 4, StatusBadSize, false}, {6, 4, StatusBadSize, false}, {-4, 4, StatusBadSize, false},
               {8, 6, StatusBadSize, false},  {8, 2, StatusBadSize, false}, {8, -2, StatusBadSize, false}};
  for (const Case& c : cases) {
    std::fill(std::begin(dst), std::end(dst), uint8_t(0xEE));
    EXPECT_EQ(zeliWeightPrediction_AVS_8u_C1R(src, 32, dst, 32, 64, 1, c.width, c.height), c.expected)
        << c.width << "x" << c.height;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = c.writes && x < c.width && y < c.height;
        // With scale 64 and offset 1 each 9 becomes ((576 + 16) >> 5) + 1 = 19. The rest of the
        // 32x32 area must keep its 0xEE, so writes beyond the width or height show up.
        ASSERT_EQ(dst[32 * y + x], inside ? 19 : 0xEE) << c.width << "x" << c.height;
      }
  }
  EXPECT_EQ(zeliWeightPrediction_AVS_8u_C1R(nullptr, 32, dst, 32, 32, 0, 8, 8), StatusNullPointer);
  EXPECT_EQ(zeliWeightPrediction_AVS_8u_C1R(src, 32, nullptr, 32, 32, 0, 8, 8), StatusNullPointer);
  // Both the pointer and the size are bad here, and the null pointer must be the one reported.
  EXPECT_EQ(zeliWeightPrediction_AVS_8u_C1R(nullptr, 32, dst, 32, 32, 0, 2, 3), StatusNullPointer);
}

}  // namespace
