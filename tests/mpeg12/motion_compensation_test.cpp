/*
 * Checks motion compensation, which adds a residual to a prediction from one or two reference
 * blocks, for twelve block shapes. The kShapes table pairs the two library functions of a shape
 * with its size and rounding rule, so the same loops serve all shapes. Predict models the whole-
 * and half-sample positions, and the main test adds the residual, averages and clamps as the
 * library should. Further tests cover output written over a reference, exact four-sample averages
 * and null pointers.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

using One = ZelStatus (*)(const uint8_t*, int32_t, const int16_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using Two = ZelStatus (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*, int32_t,
                          uint8_t*, int32_t, int32_t);

// One block shape with its one- and two-reference functions. distance is how far to the right the
// horizontal neighbour lies: 2 for 16x8UV and 16x4, otherwise 1.
struct Shape {
  const char* name;
  One one;
  Two two;
  int width, height, distance;
  bool wholeRounding;  // the 2- and 4-wide forms use the whole roundMode
};

const Shape kShapes[] = {
    {"16x16", zeliMC16x16_8u_C1, zeliMC16x16B_8u_C1, 16, 16, 1, false},
    {"16x8", zeliMC16x8_8u_C1, zeliMC16x8B_8u_C1, 16, 8, 1, false},
    {"16x8UV", zeliMC16x8UV_8u_C1, zeliMC16x8BUV_8u_C1, 16, 8, 2, false},
    {"16x4", zeliMC16x4_8u_C1, zeliMC16x4B_8u_C1, 16, 4, 2, false},
    {"8x16", zeliMC8x16_8u_C1, zeliMC8x16B_8u_C1, 8, 16, 1, false},
    {"8x8", zeliMC8x8_8u_C1, zeliMC8x8B_8u_C1, 8, 8, 1, false},
    {"8x4", zeliMC8x4_8u_C1, zeliMC8x4B_8u_C1, 8, 4, 1, false},
    {"4x8", zeliMC4x8_8u_C1, zeliMC4x8B_8u_C1, 4, 8, 1, true},
    {"4x4", zeliMC4x4_8u_C1, zeliMC4x4B_8u_C1, 4, 4, 1, true},
    {"4x2", zeliMC4x2_8u_C1, zeliMC4x2B_8u_C1, 4, 2, 1, true},
    {"2x4", zeliMC2x4_8u_C1, zeliMC2x4B_8u_C1, 2, 4, 1, true},
    {"2x2", zeliMC2x2_8u_C1, zeliMC2x2B_8u_C1, 2, 2, 1, true},
};

// Sums modulo 2^32, as the 32-bit arithmetic of the whole-roundMode forms.
int32_t Wrap(int64_t x) { return int32_t(uint32_t(uint64_t(x))); }

// The prediction at (x, y) for the position bits 3..2 of hpMode, rounding constant reduced by m, divisions
// truncating toward zero.
int Predict(const zt::GuardedPlane<uint8_t>& ref, int hpMode, int m, int d, int x, int y) {
  const auto r = [&](int i, int j) { return int64_t(ref.Get(i, j)); };
  // Bit 2 averages with the row below and bit 3 with the sample distance columns to the right;
  // both together average four samples.
  switch (hpMode & 12) {
    case 0:
      return int(r(x, y));
    case 4:
      // Samples 3 and 4 give 8 / 2 = 4 with m 0 and 7 / 2 = 3 with m 1.
      return Wrap(r(x, y) + r(x, y + 1) + 1 - m) / 2;
    case 8:
      return Wrap(r(x, y) + r(x + d, y) + 1 - m) / 2;
    default:
      // Division and shift differ once the sum is negative: four zero samples with m 3 give -1 / 4
      // = 0, where a shift would give -1.
      return Wrap(r(x, y) + r(x + d, y) + r(x, y + 1) + r(x + d, y + 1) + 2 - m) / 4;
  }
}

// A reference plane with no spare samples: 16x8UV at position 12 gets 18 by 9. Reading a column or
// row that the position does not need would therefore leave the plane.
struct Reference {
  Reference(const Shape& s, int hpMode, int step, zt::Guard guard, zt::Rng& rng)
      : plane(s.width + (hpMode & 8 ? s.distance : 0), s.height + (hpMode & 4 ? 1 : 0), step, guard) {
    plane.Fill(rng, 0, 255);
  }
  zt::GuardedPlane<uint8_t> plane;
};

// Wider shapes look at the low bit only, so roundMode 2 acts as 0 for 16x16 but stays 2 for 4x4,
// and -1 acts as 1 for 16x16.
int RoundingOf(const Shape& s, int roundMode) { return s.wholeRounding ? roundMode : roundMode & 1; }

// Every shape, position pair and rounding, with reference areas of exactly what the positions read, residuals
// shaped to saturate, odd and negative steps. The extreme roundModes make the 2- and 4-wide sums wrap.
TEST(MotionCompensation, MatchesTheFormulaForOneAndTwoReferences) {
  zt::Rng rng(31);
  const int roundModes[] = {0, 1, 2, 3, -1, INT32_MIN, INT32_MAX};
  for (const Shape& s : kShapes) {
    for (int hpF = 0; hpF < 16; hpF += 4) {
      for (int hpB = 0; hpB < 16; hpB += 4) {
        for (int roundMode : roundModes) {
          SCOPED_TRACE(testing::Message() << s.name << " hp " << hpF << "," << hpB << " round " << roundMode);
          const zt::Guard guard = rng.Chance(50) ? zt::Guard::Before : zt::Guard::After;
          const int slack = int(rng.Uniform(0, 3));
          const int sign = rng.Chance(30) ? -1 : 1;
          // The random low bits do not affect the plane's size. The step leaves at least the two
          // extra columns that the widest distance needs, and differs in size from the backward
          // one, so swapped steps would show.
          Reference forward(s, hpF | int(rng.Uniform(0, 3)), sign * (s.width + 2 + slack), guard, rng);
          Reference backward(s, hpB, s.width + 2 + slack + 1, guard, rng);
          // An odd residual step leaves rows misaligned for 16 bits, which the sanitizers catch.
          zt::GuardedPlane<int16_t> residual(s.width, s.height, 2 * s.width + 2 * slack + int(rng.Uniform(0, 1)),
                                             guard);
          residual.Fill(rng, -32768, 32767);
          zt::GuardedPlane<uint8_t> one(s.width, s.height, s.width + slack, guard);
          zt::GuardedPlane<uint8_t> two(s.width, s.height, s.width + slack + 3, guard);
          const int m = RoundingOf(s, roundMode);

          // The extra bits set in the modes here and below must have no effect, since Predict is
          // given the plain positions.
          ASSERT_EQ(s.one(forward.plane.origin(), forward.plane.step(), residual.origin(), residual.step(),
                          one.origin(), one.step(), hpF | 1, roundMode),
                    StatusOk);
          ASSERT_EQ(s.two(forward.plane.origin(), forward.plane.step(), hpF | 2, backward.plane.origin(),
                          backward.plane.step(), hpB | 16, residual.origin(), residual.step(), two.origin(), two.step(),
                          roundMode),
                    StatusOk);
          for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
              const int r = residual.Get(x, y);
              const int pf = Predict(forward.plane, hpF, m, s.distance, x, y);
              const int pb = Predict(backward.plane, hpB, m, s.distance, x, y);
              ASSERT_EQ(one.Get(x, y), std::clamp(Wrap(int64_t(pf) + r), 0, 255)) << x << "," << y;
              // The residual is doubled so that one final shift halves everything: predictions 10
              // and 13 with residual -3 give (23 - 6 + 1) >> 1 = 9. The added 1 does not depend on
              // roundMode.
              ASSERT_EQ(two.Get(x, y), std::clamp(Wrap(int64_t(pf) + pb + 2 * r + 1) >> 1, 0, 255)) << x << "," << y;
            }
          }
          EXPECT_TRUE(one.GapsIntact());
          EXPECT_TRUE(two.GapsIntact());
        }
      }
    }
  }
}

// In place: the destination is the reference (one reference) or either reference (two).
TEST(MotionCompensation, WorksInPlace) {
  zt::Rng rng(32);
  for (const Shape& s : kShapes) {
    for (int hp = 0; hp < 16; hp += 4) {
      for (int roundMode = 0; roundMode < 2; ++roundMode) {
        const int step = s.width + s.distance + 5;
        // The extra row and the columns beyond the width cover what position 12 reads.
        std::vector<uint8_t> ref(size_t(step) * (s.height + 1)), other(ref.size()), copy;
        for (auto& v : ref) v = uint8_t(rng.Uniform(0, 255));
        for (auto& v : other) v = uint8_t(rng.Uniform(0, 255));
        std::vector<int16_t> residual(size_t(s.width) * s.height);
        for (auto& v : residual) v = int16_t(rng.Uniform(-300, 300));
        const int32_t rs = 2 * s.width;
        std::vector<uint8_t> apart(size_t(step) * s.height);

        // The expected output comes from a call with a separate destination. In place, a row
        // serves as the lower neighbour of the row above it, so its old samples are needed until
        // that row is done.
        ASSERT_EQ(s.one(ref.data(), step, residual.data(), rs, apart.data(), step, hp, roundMode), StatusOk);
        copy = ref;
        ASSERT_EQ(s.one(copy.data(), step, residual.data(), rs, copy.data(), step, hp, roundMode), StatusOk);
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < s.width; ++x) ASSERT_EQ(copy[y * step + x], apart[y * step + x]) << s.name;

        // The destination of the second call below is the second reference; the first one always
        // sits at position 12.
        ASSERT_EQ(
            s.two(other.data(), step, 12, ref.data(), step, hp, residual.data(), rs, apart.data(), step, roundMode),
            StatusOk);
        copy = ref;
        ASSERT_EQ(
            s.two(other.data(), step, 12, copy.data(), step, hp, residual.data(), rs, copy.data(), step, roundMode),
            StatusOk);
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < s.width; ++x) ASSERT_EQ(copy[y * step + x], apart[y * step + x]) << s.name;
      }
    }
  }
}

// The four-sample averages are exact, not averages of rounded pairs.
TEST(MotionCompensation, FourSampleAveragesAreExact) {
  // In the first case (1 + 2) / 4 = 0, while averaging pairs with rounding up would give 1 and 0,
  // then 1. In the second (3 + 1) / 4 = 1, while pairs rounded down would give 1 and 0, then 0.
  struct Case {
    uint8_t top[2], bottom[2];
    int roundMode, expected;
  } cases[] = {{{0, 1}, {0, 0}, 0, 0}, {{1, 1}, {1, 0}, 1, 1}, {{1, 1}, {2, 2}, 0, 2}, {{1, 1}, {2, 2}, 1, 1}};
  for (const Case& c : cases) {
    uint8_t ref[9 * 9];
    // Rows and columns alternate, so any 2x2 group holds the four listed values. Position 12 reads
    // one row and one column past the 8x8 block, hence 9 by 9.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) ref[9 * y + x] = (y % 2 ? c.bottom : c.top)[x % 2];
    int16_t residual[64] = {};
    uint8_t dst[64];
    ASSERT_EQ(zeliMC8x8_8u_C1(ref, 9, residual, 16, dst, 8, 12, c.roundMode), StatusOk);
    EXPECT_EQ(dst[0], c.expected);
  }
}

TEST(MotionCompensation, NullBlockPointers) {
  // The buffers are large enough for the largest shape, 16x16 at step 32, and each call has a
  // single null pointer, so the status can come from that pointer alone.
  uint8_t block[32 * 17] = {};
  int16_t residual[256] = {};
  for (const Shape& s : kShapes) {
    EXPECT_EQ(s.one(nullptr, 32, residual, 32, block, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.one(block, 32, nullptr, 32, block, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.one(block, 32, residual, 32, nullptr, 32, 0, 0), StatusNullPointer);
    EXPECT_EQ(s.two(block, 32, 0, nullptr, 32, 0, residual, 32, block, 32, 0), StatusNullPointer);
    EXPECT_EQ(s.two(nullptr, 32, 0, block, 32, 0, residual, 32, block, 32, 0), StatusNullPointer);
    EXPECT_EQ(s.two(block, 32, 0, block, 32, 0, nullptr, 32, block, 32, 0), StatusNullPointer);
  }
}

}  // namespace
