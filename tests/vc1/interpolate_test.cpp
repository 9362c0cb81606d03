/*
 * Checks the bicubic and bilinear VC-1 interpolation calls of zelvc against plain per-sample
 * models. The randomised tests build an Areas, fill its source plane, turn it into the library's
 * parameter struct with Params, run the call and compare the destination with a model that reads
 * the same plane. The source holds just the rows and columns the tested position needs, so the
 * margins given to Areas have to agree with the neighbours the model reads. Further tests pin
 * hand-worked samples and the order in which bad arguments are rejected.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// Pins the binary layout of the parameter struct. With 8-byte pointers sourceStep sits at 8, four
// bytes of padding bring pDest to 16, and roundMode lands at 16 + 24 + 4 = 44; with 4-byte
// pointers there is no padding and it lands at 32.
static_assert(offsetof(ZelInterpolateQPParamsVc1, sourceStep) == sizeof(void*) &&
              offsetof(ZelInterpolateQPParamsVc1, roundMode) ==
                  2 * sizeof(void*) + 6 * sizeof(int32_t) + (sizeof(void*) == 8 ? 4 : 0));

int Clamp(int64_t v) { return int(std::clamp<int64_t>(v, 0, 255)); }
// Keeps the low 32 bits as a signed value. The models add in 64 bits and reduce here, which
// imitates 32-bit wraparound without signed overflow: 2147483647 + 7 becomes -2147483642.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A reference area of exactly the samples an operation reads, and the block it writes; `origin` is
// where pSource points inside the area.
struct Areas {
  // The margins count extra columns and rows around the block: 8x8 with 1 before and 2 after on
  // both axes needs an 11x11 source. The destination gets the opposite guard side and a step cycle
  // of its own, so the two planes differ in layout.
  Areas(int width, int height, int left, int top, int right, int bottom, int trial)
      : src(width + left + right, height + top + bottom, StepFor(width + left + right, trial), Side(trial)),
        dst(width, height, width + trial % 5, Side(trial + 1)),
        left(left),
        top(top) {}
  // Every third trial yields a negative step, the others up to 3 spare samples per row. For width
  // 11, trials 0 to 3 give 11, 12, -18 and 14.
  static int StepFor(int width, int trial) { return trial % 3 == 2 ? -width - 7 : width + trial % 4; }
  static zt::Guard Side(int trial) { return trial % 2 ? zt::Guard::Before : zt::Guard::After; }
  const uint8_t* origin() const { return src.Row(top) + left; }
  // Coordinates are relative to the block, so -1 is valid only if a left or top margin was
  // requested.
  int P(int x, int y) const { return src.Get(x + left, y + top); }

  zt::GuardedPlane<uint8_t> src, dst;
  int left, top;
};

ZelInterpolateQPParamsVc1 Params(const Areas& a, int fx, int fy, int width, int height, int roundMode) {
  return {a.origin(), a.src.step(), a.dst.origin(), a.dst.step(), fx, fy, width, height, roundMode};
}

// ---- Bicubic ----

const int kTaps[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
// Each shift is the base-2 logarithm of its tap row's sum: rows 1 and 3 sum to 64, row 2 to 16.
// That is why flat input keeps its value.
const int kShift[4] = {0, 6, 4, 6};
// Shift after the vertical pass, indexed by fx and fy. Together with the fixed 7 of the horizontal
// pass it removes the gain of both filters: at 1,2 the gain is 64 * 16 = 2^10, and 3 + 7 = 10.
const int kTwoPassShift[4][4] = {{0, 0, 0, 0}, {0, 5, 3, 5}, {0, 3, 1, 3}, {0, 5, 3, 5}};

// The standard's filters, in 32-bit arithmetic with roundMode at its full value.
std::vector<uint8_t> BicubicModel(const Areas& a, int w, int h, int fx, int fy, int32_t rm) {
  std::vector<uint8_t> out;
  // Unrounded column sum over rows y - 1 to y + 2, shared by the vertical-only and the two-pass
  // branches, which add their own rounding.
  const auto vertical = [&](int x, int y, int f) {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) v += kTaps[f][i] * a.P(x, y + i - 1);
    return v;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!fx && !fy) {
        out.push_back(uint8_t(a.P(x, y)));
      } else if (!fx) {
        const int s = kShift[fy];
        // Here rm raises the rounding term, while in the horizontal branch it lowers it. For 0, 4,
        // 4, 0 at the half position the sum is 72: vertically (72 + 7) >> 4 = 4 with rm 0 and 80
        // >> 4 = 5 with rm 1; horizontally the two results swap.
        out.push_back(uint8_t(Clamp(Wrap(vertical(x, y, fy) + Wrap((1 << (s - 1)) - 1 + int64_t(rm))) >> s)));
      } else if (!fy) {
        const int s = kShift[fx];
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += kTaps[fx][i] * a.P(x + i - 1, y);
        out.push_back(uint8_t(Clamp(Wrap(sum + Wrap((1 << (s - 1)) - int64_t(rm))) >> s)));
      } else {
        const int s = kTwoPassShift[fx][fy];
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i) {
          // The vertical pass runs first, on the four columns the horizontal taps need. Its result
          // is not clamped to 0..255, because the second pass still needs any overshoot; it is
          // only cut to 16 bits, which changes the value just when a huge rm dominates the sum.
          const int16_t t = int16_t(Wrap(vertical(x + i - 1, y, fy) + Wrap((1 << (s - 1)) - 1 + int64_t(rm))) >> s);
          sum += kTaps[fx][i] * t;
        }
        out.push_back(uint8_t(Clamp(Wrap(sum + Wrap(64 - int64_t(rm))) >> 7)));
      }
    }
  return out;
}

struct Block {
  int width, height;
};
const Block kBicubicBlocks[] = {{8, 8}, {16, 8}, {16, 16}};

// Every size and position, on reference areas of exactly the rows and columns each position reads.
TEST(Vc1Bicubic, MatchesTheFiltersAndReadsOnlyTheirArea) {
  zt::Rng rng(41);
  // The ordinary values 0 and 1 come twice, so that each meets two different source steps. INT_MAX
  // can overflow the vertical rounding term and INT_MIN the horizontal one, which is where the
  // model's Wrap matters.
  const int32_t roundModes[] = {0, 1, 0, 1, 2, -1, 1000, INT_MAX, INT_MIN};
  for (const Block& b : kBicubicBlocks) {
    for (int fx = 0; fx < 4; ++fx) {
      for (int fy = 0; fy < 4; ++fy) {
        for (int trial = 0; trial < 9; ++trial) {
          const int32_t rm = roundModes[trial];
          SCOPED_TRACE(testing::Message() << b.width << "x" << b.height << " at " << fx << "," << fy << " rm " << rm);
          // A direction is filtered only when its fraction is nonzero, so only then does it get
          // margins. Position 2,0 on an 8x8 block gets an 11x8 source.
          Areas a(b.width, b.height, fx ? 1 : 0, fy ? 1 : 0, fx ? 2 : 0, fy ? 2 : 0, trial);
          a.src.Fill(rng, 0, 255);
          const auto p = Params(a, fx, fy, b.width, b.height, rm);
          ASSERT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusOk);
          EXPECT_EQ(a.dst.Samples(), BicubicModel(a, b.width, b.height, fx, fy, rm));
          EXPECT_TRUE(a.dst.GapsIntact());
        }
      }
    }
  }
}

// Flat areas stay flat; the half sample of 0, 4, 4, 0 rounds by direction; overshoot is clamped.
TEST(Vc1Bicubic, GivesTheWorkedSamples) {
  // The last two cases exercise the clamp: 255 under the -4 tap gives (-1020 + 32) >> 6 = -16,
  // raised to 0, and 255 under both middle taps gives (18105 + 31) >> 6 = 283, cut to 255.
  struct Case {
    int fx, fy, roundMode;
    uint8_t line[4];  // the samples at offsets -1 .. 2 along the filtered direction
    uint8_t expected;
  } cases[] = {
      {0, 2, 0, {0, 4, 4, 0}, 4}, {0, 2, 1, {0, 4, 4, 0}, 5},   {2, 0, 0, {0, 4, 4, 0}, 5},
      {2, 0, 1, {0, 4, 4, 0}, 4}, {1, 0, 0, {255, 0, 0, 0}, 0}, {1, 0, 1, {0, 255, 255, 0}, 255},
  };
  for (const Case& c : cases) {
    uint8_t area[11 * 11], out[8 * 8];
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) area[11 * y + x] = c.line[c.fx ? x % 4 : y % 4];
    // area + 12 is row 1, column 1 of the 11-wide area. That leaves one sample before and two
    // after the 8x8 block, and puts line[0] at offset -1 from the first output sample.
    const ZelInterpolateQPParamsVc1 p{area + 12, 11, out, 8, c.fx, c.fy, 8, 8, c.roundMode};
    ASSERT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusOk);
    EXPECT_EQ(out[0], c.expected) << c.fx << "," << c.fy << " rm " << c.roundMode;
  }
  for (int v : {0, 1, 128, 254, 255}) {
    std::vector<uint8_t> area(19 * 19, uint8_t(v)), out(256);
    for (int i = 0; i < 16; ++i) {
      // i covers all 16 positions. The 16x16 block needs 16 + 3 = 19 samples each way, and area +
      // 20 skips one row and one column.
      const ZelInterpolateQPParamsVc1 p{area.data() + 20, 19, out.data(), 16, i / 4, i % 4, 16, 16, i % 2};
      ASSERT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusOk);
      EXPECT_EQ(out, std::vector<uint8_t>(256, uint8_t(v))) << v << " at " << i;
    }
  }
}

TEST(Vc1Bicubic, RejectsPointersSizesAndFractionsInOrderWritingNothing) {
  uint8_t area[20 * 20] = {}, out[16 * 16] = {};
  const ZelInterpolateQPParamsVc1 good{area + 21, 20, out, 16, 1, 1, 16, 16, 0};
  EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(nullptr), StatusNullPointer);
  auto p = good;
  p.pSource = nullptr;
  EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusNullPointer);
  p = good, p.pDest = nullptr;
  EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusNullPointer);
  for (const Block b : {Block{8, 16}, Block{4, 4}, Block{8, 4}, Block{32, 16}, Block{0, 0}, Block{16, 17}}) {
    // fracX = 7 is invalid as well, so StatusBadSize shows that the size is checked before the
    // fractions.
    p = good, p.width = b.width, p.height = b.height, p.fracX = 7;
    EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusBadSize) << b.width << "x" << b.height;
  }
  for (const int f : {4, -1, 100}) {
    p = good, p.fracX = f;
    EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusBadMode);
    p = good, p.fracY = f;
    EXPECT_EQ(zeliInterpolateQPBicubic_VC1_8u_C1R(&p), StatusBadMode);
  }
  for (uint8_t sample : out) ASSERT_EQ(sample, 0);
}

// ---- Bilinear ----

std::vector<uint8_t> BilinearModel(const Areas& a, int w, int h, int fx, int fy, int rnd) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Neighbours of zero weight are not read, because at whole positions the area has no column
      // or row for them.
      const int b = fx ? a.P(x + 1, y) : 0, c = fy ? a.P(x, y + 1) : 0, d = fx && fy ? a.P(x + 1, y + 1) : 0;
      // The four weights sum to 16, which the shift by 4 removes. rnd changes the result only on
      // an exact half: samples 1 and 2 at 2,0 sum to 24, giving 32 >> 4 = 2 or 31 >> 4 = 1.
      out.push_back(uint8_t(
          ((4 - fx) * (4 - fy) * a.P(x, y) + fx * (4 - fy) * b + (4 - fx) * fy * c + fx * fy * d + 8 - rnd) >> 4));
    }
  return out;
}

// 8x4 is accepted but 4x8 is not; the rejection test below expects StatusBadSize for it.
const Block kBilinearBlocks[] = {{4, 4}, {8, 4}, {8, 8}, {16, 16}};

// Every size, position and rounding, fractions and roundMode beyond their low bits included.
TEST(Vc1Bilinear, MatchesTheWeightsAndReadsOnlyTheirArea) {
  zt::Rng rng(42);
  for (const Block& b : kBilinearBlocks) {
    for (int position = 0; position < 16; ++position) {
      for (int trial = 0; trial < 8; ++trial) {
        const int fx = position / 4, fy = position % 4, rnd = trial % 2;
        // Adding multiples of 4, or of 2 for roundMode, keeps the low bits: -5 and 3 share their
        // low two bits. The model receives the reduced fx, fy and rnd, so the call has to ignore
        // the higher bits to match.
        const int fracX = fx + 4 * int(rng.Uniform(-2, 2)), fracY = fy + 4 * int(rng.Uniform(-2, 2));
        const int roundMode = rnd + 2 * int(rng.Uniform(-3, 3));
        SCOPED_TRACE(testing::Message() << b.width << "x" << b.height << " at " << fracX << "," << fracY << " rm "
                                        << roundMode);
        Areas a(b.width, b.height, 0, 0, fx ? 1 : 0, fy ? 1 : 0, trial);
        a.src.Fill(rng, 0, 255);
        const auto p = Params(a, fracX, fracY, b.width, b.height, roundMode);
        ASSERT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(&p), StatusOk);
        EXPECT_EQ(a.dst.Samples(), BilinearModel(a, b.width, b.height, fx, fy, rnd));
        EXPECT_TRUE(a.dst.GapsIntact());
      }
    }
  }
}

TEST(Vc1Bilinear, GivesTheWorkedSamples) {
  struct Case {
    int fx, fy;
    uint8_t a, b, c, d;
    uint8_t up, down;  // rnd 0 and rnd 1
  } cases[] = {
      {2, 0, 1, 2, 0, 0, 2, 1},
      {2, 2, 0, 0, 0, 1, 0, 0},
      {2, 2, 0, 0, 1, 1, 1, 0},
      {1, 1, 16, 0, 0, 0, 9, 9},
      {1, 3, 255, 255, 255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    for (int rnd = 0; rnd < 2; ++rnd) {
      uint8_t area[5 * 5], out[4 * 4];
      // Tiles the area with a, b on even rows and c, d on odd ones, so out[0] blends exactly the
      // four samples of the case.
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) area[5 * y + x] = y % 2 ? (x % 2 ? c.d : c.c) : (x % 2 ? c.b : c.a);
      const ZelInterpolateQPParamsVc1 p{area, 5, out, 4, c.fx, c.fy, 4, 4, rnd};
      ASSERT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(&p), StatusOk);
      EXPECT_EQ(out[0], rnd ? c.down : c.up) << c.fx << "," << c.fy << " rnd " << rnd;
    }
  }
}

TEST(Vc1Bilinear, RejectsPointersThenSizesWritingNothing) {
  uint8_t area[17 * 17] = {}, out[16 * 16] = {};
  const ZelInterpolateQPParamsVc1 good{area, 17, out, 16, 1, 1, 16, 16, 0};
  EXPECT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(nullptr), StatusNullPointer);
  auto p = good;
  p.pSource = nullptr;
  EXPECT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(&p), StatusNullPointer);
  // The width is bad too, so this result shows that pointers are checked before sizes.
  p = good, p.pDest = nullptr, p.width = 3;
  EXPECT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(&p), StatusNullPointer);
  for (const Block b : {Block{16, 8}, Block{8, 16}, Block{4, 8}, Block{8, 2}, Block{2, 2}, Block{0, 0}}) {
    p = good, p.width = b.width, p.height = b.height;
    EXPECT_EQ(zeliInterpolateQPBilinear_VC1_8u_C1R(&p), StatusBadSize) << b.width << "x" << b.height;
  }
  for (uint8_t sample : out) ASSERT_EQ(sample, 0);
}

}  // namespace
